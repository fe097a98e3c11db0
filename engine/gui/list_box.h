#pragma once
// The list box: rows of wide text over a panel it drives itself (the panel is not a child in the
// tree), one of which is selected by a click or by releasing the up and down arrows while the
// pointer is over the list. When there are more rows than fit, the rows shown follow the selection.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/graphics/letter_font.h"
#include "engine/graphics/mesh.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_GUI_PANEL;

class KC_GUI_LISTBOX : public KC_GUI_OBJECT {
public:
    static constexpr std::int32_t UNLIMITED_ROWS = 99999;

    std::string rowTextureName;
    std::string selectionTextureName;
    std::string fontTextureName;
    std::string scrollBarTextureName;  // kept, not drawn
    std::string panelTextureName;
    std::string fontXmlName;
    KS_HIT_SHAPE* listArea = nullptr;  // owned; the panel sprite's size on the panel's transform
    std::uint8_t created = 0;
    std::uint32_t maxItemCount = std::numeric_limits<std::uint32_t>::max();
    std::int32_t rowCount = 3;  // rows shown
    std::int32_t selected = 0;  // -1: none
    std::int32_t marginDivisor = 20;
    std::int32_t rowHeight = 0;
    KC_GUI_PANEL* panel = nullptr;   // owned
    KC_LETTER_FONT* font = nullptr;  // owned
    KS_COLOR32 rowColor{0xFF000000u};
    KS_COLOR32 selectedRowColor{0xFF000000u};
    KC_SPRITE* selectionSprite = nullptr;  // owned; on its own transform under the widget's
    KC_SPRITE* rowSprite = nullptr;        // owned; only with a row texture
    float scrollBarButtonDistance = 0.0f;  // kept, not used
    std::vector<std::wstring> items;
    std::int32_t leftMargin = 0;
    std::int32_t upperMargin = 0;
    std::int32_t firstShownRow = 0;  // the item drawn in the top row
    // Shortens a row's text to the room it has, in pixels of the font; unset, rows are drawn whole.
    // The items keep their whole texts: only what is drawn changes.
    std::function<std::wstring(const KC_LETTER_FONT& font, const std::wstring& text, int room)> fitRow;

    KC_GUI_LISTBOX(int id, const std::string& selectionTexture, const std::string& panelTexture,
                   const std::string& scrollBarTexture, const std::string& fontTexture,
                   const std::string& fontXml, float scrollBarButtonDistance);
    ~KC_GUI_LISTBOX() override;

    // Appends a row unless the list holds the maximum item count already.
    void AddItem(const std::wstring& text);
    void AddItemUtf8(const std::string& text);
    // The selected row's text; null when the selection names no row.
    const std::wstring* GetSelectedText() const;
    std::wstring GetFirstItemText() const;
    // Selects the last row with exactly that text; without one the selection stays.
    void SelectByText(const std::wstring& text);
    void Clear();
    void SetVisibleCount(int n);
    // A count of 0 means no limit.
    void SetRowTexture(const std::string& name, int count);
    void SetFontColor(KS_COLOR32 color);
    // The width a row's text may take: the panel less its margins on both sides and the left margin.
    int TextRoom() const;
    // The item's text as its row draws it; empty for an item that is not there.
    std::wstring ShownText(std::size_t item) const;

    void Draw() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    void SetSize(int w, int h) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

private:
    bool OverList() const { return listArea && listArea->HitTest(lastMouseX, lastMouseY); }
    float PanelWidth() const;
    float PanelHeight() const;
    // Rows of the panel's height divided among the rows shown (0 when nothing can be shown).
    void DivideRows(float height);
    // Scrolls the least so that the selected row is one of the rows shown.
    void ShowSelection();

    KS_TRANSFORM3 m_selectionTransform;
    KS_TRANSFORM3 m_rowTransform;
    const KS_TEXTURE* m_selectionTexture = nullptr;
    const KS_TEXTURE* m_rowTexture = nullptr;
    const KS_TEXTURE* m_fontTexture = nullptr;
};

}  // namespace KES
