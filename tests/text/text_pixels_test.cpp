// Text drawn by the real renderer offscreen, checked pixel by pixel and saved as a picture
// ("text_anchors.png" in the build folder) for a person to look at.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/graphics/font.h"
#include "engine/graphics/letter_font.h"
#include "engine/platform/localization.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"
#include "png_writer.h"
#include "text_fixture.h"

namespace {

constexpr std::uint32_t BACKGROUND = 0xFF2E3A4A;  // ink
constexpr std::uint32_t MARKER = 0xFFFF0000;

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

class TextPixels : public text_test::ResourceFixture {
protected:
    TextPixels() { useRendererTextures = true; }

    void SetUp() override {
        ASSERT_EQ(window.Create("text test"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(BACKGROUND);
        ResourceFixture::SetUp();
        text_test::CopyShippedResources("data/share/font");
        text_test::CopyShippedResources("data/en");
        text_test::CopyShippedResources("data/ru");
        ASSERT_EQ(KES::LoadResources("data/share/font"), 1);
        ASSERT_TRUE(fonts.LoadFile("data/share/font fonts.xml"));
    }

    void TearDown() override {
        fonts.ReleaseTextures();
        fonts.Clear();
        ResourceFixture::TearDown();
        render.Destroy();
    }

    KES::KC_LOCALIZATION Strings(const std::string& lang) {
        KCLanguage language;
        language.Init("en", "data/", "");
        KES::KC_LOCALIZATION table;
        if (pugi::xml_document* doc = language.SetLanguage(lang)) table.Load(*doc);
        language.Unload();
        return table;
    }

    // The drawn frame, RGBA rows from the top.
    std::vector<std::uint8_t> Frame() {
        render.Flush();
        const int w = render.BackBufferWidth(), h = render.BackBufferHeight();
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<std::uint8_t> rows(bottomUp.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&bottomUp[static_cast<std::size_t>(h - 1 - y) * w * 4], w * 4,
                        &rows[static_cast<std::size_t>(y) * w * 4]);
        return rows;
    }

    // Pixels inside the rectangle that are clearly lighter than the background: the text.
    Box Ink(const std::vector<std::uint8_t>& frame, int x0, int y0, int x1, int y1) {
        const int w = render.BackBufferWidth();
        Box box;
        for (int y = std::max(y0, 0); y < std::min(y1, render.BackBufferHeight()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
                const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * w + x) * 4];
                const bool marker = p[0] > 200 && p[1] < 60 && p[2] < 60;
                if (marker || p[1] < 100) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    void Marker(float x, float y) {
        static const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        KES::KS_VERTEX3 v[4];
        const float xs[4] = {x - 2, x + 2, x + 2, x - 2}, ys[4] = {y - 2, y - 2, y + 2, y + 2};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].color = MARKER;
        }
        const KES::KS_RENDER_STATE state = KES::RS_ALPHA_BLEND | (2u << KES::RS_PRIMITIVE_SHIFT);
        render.model.SetIdentity();
        KES::KC_RENDER::AddVertices(v, nullptr, &state, 4, quad, 6);
    }

    KES::KC_APP_WINDOW window;  // outlives the renderer
    KES::KC_RENDER render;
    KCFontLibrary fonts;
};

TEST_F(TextPixels, NineAnchorsPlaceTheBlockAroundTheirPoint) {
    const KES::KC_LOCALIZATION en = Strings("en");
    const KES::KC_LOCALIZATION ru = Strings("ru");
    KCFont* label = fonts.Find("label");
    KCFont* title = fonts.Find("title_outline");
    KCFont* numbers = fonts.Find("numbers");
    ASSERT_TRUE(label && title && numbers);

    ASSERT_EQ(render.BeginFrame(), 1);
    // A title in both languages, a missing key shown as itself, clue numbers with an argument.
    title->hotSpot = KES::HS_MU;
    title->color = KES::KS_COLOR32(0xFFF2B233);
    title->Draw(512, 8, en.GetWide("windowname_txt_premium").c_str());
    title->color = KES::KS_COLOR32(0xFFFFFFFF);
    title->Draw(512, 56, ru.GetWide("windowname_txt_premium").c_str());
    label->hotSpot = KES::HS_ML;
    label->color = KES::KS_COLOR32(0xFFB8B0A4);
    label->Draw(16, 740, en.GetWide("no_such_key").c_str());
    numbers->hotSpot = KES::HS_MR;
    numbers->color = KES::KS_COLOR32(0xFF5CB85C);
    numbers->Draw(1008, 740, L"%i %i %i", 3, 12, 5);

    // Nine anchors, each at the centre of one cell of a 3 x 3 grid below the titles.
    const KES::KE_HOT_SPOT anchors[9] = {KES::HS_UL, KES::HS_MU, KES::HS_UR, KES::HS_ML, KES::HS_MID,
                                         KES::HS_MR, KES::HS_DL, KES::HS_MD, KES::HS_DR};
    const std::wstring block = ru.GetWide("title_txt_profile_change") + L"\nAV Wy\n" +
                               en.GetWide("achievements_txt_hints01_no_name");
    label->color = KES::KS_COLOR32(0xFFFFFFFF);
    for (int i = 0; i < 9; ++i) {
        const float px = 170.0f + 342.0f * static_cast<float>(i % 3);
        const float py = 200.0f + 200.0f * static_cast<float>(i / 3);
        label->hotSpot = anchors[i];
        label->Draw(px, py, L"%s", block.c_str());
    }
    const std::vector<std::uint8_t> plain = Frame();
    for (int i = 0; i < 9; ++i) Marker(170.0f + 342.0f * (i % 3), 200.0f + 200.0f * (i / 3));
    const std::vector<std::uint8_t> marked = Frame();
    render.EndFrame();
    ASSERT_TRUE(text_test::WritePng(std::string(KES_BUILD_DIR) + "/text_anchors.png",
                                    render.BackBufferWidth(), render.BackBufferHeight(), marked));

    const int blockWidth = label->GetLineWidth(block);
    const int blockHeight = label->lineHeight * 3;
    for (int i = 0; i < 9; ++i) {
        const int px = 170 + 342 * (i % 3), py = 200 + 200 * (i / 3);
        const Box box = Ink(plain, px - 170, py - 85, px + 170, py + 85);
        ASSERT_FALSE(box.Empty()) << i;
        // Columns: the ink starts at the point, is centred on it, or ends at it (glyph bearings
        // allow a few pixels); rows likewise for the block of three lines.
        const int column = i % 3, row = i / 3;
        const int expectLeft = px - (column == 0 ? 0 : column == 1 ? blockWidth / 2 : blockWidth);
        const int expectTop = py - (row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight);
        EXPECT_NEAR(box.left, expectLeft, 6) << "anchor " << i;
        EXPECT_NEAR(box.top, expectTop, label->lineHeight / 2 + 2) << "anchor " << i;
        EXPECT_NEAR(box.bottom, expectTop + blockHeight, label->lineHeight / 2 + 2) << "anchor " << i;
    }
    // The Russian title is as wide as its text, centred on x = 512.
    const Box russian = Ink(plain, 0, 56, 1024, 56 + title->lineHeight);
    ASSERT_FALSE(russian.Empty());
    EXPECT_NEAR((russian.left + russian.right) / 2, 512, 4);
    EXPECT_NEAR(russian.right - russian.left, title->GetLineWidth(ru.GetWide("windowname_txt_premium")), 12);
    // Right-anchored numbers end at their point.
    const Box clues = Ink(plain, 700, 720, 1024, 768);
    ASSERT_FALSE(clues.Empty());
    EXPECT_NEAR(clues.right, 1008, 3);
}

// The blank columns between the last two letters of a word drawn alone at the top left: a kerned
// pair before them must not widen it.
TEST_F(TextPixels, AKernedPairOpensNoGapInsideItsWord) {
    const char* names[] = {"title", "header", "button", "label_bold", "label", "text", "small"};
    // "You" as in "Your coins", "Tut" as in "Tutorial": the first pair is kerned; the same last two
    // letters are drawn alone to give the gap the font means between them.
    const struct {
        const wchar_t* word;
        const wchar_t* lastTwo;
    } words[] = {{L"You", L"ou"}, {L"Tut", L"ut"}};
    const int w = render.BackBufferWidth();
    // The last run of blank columns inside the ink of a text drawn at (20, y).
    auto lastGap = [&](const std::vector<std::uint8_t>& frame, int y, int height) {
        const Box box = Ink(frame, 0, y, w, y + height);
        int gap = 0, run = 0;
        for (int x = box.left; x <= box.right; ++x) {
            bool ink = false;
            for (int row = y; row < y + height && !ink; ++row)
                ink = frame[(static_cast<std::size_t>(row) * w + x) * 4 + 1] >= 100;
            if (ink) {
                if (run > 0) gap = run;
                run = 0;
            } else {
                ++run;
            }
        }
        return gap;
    };
    for (const char* name : names) {
        KCFont* font = fonts.Find(name);
        ASSERT_NE(font, nullptr) << name;
        for (const auto& word : words) {
            const KCFontChar* second = font->FindGlyph(static_cast<std::uint32_t>(word.word[1]));
            ASSERT_NE(second, nullptr);
            ASSERT_LT(second->Kerning(static_cast<std::uint32_t>(word.word[0])), 0) << name << " has no pair";
            ASSERT_EQ(render.BeginFrame(), 1);
            font->hotSpot = KES::HS_UL;
            font->color = KES::KS_COLOR32(0xFFFFFFFF);
            font->Draw(20, 20, L"%s", word.word);
            font->Draw(20, 300, L"%s", word.lastTwo);
            const std::vector<std::uint8_t> frame = Frame();
            render.EndFrame();
            const int inWord = lastGap(frame, 20, font->lineHeight);
            const int alone = lastGap(frame, 300, font->lineHeight);
            EXPECT_GT(alone, 0) << name;
            EXPECT_EQ(inWord, alone) << name << ": a gap opens after the kerned pair of "
                                     << static_cast<char>(word.word[0]) << static_cast<char>(word.word[1]);
            // Measured widths follow the pen: both texts end on the same letter, so their ink ends
            // differ by exactly what their widths differ by.
            EXPECT_EQ(Ink(frame, 0, 20, w, 20 + font->lineHeight).right -
                          Ink(frame, 0, 300, w, 300 + font->lineHeight).right,
                      font->GetLineWidth(word.word) - font->GetLineWidth(word.lastTwo))
                << name;
        }
    }
}

TEST_F(TextPixels, ALongTextIsDrawnWholeAndAnEmptyOneNotAtAll) {
    KCFont* small = fonts.Find("small");
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->ReservedGlyphs(), KCFont::LIBRARY_GLYPH_SLOTS);
    std::wstring text;
    for (int line = 0; line < 20; ++line) text += std::wstring(39, static_cast<wchar_t>(L'a' + line)) + L"\n";
    text += L"end";
    ASSERT_GT(text.size(), 700u);

    ASSERT_EQ(render.BeginFrame(), 1);
    small->hotSpot = KES::HS_UL;
    const std::uint32_t before = render.BatchesAdded();
    small->Draw(10, 10, L"");
    EXPECT_EQ(render.BatchesAdded(), before);
    small->Draw(10, 10, L"%s", text.c_str());
    EXPECT_EQ(render.BatchesAdded(), before + 1);
    EXPECT_EQ(render.QueuedVertices(), (20u * 39 + 3) * 4);
    const std::vector<std::uint8_t> frame = Frame();
    render.EndFrame();
    // The last line is there.
    const int lastTop = 10 + 20 * small->lineHeight;
    EXPECT_FALSE(Ink(frame, 10, lastTop, 200, lastTop + small->lineHeight).Empty());
}

TEST_F(TextPixels, TheLetterFontDrawsLinesAlignedOnTheirOwnWidth) {
    pugi::xml_document* description = KES::AcquireXmlResource("data/share/font label.xml");
    ASSERT_NE(description, nullptr);
    KES::KS_TEXTURE* page = nullptr;
    {
        auto lock = KES::KC_REPOSITORY::Lock();
        KES::KS_RESOURCE* record = repo->Find("data/share/font label.png");
        page = KES::GetTextureResource(record);
        KES::AddResourceRef(record);
    }
    ASSERT_NE(page, nullptr);
    KES::KC_LETTER_FONT letters(description->child("font"), page, 60);
    KES::ReleaseXmlResource(description);
    ASSERT_EQ(letters.sideMargin, 20);
    for (int i = 0; i < 4; ++i) letters.sprite->vertices[i].color = 0xFFF2B233;

    const std::wstring name = Strings("ru").GetWide("title_txt_hello_default_name");
    ASSERT_EQ(render.BeginFrame(), 1);
    letters.hotSpot = KES::HS_UL;
    letters.DrawFormat(20, 40, L"%s: %i", name.c_str(), 7);
    letters.hotSpot = KES::HS_UR;
    letters.DrawText(1000, 40, L"\u2605 AV Wy");  // a star the font lacks shows as "?"
    letters.hotSpot = KES::HS_MID;
    letters.characterSpacing = 3;
    letters.DrawText(512, 300, L"Player\nName");
    const std::vector<std::uint8_t> plain = Frame();
    Marker(20, 40);
    Marker(1000, 40);
    Marker(512, 300);
    const std::vector<std::uint8_t> marked = Frame();
    render.EndFrame();
    ASSERT_TRUE(text_test::WritePng(std::string(KES_BUILD_DIR) + "/text_letter_font.png",
                                    render.BackBufferWidth(), render.BackBufferHeight(), marked));

    const Box left = Ink(plain, 0, 20, 500, 100);
    ASSERT_FALSE(left.Empty());
    EXPECT_NEAR(left.left, 20, 3);
    EXPECT_GE(left.top, 40);
    const Box right = Ink(plain, 520, 20, 1024, 100);
    ASSERT_FALSE(right.Empty());
    // "?" is drawn for the star but measured as nothing, so the line ends past its point by the
    // advance of "?".
    EXPECT_NEAR(right.right, 1000 + letters.GetAdvance('?'), 4);
    // Two centred lines: "Player" above the point, "Name" below it, each centred on its own width.
    const Box upper = Ink(plain, 300, 300 - letters.lineHeight, 724, 299);
    const Box lower = Ink(plain, 300, 301, 724, 300 + letters.lineHeight);
    ASSERT_FALSE(upper.Empty());
    ASSERT_FALSE(lower.Empty());
    EXPECT_NEAR((upper.left + upper.right) / 2, 512, 4);
    EXPECT_NEAR((lower.left + lower.right) / 2, 512, 4);
    EXPECT_GT(upper.right - upper.left, lower.right - lower.left);
    KES::ReleaseTextureResource(page);
}

}  // namespace
