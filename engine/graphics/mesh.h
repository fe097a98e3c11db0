#pragma once
// The smallest drawables: a mesh (vertices, 16-bit indices, a texture, a render-state word and a
// transform handed to the renderer in one batch) and the textured quad built on it, with its UV
// rectangle, cells of a frame strip, tiling, the nine anchors and the one-call region primitive
// that glyphs and icons use.
#include <cstdint>
#include <memory>

#include "engine/core/geometry.h"
#include "engine/platform/matrix.h"
#include "engine/platform/render.h"

namespace KES {

// The two triangles of every quad: 0, 1, 2 and 0, 2, 3.
extern const std::uint16_t QUAD_INDICES[6];

// The model matrix of a transform: a vertex is moved by minus the pivot (x, y), then scaled,
// rotated and moved to the position.
void BuildModelMatrix(KS_MATRIX& matrix, const KS_TRANSFORM3& transform);

// Sets the transform's pivot to the anchor point of a w by h quad plus (dx, dy): x 0, w/2 or w by
// the anchor's column, y 0, h/2 or h by its row. Values outside 0..8 and a null transform change
// nothing.
void ApplyHotSpot(KS_TRANSFORM3* transform, int hotSpot, float width, float height, float dx, float dy);

// Quad corners (0, 0), (w, 0), (w, h), (0, h) at z 0.
void SetQuadCorners(KS_VERTEX3* quad, float width, float height);
// Quad UVs: vertex 0 (left, top), 1 (right, top), 2 (right, bottom), 3 (left, bottom).
void SetQuadUV(KS_VERTEX3* quad, float left, float top, float right, float bottom);

// How many times a texture of textureSize pixels fits into the whole pixels of a quad side; 0 for
// an empty texture.
float TileRepeats(float quadSize, std::uint32_t textureSize);

// Plain record: nothing here is owned.
struct KC_MESH {
    KS_VERTEX3* vertices = nullptr;
    std::int32_t vertexCount = 0;
    const std::uint16_t* indices = nullptr;
    std::int32_t indexCount = 0;
    const KS_TEXTURE* texture = nullptr;
    KS_RENDER_STATE renderState = RS_SPRITE;
    KS_TRANSFORM3* transform = nullptr;

    // With the world transform (the parent chain combined).
    void Draw() const;
    // With the transform's own values. Without a transform the model matrix is left as it is.
    void DrawLocal() const;
    // Once at (x, y) turned by angle and scaled (scaleY 0: scaleX), then the transform's position,
    // rotation and scale are put back (position z 0, scale z 1). Without a transform the mesh is
    // drawn at that place all the same.
    void DrawAt(float x, float y, float angle, float scaleX, float scaleY) const;
    // -1 without vertices; otherwise sets the texture and the textured bit (cleared for null), 1.
    int SwapTexture(const KS_TEXTURE* texture);

protected:
    // Queues the vertices under the transform given (or the current model matrix for null).
    void Submit(const KS_TRANSFORM3* placement) const;
};

// Where a quad takes its picture from.
struct KS_TEXTURE_REGION {
    const KS_TEXTURE* texture = nullptr;
    float width = 0.0f;  // quad size in pixels
    float height = 0.0f;
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;  // texture coordinates
    bool rotated = false;  // the region is stored turned a quarter clockwise
};

// A textured quad that owns its four vertices and, when it made it itself, its transform.
class KC_SPRITE : public KC_MESH {
public:
    std::int32_t ownTransform = 0;
    float uvLeft = 0.0f, uvTop = 0.0f, uvRight = 1.0f, uvBottom = 1.0f;
    std::uint8_t rotated = 0;

    // Four zeroed vertices, no texture, no transform, render state 0x2432.
    KC_SPRITE();
    KC_SPRITE(const KS_TEXTURE* texture, KS_TRANSFORM3* transform);
    KC_SPRITE(const KC_SPRITE&) = delete;
    KC_SPRITE& operator=(const KC_SPRITE&) = delete;
    ~KC_SPRITE();

    // The whole texture at its pixel size; -1 (nothing changed) for a null texture, else 1.
    int SetTexture(const KS_TEXTURE* texture, KS_TRANSFORM3* transform);
    // Takes texture, size, UV rectangle and the rotated flag from the region, installs the
    // transform (null: one of its own), writes corners and UVs and paints the vertices white.
    int SetTextureRegion(const KS_TEXTURE_REGION* region, KS_TRANSFORM3* transform);
    // Shows cell index of a strip of equal cells laid side by side in the UV rectangle.
    void SetFrame(int columns, int index);
    // Repeats the texture at its pixel size over the quad (wrap addressing does the rest).
    void TileTexture();
    void SetHotSpot(int hotSpot, float dx, float dy);
    // Draws the part (fromU, fromV)..(toU, toV) of the UV rectangle as a width by height quad with
    // its upper-left corner at (x, y).
    void DrawRegion(float x, float y, float fromU, float fromV, float toU, float toV, int width, int height);

    float Width() const { return vertices[1].x; }
    float Height() const { return vertices[3].y; }

private:
    void InstallTransform(KS_TRANSFORM3* transform);
    // UVs for a rectangle of texture coordinates, turned when the region is stored rotated.
    void WriteUV(float left, float top, float right, float bottom);

    std::unique_ptr<KS_VERTEX3[]> m_quad;
    std::unique_ptr<KS_TRANSFORM3> m_ownedTransform;
};

}  // namespace KES
