#pragma once
// Keyboard and pointer state, read directly by widgets and the level screen.
#include <cstdint>

namespace KES {

class KC_INPUT {
public:
    KC_INPUT();
    virtual ~KC_INPUT();
    // Ages the key states once per update step.
    virtual void Update();
};

extern KC_INPUT* g_Input;
extern KC_INPUT* g_InputInstance;

}  // namespace KES
