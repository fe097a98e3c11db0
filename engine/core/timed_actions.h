#pragma once
// The engine's fixed timed actions: fade a colour, move a position along a line or a curve, tween a
// whole transform, or wait and call back. Each is created with new by its user, appended to a
// scheduler (or a sequence queue) and deleted by it when it reports RESULT_FINISHED. The frame time
// is g_DeltaTime. Targets are not owned and must outlive the action (a finished action never
// touches its target again).
//
// A start delay counts down first; at the tick where it runs out the action captures its start
// state and does nothing else. Without a delay the start state is captured at construction.
// MSG_FINISH jumps to the end state and calls the completion callback; the action then reports
// RESULT_FINISHED at its next tick without calling the callback again.
#include <cstdint>

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"

namespace KES {

// What every KC_BOT_* action shares: order key 3.4e38, draw group 0, the start delay, the completion
// callback and the finished state.
class KC_TIMED_ACTION : public KC_BASE {
public:
    static constexpr float ORDER_KEY = 3.4e38f;

    KS_CALLBACK callback;  // a copy; empty until set

    int HandleMessage(int code, float a, float b, float c, void* data) override;

    bool Started() const { return m_started; }
    bool Finished() const { return m_finished; }

protected:
    KC_TIMED_ACTION(const char* actionName, float delay);

    // Derived constructors call this last: without a delay the start state is captured now.
    void StartIfNoDelay();
    void CallCallback();

    // The start state, captured once when the delay is over.
    virtual void Begin() {}
    // One tick after the start: 0 to go on, RESULT_FINISHED when done.
    virtual int Step(float dt) = 0;
    // MSG_FINISH; false for actions that do not answer it.
    virtual bool Finish() { return false; }

private:
    float m_delay;
    bool m_started = false;
    bool m_finished = false;
};

// Fades an ARGB colour channel by channel (the start colour is the target's at the start).
class KC_BOT_COLOR_FADE : public KC_TIMED_ACTION {
protected:
    KC_BOT_COLOR_FADE(std::uint32_t endColor, float delay, float duration);

    virtual std::uint32_t ReadColor() const = 0;
    virtual void WriteColor(std::uint32_t argb) = 0;

    void Begin() override;
    int Step(float dt) override;
    bool Finish() override;

private:
    std::uint32_t m_end;
    std::uint32_t m_start = 0;
    int m_difference[4] = {};  // alpha, red, green, blue: end - start
    float m_duration;
    float m_elapsed = 0.0f;
    float m_remaining = 0.0f;
};

// The fade on one 32-bit ARGB variable, held as a number or as a packed colour.
class KC_BOT_COLOR_KS : public KC_BOT_COLOR_FADE {
public:
    KC_BOT_COLOR_KS(std::uint32_t* target, std::uint32_t endColor, float delay, float duration);
    KC_BOT_COLOR_KS(KS_COLOR32* target, std::uint32_t endColor, float delay, float duration);

protected:
    std::uint32_t ReadColor() const override;
    void WriteColor(std::uint32_t argb) override;

private:
    std::uint32_t* m_target = nullptr;
    KS_COLOR32* m_color = nullptr;
};

// Moves a transform's position in a straight line, written absolutely every tick. A duration of 0
// means one second.
class KC_BOT_MOVE : public KC_TIMED_ACTION {
public:
    KC_BOT_MOVE(KS_TRANSFORM3* target, float x, float y, float z, float delay, float duration);

protected:
    void Begin() override;
    int Step(float dt) override;
    bool Finish() override;

private:
    void Land();

    KS_TRANSFORM3* m_target;
    KS_VECTOR3 m_start;
    KS_VECTOR3 m_end;
    float m_duration;
    float m_elapsed = 0.0f;
};

// Moves a transform's position along a Bezier curve from where it stands at the start, adding the
// curve's step each tick (so other movements add up with it), and lands exactly on the end point.
// The time is the duration, else the straight distance over the speed, else one second.
class KC_BOT_MOVE_CURVE : public KC_TIMED_ACTION {
protected:
    KC_BOT_MOVE_CURVE(const char* actionName, KS_TRANSFORM3* target, const KS_VECTOR3& end, float duration,
                      float speed, float delay);

    virtual KS_VECTOR3 CurvePoint(float t) const = 0;

    void Begin() override;
    bool Finish() override;
    // Adds the curve's step for dt to the position.
    void Advance(float dt);
    void Land();

    KS_TRANSFORM3* m_target;
    KS_VECTOR3 m_p0;
    KS_VECTOR3 m_end;
    float m_givenDuration;
    float m_speed;
    float m_duration = 0.0f;  // 0 when the move has no length in time: it lands at its first tick
    float m_remaining = 0.0f;
    float m_t = 0.0f;
};

class KC_BOT_MOVE_QUADBEZIER : public KC_BOT_MOVE_CURVE {
public:
    KC_BOT_MOVE_QUADBEZIER(KS_TRANSFORM3* target, const KS_VECTOR3& control, const KS_VECTOR3& end,
                           float duration, float speed, float delay);

protected:
    KS_VECTOR3 CurvePoint(float t) const override;
    int Step(float dt) override;

private:
    KS_VECTOR3 m_control;
};

class KC_BOT_MOVE_CUBEBEZIER : public KC_BOT_MOVE_CURVE {
public:
    KC_BOT_MOVE_CUBEBEZIER(KS_TRANSFORM3* target, const KS_VECTOR3& control1, const KS_VECTOR3& control2,
                           const KS_VECTOR3& end, float duration, float speed, float delay);

protected:
    KS_VECTOR3 CurvePoint(float t) const override;
    int Step(float dt) override;

private:
    KS_VECTOR3 m_control1;
    KS_VECTOR3 m_control2;
};

// Moves a position by (dx, dy) over a time (or the length over the speed, or one second), adding
// to it each tick; z is left alone. No delay; it does not answer MSG_FINISH.
class KC_BOT_MOVE_ON : public KC_TIMED_ACTION {
public:
    KC_BOT_MOVE_ON(KS_TRANSFORM3* target, float dx, float dy, float time, float speed);

protected:
    int Step(float dt) override;

private:
    KS_TRANSFORM3* m_target;
    float m_dx;
    float m_dy;
    float m_total;
    float m_remaining;
};

// Waits, then calls back.
class KC_BOT_SLEEP : public KC_TIMED_ACTION {
public:
    // The callback record is copied; null for none.
    KC_BOT_SLEEP(const KS_CALLBACK* completion, float time);

protected:
    int Step(float dt) override;
    bool Finish() override;

private:
    float m_time;
};

// Tweens position, scale, rotation and pivot of a transform to the goal's world transform as it
// was at construction. The target's parent is not touched.
class KC_BOT_TRANSFORM : public KC_TIMED_ACTION {
public:
    KC_BOT_TRANSFORM(KS_TRANSFORM3* target, const KS_TRANSFORM3* goal, float delay, float duration);

protected:
    void Begin() override;
    int Step(float dt) override;
    bool Finish() override;

private:
    KS_TRANSFORM3* m_target;
    KS_TRANSFORM3 m_start;
    KS_TRANSFORM3 m_end;
    float m_duration;
    float m_elapsed = 0.0f;
};

}  // namespace KES
