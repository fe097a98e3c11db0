#include "engine/gui/button.h"

#include "engine/core/app.h"

namespace KES {

KC_GUI_BUTTON5::KC_GUI_BUTTON5(int id, const std::string& texture) : KC_GUI_OBJECT(id), textureName(texture) {
    kind = GUI_KIND_BUTTON5;
}

KC_GUI_BUTTON5::~KC_GUI_BUTTON5() {
    ReleaseWidgetTexture(m_texture);
    delete sprite;
}

void KC_GUI_BUTTON5::SetState(std::int32_t newState) {
    state = newState;
    if (sprite) sprite->SetFrame(FRAMES, state);
}

void KC_GUI_BUTTON5::ResetState() {
    SetState(NORMAL);
}

bool KC_GUI_BUTTON5::PointerInside() const {
    if (!sprite) return false;
    const KS_VECTOR2 p = GuiPointer();
    float x = p.x, y = p.y;
    WorldToLocal(x, y, *transform);
    if (0.0f < x && x < sprite->Width() && 0.0f < y && y < sprite->Height()) return true;
    if (!hitRect) return false;
    // Local coordinates start at the sprite's corner; the rectangle is measured from its hot spot.
    x -= transform->pivot.x;
    y -= transform->pivot.y;
    return hitRect->left < x && x < hitRect->right && hitRect->top < y && y < hitRect->bottom;
}

void KC_GUI_BUTTON5::HoverCheck() {
    if (!sprite) return;
    if (PointerInside()) {
        if (state != NORMAL) return;
        SetState(HOVER);
        InvokeCallback(onEnter);
        event.code = GUI_ENTER;
        hot = 1;
    } else if (state == HOVER || state == PRESSED) {
        SetState(NORMAL);
        InvokeCallback(onLeave);
        event.code = GUI_LEAVE;
        hot = 0;
    }
}

KS_GUI_EVENT* KC_GUI_BUTTON5::Update() {
    hoverTimer += g_DeltaTime;
    if (hoverTimer >= HOVER_CHECK_PERIOD) {
        HoverCheck();
        hoverTimer = 0.0f;
    }
    return nullptr;
}

void KC_GUI_BUTTON5::Draw() {
    if (visible && sprite) sprite->Draw();
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnMouseMove() {
    event.code = GUI_NONE;
    HoverCheck();
    return Report();
}

void KC_GUI_BUTTON5::OnMoveElsewhere() {
    event.code = GUI_NONE;
    // Out of the normal state the check can only leave.
    if (state == HOVER || state == PRESSED) HoverCheck();
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnKeyDown() {
    event.code = GUI_NONE;
    if (GuiKeyState(KEY_LEFT_BUTTON) != KEY_WENT_DOWN) return nullptr;
    // Hover follows only the moves that reach the button, and the move that brought the pointer
    // here in this very frame may have been taken by a sibling or a window above: the press goes
    // by where the pointer is now.
    if (state == NORMAL) {
        HoverCheck();
        event.code = GUI_NONE;
    }
    if (!hot || state != HOVER) return nullptr;
    // Likewise a hover left by an older move that went to another window, or came while this one
    // was hidden, is stale, and a press away from the button must not take it.
    if (!PointerInside()) {
        SetState(NORMAL);
        hot = 0;
        return nullptr;
    }
    SetState(PRESSED);
    InvokeCallback(onPress);
    event.code = GUI_PRESS;
    return &event;
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnMouseUp() {
    event.code = GUI_NONE;
    if (!hot || state != PRESSED || GuiKeyState(KEY_LEFT_BUTTON) != KEY_WENT_UP) return nullptr;
    SetState(PointerInside() ? HOVER : NORMAL);
    InvokeCallback(onClick);
    event.code = GUI_CLICK;
    return &event;
}

void KC_GUI_BUTTON5::SetEnabled(bool value) {
    KC_GUI_OBJECT::SetEnabled(value);
    SetState(value ? NORMAL : DISABLED);
}

void KC_GUI_BUTTON5::AcquireResources() {
    if (!RetakeWidgetTexture(m_texture, textureName)) return;
    if (!sprite) {
        sprite = new KC_SPRITE(m_texture, transform);
        SetQuadCorners(sprite->vertices, static_cast<float>(m_texture->width / FRAMES),
                       static_cast<float>(m_texture->height));
        sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        sprite->SetFrame(FRAMES, state);
    } else {
        sprite->SwapTexture(m_texture);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_BUTTON5::ReleaseResources() {
    ReleaseMeshTexture(m_texture, sprite);
}

void KC_GUI_BUTTON5::ApplyAlpha(float value) {
    if (sprite) SetVertexAlpha(sprite->vertices, 4, value);
}

}  // namespace KES
