#pragma once
// Check boxes: the interface the options window uses, the five-frame check box whose fourth column
// is a check mark drawn over the box, and the sliding switch whose knob stands left when checked.
#include <string>

#include "engine/core/scheduler.h"
#include "engine/graphics/mesh.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_GUI_CHECKBOX_INTERFACE : public KC_GUI_OBJECT {
public:
    using KC_GUI_OBJECT::KC_GUI_OBJECT;

    virtual bool IsChecked() const = 0;
    virtual void SetChecked(bool checked, bool immediate) = 0;
};

class KC_GUI_CHECKBOX5 : public KC_GUI_CHECKBOX_INTERFACE {
public:
    enum State : std::int32_t { UNCHECKED = 0, HOVER = 1, PRESSED = 2, CHECKED = 3 };
    static constexpr int FRAMES = 5;

    std::uint8_t over = 0;     // the pointer is over the box while it is checked
    std::uint8_t pressed = 0;  // a press on the box is under way
    KS_HIT_SHAPE* hitShape = nullptr;
    std::string textureName;
    std::int32_t state = UNCHECKED;
    KC_SPRITE* sprite = nullptr;
    std::uint8_t created = 0;

    KC_GUI_CHECKBOX5(int id, const std::string& texture);
    ~KC_GUI_CHECKBOX5() override;

    void Draw() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    // Stretches the box; a size given before the first acquire is kept for it.
    void SetSize(int width, int height) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

    bool IsChecked() const override { return state == CHECKED; }
    void SetChecked(bool checked, bool immediate) override;

private:
    bool Inside() const { return InsideAt(lastMouseX, lastMouseY); }
    bool InsideAt(float x, float y) const;
    // Hover from the last pointer position this box was given; sets the event code.
    void Hover() { Hover(Inside()); }
    void Hover(bool inside);
    void ShowState();

    const KS_TEXTURE* m_texture = nullptr;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
};

class KC_GUI_CHECKBOX_IOS : public KC_GUI_CHECKBOX_INTERFACE {
public:
    static constexpr float MOVE_TIME = 0.3f;

    KS_HIT_SHAPE* hitShape = nullptr;
    const std::int32_t* pointerX = nullptr;  // the pointer of g_Input
    const std::int32_t* pointerY = nullptr;
    std::int32_t ready = 1;  // 0 while the knob moves
    std::uint8_t checked = 1;
    KS_VECTOR3 checkedPosition;  // the knob relative to the track's centre
    KS_VECTOR3 uncheckedPosition;
    KC_SPRITE* trackSprite = nullptr;
    KC_SPRITE* knobSprite = nullptr;
    KS_TRANSFORM3 knobTransform;  // parent: the widget's transform
    std::string trackTextureName;
    std::string knobTextureName;
    KC_BASE_MANAGER bots;
    std::uint8_t created = 0;

    KC_GUI_CHECKBOX_IOS(int id, const std::string& trackTexture, const std::string& knobTexture);
    ~KC_GUI_CHECKBOX_IOS() override;

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    // Toggles on the press of any key with the pointer over the track.
    KS_GUI_EVENT* OnKeyDown() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

    bool IsChecked() const override { return checked != 0; }
    // Ignored before the first acquire, when nothing changes and while the knob moves.
    void SetChecked(bool value, bool immediate) override;

private:
    static int OnMoveDone(void* self);

    const KS_TEXTURE* m_trackTexture = nullptr;
    const KS_TEXTURE* m_knobTexture = nullptr;
};

}  // namespace KES
