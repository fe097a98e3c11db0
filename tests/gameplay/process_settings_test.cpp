/*
 * Checks how the process settings turn grid, block and cell sizes into a board layout, and how
 * entries for one cell size replace the plain ones. The layout tests build XML text with
 * SettingsXml, parse it and compare the numbers after Load; a refused document must leave the
 * earlier layout in place. The lookup tests hold plain and sized entries side by side and ask for
 * them under several cell sizes.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "board_fixture.h"
#include "game/gameplay/element.h"
#include "game/gameplay/process_settings.h"

namespace gameplay_test {
namespace {

// The node returned points into doc, so the caller must keep the document alive while using it.
// EXPECT is used because ASSERT cannot leave a function that returns a value.
pugi::xml_node Parse(pugi::xml_document& doc, const std::string& xml) {
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return doc.document_element();
}

struct GeometryCase {
    const char* grid;
    int blocksAcross, blocksDown;
    int width, height;
    float originX, originY;
};

TEST(ProcessSettings, DerivesBlocksBoardAndOrigins) {
    // With 32-pixel cells in blocks of five a block is 160 pixels wide, and 4-pixel gaps lie
    // before, between and after the blocks: two blocks give 2 * 160 + 3 * 4 = 332. The board is
    // centred on (512, 400), hence 512 - 166 = 346 and 400 - 166 = 234.
    const GeometryCase cases[] = {
        {"10 10", 2, 2, 332, 332, 346.0f, 234.0f},
        // A partial block counts as a whole one.
        {"12 10", 3, 2, 3 * 160 + 4 * 4, 332, 512.0f - 248.0f, 234.0f},
        {"5 20", 1, 4, 168, 4 * 160 + 5 * 4, 512.0f - 84.0f, 400.0f - 330.0f},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.grid);
        pugi::xml_document doc;
        gsProcess_Settings s;
        ASSERT_TRUE(s.Load(Parse(doc, SettingsXml(c.grid))));
        EXPECT_EQ(s.blockCount, KES::KS_POINT(c.blocksAcross, c.blocksDown));
        EXPECT_EQ(s.boardSize, KES::KS_POINT(c.width, c.height));
        EXPECT_FLOAT_EQ(s.boardOrigin.x, c.originX);
        EXPECT_FLOAT_EQ(s.boardOrigin.y, c.originY);
        EXPECT_FLOAT_EQ(s.cellOrigin.x, c.originX + 4.0f);
        EXPECT_FLOAT_EQ(s.cellOrigin.y, c.originY + 4.0f);
    }
}

TEST(ProcessSettings, RefusesMissingOrImpossibleValuesKeepingTheLastLayout) {
    pugi::xml_document good;
    gsProcess_Settings s;
    // One settings object takes the bad documents in turn, so this 332 by 332 board has to survive
    // each refusal.
    ASSERT_TRUE(s.Load(Parse(good, SettingsXml("10 10"))));
    const std::string bad[] = {
        "<settings elSize='32 32' grid='10 10' block='5 5' shiftBlock='-4 -4' position='512 400'>"
        "<block/><selection_yes/><selection_no/></settings>",  // no bonuses
        "<settings elSize='32 32' grid='10 10' block='5 5' shiftBlock='-4 -4' position='512 400' bonuses='1'>"
        "<block/><selection_yes/></settings>",  // no selection_no
        SettingsXml("15"),                      // a grid needs two numbers
        SettingsXml("0 10"),                    // no columns
        SettingsXml("10 10", "5 5", "0 32"),    // a cell width of 0 would divide by zero
        SettingsXml("10 10", "-5 5"),
        SettingsXml("10 10", "5 5", "32 32", "-4 -4", "512 400", "-1"),
    };
    for (const std::string& xml : bad) {
        SCOPED_TRACE(xml);
        pugi::xml_document doc;
        EXPECT_FALSE(s.Load(Parse(doc, xml)));
        EXPECT_EQ(s.boardSize, KES::KS_POINT(332, 332));
    }
    EXPECT_FALSE(s.Load(pugi::xml_node()));
}

TEST(ProcessSettings, ToolNames) {
    EXPECT_EQ(GEElement::FromString("cross"), GEElement::cross);
    EXPECT_EQ(GEElement::FromString("square"), GEElement::square);
    // Names are matched with their case, and text that matches neither name gives square.
    EXPECT_EQ(GEElement::FromString(""), GEElement::square);
    EXPECT_EQ(GEElement::FromString("Cross"), GEElement::square);
}

// Documents drawn for one cell size hold a "variant" per other size; a part the variant lacks
// comes from the plain document.
TEST(ProcessSettings, ChildForCellSizeTakesTheVariantOfThatSizeElseThePlainChild) {
    pugi::xml_document doc;
    const pugi::xml_node root = Parse(doc,
                                      "<doc><a id='plain'/><variant cell='40'><a id='forty'/></variant>"
                                      "<variant cell='56'><b id='fifty-six'/></variant></doc>");
    struct Case {
        const char* name;
        int cell;
        const char* id;  // "" for none
    } const cases[] = {{"a", 26, "plain"},     {"a", 40, "forty"}, {"a", 56, "plain"},
                       {"b", 56, "fifty-six"}, {"b", 26, ""},      {"c", 40, ""}};
    // A missing child is a null node, whose attribute reads as "", so "not found" compares like an
    // id. The variant for 56 has no "a", so the plain one is returned there.
    for (const Case& c : cases)
        EXPECT_STREQ(ChildForCellSize(root, c.name, c.cell).attribute("id").as_string(), c.id)
            << c.name << " " << c.cell;
}

TEST(ProcessSettings, AnimationsAndSelectionStyleOfTheBoardsCellSizeStandInForThePlainOnes) {
    gsProcess_Settings settings;
    settings.animations["square"].textureName = "plain square";
    settings.animations["cross"].textureName = "plain cross";
    settings.sizedAnimations[40]["square"].textureName = "square 40";
    settings.fontSelected.fontName = "small";
    settings.sizedFontSelected[40].fontName = "large";
    struct Case {
        int cell;
        const char* square;
        const char* cross;
        const char* font;
    } const cases[] = {{26, "plain square", "plain cross", "small"},
                       {40, "square 40", "plain cross", "large"}};
    // The cell size changes between lookups with nothing loaded again, so the choice is made at
    // lookup time. At 40 the square is the sized one, while cross, which has no sized entry, falls
    // back to the plain one.
    for (const Case& c : cases) {
        settings.cellSize = {c.cell, c.cell};
        ASSERT_NE(settings.FindAnimation("square"), nullptr);
        EXPECT_EQ(settings.FindAnimation("square")->textureName, c.square);
        EXPECT_EQ(settings.FindAnimation("cross")->textureName, c.cross);
        EXPECT_EQ(settings.FindAnimation("hint"), nullptr);
        EXPECT_EQ(settings.FontSelected().fontName, c.font);
    }
}

}  // namespace
}  // namespace gameplay_test
