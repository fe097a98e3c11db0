#pragma once
// The widget base: every piece of on-screen user interface is a tree of these. A widget holds its
// {id, code} event record, its owned children and transform, and the flags the dispatchers work
// with. Input and the per-frame update reach a tree through the four dispatchers, which read the
// keys and the pointer straight from g_Input; the first widget that reports anything ends a
// dispatch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/geometry.h"
#include "engine/graphics/mesh.h"
#include "engine/platform/render.h"

namespace KES {

enum KEGuiEvent : std::int32_t {
    GUI_NONE = 0,
    GUI_ENTER = 3,
    GUI_LEAVE = 4,
    GUI_PRESS = 7,
    GUI_CLICK = 8,
    GUI_DRAG = 9,
    GUI_CHANGED = 10,
};

// Handlers return a pointer to their widget's record or null; a record with code 0 means
// "handled, nothing to report".
struct KS_GUI_EVENT {
    std::int32_t id = 0;
    std::int32_t code = GUI_NONE;
};

// Widget kinds; only GUI_KIND_WLABEL is ever compared (the localization walks).
enum KEGuiKind : std::int32_t {
    GUI_KIND_OBJECT = 0,
    GUI_KIND_BUTTON5 = 1,
    GUI_KIND_CHECKBOX5 = 2,
    GUI_KIND_LINEBOX = 4,
    GUI_KIND_PROGRESS_BAR = 5,
    GUI_KIND_PANEL = 7,
    GUI_KIND_IMAGE = 9,
    GUI_KIND_SLIDER13 = 11,
    GUI_KIND_WLABEL = 13,
    GUI_KIND_LISTBOX = 14,
    GUI_KIND_PANEL9 = 15,
    GUI_KIND_CHECKBOX_IOS = 16,
};

// Mouse buttons are keys of g_Input; a state of 1 went down this frame, 255 went up this frame.
constexpr std::uint32_t KEY_LEFT_BUTTON = 1;
constexpr std::uint8_t KEY_WENT_DOWN = 1;
constexpr std::uint8_t KEY_WENT_UP = 255;

// A pointer-test shape following a transform it does not own.
struct KS_HIT_SHAPE {
    enum Type : std::int32_t { NONE = 0, CIRCLE = 1, RECTANGLE = 2 };

    std::int32_t type = NONE;
    float width = 0.0f;  // the radius of a circle
    float height = 0.0f;
    KS_TRANSFORM3* transform = nullptr;

    KS_HIT_SHAPE() = default;
    KS_HIT_SHAPE(std::int32_t shapeType, float w, float h, KS_TRANSFORM3* follow)
        : type(shapeType), width(w), height(h), transform(follow) {}

    // Whether a screen point lies in the shape; edges are outside. A circle's radius is not scaled.
    bool HitTest(float x, float y) const;
};

class KC_GUI_OBJECT {
public:
    KS_GUI_EVENT event;
    void* context = nullptr;               // copied from the parent by the builder, never interpreted
    KC_GUI_OBJECT* parent = nullptr;       // not owning
    std::vector<KC_GUI_OBJECT*> children;  // owning, in attachment order
    KS_CALLBACK* onEnter = nullptr;        // owned; each called when set
    KS_CALLBACK* onLeave = nullptr;
    KS_CALLBACK* onPress = nullptr;
    KS_CALLBACK* onClick = nullptr;
    std::int32_t kind = GUI_KIND_OBJECT;
    std::uint8_t visible = 1;
    std::uint8_t enabled = 1;
    std::uint8_t hot = 0;
    KS_TRANSFORM3* transform;  // owned; scale 1, everything else 0, no parent
    float lastMouseX = 0.0f;   // written by the pointer-move and key-down dispatches
    float lastMouseY = 0.0f;
    float alpha = 1.0f;

    explicit KC_GUI_OBJECT(int id);
    KC_GUI_OBJECT(const KC_GUI_OBJECT&) = delete;
    KC_GUI_OBJECT& operator=(const KC_GUI_OBJECT&) = delete;
    // Deletes the transform, then every child, then the callback records.
    virtual ~KC_GUI_OBJECT();

    virtual KS_GUI_EVENT* Update() { return nullptr; }
    virtual void Draw() {}
    virtual KS_GUI_EVENT* OnMouseUp() { return nullptr; }
    virtual KS_GUI_EVENT* OnKeyDown() { return nullptr; }
    virtual KS_GUI_EVENT* OnMouseMove() { return nullptr; }
    // A pointer move that another widget or window reported first, so it never came here: a widget
    // the pointer was over and is over no more gets its leave; nothing enters, presses or drags.
    virtual void OnMoveElsewhere() {}
    virtual float GetWidth() const { return 0.0f; }
    virtual float GetHeight() const { return 0.0f; }
    // The texture the draw lists group by; null for every widget but the image.
    virtual const KS_TEXTURE* GetTexture() const { return nullptr; }
    virtual void SetPosition(float x, float y, float z);
    virtual void SetSize(int width, int height) {
        (void)width;
        (void)height;
    }
    // Sets the flag here and, through this same operation, on every child.
    virtual void SetEnabled(bool value);
    virtual void AcquireResources() {}
    virtual void ReleaseResources() {}
    virtual void ApplyAlpha(float value) { (void)value; }

    // The tree dispatchers: a disabled widget stops the walk; the first child whose subtree reports
    // anything ends it (a press or click marks the path to it as hot); with no report from the
    // children the widget's own handler answers. A move's report still lets the widgets it did not
    // reach hear that the pointer went elsewhere (DispatchMoveElsewhere), so none keeps a hover.
    KS_GUI_EVENT* DispatchUpdate();
    KS_GUI_EVENT* DispatchMouseUp();
    KS_GUI_EVENT* DispatchKeyDown();
    KS_GUI_EVENT* DispatchMouseMove();
    // OnMoveElsewhere on every enabled widget of the subtree, children first. Their last pointer
    // position stays the one of the last move that reached them; they test where the pointer is.
    void DispatchMoveElsewhere();

    // Draw here, then each child's walk, only while visible.
    void DrawTree();
    void SetVisible(bool value);
    // Stores the alpha, sets it on every child, then applies it here.
    void SetAlpha(float value);
    void SetHot(bool value);
    // Depth first over the descendants; the widget itself is never compared.
    KC_GUI_OBJECT* FindById(int id) const;
    void AcquireTreeResources();
    void ReleaseTreeResources();

    // Makes child the last child: parent, transform parent and context are set from this widget.
    void AttachChild(KC_GUI_OBJECT* child);

protected:
    // The record when the code is not 0, else null.
    KS_GUI_EVENT* Report() { return event.code != GUI_NONE ? &event : nullptr; }

private:
    enum class Dispatch { UPDATE, MOUSE_UP, KEY_DOWN, MOUSE_MOVE };
    KS_GUI_EVENT* DispatchTree(Dispatch which);
};

// --- Shared by the widgets ---

// The key state of g_Input (0 without an input state).
std::uint8_t GuiKeyState(std::uint32_t key);
// The pointer of g_Input as floats ((0, 0) without an input state).
KS_VECTOR2 GuiPointer();

// Alpha to a colour byte: 1 or more gives 255, 0 or less gives 0, else alpha * 255 + 0.5 truncated.
std::uint8_t AlphaToByte(float alpha);
// Writes the alpha byte into the colour of each vertex.
void SetVertexAlpha(KS_VERTEX3* vertices, std::size_t count, float alpha);

// A widget's texture by name: the repository's texture with one reference, or the default texture
// (no reference) when the name is unknown or its picture does not load.
const KS_TEXTURE* TakeWidgetTexture(const std::string& name);
// Gives a texture taken by TakeWidgetTexture back and leaves the default texture in its place.
void ReleaseWidgetTexture(const KS_TEXTURE*& texture);
// Takes the named texture into held, then gives back what held had (so a second acquire neither
// leaks nor drops a reference). Null only when there is no texture at all.
const KS_TEXTURE* RetakeWidgetTexture(const KS_TEXTURE*& held, const std::string& name);
// Gives held back and shows the default texture on the mesh (when there is one).
void ReleaseMeshTexture(const KS_TEXTURE*& held, KC_MESH* mesh);

}  // namespace KES
