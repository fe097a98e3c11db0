/*
 * Draws a wide text with a font placed under the widget's transform, shrinking it when it is wider
 * than maxWidth. The first successful acquire loads the font from its description; a later release
 * gives back only the texture, and the next acquire takes just that again. Until the font is
 * loaded, Draw does nothing.
 */
#include "engine/gui/label.h"

#include <pugixml.hpp>

#include "engine/core/string_utils.h"
#include "engine/graphics/texture_binding.h"
#include "engine/platform/repository.h"

namespace KES {

KC_GUI_WLABEL::KC_GUI_WLABEL(int id, const std::string& fontXml, const std::string& fontTexture,
                             const std::wstring& wideText)
    : KC_GUI_OBJECT(id), text(wideText), fontName(fontXml), fontTextureName(fontTexture) {
    kind = GUI_KIND_WLABEL;
    font.transform.parent = transform;
    font.texture = UnboundTexture();
}

KC_GUI_WLABEL::~KC_GUI_WLABEL() {
    const KS_TEXTURE* t = font.texture;
    ReleaseAcquiredTexture(t);
}

void KC_GUI_WLABEL::Draw() {
    if (!visible || !font.IsLoaded()) return;
    FitToWidth();
    font.Draw(0.0f, 0.0f, text.c_str());
}

void KC_GUI_WLABEL::FitToWidth() {
    const int width = font.GetLineWidth(text);
    const float scale =
        maxWidth > 0 && width > maxWidth ? static_cast<float>(maxWidth) / static_cast<float>(width) : 1.0f;
    font.transform.scale.x = scale;
    font.transform.scale.y = scale;
}

// Works from the text and limit, not from the font's current scale, so the answer is right even
// before the first draw.
float KC_GUI_WLABEL::DrawnWidth() const {
    const int width = font.GetLineWidth(text);
    return maxWidth > 0 && width > maxWidth ? static_cast<float>(maxWidth) : static_cast<float>(width);
}

void KC_GUI_WLABEL::TakeFontTexture() {
    const KS_TEXTURE* held = font.texture;
    font.texture = RetakeWidgetTexture(held, fontTextureName);
}

void KC_GUI_WLABEL::AcquireResources() {
    // A loaded font needs only its texture, and only when a release has taken it away; otherwise a
    // repeated acquire changes nothing.
    if (fontLoaded) {
        if (!IsBoundTexture(font.texture)) TakeFontTexture();
        return;
    }
    TakeFontTexture();
    pugi::xml_document* document = AcquireXmlResource(fontName);
    // The loaded flag is still 0 here, so the next acquire tries the description again.
    if (!document) return;
    fontLoaded = 1;
    // Load resets the font's look; the label's colour and anchor (set from its XML) stay.
    const KS_COLOR32 color = font.color;
    const KE_HOT_SPOT hotSpot = font.hotSpot;
    font.Load(document, font.texture, static_cast<int>(text.size()) + 1);
    font.color = color;
    font.hotSpot = hotSpot;
    font.transform.parent = transform;
    if (lineHeightOverride != 0) font.lineHeight = static_cast<std::int32_t>(lineHeightOverride);
    ReleaseXmlResource(document);
    // The restored colour brings back its old alpha byte, so the widget's alpha is written over it
    // last.
    ApplyAlpha(alpha);
}

void KC_GUI_WLABEL::ReleaseResources() {
    const KS_TEXTURE* t = font.texture;
    ReleaseWidgetTexture(t);
    font.texture = t;
}

void KC_GUI_WLABEL::ApplyAlpha(float value) {
    font.color.a = AlphaToByte(value);
}

void KC_GUI_WLABEL::SetText(const std::string& utf8) {
    SetText(ToWide(utf8));
}

void KC_GUI_WLABEL::SetText(const std::wstring& wide) {
    text = wide;
    font.ReserveGlyphs(static_cast<int>(text.size()));
}

}  // namespace KES
