#pragma once
// The letter font of the line and list boxes: glyph rectangles from the "common" and "chars" of a
// BMFont-style description, drawn one by one as regions of the caller's texture through one
// sprite. No kerning and no colour of its own (users tint the sprite); each line is aligned by the
// anchor on its own width; a character the font lacks is drawn as "?".
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/geometry.h"
#include "engine/graphics/mesh.h"

namespace pugi {
class xml_node;
}

namespace KES {

struct KS_LETTER {
    std::int32_t id = 0;                                         // character code
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // texture coordinates
    std::int32_t width = 0, height = 0;
    std::int32_t xoffset = 0, yoffset = 0;  // pen position to the glyph's top-left corner
    std::int32_t xadvance = 0;
};

// Where one glyph of a text lands: its record and the quad's upper-left corner.
struct KS_LETTER_PLACE {
    const KS_LETTER* glyph = nullptr;
    float x = 0.0f, y = 0.0f;
};

class KC_LETTER_FONT {
public:
    static constexpr int BUFFER_CAPACITY = 600;
    static constexpr std::int32_t SIDE_MARGIN = 20;
    static constexpr std::uint32_t FALLBACK_CHARACTER = '?';

    // Loads the description's "font" element with the texture; the last argument is not used.
    KC_LETTER_FONT(const pugi::xml_node& fontElement, const KS_TEXTURE* texture, int unused);
    KC_LETTER_FONT(const KC_LETTER_FONT&) = delete;
    KC_LETTER_FONT& operator=(const KC_LETTER_FONT&) = delete;
    ~KC_LETTER_FONT();

    // 1 when at least one glyph was read, -1 otherwise (also for a texture without a size, and for
    // a description with a number beyond the bounds of text_layout.h: then it keeps no glyph and
    // `refusal` tells why).
    int Load(const pugi::xml_node& fontElement, const KS_TEXTURE* texture);

    // Draws the text as a block anchored by the hot spot; returns the block's vertical offset.
    int DrawText(int x, int y, std::wstring_view text);
    // Formats into the 600-character buffer and draws what was written (a text cut at the end of
    // the buffer is drawn as far as it goes); 0 and nothing drawn for an empty result.
    template <class... Args>
    int DrawFormat(float x, float y, const wchar_t* format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return DrawFormatV(x, y, format, {});
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return DrawFormatV(x, y, format, list);
        }
    }
    int DrawFormatV(float x, float y, const wchar_t* format, std::span<const FormatArg> args);
    // One glyph with its offsets at (x, y), no alignment or spacing; its advance, or 0.
    int DrawChar(std::uint32_t code, int x, int y);

    // Where DrawText puts each glyph.
    std::vector<KS_LETTER_PLACE> Layout(int x, int y, std::wstring_view text) const;

    // The glyph of the code, else that of "?", else null.
    const KS_LETTER* FindGlyph(std::uint32_t code) const;
    // The advance of exactly that code's glyph; 0 when there is none.
    int GetAdvance(std::uint32_t code) const;
    // Width up to the first line feed; characters without their own glyph and advances of 0 or less
    // add nothing.
    int GetLineWidth(std::wstring_view text) const;
    int GetAlignOffsetX(std::wstring_view text) const;
    int GetAlignOffsetY(std::wstring_view text) const;

    const wchar_t* Buffer() const { return m_buffer.data(); }

    std::unique_ptr<KC_SPRITE> sprite;
    std::int32_t glyphCount = 0;
    std::int32_t characterSpacing = 0;
    std::int32_t lineSpacing = 0;
    std::int32_t lineHeight = 0;
    std::int32_t sideMargin = 0;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    KE_HOT_SPOT hotSpot = HS_UL;
    std::string refusal;  // "" unless the last load refused the description

private:
    // Calls place(glyph, x, y) for every glyph DrawText draws.
    template <class Place>
    void ForEachGlyph(int x, int y, std::wstring_view text, Place&& place) const;
    float ScaleX() const;
    float ScaleY() const;

    std::map<std::uint32_t, std::unique_ptr<KS_LETTER>> m_glyphs;
    std::vector<wchar_t> m_buffer;
};

}  // namespace KES
