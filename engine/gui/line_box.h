#pragma once
// The one-line text entry: typed characters go in at a blinking caret, within limits on length,
// pixel width and the text area, drawn with the letter font over a background sprite. A left press
// on its text area gives it the keyboard, a press elsewhere takes it away (unless the owner keeps
// it focused).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/graphics/letter_font.h"
#include "engine/graphics/mesh.h"
#include "engine/gui/gui_object.h"

namespace KES {

// A letter font from the "font" element of a font description in the repository and a texture,
// for the text widgets. Without the description the font has no glyphs.
KC_LETTER_FONT* CreateWidgetLetterFont(const std::string& descriptionName, const KS_TEXTURE* texture);
// Paints the four vertices of the letter font's quad with a colour, keeping the widget's alpha.
void PaintLetterFont(KC_LETTER_FONT& font, KS_COLOR32 color, float alpha);

class KC_GUI_LINEBOX : public KC_GUI_OBJECT {
public:
    static constexpr std::uint32_t CARET_CHARACTER = '|';

    float insetLeft = 4.0f;
    float insetTop = 4.0f;
    float insetRight = 4.0f;
    float insetBottom = 4.0f;
    std::int32_t characterSpacing = 0;
    std::wstring text;
    std::wstring rejectedCharacters;
    KS_HIT_SHAPE* textArea = nullptr;  // owned; on its own transform under the widget's
    KC_LETTER_FONT* font = nullptr;
    std::uint8_t ownsFont = 1;
    KC_SPRITE* background = nullptr;  // owned; on the widget's transform, centred
    std::string backgroundTextureName;
    std::string fontTextureName;
    std::string fontXmlName;
    KS_COLOR32 textColor{0xFFFFFFFFu};
    KS_TRANSFORM3* textTransform = nullptr;  // owned; the text's anchor point in the text area
    std::int32_t alignment = HS_ML;
    std::uint32_t caret = 0;
    std::uint32_t maxLength = std::numeric_limits<std::uint32_t>::max();
    std::int32_t maxWidth = std::numeric_limits<std::int32_t>::max();
    std::uint8_t caretVisible = 1;
    float blinkPeriod = 0.5f;
    float blinkTimer = 0.5f;
    std::uint8_t alwaysFocused = 0;
    std::uint8_t created = 0;

    KC_GUI_LINEBOX(int id, const std::string& backgroundTexture, const std::string& fontTexture,
                   const std::string& fontXml);
    ~KC_GUI_LINEBOX() override;

    // Takes the text and puts the caret at its start when it fits every limit; otherwise nothing
    // changes. Before the resources are acquired the text waits and is tried at their creation.
    void SetText(const std::wstring& value);
    std::wstring GetText() const { return text; }
    void SetRejectedCharacters(const std::wstring& characters) { rejectedCharacters = characters; }
    // Left, middle or right by the anchor's column. Before the font exists only the choice is
    // kept; the text is placed by it when the font is created.
    void SetAlignment(KE_HOT_SPOT hotSpot);
    void SetInputArea(float left, float top, float right, float bottom);

    // The width of the text area (0 before it exists).
    float TextAreaWidth() const { return textArea ? textArea->width : 0.0f; }

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

private:
    void PlaceTextArea();
    bool MayInsert(std::uint32_t key, wchar_t c) const;

    KS_TRANSFORM3 m_areaTransform;
    std::optional<std::wstring> m_pendingText;  // given before the font and text area existed
    const KS_TEXTURE* m_backgroundTexture = nullptr;
    const KS_TEXTURE* m_fontTexture = nullptr;
};

}  // namespace KES
