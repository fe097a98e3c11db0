/*
 * Runs one opening of several cells and gathers their reports. Execute starts the cells in list
 * order and drops those that refuse; each remaining cell calls OnElementOpened when it is done,
 * which passes the result on and, at the last report, announces the outcome of the whole command.
 * Completion is the number of reports matching the length of the shortened list.
 */
#include "game/gameplay/command_open.h"

#include <algorithm>
#include <utility>

#include "engine/core/events.h"

gcCommand_Open::gcCommand_Open(std::vector<gcElement*> cells, GEElement::Type tool, float delayStep,
                               KES::gDispatcher* dispatcher)
    : KICommandBase("open"),
      m_cells(std::move(cells)),
      m_tool(tool),
      m_delayStep(delayStep),
      m_dispatcher(dispatcher) {}

gcCommand_Open::~gcCommand_Open() {
    *m_alive = false;
}

bool gcCommand_Open::Execute() {
    float start = 0.0f;
    std::vector<gcElement*> refused;
    for (gcElement* cell : m_cells) {
        // The delay grows with accepted cells only: with a step of 0.1 and the second of three
        // refused, the others start at 0 and 0.1.
        if (cell != nullptr && cell->Open(m_tool, this, &OnElementOpened, start))
            start += m_delayStep;
        else
            refused.push_back(cell);
    }
    // Removed after the loop, since erasing inside it would invalidate its iterators.
    for (gcElement* cell : refused) m_cells.erase(std::find(m_cells.begin(), m_cells.end(), cell));
    return !m_cells.empty();
}

void gcCommand_Open::Undo() {
    for (gcElement* cell : m_cells) {
        if (cell->opened) cell->opened = 0;
    }
    if (m_dispatcher != nullptr) m_dispatcher->BroadcastElementList(EV_OPEN_UNDONE, &m_cells);
}

bool gcCommand_Open::IsComplete() const {
    return m_reported == static_cast<std::int32_t>(m_cells.size());
}

void gcCommand_Open::OnElementOpened(void* object, gcElement* cell, bool right) {
    gcCommand_Open* self = static_cast<gcCommand_Open*>(object);
    if (!right) self->m_allRight = 0;
    // This copy keeps the flag readable after the command is deleted; self must not be touched
    // before the check below.
    const std::shared_ptr<bool> alive = self->m_alive;
    if (self->m_dispatcher != nullptr)
        self->m_dispatcher->BroadcastElement(right ? EV_CELL_OPENED_RIGHT : EV_CELL_OPENED_WRONG, cell);
    // The board may have been cleared, and the history with it, by a listener.
    if (!*alive) return;
    self->m_reported += 1;
    if (self->IsComplete() && self->m_dispatcher != nullptr) {
        // A listener may undo this very command during the delivery; the list it gets is a copy.
        const std::vector<gcElement*> cells = self->m_cells;
        self->m_dispatcher->BroadcastElementList(self->m_allRight ? EV_OPEN_ALL_RIGHT : EV_OPEN_SOME_WRONG,
                                                 &cells);
    }
}
