#pragma once
// Bitmap fonts: KCFont draws formatted wide text from a BMFont-style description ("info",
// "common", "chars", "kernings") and a glyph texture, with kerning, line breaks and a nine-point
// anchor for the whole block; KCFontLibrary holds the game's named fonts from
// "data/share/font fonts.xml"; KCFontStyle is the {font, name, colour, anchor} record that widgets
// and screens read from their XML.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/format.h"
#include "engine/core/geometry.h"
#include "engine/platform/render.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class KCFont;

// One glyph: its pixel size and offsets, the pen advance, its rectangle in texture coordinates and
// the kerning applied when it follows a given character.
class KCFontChar {
public:
    explicit KCFontChar(KCFont* owner) : font(owner) {}

    // The kerning amount after the character `previous`; 0 when there is none.
    int Kerning(std::uint32_t previous) const;

    KCFont* font;
    std::int32_t width = 0, height = 0;
    std::int32_t xoffset = 0, yoffset = 0;
    std::int32_t xadvance = 0;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    std::map<std::uint32_t, std::int32_t> kerning;  // previous character -> amount in pixels
};

class KCFont {
public:
    // Glyph slots are counted in 16-bit indices: 4 vertices per slot must stay below 65536.
    static constexpr int MAX_GLYPH_SLOTS = 16383;
    // Slots of a library font.
    static constexpr int LIBRARY_GLYPH_SLOTS = 600;

    KCFont();
    KCFont(const KCFont&) = delete;
    KCFont& operator=(const KCFont&) = delete;
    ~KCFont();

    // Reads the description in place of what the font held and keeps the texture; false without a
    // document or texture, or when the description is refused: no "common" page size to map glyphs
    // into, or a number beyond the bounds of text_layout.h (then `refusal` tells which).
    bool Load(const pugi::xml_document* document, const KES::KS_TEXTURE* texture, int maxChars,
              std::string* refusal = nullptr);
    bool IsLoaded() const { return m_loaded; }

    // Room for n glyphs (at most MAX_GLYPH_SLOTS); the buffers are resized, never allocated per draw.
    void ReserveGlyphs(int n);
    int ReservedGlyphs() const { return m_reserved; }

    // Formats with the engine's formatter and draws the text with its anchor point at (x, y) under
    // the font's transform. A text longer than the reserved slots makes the buffers grow (up to
    // MAX_GLYPH_SLOTS, beyond which the text is drawn cut); an empty text draws nothing.
    template <class... Args>
    void Draw(float x, float y, const wchar_t* format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            DrawV(x, y, format, {});
        } else {
            const KES::FormatArg list[] = {KES::FormatArg(args)...};
            DrawV(x, y, format, list);
        }
    }
    void DrawV(float x, float y, const wchar_t* format, std::span<const KES::FormatArg> args);

    // Writes the quads of text into the vertex buffer, anchored at (0, 0); returns how many quads.
    // The layout step of Draw.
    int Layout(std::wstring_view text);
    const KES::KS_VERTEX3* Vertices() const { return m_vertices.data(); }
    const std::uint16_t* Indices() const { return m_indices.data(); }
    // The text of the last Draw, as formatted.
    const wchar_t* FormattedText() const { return m_text.data(); }

    // The pen's travel up to the first line break: the x advances with the kerning between them;
    // characters without a glyph count 0.
    int GetLineWidth(std::wstring_view text) const;
    // Offsets of a line (horizontal, on its own width) and of the whole block (vertical).
    int GetAlignOffsetX(std::wstring_view line) const;
    int GetAlignOffsetY(std::wstring_view text) const;

    const KCFontChar* FindGlyph(std::uint32_t code) const;
    std::size_t GlyphCount() const { return m_glyphs.size(); }

    std::string name;
    std::int32_t lineHeight = 0;
    std::int32_t base = 0;
    std::int32_t scaleWidth = 0;
    std::int32_t scaleHeight = 0;
    const KES::KS_TEXTURE* texture = nullptr;
    KES::KS_COLOR32 color{0xFFFFFFFF};
    KES::KE_HOT_SPOT hotSpot = KES::HS_MID;
    KES::KS_RENDER_STATE renderState = KES::RS_SPRITE;
    KES::KS_TRANSFORM3 transform;

private:
    void Clear();
    // Reads the description's numbers and glyphs; "" or why it is refused.
    std::string Read(const pugi::xml_node& root);
    // Calls place(glyph, pen x) for each glyph of the first line of `line` and returns the pen's
    // travel.
    template <class Place>
    int WalkLine(std::wstring_view line, Place&& place) const;

    std::map<std::uint32_t, std::unique_ptr<KCFontChar>> m_glyphs;
    bool m_loaded = false;
    int m_reserved = 0;
    std::vector<KES::KS_VERTEX3> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::vector<wchar_t> m_text;
};

// The game's fonts by name.
class KCFontLibrary {
public:
    KCFontLibrary() = default;
    KCFontLibrary(const KCFontLibrary&) = delete;
    KCFontLibrary& operator=(const KCFontLibrary&) = delete;
    ~KCFontLibrary() = default;

    // Loads the font list of the resource id. The list's root is either the element "fonts" or an
    // element that holds a "fonts" child. False when the list is missing, does not parse or has no
    // "fonts" element.
    bool LoadFile(const std::string& resourceId);
    // Each child with "name", "texture" and "xml" becomes a font, unless its name is taken already.
    // A font description that is missing or broken is the fatal load error. Always true.
    bool Load(const pugi::xml_node& fonts);

    KCFont* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }

    // Gives back every font's texture and frees what is no longer referenced; the fonts then show
    // the default texture.
    void ReleaseTextures();
    void Clear() { m_fonts.clear(); }

    std::size_t Size() const { return m_fonts.size(); }

private:
    std::map<std::string, std::unique_ptr<KCFont>> m_fonts;
};

// A text style read from widget and screen XML: "fntName", "fntColor" (hexadecimal AARRGGBB) and
// "fntHotSpot" (an anchor name).
struct KCFontStyle {
    KCFont* font = nullptr;  // borrowed from the library
    std::string fontName;
    KES::KS_COLOR32 color{0xFFFFFFFF};
    KES::KE_HOT_SPOT hotSpot = KES::HS_MID;

    // False when the node or library is null or the node has no "fntName"; otherwise reads what it
    // has (colour and anchor keep their values when absent) and tells whether the font was found.
    bool LoadXml(const pugi::xml_node& node, const KCFontLibrary* library);
};
