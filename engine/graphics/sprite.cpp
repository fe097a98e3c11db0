/*
 * Keeps a textured quad whose picture is named by resource id and held by reference while bound,
 * with a transform it owns or borrows. Setters and XML store the name, size and hot spot;
 * acquiring the texture may then supply the size. Any change of texture or size rewrites the
 * corners first and the transform's pivot second, because the pivot is computed from the corners.
 * The draw calls refresh the default texture of an unbound sprite and pass on to the mesh.
 */
#include "engine/graphics/sprite.h"

#include <algorithm>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/texture_binding.h"
#include "engine/platform/input.h"

namespace KES {

bool ParseFloats(const char* text, float* out, int count) {
    const auto fields = SplitNumberFields(text ? std::string_view(text) : std::string_view());
    // With too few fields nothing is written to out; surplus fields are ignored. Null text counts
    // as empty.
    if (static_cast<int>(fields.size()) < count) return false;
    for (int i = 0; i < count; ++i) FromStringFloat(out[i], fields[static_cast<std::size_t>(i)]);
    return true;
}

G_SPRITE::G_SPRITE() {
    Init();
}

G_SPRITE::G_SPRITE(const char* name) {
    Init();
    if (name) textureName = name;
}

G_SPRITE::G_SPRITE(pugi::xml_node node) {
    Init();
    G_SPRITE::LoadXml(node);
}

// The base copy brings the source's vertex and transform pointers, and Init replaces them at once
// with the sprite's own, which CopyFrom then fills.
G_SPRITE::G_SPRITE(const G_SPRITE& other) : KC_MESH(other) {
    Init();
    CopyFrom(other);
}

G_SPRITE& G_SPRITE::operator=(const G_SPRITE& other) {
    // Self-assignment would otherwise release the texture and then find the source unbound.
    if (this == &other) return *this;
    // The old reference goes back first, because CopyFrom overwrites the texture pointer without
    // releasing it.
    ReleaseTexture();
    CopyFrom(other);
    return *this;
}

G_SPRITE::~G_SPRITE() {
    if (IsBound()) ReleaseAcquiredTexture(texture);
}

// The transform and vertices have to exist before the closing SetTexture, which writes the corners
// and the pivot.
void G_SPRITE::Init() {
    m_ownedTransform = std::make_unique<KS_TRANSFORM3>();
    transform = m_ownedTransform.get();
    ownTransform = 1;
    m_quad.reset(new KS_VERTEX3[4]);
    vertices = m_quad.get();
    vertexCount = 4;
    indices = QUAD_INDICES;
    indexCount = 6;
    renderState = RS_SPRITE;
    SetQuadUV(vertices, 0.0f, 0.0f, 1.0f, 1.0f);
    SetMeshColor(vertices, 4, 0xFFFFFFFFu);
    SetTexture(UnboundTexture());
}

// An owned transform is duplicated, a borrowed one is borrowed again. If the source borrows the
// very transform this sprite owns, neither branch runs, as the reset would destroy the object both
// point to.
void G_SPRITE::CopyFrom(const G_SPRITE& other) {
    // The new transform is made before the old one goes: the source may share it.
    if (other.ownTransform && other.transform) {
        auto copy = std::make_unique<KS_TRANSFORM3>(*other.transform);
        m_ownedTransform = std::move(copy);
        transform = m_ownedTransform.get();
        ownTransform = 1;
    } else if (other.transform != m_ownedTransform.get()) {
        transform = other.transform;
        m_ownedTransform.reset();
        ownTransform = 0;
    }
    // Plain copies are enough: the corners come with the vertices and the pivot with the
    // transform.
    renderState = other.renderState;
    textureName = other.textureName;
    width = other.width;
    height = other.height;
    hotSpot = other.hotSpot;
    hotSpotDx = other.hotSpotDx;
    hotSpotDy = other.hotSpotDy;
    // The colours and texture coordinates (COLOR, TEXEL, an animation's cell) come along.
    std::copy(other.m_quad.get(), other.m_quad.get() + 4, m_quad.get());
    // Set to unbound so that the acquire below is not skipped and the copy takes a reference of
    // its own.
    texture = UnboundTexture();
    // Not through the virtual slot: a derived class copies its own fields after this.
    if (other.IsBound()) G_SPRITE::AcquireTexture();
}

bool G_SPRITE::IsBound() const {
    return IsBoundTexture(texture);
}

void G_SPRITE::UpdateCorners() {
    // The -1 of a size still to come from the texture is no extent.
    SetQuadCorners(vertices, std::max(width, 0.0f), std::max(height, 0.0f));
}

void G_SPRITE::SetTexture(const KS_TEXTURE* newTexture) {
    texture = newTexture;
    // One side at -1 is enough for both to come from the texture: 50 by -1 with a 128 by 64
    // texture becomes 128 by 64. After that the size stays when the texture changes.
    if (IsBoundTexture(newTexture) && (width == -1.0f || height == -1.0f)) {
        width = static_cast<float>(newTexture->width);
        height = static_cast<float>(newTexture->height);
    }
    UpdateCorners();
    SetHotSpot(hotSpot, hotSpotDx, hotSpotDy);
}

void G_SPRITE::SetTextureName(const std::string& name) {
    // An unbound sprite just remembers the name. A bound one swaps at once, and if the new
    // resource cannot be had it is left unbound under the new name.
    if (!IsBound()) {
        textureName = name;
        return;
    }
    ReleaseTexture();
    textureName = name;
    AcquireTexture();
}

void G_SPRITE::AcquireTexture() {
    if (IsBound() || textureName.empty()) return;
    if (const KS_TEXTURE* bound = AcquireTextureResource(textureName)) SetTexture(bound);
}

void G_SPRITE::ReleaseTexture() {
    if (!IsBound()) return;
    // Needs the pointer, so it comes before the switch to the default texture.
    ReleaseAcquiredTexture(texture);
    SetTexture(UnboundTexture());
}

void G_SPRITE::SetHotSpot(int newHotSpot, float dx, float dy) {
    hotSpot = newHotSpot;
    // An invalid value is stored, but offsets and pivot stay. Later size or texture changes stop
    // here too, so a pivot set directly on the transform survives them.
    if (newHotSpot < HS_UL || newHotSpot > HS_DR) return;
    hotSpotDx = dx;
    hotSpotDy = dy;
    // The extents are read from the corners, where a size of -1 counts as 0. A centred 100 by 40
    // quad with dx 5 gets the pivot (55, 20).
    ApplyHotSpot(transform, newHotSpot, vertices[1].x, vertices[3].y, dx, dy);
}

void G_SPRITE::SetSize(float newWidth, float newHeight) {
    // A size of -1 empties the quad until the next bound texture supplies one.
    width = newWidth;
    height = newHeight;
    UpdateCorners();
    SetHotSpot(hotSpot, hotSpotDx, hotSpotDy);
}

void G_SPRITE::SetColor(std::uint32_t argb) {
    SetMeshColor(vertices, 4, argb);
}

void G_SPRITE::SetTexel(float left, float top, float right, float bottom) {
    SetQuadUV(vertices, left, top, right, bottom);
}

void G_SPRITE::SetTransform(KS_TRANSFORM3* newTransform) {
    // A given transform is borrowed and must outlive its use here. Null keeps a transform already
    // owned or makes a fresh one. The hot spot is not applied to the new transform until it, the
    // size or the texture is next set.
    if (newTransform) {
        transform = newTransform;
        m_ownedTransform.reset();
        ownTransform = 0;
    } else if (!ownTransform) {
        m_ownedTransform = std::make_unique<KS_TRANSFORM3>();
        transform = m_ownedTransform.get();
        ownTransform = 1;
    }
}

// Stores the texture name without acquiring it, preferring FILE to the attribute; with neither,
// the name is empty. Other elements that are missing leave their values alone.
bool G_SPRITE::LoadXml(pugi::xml_node node) {
    if (!node) return false;
    if (pugi::xml_node file = node.child("FILE"))
        textureName = file.child_value();
    else
        textureName = node.attribute("TEXTURE").value();

    // May come before SIZE, since SetSize and a later texture recompute the pivot from the new
    // corners.
    if (pugi::xml_node hs = node.child("HOT_SPOT")) SetHotSpot(ParseHotSpot(hs.child_value()), 0.0f, 0.0f);
    if (pugi::xml_node pos = node.child("POS"); pos && transform) {
        KS_VECTOR2 p;
        p.Parse(pos.child_value());
        transform->position = {p.x, p.y, 0.0f};
    }
    // Read after POS, so whatever it sets wins.
    if (pugi::xml_node t = node.child("TRANSFORM"); t && transform) transform->Parse(t.child_value());
    if (pugi::xml_node size = node.child("SIZE")) {
        KS_VECTOR2 s;
        s.Parse(size.child_value());
        SetSize(s.x, s.y);
    }
    if (pugi::xml_node color = node.child("COLOR")) {
        KS_COLOR32 c(0xFFFFFFFFu);
        c.Parse(color.child_value());
        SetColor(c.ToU32());
    }
    if (pugi::xml_node texel = node.child("TEXEL")) {
        // These zeros stay in use when the element has fewer than four numbers.
        float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ParseFloats(texel.child_value(), uv, 4);
        SetTexel(uv[0], uv[1], uv[2], uv[3]);
    }
    return true;
}

// Assigns the pointer directly, so size, corners and pivot are not recomputed.
void G_SPRITE::ShowDefaultIfUnbound() {
    // The default texture may have come (or gone) with the renderer since this sprite was made.
    if (!IsBound()) texture = UnboundTexture();
}

void G_SPRITE::Draw() {
    ShowDefaultIfUnbound();
    KC_MESH::Draw();
}

void G_SPRITE::DrawLocal() {
    ShowDefaultIfUnbound();
    KC_MESH::DrawLocal();
}

void G_SPRITE::DrawAt(float x, float y, float angle, float scaleX, float scaleY) {
    ShowDefaultIfUnbound();
    KC_MESH::DrawAt(x, y, angle, scaleX, scaleY);
}

void G_SPRITE::TileTexture() {
    if (!texture || texture->width == 0 || texture->height == 0) return;
    // A quad 256 wide with a texture 64 wide gets u from 0 to 4. The count is not kept up to date:
    // after a resize this has to be called again.
    SetQuadUV(vertices, 0.0f, 0.0f, TileRepeats(vertices[1].x, texture->width),
              TileRepeats(vertices[3].y, texture->height));
}

bool G_SPRITE::IsMouseOver() const {
    if (!g_Input || !transform) return false;
    // World position and pivot give the upper-left corner; rotation and scale do not enter the
    // test. Position (100, 50), pivot (50, 20) and size 100 by 40 cover x 50 to 150 and y 30 to
    // 70, edges included. With the size still -1 the range is empty and the answer is false.
    const KS_TRANSFORM3 world = transform->GetWorld();
    const float left = world.position.x - world.pivot.x;
    const float top = world.position.y - world.pivot.y;
    const auto x = static_cast<float>(g_Input->mouse.x);
    const auto y = static_cast<float>(g_Input->mouse.y);
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

}  // namespace KES
