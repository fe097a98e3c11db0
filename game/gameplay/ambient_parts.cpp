/*
 * Lays out and draws the pieces around the board: separators along the clue strips, bars that
 * cross at the selected cell, and a grid of error marks. Each piece reads its XML element first
 * and gets its final sizes when the textures are acquired, since tiling and slot sizes depend on
 * the bound texture. The highlight and the errors are driven by events, whose static handlers
 * receive the object as a void pointer and forward to a member. A wrong opening starts a timer
 * that Update ticks, and the timer's callback turns it into a visible mark.
 */
#include "game/gameplay/ambient_parts.h"

#include <algorithm>

#include "engine/core/bot.h"

namespace {

// Size and hot spot again, then the texture bound at this moment repeated at its pixel size.
void SizeTiled(KES::G_SPRITE& sprite, float width, float height) {
    sprite.SetSize(width, height);
    sprite.TileTexture();
}

// False both for an absent attribute and for text that does not parse; out is meant to be used
// only after true.
bool ReadPoint(pugi::xml_node node, const char* name, KES::KS_POINT& out) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute && out.Parse(attribute.value());
}

}  // namespace

int AmbientFrameSize(int minimum, int board) {
    // Whole-number halving: a minimum of 101 and a board of 400 give max(101, 450) = 450, while a
    // board of 20 gives max(101, 70) = 101.
    return std::max(minimum, board + minimum / 2);
}

// --- gsAmbient_Ear ---

gsAmbient_Ear::gsAmbient_Ear() {
    background.SetTransform(nullptr);
}

bool gsAmbient_Ear::Load(pugi::xml_node element, int shift, int size, int count, int block) {
    if (!element) return false;
    // Half, because Separators applies it twice at a block boundary, once before and once after
    // the stick.
    halfShift = static_cast<float>(shift) * 0.5f;
    cellSize = size;
    cellCount = count;
    blockSize = block;
    const struct {
        const char* name;
        KES::G_SPRITE* sprite;
        int hotSpot;
    } parts[] = {{"background", &background, KES::HS_DL},
                 {"stick", &stick, KES::HS_MD},
                 {"stickBlock", &stickBlock, KES::HS_MD}};
    // The hot spot and the parent are set even when the child element is missing, and after
    // LoadXml so that they have the last word.
    for (const auto& part : parts) {
        if (const pugi::xml_node child = element.child(part.name)) part.sprite->LoadXml(child);
        part.sprite->SetHotSpot(part.hotSpot, 0.0f, 0.0f);
        // The sprites point at this ear's own transform, so the ear must stay at one address while
        // they are in use.
        part.sprite->transform->parent = &transform;
    }
    return true;
}

void gsAmbient_Ear::SetSize(float width, float height) {
    SizeTiled(background, width, height);
}

// Walks cellCount + 1 boundaries with a running position. The shift is subtracted, so a negative
// one spreads the blocks: shift -4, cell size 20, 4 cells in blocks of 2 give 2 (block), 24, 46
// (block), 68, 90 (block).
std::vector<gsAmbient_Ear::Separator> gsAmbient_Ear::Separators() const {
    std::vector<Separator> out;
    float p = 0.0f;
    for (int i = 0; i <= cellCount; ++i) {
        // The first boundary is a block one whatever the block size. The test for 0 guards the
        // modulo, and with a block size of 0 the rest are plain cell boundaries.
        if (i == 0 || (blockSize != 0 && i % blockSize == 0)) {
            p -= halfShift;
            out.push_back({p, true});
            p -= halfShift;
        } else {
            out.push_back({p, false});
        }
        p += static_cast<float>(cellSize);
    }
    return out;
}

void gsAmbient_Ear::Draw() {
    background.Draw();
    // Two sprites serve all boundaries: each is moved just before it is drawn, so their positions
    // mean nothing between draws.
    for (const Separator& separator : Separators()) {
        KES::G_SPRITE& sprite = separator.block ? stickBlock : stick;
        // Placed in the strip's frame, so the strip's turn and place apply.
        sprite.transform->position = {separator.position, 0.0f, 0.0f};
        sprite.Draw();
    }
}

void gsAmbient_Ear::AcquireTextures() {
    // Saved before the binding, so the tiling below uses the size that was set, whatever
    // AcquireTexture does to it.
    const float width = background.width;
    const float height = background.height;
    background.AcquireTexture();
    stick.AcquireTexture();
    stickBlock.AcquireTexture();
    // The size was set before the texture was bound: tile again at the real texture's scale.
    if (width > 0.0f && height > 0.0f) SizeTiled(background, width, height);
}

void gsAmbient_Ear::ReleaseTextures() {
    background.ReleaseTexture();
    stick.ReleaseTexture();
    stickBlock.ReleaseTexture();
}

// --- gsAmbient_Highlight ---

gsAmbient_Highlight::gsAmbient_Highlight() {
    Subscribe(EV_CURSOR_LEFT_BOARD, this, &OnHide);
    Subscribe(EV_SELECTION_RESETTING, this, &OnHide);
    SubscribeElementType<gcElement, GEElement::Type>(EV_SELECTION_CHANGED, this, &OnSelectionChanged);
}

void gsAmbient_Highlight::OnSelectionChanged(void* self, gcElement* cell, GEElement::Type) {
    // An event without a cell leaves the bars as they are; hiding them is the job of the two
    // OnHide events.
    if (cell)
        static_cast<gsAmbient_Highlight*>(self)->Follow(cell->transform.position.x,
                                                        cell->transform.position.y);
}

void gsAmbient_Highlight::OnHide(void* self) {
    static_cast<gsAmbient_Highlight*>(self)->Hide();
}

bool gsAmbient_Highlight::Load(pugi::xml_node element) {
    if (!element) return false;
    const pugi::xml_attribute vertical = element.attribute("vertical");
    const pugi::xml_attribute horizontal = element.attribute("horisontal");
    // Everything required is checked before the first member is written, so a failed load leaves
    // the bars as they were.
    if (!vertical || !horizontal) return false;
    KES::KS_POINT value;
    if (!ReadPoint(element, "shift", value)) return false;
    shift = value;
    columnBar.SetTextureName(vertical.value());
    rowBar.SetTextureName(horizontal.value());
    rowBar.SetHotSpot(KES::HS_ML, 0.0f, 0.0f);
    columnBar.SetHotSpot(KES::HS_MU, 0.0f, 0.0f);
    return true;
}

// Load does not fill the board and cell sizes used here. They start at 0 and must be set before
// AcquireTextures, which calls this.
void gsAmbient_Highlight::SetSizes() {
    SizeTiled(rowBar, static_cast<float>(boardWidth), static_cast<float>(cellHeight));
    SizeTiled(columnBar, static_cast<float>(cellWidth), static_cast<float>(boardHeight));
}

// Each bar moves along one axis only and keeps its other coordinate, which is what makes them
// cross at (x, y).
void gsAmbient_Highlight::Follow(float x, float y) {
    shown = true;
    rowBar.transform->position.y = y;
    columnBar.transform->position.x = x;
}

void gsAmbient_Highlight::Draw() {
    if (!shown) return;
    rowBar.DrawLocal();
    columnBar.DrawLocal();
}

void gsAmbient_Highlight::AcquireTextures() {
    rowBar.AcquireTexture();
    columnBar.AcquireTexture();
    SetSizes();
}

void gsAmbient_Highlight::ReleaseTextures() {
    rowBar.ReleaseTexture();
    columnBar.ReleaseTexture();
}

// --- gsAmbient_Errors ---

gsAmbient_Errors::gsAmbient_Errors() {
    SubscribeElement<gcElement>(EV_CELL_OPENED_WRONG, this, &OnWrongCellEvent);
    SubscribeElementList<gcElement>(EV_OPEN_UNDONE, this, &OnUndoEvent);
}

void gsAmbient_Errors::OnUndoEvent(void* self, const std::vector<gcElement*>* cells) {
    if (cells) static_cast<gsAmbient_Errors*>(self)->OnUndo(*cells);
}

// One undo may cover several cells: of three cells with two wrongly opened, two marks are taken
// back. Null entries are skipped.
void gsAmbient_Errors::OnUndo(const std::vector<gcElement*>& cells) {
    for (const gcElement* cell : cells) {
        if (cell && !cell->right) OnWrongCellUndone();
    }
}

gsAmbient_Errors::~gsAmbient_Errors() {
    // The marks are owned raw pointers and the pending timers call back into this object, so
    // neither may outlive it.
    Clear();
}

void gsAmbient_Errors::OnWrongCellEvent(void* self, gcElement*) {
    static_cast<gsAmbient_Errors*>(self)->OnWrongCell();
}

bool gsAmbient_Errors::Load(pugi::xml_node element) {
    if (!element) return false;
    KES::KS_VECTOR2 pos;
    const pugi::xml_attribute posAttribute = element.attribute("pos");
    if (!posAttribute || !pos.Parse(posAttribute.value())) return false;
    KES::KS_POINT grid, interval;
    if (!ReadPoint(element, "grid", grid) || !ReadPoint(element, "interval", interval)) return false;
    const pugi::xml_attribute ping = element.attribute("ping");
    const pugi::xml_node sprite = element.child("sprite");
    const pugi::xml_node lock = element.child("sprite_lock");
    // The last of the checks: no field changes before all required parts are found, so a failed
    // load keeps the old layout.
    if (!ping || !sprite || !lock) return false;
    position = pos;
    gridColumns = grid.x;
    gridRows = grid.y;
    intervalX = interval.x;
    intervalY = interval.y;
    pingTime = ping.as_float();
    errorSprite.LoadXml(sprite);
    lockSprite.LoadXml(lock);
    if (const pugi::xml_node back = element.child("background")) background.LoadXml(back);
    return true;
}

// Steps from slot 0 and wraps after each full row. With position (100, 50), 3 columns, slots of 20
// by 20 and intervals of 5, slot 4 goes 125, 150, back to 100 one row down, then ends at (125,
// 75). With 0 columns there is one endless row. The slot size is known only after AcquireTextures.
KES::KS_VECTOR2 gsAmbient_Errors::SlotPosition(int k) const {
    KES::KS_VECTOR2 p = position;
    for (int step = 1; step <= k; ++step) {
        p.x += static_cast<float>(intervalX + slotWidth);
        if (gridColumns > 0 && step % gridColumns == 0) {
            p.x = position.x;
            p.y += static_cast<float>(intervalY + slotHeight);
        }
    }
    return p;
}

void gsAmbient_Errors::OnWrongCell() {
    // With 3 allowed and 3 counted, 4 > 3 returns here: further wrong openings are neither counted
    // nor marked.
    if (errorCount + 1 > allowedErrors) return;
    // The count rises at once, while the mark waits for the ping, so errorCount can be ahead of
    // the marks on show.
    ++errorCount;
    auto* ping = new KCBot_Tick(pingTime, 0.0f);
    ping->finishCallback =
        Closure<void()>(this, [](void* self) { static_cast<gsAmbient_Errors*>(self)->ShowError(); });
    pings.objects.push_back(ping);
}

void gsAmbient_Errors::OnWrongCellUndone() {
    // Pending marks go first because they belong to later openings than the marks already on show.
    if (!pings.objects.empty()) {
        KES::KC_BASE* newest = pings.objects.back();
        // Taken off the list before it is deleted, so the manager is not left with a dangling
        // pointer.
        pings.Remove(newest);
        delete newest;
    } else if (!shown.empty()) {
        delete shown.back();
        shown.pop_back();
    } else {
        // Nothing of it is on show (the display was cleared since): the count stays.
        return;
    }
    errorCount = std::max(0, errorCount - 1);
}

void gsAmbient_Errors::ShowError() {
    auto* mark = new KES::G_ANIMATION(errorSprite);
    // The number of marks already shown is the index of the next free slot, so this must come
    // before the push_back below.
    const KES::KS_VECTOR2 p = SlotPosition(static_cast<int>(shown.size()));
    mark->transform->position.x = p.x;
    mark->transform->position.y = p.y;
    mark->Play();
    shown.push_back(mark);
}

int gsAmbient_Errors::Update() {
    background.Update();
    for (KES::G_ANIMATION* mark : shown) mark->Update();
    // Ticked after the loop, because a finishing ping appends to shown and would invalidate the
    // loop's iterators. A new mark therefore first advances at the next Update.
    pings.Tick();
    return 0;
}

void gsAmbient_Errors::Clear() {
    for (KES::G_ANIMATION* mark : shown) delete mark;
    shown.clear();
    pings.DeleteAll();
    errorCount = 0;
}

std::vector<int> gsAmbient_Errors::LockedSlots() const {
    std::vector<int> out;
    // Counts down from the last slot: a grid of 5 by 2 with 7 allowed errors gives 9, 8, 7. If the
    // allowance covers the grid the list is empty, and k >= 0 stops the loop for a negative
    // allowance.
    for (int k = gridColumns * gridRows - 1; k >= allowedErrors && k >= 0; --k) out.push_back(k);
    return out;
}

void gsAmbient_Errors::Draw() {
    // Hiding affects drawing only; counting, pings and animations go on.
    if (!visible) return;
    background.DrawLocal();
    for (KES::G_ANIMATION* mark : shown) mark->Draw();
    for (int k : LockedSlots()) {
        const KES::KS_VECTOR2 p = SlotPosition(k);
        lockSprite.DrawAt(p.x, p.y, 0.0f, 1.0f, 1.0f);
    }
}

void gsAmbient_Errors::AcquireTextures() {
    errorSprite.AcquireTexture();
    background.AcquireTexture();
    lockSprite.AcquireTexture();
    // Read after the binding and cut to whole pixels. Marks already placed keep the positions
    // ShowError gave them.
    slotWidth = static_cast<int>(errorSprite.width);
    slotHeight = static_cast<int>(errorSprite.height);
}

void gsAmbient_Errors::ReleaseTextures() {
    errorSprite.ReleaseTexture();
    background.ReleaseTexture();
    lockSprite.ReleaseTexture();
}
