#include "engine/platform/render.h"

namespace KES {

KC_RENDER* g_Render = nullptr;

KC_RENDER::KC_RENDER() {}
KC_RENDER::~KC_RENDER() {}
int KC_RENDER::Init(void*, float, float) { return 1; }
void KC_RENDER::SetDisplayMode(int, int, bool, bool) {}
int KC_RENDER::BeginFrame() { return 1; }
void KC_RENDER::EndFrame() {}
void KC_RENDER::Destroy() {}

}  // namespace KES
