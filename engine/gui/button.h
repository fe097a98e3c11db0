#pragma once
// The five-frame button: one sprite sheet of five equal columns (normal, hover, pressed, unused,
// disabled); the sprite always shows the column of the state.
#include <optional>
#include <string>

#include "engine/graphics/mesh.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_GUI_BUTTON5 : public KC_GUI_OBJECT {
public:
    enum State : std::int32_t { NORMAL = 0, HOVER = 1, PRESSED = 2, DISABLED = 4 };
    static constexpr int FRAMES = 5;
    static constexpr float HOVER_CHECK_PERIOD = 0.1f;

    std::int32_t state = NORMAL;
    KC_SPRITE* sprite = nullptr;  // owned; created by the first acquire
    std::string textureName;
    float hoverTimer = 0.0f;
    // Where else the pointer counts as on the button ("HIT_RECT": left top right bottom, in pixels
    // from the button's position), so that a caption beside an icon is part of the same button.
    struct HitRect {
        float left, top, right, bottom;
    };
    std::optional<HitRect> hitRect;

    KC_GUI_BUTTON5(int id, const std::string& texture);
    ~KC_GUI_BUTTON5() override;

    // Re-checks the hover every 0.1 s so a button that moves under a still pointer follows it;
    // reports nothing.
    KS_GUI_EVENT* Update() override;
    void Draw() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    // Exactly true gives the normal look, anything else the disabled one.
    void SetEnabled(bool value) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

    // Normal look, the enabled flag untouched.
    void ResetState();
    // State and frame together (the frame waits for the sprite when there is none yet).
    void SetState(std::int32_t newState);

private:
    bool PointerInside() const;
    void HoverCheck();

    const KS_TEXTURE* m_texture = nullptr;
};

}  // namespace KES
