/*
 * Implements two kinds of panel over shared pointer handling: one texture that can be dragged, and
 * nine pieces that stay put and fill any size from their minimum up. A press inside records the
 * grab offset, moves then drag the panel, and the release ends the drag and may report a click.
 * Sprites and hit shapes are made by the first AcquireResources that gets its textures; later
 * calls only swap textures, so a size set in between is kept.
 */
#include "engine/gui/panel.h"

#include <algorithm>

namespace KES {

// --- Shared panel input ---

KC_GUI_PANEL_BASE::KC_GUI_PANEL_BASE(int id, bool isMovable)
    : KC_GUI_OBJECT(id), movable(isMovable ? 1 : 0) {}

KC_GUI_PANEL_BASE::~KC_GUI_PANEL_BASE() {
    delete grabCallback;
    delete hitShape;
}

// The panel owns the callback. The old one is deleted first, so the callback already held must not
// be passed in again.
void KC_GUI_PANEL_BASE::SetGrabCallback(KS_CALLBACK* callback) {
    delete grabCallback;
    grabCallback = callback;
}

// Acts only on a change, so the callbacks run once per crossing. The flag is set after the
// callback, which therefore still sees the former value of over.
void KC_GUI_PANEL_BASE::TrackOver(bool inside) {
    if (inside && !over) {
        InvokeCallback(onEnter);
        event.code = GUI_ENTER;
        over = 1;
    } else if (!inside && over) {
        InvokeCallback(onLeave);
        event.code = GUI_LEAVE;
        over = 0;
    }
}

KS_GUI_EVENT* KC_GUI_PANEL_BASE::OnMouseMove() {
    event.code = GUI_NONE;
    TrackOver();
    if (dragging && movable) {
        // The grab offset keeps the grabbed point under the pointer: pressed at x = 130 on a panel
        // at 100, the offset is 30, and a move to 150 puts the panel at 120. GUI_DRAG replaces an
        // enter or leave noted by the same move.
        SetPosition(lastMouseX - static_cast<float>(grabOffsetX),
                    lastMouseY - static_cast<float>(grabOffsetY), 0.0f);
        InvokeCallback(grabCallback, this);
        event.code = GUI_DRAG;
    }
    return Report();
}

// Can only end a hover. While the pointer still lies in the hit area, over stays set and onLeave
// does not run.
void KC_GUI_PANEL_BASE::OnMoveElsewhere() {
    event.code = GUI_NONE;
    const KS_VECTOR2 p = GuiPointer();
    if (over && !InsideAt(p.x, p.y)) TrackOver(false);
}

KS_GUI_EVENT* KC_GUI_PANEL_BASE::OnKeyDown() {
    event.code = GUI_NONE;
    if (GuiKeyState(KEY_LEFT_BUTTON) != KEY_WENT_DOWN) return nullptr;
    // Over as the pointer is now: the last move may not have reached this panel.
    TrackOver();
    // TrackOver may have written GUI_ENTER or GUI_LEAVE. Its callback has run by now, but a press
    // reports GUI_PRESS or nothing.
    event.code = GUI_NONE;
    if (!over) {
        // Keeps the next release from counting as a click when the press began outside and the
        // pointer then slid in.
        hot = 0;
        return nullptr;
    }
    // Set for fixed panels too; OnMouseMove tests movable before it moves anything.
    dragging = 1;
    hot = 1;
    grabOffsetX = static_cast<std::int32_t>(lastMouseX - transform->position.x);
    grabOffsetY = static_cast<std::int32_t>(lastMouseY - transform->position.y);
    InvokeCallback(onPress);
    event.code = GUI_PRESS;
    return &event;
}

KS_GUI_EVENT* KC_GUI_PANEL_BASE::OnMouseUp() {
    event.code = GUI_NONE;
    if (GuiKeyState(KEY_LEFT_BUTTON) != KEY_WENT_UP) return nullptr;
    // Any release of the left button ends a drag: a fast move can leave the hit area before the
    // release, and the panel would otherwise follow the pointer with no button held.
    dragging = 0;
    // A click needs a press that began on the panel and a pointer still over it. A drag released
    // over the panel therefore also reports GUI_CLICK.
    if (!over || !hot) return nullptr;
    InvokeCallback(onClick);
    event.code = GUI_CLICK;
    return &event;
}

// --- One-texture panel ---

KC_GUI_PANEL::KC_GUI_PANEL(int id, const std::string& texture)
    : KC_GUI_PANEL_BASE(id, true), textureName(texture) {
    kind = GUI_KIND_PANEL;
}

KC_GUI_PANEL::~KC_GUI_PANEL() {
    ReleaseWidgetTexture(m_texture);
    delete sprite;
}

void KC_GUI_PANEL::Draw() {
    if (created && visible) sprite->Draw();
}

// Before the sprite exists only the numbers are stored, and the first AcquireResources replaces
// them with the texture's size.
void KC_GUI_PANEL::SetSize(int w, int h) {
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    if (sprite) {
        SetQuadCorners(sprite->vertices, width, height);
        sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
    }
    if (hitShape) {
        hitShape->width = width;
        hitShape->height = height;
    }
}

void KC_GUI_PANEL::AcquireResources() {
    // On failure created stays as it is, so a later call can try again.
    if (!RetakeWidgetTexture(m_texture, textureName)) return;
    if (!created) {
        created = 1;
        sprite = new KC_SPRITE(m_texture, transform);
        sprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        width = static_cast<float>(m_texture->width);
        height = static_cast<float>(m_texture->height);
        hitShape = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, width, height, transform);
    } else {
        sprite->SwapTexture(m_texture);
    }
    ApplyAlpha(alpha);
}

// The sprite and created remain, which sends the next AcquireResources into the swap branch.
void KC_GUI_PANEL::ReleaseResources() {
    ReleaseMeshTexture(m_texture, sprite);
}

void KC_GUI_PANEL::ApplyAlpha(float value) {
    if (sprite) SetVertexAlpha(sprite->vertices, 4, value);
}

// --- Nine-slice panel ---

namespace {

// The two directions are separate bits, so the centre piece can combine them.
constexpr KS_RENDER_STATE WRAP_U = 1u << RS_ADDRESS_SHIFT;
constexpr KS_RENDER_STATE WRAP_V = 2u << RS_ADDRESS_SHIFT;

// Corners clamp; top and bottom repeat across, left and right down, the centre both ways.
constexpr KS_RENDER_STATE PIECE_ADDRESS[KC_GUI_PANEL9::PIECES] = {
    0, WRAP_U, 0, WRAP_V, WRAP_U | WRAP_V, WRAP_V, 0, WRAP_U, 0,
};

}  // namespace

KC_GUI_PANEL9::KC_GUI_PANEL9(int id, const std::array<std::string, PIECES>& textures)
    : KC_GUI_PANEL_BASE(id, false), textureNames(textures) {
    kind = GUI_KIND_PANEL9;
    // Pieces and hit area get transforms of their own, so the pivot set in PlaceHitArea does not
    // shift the pieces.
    for (KS_TRANSFORM3& t : m_pieceTransforms) t.parent = transform;
    m_hitTransform.parent = transform;
}

KC_GUI_PANEL9::~KC_GUI_PANEL9() {
    for (const KS_TEXTURE*& t : m_textures) ReleaseWidgetTexture(t);
    for (KC_SPRITE* piece : pieces) delete piece;
}

void KC_GUI_PANEL9::Draw() {
    if (!created || !visible) return;
    for (KC_SPRITE* piece : pieces) piece->Draw();
}

// The minimum is known only once the corner sprites exist, so AcquireResources clamps an earlier
// size again.
void KC_GUI_PANEL9::SetSize(int w, int h) {
    width = std::max(minWidth, static_cast<float>(w));
    height = std::max(minHeight, static_cast<float>(h));
    if (created) Layout();
    PlaceHitArea();
}

void KC_GUI_PANEL9::PlaceHitArea() {
    m_hitTransform.pivot = {width / 2.0f, height / 2.0f, 0.0f};
    if (hitShape) {
        hitShape->width = width;
        hitShape->height = height;
    }
}

// Needs all nine sprites. The corners keep their size and the rest fills the gap: a width of 200
// with 16 wide corners leaves cw = 168, and at the minimum size cw is 0. The right column is
// measured by TR and the bottom row by BL, so BR should match both.
void KC_GUI_PANEL9::Layout() {
    const float cw = width - pieces[TL]->Width() - pieces[TR]->Width();
    const float ch = height - pieces[TL]->Height() - pieces[BL]->Height();
    // The piece's own UV range is restored before tiling, so every layout starts from the same
    // values.
    auto resize = [](KC_SPRITE* piece, float w, float h) {
        SetQuadCorners(piece->vertices, w, h);
        SetQuadUV(piece->vertices, piece->uvLeft, piece->uvTop, piece->uvRight, piece->uvBottom);
        piece->TileTexture();
    };
    resize(pieces[C], cw, ch);
    resize(pieces[T], cw, pieces[T]->Height());
    resize(pieces[B], cw, pieces[B]->Height());
    resize(pieces[L], pieces[L]->Width(), ch);
    resize(pieces[R], pieces[R]->Width(), ch);
    pieces[C]->SetHotSpot(HS_MID, 0.0f, 0.0f);
    // Each outer piece is anchored by the edge or corner that faces the centre, half a centre size
    // away, so it meets the centre piece without a gap.
    pieces[TL]->SetHotSpot(HS_DR, cw / 2.0f, ch / 2.0f);
    pieces[T]->SetHotSpot(HS_MD, 0.0f, ch / 2.0f);
    pieces[TR]->SetHotSpot(HS_DL, -cw / 2.0f, ch / 2.0f);
    pieces[L]->SetHotSpot(HS_MR, cw / 2.0f, 0.0f);
    pieces[R]->SetHotSpot(HS_ML, -cw / 2.0f, 0.0f);
    pieces[BL]->SetHotSpot(HS_UR, cw / 2.0f, -ch / 2.0f);
    pieces[B]->SetHotSpot(HS_MU, 0.0f, -ch / 2.0f);
    pieces[BR]->SetHotSpot(HS_UL, -cw / 2.0f, -ch / 2.0f);
}

void KC_GUI_PANEL9::AcquireResources() {
    bool complete = true;
    for (int i = 0; i < PIECES; ++i)
        complete = RetakeWidgetTexture(m_textures[i], textureNames[i]) && complete;
    if (!complete) return;
    if (!created) {
        created = 1;
        for (int i = 0; i < PIECES; ++i) {
            pieces[i] = new KC_SPRITE(m_textures[i], &m_pieceTransforms[i]);
            // Replaces the address bits alone; the rest of the sprite's render state is kept.
            pieces[i]->renderState = (pieces[i]->renderState & ~RS_ADDRESS_MASK) | PIECE_ADDRESS[i];
        }
        minWidth = pieces[TL]->Width() + pieces[TR]->Width();
        minHeight = pieces[TL]->Height() + pieces[BL]->Height();
        // Zero means that no size was asked for. A size set earlier but too small is raised below:
        // 20 with two 16 wide corners becomes 32.
        if (width == 0.0f) width = minWidth;
        if (height == 0.0f) height = minHeight;
        width = std::max(width, minWidth);
        height = std::max(height, minHeight);
        hitShape = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, width, height, &m_hitTransform);
        PlaceHitArea();
        Layout();
    } else {
        for (int i = 0; i < PIECES; ++i) pieces[i]->SwapTexture(m_textures[i]);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_PANEL9::ReleaseResources() {
    for (int i = 0; i < PIECES; ++i) ReleaseMeshTexture(m_textures[i], pieces[i]);
}

// May run before the pieces exist, hence the null test; AcquireResources applies the stored alpha
// once they do.
void KC_GUI_PANEL9::ApplyAlpha(float value) {
    for (KC_SPRITE* piece : pieces)
        if (piece) SetVertexAlpha(piece->vertices, 4, value);
}

}  // namespace KES
