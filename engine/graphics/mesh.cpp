/*
 * Places and submits meshes, and builds the four-vertex sprite on top of them. A transform becomes
 * the renderer's model matrix just before the vertices are handed over, so a mesh drawn without
 * one uses whatever matrix is already there. The sprite owns its vertices and either owns or
 * borrows its transform. It remembers the full texture region, and frames, tiling and partial
 * regions are computed from that each time, so repeated changes do not build up.
 */
#include "engine/graphics/mesh.h"

#include <algorithm>

namespace KES {

// Two triangles share the diagonal from corner 0 to corner 2. Code that fills a quad must keep the
// order upper left, upper right, lower right, lower left.
const std::uint16_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

void BuildModelMatrix(KS_MATRIX& matrix, const KS_TRANSFORM3& t) {
    // Each step multiplies from the left, so the last one applies to vertices first.
    matrix.SetIdentity();
    matrix.Translate(t.position.x, t.position.y, t.position.z);
    matrix.Rotate(t.rotation.x, t.rotation.y, t.rotation.z);
    matrix.Scale(t.scale.x, t.scale.y, t.scale.z);
    // Brings the pivot to the origin before scaling and rotating, so the pivot lands on the
    // position. With pivot x 10, scale 2 and position x 100, a vertex at 30 goes to 20, 40 and
    // then 140.
    matrix.Translate(-t.pivot.x, -t.pivot.y, 0.0f);
}

void ApplyHotSpot(KS_TRANSFORM3* transform, int hotSpot, float width, float height, float dx, float dy) {
    if (!transform || hotSpot < HS_UL || hotSpot > HS_DR) return;
    // Anchors are numbered row by row, three to a row. Number 5 is column 2, row 1, which on a 100
    // by 40 quad puts the pivot at (100, 20).
    const int column = hotSpot % 3;
    const int row = hotSpot / 3;
    transform->pivot.x = width * 0.5f * static_cast<float>(column) + dx;
    transform->pivot.y = height * 0.5f * static_cast<float>(row) + dy;
}

void SetQuadCorners(KS_VERTEX3* quad, float width, float height) {
    const float xs[4] = {0.0f, width, width, 0.0f};
    const float ys[4] = {0.0f, 0.0f, height, height};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].z = 0.0f;
    }
}

namespace {

// Texture coordinates for the four corners in vertex order.
void WriteCornerUV(KS_VERTEX3* quad, const float (&u)[4], const float (&v)[4]) {
    for (int i = 0; i < 4; ++i) {
        quad[i].u = u[i];
        quad[i].v = v[i];
    }
}

}  // namespace

void SetQuadUV(KS_VERTEX3* quad, float left, float top, float right, float bottom) {
    WriteCornerUV(quad, {left, right, right, left}, {top, top, bottom, bottom});
}

float TileRepeats(float quadSize, std::uint32_t textureSize) {
    // The negated comparison also turns away NaN, which a plain test for 0 or less would let
    // through.
    if (textureSize == 0 || !(quadSize > 0.0f)) return 0.0f;
    // Whole pixels; sides beyond any screen are held where the conversion stays defined.
    const auto whole = static_cast<float>(static_cast<std::int64_t>(std::min(quadSize, 1.0e9f)));
    // A side of 100.7 over a 32-pixel texture counts as 100 pixels and gives 3.125 repeats.
    return whole / static_cast<float>(textureSize);
}

// --- KC_MESH ---

void KC_MESH::Submit(const KS_TRANSFORM3* placement) const {
    KC_RENDER* render = g_RenderInstance;
    if (!render || !vertices || vertexCount <= 0) return;
    if (placement) BuildModelMatrix(render->model, *placement);
    KC_RENDER::AddVertices(vertices, texture, &renderState, static_cast<std::uint32_t>(vertexCount),
                           indexCount > 0 ? indices : nullptr,
                           indexCount > 0 ? static_cast<std::uint32_t>(indexCount) : 0);
}

void KC_MESH::Draw() const {
    if (!transform) {
        Submit(nullptr);
        return;
    }
    const KS_TRANSFORM3 world = transform->GetWorld();
    Submit(&world);
}

// Uses the transform's own values without asking for its world placement, as Draw does.
void KC_MESH::DrawLocal() const {
    Submit(transform);
}

void KC_MESH::DrawAt(float x, float y, float angle, float scaleX, float scaleY) const {
    KS_TRANSFORM3 place;
    // The copy carries the pivot over, so the mesh still turns about its anchor. The other parts
    // are replaced below.
    if (transform) place = *transform;
    place.position = {x, y, 0.0f};
    place.rotation = {0.0f, 0.0f, angle};
    // A vertical scale of 0 means the same as the horizontal one.
    place.scale = {scaleX, scaleY == 0.0f ? scaleX : scaleY, 1.0f};
    Submit(&place);
    if (transform) {
        // What DrawAt leaves behind: the old position and scale in x and y, z back to 0 and 1.
        transform->position.z = 0.0f;
        transform->scale.z = 1.0f;
    }
}

int KC_MESH::SwapTexture(const KS_TEXTURE* newTexture) {
    if (!vertices || vertexCount <= 0) return -1;
    // Corners and texture coordinates stay as they are, so the new texture is shown at the old
    // size.
    texture = newTexture;
    if (newTexture)
        renderState |= RS_TEXTURED;
    else
        renderState &= ~RS_TEXTURED;
    return 1;
}

// --- KC_SPRITE ---

KC_SPRITE::KC_SPRITE() : m_quad(new KS_VERTEX3[4]) {
    // The quad has no area and no colour until SetTextureRegion fills it. A sprite built with a
    // null texture stays like this and gets no transform from the constructor.
    for (int i = 0; i < 4; ++i) m_quad[i] = KS_VERTEX3{0, 0, 0, 0, 0, 0, 0, 0, 0};
    vertices = m_quad.get();
    vertexCount = 4;
    indices = QUAD_INDICES;
    indexCount = 6;
    renderState = RS_SPRITE;
}

KC_SPRITE::KC_SPRITE(const KS_TEXTURE* newTexture, KS_TRANSFORM3* newTransform) : KC_SPRITE() {
    SetTexture(newTexture, newTransform);
}

KC_SPRITE::~KC_SPRITE() = default;

int KC_SPRITE::SetTexture(const KS_TEXTURE* newTexture, KS_TRANSFORM3* newTransform) {
    if (!newTexture) return -1;
    KS_TEXTURE_REGION region;
    region.texture = newTexture;
    region.width = static_cast<float>(newTexture->width);
    region.height = static_cast<float>(newTexture->height);
    return SetTextureRegion(&region, newTransform);
}

void KC_SPRITE::InstallTransform(KS_TRANSFORM3* newTransform) {
    // The owned transform is freed before the new pointer is stored, so the sprite's own transform
    // must not be passed back in. A borrowed transform has to outlive its use here.
    m_ownedTransform.reset();
    if (newTransform) {
        transform = newTransform;
        ownTransform = 0;
    } else {
        m_ownedTransform = std::make_unique<KS_TRANSFORM3>();
        transform = m_ownedTransform.get();
        ownTransform = 1;
    }
}

void KC_SPRITE::WriteUV(float left, float top, float right, float bottom) {
    // Only the vertices change here; the uv fields go on describing the whole region.
    if (!rotated) {
        SetQuadUV(vertices, left, top, right, bottom);
        return;
    }
    // Stored turned a quarter clockwise: the quad's top edge runs up the region's left edge.
    WriteCornerUV(vertices, {left, left, right, right}, {bottom, top, top, bottom});
}

int KC_SPRITE::SetTextureRegion(const KS_TEXTURE_REGION* region, KS_TRANSFORM3* newTransform) {
    if (!region || !region->texture) return -1;
    texture = region->texture;
    uvLeft = region->left;
    uvTop = region->top;
    uvRight = region->right;
    uvBottom = region->bottom;
    rotated = region->rotated ? 1 : 0;
    // Replaces the transform on each call, so position, scale and pivot set on an owned one are
    // lost. The colour written below likewise overrides an earlier tint.
    InstallTransform(newTransform);
    SetQuadCorners(vertices, region->width, region->height);
    WriteUV(uvLeft, uvTop, uvRight, uvBottom);
    SetMeshColor(vertices, 4, 0xFFFFFFFFu);
    return 1;
}

void KC_SPRITE::SetFrame(int columns, int index) {
    if (columns < 1) return;
    // Wraps the index both ways, as the remainder of a negative number is negative in C++. With 4
    // columns, 5 gives cell 1 and -1 gives cell 3.
    const int cell = ((index % columns) + columns) % columns;
    const float w = uvRight - uvLeft;
    const float n = static_cast<float>(columns);
    // For a region from 0 to 0.5 with 4 columns, cell 1 spans 0.125 to 0.25.
    WriteUV(uvLeft + w * static_cast<float>(cell) / n, uvTop, uvLeft + w * static_cast<float>(cell + 1) / n,
            uvBottom);
}

void KC_SPRITE::TileTexture() {
    // Without a texture of some size there is nothing to repeat.
    if (!texture || texture->width == 0 || texture->height == 0) return;
    // A quad 160 pixels wide over a 64-pixel texture spans 2.5 times the region's width.
    const float across = TileRepeats(Width(), texture->width);
    const float down = TileRepeats(Height(), texture->height);
    WriteUV(uvLeft, uvTop, uvLeft + (uvRight - uvLeft) * across, uvTop + (uvBottom - uvTop) * down);
}

// The pivot is worked out from the current size, so it has to be set again after the size changes.
void KC_SPRITE::SetHotSpot(int hotSpot, float dx, float dy) {
    ApplyHotSpot(transform, hotSpot, Width(), Height(), dx, dy);
}

void KC_SPRITE::DrawRegion(float x, float y, float fromU, float fromV, float toU, float toV, int width,
                           int height) {
    // A sprite created without a texture arrives here with no transform.
    if (!transform) InstallTransform(nullptr);
    transform->position.x = x;
    transform->position.y = y;
    const float w = uvRight - uvLeft;
    const float h = uvBottom - uvTop;
    // The arguments are fractions of the sprite's region: in one from 0.5 to 1, a fromU of 0.5
    // becomes 0.75.
    WriteUV(uvLeft + w * fromU, uvTop + h * fromV, uvLeft + w * toU, uvTop + h * toV);
    SetQuadCorners(vertices, static_cast<float>(width), static_cast<float>(height));
    // Puts the pivot back to zero, so (x, y) is the upper-left corner whatever anchor was set
    // before. The scale and rotation stay, while the new size, position and pivot remain after the
    // draw.
    SetHotSpot(HS_UL, 0.0f, 0.0f);
    Draw();
}

}  // namespace KES
