#include "engine/platform/audio.h"

namespace KES {

KC_AUDIO* g_Audio = nullptr;

KC_AUDIO::KC_AUDIO() {}
KC_AUDIO::~KC_AUDIO() {}
int KC_AUDIO::Init() { return 0; }
void KC_AUDIO::UpdateSounds() {}

}  // namespace KES
