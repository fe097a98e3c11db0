/*
 * Keeps the grid of cells, the selection dragged over it and the history of opens. The "all" list
 * owns the cells in row order, and the other lists point to the same cells. Mouse input finds a
 * cell and begins or extends the selection; opening it runs a command through the history. The
 * cells' opened and undone events then come back through the dispatcher and keep the opened list
 * that completion is counted from. Cells cleared during Update's cell loop are deleted only after
 * it, since one of them may still be running.
 */
#include "game/gameplay/process.h"

#include <algorithm>
#include <cstdlib>

#include <pugixml.hpp>

#include "engine/core/random.h"
#include "engine/core/string_utils.h"
#include "engine/platform/input.h"
#include "game/gameplay/command_open.h"

namespace GEElementList {
Type FromString(std::string_view text) {
    if (text == "filled") return filled;
    if (text == "filled_and_opened") return filled_and_opened;
    if (text == "selected") return selected;
    if (text == "cell") return cell;
    // Any other text, an empty or misspelt name included, means the whole board.
    return all;
}
}  // namespace GEElementList

namespace {

// A missing token reads as 0, so callers can take trailing values without checking the length.
float TokenFloat(const std::vector<std::string>& tokens, std::size_t i) {
    float value = 0.0f;
    if (i < tokens.size()) KES::FromStringFloat(value, tokens[i]);
    return value;
}

KES::KS_POINT TokenPoint(const std::vector<std::string>& tokens, std::size_t i) {
    return i < tokens.size() ? KES::KS_POINT(tokens[i]) : KES::KS_POINT();
}

const std::string& Token(const std::vector<std::string>& tokens, std::size_t i) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

// The cell that holds the offset `d` along one axis, measured from the first cell's edge; -1 in a
// gap between blocks or before the first cell. Cells of block k sit k gaps further on.
int IndexAlong(int d, int cellSize, int blockSize, int shift) {
    if (d < 0) return -1;
    const int gap = -shift;
    // With cells of 20, blocks of 5 and a shift of -4, a block spans 104. Offset 103 lies in the
    // gap and gives -1, 104 gives cell 5, and 130 gives cell 6.
    const int blockSpan = blockSize * cellSize + gap;
    // Without blocks the cells run on evenly. The caller has already made sure that the cell size
    // is above zero.
    if (blockSize <= 0 || blockSpan <= 0) return d / cellSize;
    const int block = d / blockSpan;
    const int within = d - block * blockSpan;
    // Overlapping blocks (a positive shift) give the place to the later block.
    if (within >= blockSize * cellSize) return -1;
    return block * blockSize + within / cellSize;
}

}  // namespace

gcProcess::gcProcess(gsProcess_Settings* settings, KES::gDispatcher* dispatcher)
    : m_bundles(dispatcher), m_settings(settings), m_dispatcher(dispatcher) {
    // Creates the lists up front: the const queries look them up with at(), which throws for a
    // missing key.
    for (int list = GEElementList::all; list <= GEElementList::selected; ++list)
        m_lists[static_cast<GEElementList::Type>(list)];
    Subscribe(EV_LEVEL_STARTED, this, &OnLevelStartedThunk);
    SubscribeElement<gcElement>(EV_CELL_OPENED_RIGHT, this, &OnCellOpenedThunk);
    SubscribeElement<gcElement>(EV_CELL_OPENED_WRONG, this, &OnCellOpenedThunk);
    SubscribeElementList<gcElement>(EV_OPEN_UNDONE, this, &OnOpenUndoneThunk);
    if (dispatcher != nullptr) dispatcher->AddListener(this);
}

gcProcess::~gcProcess() {
    // Clear may only move the cells to the buried list when an update is running, so that list is
    // emptied after it.
    Clear();
    DeleteBuried();
}

void gcProcess::OnLevelStartedThunk(void* self) {
    static_cast<gcProcess*>(self)->OnLevelStarted();
}
void gcProcess::OnCellOpenedThunk(void* self, gcElement* cell) {
    static_cast<gcProcess*>(self)->OnCellOpened(cell);
}
void gcProcess::OnOpenUndoneThunk(void* self, const std::vector<gcElement*>* cells) {
    static_cast<gcProcess*>(self)->OnOpenUndone(cells);
}

// --- Loading ---

bool gcProcess::Load(const pugi::xml_node& node) {
    DeleteEffects();
    if (!m_parts->LoadNumbers(*this)) return false;
    if (!LoadElements(node)) return false;
    // Bonuses are drawn from the filled list and the clues from all cells, so both steps need
    // LoadElements to be done. It also clears the old bundles, which would wipe clues built any
    // earlier.
    PlaceBonuses();
    m_bundles.BuildBundles(&m_lists[GEElementList::all], m_settings->grid.x, m_settings->grid.y);
    m_parts->LayoutNumbers(*this);
    return true;
}

bool gcProcess::LoadElements(const pugi::xml_node& node) {
    if (!node) return false;
    Clear();
    const gsProcess_Settings& s = *m_settings;
    // Positions are cell centres. With an origin of 100, cells of 20, blocks of 5 and a shift of
    // -4, columns 0 to 4 are centred at 110 to 190 and column 5 at 214. Its left edge is then 204,
    // the offset of 104 at which IndexAlong starts the second block.
    const float startX = s.cellSize.x * 0.5f + s.cellOrigin.x;
    float x = startX;
    float y = s.cellSize.y * 0.5f + s.cellOrigin.y;
    int column = 0;
    int row = 0;
    std::vector<gcElement*>& all = m_lists[GEElementList::all];
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Comments and text between the cells must not take up a grid position.
        if (child.type() != pugi::node_element) continue;
        const auto type = static_cast<GEElement::Type>(child.attribute("type").as_int(0));
        gcElement* cell = new gcElement(type, row, column);
        cell->width = s.cellSize.x;
        cell->height = s.cellSize.y;
        cell->transform.position = {x, y, 0.0f};
        cell->left = x - s.cellSize.x * 0.5f;
        cell->top = y - s.cellSize.y * 0.5f;
        all.push_back(cell);
        // Only square cells belong to the picture; they are what completion, hints and bonuses
        // work on.
        if (type == GEElement::square) m_lists[GEElementList::filled].push_back(cell);

        column += 1;
        if (s.block.x != 0 && column % s.block.x == 0) x -= s.blockShift.x;
        x += s.cellSize.x;
        if (column == s.grid.x) {
            row += 1;
            // Starting the row afresh also drops the block shift just applied when the row ends on
            // a block boundary.
            x = startX;
            if (s.block.y != 0 && row % s.block.y == 0) y -= s.blockShift.y;
            y += s.cellSize.y;
            column = 0;
        }
    }
    // Every grid position must hold exactly one cell: the lookups index the list by position.
    if (static_cast<long long>(all.size()) != static_cast<long long>(s.grid.x) * s.grid.y) {
        // Too few and too many cells are both refused, and the partial board is removed so that
        // nothing can index into it.
        Clear();
        return false;
    }
    return true;
}

void gcProcess::PlaceBonuses() {
    const std::vector<gcElement*>& filled = m_lists[GEElementList::filled];
    if (filled.empty()) return;
    // The shuffle works on a copy, so the filled list keeps its row order.
    std::vector<gcElement*> shuffled = filled;
    std::shuffle(shuffled.begin(), shuffled.end(), KES::ShuffleRandomEngine());
    // A negative count is raised to 0 first, as it would turn into a huge unsigned number and mark
    // every picture cell. Asking for 3 bonuses with 2 picture cells marks 2.
    const std::size_t count = std::min<std::size_t>(shuffled.size(), std::max(m_settings->bonuses, 0));
    for (std::size_t i = 0; i < count; ++i) shuffled[i]->bonus = 1;
}

void gcProcess::Clear() {
    // Commands refer to these cells: the history goes with them.
    m_history.Clear();
    for (gcElement* cell : m_lists[GEElementList::all]) {
        // A cell whose own timer is reporting right now is deleted when that tick is over.
        if (m_updating)
            m_buried.push_back(cell);
        else
            delete cell;
    }
    // The lists are emptied at once even if the cells are only buried; this is how the loop in
    // Update notices that the board was cleared under it. The keys stay, so references to the
    // lists remain valid.
    for (auto& [type, list] : m_lists) list.clear();
    m_bundles.Clear();
    DeleteEffects();
    m_dragging = false;
}

void gcProcess::DeleteBuried() {
    for (gcElement* cell : m_buried) delete cell;
    m_buried.clear();
}

void gcProcess::DeleteEffects() {
    m_effects.DeleteAll();
}

// --- Queries ---

gcElement* gcProcess::ElementAt(const KES::KS_POINT& point) const {
    const std::vector<gcElement*>& all = m_lists.at(GEElementList::all);
    if (all.empty() || point.x < 0 || point.y < 0 || point.x >= m_settings->grid.x ||
        point.y >= m_settings->grid.y)
        return nullptr;
    // Cells lie row by row: in a grid 5 wide, column 2 of row 3 is index 17. The bounds are tested
    // first because column 5 of row 0 would otherwise find the first cell of row 1.
    const std::size_t index = static_cast<std::size_t>(point.y) * m_settings->grid.x + point.x;
    return index < all.size() ? all[index] : nullptr;
}

gcElement* gcProcess::ElementAtPosition(int x, int y) const {
    const gsProcess_Settings& s = *m_settings;
    // IndexAlong divides by the cell size, so zero must not get through.
    if (s.cellSize.x <= 0 || s.cellSize.y <= 0) return nullptr;
    const int dx = static_cast<int>(x - s.cellOrigin.x);
    const int dy = static_cast<int>(y - s.cellOrigin.y);
    // The sign is tested before truncation: an offset of -0.5 becomes 0 as an integer and would
    // count as the first cell.
    if (x - s.cellOrigin.x < 0.0f || y - s.cellOrigin.y < 0.0f) return nullptr;
    const int column = IndexAlong(dx, s.cellSize.x, s.block.x, s.blockShift.x);
    const int row = IndexAlong(dy, s.cellSize.y, s.block.y, s.blockShift.y);
    if (column < 0 || row < 0) return nullptr;
    return ElementAt({column, row});
}

float gcProcess::GetCompletion() const {
    const std::size_t filled = m_lists.at(GEElementList::filled).size();
    // A board without picture cells shows its whole picture from the start.
    if (filled == 0) return 1.0f;
    // Picture cells opened with the wrong tool count as well, since both opened events feed the
    // list: 12 of 48 gives 0.25.
    return static_cast<float>(m_lists.at(GEElementList::filled_and_opened).size()) /
           static_cast<float>(filled);
}

gcElement* gcProcess::PickHintElement() const {
    std::vector<gcElement*> candidates;
    for (gcElement* cell : m_lists.at(GEElementList::filled)) {
        // A cell still opening (or busy with an effect) would refuse the hint's open.
        if (!cell->opened && !cell->blocked && !cell->IsBusy()) candidates.push_back(cell);
    }
    // Must come before the remainder below, which is undefined for an empty list.
    if (candidates.empty()) return nullptr;
    return candidates[KES::StepRandomSeed() % candidates.size()];
}

// --- Input ---

bool gcProcess::OnMouseDown(GEElement::Type tool) {
    if (KES::g_Input == nullptr) return false;
    gcElement* cell = ElementAtPosition(KES::g_Input->mouse.x, KES::g_Input->mouse.y);
    if (cell == nullptr) return false;
    return BeginSelection(tool, cell->Point(), false);
}

bool gcProcess::OnMouseMove(GEElement::Type tool) {
    if (KES::g_Input == nullptr) return false;
    gcElement* cell = ElementAtPosition(KES::g_Input->mouse.x, KES::g_Input->mouse.y);
    if (cell == nullptr) {
        // Off the cells, a mere hover loses its highlight, but a drag keeps its selection and can
        // go on when the pointer returns.
        if (!m_dragging) m_lists[GEElementList::selected].clear();
        return false;
    }
    return ExtendSelection(tool, cell->Point(), false);
}

void gcProcess::Post(int id) {
    if (m_dispatcher != nullptr) m_dispatcher->Post(id, false);
}

void gcProcess::Broadcast(int id, gcElement* cell, GEElement::Type tool) {
    if (m_dispatcher != nullptr)
        m_dispatcher->BroadcastElementType<gcElement, GEElement::Type>(id, cell, tool);
}

bool gcProcess::BeginSelection(GEElement::Type tool, const KES::KS_POINT& point, bool force) {
    gcElement* cell = ElementAt(point);
    if (cell == nullptr || (cell->blocked && !force)) return false;
    // Cleared before the first event: listeners to "starting" find no selection, and those to
    // "started" find the one cell.
    m_lists[GEElementList::selected].clear();
    Broadcast(EV_SELECTION_STARTING, cell, tool);
    m_dragging = true;
    m_tool = tool;
    m_lists[GEElementList::selected].push_back(cell);
    Broadcast(EV_SELECTION_STARTED, cell, tool);
    return true;
}

bool gcProcess::ExtendSelection(GEElement::Type tool, const KES::KS_POINT& point, bool force) {
    std::vector<gcElement*>& selected = m_lists[GEElementList::selected];
    // A pointer resting on the last selected cell changes nothing and raises no events.
    if (!selected.empty() && selected.back()->Point() == point) return false;
    gcElement* cell = ElementAt(point);
    if (cell == nullptr || (cell->blocked && !force)) return false;
    // Without a drag the selection only follows the pointer, one cell at a time.
    if (!m_dragging) selected.clear();
    // The line is rebuilt from the first cell each time, so moving back towards the start shortens
    // the selection.
    std::vector<gcElement*> selection = m_dragging && !selected.empty()
                                            ? CellsOnLine(selected.front()->Point(), point)
                                            : std::vector<gcElement*>{cell};
    // A drag stops before the first blocked cell on its line: blocked cells refuse selection.
    if (!force) {
        const auto blocked = std::find_if(selection.begin(), selection.end(),
                                          [](const gcElement* c) { return c->blocked != 0; });
        // With no blocked cell this erases nothing. With the first cell blocked it empties the
        // selection, and the next test refuses the move.
        selection.erase(blocked, selection.end());
    }
    // Catches the repeats that the first test misses. A drag from (2,2) to (5,3) snaps to a line
    // ending at (5,2), so a pointer resting on (5,3) never matches the last cell, yet the line
    // comes out the same.
    if (selection.empty() || selection == selected) return false;
    // Listeners to this event still see the old selection; it is replaced before the "changed"
    // event.
    Broadcast(EV_SELECTION_CHANGING, selection.back(), tool);
    m_tool = tool;
    selected = std::move(selection);
    Broadcast(EV_SELECTION_CHANGED, selected.back(), tool);
    return true;
}

bool gcProcess::ResetSelection(bool silent) {
    std::vector<gcElement*>& selected = m_lists[GEElementList::selected];
    if (selected.empty()) return false;
    // When the first cell has been blocked, a normal reset is refused and the selection stays. A
    // silent reset clears it regardless and raises no events.
    if (selected.front()->blocked) {
        if (!silent) return false;
    } else if (!silent) {
        Post(EV_SELECTION_RESETTING);
    }
    m_lists[GEElementList::selected].clear();
    m_dragging = false;
    if (!silent) Post(EV_SELECTION_RESET);
    return true;
}

bool gcProcess::OpenSelection(GEElement::Type tool, bool force) {
    const std::vector<gcElement*>& selected = m_lists[GEElementList::selected];
    if (!m_dragging || selected.empty()) return false;
    if (selected.front()->blocked && !force) return false;
    // Cells blocked since they were selected stay shut.
    std::vector<gcElement*> cells;
    for (gcElement* cell : selected)
        if (force || !cell->blocked) cells.push_back(cell);
    // The command goes into the history, from where the "undo" message can take it back. Its
    // result is not looked at, so the true returned below means that an open was attempted, not
    // that a cell opened.
    m_history.Execute(new gcCommand_Open(std::move(cells), tool, m_settings->OpenDelay(), m_dispatcher));
    // Silent, so an open is not also reported as a reset and the blocked test cannot keep the
    // selection alive.
    ResetSelection(true);
    return true;
}

bool gcProcess::OpenElement(const KES::KS_POINT& point) {
    gcElement* cell = ElementAt(point);
    if (cell == nullptr) return false;
    // False when the cell refused to open (already opened or busy): the caller must not count it.
    return m_history.Execute(new gcCommand_Open({cell}, GEElement::square, 0.0f, m_dispatcher));
}

KES::KS_POINT gcProcess::SnapToAxis(const KES::KS_POINT& from, KES::KS_POINT& to) {
    if (from == to) return {0, 0};
    const int ax = std::abs(to.x - from.x);
    const int ay = std::abs(to.y - from.y);
    // A tie goes to the horizontal: from (2,2) to (4,4) moves the end to (4,2) with step (1,0).
    // The points differ, so the longer distance that is divided by is at least 1.
    if (ay <= ax) {
        to.y = from.y;
        return {(to.x - from.x) / ax, 0};
    }
    to.x = from.x;
    return {0, (to.y - from.y) / ay};
}

std::vector<gcElement*> gcProcess::CellsOnLine(const KES::KS_POINT& from, KES::KS_POINT to) const {
    std::vector<gcElement*> cells;
    const KES::KS_POINT step = SnapToAxis(from, to);
    // A line from a cell to itself is that cell.
    if (step == KES::KS_POINT{0, 0}) {
        if (gcElement* cell = ElementAt(from)) cells.push_back(cell);
        return cells;
    }
    // The end is one step past the last cell so that the loop includes it. From (5,2) to (2,2) the
    // step is -1, the end is (1,2), and columns 5, 4, 3, 2 come out in drag order.
    const KES::KS_POINT end{to.x + step.x, to.y + step.y};
    for (KES::KS_POINT at = from; !(at == end); at = {at.x + step.x, at.y + step.y}) {
        if (gcElement* cell = ElementAt(at)) cells.push_back(cell);
    }
    return cells;
}

// --- Frame and graphics ---

int gcProcess::Update() {
    m_parts->UpdateNumbers();
    m_effects.Tick();
    // From here until the loop is over, Clear buries cells instead of deleting them.
    m_updating = true;
    // By index: a listener may clear the board while a cell reports.
    const std::vector<gcElement*>& all = m_lists[GEElementList::all];
    for (std::size_t i = 0; i < all.size(); ++i) {
        gcElement* cell = all[i];
        KES::TickBotQueue(cell->actions);
        // The tick may have cleared the board, or even loaded a new one. The old cell is not freed
        // yet, so no new cell can share its address and the comparison is reliable.
        if (i >= all.size() || all[i] != cell) break;
        cell->animSquare.Update();
        cell->animCross.Update();
        cell->animEffect.Update();
    }
    m_updating = false;
    // Runs after the loop, when no cell is on the call stack any more.
    DeleteBuried();
    return 0;
}

void gcProcess::Draw() {
    // Later layers cover earlier ones: cells, selection, clue numbers, then effects.
    DrawCells();
    DrawSelection();
    m_parts->DrawNumbers();
    m_effects.Draw();
}

void gcProcess::DrawCells() {
    const std::vector<gcElement*>& all = m_lists[GEElementList::all];
    // Separate passes put every cross mark above every square and the cell effects above both,
    // even where neighbouring pictures overlap.
    for (gcElement* cell : all) {
        if (cell->opened && cell->type == GEElement::square) cell->animSquare.Draw();
    }
    for (gcElement* cell : all) {
        if (cell->opened && cell->type != GEElement::square) cell->animCross.Draw();
    }
    for (gcElement* cell : all) {
        if (cell->animEffect.IsPlaying()) cell->animEffect.Draw();
    }
}

void gcProcess::DrawSelection() {
    const std::vector<gcElement*>& selected = m_lists[GEElementList::selected];
    for (gcElement* cell : selected) cell->DrawSelection(m_tool);
    const KCFontStyle& style = m_settings->FontSelected();
    KCFont* font = style.font;
    // Without the font of the selected-count style the numbers are left out.
    if (selected.size() < 2 || font == nullptr) return;
    font->color = style.color;
    font->hotSpot = style.hotSpot;
    int number = 1;
    // The numbers follow the drag, with 1 on the cell where it began.
    for (gcElement* cell : selected)
        font->Draw(cell->transform.position.x, cell->transform.position.y, L"%i", number++);
}

void gcProcess::AcquireGraphics() {
    // Only cells that exist now receive their graphics, so this has to follow a successful Load.
    for (gcElement* cell : m_lists[GEElementList::all]) cell->ApplySettings(*m_settings);
    m_parts->AcquireNumbers();
}

void gcProcess::ReleaseGraphics() {
    for (gcElement* cell : m_lists[GEElementList::all]) cell->ReleaseGraphics();
    m_parts->ReleaseNumbers();
}

// --- Commands and effects ---

void gcProcess::StartEffect(int kind, GEElementList::Type list, float first, float second, float third,
                            const std::string& animation, const std::vector<gcElement*>& cells) {
    if (kind < 0 || kind > 2) return;
    const KES::G_ANIMATION* found = m_settings->FindAnimation(animation);
    // An effect without its animation would show nothing and may not be able to end properly.
    if (found == nullptr) return;
    // The cells passed in are used only for the "cell" list. The effect gets its own copy, so
    // later changes to the selection or the opened list do not alter its targets.
    std::vector<gcElement*> targets = list == GEElementList::cell ? cells : m_lists[list];
    if (KES::KC_BASE* effect =
            m_parts->CreateEffect(*this, kind, std::move(targets), found, first, second, third))
        m_effects.objects.push_back(effect);
}

void gcProcess::SetAllBlocked(bool blocked, const std::string& animation) {
    // Only the flag changes: opened cells stay open, and a selection is kept.
    for (gcElement* cell : m_lists[GEElementList::all]) cell->blocked = blocked ? 1 : 0;
    if (!animation.empty()) StartEffect(2, GEElementList::all, 1.0f, 0.0f, 0.0f, animation, {});
}

void gcProcess::SetCellsBlocked(bool blocked, const std::vector<KES::KS_POINT>& points,
                                const std::string& animation) {
    std::vector<gcElement*> cells;
    for (const KES::KS_POINT& point : points) {
        // Points outside the grid are skipped and do not stop the others.
        if (gcElement* cell = ElementAt(point)) {
            cell->blocked = blocked ? 1 : 0;
            cells.push_back(cell);
        }
    }
    if (!animation.empty()) StartEffect(2, GEElementList::cell, 1.0f, 0.0f, 0.0f, animation, cells);
}

void gcProcess::OnMessage(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    const std::string& verb = tokens[0];
    if (verb == "effect_start") {
        const std::string& kindName = Token(tokens, 1);
        // An unknown kind name falls back to kind 1.
        const int kind = kindName == "line" ? 0 : kindName == "cell" ? 2 : 1;
        const GEElementList::Type list = GEElementList::FromString(Token(tokens, 2));
        // The index walks over tokens whose places vary. In "effect_start, line, filled, 1.5, 0.2,
        // end_level" the values are tokens 3 and 4 and the animation is token 5. A "cell" list
        // puts its points at token 3 and moves the rest on by one, and kinds other than "line"
        // read a third value before the name.
        std::size_t i = 3;
        std::vector<gcElement*> cells;
        if (list == GEElementList::cell) {
            for (const KES::KS_POINT& point : KES::ParsePointList(Token(tokens, i++))) {
                if (gcElement* cell = ElementAt(point)) cells.push_back(cell);
            }
        }
        const float first = TokenFloat(tokens, i++);
        const float second = TokenFloat(tokens, i++);
        const float third = kind != 0 ? TokenFloat(tokens, i++) : 0.0f;
        StartEffect(kind, list, first, second, third, Token(tokens, i), cells);
    } else if (verb == "effect_end") {
        // The effects are told to finish before they are deleted.
        m_effects.Send(KES::MSG_FINISH, 0.0f, 0.0f, 0.0f, nullptr);
        DeleteEffects();
    } else if (verb == "fill" || verb == "selection") {
        if (tokens.size() < 5) return;
        const bool selection = verb == "selection";
        GEElement::Type tool = GEElement::square;
        // The tool is read only when there are exactly six tokens; otherwise it is the square.
        if (tokens.size() == 6) tool = GEElement::FromString(tokens[5]);
        // Token 4 is passed ahead of the tool and token 3 after it, so the arguments do not follow
        // the message's order.
        if (KES::KC_BASE* effect =
                m_parts->CreateFill(*this, selection, TokenPoint(tokens, 1), TokenPoint(tokens, 2),
                                    TokenFloat(tokens, 4), tool, TokenFloat(tokens, 3)))
            m_effects.objects.push_back(effect);
    } else if (verb == "make_bonus") {
        if (tokens.size() < 2) return;
        if (gcElement* cell = ElementAt(TokenPoint(tokens, 1))) cell->bonus = 1;
    } else if (verb == "undo") {
        m_history.Undo();
    } else if (verb == "block") {
        if (tokens.size() < 3) return;
        // The animation is optional: a missing token gives an empty name, which starts no effect.
        SetCellsBlocked(KES::ToBool(tokens[2]), KES::ParsePointList(tokens[1]), Token(tokens, 3));
    } else if (verb == "is_block") {
        if (tokens.size() < 2) return;
        SetAllBlocked(KES::ToBool(tokens[1]), Token(tokens, 2));
    } else if (verb == "reset_selection") {
        ResetSelection(true);
    }
}

// --- Event handlers ---

void gcProcess::OnLevelStarted() {
    // Cells blocked before the start event do not stay blocked once the level begins.
    SetAllBlocked(false, {});
}

void gcProcess::OnCellOpened(gcElement* cell) {
    // Nothing here checks for duplicates, so completion relies on one opened event for each open.
    // Cells of other types never count.
    if (cell->type == GEElement::square) m_lists[GEElementList::filled_and_opened].push_back(cell);
}

void gcProcess::OnOpenUndone(const std::vector<gcElement*>* cells) {
    if (cells == nullptr) return;
    std::vector<gcElement*>& opened = m_lists[GEElementList::filled_and_opened];
    for (gcElement* cell : *cells) {
        const auto it = std::find(opened.begin(), opened.end(), cell);
        // Undone cells that were never counted, such as those that are not squares, are simply not
        // found.
        if (it != opened.end()) opened.erase(it);
    }
}
