#pragma once
// Audio output: the OpenAL device and context, the listener, and the list of every sound, which the
// audio thread updates every 10 ms. One recursive lock guards the list and the OpenAL calls of every
// sound on both threads.
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace KES {

class KC_SOUND;

// Held for every sound operation (play, stop, update, gain, buffer set-up) and for list changes.
// Recursive: an error met while updating or playing a sound stops it from inside the same lock.
extern std::recursive_mutex g_AudioLock;

// The sources held by sounds; guarded by g_AudioLock.
constexpr int MAX_SOURCES = 16;
extern int g_SourceCount;

class KC_AUDIO {
public:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerOrientation[6] = {};  // "at", then "up"
    int lastAlcError = 0;
    std::vector<KC_SOUND*> sounds;  // guarded by g_AudioLock; the sounds are not owned

    KC_AUDIO();
    // Detaches the sounds still listed (they stay alive and harmless), then releases the context
    // and the device.
    virtual ~KC_AUDIO();

    // 1 when the default device opened, -1 otherwise (everything then plays nothing).
    virtual int Init();

    // One update of every sound; called by the audio thread every 10 ms.
    virtual void UpdateSounds();

    bool HasDevice() const { return device != nullptr; }

    // A sound decoded from Ogg Vorbis bytes that the caller keeps alive until the sound is removed;
    // null when the bytes are not Ogg Vorbis or no audio output exists.
    static KC_SOUND* CreateSound(const void* data, std::size_t size, std::uint32_t bufferCount,
                                 bool wholeFile);

    // 1 when the sound was listed (it is then closed and deleted), -1 otherwise.
    static int RemoveSound(KC_SOUND* sound);

    // Called by a sound's destructor so that the list never holds a deleted sound.
    void Unlist(KC_SOUND* sound);
};

extern KC_AUDIO* g_Audio;
extern KC_AUDIO* g_AudioInstance;  // the audio object last constructed, until it is destroyed

}  // namespace KES
