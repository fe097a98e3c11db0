#pragma once
// Panels report hovering, pressing and clicking and can be dragged: the one-texture panel (movable
// by default) and the nine-slice panel (fixed by default), whose corners keep their size while the
// edges and centre repeat their textures.
#include <array>
#include <string>

#include "engine/graphics/mesh.h"
#include "engine/gui/gui_object.h"

namespace KES {

// The hover, press and drag rules both panels share.
class KC_GUI_PANEL_BASE : public KC_GUI_OBJECT {
public:
    std::uint8_t movable;
    KS_CALLBACK* grabCallback = nullptr;  // owned; called on every drag step
    float width = 0.0f;
    float height = 0.0f;
    std::int32_t grabOffsetX = 0;
    std::int32_t grabOffsetY = 0;
    KS_HIT_SHAPE* hitShape = nullptr;  // owned; created by the first acquire
    std::uint8_t over = 0;
    std::uint8_t dragging = 0;
    std::uint8_t created = 0;

    ~KC_GUI_PANEL_BASE() override;

    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    float GetWidth() const override { return width; }
    float GetHeight() const override { return height; }

    // Replaces the grab callback (ownership passes to the panel).
    void SetGrabCallback(KS_CALLBACK* callback);

protected:
    KC_GUI_PANEL_BASE(int id, bool isMovable);
    bool Inside() const { return InsideAt(lastMouseX, lastMouseY); }
    bool InsideAt(float x, float y) const { return hitShape && hitShape->HitTest(x, y); }
    // Over from the last pointer position the panel was given; sets the event code on a change.
    void TrackOver() { TrackOver(Inside()); }
    void TrackOver(bool inside);
};

class KC_GUI_PANEL : public KC_GUI_PANEL_BASE {
public:
    std::string textureName;
    KC_SPRITE* sprite = nullptr;  // owned; on the widget's transform, centred

    KC_GUI_PANEL(int id, const std::string& texture);
    ~KC_GUI_PANEL() override;

    void Draw() override;
    void SetSize(int w, int h) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

private:
    const KS_TEXTURE* m_texture = nullptr;
};

class KC_GUI_PANEL9 : public KC_GUI_PANEL_BASE {
public:
    static constexpr int PIECES = 9;
    // Row by row: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    enum Piece { TL, T, TR, L, C, R, BL, B, BR };

    float minWidth = 0.0f;
    float minHeight = 0.0f;
    std::array<KC_SPRITE*, PIECES> pieces{};  // owned; each on its own transform under the widget's
    std::array<std::string, PIECES> textureNames;

    KC_GUI_PANEL9(int id, const std::array<std::string, PIECES>& textures);
    ~KC_GUI_PANEL9() override;

    void Draw() override;
    float GetWidth() const override { return width; }
    float GetHeight() const override { return height; }
    // Never smaller than the corners.
    void SetSize(int w, int h) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

private:
    void Layout();
    void PlaceHitArea();

    std::array<const KS_TEXTURE*, PIECES> m_textures{};
    std::array<KS_TRANSFORM3, PIECES> m_pieceTransforms;
    // The hit area is centred on the widget's position like the pieces are.
    KS_TRANSFORM3 m_hitTransform;
};

}  // namespace KES
