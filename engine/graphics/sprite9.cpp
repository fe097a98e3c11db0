/*
 * Builds one image from nine sprites: the corners keep their texture size, while the edges and
 * centre take up whatever width and height remain. Names come first, through LoadXml or
 * SetTextures; AcquireTextures then binds the pieces, derives the minimum and default sizes from
 * the corners and calls Layout. Layout must run again after a change of width or height, because
 * Draw shows the pieces as they were last placed.
 */
#include "engine/graphics/sprite9.h"

#include <algorithm>

namespace KES {

G_SPRITE9::G_SPRITE9() {
    LinkTransforms();
}

void G_SPRITE9::LinkTransforms() {
    for (G_SPRITE& piece : pieces)
        if (piece.transform) piece.transform->parent = &transform;
    // Edges repeat along their length, the centre both ways; corners keep the default.
    const struct {
        KE_PIECE piece;
        KS_RENDER_STATE mode;
    } modes[] = {{TOP, 1}, {BOTTOM, 1}, {LEFT, 2}, {RIGHT, 2}, {CENTER, 3}};
    for (const auto& m : modes) {
        KS_RENDER_STATE& state = pieces[m.piece].renderState;
        // The old address bits are cleared first, since OR alone would mix them with the new mode;
        // the other render state bits stay.
        state = (state & ~RS_ADDRESS_MASK) | (m.mode << RS_ADDRESS_SHIFT);
    }
}

void G_SPRITE9::LoadXml(pugi::xml_node node) {
    auto name = [&](const char* attribute) { return std::string(node.attribute(attribute).value()); };
    SetTextures(name("ul"), name("up"), name("ur"), name("lt"), name("mid"), name("rt"), name("dl"),
                name("dn"), name("dr"));
}

void G_SPRITE9::SetTextures(const std::string& ul, const std::string& up, const std::string& ur,
                            const std::string& lt, const std::string& mid, const std::string& rt,
                            const std::string& dl, const std::string& dn, const std::string& dr) {
    const struct {
        KE_PIECE piece;
        const std::string& name;
    } names[] = {{TOP_LEFT, ul}, {TOP, up},         {TOP_RIGHT, ur}, {LEFT, lt},        {CENTER, mid},
                 {RIGHT, rt},    {BOTTOM_LEFT, dl}, {BOTTOM, dn},    {BOTTOM_RIGHT, dr}};
    for (const auto& n : names)
        if (!n.name.empty()) pieces[n.piece].SetTextureName(n.name);
}

// Width of a column, taken from the first of its two corners that is bound. An unbound sprite may
// still hold -1, so it counts as 0 instead of spoiling the sums.
float G_SPRITE9::PieceWidth(KE_PIECE first, KE_PIECE second) const {
    if (pieces[first].IsBound()) return pieces[first].width;
    if (pieces[second].IsBound()) return pieces[second].width;
    return 0.0f;
}

float G_SPRITE9::PieceHeight(KE_PIECE first, KE_PIECE second) const {
    if (pieces[first].IsBound()) return pieces[first].height;
    if (pieces[second].IsBound()) return pieces[second].height;
    return 0.0f;
}

void G_SPRITE9::AcquireTextures() {
    for (G_SPRITE& piece : pieces) piece.AcquireTexture();
    minWidth = PieceWidth(TOP_LEFT, BOTTOM_LEFT) + PieceWidth(TOP_RIGHT, BOTTOM_RIGHT);
    minHeight = PieceHeight(TOP_LEFT, TOP_RIGHT) + PieceHeight(BOTTOM_LEFT, BOTTOM_RIGHT);
    // Unset is -1 for the width but 0 for the height. A size that was set explicitly survives a
    // later acquire.
    if (width == -1.0f) width = minWidth;
    if (height == 0.0f) height = minHeight;
    Layout();
}

void G_SPRITE9::Layout() {
    const float left = PieceWidth(TOP_LEFT, BOTTOM_LEFT);
    const float right = PieceWidth(TOP_RIGHT, BOTTOM_RIGHT);
    const float top = PieceHeight(TOP_LEFT, TOP_RIGHT);
    const float bottom = PieceHeight(BOTTOM_LEFT, BOTTOM_RIGHT);
    // An image smaller than its corners has no centre rather than a turned-over one.
    const float cw = std::max(width - left - right, 0.0f);
    const float ch = std::max(height - top - bottom, 0.0f);

    pieces[CENTER].SetSize(cw, ch);
    pieces[TOP].SetSize(cw, pieces[TOP].height);
    pieces[BOTTOM].SetSize(cw, pieces[BOTTOM].height);
    pieces[LEFT].SetSize(pieces[LEFT].width, ch);
    pieces[RIGHT].SetSize(pieces[RIGHT].width, ch);
    // Tiling derives the UVs from the quad's size, so it has to follow the SetSize calls.
    for (KE_PIECE stretched : {CENTER, TOP, BOTTOM, LEFT, RIGHT}) pieces[stretched].TileTexture();

    // The three candidates were just given the same size along this axis, so any bound one will
    // do.
    auto half = [this](KE_PIECE a, KE_PIECE b, KE_PIECE c, float G_SPRITE::*size) {
        for (KE_PIECE p : {a, b, c})
            if (pieces[p].IsBound()) return pieces[p].*size * 0.5f;
        return 0.0f;
    };
    const float hw = half(CENTER, TOP, BOTTOM, &G_SPRITE::width);
    const float hh = half(CENTER, LEFT, RIGHT, &G_SPRITE::height);

    // pivot = anchor + offset, so each anchor lands at minus the offset from the image's origin.
    pieces[CENTER].SetHotSpot(HS_MID, 0.0f, 0.0f);
    // With cw 68, hw is 34: the bottom right corner of this piece lands at x -34, exactly where
    // the centre begins.
    pieces[TOP_LEFT].SetHotSpot(HS_DR, hw, hh);
    pieces[TOP].SetHotSpot(HS_MD, 0.0f, hh);
    pieces[TOP_RIGHT].SetHotSpot(HS_DL, -hw, hh);
    pieces[LEFT].SetHotSpot(HS_MR, hw, 0.0f);
    pieces[RIGHT].SetHotSpot(HS_ML, -hw, 0.0f);
    pieces[BOTTOM_LEFT].SetHotSpot(HS_UR, hw, -hh);
    pieces[BOTTOM].SetHotSpot(HS_MU, 0.0f, -hh);
    pieces[BOTTOM_RIGHT].SetHotSpot(HS_UL, -hw, -hh);
}

void G_SPRITE9::Draw() {
    for (G_SPRITE& piece : pieces)
        if (piece.IsBound()) piece.Draw();
}

}  // namespace KES
