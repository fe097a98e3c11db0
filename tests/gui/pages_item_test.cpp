// Page items: loading from XML, the messages they answer and the click test.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/gui/gui.h"
#include "engine/gui/label.h"
#include "engine/gui/message_data.h"
#include "engine/gui/pages_item.h"
#include "engine/platform/localization.h"
#include "pages_test_support.h"

namespace {

using kes_test::PagesInput;

// A widget that reports a fixed code from every input handler and counts its resource calls.
class ReportingWidget : public KES::KC_GUI_OBJECT {
public:
    // A negative code makes the widget silent; 0 and above make it report.
    explicit ReportingWidget(int id, int code) : KC_GUI_OBJECT(id), m_code(code) {}
    KES::KS_GUI_EVENT* OnMouseUp() override { return Report(); }
    KES::KS_GUI_EVENT* OnKeyDown() override { return Report(); }
    KES::KS_GUI_EVENT* OnMouseMove() override { return Report(); }
    void AcquireResources() override { ++acquired; }
    void ReleaseResources() override { ++released; }

    int acquired = 0;
    int released = 0;

private:
    // Hands out the address of the widget's own event, so a test can compare it with the GUI's
    // lastEvent and know which widget reported. The code is written first, even when null is
    // returned.
    KES::KS_GUI_EVENT* Report() {
        event.code = m_code;
        return m_code >= 0 ? &event : nullptr;
    }
    int m_code;
};

// The returned node points into the document, so the caller must keep the document alive while
// using the node.
pugi::xml_node Parse(pugi::xml_document& doc, const char* text) {
    EXPECT_TRUE(doc.load_string(text));
    return doc.document_element();
}

// The third number is fixed at 0, which is why a position sent through this helper has z 0.
int Send(KCPagesItem& item, int code, float a = 0, float b = 0, void* data = nullptr) {
    return item.HandleMessage(code, a, b, 0.0f, data);
}

TEST(PagesItem, LoadsSizeGuiAndProperties) {
    pugi::xml_document doc;
    const auto node = Parse(doc, R"(<item size="120 80">
        <GUI/>
        <property><param key="name" value="first"/><param key="stars" value="3"/></property>
    </item>)");
    KCPagesItem item(node, 4, nullptr);
    EXPECT_EQ(item.Index(), 4);
    EXPECT_EQ(item.width, 120);
    EXPECT_EQ(item.height, 80);
    ASSERT_NE(item.gui, nullptr);
    // The widget tree hangs under the item's transform, so moving the item moves its widgets.
    EXPECT_EQ(item.gui->root->transform->parent, &item.transform);
    EXPECT_EQ(item.GetProperty("name").GetString(), "first");
    EXPECT_EQ(item.GetProperty("stars").GetInt(), 3);
    // The change is made in the item's own map, so the next read sees 1 instead of the loaded 3.
    item.GetPropertyMutable("stars").SetInt(1);
    EXPECT_EQ(item.GetProperty("stars").GetInt(), 1);
}

TEST(PagesItem, MissingPartsLeaveDefaults) {
    pugi::xml_document doc;
    // One number is not enough for a size: both sides stay 0 instead of the width becoming 50.
    KCPagesItem item(Parse(doc, R"(<item size="50"/>)"), 0, nullptr);
    EXPECT_EQ(item.width, 0);
    EXPECT_EQ(item.height, 0);
    EXPECT_EQ(item.gui, nullptr);
    EXPECT_TRUE(item.properties.GetEntries().empty());
    KCPagesItem plain;
    EXPECT_EQ(plain.Index(), -1);
}

TEST(PagesItem, AnswersTheMessageTable) {
    pugi::xml_document doc;
    KCPagesItem item(Parse(doc, R"(<item size="30 20"/>)"), 0, nullptr);
    EXPECT_EQ(Send(item, KES::MSG_GET_WIDTH), 30);  // without a GUI too
    EXPECT_EQ(Send(item, KES::MSG_GET_HEIGHT), 20);
    item.transform.position.z = 7.0f;
    // The z of 7 set just before must be overwritten, not kept: the message replaces all three
    // coordinates.
    EXPECT_EQ(Send(item, KES::MSG_SET_POSITION, 11.5f, -3.0f), 1);
    EXPECT_EQ(item.transform.position, (KES::KS_VECTOR3{11.5f, -3.0f, 0.0f}));
    KES::KS_TRANSFORM3 parent;
    // The reply is 0 even though the parent is stored, so callers cannot read it as a failure.
    EXPECT_EQ(Send(item, KES::MSG_SET_PARENT, 0, 0, &parent), 0);
    EXPECT_EQ(item.transform.parent, &parent);
    // The item has no GUI here, so opening, closing, ticking and drawing must also work with a
    // null tree.
    EXPECT_EQ(Send(item, KES::MSG_OPEN), 1);
    EXPECT_EQ(Send(item, KES::MSG_CLOSE), 1);
    EXPECT_EQ(Send(item, KES::MSG_RESET), 1);
    EXPECT_EQ(Send(item, KES::MSG_TICK), 0);
    EXPECT_EQ(Send(item, KES::MSG_DRAW), 0);
    EXPECT_EQ(Send(item, KES::MSG_FINISH), 0);
}

// An item whose Refresh puts its defaults back, as packs do.
class DefaultsItem : public KCPagesItem {
public:
    using KCPagesItem::KCPagesItem;
    // Replaces the whole map, so keys added since loading disappear as well as changed values.
    void Refresh() override { properties = defaults; }
    KCPropertyMap defaults;
};

TEST(PagesItem, ResetMessageRunsRefresh) {
    pugi::xml_document doc;
    DefaultsItem item(Parse(doc, R"(<item><property><param key="stars" value="2"/></property></item>)"), 0,
                      nullptr);
    // The defaults must be taken before the edits below. The copy is independent: "stars" becomes
    // 3 in the item and stays 2 here.
    item.defaults = item.properties;
    item.GetPropertyMutable("stars").SetInt(3);
    item.properties.SetString("extra", "x");
    EXPECT_EQ(Send(item, KES::MSG_RESET), 1);
    EXPECT_EQ(item.GetProperty("stars").GetInt(), 2);
    EXPECT_FALSE(item.properties.Has("extra"));
}

class PagesItemClick : public ::testing::Test {
protected:
    void SetUp() override {
        // The list sits at (300, 200) and places the item at (200, 100): its centre is (500, 300).
        list.position = {300.0f, 200.0f, 0.0f};
        // The click test works in screen coordinates, so the parent's offset counts: 300 + 200 =
        // 500 and 200 + 100 = 300.
        Send(item, KES::MSG_SET_PARENT, 0, 0, &list);
        Send(item, KES::MSG_SET_POSITION, 200.0f, 100.0f);
    }

    void Load(const char* xml) {
        // This document is gone when the function returns, so the item must have read everything
        // it needs by then.
        pugi::xml_document doc;
        item.LoadXml(Parse(doc, xml), nullptr);
    }

    int ReleaseAt(int x, int y, int button = 1) {
        // The position and the release go into the scripted input, while the message carries only
        // the button. The reply is RESULT_STOP for a click and 0 otherwise.
        input.MoveTo(x, y);
        input.Release(button);
        return Send(item, KES::MSG_MOUSE_UP, 0, 0, KES::KeyToMessageData(button));
    }

    PagesInput input;
    // Declared before the item, so it is destroyed after the item whose transform points to it.
    KES::KS_TRANSFORM3 list;
    KCPagesItem item;
};

struct ClickCase {
    int x;
    int y;
    bool clicked;
};

TEST_F(PagesItemClick, BoxIncludesItsEdges) {
    Load(R"(<item size="100 60"><GUI/></item>)");
    // left 450, right 550, top 270, bottom 330
    const ClickCase cases[] = {{500, 300, true},  {460, 280, true},  {450, 300, true},  {550, 300, true},
                               {500, 270, true},  {500, 330, true},  {550, 330, true},  {449, 300, false},
                               {551, 300, false}, {500, 269, false}, {500, 331, false}, {0, 0, false}};
    // The four edges belong to the box, and one pixel beyond each of them does not.
    for (const ClickCase& c : cases)
        EXPECT_EQ(ReleaseAt(c.x, c.y), c.clicked ? KES::RESULT_STOP : 0) << c.x << "," << c.y;
    // Any button clicks.
    EXPECT_EQ(ReleaseAt(500, 300, 2), KES::RESULT_STOP);
}

TEST_F(PagesItemClick, OddSizesHalveInWholePixels) {
    // Half the size is cut to a whole number on the left and top, and the full size is added from
    // there: 500 - 50 = 450, then 450 + 101 = 551. The box therefore reaches one pixel further
    // right and down than left and up.
    Load(R"(<item size="101 61"><GUI/></item>)");
    // left 450 (101 / 2 = 50), right 551; top 270, bottom 331
    EXPECT_EQ(ReleaseAt(551, 331), KES::RESULT_STOP);
    EXPECT_EQ(ReleaseAt(449, 300), 0);
    EXPECT_EQ(ReleaseAt(552, 300), 0);
}

TEST_F(PagesItemClick, WithoutSizeOnlyTheCentrePointClicks) {
    // A size of 0 with edges included leaves a box from (500, 300) to (500, 300), which is a
    // single point.
    Load(R"(<item><GUI/></item>)");
    EXPECT_EQ(ReleaseAt(500, 300), KES::RESULT_STOP);
    EXPECT_EQ(ReleaseAt(501, 300), 0);
    EXPECT_EQ(ReleaseAt(500, 299), 0);
}

TEST_F(PagesItemClick, WithoutGuiNeverClicks) {
    Load(R"(<item size="100 60"/>)");
    // The pointer is at the very centre of the box, so only the absent GUI can explain the 0.
    EXPECT_EQ(ReleaseAt(500, 300), 0);
}

TEST_F(PagesItemClick, WidgetReportOutsideTheBoxClicks) {
    // This box spans 495 to 505 by 295 to 305. A release at (0, 0) is far outside it, so the click
    // can come only from the widget's report.
    Load(R"(<item size="10 10"><GUI/></item>)");
    auto* widget = new ReportingWidget(5, KES::GUI_NONE);
    item.gui->root->AttachChild(widget);
    // A record with code 0 is a report too.
    EXPECT_EQ(ReleaseAt(0, 0), KES::RESULT_STOP);
    EXPECT_EQ(item.gui->lastEvent, &widget->event);
}

TEST_F(PagesItemClick, KeysAndMovesNeverClick) {
    Load(R"(<item size="100 60"><GUI/></item>)");
    // With the pointer inside the box and a widget that reports, both grounds for a click are
    // present. The press and the move must still answer 0, although the GUI records the event.
    auto* widget = new ReportingWidget(5, KES::GUI_PRESS);
    item.gui->root->AttachChild(widget);
    input.MoveTo(500, 300);
    input.Press();
    EXPECT_EQ(Send(item, KES::MSG_MOUSE_DOWN, 0, 0, KES::KeyToMessageData(1)), 0);
    EXPECT_EQ(item.gui->lastEvent, &widget->event);
    // Cleared so that the check after the move cannot pass on the event left by the press.
    item.gui->lastEvent = nullptr;
    EXPECT_EQ(Send(item, KES::MSG_MOUSE_MOVE), 0);
    EXPECT_EQ(item.gui->lastEvent, &widget->event);
}

TEST(PagesItem, LabelsAreLocalizedOnlyWithATable) {
    pugi::xml_document strings;
    // In each row the first cell is the key and the second the text shown for it.
    ASSERT_TRUE(strings.load_string(
        R"(<Workbook><Worksheet><Table><Row><Cell><Data>greeting</Data></Cell><Cell><Data>Hello</Data></Cell></Row>
        </Table></Worksheet></Workbook>)"));
    KES::KC_LOCALIZATION table;
    ASSERT_TRUE(table.Load(strings));
    const char* xml = R"(<item><GUI>
        <WLABEL ID="3" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="greeting"/>
        <WLABEL ID="4" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="no_such_key"/>
    </GUI></item>)";
    pugi::xml_document doc;
    const auto node = Parse(doc, xml);
    const auto text = [](const KCPagesItem& item, int id) {
        // The cast relies on ids 3 and 4 belonging to WLABEL elements. An id that is not found
        // gives "(none)", so the comparison fails instead of reading through null.
        auto* label = static_cast<KES::KC_GUI_WLABEL*>(item.gui->root->FindById(id));
        return label ? label->text : std::wstring(L"(none)");
    };
    KCPagesItem localized(node, 0, &table);
    EXPECT_EQ(text(localized, 3), L"Hello");
    // A key that the table does not hold is shown as it is written.
    EXPECT_EQ(text(localized, 4), L"no_such_key");
    // Built from the node already used above, so it also shows that localizing left the XML text
    // unchanged.
    KCPagesItem plain(node, 1, nullptr);
    EXPECT_EQ(text(plain, 3), L"greeting");
}

TEST(PagesItem, OpenAndCloseTakeAndGiveBackTheTreeResources) {
    pugi::xml_document doc;
    KCPagesItem item(Parse(doc, R"(<item><GUI/></item>)"), 0, nullptr);
    auto* widget = new ReportingWidget(1, -1);
    // The widget sits below the GUI's root, so its counters move only if the item passes open and
    // close down the tree.
    item.gui->root->AttachChild(widget);
    Send(item, KES::MSG_OPEN);
    EXPECT_EQ(widget->acquired, 1);
    EXPECT_EQ(widget->released, 0);
    Send(item, KES::MSG_CLOSE);
    EXPECT_EQ(widget->released, 1);
}

TEST(PagesItem, CopyTakesDataButNotTheWidgetTree) {
    pugi::xml_document doc;
    // Both items are on the heap so that the original can be deleted first, while the copy is
    // still in use.
    auto* original = new KCPagesItem(
        Parse(doc, R"(<item size="7 9"><GUI/><property><param key="k" value="v"/></property></item>)"), 3,
        nullptr);
    original->transform.position = {1.0f, 2.0f, 0.0f};
    auto* copy = new KCPagesItem(*original);
    EXPECT_EQ(copy->Index(), 3);
    EXPECT_EQ(copy->width, 7);
    EXPECT_EQ(copy->height, 9);
    EXPECT_EQ(copy->GetProperty("k").GetString(), "v");
    EXPECT_EQ(copy->transform.position, original->transform.position);
    // A shared tree would be freed by both items, so the copy starts without one.
    EXPECT_EQ(copy->gui, nullptr);
    delete original;  // the copy must not share what this frees
    EXPECT_EQ(copy->GetProperty("k").GetString(), "v");
    delete copy;
}

}  // namespace
