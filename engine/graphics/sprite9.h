#pragma once
// A stretchable nine-slice image: four corners, four edges and a centre, each a G_SPRITE hanging
// under the image's own transform. The edges and the centre repeat their texture at its pixel size
// instead of stretching; the whole image is centred on its transform's position.
#include <string>

#include <pugixml.hpp>

#include "engine/graphics/sprite.h"

namespace KES {

class G_SPRITE9 {
public:
    // Storage order: clockwise from the top-left corner, the centre last.
    enum KE_PIECE : int {
        TOP_LEFT = 0,
        TOP = 1,
        TOP_RIGHT = 2,
        RIGHT = 3,
        BOTTOM_RIGHT = 4,
        BOTTOM = 5,
        BOTTOM_LEFT = 6,
        LEFT = 7,
        CENTER = 8,
        PIECE_COUNT = 9,
    };

    KS_TRANSFORM3 transform;  // the parent of every piece's transform
    G_SPRITE pieces[PIECE_COUNT];
    float width = -1.0f;  // -1: the minimum width
    float height = 0.0f;  // 0: the minimum height
    float minWidth = 0.0f;
    float minHeight = 0.0f;

    // Links the pieces' transforms and sets their address modes.
    G_SPRITE9();
    // The pieces hang under this object's own transform.
    G_SPRITE9(const G_SPRITE9&) = delete;
    G_SPRITE9& operator=(const G_SPRITE9&) = delete;

    // Texture names from the attributes ul, up, ur, lt, mid, rt, dl, dn, dr (missing: empty).
    void LoadXml(pugi::xml_node node);
    // Names in the order ul, up, ur, lt, mid, rt, dl, dn, dr; empty names leave a piece unchanged,
    // a bound piece switches to its new texture at once.
    void SetTextures(const std::string& ul, const std::string& up, const std::string& ur,
                     const std::string& lt, const std::string& mid, const std::string& rt,
                     const std::string& dl, const std::string& dn, const std::string& dr);
    // Binds every piece, then the minimum size, the default size and the layout.
    void AcquireTextures();
    // Sizes and places the pieces for the current width and height.
    void Layout();
    // Every bound piece, in storage order.
    void Draw();
    void LinkTransforms();

private:
    float PieceWidth(KE_PIECE first, KE_PIECE second) const;
    float PieceHeight(KE_PIECE first, KE_PIECE second) const;
};

}  // namespace KES
