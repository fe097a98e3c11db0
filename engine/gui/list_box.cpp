/*
 * Keeps a vector of texts, a selected index and the index of the top row, and turns them into rows
 * on screen and input handling. AcquireResources has to run before anything is drawn or resized:
 * its first call builds the font, sprites and hit area, and later calls exchange textures. A left
 * press turns the pointer's height into an item index, while released arrow keys and SelectByText
 * move the index and let ShowSelection scroll to it. Draw and the press both add firstShownRow to
 * a row number and measure rows by rowHeight, so the two must stay in step.
 */
#include "engine/gui/list_box.h"

#include <algorithm>

#include "engine/core/string_utils.h"
#include "engine/gui/line_box.h"
#include "engine/gui/panel.h"

namespace KES {

namespace {

// Arrow key codes as GuiKeyState takes them; OnMouseUp looks for their release.
constexpr std::uint32_t KEY_UP = 38;
constexpr std::uint32_t KEY_DOWN = 40;

}  // namespace

// The panel, selection and row transforms hang under the widget's transform and so follow it,
// which leaves Draw to set a local row offset. The list's own font and sprites wait for
// AcquireResources.
KC_GUI_LISTBOX::KC_GUI_LISTBOX(int id, const std::string& selectionTexture, const std::string& panelTexture,
                               const std::string& scrollBarTexture, const std::string& fontTexture,
                               const std::string& fontXml, float buttonDistance)
    : KC_GUI_OBJECT(id),
      selectionTextureName(selectionTexture),
      fontTextureName(fontTexture),
      scrollBarTextureName(scrollBarTexture),
      panelTextureName(panelTexture),
      fontXmlName(fontXml),
      scrollBarButtonDistance(buttonDistance) {
    kind = GUI_KIND_LISTBOX;
    panel = new KC_GUI_PANEL(1, panelTexture);
    panel->movable = 0;
    panel->transform->parent = transform;
    m_selectionTransform.parent = transform;
    m_rowTransform.parent = transform;
}

// The list area refers to the panel's transform, so it goes before the panel. A list that never
// acquired its resources still holds null in these members, which delete accepts.
KC_GUI_LISTBOX::~KC_GUI_LISTBOX() {
    ReleaseWidgetTexture(m_selectionTexture);
    ReleaseWidgetTexture(m_rowTexture);
    ReleaseWidgetTexture(m_fontTexture);
    delete listArea;
    delete panel;
    delete font;
    delete selectionSprite;
    delete rowSprite;
}

// At the limit the text is dropped without telling the caller. The selection is left alone: a new
// list starts with selected at 0, so its first item counts as selected once added, whereas after
// Clear nothing is.
void KC_GUI_LISTBOX::AddItem(const std::wstring& text) {
    if (items.size() >= maxItemCount) return;
    items.push_back(text);
}

void KC_GUI_LISTBOX::AddItemUtf8(const std::string& text) {
    AddItem(ToWide(text));
}

// The pointer leads straight into items, so adding or clearing rows can leave it dangling; copy
// the text to keep it. The sign is tested before the cast because -1 would become a huge index.
const std::wstring* KC_GUI_LISTBOX::GetSelectedText() const {
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) return nullptr;
    return &items[static_cast<std::size_t>(selected)];
}

std::wstring KC_GUI_LISTBOX::GetFirstItemText() const {
    return items.empty() ? std::wstring() : items.front();
}

void KC_GUI_LISTBOX::SelectByText(const std::wstring& text) {
    // The loop runs on past a match: with the items a, b, a, the text a selects index 2.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) selected = static_cast<std::int32_t>(i);
    ShowSelection();
}

void KC_GUI_LISTBOX::Clear() {
    items.clear();
    selected = -1;
    firstShownRow = 0;
}

// The height loses its fraction and the division its remainder: 200 pixels over 3 rows gives 66
// each, with 2 left over.
void KC_GUI_LISTBOX::DivideRows(float height) {
    // A count of 0 or less would divide by zero: such a list shows no row.
    rowHeight = rowCount > 0 ? static_cast<std::int32_t>(height) / rowCount : 0;
}

// Before the panel has a sprite the count is merely stored, and AcquireResources works out the row
// height from it.
void KC_GUI_LISTBOX::SetVisibleCount(int n) {
    rowCount = n;
    if (panel->sprite) DivideRows(panel->sprite->Height());
    ShowSelection();
}

// Call this before the first AcquireResources, the one place where the row sprite is made.
void KC_GUI_LISTBOX::SetRowTexture(const std::string& name, int count) {
    rowTextureName = name;
    rowCount = count == 0 ? UNLIMITED_ROWS : count;
}

void KC_GUI_LISTBOX::SetFontColor(KS_COLOR32 color) {
    rowColor = color;
    selectedRowColor = color;
    if (font) PaintLetterFont(*font, color, alpha);
}

// With 3 rows shown from item 0, selecting item 7 makes firstShownRow 7 - 3 + 1 = 5, so items 5 to
// 7 are shown. A selection already in view moves nothing unless the clamp below applies.
void KC_GUI_LISTBOX::ShowSelection() {
    if (rowCount <= 0 || selected < 0) return;
    if (selected < firstShownRow) firstShownRow = selected;
    if (selected >= firstShownRow + rowCount) firstShownRow = selected - rowCount + 1;
    const std::int32_t count = static_cast<std::int32_t>(items.size());
    // Keeps the last page full where possible. With 2 items and 3 rows the upper bound is -1, and
    // the outer max brings it back to 0.
    firstShownRow = std::max(0, std::min(firstShownRow, count - rowCount));
}

float KC_GUI_LISTBOX::PanelWidth() const {
    return panel->sprite ? panel->sprite->Width() : 0.0f;
}
float KC_GUI_LISTBOX::PanelHeight() const {
    return panel->sprite ? panel->sprite->Height() : 0.0f;
}

// A panel 200 wide with a divisor of 20 has margins of 10, leaving 180 less leftMargin. A divisor
// of 0 acts like 1, as in Draw, and leaves no room.
int KC_GUI_LISTBOX::TextRoom() const {
    const float pw = PanelWidth();
    const float margin = marginDivisor != 0 ? pw / static_cast<float>(marginDivisor) : pw;
    return std::max(0, static_cast<int>(pw - 2.0f * margin) - leftMargin);
}

// Without a font fitRow has nothing to measure with, so the whole text is returned.
std::wstring KC_GUI_LISTBOX::ShownText(std::size_t item) const {
    if (item >= items.size()) return {};
    if (!fitRow || !font) return items[item];
    return fitRow(*font, items[item], TextRoom());
}

void KC_GUI_LISTBOX::Draw() {
    if (!created) return;
    panel->Draw();
    if (!font) return;
    const KS_TRANSFORM3 world = transform->GetWorld();
    const float pw = PanelWidth(), ph = PanelHeight();
    const std::int32_t r = rowHeight;
    const std::int32_t h = font->lineHeight;
    const float divisor = marginDivisor != 0 ? static_cast<float>(marginDivisor) : 1.0f;
    const float originX = world.position.x - pw / 2.0f + pw / divisor;
    // The upper edge of the first text line, centred in the top row. For a panel 90 high, rows of
    // 30 and a line of 16, it lies 45 - 15 + 8 = 38 above the widget's centre.
    const float originY =
        world.position.y - (ph / 2.0f - static_cast<float>(r / 2) + static_cast<float>(h / 2));
    const std::int32_t count = static_cast<std::int32_t>(items.size());
    for (std::int32_t i = 0; i < rowCount && firstShownRow + i < count; ++i) {
        const std::int32_t item = firstShownRow + i;
        // The row's middle relative to the panel's centre: with a height of 90 and rows of 30 the
        // rows sit at -30, 0 and 30. The sprites have their hot spot in the middle, so this is
        // their position as it stands.
        const float rowY = static_cast<float>(r * i) - ph / 2.0f + static_cast<float>(r / 2);
        if (rowSprite) {
            m_rowTransform.position = {0.0f, rowY, 0.0f};
            rowSprite->Draw();
        }
        if (item == selected) {
            if (selectionSprite) {
                m_selectionTransform.position = {0.0f, rowY, 0.0f};
                selectionSprite->Draw();
            }
            // One font quad serves all rows, so the colour has to be set again before each text.
            PaintLetterFont(*font, selectedRowColor, alpha);
        } else {
            PaintLetterFont(*font, rowColor, alpha);
        }
        const int x = static_cast<int>(originX) + leftMargin;
        const int y = static_cast<int>(static_cast<float>(r * i) + originY) + upperMargin;
        font->DrawText(x, y, ShownText(static_cast<std::size_t>(item)));
    }
}

KS_GUI_EVENT* KC_GUI_LISTBOX::OnMouseMove() {
    event.code = GUI_NONE;
    hot = OverList() ? 1 : 0;
    return nullptr;
}

// Can clear hot but not set it, and asks for the current pointer instead of using the stored mouse
// position.
void KC_GUI_LISTBOX::OnMoveElsewhere() {
    const KS_VECTOR2 p = GuiPointer();
    if (!listArea || !listArea->HitTest(p.x, p.y)) hot = 0;
}

KS_GUI_EVENT* KC_GUI_LISTBOX::OnKeyDown() {
    event.code = GUI_NONE;
    if (GuiKeyState(KEY_LEFT_BUTTON) != KEY_WENT_DOWN) return nullptr;
    // Over the list as the pointer is now: the last move may not have reached the list.
    hot = OverList() ? 1 : 0;
    if (!hot) return nullptr;
    // Without a row height there is no row to hit (and nothing to divide by).
    if (rowHeight <= 0) return nullptr;
    const KS_TRANSFORM3 world = transform->GetWorld();
    // Distance from the panel's upper edge in rows. With a height of 90 and rows of 30, a press 20
    // below the centre gives 65 / 30, row 2; if item 5 is on top, item 7 is selected.
    const float slot = (lastMouseY - world.position.y + PanelHeight() / 2.0f) / static_cast<float>(rowHeight);
    selected = firstShownRow + static_cast<std::int32_t>(slot);
    // A press below the last item selects the last item. In an empty list this gives -1, no
    // selection, and the press is still reported.
    if (static_cast<std::uint32_t>(selected) >= items.size())
        selected = static_cast<std::int32_t>(items.size()) - 1;
    event.code = GUI_PRESS;
    return &event;
}

// Handles key releases too, and only while the pointer is over the list. The steps stop at both
// ends, and the null result means the owner gets no event for a selection changed by key.
KS_GUI_EVENT* KC_GUI_LISTBOX::OnMouseUp() {
    event.code = GUI_NONE;
    if (!hot) return nullptr;
    const std::int32_t last = static_cast<std::int32_t>(items.size()) - 1;
    if (GuiKeyState(KEY_DOWN) == KEY_WENT_UP) {
        selected = selected >= last ? last : selected + 1;
        ShowSelection();
    } else if (GuiKeyState(KEY_UP) == KEY_WENT_UP) {
        selected = std::max(selected - 1, 0);
        ShowSelection();
    }
    return nullptr;
}

// Has no effect before the resources exist, since the sizes are then taken from the panel's
// sprite. Afterwards the hit area, row height and panel must change together, or presses would
// land on other rows than those drawn.
void KC_GUI_LISTBOX::SetSize(int w, int h) {
    if (!created) return;
    if (listArea) {
        listArea->width = static_cast<float>(w);
        listArea->height = static_cast<float>(h);
    }
    DivideRows(static_cast<float>(h));
    panel->SetSize(w, h);
    if (!font) return;
    for (KC_SPRITE* sprite : {selectionSprite, rowSprite}) {
        if (!sprite) continue;
        // Selection and row sprites take the full width but just one text line's height. The hot
        // spot is set again because the corners were rewritten.
        SetQuadCorners(sprite->vertices, static_cast<float>(w), static_cast<float>(font->lineHeight));
        sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
    }
    ShowSelection();
}

void KC_GUI_LISTBOX::AcquireResources() {
    // The old textures are released after the new ones are taken, so a name that has not changed
    // is not given up in between.
    const KS_TEXTURE* previousSelection = m_selectionTexture;
    const KS_TEXTURE* previousRow = m_rowTexture;
    const KS_TEXTURE* previousFont = m_fontTexture;
    m_selectionTexture = TakeWidgetTexture(selectionTextureName);
    m_rowTexture = rowTextureName.empty() ? nullptr : TakeWidgetTexture(rowTextureName);
    m_fontTexture = TakeWidgetTexture(fontTextureName);
    ReleaseWidgetTexture(previousSelection);
    if (previousRow) ReleaseWidgetTexture(previousRow);
    ReleaseWidgetTexture(previousFont);
    // Must precede the creation below, which measures row height and list area from the panel's
    // sprite.
    panel->AcquireTreeResources();

    if (!created) {
        created = 1;
        DivideRows(PanelHeight());
        font = CreateWidgetLetterFont(fontXmlName, m_fontTexture);
        PaintLetterFont(*font, rowColor, alpha);
        if (m_rowTexture) {
            rowSprite = new KC_SPRITE(m_rowTexture, &m_rowTransform);
            rowSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
            // The row texture's height replaces the divided one. With UNLIMITED_ROWS the division
            // gives 0 for a panel 300 high, and no press could hit a row.
            rowHeight = static_cast<std::int32_t>(rowSprite->Height());
        }
        selectionSprite = new KC_SPRITE(m_selectionTexture, &m_selectionTransform);
        selectionSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        listArea = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, PanelWidth(), PanelHeight(), panel->transform);
        ShowSelection();
    } else {
        if (selectionSprite) selectionSprite->SwapTexture(m_selectionTexture);
        if (rowSprite && m_rowTexture) rowSprite->SwapTexture(m_rowTexture);
        if (font && font->sprite) font->sprite->SwapTexture(m_fontTexture);
    }
    // Newly made sprites do not carry the widget's alpha yet.
    ApplyAlpha(alpha);
}

// Font, sprites and hit area survive, and created stays set, so the next AcquireResources takes
// the branch that swaps textures.
void KC_GUI_LISTBOX::ReleaseResources() {
    ReleaseWidgetTexture(m_selectionTexture);
    if (m_rowTexture) ReleaseWidgetTexture(m_rowTexture);
    ReleaseWidgetTexture(m_fontTexture);
    panel->ReleaseTreeResources();
    if (selectionSprite) selectionSprite->SwapTexture(m_selectionTexture);
    if (rowSprite && m_rowTexture) rowSprite->SwapTexture(m_rowTexture);
    if (font && font->sprite) font->sprite->SwapTexture(m_fontTexture);
}

void KC_GUI_LISTBOX::ApplyAlpha(float value) {
    panel->SetAlpha(value);
    if (selectionSprite) SetVertexAlpha(selectionSprite->vertices, 4, value);
    if (rowSprite) SetVertexAlpha(rowSprite->vertices, 4, value);
    if (font && font->sprite) SetVertexAlpha(font->sprite->vertices, 4, value);
}

}  // namespace KES
