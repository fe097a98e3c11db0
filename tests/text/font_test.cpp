#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/graphics/font.h"
#include "engine/graphics/letter_font.h"
#include "engine/graphics/text_layout.h"
#include "engine/platform/localization.h"
#include "png_writer.h"
#include "text_fixture.h"

namespace {

using KES::KS_VERTEX3;

const std::string SMALL_FONT = std::string(KES_TEST_DATA_DIR) + "/fonts/small_font.xml";

KES::KS_TEXTURE g_Page{0, 128, 64};

class SmallFont : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc.load_file(SMALL_FONT.c_str()));
        ASSERT_TRUE(font.Load(&doc, &g_Page, 16));
    }

    // The top-left corner of quad i of the last layout.
    std::pair<float, float> Corner(int quad) const {
        const KS_VERTEX3& v = font.Vertices()[quad * 4];
        return {v.x, v.y};
    }

    pugi::xml_document doc;
    KCFont font;
};

TEST_F(SmallFont, ReadsTheDescription) {
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.name, "Small Test");
    EXPECT_EQ(font.lineHeight, 20);
    EXPECT_EQ(font.base, 15);
    EXPECT_EQ(font.scaleWidth, 128);
    EXPECT_EQ(font.scaleHeight, 64);
    EXPECT_EQ(font.texture, &g_Page);
    EXPECT_EQ(font.GlyphCount(), 5u);
    EXPECT_EQ(font.ReservedGlyphs(), 16);

    // The first description of "A" stands; the later one is ignored.
    const KCFontChar* a = font.FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->xadvance, 11);
    EXPECT_FLOAT_EQ(a->right, 10.0f / 128.0f);
    const KCFontChar* i = font.FindGlyph('i');
    ASSERT_NE(i, nullptr);
    EXPECT_FLOAT_EQ(i->left, 0.25f);
    EXPECT_FLOAT_EQ(i->top, 0.5f);
    EXPECT_FLOAT_EQ(i->right, 36.0f / 128.0f);
    EXPECT_FLOAT_EQ(i->bottom, 46.0f / 64.0f);
    EXPECT_EQ(font.FindGlyph('V')->xoffset, -1);

    // Kerning belongs to the second character of a pair; a pair whose second character the font
    // lacks makes no glyph.
    EXPECT_EQ(font.FindGlyph('V')->Kerning('A'), -2);
    EXPECT_EQ(font.FindGlyph('A')->Kerning('V'), -1);
    EXPECT_EQ(font.FindGlyph('A')->Kerning('i'), 0);
    EXPECT_EQ(font.FindGlyph(0x416), nullptr);
}

TEST_F(SmallFont, AKerningPairPullsTheSecondGlyphCloser) {
    font.hotSpot = KES::HS_UL;
    ASSERT_EQ(font.Layout(L"AV"), 2);
    EXPECT_EQ(Corner(0), std::make_pair(1.0f, 3.0f));
    // Advance of A (11), kerning -2, x offset of V -1.
    EXPECT_EQ(Corner(1), std::make_pair(8.0f, 3.0f));
    ASSERT_EQ(font.Layout(L"iV"), 2);
    EXPECT_EQ(Corner(1).first, 4.0f);  // no pair: advance 5 and offset -1 only
}

TEST_F(SmallFont, KerningMovesThePenForTheRestOfTheLine) {
    font.hotSpot = KES::HS_UL;
    // "AVi": the pen stands at 0, then 11 - 2 = 9 for V, then 9 + 9 = 18 for i; the i keeps its
    // distance to the V, so no gap opens after the pair.
    ASSERT_EQ(font.Layout(L"AVi"), 3);
    EXPECT_EQ(Corner(0).first, 1.0f);
    EXPECT_EQ(Corner(1).first, 8.0f);
    EXPECT_EQ(Corner(2).first, 18.0f);
    EXPECT_EQ(font.GetLineWidth(L"AVi"), 23);
    // Two pairs in a row add up: V -> A is -1 on top of A -> V.
    ASSERT_EQ(font.Layout(L"AVA"), 3);
    EXPECT_EQ(Corner(2).first, 11.0f - 2.0f + 9.0f - 1.0f + 1.0f);
    EXPECT_EQ(font.GetLineWidth(L"AVA"), 11 - 2 + 9 - 1 + 11);
    // The measured width is what the pen travels, so a right-aligned line ends at its point.
    font.hotSpot = KES::HS_UR;
    ASSERT_EQ(font.Layout(L"AVi"), 3);
    EXPECT_EQ(Corner(2).first + 5.0f, 0.0f);  // i's advance (5) ends at x = 0
}

TEST_F(SmallFont, QuadsCarryTheGlyphRectangleAndTheColour) {
    font.hotSpot = KES::HS_UL;
    font.color = KES::KS_COLOR32(0x80FF2010);
    ASSERT_EQ(font.Layout(L"i"), 1);
    const KS_VERTEX3* v = font.Vertices();
    const float xs[4] = {0, 4, 4, 0}, ys[4] = {1, 1, 15, 15};
    const float us[4] = {0.25f, 36.0f / 128, 36.0f / 128, 0.25f},
                vs[4] = {0.5f, 0.5f, 46.0f / 64, 46.0f / 64};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
        EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
        EXPECT_FLOAT_EQ(v[k].z, 0.0f) << k;
        EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
        EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
        EXPECT_EQ(v[k].color, 0x80FF2010u) << k;
    }
    const std::uint16_t quad1[6] = {4, 5, 6, 4, 6, 7};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(font.Indices()[6 + k], quad1[k]);
}

TEST_F(SmallFont, EveryAnchorAlignsEachLineOnItsOwnWidthAndTheBlockAsAWhole) {
    // "AV" is 18 wide (advances 11 and 9, kerning -2), "A" 11; two lines of 20 make a block 40 high.
    const struct {
        KES::KE_HOT_SPOT hotSpot;
        float line1X, line2X, topY;
    } cases[] = {
        {KES::HS_UL, 0, 0, 0},       {KES::HS_MU, -9, -5, 0},
        {KES::HS_UR, -18, -11, 0},   {KES::HS_ML, 0, 0, -20},
        {KES::HS_MID, -9, -5, -20},  {KES::HS_MR, -18, -11, -20},
        {KES::HS_DL, 0, 0, -40},     {KES::HS_MD, -9, -5, -40},
        {KES::HS_DR, -18, -11, -40}, {static_cast<KES::KE_HOT_SPOT>(9), 0, 0, 0},
    };
    for (const auto& c : cases) {
        font.hotSpot = c.hotSpot;
        ASSERT_EQ(font.Layout(L"AV\nA"), 3) << c.hotSpot;
        EXPECT_EQ(Corner(0), std::make_pair(c.line1X + 1, c.topY + 3)) << c.hotSpot;
        // Line two starts afresh: no kerning carried over from the V that ended line one.
        EXPECT_EQ(Corner(2), std::make_pair(c.line2X + 1, c.topY + 20 + 3)) << c.hotSpot;
        EXPECT_EQ(font.GetAlignOffsetY(L"AV\nA"), static_cast<int>(c.topY)) << c.hotSpot;
    }
}

TEST_F(SmallFont, ThreeCentredLinesStartThirtyPixelsUp) {
    font.hotSpot = KES::HS_MID;
    ASSERT_EQ(font.Layout(L"AV\nA\ni"), 4);
    EXPECT_EQ(Corner(0), std::make_pair(-8.0f, -27.0f));
    EXPECT_EQ(Corner(2), std::make_pair(-4.0f, -7.0f));
    EXPECT_EQ(Corner(3), std::make_pair(-2.0f, 11.0f));
}

TEST_F(SmallFont, ACharacterWithoutAGlyphLeavesNoGapAndNoQuad) {
    font.hotSpot = KES::HS_UL;
    ASSERT_EQ(font.Layout(L"A\u0416V"), 2);
    EXPECT_EQ(Corner(1), std::make_pair(8.0f, 3.0f));  // as in "AV", kerning included
    EXPECT_EQ(font.Layout(L"\u0416\u0417"), 0);
    EXPECT_EQ(font.Layout(L""), 0);
}

TEST_F(SmallFont, LineWidthIsTheAdvancesAndKerningOfTheFirstLine) {
    EXPECT_EQ(font.GetLineWidth(L"AV\nAAAA"), 18);
    EXPECT_EQ(font.GetLineWidth(L"A\u0416V"), 18);
    EXPECT_EQ(font.GetLineWidth(L"\nAV"), 0);
    EXPECT_EQ(font.GetLineWidth(L"A V"), 25);
    KCFont empty;
    EXPECT_EQ(empty.GetLineWidth(L"AV"), 0);
    EXPECT_EQ(empty.GetAlignOffsetY(L"AV\nA"), 0);
}

TEST_F(SmallFont, GlyphSlotsStayWithinSixteenBitIndices) {
    font.ReserveGlyphs(100000);
    EXPECT_EQ(font.ReservedGlyphs(), KCFont::MAX_GLYPH_SLOTS);
    EXPECT_EQ(font.Indices()[KCFont::MAX_GLYPH_SLOTS * 6 + 2], 65534);
    font.ReserveGlyphs(-3);
    EXPECT_EQ(font.ReservedGlyphs(), 0);
    // Layout makes room for a text longer than the slots.
    EXPECT_EQ(font.Layout(std::wstring(40, L'A')), 40);
    EXPECT_GE(font.ReservedGlyphs(), 40);
}

TEST_F(SmallFont, ReloadingStartsFromWhite) {
    font.color = KES::KS_COLOR32(0xFF000000);
    font.hotSpot = KES::HS_DR;
    ASSERT_TRUE(font.Load(&doc, &g_Page, 4));
    EXPECT_EQ(font.color.ToU32(), 0xFFFFFFFFu);
    EXPECT_EQ(font.hotSpot, KES::HS_MID);
    EXPECT_EQ(font.GlyphCount(), 5u);
}

TEST(FontLoad, RefusesWhatItCannotDraw) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<font><common lineHeight='20' scaleW='0' scaleH='64'/><chars><char id='65' x='1' "
                        "width='2'/></chars></font>"));
    KCFont font;
    EXPECT_FALSE(font.Load(nullptr, &g_Page, 4));
    EXPECT_FALSE(font.Load(&doc, nullptr, 4));
    EXPECT_FALSE(font.Load(&doc, &g_Page, 4));  // no page size to map the glyphs into
    EXPECT_FALSE(font.IsLoaded());
}

// A font of two glyphs and one kerning pair, with one number of its "common", first "char" or
// "kerning" element replaced.
std::string FontWith(const std::string& element, const std::string& attribute, const std::string& value) {
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    auto write = [&](const std::string& name, Attributes attributes) {
        std::string s = "<" + name;
        for (auto& [key, v] : attributes)
            s += " " + key + "='" + (name == element && key == attribute ? value : v) + "'";
        return s + "/>";
    };
    return "<font>" + write("common", {{"lineHeight", "20"}, {"scaleW", "64"}, {"scaleH", "64"}}) +
           "<chars>" +
           write("char", {{"id", "65"},
                          {"x", "1"},
                          {"y", "2"},
                          {"width", "10"},
                          {"height", "12"},
                          {"xoffset", "1"},
                          {"yoffset", "3"},
                          {"xadvance", "11"}}) +
           "<char id='86' width='9' xadvance='9'/></chars><kernings>" +
           write("kerning", {{"first", "65"}, {"second", "86"}, {"amount", "-2"}}) + "</kernings></font>";
}

TEST(FontLoad, RefusesNumbersBeyondItsBounds) {
    const struct {
        const char* element;
        const char* attribute;
        const char* value;
    } cases[] = {
        {"char", "x", "2147483647"},
        {"char", "width", "2147483647"},
        {"char", "y", "-1"},
        {"char", "height", "-12"},
        {"char", "xoffset", "-2147483648"},
        {"char", "yoffset", "99999999999"},
        {"char", "xadvance", "2147483647"},
        {"char", "xadvance", "4097"},
        {"char", "id", "-1"},
        {"kerning", "amount", "-2147483648"},
        {"kerning", "first", "-5"},
        {"kerning", "second", "2147483647"},
        {"common", "lineHeight", "2147483647"},
        {"common", "lineHeight", "-20"},
        {"common", "scaleW", "2147483647"},
        {"common", "scaleH", "-64"},
    };
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(FontWith("", "", "").c_str()));
        KCFont font;
        std::string refusal;
        ASSERT_TRUE(font.Load(&doc, &g_Page, 8, &refusal));
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(font.GetLineWidth(L"AV"), 18);
    }
    for (const auto& c : cases) {
        const std::string description = FontWith(c.element, c.attribute, c.value);
        SCOPED_TRACE(description);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(description.c_str()));
        KCFont font;
        std::string refusal;
        EXPECT_FALSE(font.Load(&doc, &g_Page, 8, &refusal));
        EXPECT_NE(refusal.find(std::string("\"") + c.attribute + "\""), std::string::npos) << refusal;
        // A refused font keeps nothing: it draws and measures nothing.
        EXPECT_FALSE(font.IsLoaded());
        EXPECT_EQ(font.GlyphCount(), 0u);
        EXPECT_EQ(font.GetLineWidth(L"AVAV"), 0);
        EXPECT_EQ(font.GetAlignOffsetY(L"A\nA\nA"), 0);
        // The letter font refuses the same glyph numbers (it reads no kerning or page size).
        if (std::string(c.element) == "char" || std::string(c.attribute) == "lineHeight") {
            KES::KC_LETTER_FONT letters(doc.child("font"), &g_Page, 60);
            EXPECT_EQ(letters.glyphCount, 0);
            EXPECT_EQ(letters.FindGlyph('A'), nullptr);
            EXPECT_NE(letters.refusal.find(std::string("\"") + c.attribute + "\""), std::string::npos)
                << letters.refusal;
            EXPECT_EQ(letters.GetLineWidth(L"AVAV"), 0);
        }
    }
}

TEST(FontLoad, TheLargestNumbersItTakesLayOutTheLongestTextWithoutOverflow) {
    pugi::xml_document doc;
    const std::string big = std::to_string(KES::MAX_FONT_METRIC);
    const std::string page = std::to_string(KES::MAX_FONT_PAGE_SIZE);
    ASSERT_TRUE(doc.load_string(
        ("<font><common lineHeight='" + big + "' scaleW='" + page + "' scaleH='" + page +
         "'/><chars><char id='65' x='" + page + "' y='" + page + "' width='" + page + "' height='" + page +
         "' xoffset='" + big + "' yoffset='" + big + "' xadvance='" + big +
         "'/></chars><kernings><kerning first='65' second='65' amount='" + big + "'/></kernings></font>")
            .c_str()));
    KCFont font;
    ASSERT_TRUE(font.Load(&doc, &g_Page, KCFont::MAX_GLYPH_SLOTS));
    const std::wstring line(KCFont::MAX_GLYPH_SLOTS, L'A');
    const long long expected = 2LL * KES::MAX_FONT_METRIC * KCFont::MAX_GLYPH_SLOTS - KES::MAX_FONT_METRIC;
    EXPECT_EQ(font.GetLineWidth(line), expected);
    font.hotSpot = KES::HS_DR;
    EXPECT_EQ(font.Layout(line), KCFont::MAX_GLYPH_SLOTS);
    std::wstring lines;
    for (int i = 0; i < KCFont::MAX_GLYPH_SLOTS / 2; ++i) lines += L"A\n";
    EXPECT_EQ(font.GetAlignOffsetY(lines), -KES::MAX_FONT_METRIC * (KCFont::MAX_GLYPH_SLOTS / 2 + 1));
    EXPECT_EQ(font.Layout(lines), KCFont::MAX_GLYPH_SLOTS / 2);
}

// --- the library and text styles ---

std::string FontList(const std::string& entries, bool wrapped = false) {
    const std::string fonts = "<fonts>" + entries + "</fonts>";
    return wrapped ? "<library>" + fonts + "</library>" : fonts;
}

std::string Entry(const std::string& name, const std::string& texture, const std::string& xml) {
    std::string s = "<font";
    if (!name.empty()) s += " name='" + name + "'";
    if (!texture.empty()) s += " texture='data/share/font " + texture + "'";
    if (!xml.empty()) s += " xml='data/share/font " + xml + "'";
    return s + "/>";
}

int g_ExitCode = 0;

class FontLibrary : public text_test::ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        text_test::WriteResource("data/share/font/small.xml", text_test::ReadFile(SMALL_FONT));
        text_test::WriteResource("data/share/font/other.xml",
                                 "<font><common lineHeight='7' scaleW='8' scaleH='8'/><chars/></font>");
        text_test::WriteResource("data/share/font/small.png",
                                 text_test::EncodePng(128, 64, std::vector<std::uint8_t>(128 * 64 * 4, 255)));
        const std::string mixed = Entry("main", "small.png", "small.xml") + Entry("no_xml", "small.png", "") +
                                  Entry("", "small.png", "small.xml") +
                                  Entry("main", "small.png", "other.xml") +
                                  Entry("bare", "missing.png", "other.xml");
        text_test::WriteResource("data/share/font/plain.xml", FontList(mixed));
        text_test::WriteResource("data/share/font/wrapped.xml", FontList(mixed, true));
        text_test::WriteResource("data/share/font/one.xml",
                                 FontList(Entry("main", "small.png", "small.xml")));
        text_test::WriteResource("data/share/font/no_fonts.xml", "<library><other/></library>");
        text_test::WriteResource("data/share/font/broken.xml", "<fonts");
        text_test::WriteResource(
            "data/share/font/fatal.xml",
            FontList(Entry("gone", "small.png", "gone.xml") + Entry("main", "small.png", "small.xml")));
        ASSERT_EQ(KES::LoadResources("data/share/font"), 1);
        g_ExitCode = 0;
        previousExit = KES::SetFatalExitFunction([](int code) { g_ExitCode = code; });
    }
    void TearDown() override {
        KES::SetFatalExitFunction(previousExit);
        library.Clear();
        ResourceFixture::TearDown();
    }

    KCFontLibrary library;
    KES::FatalExitFunction previousExit = nullptr;
};

TEST_F(FontLibrary, LoadsEveryCompleteEntryOnceByName) {
    // The list's root may be "fonts" itself or an element holding it.
    for (const char* list : {"data/share/font plain.xml", "data/share/font wrapped.xml"}) {
        library.ReleaseTextures();
        library.Clear();
        ASSERT_TRUE(library.LoadFile(list)) << list;
        EXPECT_EQ(library.Size(), 2u);
        EXPECT_FALSE(library.Has("no_xml"));
        const KCFont* main = library.Find("main");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->lineHeight, 20);  // the first entry of a name wins
        EXPECT_EQ(main->ReservedGlyphs(), KCFont::LIBRARY_GLYPH_SLOTS);
        ASSERT_NE(main->texture, nullptr);
        EXPECT_EQ(main->texture->width, 128u);
        // A missing texture shows the default one.
        EXPECT_EQ(library.Find("bare")->texture, text_test::StandInDefaultTexture());
        EXPECT_EQ(library.Find("nothing"), nullptr);
        // The descriptions were given back; the texture is held once.
        EXPECT_EQ(repo->Find("data/share/font small.xml")->refCount, 0);
        EXPECT_EQ(repo->Find("data/share/font small.png")->refCount, 1);
    }
    EXPECT_EQ(g_ExitCode, 0);
}

TEST_F(FontLibrary, AListWithoutFontsIsRefused) {
    EXPECT_FALSE(library.LoadFile("data/share/font fonts.xml"));  // not there
    EXPECT_FALSE(library.LoadFile("data/share/font no_fonts.xml"));
    EXPECT_FALSE(library.LoadFile("data/share/font broken.xml"));
    EXPECT_EQ(library.Size(), 0u);
}

TEST_F(FontLibrary, AMissingFontDescriptionIsTheFatalLoadError) {
    EXPECT_TRUE(library.LoadFile("data/share/font fatal.xml"));
    EXPECT_EQ(g_ExitCode, -1);
    EXPECT_FALSE(library.Has("gone"));
}

std::vector<std::string> g_Boxes;

TEST_F(FontLibrary, AFontWithNumbersBeyondItsBoundsIsRefusedWithAMessageAndDrawsNothing) {
    text_test::WriteResource("data/share/font/hostile.xml", FontWith("char", "xadvance", "2147483647"));
    text_test::WriteResource("data/share/font/list.xml", FontList(Entry("bad", "small.png", "hostile.xml") +
                                                                  Entry("main", "small.png", "small.xml")));
    ASSERT_EQ(KES::LoadResources("data/share/font"), 1);
    g_Boxes.clear();
    KES::SetMessageBoxObserver([](const std::string& caption, const std::string& text) {
        g_Boxes.push_back(caption + ": " + text);
    });
    EXPECT_TRUE(library.LoadFile("data/share/font list.xml"));
    KES::SetMessageBoxObserver(nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find("data/share/font hostile.xml"), std::string::npos) << g_Boxes[0];
    EXPECT_NE(g_Boxes[0].find("\"xadvance\" is 2147483647"), std::string::npos) << g_Boxes[0];
    // The game goes on: the refused font is there but empty, the others load.
    EXPECT_EQ(g_ExitCode, 0);
    ASSERT_TRUE(library.Has("bad"));
    EXPECT_FALSE(library.Find("bad")->IsLoaded());
    EXPECT_EQ(library.Find("bad")->GetLineWidth(L"AV"), 0);
    EXPECT_TRUE(library.Find("main")->IsLoaded());
}

// One description read by the library and again by a widget that draws with it (an edit box reads
// its own letter font from the same file) is one fault: the player is told once.
TEST_F(FontLibrary, AFontRefusedByEveryReaderOfItsFileIsToldOnce) {
    const std::string hostile = FontWith("char", "xadvance", "-2147483647");
    text_test::WriteResource("data/share/font/refused_twice.xml", hostile);
    text_test::WriteResource("data/share/font/list.xml",
                             FontList(Entry("label", "small.png", "refused_twice.xml") +
                                      Entry("label_again", "small.png", "refused_twice.xml")));
    ASSERT_EQ(KES::LoadResources("data/share/font"), 1);
    g_Boxes.clear();
    KES::SetMessageBoxObserver([](const std::string& caption, const std::string& text) {
        g_Boxes.push_back(caption + ": " + text);
    });
    EXPECT_TRUE(library.LoadFile("data/share/font list.xml"));
    pugi::xml_document description;
    ASSERT_TRUE(description.load_string(hostile.c_str()));
    KES::KC_LETTER_FONT letters(description.child("font"), &g_Page, 60);
    ASSERT_FALSE(letters.refusal.empty());
    KES::ReportRefusedFont("data/share/font refused_twice.xml", letters.refusal);
    KES::SetMessageBoxObserver(nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find("data/share/font refused_twice.xml"), std::string::npos) << g_Boxes[0];
    EXPECT_FALSE(library.Find("label")->IsLoaded());
    EXPECT_FALSE(library.Find("label_again")->IsLoaded());
}

// Readers that refuse one file for different reasons still make one box for it; the log keeps each
// reason.
TEST_F(FontLibrary, AFontRefusedForTwoReasonsIsToldInOneBox) {
    g_Boxes.clear();
    KES::SetMessageBoxObserver([](const std::string& caption, const std::string& text) {
        g_Boxes.push_back(caption + ": " + text);
    });
    testing::internal::CaptureStderr();
    KES::ReportRefusedFont("data/share/font two_reasons.xml", "\"lineHeight\" is 0, outside 1 to 4096");
    KES::ReportRefusedFont("data/share/font two_reasons.xml", "glyph 65: \"x\" is -1, outside 0 to 4096");
    KES::ReportRefusedFont("data/share/font another.xml", "glyph 65: \"x\" is -1, outside 0 to 4096");
    const std::string logged = testing::internal::GetCapturedStderr();
    KES::SetMessageBoxObserver(nullptr);
    ASSERT_EQ(g_Boxes.size(), 2u);
    EXPECT_NE(g_Boxes[0].find("two_reasons.xml"), std::string::npos) << g_Boxes[0];
    EXPECT_NE(g_Boxes[1].find("another.xml"), std::string::npos) << g_Boxes[1];
    EXPECT_NE(logged.find("lineHeight"), std::string::npos) << logged;
    EXPECT_NE(logged.find("two_reasons.xml: glyph 65"), std::string::npos) << logged;
}

TEST_F(FontLibrary, ReleasingTexturesLeavesTheFontsOnTheDefaultTexture) {
    ASSERT_TRUE(library.LoadFile("data/share/font one.xml"));
    ASSERT_EQ(text_test::LiveStandInTextures(), 1);
    library.ReleaseTextures();
    EXPECT_EQ(library.Find("main")->texture, text_test::StandInDefaultTexture());
    EXPECT_EQ(text_test::LiveStandInTextures(), 0);
    EXPECT_FALSE(repo->Find("data/share/font small.png")->loaded);
}

TEST_F(FontLibrary, TextStylesFindTheirFontByName) {
    ASSERT_TRUE(library.LoadFile("data/share/font one.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<r><a fntName='main' fntColor='FF102030' fntHotSpot='HS_DR'/>"
                        "<b fntName='unknown' fntColor='0x80FFFFFF' fntHotSpot='HS_UL'/>"
                        "<c fntName='main'/><d fntColor='FF000000'/></r>"));
    const pugi::xml_node r = doc.child("r");

    KCFontStyle style;
    EXPECT_TRUE(style.LoadXml(r.child("a"), &library));
    EXPECT_EQ(style.font, library.Find("main"));
    EXPECT_EQ(style.color.ToU32(), 0xFF102030u);
    EXPECT_EQ(style.hotSpot, KES::HS_DR);

    // Colour and anchor stay when absent.
    EXPECT_TRUE(style.LoadXml(r.child("c"), &library));
    EXPECT_EQ(style.color.ToU32(), 0xFF102030u);
    EXPECT_EQ(style.hotSpot, KES::HS_DR);

    // An unknown font: everything is read, the answer is false.
    KCFontStyle unknown;
    EXPECT_FALSE(unknown.LoadXml(r.child("b"), &library));
    EXPECT_EQ(unknown.fontName, "unknown");
    EXPECT_EQ(unknown.color.ToU32(), 0x80FFFFFFu);
    EXPECT_EQ(unknown.hotSpot, KES::HS_UL);
    EXPECT_EQ(unknown.font, nullptr);

    KCFontStyle untouched;
    EXPECT_FALSE(untouched.LoadXml(r.child("d"), &library));
    EXPECT_EQ(untouched.color.ToU32(), 0xFFFFFFFFu);
    EXPECT_FALSE(untouched.LoadXml(r.child("missing"), &library));
    EXPECT_FALSE(untouched.LoadXml(r.child("a"), nullptr));
}

// --- the game's fonts ---

class ShippedFonts : public text_test::ResourceFixture {};

TEST_F(ShippedFonts, EveryFontLoadsAndCoversBothLanguages) {
    text_test::CopyShippedResources("data/share/font");
    ASSERT_EQ(KES::LoadResources("data/share/font"), 1);
    KCFontLibrary library;
    ASSERT_TRUE(library.LoadFile("data/share/font fonts.xml"));
    const char* names[] = {"title",           "title_outline", "header",        "button",
                           "label_bold",      "label_outline", "label",         "text",
                           "small",           "numbers",       "numbers_small", "numbers_s",
                           "numbers_outline", "numbers_m",     "numbers_l",     "numbers_xl"};
    EXPECT_EQ(library.Size(), std::size(names));

    // Every character of every localized text.
    std::set<wchar_t> used;
    for (const char* lang : {"data/en/strings.xml", "data/ru/strings.xml"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((text_test::ShippedResources() + lang).c_str())) << lang;
        KES::KC_LOCALIZATION table;
        ASSERT_TRUE(table.Load(doc));
        for (const auto& row : table.Rows())
            for (wchar_t c : table.GetWide(row.key))
                if (c != L'\n') used.insert(c);  // a line break is laid out, not drawn
    }
    ASSERT_GT(used.size(), 60u);

    for (const char* name : names) {
        const KCFont* font = library.Find(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GT(font->lineHeight, 0) << name;
        // The page the glyph rectangles refer to is the picture itself.
        ASSERT_NE(font->texture, text_test::StandInDefaultTexture()) << name;
        EXPECT_EQ(static_cast<int>(font->texture->width), font->scaleWidth) << name;
        EXPECT_EQ(static_cast<int>(font->texture->height), font->scaleHeight) << name;
        for (wchar_t c : used)
            EXPECT_NE(font->FindGlyph(c), nullptr) << name << " lacks U+" << std::hex << static_cast<int>(c);
        for (wchar_t c : std::wstring(L"?0123456789%№«»—…Ёё"))
            EXPECT_NE(font->FindGlyph(c), nullptr) << name << " lacks U+" << std::hex << static_cast<int>(c);
        const KCFontChar* a = font->FindGlyph('A');
        EXPECT_GT(a->xadvance, 0) << name;
        EXPECT_LE(a->right, 1.0f) << name;
        EXPECT_LE(a->bottom, 1.0f) << name;
    }
    // Sizes grow from the small print to the titles.
    EXPECT_LT(library.Find("small")->lineHeight, library.Find("text")->lineHeight);
    EXPECT_LT(library.Find("text")->lineHeight, library.Find("button")->lineHeight);
    EXPECT_LT(library.Find("button")->lineHeight, library.Find("title")->lineHeight);
}

}  // namespace
