#pragma once
// The engine's general drawable: a textured quad that knows its picture by resource id, takes a
// counted reference on the texture when its owner binds it, and reads the sprite XML vocabulary
// (FILE or TEXTURE, HOT_SPOT, POS, TRANSFORM, SIZE, COLOR, TEXEL).
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/graphics/mesh.h"

namespace KES {

class G_SPRITE : public KC_MESH {
public:
    std::string textureName;  // resource id of the picture
    float width = -1.0f;      // -1: taken from the texture when it is bound
    float height = -1.0f;
    int hotSpot = HS_MID;
    float hotSpotDx = 0.0f;  // the offset the hot spot was last set with
    float hotSpotDy = 0.0f;
    std::int32_t ownTransform = 1;

    // Unbound, with a transform of its own (zero, scale 1), render state 0x2432, size -1 by -1.
    G_SPRITE();
    explicit G_SPRITE(const char* name);
    explicit G_SPRITE(pugi::xml_node node);
    // The copy has its own transform when the source owns one (otherwise both share the source's),
    // the source's quad, and its own reference on the texture when the source was bound.
    G_SPRITE(const G_SPRITE& other);
    G_SPRITE& operator=(const G_SPRITE& other);
    // Gives back a bound texture.
    virtual ~G_SPRITE();

    // Reads the sprite XML below the node; false only for a null node. Does not bind the texture.
    virtual bool LoadXml(pugi::xml_node node);
    // Only when unbound and named: binds the named texture with one reference; stays on the default
    // texture when the resource is missing or not a picture.
    virtual void AcquireTexture();
    // Only when bound: gives the reference back and shows the default texture again.
    virtual void ReleaseTexture();

    bool IsBound() const;
    // Shows a texture. A bound texture gives the size when it is still -1; the hot spot is applied
    // again in every case.
    void SetTexture(const KS_TEXTURE* newTexture);
    // A bound sprite gives back its texture and binds the new name's at once.
    void SetTextureName(const std::string& name);
    // Stores the anchor and offset and sets the pivot to that anchor of the quad plus the offset.
    void SetHotSpot(int newHotSpot, float dx, float dy);
    // Resizes the quad and applies the hot spot again.
    void SetSize(float newWidth, float newHeight);
    void SetColor(std::uint32_t argb);
    void SetTexel(float left, float top, float right, float bottom);
    // Uses the caller's transform (not owned), or null for one of its own.
    void SetTransform(KS_TRANSFORM3* newTransform);

    // The mesh's draw operations; an unbound sprite shows the current default texture.
    void Draw();
    void DrawLocal();
    void DrawAt(float x, float y, float angle, float scaleX, float scaleY);

    // UVs 0 .. (whole pixels of the quad / texture size): the texture repeats at its pixel size.
    void TileTexture();
    // The pointer inside the unrotated, unscaled quad at the world position minus the pivot
    // (edges inside).
    bool IsMouseOver() const;

    KS_VERTEX3* Quad() { return m_quad.get(); }
    const KS_VERTEX3* Quad() const { return m_quad.get(); }

private:
    void Init();
    void CopyFrom(const G_SPRITE& other);
    void UpdateCorners();
    void ShowDefaultIfUnbound();

    std::unique_ptr<KS_VERTEX3[]> m_quad;
    std::unique_ptr<KS_TRANSFORM3> m_ownedTransform;
};

// Up to count blank-separated numbers into out; false (out untouched) when the text holds fewer.
bool ParseFloats(const char* text, float* out, int count);

}  // namespace KES
