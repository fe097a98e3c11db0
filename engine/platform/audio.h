#pragma once
// Audio output: device, context, listener and the list of sounds the audio thread updates.

namespace KES {

class KC_AUDIO {
public:
    KC_AUDIO();
    // Closes the context and device and frees the sound list.
    virtual ~KC_AUDIO();
    // 1 when a device opened.
    virtual int Init();
    // Called by the audio thread every 10 ms.
    virtual void UpdateSounds();
};

extern KC_AUDIO* g_Audio;

}  // namespace KES
