// Draws the window kit: the buttons, panels, check boxes, sliders, icons, tiles and backgrounds that
// every window uses, into Resources/data/share/image/gui/, and the splash and loading pictures into
// Resources/data/share/image/loading/. The list with sizes, frames and nine-slice margins is in
// tools/art/README.md. Run: make_gui_art <Resources folder>.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "paint.h"

namespace {

using namespace paint;

// Stands in for the base colour in the disabled column, so a disabled red button and a disabled
// green one get the same grey face.
constexpr std::uint32_t kDisabled = 0xFFB9BEC4;   // disabled faces
constexpr std::uint32_t kSteel = 0xFF66727F;      // lock body
constexpr std::uint32_t kPaperDeep = 0xFFE4DCCD;  // paper in shade
constexpr std::uint32_t kHeader = 0xFF2F6FB8;     // header panels: the accent, deeper
constexpr std::uint32_t kRust = 0xFFC9653A;       // the studio's bird
constexpr std::uint32_t kGoldDisc = 0xFFE9A220;   // gold, deeper, so white symbols stand out

// ---- Button bodies ------------------------------------------------------------------------------

// The face of a body: a rounded rectangle (a disc when the radius is half the size).
struct Body {
    // Centre, half width, half height and corner radius, in pixels of the whole sheet and not of
    // one cell. An icon's disc has 22.5 for both half sizes and for the radius.
    float cx, cy, hw, hh, r;
    // Moves the shape down by dy without resizing it. The pressed face and the lip under it are
    // therefore the same outline at different heights.
    Field Shape(float dy = 0.0f) const { return RoundRect(cx, cy + dy, hw, hh, r); }
};

// How far the face sinks when pressed, and how deep the lip below it is.
constexpr float kSink = 2.0f;
// Both lip depths are added to the sink. At rest the lip lies 0 + 3.5 px below the resting face,
// pressed it lies 2 + 1.5 px below, so the lip stays put while the face moves down onto it. Keep
// kSink + kLipPressed equal to kLip, or the button's foot will jump on a click.
constexpr float kLip = 3.5f;
constexpr float kLipPressed = 1.5f;

// Gives the face colour for a sheet column: 0 at rest, 1 and 3 lighter, 2 pressed and darker, 4
// disabled. Columns 1 and 3 get the same colour, and a column outside this range falls back to the
// base.
std::uint32_t FaceColour(std::uint32_t base, int column) {
    // Light faces cannot get much lighter: they take a hint of the accent when hovered instead.
    const Rgba c = FromArgb(base);
    // Weighs the channels by how bright the eye sees them. White gives 1.0 and takes this branch;
    // kGoldDisc gives about 0.27 + 0.37 + 0.01 = 0.66 and goes on to the plain shading below.
    // Column 4 is kept out so that a light button still turns grey when disabled.
    if (0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.85f && column != 4)
        return column == 1 || column == 3 ? Mix(base, kAccent, 0.16f)
               : column == 2              ? Shade(base, -0.12f)
                                          : base;
    switch (column) {
        case 1:
        case 3:
            return Shade(base, 0.14f);
        case 2:
            return Shade(base, -0.10f);
        case 4:
            return kDisabled;
        default:
            return base;
    }
}

// Draws one state of a body inside its column: a soft shadow, a darker lip, the face with a gentle
// vertical gradient, a gloss over its upper half and a thin rim. Returns how far the face sank.
float DrawBody(Image& image, const Body& body, std::uint32_t base, int column, Clip clip) {
    // The layers are painted from back to front: shadow, lip, face, gloss, rim. Swapping two of
    // them would hide the earlier detail under the later fill.
    const bool pressed = column == 2;
    const float sink = pressed ? kSink : 0.0f;
    const std::uint32_t face = FaceColour(base, column);
    // Taken from the base and not from the face, so hovering brightens the face while the lip
    // keeps its colour. The disabled lip is darkened less, which makes it look flatter.
    const std::uint32_t lip = Shade(column == 4 ? kDisabled : base, column == 4 ? -0.18f : -0.28f);
    const Field lipShape = body.Shape(sink + (pressed ? kLipPressed : kLip));
    // The pressed shadow drops 1 px instead of 2, which brings the button closer to the page.
    image.Shadow(lipShape, 0.0f, pressed ? 1.0f : 2.0f, 3.0f, 0x40000000, clip);
    image.Fill(lipShape, lip, clip);
    const Field faceShape = body.Shape(sink);
    // The rows of the moved face, so that the gradient and the gloss travel with it when it sinks.
    const float top = body.cy - body.hh + sink, bottom = body.cy + body.hh + sink;
    image.Fill(faceShape, Vertical(Shade(face, 0.16f), face, top, bottom), clip);
    if (column != 4)
        image.Fill(Intersect(Grow(faceShape, -2.0f), Above(top + (bottom - top) * 0.46f)), 0x1FFFFFFF, clip);
    // Drawn last, over the edges of the gradient and the gloss. It is half transparent, so the
    // face still tints it.
    image.Border(faceShape, 1.0f, WithAlpha(Shade(face, -0.25f), 0.55f), clip);
    // The caller must move whatever it draws on the face by this amount, as IconButton does with
    // its symbol.
    return sink;
}

// The face of a sheet cell of w by h: 5 px in from the sides, 4 px from the top, its centre 2 px
// above the cell's centre; the lip and shadow fill the bottom.
Body CellBody(int column, int w, int h, float radius) {
    // Measured in the whole sheet. Column 1 of a 240 by 56 button has its centre at x = 240 + 120
    // = 360 and y = 26, with half sizes 115 and 22. The face then covers x 245 to 475 and y 4 to
    // 48, which leaves 8 rows for the lip and the shadow.
    const float cx = static_cast<float>(column * w) + static_cast<float>(w) / 2.0f;
    return {cx, static_cast<float>(h) / 2.0f - 2.0f, static_cast<float>(w) / 2.0f - 5.0f,
            static_cast<float>(h) / 2.0f - 6.0f, radius};
}

// Limits drawing to one column. Without it the blurred shadow of one state could spill into the
// next and show up as a smudge when that frame is cut out.
Clip ColumnClip(int column, int w, int h) {
    return {column * w, 0, column * w + w, h};
}

// Builds a sheet of five states side by side, in the column order of FaceColour. The text is not
// part of the picture.
Image TextButton(int w, int h, std::uint32_t colour) {
    Image image(5 * w, h);
    for (int column = 0; column < 5; ++column)
        DrawBody(image, CellBody(column, w, h, 8.0f), colour, column, ColumnClip(column, w, h));
    // The width of the result is five times w, so a 240-pixel button gives a 1200-pixel sheet.
    return image;
}

// ---- Icon symbols, drawn white on a disc about 45 px across ------------------------------------

using Symbol = Field (*)(float cx, float cy);

// Like the other symbols, returns a field that is negative inside the shape. Coordinates are sheet
// pixels with y growing downward, and the caller picks the centre, so the same function serves the
// symbol and its shade.
Field CloseSymbol(float cx, float cy) {
    return Union(Stroke(cx - 8, cy - 8, cx + 8, cy + 8, 5.0f), Stroke(cx + 8, cy - 8, cx - 8, cy + 8, 5.0f));
}

// The tip lies 5 px left of the centre and the arms end 3.5 px right of it. NextSymbol is its
// mirror image, so change both together.
Field PrevSymbol(float cx, float cy) {
    return Polyline({{cx + 3.5f, cy - 9}, {cx - 5, cy}, {cx + 3.5f, cy + 9}}, 5.0f);
}

Field NextSymbol(float cx, float cy) {
    return Polyline({{cx - 3.5f, cy - 9}, {cx + 5, cy}, {cx - 3.5f, cy + 9}}, 5.0f);
}

Field BackSymbol(float cx, float cy) {
    // A return arrow: along the top to the left, the tail turning down and back on the right.
    const Field top = Stroke(cx - 9, cy - 4, cx + 3, cy - 4, 4.5f);
    // The half circle has its centre at cy + 2.5 and radius 6.5, so it meets the top stroke at cy
    // - 4 and the bottom one at cy + 9. The second field is negative to the right of cx + 3 and
    // cuts the left half of the ring away. Moving a stroke means moving this ring too.
    const Field turn =
        Intersect(Ring(cx + 3, cy + 2.5f, 6.5f, 4.5f), [cx](float x, float) { return cx + 3 - x; });
    const Field bottom = Stroke(cx + 3, cy + 9, cx - 3, cy + 9, 4.5f);
    const Field head = Polyline({{cx - 3.5f, cy - 10.5f}, {cx - 10, cy - 4}, {cx - 3.5f, cy + 2.5f}}, 4.5f);
    return Union(Union(top, turn), Union(bottom, head));
}

Field PlaySymbol(float cx, float cy) {
    // The corners average to x = cx, as (-5 - 5 + 10) / 3 is 0. The triangle therefore looks
    // centred although it reaches 10 px to the right and only 5 to the left.
    return Grow(Polygon({{cx - 5, cy - 9}, {cx - 5, cy + 9}, {cx + 10, cy}}), 1.8f);
}

Field PauseSymbol(float cx, float cy) {
    // The bars are 6 px wide with their centres 10 px apart, which leaves a gap of 4 px.
    return Union(RoundRect(cx - 5, cy, 3, 9, 1.5f), RoundRect(cx + 5, cy, 3, 9, 1.5f));
}

// Builds a ring with an opening at the top right and sets an arrowhead on the end where the
// opening begins. The start angle appears both in the arc and in the head, and the two must stay
// the same.
Field RestartSymbol(float cx, float cy) {
    const float r = 8.5f;
    const Field arc = [cx, cy, r](float x, float y) {
        const float angle = std::atan2(y - cy, x - cx);
        // Distance to a circle line of radius 8.5, less half the stroke, so the ring is 4.4 px
        // thick.
        const float ring = std::fabs(std::hypot(x - cx, y - cy) - r) - 2.2f;
        // Open between -80 and -25 degrees (top right).
        const bool gap = angle > -80.0f * kPi / 180.0f && angle < -25.0f * kPi / 180.0f;
        // Inside the opening the value is raised to at least 1.5, which counts as outside and
        // leaves the pixel empty. Elsewhere the ring's own distance stands.
        return gap ? std::max(ring, 1.5f) : ring;
    };
    const float a = -80.0f * kPi / 180.0f;
    // The end of the arc at -80 degrees, about 1.5 px right of the centre and 8.4 px above it.
    const Point p{cx + r * std::cos(a), cy + r * std::sin(a)};
    // t runs along the circle towards growing angles, which is clockwise on screen because y
    // points down, and n points away from the centre. The head's tip lies 7 px along t, inside the
    // opening, and its base spans 5.5 px to both sides of the ring.
    const Point t{-std::sin(a), std::cos(a)}, n{std::cos(a), std::sin(a)};
    const Field head = Polygon({{p.x + t.x * 7, p.y + t.y * 7},
                                {p.x + n.x * 5.5f, p.y + n.y * 5.5f},
                                {p.x - n.x * 5.5f, p.y - n.y * 5.5f}});
    return Union(arc, head);
}

Field HomeSymbol(float cx, float cy) {
    const Field roof = Polyline({{cx - 12, cy - 1}, {cx, cy - 11}, {cx + 12, cy - 1}}, 4.0f);
    // The door is cut from the walls. It reaches down to cy + 12.5 while the walls end at cy +
    // 11.5, so the opening runs through the bottom edge and leaves no sill.
    const Field walls =
        Subtract(RoundRect(cx, cy + 4.5f, 8, 7, 1.5f), RoundRect(cx, cy + 8, 2.5f, 4.5f, 1.0f));
    return Union(roof, walls);
}

// Joins nine cells, 9 px apart, into one field.
Field LevelsSymbol(float cx, float cy) {
    // A 3 by 3 grid: an X of filled cells, the others hollow, like a solved board.
    Field all = [](float, float) { return 1e9f; };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float x = cx + static_cast<float>(col - 1) * 9.0f,
                        y = cy + static_cast<float>(row - 1) * 9.0f;
            const Field cell = RoundRect(x, y, 3.6f, 3.6f, 1.2f);
            // An even sum of row and column picks the four corners and the middle, five filled
            // cells. The hollow ones are shrunk by 0.75, half their line width, before they are
            // outlined, to keep their size close to that of the filled ones.
            all = Union(all, (row + col) % 2 == 0 ? cell : Outline(Grow(cell, -0.75f), 1.5f));
        }
    return all;
}

Field PacksSymbol(float cx, float cy) {
    const Field back = Outline(RoundRect(cx + 3.5f, cy - 3.5f, 8.5f, 6.5f, 2.0f), 2.4f);
    const Field front = RoundRect(cx - 2.5f, cy + 3, 9.5f, 7.0f, 2.0f);
    // The front card grown by 2 px is cut out of the card behind it. Both are drawn in one colour,
    // so without this gap they would merge into a single blot.
    const Field clearance = Grow(front, 2.0f);
    return Union(Subtract(back, clearance), front);
}

Field TutorialSymbol(float cx, float cy) {
    // The two pages mirror each other about cx. Their inner edges are 3 px apart, and growing both
    // by 1 px leaves a spine 1 px wide.
    const Field left =
        Grow(Polygon({{cx - 1.5f, cy - 6}, {cx - 11, cy - 8.5f}, {cx - 11, cy + 6}, {cx - 1.5f, cy + 8.5f}}),
             1.0f);
    const Field right =
        Grow(Polygon({{cx + 1.5f, cy - 6}, {cx + 11, cy - 8.5f}, {cx + 11, cy + 6}, {cx + 1.5f, cy + 8.5f}}),
             1.0f);
    return Union(left, right);
}

Field ShopSymbol(float cx, float cy) {
    const Field basket =
        Grow(Polygon({{cx - 9, cy - 6}, {cx + 11, cy - 6}, {cx + 8, cy + 3}, {cx - 6.5f, cy + 3}}), 1.2f);
    const Field handle = Polyline({{cx - 14, cy - 10}, {cx - 10, cy - 10}, {cx - 6.5f, cy + 3}}, 3.0f);
    const Field wheels = Union(Circle(cx - 5, cy + 9, 2.6f), Circle(cx + 6, cy + 9, 2.6f));
    return Union(Union(basket, handle), wheels);
}

Field OfferwallSymbol(float cx, float cy) {
    const Field box =
        Union(RoundRect(cx, cy + 4.5f, 9, 6.5f, 1.5f), RoundRect(cx, cy - 4.5f, 11.5f, 3, 1.2f));
    const Field ribbon = RoundRect(cx, cy, 1.4f, 12, 0.0f);
    // The slit is wider than the box and would cut it in two. Taking the ribbon back out of the
    // cut in the return line leaves a bridge 2.8 px wide across the slit.
    const Field gap = Union(RoundRect(cx, cy + 4.5f, 11, 0.9f, 0.0f), ribbon);
    const Field bow = Union(Ring(cx - 4, cy - 10.5f, 3.2f, 2.4f), Ring(cx + 4, cy - 10.5f, 3.2f, 2.4f));
    return Union(Subtract(box, Subtract(gap, ribbon)), Union(bow, Stroke(cx, cy - 8, cx, cy - 8, 3.0f)));
}

Field TrophySymbol(float cx, float cy) {
    // The second field is negative below cy - 8, so the lower part of the circle remains as the
    // bowl, and the flat bar closes it at the top.
    const Field bowl = Union(Intersect(Circle(cx, cy - 7, 9.5f), [cy](float, float y) { return cy - 8 - y; }),
                             RoundRect(cx, cy - 9, 9.5f, 2.0f, 1.0f));
    // The outer halves of two rings. The inner halves are cut away so that they don't thicken the
    // sides of the bowl.
    const Field handles =
        Union(Intersect(Ring(cx - 9, cy - 5, 4, 2.4f), LeftOf(cx - 9)),
              Intersect(Ring(cx + 9, cy - 5, 4, 2.4f), [cx](float x, float) { return cx + 9 - x; }));
    const Field stem = RoundRect(cx, cy + 4, 2, 3.5f, 0.8f);
    const Field base = RoundRect(cx, cy + 9.5f, 7, 2.2f, 1.2f);
    return Union(Union(bowl, handles), Union(stem, base));
}

Field OptionsSymbol(float cx, float cy) {
    Field gear = Circle(cx, cy, 8.5f);
    // The teeth are one rectangle turned about the centre in steps of 45 degrees. It spans
    // distances 7.3 to 13.7 from the centre and the disc has radius 8.5, so the teeth overlap the
    // disc and no gap opens at their feet.
    for (int i = 0; i < 8; ++i)
        gear = Union(gear, Rotate(RoundRect(cx, cy - 10.5f, 2.8f, 3.2f, 1.0f), cx, cy,
                                  static_cast<float>(i) * kPi / 4.0f));
    return Subtract(gear, Circle(cx, cy, 4.0f));
}

// The question mark comes from the font, so it is drawn separately.
Field NoSymbol(float, float) {
    // A field that is far outside everywhere and so fills nothing. It takes the symbol's place in
    // the icon table for an entry that has a glyph.
    return [](float, float) { return 1e9f; };
}

const Font& BoldFont() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The other two font functions work the same way.
    static const Font font("DejaVuSans-Bold.ttf");
    return font;
}

const Font& BookFont() {
    static const Font font("DejaVuSans.ttf");
    return font;
}

// Draws the five states of a round button. A glyph, when given, takes precedence and the symbol is
// never called; with a null glyph the symbol must be valid.
Image IconButton(std::uint32_t colour, Symbol symbol, const char* glyph = nullptr) {
    constexpr int kSize = 56;
    Image image(5 * kSize, kSize);
    for (int column = 0; column < 5; ++column) {
        // Serves for the centre alone. The disc sets its own half sizes of 22.5, which makes it a
        // true circle.
        const Body body = CellBody(column, kSize, kSize, 24.0f);
        const Body disc{body.cx, body.cy, 22.5f, 22.5f, 22.5f};
        const Clip clip = ColumnClip(column, kSize, kSize);
        const float sink = DrawBody(image, disc, colour, column, clip);
        // The symbol sinks together with the face, so it looks printed on it.
        const float cx = disc.cx, cy = disc.cy + sink;
        const std::uint32_t ink = column == 4 ? 0xE6FFFFFF : kWhite;
        // A darker, half transparent tone of the face in this column. Drawn a little lower than
        // the white symbol, it gives the symbol a soft lower edge.
        const std::uint32_t under = WithAlpha(Shade(FaceColour(colour, column), -0.45f), 0.5f);
        if (glyph) {
            // The text calls here take no clip, so the glyph goes into a picture one column wide
            // and can't reach the neighbouring states. Inside it x is local, kSize / 2, while y
            // already includes the sink.
            Image layer(kSize, kSize);
            TextStyle style;
            style.pixels = 34.0f;
            style.colour = ink;
            style.shadow = 0.0f;
            DrawText(layer, BoldFont(), glyph, kSize / 2.0f, cy + 0.5f, style);
            Image shade(kSize, kSize);
            style.colour = under;
            DrawText(shade, BoldFont(), glyph, kSize / 2.0f, cy + 2.0f, style);
            // The shade goes down first. In the other order it would dull the white glyph.
            image.Draw(shade, column * kSize, 0);
            image.Draw(layer, column * kSize, 0);
        } else {
            image.Fill(symbol(cx, cy + 1.5f), under, clip);
            image.Fill(symbol(cx, cy), ink, clip);
        }
    }
    return image;
}

// ---- Tiles of the paged lists ---------------------------------------------------------------------

// Faint cell lines of a small board over a face, for the puzzle feel.
void FaintGrid(Image& image, const Field& face, float x0, float y0, float cell, int count,
               std::uint32_t colour, Clip clip) {
    // The callback gives each pixel a strength from 0 to 1, and the colour's own low alpha keeps
    // the lines faint.
    image.Cover(
        [&](float x, float y) {
            // Leaves out pixels outside the face and those within about 3 px of its edge, so that
            // the lines don't run into the rim or the rounded corners.
            if (Cover(face(x, y) + 3.0f) <= 0.0f) return 0.0f;
            // std::fmod keeps the sign of its first argument, so eight cells are added to keep it
            // positive a little left of and above the grid. With 16-pixel cells, 16.5 px from the
            // start becomes 144.5 and then 0.5.
            const float gx = std::fmod(x - x0 + cell * 8, cell), gy = std::fmod(y - y0 + cell * 8, cell);
            // Distance to the nearest line in either direction, counted from both sides of the
            // cell. A distance of 0.5 gives strength 0.5, and from 1 px on there is nothing.
            const float line = std::min(std::min(gx, cell - gx), std::min(gy, cell - gy));
            const bool inside = x > x0 && y > y0 && x < x0 + cell * static_cast<float>(count) &&
                                y < y0 + cell * static_cast<float>(count);
            return inside ? std::clamp(1.0f - line, 0.0f, 1.0f) : 0.0f;
        },
        colour, clip);
}

Image LevelTile(std::uint32_t tint) {
    constexpr int kSize = 96;
    Image image(5 * kSize, kSize);
    for (int column = 0; column < 5; ++column) {
        // The 96-pixel cell gives a face 86 by 84 px. The five 16-pixel cells of the faint grid
        // are 80 px wide and so fit inside it with a small margin.
        const Body body = CellBody(column, kSize, kSize, 14.0f);
        const Clip clip = ColumnClip(column, kSize, kSize);
        const bool locked = column == 4;
        // The tint stays weak, 5 percent at rest and 10 in columns 1 and 3, so that the tile still
        // looks like paper. The locked tile ignores it and looks the same in both tints.
        const std::uint32_t face =
            locked ? 0xFFD6D3CD : Mix(kPaper, tint, column == 1 || column == 3 ? 0.10f : 0.05f);
        // The body is built by hand instead of through DrawBody because paper needs other colours,
        // but sink and lip follow the same rule, so the tile's foot stays still when pressed.
        const float sink = column == 2 ? kSink : 0.0f;
        const Field lip = body.Shape(sink + (column == 2 ? kLipPressed : kLip));
        image.Shadow(lip, 0, column == 2 ? 1.0f : 2.5f, 3.5f, 0x45000000, clip);
        image.Fill(lip, locked ? 0xFFB3AFA7 : Mix(kPaperDeep, tint, 0.35f), clip);
        const Field shape = body.Shape(sink);
        const float top = body.cy - body.hh + sink, bottom = body.cy + body.hh + sink;
        image.Fill(shape, Vertical(Shade(face, 0.5f), column == 2 ? Shade(face, -0.04f) : face, top, bottom),
                   clip);
        // Starts from the moved top, so the grid sinks with the face.
        FaintGrid(image, shape, body.cx - 40.0f, top + 2.0f, 16.0f, 5,
                  locked ? 0x0F000000 : WithAlpha(tint, 0.07f), clip);
        const float rim = column == 1 || column == 3 ? 3.0f : 2.0f;
        // The rim carries the state most clearly: 2 px and three quarters opaque at rest, 3 px and
        // fully opaque in columns 1 and 3.
        image.Border(shape, rim, locked ? 0xFFBDB8AF : WithAlpha(tint, column == 0 ? 0.75f : 1.0f), clip);
    }
    return image;
}

Image PackTile() {
    constexpr int kW = 220, kH = 160;
    Image image(5 * kW, kH);
    // The body stays plain: each pack lays its own thumbnail over the left of it.
    for (int column = 0; column < 5; ++column) {
        const Body body = CellBody(column, kW, kH, 14.0f);
        const Clip clip = ColumnClip(column, kW, kH);
        const bool locked = column == 4;
        const float sink = column == 2 ? kSink : 0.0f;
        const Field lip = body.Shape(sink + (column == 2 ? kLipPressed : kLip));
        image.Shadow(lip, 0, column == 2 ? 1.0f : 3.0f, 4.0f, 0x45000000, clip);
        image.Fill(lip, locked ? 0xFFB3AFA7 : kPaperDeep, clip);
        const Field shape = body.Shape(sink);
        // For the 160-pixel cell the resting face runs from row 4 to row 152, so the name band
        // below ends at row 48. Text placed on the band depends on this height.
        const float top = body.cy - body.hh + sink, bottom = body.cy + body.hh + sink;
        const std::uint32_t face =
            locked ? 0xFFDAD6CF : (column == 1 || column == 3 ? Shade(kPaper, 0.4f) : kPaper);
        image.Fill(shape, Vertical(Shade(face, 0.5f), face, top, bottom), clip);
        // The name band along the top.
        const std::uint32_t band = locked ? 0xFFA4A9B0 : FaceColour(kAccent, column == 3 ? 1 : column);
        // Cut from the face's own shape, so the band follows the rounded top corners.
        const Field bandShape = Intersect(shape, Above(top + 44.0f));
        image.Fill(bandShape, Vertical(Shade(band, 0.15f), band, top, top + 44.0f), clip);
        // A faint dark line along the lower edge of the band, cut to the face so that it doesn't
        // cross the sides.
        image.Fill(
            Intersect(Intersect(shape, Above(top + 46.0f)), Grow(Outline(Above(top + 44.0f), 2.0f), 0.0f)),
            0x22000000, clip);
        // Comes after the band so that the rim stays whole around the top.
        image.Border(shape, column == 1 || column == 3 ? 3.0f : 1.5f,
                     locked ? 0xFFBDB8AF : (column == 1 || column == 3 ? kAccent : kRim), clip);
    }
    return image;
}

Image ActiveRing(int w, int h, float hw, float hh, float radius) {
    Image image(w, h);
    // The ring fits around a tile when both pictures share a centre. The level ring has half sizes
    // 47 and 46 against the tile's 43 and 42, the pack ring 109 and 78 against 105 and 74, which
    // is 4 px more on every side. The 2 px shift upward matches CellBody.
    const Field ring =
        RoundRect(static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f - 2.0f, hw, hh, radius);
    image.Shadow(Outline(ring, 3.0f), 0, 0, 5.0f, WithAlpha(kGold, 0.8f));
    image.Fill(Outline(ring, 4.0f), Shade(kGold, 0.1f));
    image.Fill(Outline(Grow(ring, 0.6f), 1.0f), 0x66FFFFFF);
    return image;
}

// ---- Check box, switch, sliders and bars ----------------------------------------------------------

Image Checkbox() {
    constexpr int kSize = 48;
    constexpr float kBoxY = 22.0f;  // the box stands 2 px above the cell's centre
    Image image(5 * kSize, kSize);
    // The columns differ from the button sheets: column 3 holds the check mark without a box. The
    // others are at rest, hovered, pressed and disabled.
    for (int column = 0; column < 5; ++column) {
        const Clip clip = ColumnClip(column, kSize, kSize);
        const float cx = static_cast<float>(column * kSize) + 24.0f;
        if (column == 3) {
            // The check mark alone, drawn over the box.
            const std::vector<Point> mark = {{cx - 10, kBoxY + 1}, {cx - 3, kBoxY + 8}, {cx + 11, kBoxY - 9}};
            // A 9 px white stroke under a 6 px green one leaves a white edge of 1.5 px, which
            // separates the mark from the rim of the box.
            image.Fill(Polyline(mark, 9.0f), 0xFFFFFFFF, clip);
            image.Fill(Polyline(mark, 6.0f), kSuccess, clip);
            // Skips the box, so the rest of this cell stays transparent and the mark can lie over
            // whichever box state is shown.
            continue;
        }
        const bool pressed = column == 2;
        const float sink = pressed ? 1.5f : 0.0f;
        const Field box = RoundRect(cx, kBoxY + sink, 17.0f, 17.0f, 8.0f);
        image.Shadow(box, 0, pressed ? 1.0f : 2.5f, 3.0f, 0x40000000, clip);
        const std::uint32_t face = column == 4 ? 0xFFE6E4E0 : (pressed ? 0xFFE3EEF9 : kWhite);
        // The gradient spans rows 5 to 39, the box at rest: 22 minus and plus 17.
        image.Fill(box, Vertical(face, Shade(face, -0.04f), 5.0f, 39.0f), clip);
        image.InnerGlow(box, 5.0f, 0x14000000, clip);
        const std::uint32_t rim = column == 4 ? 0xFFC4C0B9 : (column == 0 ? 0xFF8C96A2 : kAccent);
        image.Border(box, column == 1 ? 3.0f : 2.2f, rim, clip);
    }
    return image;
}

Image SwitchTrack() {
    Image image(104, 48);
    // Covers x 5 to 99 and y 5 to 41. The ends are full half circles of radius 18, the radius main
    // also gives the switch knob.
    const Field track = RoundRect(52, 23, 47, 18, 18);
    image.Shadow(track, 0, 2, 3, 0x38000000);
    image.Fill(Intersect(track, LeftOf(52)), Vertical(0xFFC9CED4, 0xFFB5BBC3, 5, 41));
    // This field is negative to the right of x = 52 and so keeps the right half. The two halves
    // share that edge, which leaves no gap between grey and green.
    image.Fill(Intersect(track, [](float x, float) { return 52 - x; }),
               Vertical(Shade(kSuccess, 0.1f), kSuccess, 5, 41));
    image.InnerGlow(track, 5.0f, 0x22000000);
    // Both signs are painted, the cross on the grey half and the check mark on the green one. The
    // knob is a picture of its own.
    image.Fill(Union(Stroke(19, 17, 31, 29, 3.5f), Stroke(31, 17, 19, 29, 3.5f)), 0xFFFFFFFF);
    image.Fill(Polyline({{70, 23}, {76, 29}, {87, 17}}, 4.0f), 0xFFFFFFFF);
    return image;
}

Image Knob(int size, float radius, std::uint32_t ring) {
    Image image(size, size);
    const float c = static_cast<float>(size) / 2.0f;
    // The disc sits 1 px above the middle of the picture, which leaves more room below it for the
    // shadow.
    image.Shadow(Circle(c, c - 1, radius), 0, 2, 3.5f, 0x50000000);
    image.Fill(Circle(c, c - 1, radius), Vertical(kWhite, 0xFFE9E6E0, c - radius, c + radius));
    // Zero means no ring. The ring's line lies 4 px inside the edge, so the slider knob of radius
    // 15 gets one of radius 11.
    if (ring != 0) image.Fill(Ring(c, c - 1, radius - 4.0f, 4.0f), ring);
    image.Border(Circle(c, c - 1, radius), 1.0f, 0x33000000);
    return image;
}

// Two halves of w by h: the empty bar on the left, the full one on the right.
Image Bar(int w, int h, float thickness, std::uint32_t fill) {
    Image image(2 * w, h);
    // Leaves 6 px free at both ends of a half. A 320-pixel bar is drawn from x 6 to 314, and code
    // that maps a value to a position has to allow for these ends.
    const float cy = static_cast<float>(h) / 2.0f, hw = static_cast<float>(w) / 2.0f - 6.0f;
    for (int half = 0; half < 2; ++half) {
        const Clip clip{half * w, 0, half * w + w, h};
        const float cx = static_cast<float>(half * w) + static_cast<float>(w) / 2.0f;
        // Half the thickness serves as half height and as radius, so the bar ends in half circles.
        const Field bar = RoundRect(cx, cy, hw, thickness / 2.0f, thickness / 2.0f);
        // This shadow is white: it puts a light line under the bar and makes it look set into the
        // panel.
        image.Shadow(bar, 0, 1, 1.5f, 0x30FFFFFF, clip);
        if (half == 0) {
            image.Fill(bar, Vertical(0xFFD6CDBE, kPaperDeep, cy - thickness / 2, cy + thickness / 2), clip);
            image.InnerGlow(bar, thickness * 0.45f, 0x33000000, clip);
        } else {
            image.Fill(
                bar,
                Vertical(Shade(fill, 0.22f), Shade(fill, -0.08f), cy - thickness / 2, cy + thickness / 2),
                clip);
            image.Fill(Intersect(Grow(bar, -2.0f), Above(cy - thickness * 0.05f)), 0x33FFFFFF, clip);
            image.Border(bar, 1.0f, WithAlpha(Shade(fill, -0.3f), 0.6f), clip);
        }
    }
    return image;
}

Image PageDots() {
    // Two cells of 24 px: a large accent dot with a white rim on the left, a smaller pale one on
    // the right. Both are centred in their cells, so exchanging them doesn't shift the row.
    Image image(48, 24);
    image.Shadow(Circle(12, 12, 7.5f), 0, 1, 2, 0x40000000);
    image.Fill(Circle(12, 12, 7.5f), Vertical(Shade(kAccent, 0.2f), kAccent, 4, 20));
    image.Border(Circle(12, 12, 7.5f), 1.5f, kWhite);
    image.Shadow(Circle(36, 12, 5.0f), 0, 1, 2, 0x30000000);
    image.Fill(Circle(36, 12, 5.0f), 0xE6FFFFFF);
    image.Border(Circle(36, 12, 5.0f), 1.2f, 0xFFB8B0A4);
    return image;
}

// ---- Panels --------------------------------------------------------------------------------------

constexpr int kCorner = 28;        // corner width and top-row height
// Must hold the bottom margin and the corner radius, 20 + 12 = 32 px. The sides need 14 + 12 = 26
// and the top 12 + 12 = 24, which fit in the 28 px of kCorner. Enlarge these sizes when the
// margins or the radius grow, or the rounding will run into the repeating pieces.
constexpr int kCornerBottom = 36;  // bottom-row height
constexpr int kEdge = 4;           // repeating edges and centre
constexpr int kSideMargin = 14;    // from the pieces' outer edges to the visible body
constexpr int kTopMargin = 12;
// Larger than the other two because the shadow falls downward and needs the room.
constexpr int kBottomMargin = 20;

// Draws a whole minimum-size panel, then cuts it into the nine pieces.
bool NinePanel(const std::filesystem::path& folder, const std::string& name, std::uint32_t body,
               std::uint32_t rim, bool gloss) {
    // The smallest panel is 60 by 68 px, and its body covers x 14 to 46 and y 12 to 48. The middle
    // slices, 28 to 32 both ways, lie between the rounded corners.
    const int w = 2 * kCorner + kEdge, h = kCorner + kEdge + kCornerBottom;
    Image whole(w, h);
    // The body's rounded corners (and its shadow's) end inside the corner pieces, so the edges
    // are straight and repeat without a seam.
    const float side = static_cast<float>(kSideMargin), top = static_cast<float>(kTopMargin);
    // Takes the left and top edge with width and height, unlike RoundRect, which takes the centre
    // and half sizes.
    const Field shape = RoundBox(side, top, static_cast<float>(w) - 2 * side,
                                 static_cast<float>(h - kTopMargin - kBottomMargin), 12.0f);
    // Two shadows: a wide soft one for depth and a tight one that marks the edge.
    whole.Shadow(shape, 0, 3, 8.0f, 0x40000000);
    whole.Shadow(shape, 0, 1, 1.5f, 0x22000000);
    whole.Fill(shape, body);
    if (gloss)
        whole.Fill(Intersect(Grow(shape, -1.5f), Above(top + 10)),
                   Vertical(0x40FFFFFF, 0x00FFFFFF, top, top + 10));
    whole.Border(shape, 1.5f, rim);
    // Cut positions, one more than there are pieces, so that piece i runs from entry i to entry i
    // + 1.
    const int xs[4] = {0, kCorner, kCorner + kEdge, w};
    const int ys[4] = {0, kCorner, kCorner + kEdge, h};
    bool ok = true;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Image piece(xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // The negative offset brings the piece's top-left corner to the origin, and what falls
            // outside the small picture is left out.
            piece.Draw(whole, -xs[col], -ys[row]);
            // The combined assignment runs Save even after an earlier failure, so one bad file
            // doesn't stop the others. The names count from 1, row before column.
            ok &= Save(piece, folder,
                       name + "_" + std::to_string(row + 1) + "_" + std::to_string(col + 1) + ".png");
        }
    return ok;
}

// ---- Icons -----------------------------------------------------------------------------------------

Image StarPicture(int size, bool full) {
    Image image(size, size);
    // The measures are given for a 64-pixel star and scaled by s. For the 24-pixel star s is
    // 0.375, and the rim would shrink to 0.75 px; the lower limit holds it at 1.2 px so that it
    // stays visible.
    const float c = static_cast<float>(size) / 2.0f, s = static_cast<float>(size) / 64.0f;
    const Field star = Star(c, c + 1.5f * s, 28.0f * s, 14.0f * s, 3.5f * s);
    if (full) {
        image.Shadow(star, 0, 2.0f * s, 2.5f * s, 0x50000000);
        image.Fill(star, Vertical(Shade(kGold, 0.35f), Shade(kGold, -0.08f), c - 26 * s, c + 24 * s));
        image.Fill(Intersect(Grow(star, -4.0f * s), Above(c - 2 * s)), 0x40FFFFFF);
        image.Border(star, std::max(1.2f, 2.0f * s), Shade(kGold, -0.32f));
    } else {
        // White and faint, a light edge below that makes the empty star look pressed into the
        // panel.
        image.Shadow(star, 0, 1.0f * s, 1.5f * s, 0x30FFFFFF);
        image.Fill(star, 0x99D9D0C1);
        image.InnerGlow(star, 6.0f * s, 0x33000000);
        image.Border(star, std::max(1.2f, 2.0f * s), 0xCCA89F92);
    }
    return image;
}

Image Halves(const Image& left, const Image& right) {
    // Takes the larger height. A shorter picture stays aligned to the top, with transparent rows
    // below it.
    Image image(left.Width() + right.Width(), std::max(left.Height(), right.Height()));
    image.Draw(left, 0, 0);
    image.Draw(right, left.Width(), 0);
    return image;
}

// A heart `width` pixels wide in a square picture, drawn as the 38-pixel heart of a 48-pixel one.
Image HeartPicture(bool full, int size = 48, float width = 38.0f) {
    Image image(size, size);
    // Scales the places of the heart, its gradient and its gloss. Rim and shadow widths are not
    // scaled, so the 56-pixel badge, with k about 1.47, has the same 1.8 px rim as the small
    // heart.
    const float k = width / 38.0f;
    // The 38-pixel heart's rows run from 11 to 42 of 48, 13 above the middle of its picture.
    const float cx = static_cast<float>(size) / 2.0f, top = cx - 13.0f * k;
    // With the default sizes top is 24 - 13 = 11 and the heart is placed at y = 25. For the badge
    // top is about 12.8 and y about 33.5.
    const Field heart = Heart(cx, top + 14.0f * k, width);
    if (full) {
        image.Shadow(heart, 0, 2, 2.5f, 0x50000000);
        image.Fill(heart, Vertical(Shade(kHeart, 0.25f), Shade(kHeart, -0.1f), top - 3.0f * k, top + 31.0f * k));
        image.Fill(Intersect(Grow(heart, -4.0f * k), Circle(cx - 8.0f * k, top + 5.0f * k, 6.0f * k)), 0x59FFFFFF);
        image.Border(heart, 1.8f, Shade(kHeart, -0.35f));
    } else {
        image.Fill(heart, 0x80E8E1D6);
        image.InnerGlow(heart, 5.0f, 0x26000000);
        image.Border(heart, 2.2f, 0xE6B9A5A8);
    }
    return image;
}

Image LockPicture() {
    Image image(48, 48);
    // The upper part of a ring of radius 9. The legs below stand at 24 - 9 and 24 + 9 with the
    // same 4.5 px width, so they continue it without a step.
    const Field shackle = Intersect(Ring(24, 19, 9, 4.5f), Above(21));
    const Field legs = Union(RoundRect(15, 22, 2.25f, 4, 0), RoundRect(33, 22, 2.25f, 4, 0));
    const Field body = RoundRect(24, 31, 14, 11, 4);
    // One shadow for the joined shape. Separate shadows would add up and darken where the parts
    // overlap.
    image.Shadow(Union(body, Union(shackle, legs)), 0, 2, 2.5f, 0x50000000);
    image.Fill(Union(shackle, legs), Vertical(0xFFC9CFD6, 0xFF8E98A3, 9, 26));
    // Painted after the legs, which reach down to row 26, while the body starts at row 20 and
    // hides their ends.
    image.Fill(body, Vertical(Shade(kSteel, 0.25f), Shade(kSteel, -0.1f), 20, 42));
    image.Fill(Intersect(Grow(body, -2.5f), Above(27)), 0x26FFFFFF);
    image.Fill(Union(Circle(24, 29.5f, 3.2f), RoundRect(24, 34, 1.4f, 4, 1)), 0xFF2A323C);
    image.Border(body, 1.2f, Shade(kSteel, -0.35f));
    return image;
}

Image Flat(int w, int h, std::uint32_t colour) {
    Image image(w, h);
    // The field is far inside everywhere, so every pixel gets the full colour, and no soft edge
    // appears when the picture is stretched.
    image.Fill([](float, float) { return -1e9f; }, colour);
    return image;
}

Image EditBox() {
    Image image(360, 52);
    const Field field = RoundRect(180, 25, 177, 23, 10);
    image.Shadow(field, 0, 1.5f, 1.5f, 0x40FFFFFF);
    image.Fill(field, kWhite);
    // The glow belongs to the outline moved down by 1.5 px, so it is stronger along the top edge
    // and the box looks sunk in.
    image.InnerGlow(Move(field, 0, 1.5f), 6.0f, 0x1E000000);
    image.Border(field, 1.6f, 0xFFBFB6A6);
    return image;
}

Image ListPanel() {
    Image image(400, 240);
    const Field field = RoundRect(200, 120, 198, 118, 12);
    image.Fill(field, kWhite);
    // Lines at y 48, 96, 144 and 192 divide the panel into five rows of 48 px, the height of
    // ListRow. Change both together.
    for (int row = 1; row < 5; ++row)
        image.Fill(Intersect(Grow(field, -10.0f), Outline(Above(static_cast<float>(row * 48)), 1.0f)),
                   0xFFEDE6DA);
    image.InnerGlow(Move(field, 0, 1.5f), 6.0f, 0x1A000000);
    image.Border(field, 1.6f, 0xFFC9C0B0);
    return image;
}

Image ListRow() {
    Image image(400, 48);
    const Field row = RoundRect(200, 24, 192, 20, 9);
    // About half transparent, so the panel behind the row shows through.
    image.Fill(row, Vertical(WithAlpha(Shade(kAccent, 0.55f), 0.55f), WithAlpha(Shade(kAccent, 0.35f), 0.55f),
                             4, 44));
    image.Border(row, 1.6f, WithAlpha(kAccent, 0.85f));
    return image;
}

// ---- Backgrounds, logo and splashes ------------------------------------------------------------

// A small deterministic generator, so the pictures come out the same every run.
struct Random {
    // Holds the seed at first and moves on with every number. The pictures depend on the order of
    // the calls, so an extra call changes whatever is drawn after it.
    std::uint32_t state;
    float Next() {
        // Unsigned arithmetic wraps around at 32 bits by definition, which this generator relies
        // on.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, since the low bits of such a generator repeat quickly. A float
        // holds 24 bits exactly, so the largest result is 16777215 / 16777216, still below 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

Clip Around(float cx, float cy, float reach) {
    // The casts drop the fraction, and the extra 2 px on the far sides make up for it. A centre of
    // 20.7 with a reach of 10 gives 10 to 32.
    return {static_cast<int>(cx - reach), static_cast<int>(cy - reach), static_cast<int>(cx + reach) + 2,
            static_cast<int>(cy + reach) + 2};
}

Image Sky() {
    Image image(1024, 768);
    image.Fill([](float, float) { return -1e9f; }, Vertical(kSkyTop, kSkyBottom, 0, 768));
    return image;
}

// Soft light from above and gentle hills along the bottom.
void Landscape(Image& image, float glowX) {
    image.Cover(
        [&](float x, float y) {
            // The centre of the light lies 120 px above the picture, and the factor 1.2 flattens
            // its circle. Directly below it, at the top row, the distance is 144 and the strength
            // about 0.37; from 520 on there is none.
            return 0.45f * (1.0f - Smoothstep(0.0f, 520.0f, std::hypot(x - glowX, (y + 120.0f) * 1.2f)));
        },
        kWhite);
    const std::uint32_t far = Mix(kSkyBottom, 0xFF7FB8A0, 0.35f), near = Mix(kSkyBottom, 0xFF6FAF8A, 0.55f);
    // Ridge height minus y is negative below the ridge, so everything under the curve is filled.
    // The two waves add up to at most 42 px, so the ridge never rises above row 598 and the clip
    // from row 560 doesn't cut it.
    image.Fill(
        [](float x, float y) {
            return 640.0f + 28.0f * std::sin(x * 0.0068f + 0.8f) + 14.0f * std::sin(x * 0.017f) - y;
        },
        WithAlpha(far, 0.55f), {0, 560, 1024, 768});
    // The nearer hill is drawn over the farther one. Its ridge stays below row 658, inside the
    // clip from row 620.
    image.Fill(
        [](float x, float y) {
            return 690.0f + 22.0f * std::sin(x * 0.0052f + 2.4f) + 10.0f * std::sin(x * 0.013f + 1.0f) - y;
        },
        Vertical(WithAlpha(near, 0.8f), near, 660, 768), {0, 620, 1024, 768});
}

// Floating cells: filled squares, hollow squares and crosses, faint.
void FloatingCells(Image& image, std::uint32_t seed, int count, float alpha, float keepOutX, float keepOutY,
                   float keepOutW, float keepOutH) {
    Random random{seed};
    for (int i = 0; i < count; ++i) {
        // The cells stay above row 600, so the lower edge of the picture keeps the plain hills.
        const float x = random.Range(20, 1004), y = random.Range(20, 600), size = random.Range(10, 30);
        const float turn = random.Range(-0.35f, 0.35f);
        // The random number is below 1, so the result is 0, 1 or 2: filled, hollow or cross.
        const int kind = static_cast<int>(random.Next() * 3.0f);
        const float a = alpha * random.Range(0.5f, 1.0f);
        // Tested after the six random numbers of this cell have been drawn. Changing the free area
        // therefore removes or brings back cells without moving the others. The test looks at the
        // centre, so a cell near the border may still reach in.
        if (x > keepOutX && x < keepOutX + keepOutW && y > keepOutY && y < keepOutY + keepOutH) continue;
        // A turned square reaches about 0.71 of its size from the centre, so 1.2 leaves room for
        // the soft edge and saves going over the whole picture for each cell.
        const Clip clip = Around(x, y, size * 1.2f);
        const Field cell = Rotate(RoundRect(x, y, size / 2, size / 2, size * 0.18f), x, y, turn);
        if (kind == 0) {
            image.Fill(cell, WithAlpha(kWhite, a), clip);
        } else if (kind == 1) {
            image.Fill(Outline(Grow(cell, -1.5f), 3.0f), WithAlpha(kWhite, a), clip);
        } else {
            const float h = size * 0.35f;
            image.Fill(Rotate(Union(Stroke(x - h, y - h, x + h, y + h, 3.5f),
                                    Stroke(x + h, y - h, x - h, y + h, 3.5f)),
                              x, y, turn),
                       WithAlpha(kWhite, a), clip);
        }
    }
}

Image MenuBack() {
    Image image = Sky();
    Landscape(image, 260.0f);
    // The free area starts at x = 2000, beyond the last possible cell, and has no size, so no cell
    // is left out.
    FloatingCells(image, 7u, 46, 0.22f, 2000, 0, 0, 0);
    return image;
}

const Font& CondensedFont() {
    static const Font font("DejaVuSansCondensed-Bold.ttf");
    return font;
}

// A paper card with a small board on it: clue numbers, filled cells and crosses. Drawn upright,
// then laid turned on the picture.
void BoardCard(Image& image, float cx, float cy, float cell, float turn,
               const std::vector<std::string>& picture, float opacity) {
    // Serves as row and column count alike, so the picture must be square: each string needs at
    // least as many characters as there are strings.
    const int n = static_cast<int>(picture.size());
    // The runs of filled cells of each row and column: the clues.
    auto runs = [&](bool column, int index) {
        // Any mark other than '#' ends a run, so ".#x#." gives 1 and 1. An empty line gives an
        // empty list, and no number is written for it.
        std::vector<int> out;
        int run = 0;
        for (int i = 0; i < n; ++i) {
            const char mark = column ? picture[static_cast<std::size_t>(i)][static_cast<std::size_t>(index)]
                                     : picture[static_cast<std::size_t>(index)][static_cast<std::size_t>(i)];
            if (mark == '#') {
                ++run;
            } else if (run) {
                out.push_back(run);
                run = 0;
            }
        }
        // A run that touches the end of the line has no mark after it to close it. Without this
        // step "#####" would give no clue at all.
        if (run) out.push_back(run);
        return out;
    };
    // The longest clue list sets the depth of both strips, so the card stays square. It starts at
    // 1, which keeps a strip even for an empty board.
    std::size_t deepest = 1;
    for (int i = 0; i < n; ++i) deepest = std::max({deepest, runs(true, i).size(), runs(false, i).size()});
    // For the house, with cells of 30 px and two clues at most, this is 30 * (1.1 + 0.35) = 43.5
    // px.
    const float clue = cell * (0.55f * static_cast<float>(deepest) + 0.35f);
    // The pad is transparent space around the card for its shadow, which drops 10 px and is
    // blurred. The house card is 150 + 43.5 + 27 = 220.5 px wide and its picture 300.
    const float board = cell * static_cast<float>(n), margin = cell * 0.45f, pad = 40.0f;
    const float w = board + clue + 2 * margin, h = w;
    Image card(static_cast<int>(w + 2 * pad), static_cast<int>(h + 2 * pad));
    const float left = pad, top = pad;
    const float gx = left + margin + clue, gy = top + margin + clue;
    const Field paper = RoundBox(left, top, w, h, 14.0f);
    card.Shadow(Move(paper, 0, 10), 0, 0, 16.0f, 0x40000000);
    card.Fill(paper, Vertical(Shade(kPaper, 0.4f), kPaper, top, top + h));
    card.Border(paper, 1.5f, kRim);
    card.Cover(
        [=](float x, float y) {
            const float u = x - gx, v = y - gy;
            if (u < 0 || v < 0 || u > board || v > board) return 0.0f;
            // std::remainder gives the signed distance to the nearest multiple of the cell: 29 px
            // with cells of 30 gives -1. That is the distance to the nearest line from either
            // side.
            const float lu = std::fabs(std::remainder(u, cell)), lv = std::fabs(std::remainder(v, cell));
            return Cover(std::min(lu, lv) - 0.6f);
        },
        0xFFD8CFBF);
    card.Fill(Outline(RoundBox(gx, gy, board, board, 2.0f), 2.5f), 0xFF9E958A);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            const float x = gx + cell * (static_cast<float>(col) + 0.5f),
                        y = gy + cell * (static_cast<float>(row) + 0.5f);
            const char mark = picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            const float r = cell * 0.2f;
            // The card shows 'x' as a cross, and any other mark leaves the cell as bare paper.
            if (mark == '#')
                card.Fill(RoundRect(x, y, cell / 2 - 2.0f, cell / 2 - 2.0f, 3.0f), kInk);
            else if (mark == 'x')
                card.Fill(
                    Union(Stroke(x - r, y - r, x + r, y + r, 2.5f), Stroke(x + r, y - r, x - r, y + r, 2.5f)),
                    kCrossGrey);
        }
    TextStyle number;
    number.pixels = cell * 0.62f;
    number.colour = kInk;
    for (int index = 0; index < n; ++index) {
        const std::vector<int> down = runs(true, index), across = runs(false, index);
        // The last clue stands nearest to the board, 0.4 cells away, and earlier ones step outward
        // by 0.55. With cells of 30 px, two clues lie 12 and 28.5 px from the edge, so short lists
        // line up against the board.
        for (std::size_t k = 0; k < down.size(); ++k)
            DrawText(card, CondensedFont(), std::to_string(down[k]),
                     gx + cell * (static_cast<float>(index) + 0.5f),
                     gy - cell * (0.4f + 0.55f * static_cast<float>(down.size() - 1 - k)), number);
        for (std::size_t k = 0; k < across.size(); ++k)
            DrawText(card, CondensedFont(), std::to_string(across[k]),
                     gx - cell * (0.4f + 0.55f * static_cast<float>(across.size() - 1 - k)),
                     gy + cell * (static_cast<float>(index) + 0.5f), number);
    }
    image.DrawTurned(card, cx, cy, turn, opacity);
}

Image TitleBack() {
    Image image = Sky();
    Landscape(image, 512.0f);
    // Keeps x 250 to 774 free, centred on 512, from row 60 down. This leaves the middle of the
    // picture quiet.
    FloatingCells(image, 11u, 40, 0.25f, 250, 60, 524, 560);
    BoardCard(image, 895, 530, 30.0f, 0.14f, {"..#..", ".###.", "#####", ".#x#.", ".#x#."},
              0.96f);  // a little house
    BoardCard(image, 118, 470, 26.0f, -0.18f, {".#.#.", "#####", "#####", ".###.", "..#.."},
              0.92f);  // a heart
    return image;
}

Image LoadingBack() {
    Image image = Sky();
    // Graph paper, strongest at the edges.
    image.Cover(
        [](float x, float y) {
            // Both sets of lines are counted from the same origin, x = 0 and y = 64, and 160 is
            // five times 32, so each strong line falls on a weak one.
            const float major =
                std::min(std::fabs(std::remainder(x, 160.0f)), std::fabs(std::remainder(y - 64.0f, 160.0f)));
            const float minor =
                std::min(std::fabs(std::remainder(x, 32.0f)), std::fabs(std::remainder(y - 64.0f, 32.0f)));
            const float edge = Smoothstep(220.0f, 520.0f, std::hypot((x - 512.0f) * 0.8f, y - 384.0f));
            // The lines fade out between rows 560 and 660, where the hills begin.
            const float ground = 1.0f - Smoothstep(560.0f, 660.0f, y);
            return (0.55f * Cover(major - 0.9f) + 0.25f * Cover(minor - 0.5f)) * (0.35f + 0.65f * edge) *
                   ground;
        },
        0x59FFFFFF);
    // Comes after the lines, so the hills cover what is left of them.
    Landscape(image, 512.0f);
    FloatingCells(image, 23u, 30, 0.22f, 200, 120, 624, 560);
    return image;
}

// The game's mark: a small board whose filled cells draw an N.
void GridMark(Image& image, float cx, float cy, float size, float turn) {
    static const char* const kN[5] = {"#...#", "##..#", "#.#.#", "#..##", "#...#"};
    // Five cells fill 5 of 5.6 parts, which leaves a border of 0.3 cells on each side. At size 156
    // a cell is about 27.9 px.
    const float cell = size / 5.6f;
    const Field card = Rotate(RoundRect(cx, cy, size / 2, size / 2, size * 0.12f), cx, cy, turn);
    const Clip clip = Around(cx, cy, size);
    image.Shadow(Move(card, 0, size * 0.04f), 0, 0, size * 0.07f, 0x4D000000, clip);
    image.Fill(card, Vertical(kWhite, kPaper, cy - size / 2, cy + size / 2), clip);
    image.Border(card, std::max(1.5f, size * 0.012f), kRim, clip);
    const float origin = -cell * 2.5f;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            const float x = cx + origin + cell * (static_cast<float>(col) + 0.5f);
            const float y = cy + origin + cell * (static_cast<float>(row) + 0.5f);
            const bool filled = kN[row][col] == '#';
            // The squares are placed as if upright and then turned about the centre of the mark,
            // not about their own, so they keep their places on the turned card.
            const Field square =
                Rotate(RoundRect(x, y, cell * 0.42f, cell * 0.42f, cell * 0.14f), cx, cy, turn);
            if (filled) {
                image.Fill(
                    square,
                    Vertical(Shade(kAccent, 0.15f), Shade(kAccent, -0.15f), y - cell / 2, y + cell / 2),
                    clip);
            } else {
                image.Fill(square, 0xFFEAE3D6, clip);
            }
        }
    // One cell in gold, the cell being solved.
    const float x = cx + origin + cell * 3.5f, y = cy + origin + cell * 0.5f;
    image.Fill(
        Rotate(Outline(RoundRect(x, y, cell * 0.47f, cell * 0.47f, cell * 0.16f), cell * 0.1f), cx, cy, turn),
        kGold, clip);
}

Image Logo() {
    Image image(560, 220);
    GridMark(image, 100, 110, 156, -0.08f);
    // The word as a sticker: an accent fill, a white band and a thin ink edge with a soft shadow.
    const std::string word = "Nonogram";
    TextStyle edge;
    edge.pixels = 96.0f;
    // Measures the word at 96 px and shrinks it in proportion if it is wider than 362 px. It is
    // never enlarged. A measured width of 450 would give about 77 px.
    edge.pixels *= std::min(1.0f, 362.0f / BoldFont().Measure(word, edge.pixels));
    edge.colour = kInk;
    edge.outline = 8.0f;
    // The outline has the colour of the letters, so this pass gives one solid ink shape with the
    // shadow behind it.
    edge.outlineColour = kInk;
    edge.shadow = 6.0f;
    edge.shadowColour = 0x59000000;
    DrawText(image, BoldFont(), word, 374, 106, edge);
    // A copy, so that the fitted size carries over and the second pass lies exactly on the first.
    TextStyle face = edge;
    face.shader = Vertical(Shade(kAccent, 0.25f), Shade(kAccent, -0.2f), 70, 140);
    // Narrower than the 8 of the ink pass, so a thin ink edge remains visible around the white
    // band.
    face.outline = 6.0f;
    face.outlineColour = kWhite;
    face.shadow = 0.0f;
    DrawText(image, BoldFont(), word, 374, 106, face);
    return image;
}

// Eight frames: a 3 by 3 board whose outer cells fill one after another around it, three at a time.
Image LoadingAnimation() {
    constexpr int kSize = 64;
    Image image(8 * kSize, kSize);
    // Column and row of the outer cells, clockwise from the top left.
    const int ring[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int frame = 0; frame < 8; ++frame) {
        const float ox = static_cast<float>(frame * kSize);
        const Clip clip{frame * kSize, 0, frame * kSize + kSize, kSize};
        const Field card = RoundRect(ox + 32, 31, 27, 27, 9);
        image.Shadow(card, 0, 2, 3, 0x40000000, clip);
        image.Fill(card, Vertical(kWhite, kPaper, 4, 58));
        image.Border(card, 1.2f, kRim, clip);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const float x = ox + 32 + static_cast<float>(col - 1) * 16.0f,
                            y = 31 + static_cast<float>(row - 1) * 16.0f;
                std::uint32_t colour = 0xFFE6DECF;
                if (row == 1 && col == 1) colour = kGold;
                for (int k = 0; k < 3; ++k) {
                    // Looks back k steps along the ring; the added 8 keeps the index from going
                    // negative. In frame 0 the cells are ring entries 0, 7 and 6, with 0, 33 and
                    // 66 percent of the resting colour mixed in, so the trail fades and the last
                    // frame leads back to the first.
                    const int* cellAt = ring[(frame + 8 - k) % 8];
                    if (cellAt[0] == col && cellAt[1] == row)
                        colour = Mix(kAccent, 0xFFE6DECF, static_cast<float>(k) * 0.33f);
                }
                image.Fill(RoundRect(x, y, 6.5f, 6.5f, 2.5f), colour, clip);
            }
    }
    return image;
}

// The studio's bird: a folded-paper kestrel in flight, facets in warm tones.
void Kestrel(Image& image, float cx, float cy, float s) {
    struct Facet {
        std::vector<Point> points;
        std::uint32_t colour;
    };
    // Turns design coordinates, with the origin at the body, into picture pixels. At scale 1.45
    // around (540, 300), the wing tip (-118, -96) lands near (369, 161).
    auto p = [&](float x, float y) { return Point{cx + x * s, cy + y * s}; };
    // Listed from back to front, since later facets cover earlier ones.
    const std::vector<Facet> facets = {
        {{p(-30, -8), p(40, -62), p(8, 6)}, Shade(kRust, 0.30f)},        // far wing
        {{p(-30, -8), p(-118, -96), p(8, 6)}, Shade(kRust, 0.12f)},      // near wing, upper
        {{p(-118, -96), p(-64, -16), p(8, 6)}, Shade(kRust, -0.10f)},    // near wing, fold
        {{p(-96, 10), p(8, 6), p(64, -14)}, kRust},                      // back
        {{p(-96, 10), p(64, -14), p(30, 30)}, Shade(kRust, -0.22f)},     // belly
        {{p(-96, 10), p(-150, -8), p(-144, 26)}, Shade(kRust, -0.05f)},  // tail
        {{p(-96, 10), p(-144, 26), p(-118, 34)}, Shade(kRust, -0.30f)},  // tail, under
        {{p(50, -12), p(88, -28), p(74, 4)}, 0xFF3C4A5C},                // head
        {{p(50, -12), p(74, 4), p(34, 14)}, 0xFF4E5C6E},                 // neck
        {{p(88, -28), p(102, -20), p(84, -14)}, kGold},                  // beak
    };
    Image bird(image.Width(), image.Height());
    // The facets are grown by 0.6 px so that neighbours overlap. Otherwise the soft edges of two
    // facets would let the background through as a pale seam.
    for (const Facet& facet : facets)
        bird.Fill(Grow(Polygon(facet.points), 0.6f), facet.colour, Around(cx, cy, 170 * s));
    bird.Fill(Circle(cx + 74 * s, cy - 16 * s, 3.2f * s), kWhite, Around(cx, cy, 170 * s));
    Image shadow(image.Width(), image.Height());
    // The facets are joined into one shape before the shadow is made, so that overlapping facets
    // don't darken it twice.
    Field all = [](float, float) { return 1e9f; };
    for (const Facet& facet : facets) all = Union(all, Polygon(facet.points));
    shadow.Shadow(all, 0, 14 * s, 12 * s, 0x2A000000, Around(cx, cy + 20 * s, 190 * s));
    // The shadow must be laid down before the bird, although the bird was drawn first in its own
    // layer.
    image.Draw(shadow, 0, 0);
    image.Draw(bird, 0, 0);
}

Image StudioSplash() {
    Image image(1024, 768);
    image.Fill([](float, float) { return -1e9f; },
               Radial(Shade(kPaper, 0.6f), Shade(kPaper, -0.06f), 512, 330, 720));
    // Set 28 px right of the middle because the tail reaches farther than the beak: from -150 to
    // 102 before scaling. The bird then covers about x 322 to 688, close to centred on 512.
    Kestrel(image, 540, 300, 1.45f);
    TextStyle name;
    name.pixels = 64.0f;
    name.colour = kInk;
    name.tracking = 2.0f;
    DrawText(image, BoldFont(), "Kestra", 512, 492, name);
    TextStyle games;
    games.pixels = 26.0f;
    games.colour = Shade(kRust, -0.1f);
    games.tracking = 14.0f;
    DrawText(image, BookFont(), "GAMES", 512, 548, games);
    image.Fill(Stroke(420, 590, 604, 590, 2.0f), WithAlpha(kCrossGrey, 0.8f), {380, 580, 650, 600});
    return image;
}

Image EngineSplash() {
    Image image(1024, 768);
    image.Fill([](float, float) { return -1e9f; }, Radial(0xFF3A4A5E, 0xFF1B232D, 512, 340, 700));
    // A faint grid behind the mark.
    image.Cover(
        [](float x, float y) {
            // The lines are counted from the centre of the mark, so two of them cross exactly
            // behind it.
            const float line = std::min(std::fabs(std::remainder(x - 512.0f, 40.0f)),
                                        std::fabs(std::remainder(y - 300.0f, 40.0f)));
            const float fade = 1.0f - Smoothstep(80.0f, 420.0f, std::hypot(x - 512.0f, y - 300.0f));
            return Cover(line - 0.5f) * fade * 0.5f;
        },
        0x33FFFFFF);
    // The mark: a hexagon ring around a K made of cells.
    std::vector<Point> hex;
    for (int i = 0; i < 6; ++i) {
        // Starting at 30 degrees puts corners at the very top and bottom, y 182 and 418, the rows
        // the ring's gradient runs between.
        const float a = kPi / 6.0f + static_cast<float>(i) * kPi / 3.0f;
        hex.push_back({512.0f + 118.0f * std::cos(a), 300.0f + 118.0f * std::sin(a)});
    }
    const Field ring = Outline(Grow(Polygon(hex), -6.0f), 10.0f);
    image.Shadow(Polygon(hex), 0, 0, 40.0f, 0x303E8EDE, Around(512, 300, 200));
    image.Fill(Grow(Polygon(hex), -12.0f), 0x33000000, Around(512, 300, 140));
    image.Fill(ring, Vertical(Shade(kAccent, 0.35f), Shade(kAccent, -0.1f), 182, 418), Around(512, 300, 140));
    static const char* const kK[7] = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};
    const float cell = 23.0f;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
            // Counted from the middle column 2 and the middle row 3, so the letter is centred on
            // the hexagon.
            const float x = 512.0f + (static_cast<float>(col) - 2.0f) * cell,
                        y = 300.0f + (static_cast<float>(row) - 3.0f) * cell;
            const bool filled = kK[row][col] == '#';
            const Field square = RoundRect(x, y, cell * 0.42f, cell * 0.42f, 3.0f);
            if (filled)
                image.Fill(square, Vertical(kWhite, 0xFFD7E6F5, y - 9, y + 9), Around(x, y, cell));
            else
                image.Fill(square, 0x1FFFFFFF, Around(x, y, cell));
        }
    TextStyle name;
    name.pixels = 60.0f;
    name.colour = kWhite;
    name.tracking = 3.0f;
    DrawText(image, BoldFont(), "Kestra", 512, 500, name);
    TextStyle engine;
    engine.pixels = 22.0f;
    engine.colour = Shade(kAccent, 0.35f);
    engine.tracking = 12.0f;
    DrawText(image, BookFont(), "2D ENGINE", 512, 552, engine);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong use returns 2, a picture that could not be saved returns 1 at the end.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gui_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path resources(argv[1]);
    const std::filesystem::path gui = resources / "data" / "share" / "image" / "gui";
    const std::filesystem::path loading = resources / "data" / "share" / "image" / "loading";
    // Called before any picture is drawn, with the functions of the three fonts the pictures use.
    // A new font function belongs in this list too.
    ReadFaces({&BoldFont, &BookFont, &CondensedFont});

    // Collects the results without stopping, so one run attempts every picture and still reports a
    // failure.
    bool ok = true;
    ok &= Save(TextButton(240, 56, kAccent), gui, "button_wide.png");
    ok &= Save(TextButton(240, 56, kSuccess), gui, "button_wide_green.png");
    ok &= Save(TextButton(180, 48, kAccent), gui, "button_medium.png");
    ok &= Save(TextButton(180, 48, kSuccess), gui, "button_medium_green.png");
    ok &= Save(TextButton(180, 48, kError), gui, "button_medium_red.png");
    ok &= Save(TextButton(180, 48, Shade(kPaper, 0.3f)), gui, "button_medium_light.png");

    // A row of the icon table. Either the symbol or the glyph is drawn; the entry with a glyph
    // carries NoSymbol as a filler.
    struct Icon {
        const char* name;
        std::uint32_t colour;
        Symbol symbol;
        const char* glyph;
    };
    const Icon icons[] = {
        {"icon_close.png", kError, CloseSymbol, nullptr},
        {"icon_back.png", kAccent, BackSymbol, nullptr},
        {"icon_prev.png", kAccent, PrevSymbol, nullptr},
        {"icon_next.png", kAccent, NextSymbol, nullptr},
        {"icon_play.png", kSuccess, PlaySymbol, nullptr},
        {"icon_pause.png", kAccent, PauseSymbol, nullptr},
        {"icon_restart.png", kAccent, RestartSymbol, nullptr},
        {"icon_home.png", kAccent, HomeSymbol, nullptr},
        {"icon_levels.png", kAccent, LevelsSymbol, nullptr},
        {"icon_packs.png", kAccent, PacksSymbol, nullptr},
        {"icon_tutorial.png", kAccent, TutorialSymbol, nullptr},
        {"icon_shop.png", kGoldDisc, ShopSymbol, nullptr},
        {"icon_offerwall.png", kGoldDisc, OfferwallSymbol, nullptr},
        {"icon_trophy.png", kGoldDisc, TrophySymbol, nullptr},
        {"icon_options.png", kAccent, OptionsSymbol, nullptr},
        {"icon_help.png", kAccent, NoSymbol, "?"},
    };
    for (const Icon& icon : icons)
        ok &= Save(IconButton(icon.colour, icon.symbol, icon.glyph), gui, icon.name);

    ok &= Save(LevelTile(kAccent), gui, "level_tile.png");
    ok &= Save(LevelTile(kSuccess), gui, "level_tile_done.png");
    ok &= Save(PackTile(), gui, "pack_tile.png");
    ok &= Save(ActiveRing(112, 112, 47.0f, 46.0f, 16.0f), gui, "level_active.png");
    ok &= Save(ActiveRing(236, 176, 109.0f, 78.0f, 16.0f), gui, "pack_active.png");

    ok &= Save(Checkbox(), gui, "checkbox.png");
    ok &= Save(SwitchTrack(), gui, "switch_track.png");
    ok &= Save(Knob(44, 18.0f, 0), gui, "switch_knob.png");
    ok &= Save(Bar(320, 32, 12.0f, kAccent), gui, "slider_track.png");
    ok &= Save(Knob(40, 15.0f, kAccent), gui, "slider_knob.png");
    ok &= Save(Bar(400, 28, 16.0f, kGold), gui, "progress_bar.png");
    ok &= Save(PageDots(), gui, "page_dots.png");

    ok &= NinePanel(gui, "panel", kPaper, kRim, false);
    ok &= NinePanel(gui, "panel_header", kHeader, Shade(kHeader, -0.25f), true);

    // Drawn once and saved twice, alone and as halves of a pair, so the two forms can't differ.
    const Image starBigEmpty = StarPicture(64, false), starBigFull = StarPicture(64, true);
    const Image starSmallEmpty = StarPicture(24, false), starSmallFull = StarPicture(24, true);
    ok &= Save(Halves(starBigEmpty, starBigFull), gui, "star_big.png");
    ok &= Save(starBigEmpty, gui, "star_big_empty.png");
    ok &= Save(starBigFull, gui, "star_big_full.png");
    ok &= Save(Halves(starSmallEmpty, starSmallFull), gui, "star_small.png");
    ok &= Save(starSmallEmpty, gui, "star_small_empty.png");
    ok &= Save(starSmallFull, gui, "star_small_full.png");
    ok &= Save(HeartPicture(true), gui, "heart_full.png");
    ok &= Save(HeartPicture(false), gui, "heart_empty.png");
    // The hearts bar writes the count on its heart: wide enough for four digits across its lobes.
    ok &= Save(HeartPicture(true, 64, 56.0f), gui, "heart_badge.png");
    ok &= Save(CoinPicture(48), gui, "coin.png");
    ok &= Save(LockPicture(), gui, "lock.png");

    // Black at 0x73 of 0xFF, about 45 percent opaque.
    ok &= Save(Flat(8, 8, 0x73000000), gui, "dim.png");
    ok &= Save(Flat(4, 4, kWhite), gui, "white.png");
    ok &= Save(EditBox(), gui, "editbox.png");
    ok &= Save(ListPanel(), gui, "listbox_panel.png");
    ok &= Save(ListRow(), gui, "listbox_row.png");

    ok &= Save(MenuBack(), gui, "menu_back.png");
    ok &= Save(TitleBack(), gui, "title_back.png");
    // The same picture goes into both folders, so it is drawn once and kept.
    const Image logo = Logo();
    ok &= Save(logo, gui, "logo.png");

    ok &= Save(StudioSplash(), loading, "splash_studio.png");
    ok &= Save(EngineSplash(), loading, "splash_engine.png");
    ok &= Save(LoadingBack(), loading, "back.png");
    ok &= Save(logo, loading, "logo.png");
    ok &= Save(LoadingAnimation(), loading, "anim.png");
    return ok ? 0 : 1;
}
