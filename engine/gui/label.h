#pragma once
// The text label: a wide text drawn with a bitmap font of its own, loaded at the first acquire.
// Labels are the widgets the localization walks change.
#include <string>

#include "engine/graphics/font.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_GUI_WLABEL : public KC_GUI_OBJECT {
public:
    std::wstring text;
    KCFont font;                           // this label's own; placed under the widget's transform
    std::string fontName;                  // resource id of the font description
    std::string fontTextureName;           // resource id of its texture
    std::uint32_t lineHeightOverride = 0;  // 0: the font's own
    // 0: any width. Otherwise a longer line is drawn scaled down to this many pixels about the
    // anchor, so that a number larger than its backdrop was drawn for still shows whole on it.
    std::int32_t maxWidth = 0;
    std::uint8_t fontLoaded = 0;

    KC_GUI_WLABEL(int id, const std::string& fontXml, const std::string& fontTexture,
                  const std::wstring& wideText);
    ~KC_GUI_WLABEL() override;

    // The text is the format of the engine's formatter with no arguments: "%%" draws one percent
    // sign and any other conversion draws as it stands.
    void Draw() override;
    void AcquireResources() override;
    // Gives the texture back; the font stays loaded.
    void ReleaseResources() override;
    // Only the colour's alpha byte changes.
    void ApplyAlpha(float value) override;

    // UTF-8 text; the font gets room for all of it.
    void SetText(const std::string& utf8);
    void SetText(const std::wstring& wide);

    // The width of the text's first line as drawn: after fitting to maxWidth.
    float DrawnWidth() const;

private:
    void TakeFontTexture();
    void FitToWidth();
};

}  // namespace KES
