#pragma once
// Effect runners: each plays a queue of effects one after another, an effect being a scheduler full
// of timed actions, and hands each finished effect's target to its callback. The effect list holds
// the runners a screen started and deletes each as soon as it reports that it is done.
#include <deque>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/scheduler.h"

namespace KES {

class G_EFFECT_BASE {
public:
    std::deque<KC_BASE_MANAGER> effects;  // the front one runs

    G_EFFECT_BASE() = default;
    G_EFFECT_BASE(const G_EFFECT_BASE&) = delete;
    G_EFFECT_BASE& operator=(const G_EFFECT_BASE&) = delete;
    // Deletes the queued effects with their timed actions.
    virtual ~G_EFFECT_BASE();

    // False when nothing is queued; otherwise ticks the front effect and tells whether it is empty.
    virtual bool Update();
    // Appends an empty effect; the caller fills effects.back().
    virtual void AddEffect();
};

// A runner whose effects each carry a target and a callback taking it.
template <typename T>
class G_EFFECT_T : public G_EFFECT_BASE {
public:
    std::deque<Closure<void(T)>> callbacks;
    std::deque<T> targets;

    // When the front effect is done: its callback with its target, then the three fronts go.
    // True when no effect is left.
    bool Update() override {
        if (!G_EFFECT_BASE::Update()) return false;
        // Copies: the callback may queue further effects.
        const Closure<void(T)> callback = callbacks.empty() ? Closure<void(T)>() : callbacks.front();
        const T target = targets.empty() ? T() : targets.front();
        callback(target);
        if (!effects.empty()) effects.pop_front();
        if (!callbacks.empty()) callbacks.pop_front();
        if (!targets.empty()) targets.pop_front();
        return effects.empty();
    }

    void AddEffect() override {
        G_EFFECT_BASE::AddEffect();
        callbacks.emplace_back();
        targets.push_back(T());
    }
};

class G_EFFECT_LIST {
public:
    std::vector<G_EFFECT_BASE*> runners;  // owned, in the order they were appended

    G_EFFECT_LIST() = default;
    G_EFFECT_LIST(const G_EFFECT_LIST&) = delete;
    G_EFFECT_LIST& operator=(const G_EFFECT_LIST&) = delete;
    ~G_EFFECT_LIST();

    // One step of every runner; a runner that reports done leaves the list and is deleted. Runners
    // appended by a callback during the call are updated in the same call.
    void Update();
    // Deletes every runner. Called from inside Update, the runner being updated goes when its step
    // returns.
    void DeleteAll();

private:
    G_EFFECT_BASE* m_updating = nullptr;
    bool m_deleteUpdating = false;
};

}  // namespace KES
