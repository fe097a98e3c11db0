#pragma once
// Phased timed behaviours. A bot waits for its delay (a KCTimer among its children), calls its start
// operation once, then runs its per-frame operation until that reports RESULT_FINISHED. Every bot
// has its own child scheduler that is ticked with it and deleted with it, so a bot can run
// subordinate bots (a fade inside a show, the legs of a ping-pong move). The frame time is
// g_DeltaTime. Targets are not owned and must outlive the bots that use them.
//
// The bots that fade widgets or play animations live in engine/gui/bots.h.
#include <string>

#include "engine/core/color.h"
#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"

class KCPropertyMap;

// Calls its closure once, after its period of frame time; then reports RESULT_FINISHED.
class KCTimer : public KES::KC_BASE {
public:
    Closure<void()> callback;
    float period = 0.0f;
    float elapsed = 0.0f;
    bool running = true;

    KCTimer(Closure<void()> callback, float period);
    // MSG_TICK advances and fires; MSG_FINISH makes it fire at its next tick.
    int HandleMessage(int code, float a, float b, float c, void* data) override;
};

class KCBot : public KES::KC_BASE {
public:
    Closure<void()> startCallback;   // only the wobble calls it
    Closure<void()> finishCallback;  // which classes call it is said per class
    KES::KC_BASE_MANAGER children;   // the delay timer first, then any subordinate bots
    Closure<int()> phase;            // TickWaiting until the delay ran out, then TickRunning
    float delay = 0.0f;

    explicit KCBot(float delay);
    KCBot(const KCBot&) = delete;
    KCBot& operator=(const KCBot&) = delete;
    // Deletes the children.
    ~KCBot() override;

    // MSG_TICK runs the phase; MSG_FINISH calls Finish (the bot stays until its tick ends it).
    int HandleMessage(int code, float a, float b, float c, void* data) override;

    bool IsRunning() const { return phase.function == &TickRunning; }

protected:
    // Once, inside the tick in which the delay ran out.
    virtual void OnStart() {}
    // Every tick after the start; RESULT_FINISHED ends the bot.
    virtual int Tick(float dt) = 0;
    // Jump to the end state.
    virtual void Finish() = 0;

private:
    static int TickWaiting(void* bot);
    static int TickRunning(void* bot);
    static void OnDelayEnd(void* bot);
};

// Waits for its time after the start, then calls the finish callback.
class KCBot_Tick : public KCBot {
public:
    float time = 0.0f;
    float elapsed = 0.0f;

    KCBot_Tick(float time, float delay);

protected:
    int Tick(float dt) override;
    void Finish() override;
};

// Moves a transform's x and y in a straight line over its time; z is never written.
class KCBot_Move : public KCBot {
public:
    KES::KS_VECTOR3 begin;
    KES::KS_VECTOR3 end;
    float time = 0.0f;
    float elapsed = 0.0f;
    KES::KS_TRANSFORM3* target = nullptr;

    // Puts the target at the begin point's x and y at once.
    KCBot_Move(KES::KS_TRANSFORM3* target, const KES::KS_VECTOR3& begin, const KES::KS_VECTOR3& end,
               float time, float delay);

    // "delay", "time", "position_begin", "position_end".
    static KCBot_Move* CreateFromProperties(KCPropertyMap& map, KES::KS_TRANSFORM3* target);

protected:
    int Tick(float dt) override;
    void Finish() override;
};

// Moves a transform back and forth between two points, pausing the step delay between legs, and
// calls its finish callback after every leg. It runs until it is finished or deleted.
class KCBot_MoveLoop : public KCBot {
public:
    KES::KS_VECTOR3 begin;
    KES::KS_VECTOR3 end;
    float time = 0.0f;
    float stepDelay = 0.0f;
    KES::KS_VECTOR3 legEnd;
    KES::KS_TRANSFORM3* target = nullptr;

    KCBot_MoveLoop(KES::KS_TRANSFORM3* target, const KES::KS_VECTOR3& begin, const KES::KS_VECTOR3& end,
                   float time, float stepDelay, float delay);

    // "delay", "time", "position_begin", "position_end", "delay_step".
    static KCBot_MoveLoop* CreateFromProperties(KCPropertyMap& map, KES::KS_TRANSFORM3* target);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override;

private:
    static void NextLeg(void* loop);
    void AddLeg(const KES::KS_VECTOR3& from, const KES::KS_VECTOR3& to, float legDelay);
};

// A damped scale wobble: the scale grows from the start scale to the target scale, then swings
// around the target with a swing that shrinks as the damping grows. With the loop flag it starts
// over after its duration; otherwise it calls the finish callback and ends.
class KCBot_Blob : public KCBot {
public:
    KES::KS_TRANSFORM3* target = nullptr;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float frequency = 0.0f;
    float amplitude = 0.0f;
    float decay = 0.0f;
    float startScale = 1.0f;
    float targetScale = 1.0f;
    bool settled = false;
    bool loop = false;

    KCBot_Blob(KES::KS_TRANSFORM3* target, float duration, float frequency, float amplitude, float decay,
               float startScale, float targetScale, bool loop, float delay);

protected:
    int Tick(float dt) override;
    void Finish() override;

private:
    void SetScale(float s);
    bool m_finished = false;
};

// Tweens a value from one end to the other over its time and hands every new value to a setter;
// at the end (or on finish) the setter gets the end value once, then the finish callback runs.
template <typename Value>
class KCBot_LerpTick : public KCBot {
public:
    using Setter = void (*)(void* context, const Value* value);

    Value from{};
    Value to{};
    Value current{};
    float time = 0.0f;
    float elapsed = 0.0f;
    void* setterContext = nullptr;
    Setter setter = nullptr;

    KCBot_LerpTick(const Value& from, const Value& to, float delay, void* setterContext, Setter setter,
                   float time);

protected:
    int Tick(float dt) override;
    void Finish() override;

private:
    void Apply(const Value& value);
    bool m_finished = false;
};

extern template class KCBot_LerpTick<float>;
extern template class KCBot_LerpTick<KES::KS_COLORf>;
