/*
 * Turns pointer moves, presses and releases into a checked state, callbacks and GUI events for two
 * kinds of check box. The five-frame box keeps hover, press and check in one state: moves go
 * through Hover, a press sets pressed, and the release that follows does the toggle. The sliding
 * switch toggles on the press itself and lets a bot carry its knob across, with ready at 0 until
 * Update has ticked the move to its end. Both build sprites and hit shape in the first successful
 * AcquireResources and only swap textures in later ones.
 */
#include "engine/gui/checkbox.h"

#include "engine/core/timed_actions.h"
#include "engine/platform/input.h"

namespace KES {

// --- Five-frame check box ---

KC_GUI_CHECKBOX5::KC_GUI_CHECKBOX5(int id, const std::string& texture)
    : KC_GUI_CHECKBOX_INTERFACE(id), textureName(texture) {
    kind = GUI_KIND_CHECKBOX5;
}

KC_GUI_CHECKBOX5::~KC_GUI_CHECKBOX5() {
    ReleaseWidgetTexture(m_texture);
    delete sprite;
    delete hitShape;
}

bool KC_GUI_CHECKBOX5::InsideAt(float x, float y) const {
    // Without a hit shape, as before the first successful acquire, the pointer counts as outside.
    return hitShape && hitShape->HitTest(x, y);
}

void KC_GUI_CHECKBOX5::ShowState() {
    if (sprite) sprite->SetFrame(FRAMES, state);
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnMouseMove() {
    event.code = GUI_NONE;
    // Hover stores a code only when it takes an enter or leave branch, so GUI_NONE has to be set
    // first.
    Hover();
    return Report();
}

// Tested where the pointer is: the move's last pointer position stays the one this box was given.
void KC_GUI_CHECKBOX5::OnMoveElsewhere() {
    event.code = GUI_NONE;
    const KS_VECTOR2 p = GuiPointer();
    if (!InsideAt(p.x, p.y)) Hover(false);
}

// PRESSED has no branch on either side, so a press on an unchecked box outlasts the pointer
// leaving it, and the release still checks the box. A checked box left while held drops pressed,
// and OnMouseUp then returns without a toggle.
void KC_GUI_CHECKBOX5::Hover(bool inside) {
    if (!inside) {
        if (state == CHECKED) {
            over = 0;
            pressed = 0;
        } else if (state == HOVER) {
            state = UNCHECKED;
            pressed = 0;
            InvokeCallback(onLeave);
            event.code = GUI_LEAVE;
            hot = 0;
        }
    } else if (state == CHECKED) {
        over = 1;
        hot = 1;
        InvokeCallback(onEnter);
        event.code = GUI_ENTER;
    } else if (state == UNCHECKED) {
        state = HOVER;
        InvokeCallback(onEnter);
        event.code = GUI_ENTER;
        hot = 1;
    }
    ShowState();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnKeyDown() {
    event.code = GUI_NONE;
    // The move that brought the pointer here may have been taken by a sibling or a window above
    // before it reached the box: the press goes by where the pointer is now.
    if (state == UNCHECKED || (state == CHECKED && !over)) {
        Hover();
        // Hover may just have stored GUI_ENTER, which must not pass for the result of the press.
        event.code = GUI_NONE;
    }
    // A box already in PRESSED fails both tests, so a second key during a press is ignored.
    if (!((state == HOVER && hot) || (state == CHECKED && over))) return nullptr;
    // Likewise a hover left by an older move that went to another window is stale.
    const KS_VECTOR2 p = GuiPointer();
    if (!hitShape || !hitShape->HitTest(p.x, p.y)) {
        // A checked box keeps its state and loses just over and hot, while HOVER falls back to
        // UNCHECKED. Neither onLeave nor onPress runs.
        if (state == HOVER) state = UNCHECKED;
        over = 0;
        hot = 0;
        ShowState();
        return nullptr;
    }
    if (state == HOVER) state = PRESSED;
    pressed = 1;
    InvokeCallback(onPress);
    event.code = GUI_PRESS;
    return &event;
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnMouseUp() {
    event.code = GUI_NONE;
    if (!pressed) return nullptr;
    pressed = 0;
    // Unchecking ends in HOVER, not UNCHECKED, because a checked box the pointer had left would
    // already have lost pressed. The state is settled before onClick runs, so a callback that asks
    // IsChecked gets the new value.
    if (state == CHECKED) {
        state = HOVER;
        event.code = GUI_CLICK;
    } else if (state == PRESSED) {
        state = CHECKED;
        event.code = GUI_CLICK;
    }
    ShowState();
    InvokeCallback(onClick);
    return Report();
}

void KC_GUI_CHECKBOX5::Draw() {
    if (!visible || !sprite) return;
    if (state == CHECKED) {
        // Picks the box frame under the mark: 0 with the pointer away, 1 hovering, 2 held down.
        // With over = 1 and pressed = 0 the sprite is drawn with frame 1, then again with frame 3.
        const int box = !over ? 0 : (pressed ? 2 : 1);
        sprite->SetFrame(FRAMES, box);
        sprite->Draw();
        sprite->SetFrame(FRAMES, CHECKED);
    }
    sprite->Draw();
}

void KC_GUI_CHECKBOX5::SetSize(int width, int height) {
    if (!sprite) {
        m_pendingWidth = width;
        m_pendingHeight = height;
        return;
    }
    SetQuadCorners(sprite->vertices, static_cast<float>(width), static_cast<float>(height));
    sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
    if (hitShape) {
        hitShape->width = static_cast<float>(width);
        hitShape->height = static_cast<float>(height);
    }
}

void KC_GUI_CHECKBOX5::SetChecked(bool checked, bool /*immediate*/) {
    // Sets the state without an event or a callback, and at once whatever immediate says; over and
    // pressed stay as they were.
    state = checked ? CHECKED : UNCHECKED;
    ShowState();
}

void KC_GUI_CHECKBOX5::AcquireResources() {
    if (!RetakeWidgetTexture(m_texture, textureName)) return;
    if (!created) {
        created = 1;
        sprite = new KC_SPRITE(m_texture, transform);
        // The frames stand side by side, so a texture of 160 by 32 gives a box of 32 by 32.
        const float w = static_cast<float>(m_texture->width / FRAMES);
        const float h = static_cast<float>(m_texture->height);
        SetQuadCorners(sprite->vertices, w, h);
        sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        hitShape = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, w, h, transform);
        ShowState();
        // Has to follow the creation of the sprite, or SetSize would merely store the numbers
        // again. One positive side is enough, and the other is then applied as given, even 0.
        if (m_pendingWidth > 0 || m_pendingHeight > 0) SetSize(m_pendingWidth, m_pendingHeight);
    } else {
        sprite->SwapTexture(m_texture);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_CHECKBOX5::ReleaseResources() {
    // created stays 1, which sends the next acquire to SwapTexture and so keeps the box's size and
    // state.
    ReleaseMeshTexture(m_texture, sprite);
}

void KC_GUI_CHECKBOX5::ApplyAlpha(float value) {
    if (sprite) SetVertexAlpha(sprite->vertices, 4, value);
}

// --- Switch ---

KC_GUI_CHECKBOX_IOS::KC_GUI_CHECKBOX_IOS(int id, const std::string& trackTexture,
                                         const std::string& knobTexture)
    : KC_GUI_CHECKBOX_INTERFACE(id), trackTextureName(trackTexture), knobTextureName(knobTexture) {
    kind = GUI_KIND_CHECKBOX_IOS;
    knobTransform.parent = transform;
    if (g_Input) {
        pointerX = &g_Input->mouse.x;
        pointerY = &g_Input->mouse.y;
    }
}

KC_GUI_CHECKBOX_IOS::~KC_GUI_CHECKBOX_IOS() {
    // A knob still moving must not call back into a deleted switch.
    bots.DeleteAll();
    ReleaseWidgetTexture(m_trackTexture);
    ReleaseWidgetTexture(m_knobTexture);
    delete trackSprite;
    delete knobSprite;
    delete hitShape;
}

KS_GUI_EVENT* KC_GUI_CHECKBOX_IOS::Update() {
    // The knob moves by these ticks; the end of a move calls OnMoveDone, which lets the switch be
    // toggled again.
    bots.Tick();
    return nullptr;
}

void KC_GUI_CHECKBOX_IOS::Draw() {
    // Hidden switches are not drawn: the flag is what hides a widget everywhere else too.
    if (!visible || !created) return;
    trackSprite->Draw();
    knobSprite->Draw();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX_IOS::OnKeyDown() {
    event.code = GUI_NONE;
    if (!hitShape) return nullptr;
    const KS_VECTOR2 p = GuiPointer();
    if (!hitShape->HitTest(p.x, p.y)) return nullptr;
    // A press while the knob still moves changes nothing, so it reports nothing either.
    if (!ready) return nullptr;
    SetChecked(!checked, false);
    event.code = GUI_CLICK;
    return &event;
}

int KC_GUI_CHECKBOX_IOS::OnMoveDone(void* self) {
    static_cast<KC_GUI_CHECKBOX_IOS*>(self)->ready = 1;
    return 0;
}

void KC_GUI_CHECKBOX_IOS::SetChecked(bool value, bool immediate) {
    if (!knobSprite || value == (checked != 0) || ready != 1) return;
    // Changed before the knob arrives, so IsChecked gives the new value throughout the move.
    checked = value ? 1 : 0;
    const KS_VECTOR3 target = value ? checkedPosition : uncheckedPosition;
    if (immediate) {
        ready = 1;
        knobTransform.position = {target.x, target.y, 0.0f};
        return;
    }
    ready = 0;
    auto* move = new KC_BOT_MOVE(&knobTransform, target.x, target.y, target.z, 0.0f, MOVE_TIME);
    move->callback.argument = this;
    move->callback.function = &OnMoveDone;
    bots.objects.push_back(move);
}

void KC_GUI_CHECKBOX_IOS::AcquireResources() {
    // Both textures are retaken before either result is tested, so a missing track does not stop
    // the request for the knob.
    const bool track = RetakeWidgetTexture(m_trackTexture, trackTextureName) != nullptr;
    if (!RetakeWidgetTexture(m_knobTexture, knobTextureName) || !track) return;
    if (!created) {
        created = 1;
        trackSprite = new KC_SPRITE(m_trackTexture, transform);
        trackSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        knobSprite = new KC_SPRITE(m_knobTexture, &knobTransform);
        knobSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        hitShape =
            new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, trackSprite->Width(), trackSprite->Height(), transform);
        // Half the track less half the knob sets the knob flush with one end: a track of 100 and a
        // knob of 40 give d = 30, so checked lies at -30 and unchecked at 30.
        const float d = trackSprite->Width() / 2.0f - knobSprite->Width() / 2.0f;
        checkedPosition = {-d, 0.0f, 0.0f};
        uncheckedPosition = {d, 0.0f, 0.0f};
        const KS_VECTOR3& at = checked ? checkedPosition : uncheckedPosition;
        knobTransform.position = {at.x, at.y, 0.0f};
    } else {
        trackSprite->SwapTexture(m_trackTexture);
        knobSprite->SwapTexture(m_knobTexture);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_CHECKBOX_IOS::ReleaseResources() {
    ReleaseMeshTexture(m_trackTexture, trackSprite);
    ReleaseMeshTexture(m_knobTexture, knobSprite);
}

void KC_GUI_CHECKBOX_IOS::ApplyAlpha(float value) {
    if (trackSprite) SetVertexAlpha(trackSprite->vertices, 4, value);
    if (knobSprite) SetVertexAlpha(knobSprite->vertices, 4, value);
}

}  // namespace KES
