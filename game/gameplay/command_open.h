#pragma once
// The undoable opening of an ordered list of cells with one tool. The cells start opening one delay
// step apart; each reports right or wrong (events 18, 19) and the whole command reports when all
// have (20 all right, 21 some wrong). Undo closes the cells again (event 22).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/command_history.h"
#include "game/gameplay/element.h"

namespace KES {
class gDispatcher;
}

class gcCommand_Open : public KICommandBase {
public:
    // The cells are borrowed from the board; events go to the dispatcher (none when null).
    gcCommand_Open(std::vector<gcElement*> cells, GEElement::Type tool, float delayStep,
                   KES::gDispatcher* dispatcher);

    // Starts the openings; refused cells leave the list without a gap in the timing. True when at
    // least one cell is opening.
    bool Execute() override;
    // Closes every listed cell that is opened, then event 22 with the list.
    void Undo() override;
    bool IsComplete() const override;
    ~gcCommand_Open() override;

    const std::vector<gcElement*>& Cells() const { return m_cells; }
    GEElement::Type Tool() const { return m_tool; }

    // Each cell's report at the end of its opening.
    static void OnElementOpened(void* command, gcElement* cell, bool right);

private:
    std::vector<gcElement*> m_cells;
    GEElement::Type m_tool;
    float m_delayStep;
    std::uint8_t m_allRight = 1;
    std::int32_t m_reported = 0;
    KES::gDispatcher* m_dispatcher;
    // Cleared when the command is deleted; a listener may delete it while it reports.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
