/*
 * Checks the parts drawn around a puzzle board: the error marks, the separators along the board's
 * edge, the frame size and the selection highlight. Each part is loaded from a small XML string
 * and its fields are read back directly, so no drawing is involved. The error panel and the
 * highlight are driven through a dispatcher, which they must join as listeners before an event is
 * sent. Error marks also need time, which the tests supply through the global frame delta and
 * repeated updates.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/events.h"
#include "game/gameplay/ambient_parts.h"

namespace {

// The gaps of 4 and 6 add to the 20 by 30 slot size given in SetUp, so slots step by 24 across and
// 36 down from 100, 50. The expected positions rest on these sums.
constexpr const char* ERROR_PANEL =
    "<error_panel pos='100 50' grid='5 1' interval='4 6' ping='0.5'>"
    "<sprite FILE='err'><SIZE>20 30</SIZE><ANIMATION frames='1' fps='1'/></sprite>"
    "<sprite_lock FILE='lock'/></error_panel>";

class AmbientErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // The delta is global and Frames leaves it at 0.1, so each test here starts by putting it
        // back to zero.
        KES::g_DeltaTime = 0.0f;
        ASSERT_TRUE(doc.load_string(ERROR_PANEL));
        ASSERT_TRUE(errors.Load(doc.document_element()));
        errors.slotWidth = 20;
        errors.slotHeight = 30;
        errors.allowedErrors = 3;
        dispatcher.AddListener(&errors);
    }
    void Frames(float seconds) {
        KES::g_DeltaTime = 0.1f;
        // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.3 seconds gives 3
        // updates of 0.1 even if the float product falls just short of 3.
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) errors.Update();
    }
    void Wrong(gcElement& cell) {
        // The cell is marked wrong before the broadcast, so the listener already sees it that way.
        cell.right = 0;
        dispatcher.BroadcastElement<gcElement>(EV_CELL_OPENED_WRONG, &cell);
    }
    void Undo(std::vector<gcElement*> cells) {
        dispatcher.BroadcastElementList<gcElement>(EV_OPEN_UNDONE, &cells);
    }

    pugi::xml_document doc;
    gsAmbient_Errors errors;
    // Declared after errors, so it is destroyed first and never outlives the listener it was
    // given.
    KES::gDispatcher dispatcher;
};

TEST_F(AmbientErrors, LoadNeedsEveryAttributeAndChildButTheBackground) {
    // Each row leaves out one thing, in the order pos, grid, interval, ping, sprite, sprite_lock.
    // The fixture's panel has no background either, and it loads.
    const char* broken[] = {
        "<e grid='5 1' interval='4 6' ping='1'><sprite/><sprite_lock/></e>",
        "<e pos='1 2' interval='4 6' ping='1'><sprite/><sprite_lock/></e>",
        "<e pos='1 2' grid='5 1' ping='1'><sprite/><sprite_lock/></e>",
        "<e pos='1 2' grid='5 1' interval='4 6'><sprite/><sprite_lock/></e>",
        "<e pos='1 2' grid='5 1' interval='4 6' ping='1'><sprite_lock/></e>",
        "<e pos='1 2' grid='5 1' interval='4 6' ping='1'><sprite/></e>",
    };
    for (const char* xml : broken) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(xml));
        gsAmbient_Errors e;
        EXPECT_FALSE(e.Load(d.document_element())) << xml;
    }
    gsAmbient_Errors e;
    EXPECT_FALSE(e.Load(pugi::xml_node()));
}

TEST_F(AmbientErrors, SlotPositionsWrapAfterTheGridColumns) {
    errors.gridColumns = 3;
    errors.gridRows = 2;
    const struct {
        int k;
        float x, y;
    } cases[] = {{0, 100, 50}, {1, 124, 50}, {2, 148, 50}, {3, 100, 86}, {4, 124, 86}, {5, 148, 86}};
    // Slot 4 with three columns is column 1 of row 1: 100 + 24 = 124 and 50 + 36 = 86.
    for (const auto& c : cases) {
        const KES::KS_VECTOR2 p = errors.SlotPosition(c.k);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.k;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.k;
    }
}

TEST_F(AmbientErrors, SlotsBeyondTheAllowedErrorsAreLockedAndAFourthErrorAddsNothing) {
    // Five slots with three errors allowed leave indexes 3 and 4 locked, listed from the last one
    // down.
    EXPECT_EQ(errors.LockedSlots(), (std::vector<int>{4, 3}));
    gcElement cells[] = {{GEElement::cross, 0, 0},
                         {GEElement::cross, 0, 1},
                         {GEElement::cross, 0, 2},
                         {GEElement::cross, 0, 3}};
    for (gcElement& cell : cells) Wrong(cell);
    EXPECT_EQ(errors.errorCount, 3);
    Frames(1.0f);
    ASSERT_EQ(errors.shown.size(), 3u);
    EXPECT_FLOAT_EQ(errors.shown[2]->transform->position.x, 148.0f);
    EXPECT_TRUE(errors.shown[2]->IsPlaying());
}

TEST_F(AmbientErrors, MarkShowsAfterThePingAndAnUndoDuringItGivesTheSlotBack) {
    gcElement first(GEElement::cross, 0, 0), second(GEElement::cross, 0, 1);
    Wrong(first);
    // 0.3 seconds is short of the 0.5 ping, so the error is counted but has no mark yet.
    Frames(0.3f);
    EXPECT_TRUE(errors.shown.empty());
    Undo({&first});
    EXPECT_EQ(errors.errorCount, 0);
    Frames(1.0f);
    EXPECT_TRUE(errors.shown.empty());

    Wrong(second);
    Frames(0.6f);
    ASSERT_EQ(errors.shown.size(), 1u);
    // The mark stands at x 100, the first slot, which shows that the undone error did not keep it.
    EXPECT_FLOAT_EQ(errors.shown[0]->transform->position.x, 100.0f);
}

TEST_F(AmbientErrors, UndoAfterTheMarkShowsRemovesTheLastMarkAndRightCellsCountNot) {
    gcElement a(GEElement::cross, 0, 0), b(GEElement::cross, 0, 1), good(GEElement::square, 0, 2);
    Wrong(a);
    Wrong(b);
    Frames(1.0f);
    ASSERT_EQ(errors.shown.size(), 2u);
    good.right = 1;
    Undo({&good});
    EXPECT_EQ(errors.shown.size(), 2u);
    Undo({&b});
    EXPECT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.errorCount, 1);
}

TEST_F(AmbientErrors, UndoAfterAClearNeverDrivesTheCountBelowZero) {
    gcElement a(GEElement::cross, 0, 0), b(GEElement::cross, 0, 1), c(GEElement::cross, 0, 2),
        d(GEElement::cross, 0, 3);
    Wrong(a);
    Frames(1.0f);
    errors.Clear();  // a second chance
    // Clear has already dropped this error, so taking it off again would give -1, and the three
    // errors that follow would then count only to 2.
    Undo({&a});
    EXPECT_EQ(errors.errorCount, 0);
    for (gcElement* cell : {&b, &c, &d}) Wrong(*cell);
    Frames(1.0f);
    EXPECT_EQ(errors.shown.size(), 3u);
    EXPECT_EQ(errors.errorCount, 3);
}

TEST(AmbientEar, TenCellsInBlocksOfFive) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string("<up_ear/>"));
    gsAmbient_Ear ear;
    ASSERT_TRUE(ear.Load(d.document_element(), -4, 26, 10, 5));
    const auto separators = ear.Separators();
    ASSERT_EQ(separators.size(), 11u);
    int blocks = 0;
    for (std::size_t i = 0; i < separators.size(); ++i) {
        // Ten cells have eleven boundaries, and those at multiples of five, both ends included,
        // are block ones.
        const bool expectBlock = i == 0 || i == 5 || i == 10;
        EXPECT_EQ(separators[i].block, expectBlock) << i;
        blocks += separators[i].block;
    }
    EXPECT_EQ(blocks, 3);
    // A shift of -4 widens each block boundary by 4 pixels, as the cells are laid out.
    EXPECT_FLOAT_EQ(separators[0].position, 2.0f);
    // Plain separators sit after all the widening so far, while block ones sit in the middle of
    // their own 4 pixel gap. Boundary 5 is 4 + 130 + 2 = 136, and boundary 6 is 8 + 156 = 164.
    EXPECT_FLOAT_EQ(separators[1].position, 4.0f + 26.0f);
    EXPECT_FLOAT_EQ(separators[5].position, 4.0f + 5 * 26.0f + 2.0f);
    EXPECT_FLOAT_EQ(separators[6].position, 8.0f + 6 * 26.0f);
    EXPECT_FLOAT_EQ(separators[10].position, 8.0f + 10 * 26.0f + 2.0f);
    EXPECT_EQ(ear.stick.transform->parent, &ear.transform);
    EXPECT_FALSE(ear.Load(pugi::xml_node(), 0, 26, 10, 5));
}

TEST(AmbientEar, BlockSizeZeroMarksOnlyTheFirstBoundary) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string("<up_ear/>"));
    gsAmbient_Ear ear;
    // A block size of zero must not be used as a divisor. The last boundary is then a plain one,
    // unlike in the ear of ten cells.
    ASSERT_TRUE(ear.Load(d.document_element(), 0, 10, 3, 0));
    const auto separators = ear.Separators();
    ASSERT_EQ(separators.size(), 4u);
    EXPECT_TRUE(separators[0].block);
    EXPECT_FALSE(separators[3].block);
}

TEST(AmbientFrame, CornersTwentyWideAroundAThreeHundredPixelBoard) {
    // 320 is 300 plus half of 40. For 400 and 100 the same sum is 300, less than the first
    // argument, and the result is 400.
    EXPECT_EQ(AmbientFrameSize(40, 300), 320);
    EXPECT_EQ(AmbientFrameSize(400, 100), 400);
}

TEST(AmbientHighlight, LoadNeedsShiftAndBarsFollowTheSelection) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string("<highlight vertical='v' horisontal='h'/>"));
    gsAmbient_Highlight noShift;
    EXPECT_FALSE(noShift.Load(d.document_element()));

    ASSERT_TRUE(d.load_string("<highlight vertical='v' horisontal='h' shift='1 2'/>"));
    gsAmbient_Highlight highlight;
    ASSERT_TRUE(highlight.Load(d.document_element()));
    EXPECT_EQ(highlight.columnBar.textureName, "v");
    EXPECT_EQ(highlight.rowBar.textureName, "h");

    KES::gDispatcher dispatcher;
    dispatcher.AddListener(&highlight);
    gcElement cell(GEElement::square, 3, 2);
    cell.transform.position = {120.0f, 340.0f, 0.0f};
    dispatcher.BroadcastElementType<gcElement, GEElement::Type>(EV_SELECTION_CHANGED, &cell,
                                                                GEElement::square);
    EXPECT_TRUE(highlight.shown);
    // The row bar takes only its y from the cell and the column bar only its x, so each is checked
    // on one axis.
    EXPECT_FLOAT_EQ(highlight.rowBar.transform->position.y, 340.0f);
    EXPECT_FLOAT_EQ(highlight.columnBar.transform->position.x, 120.0f);
    dispatcher.Post(EV_CURSOR_LEFT_BOARD, false);
    EXPECT_FALSE(highlight.shown);
}

}  // namespace
