#pragma once
// Input, clock and frame-time stand-ins shared by the paged-list tests.
#include <cstdint>

#include "engine/core/app.h"
#include "engine/core/scheduler.h"
#include "engine/platform/input.h"
#include "support/fake_time.h"

namespace kes_test {

// Owns an input state installed as g_Input and a fake clock; moves the pointer and the buttons
// the way the message pump would, without calling the hooks.
class PagesInput {
public:
    PagesInput() {
        m_previous = KES::g_Input;
        KES::g_Input = &input;
    }
    ~PagesInput() { KES::g_Input = m_previous; }
    PagesInput(const PagesInput&) = delete;
    PagesInput& operator=(const PagesInput&) = delete;

    void MoveTo(int x, int y) {
        input.mouse.previousX = input.mouse.x;
        input.mouse.previousY = input.mouse.y;
        input.mouse.x = x;
        input.mouse.y = y;
    }
    void Press(int button = 1) {
        input.Update();
        input.keys[button] = 1;
    }
    void Release(int button = 1) {
        input.Update();
        input.keys[button] = 255;
    }

    KES::KC_INPUT input;
    FakeTime time;

private:
    KES::KC_INPUT* m_previous = nullptr;
};

// Ticks an object with a fixed frame time for a number of frames.
inline void TickFrames(KES::KC_BASE& object, int frames, float dt) {
    const float saved = KES::g_DeltaTime;
    KES::g_DeltaTime = dt;
    for (int i = 0; i < frames; ++i) object.HandleMessage(KES::MSG_TICK, 0.0f, 0.0f, 0.0f, nullptr);
    KES::g_DeltaTime = saved;
}

}  // namespace kes_test
