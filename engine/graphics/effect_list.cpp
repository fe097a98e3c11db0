/*
 * Plays effects in runners: each G_EFFECT_BASE ticks only its front manager, and G_EFFECT_LIST
 * updates its runners in turn and deletes those that report done. DeleteAll may be called from
 * inside a runner's step: m_updating marks that runner, and m_deleteUpdating postpones its
 * deletion until the step returns.
 */
#include "engine/graphics/effect_list.h"

namespace KES {

G_EFFECT_BASE::~G_EFFECT_BASE() {
    for (KC_BASE_MANAGER& effect : effects) effect.DeleteAll();
}

bool G_EFFECT_BASE::Update() {
    if (effects.empty()) return false;
    KC_BASE_MANAGER& front = effects.front();
    front.Tick();
    return front.Empty();
}

void G_EFFECT_BASE::AddEffect() {
    effects.emplace_back();
}

G_EFFECT_LIST::~G_EFFECT_LIST() {
    DeleteAll();
}

void G_EFFECT_LIST::Update() {
    for (std::size_t i = 0; i < runners.size();) {
        G_EFFECT_BASE* runner = runners[i];
        m_updating = runner;
        const bool done = runner->Update();
        m_updating = nullptr;
        if (m_deleteUpdating) {
            // DeleteAll ran inside the step and emptied the list.
            m_deleteUpdating = false;
            delete runner;
            i = 0;
            continue;
        }
        // The step may have changed the list, so the slot is erased only if it still holds this
        // runner.
        if (done && i < runners.size() && runners[i] == runner) {
            runners.erase(runners.begin() + static_cast<std::ptrdiff_t>(i));
            delete runner;
        } else {
            ++i;
        }
    }
}

void G_EFFECT_LIST::DeleteAll() {
    std::vector<G_EFFECT_BASE*> doomed;
    doomed.swap(runners);
    for (G_EFFECT_BASE* runner : doomed) {
        if (runner == m_updating)
            m_deleteUpdating = true;
        else
            delete runner;
    }
}

}  // namespace KES
