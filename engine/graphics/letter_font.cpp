/*
 * Reads letter records from a font description and draws text glyph by glyph through a single
 * sprite, which is moved and given a new region for each one. One walk over the text serves both
 * drawing and the list of places, so the two agree. The walk takes its anchor offsets from the
 * measured line width and the line count, and the sprite's scale affects both the measured width
 * and the pen. A load replaces the sprite and the letters together.
 */
#include "engine/graphics/letter_font.h"

#include <pugixml.hpp>

#include "engine/graphics/text_layout.h"

namespace KES {

KC_LETTER_FONT::KC_LETTER_FONT(const pugi::xml_node& fontElement, const KS_TEXTURE* texture, int /*unused*/)
    : m_buffer(BUFFER_CAPACITY, L'\0') {
    Load(fontElement, texture);
    lineSpacing = 0;
    characterSpacing = 0;
}

KC_LETTER_FONT::~KC_LETTER_FONT() = default;

int KC_LETTER_FONT::Load(const pugi::xml_node& fontElement, const KS_TEXTURE* texture) {
    lineHeight = ReadIntAttribute(fontElement.child("common"), "lineHeight");
    characterSpacing = 0;
    // A new sprite drops the scale, tint and transform of the old one, so users have to set those
    // again after a load.
    sprite = std::make_unique<KC_SPRITE>(texture, nullptr);
    textureWidth = texture ? static_cast<float>(texture->width) : 0.0f;
    textureHeight = texture ? static_cast<float>(texture->height) : 0.0f;
    sideMargin = 0;
    m_glyphs.clear();
    glyphCount = 0;
    refusal = CheckFontValues({{"lineHeight", lineHeight, 0, MAX_FONT_METRIC}});
    if (!refusal.empty()) {
        lineHeight = 0;
        return -1;
    }
    // Glyph rectangles are fractions of the texture's size: without one there is nothing to show.
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) return -1;

    for (const pugi::xml_node element : fontElement.child("chars").children()) {
        const KS_FONT_GLYPH_DESC d = ReadGlyphDesc(element);
        refusal = CheckGlyphDesc(d);
        if (!refusal.empty()) {
            // A description is taken whole or not at all: letters stored before the bad record are
            // dropped.
            m_glyphs.clear();
            glyphCount = 0;
            return -1;
        }
        auto letter = std::make_unique<KS_LETTER>();
        letter->id = d.id;
        FillGlyph(*letter, d, textureWidth, textureHeight);
        m_glyphs[static_cast<std::uint32_t>(d.id)] = std::move(letter);  // a later record replaces
        // Counts records, not distinct codes: two records for code 65 add 2 here but leave one
        // letter in the map.
        ++glyphCount;
    }
    if (m_glyphs.empty()) return -1;
    // Reached only on success. A failed load leaves the margin at 0 and the anchor as it was.
    sideMargin = SIDE_MARGIN;
    hotSpot = HS_UL;
    return 1;
}

float KC_LETTER_FONT::ScaleX() const {
    return sprite && sprite->transform ? sprite->transform->scale.x : 1.0f;
}
float KC_LETTER_FONT::ScaleY() const {
    return sprite && sprite->transform ? sprite->transform->scale.y : 1.0f;
}

const KS_LETTER* KC_LETTER_FONT::FindGlyph(std::uint32_t code) const {
    auto it = m_glyphs.find(code);
    if (it == m_glyphs.end()) it = m_glyphs.find(FALLBACK_CHARACTER);
    return it != m_glyphs.end() ? it->second.get() : nullptr;
}

int KC_LETTER_FONT::GetAdvance(std::uint32_t code) const {
    const auto it = m_glyphs.find(code);
    return it != m_glyphs.end() ? it->second->xadvance : 0;
}

int KC_LETTER_FONT::GetLineWidth(std::wstring_view text) const {
    if (m_glyphs.empty()) return 0;
    int width = 0;
    for (const wchar_t c : FirstLine(text)) {
        // The sum is cut to whole pixels after each character, while the drawing pen keeps its
        // fraction. Two advances of 5 at scale 1.5 measure 7, then 14, where the pen reaches 15.
        const int advance = GetAdvance(static_cast<std::uint32_t>(c));
        if (advance > 0)
            width = static_cast<int>(static_cast<float>(characterSpacing + advance) * ScaleX() +
                                     static_cast<float>(width));
    }
    return width;
}

int KC_LETTER_FONT::GetAlignOffsetX(std::wstring_view text) const {
    return AlignLineOffset(hotSpot, GetLineWidth(text));
}

int KC_LETTER_FONT::GetAlignOffsetY(std::wstring_view text) const {
    return AlignBlockOffset(hotSpot, lineHeight * CountLines(text));
}

template <class Place>
void KC_LETTER_FONT::ForEachGlyph(int x, int y, std::wstring_view text, Place&& place) const {
    int xo = GetAlignOffsetX(text);
    const int yo = GetAlignOffsetY(text);
    float advance = 0.0f;
    int line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // Handled before the lookup, so a line feed is not drawn as the fallback character.
        if (c == L'\n') {
            ++line;
            advance = 0.0f;
            // Passes the whole rest of the text, of which measuring takes only the next line.
            // After a final feed the rest is empty, which substr allows.
            xo = GetAlignOffsetX(text.substr(i + 1));
            continue;
        }
        // The line step is not scaled: with a height of 20 and a spacing of 4, the third line
        // starts 48 pixels below the first.
        const int lineY = (lineHeight + lineSpacing) * line + yo + y;
        const KS_LETTER* g = FindGlyph(c);
        // Null only when the font lacks the fallback character as well.
        if (!g) continue;
        // The pen keeps its fraction; only the glyph's place is truncated.
        const float gx =
            static_cast<float>(static_cast<int>(static_cast<float>(x) + advance + static_cast<float>(xo))) +
            static_cast<float>(g->xoffset);
        const float gy = static_cast<float>(g->yoffset) * ScaleY() + static_cast<float>(lineY);
        place(*g, gx, gy);
        // A zero advance leaves out the character spacing too.
        if (g->xadvance != 0) advance += static_cast<float>(characterSpacing + g->xadvance) * ScaleX();
    }
}

// The places point at letters owned by this font, so they are valid only until the next Load or
// the font's end.
std::vector<KS_LETTER_PLACE> KC_LETTER_FONT::Layout(int x, int y, std::wstring_view text) const {
    std::vector<KS_LETTER_PLACE> places;
    ForEachGlyph(x, y, text, [&](const KS_LETTER& g, float gx, float gy) { places.push_back({&g, gx, gy}); });
    return places;
}

int KC_LETTER_FONT::DrawText(int x, int y, std::wstring_view text) {
    ForEachGlyph(x, y, text, [this](const KS_LETTER& g, float gx, float gy) {
        sprite->DrawRegion(gx, gy, g.left, g.top, g.right, g.bottom, g.width, g.height);
    });
    return GetAlignOffsetY(text);
}

int KC_LETTER_FONT::DrawFormatV(float x, float y, const wchar_t* format, std::span<const FormatArg> args) {
    // Only an empty result stops here; a negative one, for a cut text, goes on to be drawn.
    if (FormatWideV(m_buffer.data(), m_buffer.size(), format, args) == 0) return 0;
    return DrawText(static_cast<int>(x), static_cast<int>(y), m_buffer.data());
}

int KC_LETTER_FONT::DrawChar(std::uint32_t code, int x, int y) {
    const KS_LETTER* g = FindGlyph(code);
    if (!g) return 0;
    sprite->DrawRegion(static_cast<float>(g->xoffset) + static_cast<float>(x),
                       static_cast<float>(g->yoffset) * ScaleY() + static_cast<float>(y), g->left, g->top,
                       g->right, g->bottom, g->width, g->height);
    // For a missing code this is the fallback's advance, unlike GetAdvance, which gives 0. It
    // carries neither scale nor spacing.
    return g->xadvance;
}

}  // namespace KES
