#include "engine/platform/input.h"

namespace KES {

KC_INPUT* g_Input = nullptr;
KC_INPUT* g_InputInstance = nullptr;

KC_INPUT::KC_INPUT() { g_InputInstance = this; }

KC_INPUT::~KC_INPUT() {
    if (g_InputInstance == this) g_InputInstance = nullptr;
}

void KC_INPUT::Update() {}

}  // namespace KES
