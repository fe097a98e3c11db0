#pragma once
// The puzzle board of the level being played: its cells in named lists, the pointer-to-cell test,
// the drag selection along one row or column (events 12-17), undoable openings, the hint pick, the
// completion ratio, the "process" command verbs, and the per-frame update and drawing.
//
// The clue-number panels and the board effects live in their own files; the board reaches them
// through gcProcess_Parts, which their owner installs.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/command_history.h"
#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"
#include "game/gameplay/bundles.h"
#include "game/gameplay/element.h"
#include "game/gameplay/process_settings.h"

namespace pugi {
class xml_node;
}

namespace GEElementList {
enum Type : std::int32_t {
    all = 0,                // every cell, index = row x columns + column
    filled = 1,             // the picture cells, in row order
    filled_and_opened = 2,  // the picture cells opened, in opening order
    selected = 3,           // the selection, in drag order
    cell = 4,               // an explicit list given by a command; no list of the board
};
// "all", "filled", "filled_and_opened", "selected", "cell"; anything else all.
Type FromString(std::string_view text);
}  // namespace GEElementList

class gcProcess;

// What the board asks of the clue panels and the board effects. Every operation does nothing by
// default, so a board without parts loads, plays and draws its cells.
class gcProcess_Parts {
public:
    virtual ~gcProcess_Parts() = default;
    // Load the two clue panels for the level in the settings; false fails the board's load.
    virtual bool LoadNumbers(gcProcess& /*board*/) { return true; }
    // Place the numbers over the freshly built bundles.
    virtual void LayoutNumbers(gcProcess& /*board*/) {}
    virtual void UpdateNumbers() {}
    virtual void DrawNumbers() {}
    virtual void AcquireNumbers() {}
    virtual void ReleaseNumbers() {}
    // A board effect: kind 0 line, 1 random, 2 cell. Null makes nothing. The cells are a copy.
    virtual KES::KC_BASE* CreateEffect(gcProcess& /*board*/, int /*kind*/, std::vector<gcElement*> /*cells*/,
                                       const KES::G_ANIMATION* /*animation*/, float /*first*/,
                                       float /*second*/, float /*third*/) {
        return nullptr;
    }
    // The "fill" (selection false) and "selection" (true) effects from one point to another.
    virtual KES::KC_BASE* CreateFill(gcProcess& /*board*/, bool /*selection*/, KES::KS_POINT /*from*/,
                                     KES::KS_POINT /*to*/, float /*delay*/, GEElement::Type /*tool*/,
                                     float /*time*/) {
        return nullptr;
    }
};

// Events 12-15 carry (cell, tool) with the tool as GEElement::Type: subscribe with
// SubscribeElementType<gcElement, GEElement::Type>. 16 and 17 carry nothing.
class gcProcess : public KES::gListener {
public:
    // The settings are borrowed from the level screen; events go to the dispatcher (none when null).
    gcProcess(gsProcess_Settings* settings, KES::gDispatcher* dispatcher);
    ~gcProcess();
    gcProcess(const gcProcess&) = delete;
    gcProcess& operator=(const gcProcess&) = delete;

    void SetParts(gcProcess_Parts* parts) { m_parts = parts ? parts : &m_noParts; }

    // Loading and life.
    // The "gElements" node of the level file. False for a null node, for a panel that fails to load
    // and for a cell count other than columns x rows.
    bool Load(const pugi::xml_node& node);
    bool LoadElements(const pugi::xml_node& node);
    void PlaceBonuses();
    // Deletes the cells and the effects, empties the lists, the bundles and the command history.
    void Clear();

    // Queries.
    gcElement* ElementAt(const KES::KS_POINT& point) const;
    // The cell under a screen position (gaps between blocks belong to no cell).
    gcElement* ElementAtPosition(int x, int y) const;
    float GetCompletion() const;
    // A random picture cell that is neither opened, blocked nor busy opening; null when none.
    gcElement* PickHintElement() const;
    std::vector<gcElement*>& List(GEElementList::Type type) { return m_lists[type]; }
    const std::vector<gcElement*>& List(GEElementList::Type type) const { return m_lists.at(type); }

    // Input; the pointer comes from the input state.
    bool OnMouseDown(GEElement::Type tool);
    bool OnMouseMove(GEElement::Type tool);
    bool BeginSelection(GEElement::Type tool, const KES::KS_POINT& point, bool force);
    bool ExtendSelection(GEElement::Type tool, const KES::KS_POINT& point, bool force);
    bool ResetSelection(bool silent);
    bool OpenSelection(GEElement::Type tool, bool force);
    // Opens one cell with the square tool; false when there is none or it refuses to open.
    bool OpenElement(const KES::KS_POINT& point);
    bool IsDragging() const { return m_dragging; }
    GEElement::Type CurrentTool() const { return m_tool; }

    // Straight lines on the grid: `to` is snapped to the row (ties) or column of `from`.
    static KES::KS_POINT SnapToAxis(const KES::KS_POINT& from, KES::KS_POINT& to);
    std::vector<gcElement*> CellsOnLine(const KES::KS_POINT& from, KES::KS_POINT to) const;

    // Frame and graphics.
    int Update();
    void Draw();
    void AcquireGraphics();
    void ReleaseGraphics();

    // Commands and effects.
    void OnMessage(const std::vector<std::string>& tokens);
    void StartEffect(int kind, GEElementList::Type list, float first, float second, float third,
                     const std::string& animation, const std::vector<gcElement*>& cells);
    void SetAllBlocked(bool blocked, const std::string& animation);
    void SetCellsBlocked(bool blocked, const std::vector<KES::KS_POINT>& points,
                         const std::string& animation);

    gsProcess_Settings& Settings() { return *m_settings; }
    gcBundles& Bundles() { return m_bundles; }
    KCCommandHistory& History() { return m_history; }
    KES::KC_BASE_MANAGER& Effects() { return m_effects; }
    KES::gDispatcher* Dispatcher() const { return m_dispatcher; }

private:
    void OnLevelStarted();
    void OnCellOpened(gcElement* cell);
    void OnOpenUndone(const std::vector<gcElement*>* cells);
    void DrawCells();
    void DrawSelection();
    void DeleteEffects();
    void DeleteBuried();
    void Post(int id);
    void Broadcast(int id, gcElement* cell, GEElement::Type tool);

    static void OnLevelStartedThunk(void* self);
    static void OnCellOpenedThunk(void* self, gcElement* cell);
    static void OnOpenUndoneThunk(void* self, const std::vector<gcElement*>* cells);

    GEElement::Type m_tool = GEElement::square;
    std::map<GEElementList::Type, std::vector<gcElement*>> m_lists;
    gcBundles m_bundles;  // joins the dispatcher before the board, so it hears 18, 19, 22 first
    KCCommandHistory m_history;
    gsProcess_Settings* m_settings;
    KES::KC_BASE_MANAGER m_effects;
    bool m_dragging = false;
    bool m_updating = false;           // the cells' timers are being ticked
    std::vector<gcElement*> m_buried;  // cells cleared during that tick, deleted after it
    KES::gDispatcher* m_dispatcher;
    gcProcess_Parts m_noParts;
    gcProcess_Parts* m_parts = &m_noParts;
};
