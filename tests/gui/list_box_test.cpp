/*
 * Checks the list box by setting pointer and key states and calling its handlers directly. A click
 * goes through OnMouseMove, which settles whether the list is hot, and then OnKeyDown, which turns
 * the pointer's height into a row; arrow keys act on release, through OnMouseUp. The selection and
 * the first shown row move together so that the selected row stays in view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/list_box.h"
#include "engine/gui/panel.h"
#include "gui/gui_test_support.h"
#include "gui/list_widgets_test_support.h"

namespace {

using KES::GUI_PRESS;
using KES::KC_GUI_LISTBOX;

// A 200 by 90 panel with three rows of 30 pixels, centred at (500, 300): rows start at y 255.
class ListBoxTest : public kes_test::WidgetTest {
protected:
    static constexpr float TOP = 255.0f;

    void SetUp() override {
        WidgetTest::SetUp();
        kes_test::WriteListWidgetFiles();
        group->Load();
        list = std::make_unique<KC_GUI_LISTBOX>(4, "g select.png", "g panel.png", "g slider.png",
                                                "g font.png", "g font.xml", 1.5f);
        list->SetPosition(500.0f, 300.0f, 0.0f);
        list->AcquireTreeResources();
    }
    void TearDown() override {
        list.reset();
        WidgetTest::TearDown();
    }

    void Fill(const std::vector<std::wstring>& rows) {
        list->Clear();
        for (const std::wstring& row : rows) list->AddItem(row);
        // Clear leaves the selection at -1; the tests start from 0 instead, even when there are no
        // rows.
        list->selected = 0;
    }

    // The pointer moves to (x, y) and the left button goes down there.
    KES::KS_GUI_EVENT* Click(float x, float y) {
        list->lastMouseX = x;
        list->lastMouseY = y;
        // Must come before the key: it updates hot, and a list that is not hot ignores the click.
        list->OnMouseMove();
        in->input.Update();
        in->Down(1);
        return list->OnKeyDown();
    }

    // The pointer rests on the list and an arrow key goes up.
    KES::KS_GUI_EVENT* Release(std::uint32_t vk) {
        list->lastMouseX = 500.0f;
        list->lastMouseY = 300.0f;
        list->OnMouseMove();
        in->input.Update();
        in->Up(vk);
        return list->OnMouseUp();
    }

    const std::wstring SelectedText() const {
        const std::wstring* text = list->GetSelectedText();
        return text ? *text : L"(none)";
    }

    std::unique_ptr<KC_GUI_LISTBOX> list;
};

TEST_F(ListBoxTest, CreationDividesThePanelIntoRows) {
    ASSERT_TRUE(list->created);
    EXPECT_EQ(list->rowHeight, 30);
    ASSERT_NE(list->font, nullptr);
    EXPECT_EQ(list->font->glyphCount, kes_test::LIST_FONT_GLYPHS);
    EXPECT_EQ(list->listArea->width, 200.0f);
    EXPECT_EQ(list->listArea->height, 90.0f);
    EXPECT_EQ(list->rowSprite, nullptr);
    EXPECT_EQ(group->RefCount("select.png"), 1);
    EXPECT_EQ(group->RefCount("panel.png"), 1);
    EXPECT_EQ(group->RefCount("font.xml"), 0);
}

TEST_F(ListBoxTest, AClickPicksTheRowUnderThePointer) {
    struct Case {
        const char* name;
        std::vector<std::wstring> rows;
        float y;
        int selected;
    };
    // The row is the distance from TOP divided by 30: 45 gives 1, 89 gives 2. With two items, 75
    // also gives 2, which is cut back to item 1. An empty list yields -1 but still reports the
    // press.
    const Case cases[] = {
        {"first row", {L"a", L"b", L"ab"}, TOP + 1.0f, 0},
        {"second row", {L"a", L"b", L"ab"}, TOP + 45.0f, 1},
        {"third row", {L"a", L"b", L"ab"}, TOP + 89.0f, 2},
        {"an empty place picks the last item", {L"a", L"b"}, TOP + 75.0f, 1},
        {"an empty list picks none", {}, TOP + 15.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.rows);
        KES::KS_GUI_EVENT* e = Click(500.0f, c.y);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, GUI_PRESS);
        EXPECT_EQ(e->id, 4);
        EXPECT_EQ(list->selected, c.selected);
    }
}

TEST_F(ListBoxTest, AClickOutsideTheListChangesNothing) {
    Fill({L"a", L"b", L"ab"});
    list->selected = 2;
    // One pixel above the top edge, then one pixel past the right edge, as the panel spans x 400
    // to 600.
    EXPECT_EQ(Click(500.0f, TOP - 1.0f), nullptr);
    EXPECT_EQ(Click(601.0f, 300.0f), nullptr);
    EXPECT_EQ(list->selected, 2);
    EXPECT_FALSE(list->hot);
}

TEST_F(ListBoxTest, ArrowReleasesMoveTheSelectionWithinTheRows) {
    Fill({L"a", L"b", L"ab"});
    // 38 is the up key and 40 the down key; both stop at the ends instead of wrapping round.
    EXPECT_EQ(Release(38), nullptr);  // up on row 0 keeps 0
    EXPECT_EQ(list->selected, 0);
    Release(40);
    Release(40);
    EXPECT_EQ(list->selected, 2);
    Release(40);  // down on the last row keeps it
    EXPECT_EQ(list->selected, 2);
    Release(38);
    EXPECT_EQ(SelectedText(), L"b");

    // Only while the pointer is over the list.
    list->lastMouseX = 0.0f;
    // Moving away clears hot, so the release below is ignored and row 1 stays selected.
    list->OnMouseMove();
    in->input.Update();
    in->Up(40);
    list->OnMouseUp();
    EXPECT_EQ(list->selected, 1);
}

// Three rows show at a time, so the first shown row moves just as far as needed: item 3 needs 3 -
// 2 = 1 and item 4 needs 2. Of the two releases after that first check, the second meets the end
// of the list and changes nothing.
TEST_F(ListBoxTest, ScrollsSoThatTheSelectedRowIsShown) {
    Fill({L"a", L"b", L"ab", L"ba", L"W"});
    for (int i = 0; i < 3; ++i) Release(40);
    EXPECT_EQ(list->selected, 3);
    EXPECT_EQ(list->firstShownRow, 1);
    Release(40);
    Release(40);
    EXPECT_EQ(list->selected, 4);
    EXPECT_EQ(list->firstShownRow, 2);
    Click(500.0f, TOP + 1.0f);  // the top row now shows item 2
    EXPECT_EQ(SelectedText(), L"ab");
    Release(38);
    Release(38);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->firstShownRow, 0);
    // Selecting by text scrolls too: W is item 4, so items 2 to 4 are shown.
    list->SelectByText(L"W");
    EXPECT_EQ(list->firstShownRow, 2);
    list->Clear();
    EXPECT_EQ(list->firstShownRow, 0);
}

TEST_F(ListBoxTest, RowsAndTheirTexts) {
    KC_GUI_LISTBOX fresh(5, "g select.png", "g panel.png", "g slider.png", "g font.png", "g font.xml", 1.5f);
    // A new list has selection 0 and a cleared one -1; with no rows both give a null text, so
    // callers must test the pointer.
    EXPECT_EQ(fresh.selected, 0);
    EXPECT_EQ(fresh.GetSelectedText(), nullptr);  // selection 0 with no rows
    EXPECT_EQ(fresh.GetFirstItemText(), L"");

    list->maxItemCount = 3;
    Fill({L"a", L"b", L"a", L"W"});  // the fourth row is dropped
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->GetFirstItemText(), L"a");
    list->SelectByText(L"a");  // present twice: the later row wins
    EXPECT_EQ(list->selected, 2);
    list->SelectByText(L"zzz");
    EXPECT_EQ(list->selected, 2);
    list->AddItemUtf8("\xD0\x96");  // full: dropped as well
    EXPECT_EQ(list->items.size(), 3u);
    list->maxItemCount = 10;
    list->AddItemUtf8("\xD0\x96");
    // The two UTF-8 bytes D0 96 are one character, U+0416.
    EXPECT_EQ(list->items.back(), L"\x0416");
    list->Clear();
    EXPECT_EQ(list->selected, -1);
    EXPECT_EQ(list->GetSelectedText(), nullptr);
}

// Turning a click into a row divides by the row height, so OnKeyDown has to return before that
// when the height is 0. This covers both ways to get there: a count of 0 and a panel too low for
// rows of whole pixels.
TEST_F(ListBoxTest, NoRowsToShowNeverDividesByZero) {
    Fill({L"a", L"b"});
    list->SetVisibleCount(0);
    EXPECT_EQ(list->rowHeight, 0);
    EXPECT_EQ(Click(500.0f, TOP + 15.0f), nullptr);
    Release(40);
    list->SetVisibleCount(2);
    EXPECT_EQ(list->rowHeight, 45);

    // A panel lower than its row count has rows of height 0.
    KC_GUI_LISTBOX flat(6, "g select.png", "g short.png", "g slider.png", "g font.png", "g font.xml", 1.5f);
    flat.SetPosition(500.0f, 300.0f, 0.0f);
    flat.AcquireTreeResources();
    EXPECT_EQ(flat.rowHeight, 0);
    flat.AddItem(L"a");
    flat.lastMouseX = 500.0f;
    flat.lastMouseY = 300.5f;
    flat.OnMouseMove();
    in->input.Update();
    in->Down(1);
    EXPECT_EQ(flat.OnKeyDown(), nullptr);
}

TEST_F(ListBoxTest, RowTextureSetsTheRowHeight) {
    KC_GUI_LISTBOX rows(7, "g select.png", "g panel.png", "g slider.png", "g font.png", "g font.xml", 1.5f);
    rows.SetRowTexture("g row.png", 0);
    EXPECT_EQ(rows.rowCount, KC_GUI_LISTBOX::UNLIMITED_ROWS);
    rows.SetRowTexture("g row.png", 2);
    EXPECT_EQ(rows.rowCount, 2);
    rows.AcquireTreeResources();
    ASSERT_NE(rows.rowSprite, nullptr);
    // 90 / 2 would be 45, so the height comes from the row picture and not from dividing the
    // panel.
    EXPECT_EQ(rows.rowHeight, 30);
    EXPECT_EQ(group->RefCount("row.png"), 1);
}

TEST_F(ListBoxTest, SetSizeResizesTheAreaRowsAndSprites) {
    list->SetSize(300, 120);
    EXPECT_EQ(list->listArea->width, 300.0f);
    EXPECT_EQ(list->listArea->height, 120.0f);
    // 120 / 3 rows. The selection strip below takes the new width but not this height.
    EXPECT_EQ(list->rowHeight, 40);
    EXPECT_EQ(list->panel->width, 300.0f);
    EXPECT_EQ(list->selectionSprite->Width(), 300.0f);
    EXPECT_EQ(list->selectionSprite->Height(), 16.0f);  // one font line
}

TEST_F(ListBoxTest, FontColourAndAlphaReachTheText) {
    list->SetFontColor(KES::KS_COLOR32(0xFF102030u));
    EXPECT_EQ(list->rowColor.ToU32(), 0xFF102030u);
    EXPECT_EQ(list->selectedRowColor.ToU32(), 0xFF102030u);
    EXPECT_EQ(list->font->sprite->vertices[0].color, 0xFF102030u);
    list->SetAlpha(0.0f);
    // Alpha replaces the top byte alone, so the colour 102030 survives a fade to 0.
    EXPECT_EQ(list->font->sprite->vertices[0].color, 0x00102030u);
    EXPECT_EQ(list->selectionSprite->vertices[0].color >> 24, 0u);
}

}  // namespace
