#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>

#include "engine/graphics/font.h"
#include "engine/platform/render.h"
#include "game/gameplay/numbers.h"

namespace {

constexpr const char* PANEL =
    "<numbersUp font='numbers' font_color='FFFFCC00' font_cross='80102030' interval='20' shift_first='13 6'>"
    "<SIZE>10 10</SIZE><POS>1 2</POS><ANIMATION frames='1' fps='1'/></numbersUp>";

// Lines of bundles with the given lengths; the test owns the bundles.
class Lines {
public:
    explicit Lines(const std::vector<std::vector<int>>& lengths) {
        for (const auto& line : lengths) {
            lines.emplace_back();
            for (int length : line) {
                owned.push_back(std::make_unique<gsProcess_Bundle>());
                owned.back()->length = length;
                lines.back().push_back(owned.back().get());
            }
        }
    }
    std::vector<gcBundleLine> lines;
    std::vector<std::unique_ptr<gsProcess_Bundle>> owned;
};

gcNumbers::Place PlaceOf(const std::vector<gcNumbers::Place>& places, int line, int index) {
    for (const auto& p : places)
        if (p.line == line && p.index == index) return p;
    ADD_FAILURE() << "no place for " << line << "/" << index;
    return {};
}

TEST(Numbers, UpperPanelColumnsStepWithTheCellsAcrossBlocks) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(PANEL));
    gcNumbers up(0);
    ASSERT_TRUE(up.Load(doc.document_element(), -4, 32, 10, 5));
    up.SetOrigin(100.7f, 200.0f);
    Lines lines(std::vector<std::vector<int>>(10, {1}));
    up.Layout(&lines.lines);
    const auto places = up.Places();
    ASSERT_EQ(places.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto p = PlaceOf(places, i, 0);
        // Truncated origin, then the block gaps the cells have too.
        EXPECT_EQ(p.x, 100 + 13 + 32 * i + (i < 5 ? 4 : 8)) << i;
        EXPECT_EQ(p.y, 200 - 6);
        // The mark stands at the template's own place offset by the number's.
        EXPECT_FLOAT_EQ(lines.lines[static_cast<std::size_t>(i)][0]->crossOut.transform->position.x,
                        1.0f + static_cast<float>(p.x));
        EXPECT_FLOAT_EQ(lines.lines[static_cast<std::size_t>(i)][0]->crossOut.transform->position.y,
                        2.0f + 194.0f);
    }
}

TEST(Numbers, LeftPanelLastClueNearestTheBoard) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(PANEL));
    gcNumbers left(1);
    ASSERT_TRUE(left.Load(doc.document_element(), -4, 26, 2, 5));
    left.SetOrigin(300.0f, 100.0f);
    Lines lines({{3, 1, 2}, {0}});
    left.Layout(&lines.lines);
    const auto places = left.Places();
    ASSERT_EQ(places.size(), 4u);
    // Row 0: first shift y 6 below its top edge after the first block's gap of 4.
    EXPECT_EQ(PlaceOf(places, 0, 2).x, 300 - 13);
    EXPECT_EQ(PlaceOf(places, 0, 1).x, 300 - 13 - 20);
    EXPECT_EQ(PlaceOf(places, 0, 0).x, 300 - 13 - 40);
    EXPECT_EQ(PlaceOf(places, 0, 0).y, 100 + 6 + 4);
    EXPECT_EQ(PlaceOf(places, 1, 0).y, 100 + 6 + 4 + 26);
    EXPECT_EQ(PlaceOf(places, 1, 0).x, 300 - 13);
}

TEST(Numbers, CrossedOutNumbersTakeTheCrossColourUntilTakenBack) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(PANEL));
    gcNumbers up(0);
    ASSERT_TRUE(up.Load(doc.document_element(), 0, 26, 1, 0));
    Lines lines({{2, 2}});
    up.Layout(&lines.lines);
    gsProcess_Bundle& bundle = *lines.lines[0][1];
    EXPECT_EQ(up.ColorOf(bundle).ToU32(), 0xFFFFCC00u);
    bundle.crossedOut = 1;
    EXPECT_EQ(up.ColorOf(bundle).ToU32(), 0x80102030u);
    EXPECT_EQ(up.ColorOf(*lines.lines[0][0]).ToU32(), 0xFFFFCC00u);
    bundle.crossedOut = 0;
    EXPECT_EQ(up.ColorOf(bundle).ToU32(), 0xFFFFCC00u);
}

TEST(Numbers, LoadStopsAtTheFirstMissingAttribute) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<numbersLeft font='numbers' font_color='FF000000' font_cross='FFFFFFFF'/>"));
    gcNumbers left(1);
    EXPECT_FALSE(left.Load(doc.document_element(), -4, 26, 10, 5));
    // What was read before the gap keeps its new value.
    EXPECT_EQ(left.fontName, "numbers");
    EXPECT_EQ(left.numberColor.ToU32(), 0xFF000000u);
    EXPECT_EQ(left.interval, 10);
    EXPECT_FALSE(left.Load(pugi::xml_node(), 0, 0, 0, 0));
}

TEST(Numbers, NoLinesNoPlacesAndABlockSizeOfZeroNeverShifts) {
    gcNumbers up(0);
    EXPECT_TRUE(up.Places().empty());
    up.cellSize = 10;
    up.lineCount = 3;
    up.blockShift = -4;
    Lines lines({{1}, {1}, {1}});
    up.Layout(&lines.lines);
    const auto places = up.Places();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[2].x, 20);
}

// A font whose digits are `advance` pixels wide each (10 unless told).
std::unique_ptr<KCFont> TenPixelDigits(const KES::KS_TEXTURE& texture, int advance = 10) {
    std::string xml = "<font><common lineHeight='16' base='12' scaleW='128' scaleH='128'/><chars>";
    for (int digit = 0; digit <= 9; ++digit)
        xml += "<char id='" + std::to_string('0' + digit) + "' x='" + std::to_string(advance * digit) +
               "' y='0' width='" + std::to_string(advance - 1) +
               "' height='12' xoffset='0' yoffset='2' xadvance='" + std::to_string(advance) + "'/>";
    xml += "</chars></font>";
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    auto font = std::make_unique<KCFont>();
    EXPECT_TRUE(font->Load(&doc, &texture, 16));
    return font;
}

// Row numbers wider than the interval take their width plus the gap, so "1 12" never reads "112";
// the nearest number keeps the right edge of its interval, and numbers that fit keep the interval.
TEST(Numbers, RowNumbersWiderThanTheIntervalTakeTheirWidthPlusTheGap) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<numbersLeft font='numbers' font_color='FF000000' font_cross='FFFFFFFF' interval='16' gap='6' "
        "shift_first='12 13'><SIZE>12 16</SIZE><POS>0 0</POS><ANIMATION frames='1' fps='1'/></numbersLeft>"));
    struct Case {
        std::vector<int> clues;
        std::vector<int> withFont;     // centres, from the first clue to the last
        std::vector<int> withoutFont;  // the plain interval
    } const cases[] = {
        // Interval edge at 100 - 12 + 8 = 96; a one-digit slot is 16, a two-digit one 20 + 6.
        {{1, 12}, {62, 83}, {72, 88}},
        {{4, 10, 4}, {46, 67, 88}, {56, 72, 88}},
        {{3, 1, 2}, {56, 72, 88}, {56, 72, 88}},
        {{10}, {83}, {88}},
    };
    KES::KS_TEXTURE texture;
    const std::unique_ptr<KCFont> font = TenPixelDigits(texture);
    for (const Case& c : cases) {
        gcNumbers left(1);
        ASSERT_TRUE(left.Load(doc.document_element(), -4, 26, 1, 5));
        left.SetOrigin(100.0f, 50.0f);
        Lines lines({c.clues});
        left.Layout(&lines.lines);
        for (const bool withFont : {false, true}) {
            left.SetFont(withFont ? font.get() : nullptr);
            const auto places = left.Places();
            ASSERT_EQ(places.size(), c.clues.size());
            const std::vector<int>& expected = withFont ? c.withFont : c.withoutFont;
            for (std::size_t i = 0; i < c.clues.size(); ++i) {
                const auto p = PlaceOf(places, 0, static_cast<int>(i));
                EXPECT_EQ(p.x, expected[i]) << c.clues[i] << (withFont ? " with the font" : " without it");
                // The mark moves with its number and, with the font, spans it.
                const KES::KS_TRANSFORM3& mark = *lines.lines[0][i]->crossOut.transform;
                EXPECT_FLOAT_EQ(mark.position.x, static_cast<float>(p.x));
                if (withFont) {
                    EXPECT_FLOAT_EQ(mark.scale.x, static_cast<float>(std::to_string(c.clues[i]).size()));
                }
            }
        }
    }
}

// Column numbers have no room to widen: one whose width and the gap exceed its cell is drawn in
// the narrow font, when the panel names one, and its mark spans it there.
TEST(Numbers, ColumnNumbersTooWideForTheirCellTakeTheNarrowFont) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<numbersUp font='numbers' font_narrow='numbers_small' font_color='FF000000' font_cross='FFFFFFFF' "
        "interval='16' gap='6' shift_first='12 12'><SIZE>10 16</SIZE><POS>0 0</POS><ANIMATION frames='1' "
        "fps='1'/></numbersUp>"));
    KES::KS_TEXTURE texture;
    const std::unique_ptr<KCFont> font = TenPixelDigits(texture);
    const std::unique_ptr<KCFont> narrow = TenPixelDigits(texture, 7);
    gcNumbers up(0);
    ASSERT_TRUE(up.Load(doc.document_element(), 0, 24, 2, 0));
    EXPECT_EQ(up.narrowFontName, "numbers_small");
    Lines lines({{12, 5}, {9}});
    up.Layout(&lines.lines);
    up.SetFont(font.get(), narrow.get());
    // 10 + 6 fits a 24-pixel column; 20 + 6 does not.
    EXPECT_EQ(up.FontFor(5), font.get());
    EXPECT_EQ(up.FontFor(9), font.get());
    EXPECT_EQ(up.FontFor(12), narrow.get());
    EXPECT_FLOAT_EQ(lines.lines[0][0]->crossOut.transform->scale.x, 14.0f / 10.0f);
    EXPECT_FLOAT_EQ(lines.lines[0][1]->crossOut.transform->scale.x, 1.0f);
    // Without a narrow font the main one draws every number.
    up.SetFont(font.get());
    EXPECT_EQ(up.FontFor(12), font.get());
    EXPECT_FLOAT_EQ(lines.lines[0][0]->crossOut.transform->scale.x, 2.0f);
    // Row numbers widen their slots instead.
    gcNumbers left(1);
    ASSERT_TRUE(left.Load(doc.document_element(), 0, 24, 2, 0));
    left.SetFont(font.get(), narrow.get());
    EXPECT_EQ(left.FontFor(12), font.get());
}

}  // namespace
