#pragma once
// The pager under a paged list: previous and next buttons and a row of page dots with the current
// page marked. The paged list and the paged windows read and write its state directly; a page
// turned with the buttons reaches the owner through the page request.
#include <cstdint>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/button.h"

namespace KES {

class KCGUI_PageNumberState {
public:
    std::uint8_t drawDots = 1;
    G_SPRITE* dotSprite;         // owned; left half of its texture: the current page, right half: others
    KS_TRANSFORM3 dotTransform;  // under the widget's transform
    std::uint32_t pageCount = 0;
    std::uint32_t currentPage = 0;
    // Owned; not tree children: only the pager dispatches to them, draws them and loads them.
    // Null when the element did not describe them.
    KC_GUI_BUTTON5* previousButton = nullptr;
    KC_GUI_BUTTON5* nextButton = nullptr;
    Closure<void()> pageRequest;

    KCGUI_PageNumberState();
    KCGUI_PageNumberState(const KCGUI_PageNumberState&) = delete;
    KCGUI_PageNumberState& operator=(const KCGUI_PageNumberState&) = delete;
    ~KCGUI_PageNumberState();

    // The disabled look on the first and the last page, the normal one elsewhere; the hover then
    // follows the pointer at once.
    void UpdateButtons();
};

class KCGUI_PageNumber : public KC_GUI_OBJECT {
public:
    KCGUI_PageNumberState* state;  // owned

    // ID, FILE, DRAW_PAGINATION and the two children of BUTTONS (TEXTURE, ID, TRANSFORM).
    explicit KCGUI_PageNumber(const pugi::xml_node& node);
    ~KCGUI_PageNumber() override;

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    // Turns the page on a click of either button.
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

    // A bound dot sprite takes the new texture at once; an unbound one only learns the name.
    void SetDotTexture(const std::string& name);

private:
    // The same dispatch on the previous, then the next button: the pager's record (code 0) when
    // either reports anything.
    KS_GUI_EVENT* DispatchButtons(KS_GUI_EVENT* (KC_GUI_OBJECT::*dispatch)());
    void DrawDots();
};

}  // namespace KES
