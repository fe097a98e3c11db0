/*
 * Tests how gcAmbient lays the panel out from the level's settings and reacts to events and text
 * messages, without drawing anything. The fixture parses a level and a panel document before each
 * test, and each test then builds its own gcAmbient on those settings and the shared dispatcher.
 * No font library is set up, so LoadFrom returns false here, yet everything it loads ahead of the
 * counter is in place and can be checked. Tests that need a successful load call the narrower
 * LoadEars instead.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <numbers>

#include "board_fixture.h"
#include "game/gameplay/ambient.h"

namespace {

// The expected numbers below come from here: a left strip 150 deep, an up strip whose size is
// empty, and an error grid of 3 columns. The variant test relies on there being no set for a cell
// size until it adds one.
constexpr const char* PANEL = R"(<ambient>
  <border ul="a" up="b" ur="c" lt="d" mid="e" rt="f" dl="g" dn="h" dr="i"/>
  <left_ear size="150"><stick><SIZE>2 140</SIZE></stick></left_ear>
  <up_ear size=""/>
  <highlight vertical="v" horisontal="h" shift="0 0"/>
  <error_panel pos="68 400" grid="3 2" interval="8 8" ping="0.35"><sprite><ANIMATION frames="1" fps="1"/></sprite><sprite_lock/></error_panel>
  <sunime fntName="numbers" fntColor="FFF2B233" pos="100 290"/>
</ambient>)";

class Ambient : public ::testing::Test {
protected:
    // The settings must be loaded before a gcAmbient loads from the panel, because positions and
    // lengths are taken from the board's origin and size.
    void SetUp() override {
        ASSERT_TRUE(level.load_string(
            gameplay_test::SettingsXml("10 10", "5 5", "26 26", "-4 -4", "692 464").c_str()));
        ASSERT_TRUE(settings.Load(level.document_element()));
        ASSERT_TRUE(panel.load_string(PANEL));
    }
    pugi::xml_document level;
    pugi::xml_document panel;
    gsProcess_Settings settings;
    KES::gDispatcher dispatcher;
};

TEST_F(Ambient, GeometryFollowsTheLevelAndTheCounterNeedsItsFont) {
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    // Without a font library the money counter cannot load, which fails the whole.
    EXPECT_FALSE(ambient.LoadFrom(panel.document_element()));
    EXPECT_FALSE(ambient.counterShown);
    const float w = static_cast<float>(settings.boardSize.x), h = static_cast<float>(settings.boardSize.y);
    EXPECT_FLOAT_EQ(w, 272.0f);  // 2 x 130 + 3 x 4
    // The frame is centred on the board: half of 272 is 136. The origin is cut to a whole number
    // before the half is added, so the expected position has no fraction.
    EXPECT_FLOAT_EQ(ambient.border.frame.transform.position.x,
                    static_cast<float>(static_cast<int>(settings.boardOrigin.x) + 136));
    EXPECT_EQ(ambient.border.blockPicture.hotSpot, KES::HS_UL);
    // The up strip lies along the top edge; the left one runs upward from the bottom-left corner.
    EXPECT_FLOAT_EQ(ambient.upEar.transform.position.y, settings.boardOrigin.y);
    EXPECT_FLOAT_EQ(ambient.upEar.background.height, 0.0f);  // "size" present but empty
    // A strip's width runs along the board's edge and its height is its depth. The left strip is
    // turned by a quarter, so its width is the board's height and the 150 of the panel is its
    // depth.
    EXPECT_FLOAT_EQ(ambient.leftEar.background.width, h);
    EXPECT_FLOAT_EQ(ambient.leftEar.background.height, 150.0f);
    EXPECT_FLOAT_EQ(ambient.leftEar.transform.position.y, settings.boardOrigin.y + h);
    EXPECT_FLOAT_EQ(ambient.leftEar.transform.rotation.z, -std::numbers::pi_v<float> / 2.0f);
    EXPECT_EQ(ambient.leftEar.cellCount, 10);
    EXPECT_EQ(ambient.leftEar.blockSize, 5);
    // The row bar spans the whole board and is one cell high; the column bar spans the board's
    // height in the same way.
    EXPECT_FLOAT_EQ(ambient.highlight.rowBar.width, w);
    EXPECT_FLOAT_EQ(ambient.highlight.rowBar.height, 26.0f);
    EXPECT_FLOAT_EQ(ambient.highlight.columnBar.height, h);
    EXPECT_FLOAT_EQ(ambient.highlight.rowBar.transform->position.x, settings.boardOrigin.x);
    // The errors were read although the load as a whole failed, so the counter comes after them in
    // the loading order.
    EXPECT_EQ(ambient.errors.gridColumns, 3);
}

// The counter's picture is optional: a panel without it shows the bare number, one with it draws
// the picture where its own POS puts it.
TEST_F(Ambient, CounterTakesItsBackgroundWhenThePanelNamesOne) {
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    pugi::xml_document bare;
    ASSERT_TRUE(bare.load_string(R"(<sunime pos="118 290"/>)"));
    // The result is ignored because the counter still has no font; only its background is of
    // interest. The same object loads three documents in turn, so the last check shows that the
    // flag is cleared and not merely false from the start.
    ambient.LoadCounter(bare.document_element());
    EXPECT_FALSE(ambient.counterBackgroundShown);
    pugi::xml_document backed;
    ASSERT_TRUE(backed.load_string(
        R"(<sunime pos="118 290"><background><FILE>pill</FILE><POS>100 290</POS></background></sunime>)"));
    ambient.LoadCounter(backed.document_element());
    EXPECT_TRUE(ambient.counterBackgroundShown);
    EXPECT_EQ(ambient.counterBackground.textureName, "pill");
    EXPECT_FLOAT_EQ(ambient.counterBackground.transform->position.x, 100.0f);
    // The next level's panel without one drops it again.
    ambient.LoadCounter(bare.document_element());
    EXPECT_FALSE(ambient.counterBackgroundShown);
}

// The bars follow the selection within a level; the next level's load takes them down, since
// they stood on the cells of the level before.
TEST_F(Ambient, EveryLevelStartsWithoutTheBars) {
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    // The failed result is expected and ignored: the highlight is loaded before the counter and
    // already listens to the dispatcher.
    ambient.LoadFrom(panel.document_element());
    EXPECT_FALSE(ambient.highlight.shown);
    gcElement cell(GEElement::square, 3, 4);
    cell.transform.position = {settings.boardOrigin.x + 120.0f, settings.boardOrigin.y + 90.0f, 0.0f};
    dispatcher.BroadcastElementType<gcElement, GEElement::Type>(EV_SELECTION_CHANGED, &cell,
                                                                GEElement::square);
    // This has to hold for the last check to mean anything, since bars that were never shown would
    // pass it too.
    ASSERT_TRUE(ambient.highlight.shown);
    ambient.LoadFrom(panel.document_element());
    EXPECT_FALSE(ambient.highlight.shown);
}

TEST_F(Ambient, HighlightWithoutShiftFailsTheLoadBeforeTheErrors) {
    // The document belongs to the fixture object, which googletest builds anew for each test, so
    // the removal does not reach the others.
    panel.document_element().child("highlight").remove_attribute("shift");
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    EXPECT_FALSE(ambient.LoadFrom(panel.document_element()));
    // Zero columns shows that loading stopped at the highlight; with the shift present the same
    // panel gives 3.
    EXPECT_EQ(ambient.errors.gridColumns, 0);
}

TEST_F(Ambient, ErrorsVerbHidesTheDisplayWhileCountingGoesOn) {
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    ambient.LoadFrom(panel.document_element());
    ambient.errors.allowedErrors = 3;
    ambient.OnMessage({"errors", "is_visible", "false"});
    EXPECT_FALSE(ambient.errors.visible);
    gcElement cell(GEElement::cross, 0, 0);
    // The wrong cell arrives while the display is hidden, so the count of 1 proves that visibility
    // affects only what is shown.
    dispatcher.BroadcastElement<gcElement>(EV_CELL_OPENED_WRONG, &cell);
    EXPECT_EQ(ambient.errors.errorCount, 1);
    ambient.OnMessage({"errors", "is_visible"});  // too short: nothing
    EXPECT_FALSE(ambient.errors.visible);
    ambient.OnMessage({"errors", "is_visible", "true"});
    EXPECT_TRUE(ambient.errors.visible);
}

// The strips' depth follows the level's cell size when the document holds a set for it.
TEST_F(Ambient, StripsTakeTheDepthOfTheLevelsCellSize) {
    // The set is for cells of 40 only. Cells of 26 and 30 both fall back to the panel's own 150
    // and empty size, so a near size is not enough; 40 takes 120 and 130.
    pugi::xml_node variant = panel.document_element().append_child("variant");
    variant.append_attribute("cell") = 40;
    variant.append_child("left_ear").append_attribute("size") = 120;
    variant.append_child("up_ear").append_attribute("size") = 130;
    struct Case {
        const char* cell;
        float left, up;
    } const cases[] = {{"26 26", 150.0f, 0.0f}, {"40 40", 120.0f, 130.0f}, {"30 30", 150.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        pugi::xml_document other;
        ASSERT_TRUE(other.load_string(
            gameplay_test::SettingsXml("10 10", "5 5", c.cell, "-4 -4", "692 464").c_str()));
        gsProcess_Settings sized;
        ASSERT_TRUE(sized.Load(other.document_element()));
        gcAmbient ambient(&sized, &dispatcher, nullptr);
        ASSERT_TRUE(ambient.LoadEars(panel.document_element()));
        EXPECT_FLOAT_EQ(ambient.leftEar.background.height, c.left);
        EXPECT_FLOAT_EQ(ambient.upEar.background.height, c.up);
        // The length still comes from each level's board; the set changes only the depth.
        EXPECT_FLOAT_EQ(ambient.leftEar.background.width, static_cast<float>(sized.boardSize.y));
    }
}

}  // namespace
