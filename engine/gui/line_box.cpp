/*
 * Runs a single-line text field: a background sprite, a text area inset from it, and a caret that
 * blinks while the box has focus. Here the hot flag means focus rather than hover: a left press
 * inside the area sets it, and pointer moves leave it alone. The constructor keeps only names; the
 * first AcquireResources builds the font, sprite, area and transforms, and text or alignment set
 * earlier waits for that. Key-down dispatches edit the text at the caret, and Draw lays it out one
 * character at a time.
 */
#include "engine/gui/line_box.h"

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/graphics/text_layout.h"
#include "engine/platform/input.h"
#include "engine/platform/repository.h"

namespace KES {

namespace {

constexpr std::uint32_t KEY_BACKSPACE = 8;
// Compared with the typed character, unlike the other codes here, which are compared with the last
// key.
constexpr std::uint32_t KEY_TAB_CHARACTER = 9;
constexpr std::uint32_t KEY_LEFT = 37;
constexpr std::uint32_t KEY_RIGHT = 39;
constexpr std::uint32_t KEY_DELETE = 46;
// The caret stands this many pixels left of the pen position of the character it precedes.
constexpr int CARET_SHIFT = 2;

}  // namespace

// Without a description the font is built from an empty node, so the caller, who owns the result,
// still gets an object. A refused font is reported and returned all the same.
KC_LETTER_FONT* CreateWidgetLetterFont(const std::string& descriptionName, const KS_TEXTURE* texture) {
    pugi::xml_document* document = AcquireXmlResource(descriptionName);
    KC_LETTER_FONT* font =
        new KC_LETTER_FONT(document ? document->child("font") : pugi::xml_node(), texture, 60);
    if (document) ReleaseXmlResource(document);
    if (!font->refusal.empty()) ReportRefusedFont(descriptionName, font->refusal);
    return font;
}

// The colour is written first because it brings its own alpha byte, which SetVertexAlpha then
// replaces.
void PaintLetterFont(KC_LETTER_FONT& font, KS_COLOR32 color, float alpha) {
    if (!font.sprite || !font.sprite->vertices) return;
    for (int i = 0; i < 4; ++i) font.sprite->vertices[i].color = color.ToU32();
    SetVertexAlpha(font.sprite->vertices, 4, alpha);
}

KC_GUI_LINEBOX::KC_GUI_LINEBOX(int id, const std::string& backgroundTexture, const std::string& fontTexture,
                               const std::string& fontXml)
    : KC_GUI_OBJECT(id),
      backgroundTextureName(backgroundTexture),
      fontTextureName(fontTexture),
      fontXmlName(fontXml) {
    kind = GUI_KIND_LINEBOX;
    m_areaTransform.parent = transform;
}

KC_GUI_LINEBOX::~KC_GUI_LINEBOX() {
    ReleaseWidgetTexture(m_backgroundTexture);
    ReleaseWidgetTexture(m_fontTexture);
    delete textArea;
    if (ownsFont) delete font;
    delete background;
    delete textTransform;
}

// A text that is too long or too wide is refused whole and the old one stays; nothing is cut. A
// pending text meets the same checks later and can be dropped then. An accepted text puts the
// caret before its first character.
void KC_GUI_LINEBOX::SetText(const std::wstring& value) {
    // A box read from XML gets its text before its resources: keep it until they exist.
    if (!font || !textArea) {
        m_pendingText = value;
        return;
    }
    if (value.size() > maxLength) return;
    const int width = font->GetLineWidth(value);
    if (static_cast<float>(width) > textArea->width || width > maxWidth) return;
    text = value;
    caret = 0;
}

// Only the column of the anchor counts: the remainder by 3 is 0 for left, 1 for middle and
// otherwise right. Positions are measured from the centre of the area: with TextAreaWidth 200 and
// sideMargin 8, m is 4, so left text is anchored at -96 and right text at 96. Before creation just
// the choice is stored.
void KC_GUI_LINEBOX::SetAlignment(KE_HOT_SPOT hotSpot) {
    if (!font || !textTransform) {
        const int column = static_cast<int>(hotSpot) % 3;
        alignment = column == 0 ? HS_ML : column == 1 ? HS_MID : HS_MR;
        return;
    }
    const int m = font->sideMargin / 2;
    const float w = TextAreaWidth();
    switch (static_cast<int>(hotSpot) % 3) {
        case 0:
            textTransform->position = {static_cast<float>(m) - w / 2.0f, 0.0f, 0.0f};
            alignment = HS_ML;
            break;
        case 1:
            textTransform->position = {0.0f, 0.0f, 0.0f};
            alignment = HS_MID;
            break;
        default:
            // Right-aligned text ends m pixels inside the area's right edge, as left-aligned text
            // starts m pixels inside its left edge.
            textTransform->position = {w / 2.0f - static_cast<float>(m), 0.0f, 0.0f};
            alignment = HS_MR;
            break;
    }
}

void KC_GUI_LINEBOX::SetInputArea(float left, float top, float right, float bottom) {
    insetLeft = left;
    insetTop = top;
    insetRight = right;
    insetBottom = bottom;
    if (!textArea) return;
    PlaceTextArea();
    // The text position depends on the area's width, so it has to be worked out again after the
    // area changes.
    SetAlignment(static_cast<KE_HOT_SPOT>(alignment));
}

// Needs textArea to exist. With a 200 by 40 background and insets of 10 left, 30 right and 5 above
// and below, the area is 160 by 30, its pivot is (80, 15) and its position is (-10, 0).
void KC_GUI_LINEBOX::PlaceTextArea() {
    const float bw = background ? background->Width() : 0.0f;
    const float bh = background ? background->Height() : 0.0f;
    textArea->width = bw - insetLeft - insetRight;
    textArea->height = bh - insetTop - insetBottom;
    // The area is centred on its own position, which the insets shift from the widget's centre;
    // rotation and scale come through the parent, so they are not repeated here.
    m_areaTransform.pivot = {textArea->width / 2.0f, textArea->height / 2.0f, 0.0f};
    m_areaTransform.position = {(insetLeft - insetRight) / 2.0f, (insetTop - insetBottom) / 2.0f, 0.0f};
}

KS_GUI_EVENT* KC_GUI_LINEBOX::Update() {
    event.code = GUI_NONE;
    if (!hot) {
        caretVisible = 0;
        return nullptr;
    }
    blinkTimer -= g_DeltaTime;
    // At most one toggle happens per update, and the timer restarts at a full period without
    // carrying over the overshoot, so a long frame does not make the caret flicker.
    if (!(blinkTimer > 0.0f)) {
        blinkTimer = blinkPeriod;
        caretVisible = caretVisible ? 0 : 1;
    }
    return nullptr;
}

// Decides whether a typed character may go in at the caret; a zero character means that the key
// produced no text.
bool KC_GUI_LINEBOX::MayInsert(std::uint32_t key, wchar_t c) const {
    if (c == 0 || static_cast<std::uint32_t>(c) == KEY_TAB_CHARACTER) return false;
    if (text.size() >= maxLength) return false;
    if (!font || !textArea) return false;
    const int width = font->GetLineWidth(text);
    if (width >= maxWidth) return false;
    if (KC_INPUT::IsNonTextKey(key)) return false;
    if (rejectedCharacters.find(c) != std::wstring::npos) return false;
    const int next = font->GetAdvance(static_cast<std::uint32_t>(c)) + characterSpacing;
    // Asks for room for two characters of this width, strictly. With an area of 100 and an advance
    // plus spacing of 10, a text 79 wide accepts the character and one 80 wide refuses it.
    if (!(textArea->width > static_cast<float>(width + 2 * next))) return false;
    // Keeps the insertion point in OnKeyDown within the text; an iterator past the end would be
    // undefined behaviour.
    return caret <= text.size();
}

// The left button arrives as a key too, so one handler covers both focus and typing.
KS_GUI_EVENT* KC_GUI_LINEBOX::OnKeyDown() {
    event.code = GUI_NONE;
    if (GuiKeyState(KEY_LEFT_BUTTON) == KEY_WENT_DOWN && !alwaysFocused) {
        // DispatchTree stored the pointer just before this call, so the test uses where the press
        // happened. A press outside drops the focus and returns null, which lets other widgets
        // answer it. Before the resources exist, no press can give focus.
        hot = textArea && textArea->HitTest(lastMouseX, lastMouseY) ? 1 : 0;
        if (hot) event.code = GUI_PRESS;
        return Report();
    }
    if (!hot || g_Input == nullptr) return Report();
    const std::uint32_t key = g_Input->lastKey;
    const wchar_t c = g_Input->TypedChar();
    // A key makes the caret visible for a full period, so it does not vanish while the user types
    // or moves it.
    if (key != 0) {
        caretVisible = 1;
        blinkTimer = blinkPeriod;
    }
    switch (key) {
        case KEY_BACKSPACE:
            // Removes the character before the caret: "abc" with the caret at 2 becomes "ac" with
            // the caret at 1. At 0 there is nothing to remove.
            if (caret > 0 && caret <= text.size()) {
                text.erase(caret - 1, 1);
                --caret;
            }
            break;
        case KEY_LEFT:
            if (caret > 0) --caret;
            break;
        case KEY_RIGHT:
            if (caret < text.size()) ++caret;
            break;
        case KEY_DELETE:
            // Removes the character after the caret, which stays where it is.
            if (caret < text.size()) text.erase(caret, 1);
            break;
        default:
            // Typing X into "abc" with the caret at 1 gives "aXbc" and moves the caret to 2.
            if (MayInsert(key, c)) {
                text.insert(text.begin() + caret, c);
                ++caret;
                event.code = GUI_CHANGED;
            }
            break;
    }
    return Report();
}

KS_GUI_EVENT* KC_GUI_LINEBOX::OnMouseMove() {
    // Clears the code left by an earlier press or change, so that the record does not keep it.
    event.code = GUI_NONE;
    return nullptr;
}

void KC_GUI_LINEBOX::Draw() {
    if (background) background->Draw();
    if (!font || !font->sprite || !textTransform) return;
    KS_TRANSFORM3* quad = font->sprite->transform;
    if (!quad) return;
    // The font may belong to someone else (ownsFont is 0), so its parent and anchor are borrowed
    // for this draw and put back at the end.
    KS_TRANSFORM3* savedParent = quad->parent;
    const KE_HOT_SPOT savedHotSpot = font->hotSpot;
    quad->parent = textTransform;
    font->hotSpot = static_cast<KE_HOT_SPOT>(alignment);

    int pen = font->GetAlignOffsetX(text);
    const int y = static_cast<int>(-insetBottom);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The caret's own advance is ignored, so showing or hiding it does not shift the text.
        if (caretVisible && caret == i) font->DrawChar(CARET_CHARACTER, pen - CARET_SHIFT, y);
        pen += font->DrawChar(static_cast<std::uint32_t>(text[i]), pen, y) + characterSpacing;
    }
    // The loop draws the caret only in front of a character; this covers the end of the text and
    // an empty text.
    if (caretVisible && caret >= text.size()) font->DrawChar(CARET_CHARACTER, pen - CARET_SHIFT, y);

    quad->parent = savedParent;
    font->hotSpot = savedHotSpot;
}

// New textures are taken before the old ones are given back, so acquiring twice leaves one
// reference to each. The objects are built once; after a release, a later acquire only puts the
// textures back on the sprites.
void KC_GUI_LINEBOX::AcquireResources() {
    const KS_TEXTURE* previousBackground = m_backgroundTexture;
    const KS_TEXTURE* previousFont = m_fontTexture;
    m_backgroundTexture = TakeWidgetTexture(backgroundTextureName);
    m_fontTexture = TakeWidgetTexture(fontTextureName);
    ReleaseWidgetTexture(previousBackground);
    ReleaseWidgetTexture(previousFont);

    if (!created) {
        created = 1;
        // A font set from outside is replaced without being deleted, because its owner still has
        // it.
        if (ownsFont) delete font;
        font = CreateWidgetLetterFont(fontXmlName, m_fontTexture);
        ownsFont = 1;
        PaintLetterFont(*font, textColor, alpha);
        font->characterSpacing = characterSpacing;

        background = new KC_SPRITE(m_backgroundTexture, transform);
        background->SetHotSpot(HS_MID, 0.0f, 0.0f);

        textArea = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, 0.0f, 0.0f, &m_areaTransform);
        // Needs the background for its size, so it follows the sprite's creation.
        PlaceTextArea();
        textTransform = new KS_TRANSFORM3;
        textTransform->parent = &m_areaTransform;

        // The alignment chosen before creation (left by default) places the text.
        SetInputArea(insetLeft, insetTop, insetRight, insetBottom);
        // Comes last because SetText measures with the font and checks against the area's final
        // width.
        if (m_pendingText) {
            const std::wstring pending = std::move(*m_pendingText);
            m_pendingText.reset();
            SetText(pending);
        }
    } else {
        if (background) background->SwapTexture(m_backgroundTexture);
        if (font && font->sprite) font->sprite->SwapTexture(m_fontTexture);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_LINEBOX::ReleaseResources() {
    ReleaseWidgetTexture(m_backgroundTexture);
    ReleaseWidgetTexture(m_fontTexture);
    // The sprites still point to the textures just given back, so they are switched to the default
    // ones now held.
    if (background) background->SwapTexture(m_backgroundTexture);
    if (font && font->sprite) font->sprite->SwapTexture(m_fontTexture);
}

// Before creation there is nothing to colour; the stored alpha is applied when AcquireResources
// ends.
void KC_GUI_LINEBOX::ApplyAlpha(float value) {
    if (background) SetVertexAlpha(background->vertices, 4, value);
    if (font && font->sprite) SetVertexAlpha(font->sprite->vertices, 4, value);
}

}  // namespace KES
