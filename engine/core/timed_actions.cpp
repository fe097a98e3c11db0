/*
 * Runs timed changes as message-driven actions: HandleMessage counts the start delay down, has
 * Begin capture the start state, then passes each later tick to Step until that returns
 * RESULT_FINISHED. MSG_FINISH goes to Finish instead, and where the action answers it, m_finished
 * makes the next tick only report the end. The straight and curved moves and the transform tween
 * clear their target on landing, and that null pointer also stops a second callback. A constructor
 * without a delay runs Begin at once, so whatever Begin reads must be set before StartIfNoDelay.
 */
#include "engine/core/timed_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"

namespace KES {

namespace {

// A length of time that can be divided by: positive and finite.
bool UsableTime(float seconds) {
    // The comparison already rejects NaN; isfinite is there for positive infinity.
    return seconds > 0.0f && std::isfinite(seconds);
}

// The time a move takes: the given time, else the length over the speed, else one second. A time
// that cannot be divided by (no length at a speed, negative, not finite) gives 0: the move ends at
// its first tick.
float MoveTime(float time, float length, float speed) {
    float result = 1.0f;
    // Only an exact 0 falls through to the speed: time 0, length 300 and speed 150 give 2 seconds,
    // while time -1 is taken as given and ends up as 0.
    if (time != 0.0f)
        result = time;
    else if (speed != 0.0f)
        result = length / speed;
    return UsableTime(result) ? result : 0.0f;
}

float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

KS_VECTOR3 Lerp(const KS_VECTOR3& from, const KS_VECTOR3& to, float t) {
    return {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t), Lerp(from.z, to.z, t)};
}

int Channel(std::uint32_t argb, int index) {
    // Index 0 is alpha and 3 is blue: for 0x80FF4020, index 1 shifts by 16 and gives 0xFF, 255.
    return static_cast<int>((argb >> (24 - 8 * index)) & 0xFF);
}

}  // namespace

// --- the shared part ---

KC_TIMED_ACTION::KC_TIMED_ACTION(const char* actionName, float delay) : m_delay(delay) {
    if (actionName) name = actionName;
    orderKey = ORDER_KEY;
    drawGroup = 0;
}

// Runs inside constructors, where a virtual call reaches no further than the class being built. It
// therefore belongs in the most derived constructor: from KC_BOT_COLOR_FADE's own, Begin would
// reach a ReadColor that is still pure virtual.
void KC_TIMED_ACTION::StartIfNoDelay() {
    // A delay that is not above 0 (NaN included) is no delay.
    if (!(m_delay > 0.0f)) {
        m_started = true;
        Begin();
    }
}

void KC_TIMED_ACTION::CallCallback() {
    if (callback.function) callback.function(callback.argument);
}

int KC_TIMED_ACTION::HandleMessage(int code, float, float, float, void* data) {
    switch (code) {
        case MSG_TICK:
            // Only MSG_FINISH sets m_finished. A Step that ends by itself leaves it false and
            // relies on getting no further messages.
            if (m_finished) return RESULT_FINISHED;
            if (!m_started) {
                // Time beyond the delay is not credited to the action: a delay of 0.05 with ticks
                // of 0.04 goes to 0.01, then to -0.03, where Begin runs, and Step starts from zero
                // at the next tick.
                m_delay -= g_DeltaTime;
                if (!(m_delay > 0.0f)) {
                    m_started = true;
                    Begin();
                }
                return 0;
            }
            return Step(g_DeltaTime);
        case MSG_SET_CALLBACK:
            if (data) callback = *static_cast<const KS_CALLBACK*>(data);
            return 0;
        case MSG_FINISH:
            // Accepted during the delay too, so Finish must not depend on anything Begin captures.
            // An action whose Finish returns false simply runs on.
            if (!m_finished && Finish()) m_finished = true;
            return 0;
        default:
            return 0;
    }
}

// --- colour fades ---

KC_BOT_COLOR_FADE::KC_BOT_COLOR_FADE(std::uint32_t endColor, float delay, float duration)
    : KC_TIMED_ACTION("bot_color", delay), m_end(endColor), m_duration(duration) {}

void KC_BOT_COLOR_FADE::Begin() {
    m_start = ReadColor();
    // Signed differences let a channel fall as well as rise: from 200 to 50 stores -150.
    for (int i = 0; i < 4; ++i) m_difference[i] = Channel(m_end, i) - Channel(m_start, i);
    m_elapsed = 0.0f;
    m_remaining = m_duration;
}

int KC_BOT_COLOR_FADE::Step(float dt) {
    // The position is taken before dt is added, so the first Step writes the start colour. With
    // duration 1 and ticks of 0.25, four ticks write t = 0, 0.25, 0.5 and 0.75, and the fifth
    // writes the end colour and calls back.
    if (!(m_remaining > 0.0f)) {
        WriteColor(m_end);
        CallCallback();
        return RESULT_FINISHED;
    }
    const float t = UsableTime(m_duration) ? std::clamp(m_elapsed / m_duration, 0.0f, 1.0f) : 1.0f;
    std::uint32_t color = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast truncates toward zero: from 200 to 50 at t = 0.25 the change is -37.5, taken as
        // -37, giving 163.
        const int value = Channel(m_start, i) + static_cast<int>(static_cast<float>(m_difference[i]) * t);
        color |= static_cast<std::uint32_t>(value & 0xFF) << (24 - 8 * i);
    }
    WriteColor(color);
    m_elapsed += dt;
    m_remaining -= dt;
    return 0;
}

bool KC_BOT_COLOR_FADE::Finish() {
    m_remaining = 0.0f;
    WriteColor(m_end);
    CallCallback();
    return true;
}

KC_BOT_COLOR_KS::KC_BOT_COLOR_KS(std::uint32_t* target, std::uint32_t endColor, float delay, float duration)
    : KC_BOT_COLOR_FADE(endColor, delay, duration), m_target(target) {
    StartIfNoDelay();
}

KC_BOT_COLOR_KS::KC_BOT_COLOR_KS(KS_COLOR32* target, std::uint32_t endColor, float delay, float duration)
    : KC_BOT_COLOR_FADE(endColor, delay, duration), m_color(target) {
    StartIfNoDelay();
}

// Each constructor sets one of the two pointers and leaves the other null. If the given target is
// null as well, the fade starts from 0 and writes nothing.
std::uint32_t KC_BOT_COLOR_KS::ReadColor() const {
    if (m_color) return m_color->ToU32();
    return m_target ? *m_target : 0;
}

void KC_BOT_COLOR_KS::WriteColor(std::uint32_t argb) {
    if (m_color) *m_color = KS_COLOR32(argb);
    if (m_target) *m_target = argb;
}

// --- straight move ---

KC_BOT_MOVE::KC_BOT_MOVE(KS_TRANSFORM3* target, float x, float y, float z, float delay, float duration)
    : KC_TIMED_ACTION("bot_move", delay), m_target(target), m_end{x, y, z}, m_duration(duration) {
    // Zero would make the first Step divide 0 by 0. A negative duration is kept and lands at the
    // first Step, because 0 <= -1 fails.
    if (m_duration == 0.0f) m_duration = 1.0f;
    StartIfNoDelay();
}

void KC_BOT_MOVE::Begin() {
    if (m_target) m_start = m_target->position;
    m_elapsed = 0.0f;
}

void KC_BOT_MOVE::Land() {
    if (!m_target) return;
    m_target->position = m_end;
    // Cleared before the callback, so a callback that sends MSG_FINISH back to this action finds
    // nothing left to do.
    m_target = nullptr;  // let go: nothing is written after the landing
    CallCallback();
}

int KC_BOT_MOVE::Step(float dt) {
    // Equality still moves, so landing comes one tick after t reaches 1: duration 1 with ticks of
    // 0.5 writes t = 0, 0.5 and 1, then lands on the fourth tick. The negated test also lands when
    // either value is NaN.
    if (!(m_elapsed <= m_duration)) {
        Land();
        return RESULT_FINISHED;
    }
    const float t = m_elapsed / m_duration;
    if (m_target) {
        if (t <= 0.0f)
            m_target->position = m_start;
        else if (t >= 1.0f)
            m_target->position = m_end;
        else
            m_target->position = Lerp(m_start, m_end, t);
    }
    m_elapsed += dt;
    return 0;
}

bool KC_BOT_MOVE::Finish() {
    Land();
    return true;
}

// --- curved moves ---

KC_BOT_MOVE_CURVE::KC_BOT_MOVE_CURVE(const char* actionName, KS_TRANSFORM3* target, const KS_VECTOR3& end,
                                     float duration, float speed, float delay)
    : KC_TIMED_ACTION(actionName, delay),
      m_target(target),
      m_end(end),
      m_givenDuration(duration),
      m_speed(speed) {}

void KC_BOT_MOVE_CURVE::Begin() {
    if (m_target) m_p0 = m_target->position;
    const float dx = m_end.x - m_p0.x, dy = m_end.y - m_p0.y, dz = m_end.z - m_p0.z;
    // The length is the straight line, not the curve's: with no duration given, speed 100 and an
    // end point 200 away, the move takes 2 seconds however far the curve bends.
    m_duration = MoveTime(m_givenDuration, std::sqrt(dx * dx + dy * dy + dz * dz), m_speed);
    m_remaining = m_duration;
    m_t = 0.0f;
}

void KC_BOT_MOVE_CURVE::Advance(float dt) {
    if (!m_target || !UsableTime(m_duration) || m_t >= 1.0f) return;
    // Progress is clamped to 1 so the curve is not evaluated past its end. Each tick's b is the
    // next tick's a, so the steps add up to the curve's whole displacement without gaps.
    const float next = std::min(m_t + dt / m_duration, 1.0f);
    const KS_VECTOR3 a = CurvePoint(m_t);
    const KS_VECTOR3 b = CurvePoint(next);
    m_target->position.x += b.x - a.x;
    m_target->position.y += b.y - a.y;
    m_target->position.z += b.z - a.z;
    m_t = next;
}

void KC_BOT_MOVE_CURVE::Land() {
    m_remaining = 0.0f;
    if (!m_target) return;
    // The absolute write replaces any rounding error and whatever other movements added along the
    // way.
    m_target->position = m_end;
    m_target = nullptr;
    CallCallback();
}

bool KC_BOT_MOVE_CURVE::Finish() {
    Land();
    return true;
}

KC_BOT_MOVE_QUADBEZIER::KC_BOT_MOVE_QUADBEZIER(KS_TRANSFORM3* target, const KS_VECTOR3& control,
                                               const KS_VECTOR3& end, float duration, float speed,
                                               float delay)
    : KC_BOT_MOVE_CURVE("bot_move_quadbezier", target, end, duration, speed, delay), m_control(control) {
    StartIfNoDelay();
}

KS_VECTOR3 KC_BOT_MOVE_QUADBEZIER::CurvePoint(float t) const {
    return QuadBezierPoint(m_p0, m_control, m_end, t);
}

int KC_BOT_MOVE_QUADBEZIER::Step(float dt) {
    // Time is taken off first, so the last tick lands instead of advancing: duration 1 with ticks
    // of 0.25 advances three times and lands on the fourth.
    m_remaining -= dt;
    if (!(m_remaining > 0.0f)) {
        Land();
        return RESULT_FINISHED;
    }
    Advance(dt);
    return 0;
}

KC_BOT_MOVE_CUBEBEZIER::KC_BOT_MOVE_CUBEBEZIER(KS_TRANSFORM3* target, const KS_VECTOR3& control1,
                                               const KS_VECTOR3& control2, const KS_VECTOR3& end,
                                               float duration, float speed, float delay)
    : KC_BOT_MOVE_CURVE("bot_move_cubebezier", target, end, duration, speed, delay),
      m_control1(control1),
      m_control2(control2) {
    StartIfNoDelay();
}

KS_VECTOR3 KC_BOT_MOVE_CUBEBEZIER::CurvePoint(float t) const {
    return CubicBezierPoint(m_p0, m_control1, m_control2, m_end, t);
}

int KC_BOT_MOVE_CUBEBEZIER::Step(float dt) {
    // The cubic move tests before it steps; it lands on the end point as the quadratic one does.
    if (!(m_remaining > 0.0f)) {
        Land();
        return RESULT_FINISHED;
    }
    Advance(dt);
    // Taken off after the advance, so duration 1 with ticks of 0.25 advances four times and lands
    // on the fifth.
    m_remaining -= dt;
    return 0;
}

// --- relative move ---

KC_BOT_MOVE_ON::KC_BOT_MOVE_ON(KS_TRANSFORM3* target, float dx, float dy, float time, float speed)
    : KC_TIMED_ACTION(nullptr, 0.0f), m_target(target), m_dx(dx), m_dy(dy) {
    m_total = MoveTime(time, std::sqrt(dx * dx + dy * dy), speed);
    m_remaining = m_total;
    StartIfNoDelay();
}

int KC_BOT_MOVE_ON::Step(float dt) {
    m_remaining -= dt;
    // The test is strict, so a tick that brings the rest to exactly 0 still moves: total 1 with
    // ticks of 0.25 adds the full distance in four ticks and ends on the fifth.
    if (m_remaining < 0.0f) {
        CallCallback();
        return RESULT_FINISHED;
    }
    // When MoveTime gave 0, a tick with dt 0 gets past the test above; this check keeps it from
    // dividing by zero.
    if (m_target && m_total > 0.0f) {
        m_target->position.x += m_dx / m_total * dt;
        m_target->position.y += m_dy / m_total * dt;
    }
    return 0;
}

// --- wait ---

KC_BOT_SLEEP::KC_BOT_SLEEP(const KS_CALLBACK* completion, float time)
    : KC_TIMED_ACTION("bot_sleep", 0.0f), m_time(time) {
    if (completion) callback = *completion;
    StartIfNoDelay();
}

int KC_BOT_SLEEP::Step(float dt) {
    m_time -= dt;
    // A time of 0 or less, or NaN, calls back at the first tick, not in the constructor.
    if (!(m_time > 0.0f)) {
        m_time = 0.0f;
        CallCallback();
        return RESULT_FINISHED;
    }
    return 0;
}

bool KC_BOT_SLEEP::Finish() {
    m_time = 0.0f;
    CallCallback();
    return true;
}

// --- whole-transform tween ---

KC_BOT_TRANSFORM::KC_BOT_TRANSFORM(KS_TRANSFORM3* target, const KS_TRANSFORM3* goal, float delay,
                                   float duration)
    : KC_TIMED_ACTION("bot_transform", delay), m_target(target), m_duration(duration) {
    if (goal)
        m_end = goal->GetWorld();
    else if (target)
        m_end = *target;
    StartIfNoDelay();
}

void KC_BOT_TRANSFORM::Begin() {
    if (m_target) m_start = *m_target;
    m_elapsed = 0.0f;
}

int KC_BOT_TRANSFORM::Step(float dt) {
    m_elapsed += dt;
    // Elapsed time already includes this tick, so the first Step moves at once. The second test
    // catches a duration of 0 with dt 0, which would otherwise reach the division below.
    if (!(m_elapsed <= m_duration) || !UsableTime(m_duration)) {
        Finish();
        return RESULT_FINISHED;
    }
    if (!m_target) return 0;
    const float t = m_elapsed / m_duration;
    // The ends are returned exactly, since from + (to - from) can miss to by rounding.
    auto tween = [t](float from, float to) { return t == 0.0f ? from : t == 1.0f ? to : Lerp(from, to, t); };
    auto tweenVector = [&](KS_VECTOR3& out, const KS_VECTOR3& from, const KS_VECTOR3& to) {
        out = {tween(from.x, to.x), tween(from.y, to.y), tween(from.z, to.z)};
    };
    tweenVector(m_target->position, m_start.position, m_end.position);
    tweenVector(m_target->scale, m_start.scale, m_end.scale);
    tweenVector(m_target->rotation, m_start.rotation, m_end.rotation);
    tweenVector(m_target->pivot, m_start.pivot, m_end.pivot);
    return 0;
}

// Shared by Step and MSG_FINISH. Copying four fields instead of the whole transform leaves the
// rest of the target, such as its parent, alone.
bool KC_BOT_TRANSFORM::Finish() {
    if (m_target) {
        m_target->position = m_end.position;
        m_target->scale = m_end.scale;
        m_target->rotation = m_end.rotation;
        m_target->pivot = m_end.pivot;
        m_target = nullptr;
        CallCallback();
    }
    m_elapsed = m_duration + 1.0f;
    return true;
}

}  // namespace KES
