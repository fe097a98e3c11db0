/*
 * Turns a bitmap font description into glyph records and draws formatted text as one batch of
 * textured quads. Loading checks the description's numbers and drops the glyphs again on a
 * refusal, leaving the font unloaded, a state that measuring and drawing test first. For a draw,
 * the text is formatted into a buffer, laid out line by line into vertices and submitted with
 * indices prepared when the buffers were sized. Measuring and layout share one pen walk, so the
 * widths used for alignment agree with the drawn positions. The library owns the fonts and their
 * texture references, while a text style only borrows a font pointer from it.
 */
#include "engine/graphics/font.h"

#include <algorithm>

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/text_layout.h"
#include "engine/platform/repository.h"
#include "engine/platform/resource.h"

using namespace KES;

int KCFontChar::Kerning(std::uint32_t previous) const {
    const auto it = kerning.find(previous);
    return it != kerning.end() ? it->second : 0;
}

KCFont::KCFont() = default;

KCFont::~KCFont() {
    Clear();
}

// An unloaded font is skipped, so a colour or anchor set before the first load survives it, while
// reloading a loaded font resets both. The slot buffers keep their size.
void KCFont::Clear() {
    if (!m_loaded) return;
    m_glyphs.clear();
    color = KS_COLOR32(0xFFFFFFFF);
    hotSpot = HS_MID;
    m_loaded = false;
}

bool KCFont::Load(const pugi::xml_document* document, const KS_TEXTURE* glyphTexture, int maxChars,
                  std::string* refusal) {
    // Tested before Clear, so a call without a document or texture leaves the current font usable.
    // From Clear on, the old glyphs are gone even if the new description is refused.
    if (!document || !glyphTexture) return false;
    Clear();
    // Stored before the description is read, so a refused font still holds its texture and
    // ReleaseTextures can give the reference back.
    texture = glyphTexture;
    const std::string reason = Read(document->document_element());
    if (!reason.empty()) {
        // Glyphs read before the bad record must go here: Clear skips an unloaded font, and in a
        // later Load the leftovers would count as first descriptions and win over the new ones.
        m_glyphs.clear();
        if (refusal) *refusal = reason;
        return false;
    }
    ReserveGlyphs(maxChars);
    m_loaded = true;
    return true;
}

std::string KCFont::Read(const pugi::xml_node& root) {
    name = root.child("info").attribute("face").as_string();
    const pugi::xml_node common = root.child("common");
    lineHeight = ReadIntAttribute(common, "lineHeight");
    base = ReadIntAttribute(common, "base");
    scaleWidth = ReadIntAttribute(common, "scaleW");
    scaleHeight = ReadIntAttribute(common, "scaleH");
    // Glyph rectangles are divided by the page size: without one they would be infinities.
    if (std::string reason = CheckFontValues({{"scaleW", scaleWidth, 1, MAX_FONT_PAGE_SIZE},
                                              {"scaleH", scaleHeight, 1, MAX_FONT_PAGE_SIZE},
                                              {"lineHeight", lineHeight, 0, MAX_FONT_METRIC}});
        !reason.empty())
        return reason;

    const float w = static_cast<float>(scaleWidth), h = static_cast<float>(scaleHeight);
    for (const pugi::xml_node element : root.child("chars").children()) {
        const KS_FONT_GLYPH_DESC d = ReadGlyphDesc(element);
        if (std::string reason = CheckGlyphDesc(d); !reason.empty()) return reason;
        const auto code = static_cast<std::uint32_t>(d.id);
        if (m_glyphs.count(code)) continue;  // the first description of a character stands
        auto glyph = std::make_unique<KCFontChar>(this);
        FillGlyph(*glyph, d, w, h);
        m_glyphs.emplace(code, std::move(glyph));
    }
    for (const pugi::xml_node element : root.child("kernings").children()) {
        const std::int32_t first = ReadIntAttribute(element, "first");
        const std::int32_t second = ReadIntAttribute(element, "second");
        const std::int32_t amount = ReadIntAttribute(element, "amount");
        if (std::string reason = CheckFontValues({{"first", first, 0, MAX_FONT_CODE},
                                                  {"second", second, 0, MAX_FONT_CODE},
                                                  {"amount", amount, -MAX_FONT_METRIC, MAX_FONT_METRIC}});
            !reason.empty())
            return "kerning " + std::to_string(first) + " " + std::to_string(second) + ": " + reason;
        // The amount is stored with the second character and keyed by the first, because WalkLine
        // knows the previous character when it reaches the current one. The glyphs must therefore
        // be read before the pairs. For a repeated pair, emplace keeps the first amount.
        const auto it = m_glyphs.find(static_cast<std::uint32_t>(second));
        if (it == m_glyphs.end()) continue;  // a pair for a character the font lacks
        it->second->kerning.emplace(static_cast<std::uint32_t>(first), amount);
    }
    return {};
}

void KCFont::ReserveGlyphs(int n) {
    n = std::clamp(n, 0, MAX_GLYPH_SLOTS);
    // The extra slot gives an n-character text room for its terminating zero. At the limit there
    // are 16384 slots, whose last vertex is number 65535, the largest a 16-bit index can hold.
    const auto slots = static_cast<std::size_t>(n) + 1;
    const std::size_t oldSlots = m_indices.size() / 6;
    m_vertices.resize(slots * 4);
    m_indices.resize(slots * 6);
    // A slot's indices depend only on its number, so slots that existed before keep theirs. Slot 2
    // gets 8, 9, 10, 8, 10, 11.
    for (std::size_t slot = oldSlots; slot < slots; ++slot)
        for (std::size_t k = 0; k < 6; ++k)
            m_indices[slot * 6 + k] = static_cast<std::uint16_t>(QUAD_INDICES[k] + 4 * slot);
    // This wipes the formatted text, so a caller that grows the buffers has to format again.
    m_text.assign(slots, L'\0');
    m_reserved = n;
}

const KCFontChar* KCFont::FindGlyph(std::uint32_t code) const {
    const auto it = m_glyphs.find(code);
    return it != m_glyphs.end() ? it->second.get() : nullptr;
}

// Kerning is added before a glyph is placed and its advance afterwards. With advances 10 and 8 and
// a kerning of -2 between them, the pens are 0 and 8 and the returned travel is 16.
template <class Place>
int KCFont::WalkLine(std::wstring_view line, Place&& place) const {
    int pen = 0;
    std::uint32_t previous = 0;
    for (const wchar_t c : FirstLine(line)) {
        const KCFontChar* g = FindGlyph(static_cast<std::uint32_t>(c));
        // A character without a glyph leaves the pen and `previous` alone, so the glyphs on either
        // side of it are kerned as neighbours.
        if (!g) continue;
        // Kerning moves the pen, so the glyphs after a pair keep their distance to it.
        pen += g->Kerning(previous);
        place(*g, pen);
        pen += g->xadvance;
        previous = static_cast<std::uint32_t>(c);
    }
    return pen;
}

int KCFont::GetLineWidth(std::wstring_view text) const {
    if (!m_loaded) return 0;
    return WalkLine(text, [](const KCFontChar&, int) {});
}

int KCFont::GetAlignOffsetX(std::wstring_view line) const {
    return AlignLineOffset(hotSpot, GetLineWidth(line));
}

int KCFont::GetAlignOffsetY(std::wstring_view text) const {
    return m_loaded ? AlignBlockOffset(hotSpot, lineHeight * CountLines(text)) : 0;
}

int KCFont::Layout(std::wstring_view text) {
    if (text.size() > static_cast<std::size_t>(m_reserved))
        ReserveGlyphs(static_cast<int>(std::min<std::size_t>(text.size(), MAX_GLYPH_SLOTS)));
    // Cuts only a text beyond the largest slot count. Each character yields at most one quad, so
    // this bound also keeps the vertex writes below inside the buffer.
    text = text.substr(0, static_cast<std::size_t>(m_reserved));

    int quads = 0;
    // Measured on the cut text, so the block is anchored by the lines that are laid out.
    int lineY = GetAlignOffsetY(text);
    // Line by line; kerning pairs neighbours on one line only.
    for (std::size_t start = 0; start <= text.size(); lineY += lineHeight) {
        const std::wstring_view line = FirstLine(text.substr(start));
        const int lineX = GetAlignOffsetX(line);
        WalkLine(line, [&](const KCFontChar& g, int pen) {
            const float x0 = static_cast<float>(lineX + pen + g.xoffset);
            const float y0 = static_cast<float>(lineY + g.yoffset);
            const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
            KS_VERTEX3* v = &m_vertices[static_cast<std::size_t>(quads) * 4];
            v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g.left, g.top};
            v[1] = {x1, y0, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g.right, g.top};
            v[2] = {x1, y1, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g.right, g.bottom};
            v[3] = {x0, y1, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g.left, g.bottom};
            ++quads;
        });
        // Steps over the line and its break. "ab\ncd" starts lines at 0 and 3 and stops at 6. A
        // text ending in a break still gets an empty last line, since start may equal the size.
        start += line.size() + 1;
    }
    // Replaces the white written above with the font's current colour, so a colour change takes
    // effect at the next layout.
    const std::uint32_t argb = color.ToU32();
    for (int i = 0; i < quads * 4; ++i) m_vertices[static_cast<std::size_t>(i)].color = argb;
    return quads;
}

void KCFont::DrawV(float x, float y, const wchar_t* format, std::span<const FormatArg> args) {
    if (!m_loaded) return;
    int length = FormatWideV(m_text.data(), m_text.size(), format, args);
    // A text that does not fit makes the buffers grow; past the largest size it is drawn cut.
    while (length < 0 && m_reserved < MAX_GLYPH_SLOTS) {
        // Doubling from 600 slots gives 1200, 2400, 4800 and 9600, then the clamp holds it at
        // 16383 and the loop ends. The floor of 64 gets a font with no slots growing at all.
        ReserveGlyphs(std::max(m_reserved * 2, 64));
        length = FormatWideV(m_text.data(), m_text.size(), format, args);
    }
    // The terminator takes one place in the buffer, so the text is no longer than the reserved
    // slots and Layout does not reallocate the storage this view points into.
    const std::wstring_view text(m_text.data());
    // A negative length passes on purpose: it marks a text that was cut at the largest size and is
    // still drawn.
    if (length == 0 || text.empty()) return;

    const int quads = Layout(text);
    if (quads == 0) return;
    // The quads are laid out around (0, 0), so this position moves the whole block. Rotation and
    // scale set on the transform stay in force.
    transform.position = {x, y, 0.0f};
    if (g_RenderInstance) BuildModelMatrix(g_RenderInstance->model, transform.GetWorld());
    KC_RENDER::AddVertices(m_vertices.data(), texture, &renderState, static_cast<std::uint32_t>(quads) * 4,
                           m_indices.data(), static_cast<std::uint32_t>(quads) * 6);
}

// --- library ---

bool KCFontLibrary::LoadFile(const std::string& resourceId) {
    pugi::xml_document* document = AcquireXmlResource(resourceId);
    if (!document) return false;
    pugi::xml_node fonts = document->child("fonts");
    if (!fonts) fonts = document->document_element().child("fonts");
    const bool loaded = fonts && Load(fonts);
    // The node `fonts` is only a handle into the document, so the release has to wait until Load
    // has walked it.
    ReleaseXmlResource(document);
    return loaded;
}

bool KCFontLibrary::Load(const pugi::xml_node& fonts) {
    for (const pugi::xml_node entry : fonts.children()) {
        const pugi::xml_attribute nameAttribute = entry.attribute("name");
        const pugi::xml_attribute textureAttribute = entry.attribute("texture");
        const pugi::xml_attribute xmlAttribute = entry.attribute("xml");
        if (!nameAttribute || !textureAttribute || !xmlAttribute) continue;
        const std::string fontName = nameAttribute.as_string();
        // The first entry of a name wins. Testing here means a duplicate acquires neither a
        // description nor a texture reference.
        if (m_fonts.count(fontName)) continue;

        pugi::xml_document* description = AcquireXmlResource(xmlAttribute.as_string());
        CheckResourceLoaded(description, xmlAttribute.as_string());
        if (!description) continue;  // only when the fatal error returns (tests)

        const KS_TEXTURE* glyphTexture = nullptr;
        {
            // Lookup and reference are made under one lock, so no other holder of that lock can
            // free the record in between.
            auto lock = KC_REPOSITORY::Lock();
            KS_RESOURCE* record = g_Repository ? g_Repository->Find(textureAttribute.as_string()) : nullptr;
            glyphTexture = GetTextureResource(record);
            // The default texture gets no reference here, and ReleaseTextures gives none back for
            // it; the two conditions must stay matched.
            if (record && glyphTexture && glyphTexture != DefaultTexture()) AddResourceRef(record);
            if (!glyphTexture) glyphTexture = DefaultTexture();
        }

        auto font = std::make_unique<KCFont>();
        std::string refusal;
        // A refused font stays in the library unloaded: it draws nothing and measures 0.
        if (!font->Load(description, glyphTexture, KCFont::LIBRARY_GLYPH_SLOTS, &refusal))
            ReportRefusedFont(xmlAttribute.as_string(), refusal);
        ReleaseXmlResource(description);
        m_fonts.emplace(fontName, std::move(font));
    }
    return true;
}

KCFont* KCFontLibrary::Find(const std::string& fontName) const {
    const auto it = m_fonts.find(fontName);
    return it != m_fonts.end() ? it->second.get() : nullptr;
}

void KCFontLibrary::ReleaseTextures() {
    KS_TEXTURE* fallback = DefaultTexture();
    for (auto& [fontName, font] : m_fonts) {
        // A font already showing the default texture holds no reference. This also makes a second
        // call harmless, since the first one left that texture in place.
        if (!font->texture || font->texture == fallback) continue;
        ReleaseTextureResource(const_cast<KS_TEXTURE*>(font->texture));
        // The texture may be freed below: the font must not keep pointing at it.
        font->texture = fallback;
    }
    // Runs after the loop, when fonts sharing a texture have all given back their references.
    if (g_Repository) g_Repository->FreeUnreferenced();
}

// --- text style ---

bool KCFontStyle::LoadXml(const pugi::xml_node& node, const KCFontLibrary* library) {
    if (!node || !library) return false;
    const pugi::xml_attribute nameAttribute = node.attribute("fntName");
    if (!nameAttribute) return false;
    fontName = nameAttribute.as_string();
    if (const pugi::xml_attribute c = node.attribute("fntColor")) color = ParseHexColor(c.as_string());
    if (const pugi::xml_attribute h = node.attribute("fntHotSpot")) hotSpot = ParseHotSpot(h.as_string());
    // Assigned even when the lookup fails, so a reused style loses its old font while the name,
    // colour and anchor just read remain.
    font = library->Find(fontName);
    return font != nullptr;
}
