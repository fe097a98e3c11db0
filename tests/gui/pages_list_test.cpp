// Paged lists: loading, layout over pages and columns, turning pages, item clicks and the delegate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/gui/message_data.h"
#include "engine/gui/page_number.h"
#include "engine/gui/pages.h"
#include "pages_test_support.h"

namespace {

using kes_test::PagesInput;
using kes_test::TickFrames;

// Items of 100 by 50 with a GUI, so the list attaches their trees and they can be clicked.
std::string ListXml(const std::string& attributes, int count, const char* size = "100 50") {
    // The attributes go in as raw text, so they need their own quotes. A count of 0 gives an
    // element without items, and each item's property "n" holds its position in the file.
    std::string xml = "<pages " + attributes + ">";
    for (int i = 0; i < count; ++i)
        xml += "<item size=\"" + std::string(size) + "\"><GUI/><property><param key=\"n\" value=\"" +
               std::to_string(i) + "\"/></property></item>";
    return xml + "</pages>";
}

// A list that records its own item-click hook.
class RecordingPages : public KCPages {
public:
    // Writes to the list's own log, apart from the delegate's, so a test can tell which of the two
    // was called.
    void OnItemClick(KCPagesItem* item) override { log.push_back("list:" + std::to_string(item->Index())); }
    std::vector<std::string> log;
};

// An item that counts the messages that concern the list.
class CountingItem : public KCPagesItem {
public:
    using KCPagesItem::KCPagesItem;
    void Refresh() override { ++refreshed; }
    void OnOpen() override {
        ++opened;
        // The base call keeps the normal opening of the item; the counter only watches it.
        KCPagesItem::OnOpen();
    }
    void OnClose() override { ++closed; }
    int refreshed = 0;
    int opened = 0;
    int closed = 0;
};

// Keeps a reference to the log, not a copy, so slides, page changes and clicks appear in the
// fixture's log in the order they happened. That log must outlive the delegate.
struct RecordingDelegate : KIPagesDelegate {
    explicit RecordingDelegate(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    KCPagesItem* CreateItem(const pugi::xml_node& node, int index) override {
        // Noted before the null answer, so skipped elements leave their index here too.
        indexes.push_back(index);
        if (std::string(node.name()) == "skip") return nullptr;
        return new CountingItem(node, index, nullptr);
    }
    void OnItemClick(KCPagesItem* item) override {
        log.push_back("delegate:" + std::to_string(item->Index()));
    }
    void OnSlideBegin() override { log.push_back("slide"); }
    void OnPageChanged(int page) override { log.push_back("page:" + std::to_string(page)); }
    std::vector<int> indexes;
    std::vector<std::string>& log;
};

class PagesTest : public ::testing::Test {
protected:
    void Load(KCPages& list, const std::string& xml) {
        // The document is a member and is replaced by each load, which makes nodes from an earlier
        // load invalid. A failed assertion leaves only this helper, and the test goes on.
        ASSERT_TRUE(m_doc.load_string(xml.c_str()));
        list.LoadXml(m_doc.document_element(), nullptr);
    }

    static KES::KS_VECTOR3 ItemPosition(const KCPages& list, std::size_t i) {
        return list.items[i]->transform.position;
    }
    static KES::KS_VECTOR3 ItemOnScreen(const KCPages& list, std::size_t i) {
        // Includes the list's own transform, so it changes while the list slides, whereas
        // ItemPosition stays relative to the list.
        return list.items[i]->transform.GetWorld().position;
    }

    // Press, move in steps and release with the left button, as the window forwards them.
    int DragList(KCPages& list, int x, int y, int dx, int dy, double ms) {
        input.MoveTo(x, y);
        input.Press();
        list.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, KES::KeyToMessageData(1));
        // Multiplying before dividing makes the last step land exactly on the end point: a dx of 3
        // moves by 0, 1, 2 and 3 pixels, and -200 by -50, -100, -150 and -200.
        for (int step = 1; step <= 4; ++step) {
            input.MoveTo(x + dx * step / 4, y + dy * step / 4);
            list.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
        }
        // The whole drag time passes between the last move and the release.
        input.time.AdvanceMs(ms);
        input.Release();
        // The reply to the release is what tests check: 1 when an item was clicked, 0 when the
        // release hit nothing or ended a drag.
        return list.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, KES::KeyToMessageData(1));
    }

    void Settle(KCPages& list) {
        // Stops as soon as the slide ends. The limit of 500 frames, a little over 8 seconds of
        // list time, turns a slide that never ends into a failed test instead of a hang.
        for (int i = 0; i < 500 && list.slideEffect.TweenRunning(); ++i) TickFrames(list, 1, 1.0f / 60.0f);
        ASSERT_FALSE(list.slideEffect.TweenRunning());
    }

    // Loads the list with the recording delegate as its owner.
    void LoadOwned(KCPages& list, const std::string& xml) {
        // Set before loading, because the list asks the delegate for each item while it reads the
        // XML.
        list.delegate = &delegate;
        Load(list, xml);
    }

    PagesInput input;
    pugi::xml_document m_doc;
    std::vector<std::string> log;
    // Must stay below the log, which it is built from. Lists made inside a test are destroyed
    // before the fixture, so their delegate pointer stays valid.
    RecordingDelegate delegate{log};
};

TEST_F(PagesTest, ReadsItsAttributes) {
    KCPages list;
    Load(list, ListXml(R"(cols="3" rows="2" interval_x="10" interval_y="20" turn_type="SLIDE_HORIZONTAL"
        turn_offset="900 700" pos="512 384" slide_rect="100 200 900 600" turn_speed="5" turn_time="9")",
                       0));
    EXPECT_EQ(list.cols, 3);
    EXPECT_EQ(list.rows, 2);
    // The product of columns and rows: 3 * 2 = 6.
    EXPECT_EQ(list.itemsPerPage, 6);
    EXPECT_EQ(list.intervalX, 10);
    EXPECT_EQ(list.intervalY, 20);
    EXPECT_EQ(list.turnType, 0);
    EXPECT_EQ(list.transform.position, (KES::KS_VECTOR3{512.0f, 384.0f, 0.0f}));
    EXPECT_EQ(list.slideEffect.pageOffset, (KES::KS_VECTOR2{900.0f, 700.0f}));
    EXPECT_EQ(list.slideEffect.slideRect.x0, 100.0f);
    EXPECT_EQ(list.slideEffect.slideRect.y1, 600.0f);
    // The two limits lie 200 inside the rectangle's left and right sides: 100 + 200 = 300 and 900
    // - 200 = 700.
    EXPECT_EQ(list.slideEffect.LeftLimit(), 300.0f);
    EXPECT_EQ(list.slideEffect.RightLimit(), 700.0f);
    EXPECT_EQ(list.slideEffect.speed, 1500.0f);  // turn_speed has no effect
}

TEST_F(PagesTest, TurnTypeNames) {
    // The match is exact, so lower case or a trailing space already falls back to 2.
    const std::pair<const char*, int> cases[] = {
        {"SLIDE_HORIZONTAL", 0}, {"SLIDE_VERTICAL", 1}, {"MOMENTAL", 2}, {"slide_horizontal", 2}, {"", 2},
        {"SLIDE_HORIZONTAL ", 2}};
    for (const auto& [text, type] : cases) EXPECT_EQ(ParseTurnType(text), type) << text;
}

TEST_F(PagesTest, DefaultsWithoutAttributes) {
    KCPages list;
    Load(list, ListXml("", 3));
    // Without cols and rows a page holds no items, so the page count must be set to 0 without
    // dividing three items by zero.
    EXPECT_EQ(list.itemsPerPage, 0);
    EXPECT_EQ(list.pageCount, 0);                                    // no division by zero
    EXPECT_EQ(list.turnOffset, (KES::KS_VECTOR2{1024.0f, 768.0f}));  // the logical screen
    EXPECT_EQ(list.slideEffect.slideRect.x0, 0.0f);
    EXPECT_EQ(list.slideEffect.slideRect.x1, 0.0f);
    // A turn type that is absent means 0, unlike an empty one, which ParseTurnType turns into 2.
    EXPECT_EQ(list.turnType, 0);
    // No crash when used.
    list.HandleMessage(KES::MSG_OPEN, 0, 0, 0, nullptr);
    EXPECT_EQ(DragList(list, 500, 300, -200, 0, 100), 0);
    list.HandleMessage(KES::MSG_DRAW, 0, 0, 0, nullptr);
    TickFrames(list, 3, 0.1f);
}

struct LayoutCase {
    std::size_t item;
    float x;
    float y;
};

TEST_F(PagesTest, LayoutFillsRowsThenPagesByTheTurnOffset) {
    KCPages list;
    // Seven items at six to a page are rounded up to two pages.
    Load(list, ListXml(R"(cols="3" rows="2" interval_x="10" interval_y="20")", 7));
    EXPECT_EQ(list.pageCount, 2);
    list.HandleMessage(KES::MSG_OPEN, 0, 0, 0, nullptr);
    // Gaps count only between items: 3 * 100 + 2 * 10 = 320 wide, and 2 * 50 + 20 = 120 high.
    EXPECT_EQ(list.pageWidth, 320);
    EXPECT_EQ(list.pageHeight, 120);
    // x0 = 50 - 160 = -110, y0 = 25 - 60 = -35; columns 110 apart, rows 70 apart.
    const LayoutCase cases[] = {{0, -110, -35}, {1, 0, -35},  {2, 110, -35},        {3, -110, 35},
                                {4, 0, 35},     {5, 110, 35}, {6, -110 + 1024, -35}};
    // Item 6 is the first of page 1, so it repeats item 0's place shifted by the default turn
    // offset: -110 + 1024 = 914. Item 3 starts the second row at -35 + 70 = 35.
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(ItemPosition(list, c.item), (KES::KS_VECTOR3{c.x, c.y, 0.0f})) << "item " << c.item;
        EXPECT_EQ(list.items[c.item]->transform.parent, &list.transform);
    }
}

TEST_F(PagesTest, LayoutKeepsHalfPixels) {
    KCPages list;
    // Odd sizes are used because whole-number halving would show: 15 / 2 cut to 7 would place the
    // first item at -8 instead of -7.5.
    Load(list, ListXml(R"(cols="2" rows="1" turn_type="SLIDE_VERTICAL" turn_offset="0 500")", 3, "15 9"));
    list.OnOpen();
    // page 30 by 9: x0 = 7.5 - 15 = -7.5, y0 = 0; the second page lies 500 lower.
    EXPECT_EQ(ItemPosition(list, 0), (KES::KS_VECTOR3{-7.5f, 0.0f, 0.0f}));
    EXPECT_EQ(ItemPosition(list, 1), (KES::KS_VECTOR3{7.5f, 0.0f, 0.0f}));
    EXPECT_EQ(ItemPosition(list, 2), (KES::KS_VECTOR3{-7.5f, 500.0f, 0.0f}));
}

TEST_F(PagesTest, DelegateCreatesItemsAndNullKeepsTheIndex) {
    KCPages list;
    LoadOwned(
        list,
        R"(<pages cols="2" rows="1"><a size="1 1"/><skip/><b size="1 1"/><skip/><c size="1 1"/></pages>)");
    // The first element gets 0. The skipped one is offered 1 and declines, so the next element is
    // offered 1 again, and the same happens with 2. Item indexes thus have no gaps.
    EXPECT_EQ(delegate.indexes, (std::vector<int>{0, 1, 1, 2, 2}));
    ASSERT_EQ(list.items.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.items[static_cast<std::size_t>(i)]->Index(), i);
    // Three items at two to a page need two pages; counting all five elements would have given
    // three.
    EXPECT_EQ(list.pageCount, 2);
}

TEST_F(PagesTest, OpenCloseAndRefreshReachEveryItem) {
    KCPages list;
    LoadOwned(list, ListXml(R"(cols="1" rows="1")", 3));
    // The list answers 0 to open and close, where a single item answers 1.
    EXPECT_EQ(list.HandleMessage(KES::MSG_OPEN, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(list.HandleMessage(KES::MSG_CLOSE, 0, 0, 0, nullptr), 0);
    // The one call that refreshes the items. The count of 1 checked below also proves that the
    // reset message after it added nothing.
    list.Refresh();
    // Reset is for items; the list does not pass it on by itself.
    EXPECT_EQ(list.HandleMessage(KES::MSG_RESET, 0, 0, 0, nullptr), 0);
    for (KCPagesItem* item : list.items) {
        // Valid because the delegate creates every item of this list as a CountingItem.
        auto* counting = static_cast<CountingItem*>(item);
        EXPECT_EQ(counting->opened, 1);
        EXPECT_EQ(counting->closed, 1);
        EXPECT_EQ(counting->refreshed, 1);
    }
}

TEST_F(PagesTest, AttachesItemTreesWithoutMovingTheirTransforms) {
    KCPages list;
    Load(list, ListXml(R"(cols="2" rows="1")", 3));
    ASSERT_EQ(list.gui.root->children.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // In the widget tree the item's root belongs to the list's root, but its transform still
        // follows the item. Otherwise the widgets would lose the place that the layout gave the
        // item.
        KES::KC_GUI_OBJECT* root = list.items[i]->gui->root;
        EXPECT_EQ(list.gui.root->children[i], root);
        EXPECT_EQ(root->parent, list.gui.root);
        EXPECT_EQ(root->transform->parent, &list.items[i]->transform);
    }
    ASSERT_FALSE(list.gui.drawLists.empty());
    // The first level of the draw lists holds the three item roots.
    EXPECT_EQ(list.gui.drawLists[0].size(), 3u);
}

TEST_F(PagesTest, CurrentPageOnlyAttachesTheNewPageAfterARebuild) {
    KCPages list;
    // Two to a page puts items 0 and 1 on page 0 and item 2 alone on page 1.
    LoadOwned(list, ListXml(R"(cols="2" rows="1" turn_type="MOMENTAL")", 3));
    list.currentPageOnly = true;
    // Setting the flag does not change the tree by itself, so a rebuild must follow.
    list.RebuildVisibleGui();
    ASSERT_EQ(list.gui.root->children.size(), 2u);
    EXPECT_EQ(list.gui.root->children[0], list.items[0]->gui->root);
    list.NextPage();
    // A MOMENTAL turn takes effect on the next tick, not inside NextPage.
    TickFrames(list, 1, 0.01f);
    EXPECT_EQ(list.currentPage, 1u);
    EXPECT_EQ(list.gui.root->children[0], list.items[0]->gui->root);  // not yet
    list.RebuildVisibleGui();
    ASSERT_EQ(list.gui.root->children.size(), 1u);
    EXPECT_EQ(list.gui.root->children[0], list.items[2]->gui->root);
    ASSERT_FALSE(list.gui.drawLists.empty());
    EXPECT_EQ(list.gui.drawLists[0].size(), 1u);
}

TEST_F(PagesTest, RebuildPastTheLastItemLeavesNoStaleDrawLists) {
    KCPages list;
    Load(list, ListXml(R"(cols="1" rows="1")", 2));
    list.currentPageOnly = true;
    list.RebuildVisibleGui();
    KCPagesItem* removed = list.items[0];
    // With one item to a page, page 5 would begin at item 5, far past the end, so a rebuild finds
    // nothing to attach.
    list.currentPage = 5;
    // Must also clear the draw lists. If they kept the removed item's root, the Draw below would
    // use it after the delete.
    EXPECT_TRUE(list.RemoveItem(removed));
    delete removed;
    for (const auto& level : list.gui.drawLists) EXPECT_TRUE(level.empty());
    list.Draw();  // touches nothing freed
}

TEST_F(PagesTest, RemoveItemGivesTheItemBack) {
    KCPages list;
    Load(list, ListXml(R"(cols="2" rows="1")", 3));
    // The middle item is taken, so its neighbours must stay attached. After removal the caller
    // owns the item, which is why the test deletes it.
    KCPagesItem* item = list.items[1];
    EXPECT_TRUE(list.RemoveItem(item));
    // The item is no longer in the list, so a second removal only reports false.
    EXPECT_FALSE(list.RemoveItem(item));
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.gui.root->children.size(), 2u);
    EXPECT_EQ(list.pageCount, 2);  // left as it was
    delete item;
}

TEST_F(PagesTest, HorizontalDragTurnsThePageAndShowsTheNextItems) {
    KCPages list;
    LoadOwned(
        list,
        ListXml(
            R"(cols="3" rows="2" interval_x="10" interval_y="20" pos="512 384" slide_rect="0 0 1024 768")",
            7));
    list.OnOpen();
    // The list stands at (512, 384) and item 0 at (-110, -35) inside it, which gives (402, 349) on
    // screen.
    const KES::KS_VECTOR3 firstSlot = ItemOnScreen(list, 0);
    EXPECT_EQ(firstSlot, (KES::KS_VECTOR3{402.0f, 349.0f, 0.0f}));

    EXPECT_EQ(DragList(list, 600, 400, -200, 0, 200), 0);  // swallowed: no item click
    Settle(list);
    EXPECT_EQ(list.currentPage, 1u);
    // The list has moved to 512 - 1024 = -512 and item 6 lies at 914 inside it, so it shows at x
    // 402 again. The comparison is exact: the slide must end on the page position without a
    // rounding remainder.
    EXPECT_EQ(ItemOnScreen(list, 6), firstSlot);  // exactly where item 0 stood
    // The slide is reported when the drag begins and the page once it is reached.
    EXPECT_EQ(log, (std::vector<std::string>{"slide", "page:1"}));

    // The first slot now holds item 6, and only current-page items take clicks.
    log.clear();
    input.MoveTo(402, 349);
    input.Release();
    // Item 6 answers because the list moved to the new page. Item 0 now stands a full turn offset
    // to the left.
    EXPECT_EQ(list.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, KES::KeyToMessageData(1)), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"delegate:6"}));
}

TEST_F(PagesTest, ClickReachesDelegateThenList) {
    RecordingPages list;
    LoadOwned(list, ListXml(R"(cols="3" rows="2" pos="512 384" slide_rect="0 0 1024 768")", 7));
    list.OnOpen();
    // Without gaps the page is 300 by 100, so item 1 lies at (0, -25) inside the list and at (512,
    // 359) on screen.
    const KES::KS_VECTOR3 second = ItemOnScreen(list, 1);
    // A wobble of 3 pixels is a click on the item under the pointer.
    EXPECT_EQ(DragList(list, static_cast<int>(second.x), static_cast<int>(second.y), 3, 0, 50), 1);
    // Even the small wobble starts a slide, so "slide" comes before the click. The page is not
    // reported yet because the list is still returning.
    EXPECT_EQ(log, (std::vector<std::string>{"slide", "delegate:1"}));
    EXPECT_EQ(list.log, (std::vector<std::string>{"list:1"}));
    // Lets the list come back to rest, so the releases below do not meet a running slide.
    Settle(list);
    // Other buttons than left and right are not for the list.
    input.MoveTo(static_cast<int>(second.x), static_cast<int>(second.y));
    EXPECT_EQ(list.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, KES::KeyToMessageData(4)), 0);
    EXPECT_EQ(list.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, KES::KeyToMessageData(4)), 0);
    // A release outside every item clicks nothing.
    input.MoveTo(5, 5);
    // The right button is accepted, so here the position alone makes the answer 0.
    EXPECT_EQ(list.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, KES::KeyToMessageData(2)), 0);
    EXPECT_EQ(list.log.size(), 1u);
}

TEST_F(PagesTest, DragThatSnapsBackStillSwallowsTheClick) {
    KCPages list;
    LoadOwned(list, ListXml(R"(cols="3" rows="2" pos="512 384" slide_rect="0 0 1024 768")", 7));
    list.OnOpen();
    const KES::KS_VECTOR3 first = ItemOnScreen(list, 0);
    // The release at 60 pixels from the start is too far for a click, and there is no page before
    // page 0 to turn to, so the list goes back.
    EXPECT_EQ(DragList(list, static_cast<int>(first.x), static_cast<int>(first.y), 60, 0, 100), 0);
    Settle(list);
    EXPECT_EQ(list.currentPage, 0u);
    EXPECT_EQ(ItemOnScreen(list, 0), first);
    // Returning to the same page is reported like a turn, so a delegate must expect the page it
    // already has.
    EXPECT_EQ(log, (std::vector<std::string>{"slide", "page:0"}));
}

TEST_F(PagesTest, WithoutSlideRectTheListCannotBeDragged) {
    KCPages list;
    Load(list, ListXml(R"(cols="1" rows="1" pos="512 384")", 2));
    list.OnOpen();
    // The item covers x 462 to 562, and the release at 212 misses it.
    EXPECT_EQ(DragList(list, 512, 384, -300, 0, 100), 0);  // released off the item: no click
    EXPECT_EQ(list.transform.position.x, 512.0f);
    // The release at 542 is still on the item. With no slide in progress the distance moved does
    // not matter, so it counts as a click.
    EXPECT_EQ(DragList(list, 512, 384, 30, 0, 100), 1);  // still no drag: a click on item 0
    list.NextPage();
    // Only dragging needs the slide rectangle: NextPage still slides the list by the default
    // offset of 1024.
    Settle(list);
    EXPECT_EQ(list.currentPage, 1u);
    EXPECT_EQ(list.transform.position.x, 512.0f - 1024.0f);
}

TEST_F(PagesTest, VerticalListsTurnAlongYThroughNextPage) {
    KCPages list;
    LoadOwned(
        list,
        ListXml(R"(cols="1" rows="1" turn_type="SLIDE_VERTICAL" pos="512 384" slide_rect="0 0 1024 768")",
                2));
    list.OnOpen();
    const KES::KS_VECTOR3 first = ItemOnScreen(list, 0);
    // A vertical drag moves the list but always returns to the current page.
    EXPECT_EQ(DragList(list, 700, 700, 0, -300, 100), 0);
    Settle(list);
    EXPECT_EQ(list.currentPage, 0u);
    EXPECT_EQ(ItemOnScreen(list, 0), first);
    list.NextPage();
    Settle(list);
    EXPECT_EQ(list.currentPage, 1u);
    // The second page lies 768 lower and the list has moved up by as much, so its item takes the
    // first one's place.
    EXPECT_EQ(ItemOnScreen(list, 1), first);  // the second page came up into view
}

TEST_F(PagesTest, MomentalListsJumpAndCannotBeDragged) {
    KCPages list;
    LoadOwned(
        list,
        ListXml(R"(cols="1" rows="1" turn_type="MOMENTAL" pos="512 384" slide_rect="0 0 1024 768")", 3));
    list.OnOpen();
    EXPECT_EQ(DragList(list, 100, 100, -300, 0, 100), 0);  // outside the item: nothing
    // The slide rectangle is present, so it is the turn type that keeps the list still.
    EXPECT_EQ(list.transform.position.x, 512.0f);
    list.NextPage();
    // Each turn gets its own tick, so both pages are reached and reported one after the other.
    TickFrames(list, 1, 0.001f);
    list.NextPage();
    TickFrames(list, 1, 0.001f);
    EXPECT_EQ(list.currentPage, 2u);
    EXPECT_EQ(ItemOnScreen(list, 2), (KES::KS_VECTOR3{512.0f, 384.0f, 0.0f}));
    // There is no "slide" entry, because a jump never begins one.
    EXPECT_EQ(log, (std::vector<std::string>{"page:1", "page:2"}));
    list.NextPage();  // past the last page: nothing
    // One step back ends on page 1, which shows that the call past the last page left nothing
    // pending.
    list.PrevPage();
    TickFrames(list, 1, 0.001f);
    EXPECT_EQ(list.currentPage, 1u);
}

TEST_F(PagesTest, CopyStartsWithoutItemsAndDrivesItsOwnTransform) {
    KCPages list;
    Load(list, ListXml(R"(cols="2" rows="1" turn_type="MOMENTAL" pos="10 20")", 3));
    // The items stay with the original, so the two lists never free the same ones. Settings and
    // position are carried over.
    KCPages copy(list);
    EXPECT_TRUE(copy.items.empty());
    EXPECT_EQ(copy.cols, 2);
    EXPECT_EQ(copy.transform.position, list.transform.position);
    // A target copied from the original would make the copy's turns move the original list.
    EXPECT_EQ(copy.slideEffect.target, &copy.transform);
    // The copy has no items to count, so the test gives it two pages by hand. The positions must
    // be rebuilt before NextPage, so that page 1 has a place to go to.
    copy.pageCount = 2;
    copy.slideEffect.pageCount = 2;
    copy.slideEffect.RebuildPagePositions();
    copy.NextPage();
    TickFrames(copy, 1, 0.01f);
    EXPECT_EQ(copy.currentPage, 1u);
    EXPECT_EQ(list.currentPage, 0u);
    EXPECT_EQ(list.transform.position.x, 10.0f);
}

class PagesWithPager : public PagesTest {
protected:
    PagesWithPager() {
        // The document ends with this constructor, so the pager must take what it needs while it
        // is being built.
        pugi::xml_document doc;
        doc.load_string(R"(<PAGE_NUMBER ID="9" FILE="dots.png"/>)");
        pager = std::make_unique<KES::KCGUI_PageNumber>(doc.document_element());
        // The closure holds the list's address, so the page request must not be called once the
        // list is gone.
        pager->state->pageRequest = Closure<void()>(&list, &KCPages::OnPageNumberClick);
        // Linked before any load, so loading the list also brings the pager's count and visibility
        // up to date.
        list.pageNumber = pager.get();
    }

    std::unique_ptr<KES::KCGUI_PageNumber> pager;
    // Declared after the pager and so destroyed first, while its pointer to the pager is still
    // valid.
    KCPages list;
};

TEST_F(PagesWithPager, HiddenForOnePageAndShownFromTwo) {
    Load(list, ListXml(R"(cols="2" rows="1" turn_type="MOMENTAL")", 1));
    EXPECT_EQ(pager->state->pageCount, 1u);
    EXPECT_FALSE(pager->visible);
    // This XML has no attributes, so the layout of the first load has to survive: three items at
    // two to a page give two pages.
    const std::string more = ListXml("", 2);
    ASSERT_TRUE(m_doc.load_string(more.c_str()));
    list.LoadXml(m_doc.document_element(), nullptr);  // two more items: three in all
    EXPECT_EQ(list.pageCount, 2);
    EXPECT_EQ(pager->state->pageCount, 2u);
    EXPECT_TRUE(pager->visible);
}

TEST_F(PagesWithPager, FollowsTurnsAndTurnsToTheShownPage) {
    Load(list, ListXml(R"(cols="1" rows="1" turn_type="MOMENTAL")", 4));
    list.NextPage();
    TickFrames(list, 1, 0.01f);
    EXPECT_EQ(pager->state->currentPage, 1u);
    // The pager's arrows set its page and ask the list to follow.
    pager->state->currentPage = 3;
    // Runs OnPageNumberClick, which takes the list straight from page 1 to the pager's page 3
    // without passing page 2.
    pager->state->pageRequest();
    TickFrames(list, 1, 0.01f);
    EXPECT_EQ(list.currentPage, 3u);
    // With the link switched off the list ignores the pager's page, so it stays on 3 although the
    // pager says 0.
    list.pageNumberEnabled = false;
    pager->state->currentPage = 0;
    list.GoToNumberedPage();
    TickFrames(list, 1, 0.01f);
    EXPECT_EQ(list.currentPage, 3u);
}

TEST_F(PagesTest, BindPageNumberMakesTheWidgetThePagerOfALoadedList) {
    KCPages list;
    // Loaded before there is a pager, so binding itself must hand over the page count.
    Load(list, ListXml(R"(cols="1" rows="1" turn_type="MOMENTAL")", 3));
    pugi::xml_document doc;
    doc.load_string(R"(<PAGE_NUMBER ID="9" FILE="dots.png"/>)");
    KES::KCGUI_PageNumber pager(doc.document_element());
    // Hidden first, so that being visible afterwards proves that binding showed it.
    pager.SetVisible(false);
    list.BindPageNumber(&pager);
    EXPECT_EQ(list.pageNumber, &pager);
    EXPECT_EQ(pager.state->pageCount, 3u);
    EXPECT_TRUE(pager.visible);
    pager.state->currentPage = 2;
    // The test never sets this request, so it works only because binding connected it to the list.
    pager.state->pageRequest();
    TickFrames(list, 1, 0.01f);
    EXPECT_EQ(list.currentPage, 2u);

    KCPages single;
    Load(single, ListXml(R"(cols="1" rows="1" turn_type="MOMENTAL")", 1));
    // The same pager now serves a list with one page, so it is hidden again.
    single.BindPageNumber(&pager);
    EXPECT_FALSE(pager.visible);
    single.BindPageNumber(nullptr);  // no widget: the list keeps its pager
    EXPECT_EQ(single.pageNumber, &pager);
}

// Kept at file level because the exit function below is a lambda without captures.
int g_exitCode = 0;

TEST_F(PagesTest, MissingListFileIsFatal) {
    g_exitCode = 0;
    // The replacement records the code and returns, so loading goes on after the fatal call and
    // must still leave the list empty.
    const auto previous = KES::SetFatalExitFunction([](int code) { g_exitCode = code; });
    KCPages list;
    list.LoadXmlFile("no_such_pages_file.xml");
    // Put back before the checks, so later tests get the usual exit function even when these fail.
    KES::SetFatalExitFunction(previous);
    EXPECT_EQ(g_exitCode, -1);
    EXPECT_TRUE(list.items.empty());
}

}  // namespace
