#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/graphics/letter_font.h"

namespace {

using KES::KC_LETTER_FONT;

// A 128 by 64 page, line height 20: "A" 11 wide, "V" 9, "i" 5, "?" 8, "-" moving the pen back
// by 3, "z" with no advance.
const char* const LETTERS = R"(<font>
  <common lineHeight="20" base="15" scaleW="128" scaleH="64"/>
  <chars>
    <char id="65" x="0" y="0" width="10" height="12" xoffset="1" yoffset="3" xadvance="11"/>
    <char id="86" x="16" y="0" width="10" height="12" xoffset="-1" yoffset="3" xadvance="9"/>
    <char id="105" x="32" y="32" width="4" height="14" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="63" x="48" y="0" width="8" height="12" xoffset="1" yoffset="3" xadvance="8"/>
    <char id="45" x="64" y="0" width="6" height="2" xoffset="0" yoffset="9" xadvance="-3"/>
    <char id="122" x="80" y="0" width="6" height="8" xoffset="0" yoffset="7" xadvance="0"/>
  </chars>
</font>)";

KES::KS_TEXTURE g_Page{0, 128, 64};

class LetterFont : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.load_string(LETTERS)); }

    KC_LETTER_FONT& Font() {
        if (!font) font = std::make_unique<KC_LETTER_FONT>(doc.child("font"), &g_Page, 60);
        return *font;
    }

    // "x,y" of every glyph placed for the text at (0, 0), with the glyph's id.
    std::vector<std::string> Places(std::wstring_view text, int x = 0, int y = 0) {
        std::vector<std::string> out;
        for (const auto& p : Font().Layout(x, y, text))
            out.push_back(std::string(1, static_cast<char>(p.glyph->id)) + "@" +
                          std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
        return out;
    }

    pugi::xml_document doc;
    std::unique_ptr<KC_LETTER_FONT> font;
};

using Strings = std::vector<std::string>;

TEST_F(LetterFont, ReadsGlyphRectanglesFromTheGivenTexture) {
    KC_LETTER_FONT& f = Font();
    EXPECT_EQ(f.glyphCount, 6);
    EXPECT_EQ(f.lineHeight, 20);
    EXPECT_EQ(f.sideMargin, 20);
    EXPECT_EQ(f.hotSpot, KES::HS_UL);
    EXPECT_EQ(f.characterSpacing, 0);
    EXPECT_EQ(f.lineSpacing, 0);
    EXPECT_FLOAT_EQ(f.textureWidth, 128.0f);
    const KES::KS_LETTER* i = f.FindGlyph('i');
    ASSERT_NE(i, nullptr);
    EXPECT_FLOAT_EQ(i->left, 0.25f);
    EXPECT_FLOAT_EQ(i->top, 0.5f);
    EXPECT_FLOAT_EQ(i->right, 36.0f / 128.0f);
    EXPECT_FLOAT_EQ(i->bottom, 46.0f / 64.0f);
    ASSERT_NE(f.sprite, nullptr);
    ASSERT_NE(f.sprite->transform, nullptr);
}

TEST_F(LetterFont, ALaterRecordOfTheSameCharacterReplacesTheEarlier) {
    ASSERT_TRUE(
        doc.load_string("<font><common lineHeight='9'/><chars><char id='65' xadvance='11'/><char id='65' "
                        "xadvance='99'/></chars></font>"));
    EXPECT_EQ(Font().GetAdvance('A'), 99);
    EXPECT_EQ(Font().glyphCount, 2);
}

TEST_F(LetterFont, MissingCharactersShowAsQuestionMarksButMeasureNothing) {
    KC_LETTER_FONT& f = Font();
    EXPECT_EQ(f.FindGlyph(0x416), f.FindGlyph('?'));
    EXPECT_EQ(f.GetAdvance(0x416), 0);
    EXPECT_EQ(f.GetLineWidth(L"A\u0416V"), 20);
    // Drawn: "?" in its place with its own advance.
    EXPECT_EQ(Places(L"A\u0416V"), (Strings{"A@1,3", "?@12,3", "V@18,3"}));
    EXPECT_EQ(f.DrawChar(0x416, 0, 0), 8);
}

TEST_F(LetterFont, LineWidthStopsAtTheFirstLineFeedAndSkipsNonPositiveAdvances) {
    KC_LETTER_FONT& f = Font();
    const struct {
        const wchar_t* text;
        int width;
    } cases[] = {
        {L"AV", 20}, {L"A\nVVV", 11}, {L"\nAV", 0}, {L"A-", 11}, {L"Az", 11}, {L"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(f.GetLineWidth(c.text), c.width) << static_cast<int>(c.text[0]);
    f.characterSpacing = 2;
    EXPECT_EQ(f.GetLineWidth(L"AV"), 24);
}

TEST_F(LetterFont, ANegativeAdvanceMovesThePenBack) {
    EXPECT_EQ(Places(L"A-V"), (Strings{"A@1,3", "-@11,9", "V@7,3"}));
    EXPECT_EQ(Places(L"zV"), (Strings{"z@0,7", "V@-1,3"}));
}

TEST_F(LetterFont, TwoCentredLinesStartHalfTheirHeightUp) {
    KC_LETTER_FONT& f = Font();
    f.hotSpot = KES::HS_MID;
    EXPECT_EQ(Places(L"AV\nA", 100, 50), (Strings{"A@91,33", "V@100,33", "A@96,53"}));
    EXPECT_EQ(f.GetAlignOffsetY(L"AV\nA"), -20);
}

TEST_F(LetterFont, AnchorsAlignEachLineAndTheBlock) {
    KC_LETTER_FONT& f = Font();
    // Lines 20 and 11 wide; two lines make 40.
    const struct {
        int hotSpot, x1, x2, y;
    } cases[] = {
        {KES::HS_UL, 0, 0, 0},
        {KES::HS_MU, -10, -5, 0},
        {KES::HS_UR, -20, -11, 0},
        {KES::HS_ML, 0, 0, -20},
        {KES::HS_MID, -10, -5, -20},
        {KES::HS_MR, -20, -11, -20},
        {KES::HS_DL, 0, 0, -40},
        {KES::HS_MD, -10, -5, -40},
        {KES::HS_DR, -20, -11, -40},
        {9, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        f.hotSpot = static_cast<KES::KE_HOT_SPOT>(c.hotSpot);
        EXPECT_EQ(f.GetAlignOffsetX(L"AV\nA"), c.x1) << c.hotSpot;
        EXPECT_EQ(f.GetAlignOffsetX(L"A"), c.x2) << c.hotSpot;
        EXPECT_EQ(f.GetAlignOffsetY(L"AV\nA"), c.y) << c.hotSpot;
        const auto places = f.Layout(0, 0, L"AV\nA");
        ASSERT_EQ(places.size(), 3u);
        EXPECT_EQ(places[2].x, static_cast<float>(c.x2 + 1)) << c.hotSpot;
        EXPECT_EQ(places[2].y, static_cast<float>(c.y + 20 + 3)) << c.hotSpot;
    }
}

TEST_F(LetterFont, SpacingAndScaleStretchAdvancesNotOffsets) {
    KC_LETTER_FONT& f = Font();
    f.characterSpacing = 2;
    f.lineSpacing = 5;
    EXPECT_EQ(Places(L"AV\ni"), (Strings{"A@1,3", "V@12,3", "i@0,26"}));
    f.characterSpacing = 0;
    f.lineSpacing = 0;
    f.sprite->transform->scale.x = 2.0f;
    f.sprite->transform->scale.y = 2.0f;
    EXPECT_EQ(Places(L"AV"), (Strings{"A@1,6", "V@21,6"}));
    EXPECT_EQ(f.GetLineWidth(L"AV"), 40);
    // The pen keeps its fraction: 16.5 + 16.5 puts "i" at 33.
    f.sprite->transform->scale = {1.5f, 1.0f, 1.0f};
    EXPECT_EQ(Places(L"AAi"), (Strings{"A@1,3", "A@17,3", "i@33,1"}));
}

TEST_F(LetterFont, FormattedDrawingUsesItsOwnBuffer) {
    KC_LETTER_FONT& f = Font();
    EXPECT_EQ(f.DrawFormat(0, 0, L""), 0);
    EXPECT_EQ(f.DrawFormat(0, 0, L"%s", L""), 0);
    f.hotSpot = KES::HS_ML;
    EXPECT_EQ(f.DrawFormat(3.7f, 4.2f, L"%i\n%s", 42, L"A"), -20);
    EXPECT_STREQ(f.Buffer(), L"42\nA");
    // A text longer than the buffer is drawn as far as it was written.
    const std::wstring longText(700, L'A');
    f.hotSpot = KES::HS_UL;
    EXPECT_EQ(f.DrawFormat(0, 0, L"%s", longText.c_str()), 0);
    EXPECT_EQ(std::wstring(f.Buffer()), std::wstring(KC_LETTER_FONT::BUFFER_CAPACITY - 1, L'A'));
}

TEST_F(LetterFont, ADescriptionWithoutGlyphsDrawsAndMeasuresNothing) {
    ASSERT_TRUE(doc.load_string("<font><common lineHeight='20'/><chars/></font>"));
    KC_LETTER_FONT& f = Font();
    EXPECT_EQ(f.glyphCount, 0);
    EXPECT_EQ(f.sideMargin, 0);
    EXPECT_EQ(f.FindGlyph('A'), nullptr);
    EXPECT_EQ(f.GetLineWidth(L"AV"), 0);
    EXPECT_EQ(f.DrawChar('A', 0, 0), 0);
    EXPECT_TRUE(f.Layout(0, 0, L"AV").empty());

    // A texture without a size: the rectangles cannot be mapped.
    KES::KS_TEXTURE empty{0, 0, 0};
    ASSERT_TRUE(doc.load_string(LETTERS));
    KC_LETTER_FONT sizeless(doc.child("font"), &empty, 60);
    EXPECT_EQ(sizeless.FindGlyph('A'), nullptr);
    EXPECT_EQ(sizeless.Load(doc.child("font"), &g_Page), 1);
    EXPECT_EQ(sizeless.sideMargin, 20);
}

}  // namespace
