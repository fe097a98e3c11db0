/*
 * Runs timed behaviours tick by tick: a tick message goes to the bot's current phase, which ticks
 * the children and, once the delay timer has fired, the bot's own Tick. The timer's callback
 * switches the phase and calls OnStart, so the first own Tick comes one tick after the delay
 * ended. A finish message changes the bot's state, and the result of a later Tick reports the end.
 * Time comes from g_DeltaTime, which must be set before bots are ticked.
 */
#include "engine/core/bot.h"

#include <cmath>
#include <numbers>

#include "engine/core/app.h"
#include "engine/core/property_map.h"
#include "engine/core/results.h"

using KES::RESULT_FINISHED;

// --- KCTimer ---

KCTimer::KCTimer(Closure<void()> callback, float period) : callback(callback), period(period) {}

int KCTimer::HandleMessage(int code, float, float, float, void*) {
    if (code == KES::MSG_TICK) {
        if (!running) return 0;
        elapsed += KES::g_DeltaTime;
        if (elapsed >= period) {
            // Cleared before the callback, so a further tick does nothing. Time beyond the period
            // is dropped: a period of 0.5 at 0.2 per frame fires on the third tick, at 0.6.
            running = false;
            elapsed = 0.0f;
            callback();
            return RESULT_FINISHED;
        }
        return 0;
    }
    if (code == KES::MSG_FINISH) elapsed = period;
    return 0;
}

// --- KCBot ---

KCBot::KCBot(float delay) : phase(this, &TickWaiting), delay(delay) {
    // Even a delay of 0 goes through the timer, so OnStart waits for the first tick and finds a
    // fully constructed bot. The closures hold this bot's address, so a copy would call back into
    // the original.
    children.objects.push_back(new KCTimer(Closure<void()>(this, &OnDelayEnd), delay));
}

KCBot::~KCBot() {
    children.DeleteAll();
}

int KCBot::HandleMessage(int code, float, float, float, void*) {
    if (code == KES::MSG_TICK) return phase();
    if (code == KES::MSG_FINISH) Finish();
    return 0;
}

int KCBot::TickWaiting(void* bot) {
    static_cast<KCBot*>(bot)->children.Tick();
    return 0;
}

int KCBot::TickRunning(void* bot) {
    KCBot* self = static_cast<KCBot*>(bot);
    self->children.Tick();
    return self->Tick(KES::g_DeltaTime);
}

void KCBot::OnDelayEnd(void* bot) {
    KCBot* self = static_cast<KCBot*>(bot);
    // Switched before OnStart, so IsRunning is already true inside it.
    self->phase = Closure<int()>(self, &TickRunning);
    self->OnStart();
}

namespace {

// The fraction of a time that has passed, 1 for a time of 0 or less (so no 0 / 0).
float Progress(float elapsed, float time) {
    return time > 0.0f ? elapsed / time : 1.0f;
}

float Lerp(float from, float to, float t) {
    // Returning the ends themselves stops an overshoot from leaving the range and gives the exact
    // end value without rounding. From 0 to 100, 0.2 s into a time of 0.5 s gives t = 0.4 and the
    // value 40.
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    return from + (to - from) * t;
}

KES::KS_COLORf Lerp(const KES::KS_COLORf& from, const KES::KS_COLORf& to, float t) {
    return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
}

KES::KS_VECTOR3 ReadVector(KCPropertyMap& map, const char* key) {
    KES::KS_VECTOR3 v;
    KES::ParseVector3(v, map.Get(key).GetString());
    return v;
}

}  // namespace

// --- KCBot_Tick ---

KCBot_Tick::KCBot_Tick(float time, float delay) : KCBot(delay), time(time) {}

int KCBot_Tick::Tick(float dt) {
    elapsed += dt;
    if (elapsed < time) return 0;
    finishCallback();
    return RESULT_FINISHED;
}

void KCBot_Tick::Finish() {
    // Also holds when it comes during the delay: the timer still runs out, and the first Tick
    // after it calls back and ends.
    elapsed = time;
}

// --- KCBot_Move ---

KCBot_Move::KCBot_Move(KES::KS_TRANSFORM3* target, const KES::KS_VECTOR3& begin, const KES::KS_VECTOR3& end,
                       float time, float delay)
    : KCBot(delay), begin(begin), end(end), time(time), target(target) {
    // Done here and not in OnStart, so the target already sits at the begin point while the delay
    // runs.
    target->position.x = begin.x;
    target->position.y = begin.y;
}

KCBot_Move* KCBot_Move::CreateFromProperties(KCPropertyMap& map, KES::KS_TRANSFORM3* target) {
    return new KCBot_Move(target, ReadVector(map, "position_begin"), ReadVector(map, "position_end"),
                          map.Get("time").GetFloat(), map.Get("delay").GetFloat());
}

int KCBot_Move::Tick(float dt) {
    elapsed += dt;
    const float t = Progress(elapsed, time);
    target->position.x = Lerp(begin.x, end.x, t);
    target->position.y = Lerp(begin.y, end.y, t);
    if (elapsed < time) return 0;
    finishCallback();
    return RESULT_FINISHED;
}

void KCBot_Move::Finish() {
    elapsed = time;
}

// --- KCBot_MoveLoop ---

KCBot_MoveLoop::KCBot_MoveLoop(KES::KS_TRANSFORM3* target, const KES::KS_VECTOR3& begin,
                               const KES::KS_VECTOR3& end, float time, float stepDelay, float delay)
    : KCBot(delay), begin(begin), end(end), time(time), stepDelay(stepDelay), legEnd(end), target(target) {}

KCBot_MoveLoop* KCBot_MoveLoop::CreateFromProperties(KCPropertyMap& map, KES::KS_TRANSFORM3* target) {
    return new KCBot_MoveLoop(target, ReadVector(map, "position_begin"), ReadVector(map, "position_end"),
                              map.Get("time").GetFloat(), map.Get("delay_step").GetFloat(),
                              map.Get("delay").GetFloat());
}

void KCBot_MoveLoop::AddLeg(const KES::KS_VECTOR3& from, const KES::KS_VECTOR3& to, float legDelay) {
    KCBot_Move* leg = new KCBot_Move(target, from, to, time, legDelay);
    leg->finishCallback = Closure<void()>(this, &NextLeg);
    children.objects.push_back(leg);
}

void KCBot_MoveLoop::OnStart() {
    legEnd = end;
    AddLeg(begin, end, 0.0f);
}

void KCBot_MoveLoop::NextLeg(void* loop) {
    KCBot_MoveLoop* self = static_cast<KCBot_MoveLoop*>(loop);
    const bool atEnd =
        self->legEnd.x == self->end.x && self->legEnd.y == self->end.y && self->legEnd.z == self->end.z;
    self->legEnd = atEnd ? self->begin : self->end;
    // Starts from where the target is now, so the new leg's constructor writes back the same x and
    // y and nothing jumps during the pause.
    self->AddLeg(self->target->position, self->legEnd, self->stepDelay);
    self->finishCallback();
}

int KCBot_MoveLoop::Tick(float) {
    // The children are ticked before this check, and a leg that ends adds its successor through
    // NextLeg from inside its own tick. The list is therefore not empty between legs, but it is
    // after Finish has deleted them.
    return children.Empty() ? RESULT_FINISHED : 0;
}

void KCBot_MoveLoop::Finish() {
    children.DeleteAll();
}

// --- KCBot_Blob ---

KCBot_Blob::KCBot_Blob(KES::KS_TRANSFORM3* target, float duration, float frequency, float amplitude,
                       float decay, float startScale, float targetScale, bool loop, float delay)
    : KCBot(delay),
      target(target),
      duration(duration),
      frequency(frequency),
      amplitude(amplitude),
      decay(decay),
      startScale(startScale),
      targetScale(targetScale),
      loop(loop) {
    name = "KCBot_Blob";
}

void KCBot_Blob::SetScale(float s) {
    target->scale.x = s;
    target->scale.y = s;
    target->scale.z = 1.0f;
}

int KCBot_Blob::Tick(float dt) {
    if (m_finished) {
        finishCallback();
        return RESULT_FINISHED;
    }
    if (elapsed == 0.0f) startCallback();
    if (elapsed > duration) {
        if (loop) {
            settled = false;
            elapsed = 0.0f;
            SetScale(startScale);
            return 0;
        }
        finishCallback();
        return RESULT_FINISHED;
    }
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    float s = targetScale;
    if (duration <= 0.0f) {
        // Nothing to wobble over: sit at the target until the next tick ends the bot.
        settled = true;
    } else {
        const float t = elapsed / duration;
        if (!settled) {
            // The frequency also sets the pace of the rise: with 4 the target is reached at t =
            // 0.25, a quarter of the duration. The sine below has then made one full turn and is
            // back near 0, so the swing takes over without a visible jump.
            s = startScale + (targetScale - startScale) * t * frequency;
            const bool growing = targetScale >= startScale;
            if (growing ? s >= targetScale : s <= targetScale) settled = true;
        } else {
            const float damping = std::exp(t * twoPi * decay);
            const float wave = std::sin(frequency * twoPi * t) * amplitude;
            // A positive decay makes the damping grow with t, which shrinks the swing. A strongly
            // negative one brings it close to 0, where the division would blow up the scale, so
            // the swing is dropped instead.
            s = targetScale + (damping < 0.001f || !std::isfinite(damping) ? 0.0f : wave / damping);
        }
    }
    SetScale(s);
    elapsed += dt;
    return 0;
}

void KCBot_Blob::Finish() {
    if (loop) return;
    elapsed = duration;
    SetScale(targetScale);
    // End at the next tick without drawing one more wobble frame over the end scale.
    m_finished = true;
}

// --- KCBot_LerpTick ---

template <typename Value>
KCBot_LerpTick<Value>::KCBot_LerpTick(const Value& from, const Value& to, float delay, void* setterContext,
                                      Setter setter, float time)
    : KCBot(delay),
      from(from),
      to(to),
      current(from),
      time(time),
      setterContext(setterContext),
      setter(setter) {}

template <typename Value>
void KCBot_LerpTick<Value>::Apply(const Value& value) {
    current = value;
    if (setter != nullptr) setter(setterContext, &current);
}

template <typename Value>
int KCBot_LerpTick<Value>::Tick(float dt) {
    if (m_finished) return RESULT_FINISHED;
    elapsed += dt;
    if (elapsed >= time) {
        Finish();
        return RESULT_FINISHED;
    }
    Apply(Lerp(from, to, Progress(elapsed, time)));
    return 0;
}

template <typename Value>
void KCBot_LerpTick<Value>::Finish() {
    // Once only: a finish followed by the tick that ends the bot must not set the end value or
    // call back twice, nor set a value between the ends again.
    if (m_finished) return;
    m_finished = true;
    elapsed = time;
    Apply(to);
    finishCallback();
}

// The template bodies are in this source file, so other sources can link just these two value
// types. Another type needs its line here, an extern line in the header and a matching Lerp
// overload.
template class KCBot_LerpTick<float>;
template class KCBot_LerpTick<KES::KS_COLORf>;
