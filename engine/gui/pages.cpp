/*
 * Runs a paged list: XML elements become items, items fill a grid of cols by rows per page, and
 * turning a page moves the one transform they all hang under. Window messages enter through
 * HandleMessage; pointer messages go to the slide effect first and then to the items of the
 * current page. A page change comes back through OnPageChanged, which sets the page that input is
 * routed to and informs the delegate and the pager. Loading appends items without placing them, so
 * Layout has to run afterwards, as OnOpen does. The list owns its items, while the root of its gui
 * only borrows their widget trees.
 */
#include "engine/gui/pages.h"

#include <algorithm>
#include <cstring>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/load_error.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/message_data.h"
#include "engine/gui/page_number.h"
#include "engine/platform/repository.h"

namespace {

KCPagesItem* CreatePlainItem(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table) {
    return new KCPagesItem(node, index, table);
}

// Other keys are dropped before the slide effect or any item sees them.
bool IsPointerButton(int key) {
    return key == 1 || key == 2;
}

}  // namespace

int ParseTurnType(const char* text) {
    // strcmp must not be given a null pointer. The names below match exactly, so "slide_vertical"
    // in lower case also ends as MOMENTAL.
    if (!text) return KCSlideEffect::MOMENTAL;
    if (std::strcmp(text, "SLIDE_HORIZONTAL") == 0) return KCSlideEffect::SLIDE_HORIZONTAL;
    if (std::strcmp(text, "SLIDE_VERTICAL") == 0) return KCSlideEffect::SLIDE_VERTICAL;
    return KCSlideEffect::MOMENTAL;
}

// The effect holds pointers into this very object, which is why the copy constructor has to set
// them again after copying the effect.
KCPages::KCPages() {
    name = "pages";
    slideEffect.delegate = this;
    slideEffect.target = &transform;
    slideEffect.RebuildPagePositions();
}

// The items and the gui are left out, yet currentPage and pageCount carry the numbers of the
// source; the count is worked out anew when the first item is appended. The page request of a
// shared pager is not touched and keeps calling the list that bound it last.
KCPages::KCPages(const KCPages& other)
    : KES::KC_BASE(other),
      KCSlideEffectDelegate(other),
      turnType(other.turnType),
      turnOffset(other.turnOffset),
      transform(other.transform),
      currentPage(other.currentPage),
      cols(other.cols),
      rows(other.rows),
      intervalX(other.intervalX),
      intervalY(other.intervalY),
      pageWidth(other.pageWidth),
      pageHeight(other.pageHeight),
      itemsPerPage(other.itemsPerPage),
      pageCount(other.pageCount),
      slideEffect(other.slideEffect),
      pageNumber(other.pageNumber),
      delegate(other.delegate),
      currentPageOnly(other.currentPageOnly),
      pageNumberEnabled(other.pageNumberEnabled) {
    // The copied effect still points at the original.
    slideEffect.delegate = this;
    slideEffect.target = &transform;
    slideEffect.RebuildPagePositions();
}

// The gui member is destroyed after this body has run. Trees still attached to its root by then
// would be pointers into deleted items, so they are detached first.
KCPages::~KCPages() {
    DetachItemTrees();
    for (KCPagesItem* item : items) delete item;
    items.clear();
}

// Only empties the child list. The trees keep their parent pointer, and the gui's own lists stay
// as they were until gui.Rebuild runs.
void KCPages::DetachItemTrees() {
    // The item trees belong to their items, not to this root.
    gui.root->children.clear();
}

int KCPages::HandleMessage(int code, float, float, float, void* data) {
    switch (code) {
        case KES::MSG_TICK:
            return Update();
        case KES::MSG_DRAW:
            Draw();
            return 0;
        case KES::MSG_MOUSE_DOWN:
            return OnKeyDown(KES::MessageDataToKey(data));
        case KES::MSG_MOUSE_UP:
            return OnMouseUp(KES::MessageDataToKey(data));
        case KES::MSG_MOUSE_MOVE:
            // A RESULT_STOP from OnMouseMove only ends its loop over the items; the sender of the
            // message gets 0 either way.
            OnMouseMove();
            return 0;
        case KES::MSG_MOUSE_MOVE_ELSEWHERE:
            // Every item, not only the current page's: a slide may have moved the hovered one off.
            for (KCPagesItem* item : items) item->HandleMessage(code, 0.0f, 0.0f, 0.0f, nullptr);
            return 0;
        case KES::MSG_OPEN:
            OnOpen();
            return 0;
        case KES::MSG_CLOSE:
            OnClose();
            return 0;
        default:
            return 0;
    }
}

// The attached item trees are drawn as children of the gui's root. KCPagesItem::Draw is not called
// from here, so an override of it has no effect on this path.
void KCPages::Draw() {
    gui.Draw();
}

// Items on every page tick, shown or not. They go before the slide effect, so an item's Update
// sees the list's transform as it was before this tick's slide step.
int KCPages::Update() {
    for (KCPagesItem* item : items) item->HandleMessage(KES::MSG_TICK, 0.0f, 0.0f, 0.0f, nullptr);
    slideEffect.HandleMessage(KES::MSG_TICK, 0.0f, 0.0f, 0.0f, nullptr);
    return 1;
}

// With 6 items per page and 14 items, page 2 gives [12, 14) and page 3 the empty range [14, 14).
// Clamping both ends to the item count keeps the loops inside the deque. Without a grid
// itemsPerPage is 0 and the range is empty, so no item gets presses, moves or releases.
void KCPages::CurrentPageRange(std::size_t& first, std::size_t& end) const {
    const std::size_t perPage = itemsPerPage > 0 ? static_cast<std::size_t>(itemsPerPage) : 0;
    first = std::min(static_cast<std::size_t>(currentPage) * perPage, items.size());
    end = std::min(first + perPage, items.size());
}

int KCPages::OnMouseUp(int button) {
    if (!IsPointerButton(button)) return 0;
    void* data = KES::KeyToMessageData(button);
    // A release that ended a drag is not a click.
    if (slideEffect.HandleMessage(KES::MSG_MOUSE_UP, 0.0f, 0.0f, 0.0f, data) == KES::RESULT_STOP) return 0;
    std::size_t first = 0;
    std::size_t end = 0;
    CurrentPageRange(first, end);
    for (std::size_t i = first; i < end; ++i) {
        KCPagesItem* item = items[i];
        if (item->HandleMessage(KES::MSG_MOUSE_UP, 0.0f, 0.0f, 0.0f, data) != KES::RESULT_STOP) continue;
        // The first item in load order that answers RESULT_STOP takes the click. The delegate runs
        // before the virtual hook and both get the same pointer, so the delegate must not delete
        // the item.
        if (delegate) delegate->OnItemClick(item);
        OnItemClick(item);
        return 1;
    }
    return 0;
}

int KCPages::OnKeyDown(int key) {
    if (!IsPointerButton(key)) return 0;
    void* data = KES::KeyToMessageData(key);
    // Unlike on release, the effect's answer is ignored: a press may be the start of a drag and
    // still has to reach the widgets under the pointer.
    slideEffect.HandleMessage(KES::MSG_MOUSE_DOWN, 0.0f, 0.0f, 0.0f, data);
    std::size_t first = 0;
    std::size_t end = 0;
    CurrentPageRange(first, end);
    for (std::size_t i = first; i < end; ++i)
        if (items[i]->HandleMessage(KES::MSG_MOUSE_DOWN, 0.0f, 0.0f, 0.0f, data) == KES::RESULT_STOP)
            return KES::RESULT_STOP;
    return 0;
}

// Base items answer 0, so each item on the page sees the move and can update its hover. An
// override that returns RESULT_STOP hides the move from the items after it.
int KCPages::OnMouseMove() {
    slideEffect.HandleMessage(KES::MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr);
    std::size_t first = 0;
    std::size_t end = 0;
    CurrentPageRange(first, end);
    for (std::size_t i = first; i < end; ++i)
        if (items[i]->HandleMessage(KES::MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr) == KES::RESULT_STOP)
            return KES::RESULT_STOP;
    return 0;
}

void KCPages::Load(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table) {
    LoadXml(node, table);
}

void KCPages::LoadFile(const std::string& resourceId) {
    LoadXmlFile(resourceId);
}

void KCPages::Refresh() {
    for (KCPagesItem* item : items) item->HandleMessage(KES::MSG_RESET, 0.0f, 0.0f, 0.0f, nullptr);
}

// Items acquire their resources before Layout asks the first of them for its size. On a first load
// this call is what places them, because LoadXml runs Layout only while the list is still empty.
void KCPages::OnOpen() {
    for (KCPagesItem* item : items) item->HandleMessage(KES::MSG_OPEN, 0.0f, 0.0f, 0.0f, nullptr);
    Layout();
}

void KCPages::OnClose() {
    for (KCPagesItem* item : items) item->HandleMessage(KES::MSG_CLOSE, 0.0f, 0.0f, 0.0f, nullptr);
}

// Counts from the page the slide effect reports, not from currentPage, which changes only in
// OnPageChanged. No range check is made here: PrevPage on page 0 asks GoToPage for -1.
void KCPages::NextPage() {
    slideEffect.GoToPage(slideEffect.CurrentPage() + 1);
}

void KCPages::PrevPage() {
    slideEffect.GoToPage(slideEffect.CurrentPage() - 1);
}

// The slide effect moves this same transform, so its page positions are rebuilt once the new
// position is in place.
void KCPages::SetPosition(float x, float y) {
    transform.position = {x, y, 0.0f};
    slideEffect.target = &transform;
    slideEffect.RebuildPagePositions();
}

// Asked only when no delegate is set; null passes the element on to the factory.
KCPagesItem* KCPages::CreateItem(const pugi::xml_node&, int) {
    return nullptr;
}

void KCPages::OnSlideBegin() {
    if (delegate) delegate->OnSlideBegin();
}

// currentPage is stored first, so a delegate that calls CurrentPageRange already gets the new
// page. The pager is updated here for drags too, not just for its own buttons.
void KCPages::OnPageChanged(int page) {
    currentPage = static_cast<unsigned>(page);
    if (delegate) delegate->OnPageChanged(page);
    if (pageNumber) {
        pageNumber->state->currentPage = static_cast<unsigned>(page);
        pageNumber->state->UpdateButtons();
    }
}

void KCPages::LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table) {
    LoadXml(node, table, &CreatePlainItem);
}

void KCPages::LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table, ItemFactory factory) {
    // Both attributes are needed for a grid. With cols="3" read and rows still 0, itemsPerPage is
    // 0 and there are no pages; rows="2" then makes it 6.
    auto relayout = [this] {
        itemsPerPage = cols * rows;
        UpdatePageCount();
        Layout();
    };
    if (const pugi::xml_attribute a = node.attribute("cols")) {
        cols = KES::ToInt(a.value());
        relayout();
    }
    if (const pugi::xml_attribute a = node.attribute("rows")) {
        rows = KES::ToInt(a.value());
        relayout();
    }
    if (const pugi::xml_attribute a = node.attribute("interval_x")) intervalX = KES::ToInt(a.value());
    if (const pugi::xml_attribute a = node.attribute("interval_y")) intervalY = KES::ToInt(a.value());
    // A missing attribute keeps the current turn type, SLIDE_HORIZONTAL by default, while an
    // unknown value switches to MOMENTAL.
    if (const pugi::xml_attribute a = node.attribute("turn_type")) turnType = ParseTurnType(a.value());
    // "turn_speed" and "turn_time" exist in the data but the slide speed is fixed.
    // Without an offset, pages lie one logical screen apart.
    turnOffset = {static_cast<float>(KES::g_App ? KES::g_App->windowWidth : 1024),
                  static_cast<float>(KES::g_App ? KES::g_App->windowHeight : 768)};
    if (const pugi::xml_attribute a = node.attribute("turn_offset")) turnOffset.Parse(a.value());
    // SetPosition rebuilds the page positions with the effect's former offset and turn type; the
    // rebuild after the settings below replaces them.
    if (const pugi::xml_attribute a = node.attribute("pos")) {
        KES::KS_VECTOR2 pos;
        if (pos.Parse(a.value())) SetPosition(pos.x, pos.y);
    }
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    KES::ParseFloats(node.attribute("slide_rect").value(), rect, 4);

    // The effect is set up before the items are read, because each AppendItem rebuilds the page
    // positions from these settings.
    slideEffect.pageOffset = turnOffset;
    slideEffect.slideRect = {rect[0], rect[1], rect[2], rect[3]};
    slideEffect.turnType = turnType;
    slideEffect.UpdateLimits();
    // The page positions depend on the offset and the turn type just set.
    slideEffect.RebuildPagePositions();

    // Counts the items made, not the elements: if the second of three elements is skipped, the
    // other two get 0 and 1. It restarts at 0 on every load, whatever the list already holds.
    int index = 0;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        KCPagesItem* item = nullptr;
        // With a delegate its answer is final: null skips the element, and neither CreateItem nor
        // the factory is tried.
        if (delegate) {
            item = delegate->CreateItem(child, index);
        } else {
            item = CreateItem(child, index);
            if (!item && factory) item = factory(child, index, table);
        }
        if (!item) continue;
        ++index;
        AppendItem(item);
    }
}

// The list owns the item from here on. All trees are attached anew after each append, but the item
// gets no position until Layout runs.
void KCPages::AppendItem(KCPagesItem* item) {
    item->HandleMessage(KES::MSG_SET_PARENT, 0.0f, 0.0f, 0.0f, &transform);
    items.push_back(item);
    UpdatePageCount();
    RebuildVisibleGui();
}

void KCPages::LoadXmlFile(const std::string& resourceId) {
    LoadXmlFile(resourceId, &CreatePlainItem);
}

void KCPages::LoadXmlFile(const std::string& resourceId, ItemFactory factory) {
    pugi::xml_document* document = KES::AcquireXmlResource(resourceId);
    KES::CheckResourceLoaded(document, resourceId);
    if (!document) return;
    // The node belongs to the document released below, so a factory or delegate has to copy what
    // its item needs instead of keeping the node.
    LoadXml(document->document_element(), nullptr, factory);
    KES::ReleaseXmlResource(document);
}

// The first item's size stands for all of them, so items of mixed sizes still sit on an even grid.
// Positions are item centres relative to the list's transform.
void KCPages::Layout() {
    if (items.empty()) return;
    KCPagesItem* first = items.front();
    const int w = first->HandleMessage(KES::MSG_GET_WIDTH, 0.0f, 0.0f, 0.0f, nullptr);
    const int h = first->HandleMessage(KES::MSG_GET_HEIGHT, 0.0f, 0.0f, 0.0f, nullptr);
    pageWidth = cols * w + (cols - 1) * intervalX;
    pageHeight = rows * h + (rows - 1) * intervalY;
    // Centres the first page on the list's transform. For 3 columns of width 100 with interval 10,
    // pageWidth is 320 and x0 is 50 - 160 = -110, so the columns lie at -110, 0 and 110.
    float x0 = static_cast<float>(w) / 2.0f - static_cast<float>(pageWidth) / 2.0f;
    float y0 = static_cast<float>(h) / 2.0f - static_cast<float>(pageHeight) / 2.0f;
    int c = 0;
    int r = 0;
    for (KCPagesItem* item : items) {
        if (c >= cols) {
            c = 0;
            ++r;
        }
        // Tested after the column wrap, which may just have raised r. In a 3 by 2 grid the seventh
        // item gets r = 2 and opens the next page at row 0, column 0. MOMENTAL pages are spread
        // along x like horizontal ones.
        if (r >= rows) {
            c = 0;
            r = 0;
            if (turnType == KCSlideEffect::SLIDE_VERTICAL)
                y0 += turnOffset.y;
            else
                x0 += turnOffset.x;
        }
        const float x = static_cast<float>((intervalX + w) * c) + x0;
        const float y = static_cast<float>((intervalY + h) * r) + y0;
        item->HandleMessage(KES::MSG_SET_POSITION, x, y, 0.0f, nullptr);
        ++c;
    }
}

// Attaches the trees from scratch, so it can follow any change to items. An item without a gui is
// passed over here but still takes up a grid cell and counts towards the pages.
void KCPages::RebuildVisibleGui() {
    DetachItemTrees();
    std::size_t first = 0;
    std::size_t end = items.size();
    if (currentPageOnly) CurrentPageRange(first, end);
    for (std::size_t i = first; i < end; ++i) {
        KES::KC_GUI* itemGui = items[i]->gui;
        if (!itemGui) continue;
        // Parent and context only: the item tree's transform stays under its item.
        itemGui->root->parent = gui.root;
        itemGui->root->context = gui.root->context;
        gui.root->children.push_back(itemGui->root);
    }
    // Also with nothing attached: the old lists would point into trees that may be deleted.
    gui.Rebuild();
}

void KCPages::UpdatePageCount() {
    const int count = static_cast<int>(items.size());
    // Rounds up: 14 items at 6 per page give 19 / 6 = 3 pages, 12 items give 17 / 6 = 2. The test
    // also keeps a missing grid from dividing by zero.
    pageCount = itemsPerPage >= 1 ? (count + itemsPerPage - 1) / itemsPerPage : 0;
    slideEffect.pageCount = std::max(pageCount, 0);
    slideEffect.RebuildPagePositions();
    if (pageNumber) {
        pageNumber->state->pageCount = static_cast<unsigned>(pageCount);
        pageNumber->state->UpdateButtons();
        pageNumber->SetVisible(pageCount >= 2);
    }
}

// Works before or after loading, since UpdatePageCount passes later counts on. The request keeps
// this list's address, so the pager must not send one once the list is gone.
void KCPages::BindPageNumber(KES::KCGUI_PageNumber* widget) {
    if (widget == nullptr) return;
    pageNumber = widget;
    widget->state->pageCount = static_cast<unsigned>(pageCount);
    widget->state->UpdateButtons();
    widget->SetVisible(pageCount >= 2);
    widget->state->pageRequest = Closure<void()>(this, &KCPages::OnPageNumberClick);
}

// Ownership passes to the caller, who may delete the item once its tree has been dropped from the
// root. An item that is kept still has its transform under this list's. Page count and positions
// stay as they were until UpdatePageCount and Layout are called.
bool KCPages::RemoveItem(KCPagesItem* item) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) return false;
    items.erase(found);
    RebuildVisibleGui();
    return true;
}

void KCPages::GoToNumberedPage() {
    if (!pageNumber || !pageNumberEnabled) return;
    // The page request carries no number; the wanted page is read from the pager's state, which
    // must be set before the request is made.
    slideEffect.GoToPage(static_cast<int>(pageNumber->state->currentPage));
}

void KCPages::OnPageNumberClick(void* pages) {
    if (pages) static_cast<KCPages*>(pages)->GoToNumberedPage();
}
