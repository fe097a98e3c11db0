/*
 * Loads the shipped clue panel, ambient and effect documents through the game's own loaders and
 * compares them with the board sizes of the level layout. LayoutBoardSizes supplies the sizes,
 * ChildForCellSize picks the part meant for one of them, and ExpectPicture and ExpectFont follow
 * the names found there to files and font entries. A board size added to the layout is therefore
 * checked against the documents with no change here.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/ambient_parts.h"
#include "game/gameplay/bonus_effect.h"
#include "game/gameplay/numbers.h"
#include "game/gameplay/process_settings.h"
#include "support/png.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(KES_SOURCE_DIR) / "Resources";

pugi::xml_document Load(const char* file) {
    // If loading fails the caller still gets a document, and pugixml answers lookups in an empty
    // one with null nodes instead of crashing.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((kResources / "data/share/gameplay" / file).c_str())) << file;
    return doc;
}

// A resource id "data/share/gameplay x.png" names a file under Resources.
void ExpectPicture(const std::string& id) {
    const auto blank = id.find(' ');
    // Ends this helper, though not the calling test, before npos could be used as a length or an
    // offset.
    ASSERT_NE(blank, std::string::npos) << id;
    EXPECT_TRUE(std::filesystem::exists(kResources / id.substr(0, blank) / id.substr(blank + 1))) << id;
}

void ExpectFont(const std::string& name) {
    pugi::xml_document fonts;
    ASSERT_TRUE(fonts.load_file((kResources / "data/share/font/fonts.xml").c_str()));
    // Searches the whole tree, so a font is found at whatever depth its name attribute stands.
    EXPECT_TRUE(fonts.find_node([&](pugi::xml_node n) { return name == n.attribute("name").value(); }))
        << name;
}

// The board sizes of the level layout: "board <side> <cell> <ear left> <ear up> <interval left>
// <interval up>" lines of tools/levels/sources/layout.txt, which the level files are made from.
struct BoardSize {
    // side counts cells; the other fields are pixels.
    int side, cell, earLeft, earUp, intervalLeft, intervalUp;
};

std::vector<BoardSize> LayoutBoardSizes() {
    std::ifstream in(std::filesystem::path(KES_SOURCE_DIR) / "tools/levels/sources/layout.txt");
    std::vector<BoardSize> sizes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        BoardSize b{};
        // A line counts if its first word is "board" and six numbers follow. Blank lines, other
        // keys and lines with too few numbers fail one of these reads and are skipped.
        if (words >> key && key == "board" &&
            words >> b.side >> b.cell >> b.earLeft >> b.earUp >> b.intervalLeft >> b.intervalUp)
            sizes.push_back(b);
    }
    return sizes;
}

// Every cell size the levels use has its clue panels, drawn for it: the strip holds the longest
// clue of its boards, and the font and the cross-out picture exist.
TEST(ShippedGameplayDocuments, NumbersPanelsLoadForEveryCellSizeOfTheLevels) {
    const pugi::xml_document doc = Load("numbers.xml");
    const std::vector<BoardSize> sizes = LayoutBoardSizes();
    // A layout file that cannot be read gives an empty list, and the loop below would then pass
    // without having checked a panel.
    ASSERT_GE(sizes.size(), 2u);
    for (const BoardSize& size : sizes) {
        SCOPED_TRACE(size.cell);
        for (const char* side : {"numbersLeft", "numbersUp"}) {
            const bool left = std::string(side) == "numbersLeft";
            gcNumbers panel(left ? 1 : 0);
            ASSERT_TRUE(panel.Load(ChildForCellSize(doc.document_element(), side, size.cell), -4, size.cell,
                                   size.side, 5))
                << side;
            EXPECT_EQ(panel.interval, left ? size.intervalLeft : size.intervalUp) << side;
            // A line of `side` cells has at most (side + 1) / 2 clues.
            EXPECT_LE((size.side + 1) / 2 * panel.interval, left ? size.earLeft : size.earUp) << side;
            ExpectFont(panel.fontName);
            // The narrow font is optional; an empty name means that the panel has none.
            if (!panel.narrowFontName.empty()) ExpectFont(panel.narrowFontName);
            ExpectPicture(panel.crossOut.textureName);
            EXPECT_EQ(panel.crossOut.frameCount, 4);
        }
    }
}

TEST(ShippedGameplayDocuments, PanelAroundTheBoardLoadsEveryPart) {
    const pugi::xml_document doc = Load("ambient.xml");
    const pugi::xml_node root = doc.document_element();
    for (const char* piece : {"ul", "up", "ur", "lt", "mid", "rt", "dl", "dn", "dr"})
        ExpectPicture(root.child("border").attribute(piece).value());
    for (const BoardSize& size : LayoutBoardSizes()) {
        SCOPED_TRACE(size.cell);
        for (const char* ear : {"left_ear", "up_ear"}) {
            const pugi::xml_node element = ChildForCellSize(root, ear, size.cell);
            gsAmbient_Ear strip;
            ASSERT_TRUE(strip.Load(element, -4, size.cell, size.side, 5)) << ear;
            // The length is read straight from the element chosen for this cell size, so a variant
            // with a wrong ear length fails even though it loads.
            EXPECT_EQ(element.attribute("size").as_int(),
                      std::string(ear) == "left_ear" ? size.earLeft : size.earUp);
            for (KES::G_SPRITE* sprite : {&strip.background, &strip.stick, &strip.stickBlock})
                ExpectPicture(sprite->textureName);
        }
    }
    gsAmbient_Highlight highlight;
    ASSERT_TRUE(highlight.Load(root.child("highlight")));
    ExpectPicture(highlight.rowBar.textureName);
    ExpectPicture(highlight.columnBar.textureName);
    gsAmbient_Errors errors;
    ASSERT_TRUE(errors.Load(root.child("error_panel")));
    ExpectPicture(errors.errorSprite.textureName);
    ExpectPicture(errors.lockSprite.textureName);
    ExpectPicture(errors.background.textureName);
    // The error slots and the counter keep to the left column.
    errors.slotWidth = 24;
    errors.slotHeight = 24;
    const KES::KS_VECTOR2 last = errors.SlotPosition(errors.gridColumns * errors.gridRows - 1);
    EXPECT_LT(last.x + 12.0f, 200.0f);
    ExpectFont(root.child("sunime").attribute("fntName").value());
    KES::G_SPRITE counterBack;
    ASSERT_TRUE(counterBack.LoadXml(root.child("sunime").child("background")));
    ExpectPicture(counterBack.textureName);
    KES::KS_POINT counter;
    EXPECT_TRUE(counter.Parse(root.child("sunime").attribute("pos").value()));
}

TEST(ShippedGameplayDocuments, EffectsNameTheirAnimationsAndTheBonusFormatsItsValue) {
    const pugi::xml_document doc = Load("effects.xml");
    const pugi::xml_node root = doc.document_element();
    for (const char* name : {"square", "cross", "hint", "end_level", "money"}) {
        const pugi::xml_node animation = root.child("animations").find_child_by_attribute("name", name);
        ASSERT_TRUE(animation) << name;
        KES::G_ANIMATION loaded;
        EXPECT_TRUE(loaded.LoadXml(animation)) << name;
        ExpectPicture(loaded.textureName);
    }
    ExpectFont(root.child("font_selected").attribute("fntName").value());
    // The cell animations of every other cell size are drawn at that size.
    for (const BoardSize& size : LayoutBoardSizes()) {
        SCOPED_TRACE(size.cell);
        // The cell attribute is compared as text, so a size of 40 looks for "40". The temporary
        // string lives to the end of the statement, long enough for the search.
        const pugi::xml_node variant =
            root.find_child_by_attribute("variant", "cell", std::to_string(size.cell).c_str());
        if (!variant) continue;  // the plain animations serve this size
        for (const char* name : {"square", "cross"}) {
            const pugi::xml_node animation =
                variant.child("animations").find_child_by_attribute("name", name);
            ASSERT_TRUE(animation) << name;
            KES::G_ANIMATION loaded;
            EXPECT_TRUE(loaded.LoadXml(animation)) << name;
            ExpectPicture(loaded.textureName);
            int width = 0, height = 0;
            const std::string id = loaded.textureName;
            const std::filesystem::path file =
                kResources / id.substr(0, id.find(' ')) / id.substr(id.find(' ') + 1);
            ASSERT_TRUE(kes_test::PngSize(file, width, height)) << file;
            // The strip holds four frames side by side and is one cell high: cells of 40 pixels
            // need a picture of 160 by 40.
            EXPECT_EQ(width, 4 * size.cell) << file;
            EXPECT_EQ(height, size.cell) << file;
        }
        ExpectFont(variant.child("font_selected").attribute("fntName").value());
    }

    KES::G_ANIMATION coin;
    GG_EFFECT_BONUS bonus;
    bonus.Load(root.child("bonus_effect"), coin, nullptr, nullptr);
    ExpectPicture(bonus.particles.textureName);
    EXPECT_FLOAT_EQ(bonus.particles.system.areaRadius, 6.0f);
    bonus.SetValue(5);
    EXPECT_EQ(bonus.text, L"+5");
    // These settings are static and so shared with other tests in the process. The defaults are
    // put back so that values from this document do not reach a later test.
    GG_EFFECT_BONUS::settings = GG_EFFECT_BONUS::Settings();
}

}  // namespace
