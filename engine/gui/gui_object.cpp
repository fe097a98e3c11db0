/*
 * Walks a widget tree depth first to deliver updates, input, drawing, alpha and resource calls,
 * and holds the hit test and texture helpers that widgets share. The four public dispatchers
 * funnel into DispatchTree, which asks the children in attachment order before the widget itself
 * and stops at the first non-null record. The hot flags are the state this leaves behind: a press
 * or click sets them on the way back up and clears them in the other branches. Pointer and key
 * state is read from g_Input at the moment of the call.
 */
#include "engine/gui/gui_object.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/texture_binding.h"
#include "engine/platform/input.h"

namespace KES {

// The world position is the centre of a circle. For a rectangle, a square around the position with
// half the longer scaled side rejects far points first; then the point is turned into the shape's
// own space, where the rectangle runs from 0 to w and 0 to h. With width 100, height 20 and scale
// 1 the square reaches 50 each way.
bool KS_HIT_SHAPE::HitTest(float x, float y) const {
    if ((type != CIRCLE && type != RECTANGLE) || transform == nullptr) return false;
    const KS_TRANSFORM3 world = transform->GetWorld();
    const float px = world.position.x, py = world.position.y;
    if (type == CIRCLE) {
        const float r = width;
        if (x > px + r || x < px - r || y > py + r || y < py - r) return false;
        return r > std::hypot(x - px, y - py);
    }
    const float w = width * world.scale.x;
    const float h = height * world.scale.y;
    const float m = std::max(w, h) / 2.0f;
    if (!(px - m < x && x < px + m && py - m < y && y < py + m)) return false;
    WorldToHotSpotLocal(x, y, world);
    return 0.0f < x && x < w && 0.0f < y && y < h;
}

KC_GUI_OBJECT::KC_GUI_OBJECT(int id) : transform(new KS_TRANSFORM3) {
    event.id = id;
}

// The transform goes before the children whose transforms have it as parent, so a child's
// destructor must not ask for its world transform.
KC_GUI_OBJECT::~KC_GUI_OBJECT() {
    delete transform;
    for (KC_GUI_OBJECT* child : children) delete child;
    children.clear();
    delete onEnter;
    delete onLeave;
    delete onPress;
    delete onClick;
}

void KC_GUI_OBJECT::SetPosition(float x, float y, float z) {
    transform->position = {x, y, z};
}

void KC_GUI_OBJECT::SetEnabled(bool value) {
    enabled = value ? 1 : 0;
    for (KC_GUI_OBJECT* child : children) child->SetEnabled(value);
}

// A record with code 0 is still non-null and ends the walk like any other; only null lets the next
// sibling try. A disabled widget hides its whole subtree, even children whose own flag is set.
KS_GUI_EVENT* KC_GUI_OBJECT::DispatchTree(Dispatch which) {
    if (!enabled) return nullptr;
    // A press is judged where it happened: the move that brought the pointer there may have been
    // taken by a sibling or a window above before it reached this widget.
    if (which == Dispatch::MOUSE_MOVE || which == Dispatch::KEY_DOWN) {
        const KS_VECTOR2 p = GuiPointer();
        lastMouseX = p.x;
        lastMouseY = p.y;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        KC_GUI_OBJECT* child = children[i];
        KS_GUI_EVENT* r = child->DispatchTree(which);
        if (r == nullptr) continue;
        if (r->code == GUI_PRESS || r->code == GUI_CLICK) {
            hot = 1;
            // The press belongs to this path: every other subtree forgets its hover. The update
            // pass clears the reporter too.
            for (KC_GUI_OBJECT* other : children) {
                // This runs again at each level as the report travels up. After an update press,
                // only the widget the dispatch started at therefore stays hot, since each parent
                // clears the child it came from.
                if (other == child && which != Dispatch::UPDATE) continue;
                other->hot = 0;
                for (KC_GUI_OBJECT* below : other->children) below->SetHot(false);
            }
        }
        // The report ends the move here, but the widget the pointer jumped off (a tap lands far
        // from it) may come later in the tree: it must still lose its hover.
        if (which == Dispatch::MOUSE_MOVE) {
            // Earlier siblings have already had this move through their own dispatch, so only
            // later ones are told. If the second of three children reports, the third and this
            // widget hear of it here, and the parent does the same for its later children.
            for (std::size_t j = i + 1; j < children.size(); ++j) children[j]->DispatchMoveElsewhere();
            OnMoveElsewhere();
        }
        return r;
    }
    switch (which) {
        case Dispatch::UPDATE:
            return Update();
        case Dispatch::MOUSE_UP:
            return OnMouseUp();
        case Dispatch::KEY_DOWN:
            return OnKeyDown();
        case Dispatch::MOUSE_MOVE:
            return OnMouseMove();
    }
    return nullptr;
}

void KC_GUI_OBJECT::DispatchMoveElsewhere() {
    if (!enabled) return;
    for (KC_GUI_OBJECT* child : children) child->DispatchMoveElsewhere();
    OnMoveElsewhere();
}

KS_GUI_EVENT* KC_GUI_OBJECT::DispatchUpdate() {
    return DispatchTree(Dispatch::UPDATE);
}
KS_GUI_EVENT* KC_GUI_OBJECT::DispatchMouseUp() {
    return DispatchTree(Dispatch::MOUSE_UP);
}
KS_GUI_EVENT* KC_GUI_OBJECT::DispatchKeyDown() {
    return DispatchTree(Dispatch::KEY_DOWN);
}
KS_GUI_EVENT* KC_GUI_OBJECT::DispatchMouseMove() {
    return DispatchTree(Dispatch::MOUSE_MOVE);
}

void KC_GUI_OBJECT::DrawTree() {
    if (!visible) return;
    Draw();
    for (KC_GUI_OBJECT* child : children) child->DrawTree();
}

void KC_GUI_OBJECT::SetVisible(bool value) {
    visible = value ? 1 : 0;
    for (KC_GUI_OBJECT* child : children) child->SetVisible(value);
}

// A child's own earlier alpha is overwritten, not multiplied with the new one.
void KC_GUI_OBJECT::SetAlpha(float value) {
    alpha = value;
    for (KC_GUI_OBJECT* child : children) child->SetAlpha(value);
    ApplyAlpha(value);
}

void KC_GUI_OBJECT::SetHot(bool value) {
    hot = value ? 1 : 0;
    for (KC_GUI_OBJECT* child : children) child->SetHot(value);
}

// Each child is compared before its descendants, so with duplicate ids the first in attachment
// order and depth wins.
KC_GUI_OBJECT* KC_GUI_OBJECT::FindById(int id) const {
    for (KC_GUI_OBJECT* child : children) {
        if (child->event.id == id) return child;
        if (KC_GUI_OBJECT* found = child->FindById(id)) return found;
    }
    return nullptr;
}

void KC_GUI_OBJECT::AcquireTreeResources() {
    AcquireResources();
    for (KC_GUI_OBJECT* child : children) child->AcquireTreeResources();
}

void KC_GUI_OBJECT::ReleaseTreeResources() {
    ReleaseResources();
    for (KC_GUI_OBJECT* child : children) child->ReleaseTreeResources();
}

// The child must not already be in another widget's list, because each parent deletes its
// children. Context reaches this child alone; descendants attached to it earlier keep theirs.
void KC_GUI_OBJECT::AttachChild(KC_GUI_OBJECT* child) {
    child->parent = this;
    child->transform->parent = transform;
    child->context = context;
    children.push_back(child);
}

std::uint8_t GuiKeyState(std::uint32_t key) {
    return g_Input ? g_Input->KeyState(key) : 0;
}

KS_VECTOR2 GuiPointer() {
    if (g_Input == nullptr) return {};
    return {static_cast<float>(g_Input->mouse.x), static_cast<float>(g_Input->mouse.y)};
}

// The negated comparison also sends NaN to 0. An alpha of 0.5 gives 128.
std::uint8_t AlphaToByte(float alpha) {
    if (alpha >= 1.0f) return 255;
    if (!(alpha > 0.0f)) return 0;
    return static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
}

// Alpha is the top byte and the other three are kept: 0xFF336699 at alpha 0.5 becomes 0x80336699.
void SetVertexAlpha(KS_VERTEX3* vertices, std::size_t count, float alpha) {
    if (vertices == nullptr) return;
    const std::uint32_t a = static_cast<std::uint32_t>(AlphaToByte(alpha)) << 24;
    for (std::size_t i = 0; i < count; ++i) vertices[i].color = (vertices[i].color & 0x00FFFFFFu) | a;
}

const KS_TEXTURE* TakeWidgetTexture(const std::string& name) {
    if (const KS_TEXTURE* t = AcquireTextureResource(name)) return t;
    return UnboundTexture();
}

void ReleaseWidgetTexture(const KS_TEXTURE*& texture) {
    ReleaseAcquiredTexture(texture);
    texture = UnboundTexture();
}

// The new reference is taken before the old one is given back, so retaking the same name does not
// drop its last reference in between.
const KS_TEXTURE* RetakeWidgetTexture(const KS_TEXTURE*& held, const std::string& name) {
    const KS_TEXTURE* previous = held;
    held = TakeWidgetTexture(name);
    ReleaseAcquiredTexture(previous);
    return held;
}

void ReleaseMeshTexture(const KS_TEXTURE*& held, KC_MESH* mesh) {
    ReleaseWidgetTexture(held);
    if (mesh && held) mesh->SwapTexture(held);
}

}  // namespace KES
