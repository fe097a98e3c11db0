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

void KCFont::Clear() {
    if (!m_loaded) return;
    m_glyphs.clear();
    color = KS_COLOR32(0xFFFFFFFF);
    hotSpot = HS_MID;
    m_loaded = false;
}

bool KCFont::Load(const pugi::xml_document* document, const KS_TEXTURE* glyphTexture, int maxChars) {
    if (!document || !glyphTexture) return false;
    Clear();
    texture = glyphTexture;
    const pugi::xml_node root = document->document_element();
    name = root.child("info").attribute("face").as_string();
    const pugi::xml_node common = root.child("common");
    lineHeight = ReadIntAttribute(common, "lineHeight");
    base = ReadIntAttribute(common, "base");
    scaleWidth = ReadIntAttribute(common, "scaleW");
    scaleHeight = ReadIntAttribute(common, "scaleH");
    // Glyph rectangles are divided by the page size: without one they would be infinities.
    if (scaleWidth <= 0 || scaleHeight <= 0) return false;

    const float w = static_cast<float>(scaleWidth), h = static_cast<float>(scaleHeight);
    for (const pugi::xml_node element : root.child("chars").children()) {
        const KS_FONT_GLYPH_DESC d = ReadGlyphDesc(element);
        const auto code = static_cast<std::uint32_t>(d.id);
        if (m_glyphs.count(code)) continue;  // the first description of a character stands
        auto glyph = std::make_unique<KCFontChar>(this);
        FillGlyph(*glyph, d, w, h);
        m_glyphs.emplace(code, std::move(glyph));
    }
    for (const pugi::xml_node element : root.child("kernings").children()) {
        const auto second = static_cast<std::uint32_t>(ReadIntAttribute(element, "second"));
        const auto it = m_glyphs.find(second);
        if (it == m_glyphs.end()) continue;  // a pair for a character the font lacks
        it->second->kerning.emplace(static_cast<std::uint32_t>(ReadIntAttribute(element, "first")),
                                    ReadIntAttribute(element, "amount"));
    }
    ReserveGlyphs(maxChars);
    m_loaded = true;
    return true;
}

void KCFont::ReserveGlyphs(int n) {
    n = std::clamp(n, 0, MAX_GLYPH_SLOTS);
    const auto slots = static_cast<std::size_t>(n) + 1;
    const std::size_t oldSlots = m_indices.size() / 6;
    m_vertices.resize(slots * 4);
    m_indices.resize(slots * 6);
    for (std::size_t slot = oldSlots; slot < slots; ++slot)
        for (std::size_t k = 0; k < 6; ++k)
            m_indices[slot * 6 + k] = static_cast<std::uint16_t>(QUAD_INDICES[k] + 4 * slot);
    m_text.assign(slots, L'\0');
    m_reserved = n;
}

const KCFontChar* KCFont::FindGlyph(std::uint32_t code) const {
    const auto it = m_glyphs.find(code);
    return it != m_glyphs.end() ? it->second.get() : nullptr;
}

int KCFont::GetLineWidth(std::wstring_view text) const {
    if (!m_loaded) return 0;
    int width = 0;
    for (const wchar_t c : FirstLine(text))
        if (const KCFontChar* g = FindGlyph(static_cast<std::uint32_t>(c))) width += g->xadvance;
    return width;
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
    text = text.substr(0, static_cast<std::size_t>(m_reserved));

    float penX = static_cast<float>(GetAlignOffsetX(text));
    float penY = static_cast<float>(GetAlignOffsetY(text));
    std::uint32_t previous = 0;
    int quads = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c == L'\n') {
            penY += static_cast<float>(lineHeight);
            penX = static_cast<float>(GetAlignOffsetX(text.substr(i + 1)));
            // Kerning pairs neighbours on one line only.
            previous = 0;
            continue;
        }
        const KCFontChar* g = FindGlyph(c);
        if (!g) continue;
        const float x0 = penX + static_cast<float>(g->Kerning(previous) + g->xoffset);
        const float y0 = penY + static_cast<float>(g->yoffset);
        const float x1 = x0 + static_cast<float>(g->width), y1 = y0 + static_cast<float>(g->height);
        KS_VERTEX3* v = &m_vertices[static_cast<std::size_t>(quads) * 4];
        v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g->left, g->top};
        v[1] = {x1, y0, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g->right, g->top};
        v[2] = {x1, y1, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g->right, g->bottom};
        v[3] = {x0, y1, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, g->left, g->bottom};
        penX += static_cast<float>(g->xadvance);
        previous = c;
        ++quads;
    }
    const std::uint32_t argb = color.ToU32();
    for (int i = 0; i < quads * 4; ++i) m_vertices[static_cast<std::size_t>(i)].color = argb;
    return quads;
}

void KCFont::DrawV(float x, float y, const wchar_t* format, std::span<const FormatArg> args) {
    if (!m_loaded) return;
    int length = FormatWideV(m_text.data(), m_text.size(), format, args);
    // A text that does not fit makes the buffers grow; past the largest size it is drawn cut.
    while (length < 0 && m_reserved < MAX_GLYPH_SLOTS) {
        ReserveGlyphs(std::max(m_reserved * 2, 64));
        length = FormatWideV(m_text.data(), m_text.size(), format, args);
    }
    const std::wstring_view text(m_text.data());
    if (length == 0 || text.empty()) return;

    const int quads = Layout(text);
    if (quads == 0) return;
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
        if (m_fonts.count(fontName)) continue;

        pugi::xml_document* description = AcquireXmlResource(xmlAttribute.as_string());
        CheckResourceLoaded(description, xmlAttribute.as_string());
        if (!description) continue;  // only when the fatal error returns (tests)

        const KS_TEXTURE* glyphTexture = nullptr;
        {
            auto lock = KC_REPOSITORY::Lock();
            KS_RESOURCE* record = g_Repository ? g_Repository->Find(textureAttribute.as_string()) : nullptr;
            glyphTexture = GetTextureResource(record);
            if (record && glyphTexture && glyphTexture != DefaultTexture()) AddResourceRef(record);
            if (!glyphTexture) glyphTexture = DefaultTexture();
        }

        auto font = std::make_unique<KCFont>();
        font->Load(description, glyphTexture, KCFont::LIBRARY_GLYPH_SLOTS);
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
        if (!font->texture || font->texture == fallback) continue;
        ReleaseTextureResource(const_cast<KS_TEXTURE*>(font->texture));
        // The texture may be freed below: the font must not keep pointing at it.
        font->texture = fallback;
    }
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
    font = library->Find(fontName);
    return font != nullptr;
}
