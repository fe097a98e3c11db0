// The trophy cups (an unlocked picture in colour and a locked one in grey per trophy, each with the
// trophy's own emblem) and the shop's item pictures, with the row cards of the trophy room and the
// shop, and the tutorial card's error frame. Usage: make_trophy_art <Resources folder>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "paint.h"

using namespace paint;

namespace {

// The colours a cup is painted with: gold when earned, grey while locked.
struct CupColours {
    // The body gradient runs from this colour at the top of the cup to bodyBottom at its foot.
    std::uint32_t bodyTop;
    std::uint32_t bodyBottom;
    std::uint32_t rim;
    std::uint32_t disc;
    // Also works as a switch: emblems with colours of their own use them only while this equals
    // kInk, and otherwise paint themselves in this colour.
    std::uint32_t emblem;
    // Marks the small second detail of some emblems: the strike over the bulb, the clock's short
    // hand and the dot on the crown.
    std::uint32_t emblemAccent;
};

// The emblem colour has to stay kInk here, or the stars, coins, heart and the like lose their own
// colours on the earned cup.
const CupColours kGoldCup{Tone(kGold, 0.45f), Shade(kGold, 0.12f), Shade(kGold, 0.4f), kPaper, kInk, kError};
const CupColours kGreyCup{0xFFDAD5CC, 0xFFA9A297, 0xFF8C857A, 0xFFEDE9E1, 0xFF9C958A, 0xFFB0A99E};

// Draws an emblem centred on (cx, cy) within radius r.
using Emblem = std::function<void(Image&, float cx, float cy, float r, const CupColours&)>;

// The font is built on the first call and the same object is returned from then on. main hands
// this function to ReadFaces before anything is drawn with it.
const Font& BoldFont() {
    static const Font font("DejaVuSans-Bold.ttf");
    return font;
}

// The returned function keeps its own copy of the text, so it can be stored in the trophy list and
// called later, once for each cup. The size depends on r alone: r = 20 gives 34 pixels, and a
// longer text is not shrunk to fit.
Emblem Digit(const std::string& text) {
    return [text](Image& image, float cx, float cy, float r, const CupColours& c) {
        TextStyle style;
        style.pixels = r * 1.7f;
        style.colour = c.emblem;
        DrawText(image, BoldFont(), text, cx, cy, style);
    };
}

Emblem Stars(int count) {
    return [count](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t fill = c.emblem == kInk ? kGold : c.emblem;
        // More stars means smaller ones: with r = 20 the size is 18 for one, 11.6 for two and 10
        // for three.
        const float size = count == 1 ? r * 0.9f : (count == 2 ? r * 0.58f : r * 0.5f);
        const float step = size * 1.55f;
        for (int i = 0; i < count; ++i) {
            // Offsets are counted from the middle of the row, so it stays centred for any count:
            // two stars sit half a step to either side of cx, three at -1, 0 and +1 steps.
            const float x = cx + (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * step;
            // Three stars form an arch. With cy = 50 and size 10 the middle one rises to 46.5 and
            // the outer two sink to 52; one or two stars stay level on cy.
            const float y = count == 3 && i == 1 ? cy - size * 0.35f : cy + (count == 3 ? size * 0.2f : 0.0f);
            const Field star = Star(x, y, size, size * 0.45f, 1.0f);
            image.Fill(star, fill);
            image.Border(star, 1.5f, Shade(fill, 0.35f));
        }
    };
}

// Draws a pile seen at an angle, from the bottom coin up, so each later coin lies over the one
// below it.
Emblem Coins(int count) {
    return [count](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t fill = c.emblem == kInk ? kGold : c.emblem;
        const float size = r * (count == 1 ? 0.7f : 0.5f);
        for (int i = 0; i < count; ++i) {
            // The pile is centred on cy. Three coins with r = 20 have size 10 and lie 5.5 apart,
            // at cy + 5.5, cy and cy - 5.5. That step equals a coin's half height, so the rim of
            // the lower coin stays visible.
            const float y =
                cy + (static_cast<float>(count - 1) / 2.0f - static_cast<float>(i)) * size * 0.55f;
            const Field coin = Ellipse(cx, y, size, size * 0.55f);
            image.Fill(coin, fill);
            image.Border(coin, 1.5f, Shade(fill, 0.4f));
        }
    };
}

// Shared by the hint trophies and the shop's hint item, which is why it takes plain colours
// instead of a cup's palette. Glass and neck are joined into one shape first, so the border runs
// round both without a seam between them.
void DrawBulb(Image& image, float cx, float cy, float r, std::uint32_t glass, std::uint32_t base) {
    const Field bulb = Union(Circle(cx, cy - r * 0.18f, r * 0.55f),
                             RoundRect(cx, cy + r * 0.3f, r * 0.28f, r * 0.25f, 2.0f));
    image.Fill(bulb, glass);
    image.Border(bulb, 1.5f, Shade(glass, 0.4f));
    // Starts at 0.52 r below the centre while the neck ends at 0.55 r, so the base covers the
    // neck's lower border and leaves no gap.
    image.Fill(RoundRect(cx, cy + r * 0.66f, r * 0.26f, r * 0.14f, 2.0f), base);
}

Emblem Bulb(bool crossed) {
    return [crossed](Image& image, float cx, float cy, float r, const CupColours& c) {
        DrawBulb(image, cx, cy, r, c.emblem == kInk ? 0xFFFFE27A : c.emblem,
                 c.emblem == kInk ? kInk : Shade(c.emblem, 0.3f));
        // The strike comes last so that it lies over the bulb; it rises from lower left to upper
        // right.
        if (crossed)
            image.Fill(Stroke(cx - r * 0.7f, cy + r * 0.7f, cx + r * 0.7f, cy - r * 0.7f, 3.5f),
                       c.emblemAccent);
    };
}

Emblem Check() {
    return [](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t fill = c.emblem == kInk ? kSuccess : c.emblem;
        // y grows downwards, so the middle point is the lowest. On a cup, with centre (64, 50) and
        // r = 20, the tick runs (52, 50), (61, 59), (77, 40).
        image.Fill(
            Polyline({{cx - r * 0.6f, cy}, {cx - r * 0.15f, cy + r * 0.45f}, {cx + r * 0.65f, cy - r * 0.5f}},
                     5.0f),
            fill);
    };
}

Emblem Clock() {
    return [](Image& image, float cx, float cy, float r, const CupColours& c) {
        // No test for kInk is needed here: the ring and the long hand take the emblem colour and
        // the short hand the accent, whichever palette is passed.
        image.Fill(Ring(cx, cy, r * 0.72f, 3.0f), c.emblem);
        image.Fill(Stroke(cx, cy, cx, cy - r * 0.5f, 2.5f), c.emblem);
        image.Fill(Stroke(cx, cy, cx + r * 0.38f, cy + r * 0.12f, 2.5f), c.emblemAccent);
    };
}

Emblem HeartEmblem() {
    return [](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t fill = c.emblem == kInk ? kHeart : c.emblem;
        const Field heart = Heart(cx, cy, r * 1.25f);
        image.Fill(heart, fill);
        image.Border(heart, 1.5f, Shade(fill, 0.35f));
    };
}

Emblem Book() {
    return [](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t cover = c.emblem == kInk ? kAccent : c.emblem;
        // Each cover is 0.66 r wide and the two meet exactly at cx. The pages painted over them
        // begin 0.06 r from cx, which leaves a strip of cover as the spine and a margin around the
        // outside.
        image.Fill(RoundRect(cx - r * 0.33f, cy, r * 0.33f, r * 0.5f, 2.0f), cover);
        image.Fill(RoundRect(cx + r * 0.33f, cy, r * 0.33f, r * 0.5f, 2.0f), cover);
        image.Fill(RoundRect(cx - r * 0.3f, cy - r * 0.04f, r * 0.24f, r * 0.42f, 1.0f), kWhite);
        image.Fill(RoundRect(cx + r * 0.3f, cy - r * 0.04f, r * 0.24f, r * 0.42f, 1.0f), kWhite);
        // Three lines of text on each page, within the page's edges; with cy = 50 and r = 20 they
        // lie at y = 45, 49 and 53.
        for (int i = 0; i < 3; ++i) {
            const float y = cy - r * 0.25f + static_cast<float>(i) * r * 0.2f;
            image.Fill(Stroke(cx - r * 0.48f, y, cx - r * 0.14f, y, 1.2f),
                       c.emblem == kInk ? kCrossGrey : Shade(cover, 0.2f));
            image.Fill(Stroke(cx + r * 0.14f, y, cx + r * 0.48f, y, 1.2f),
                       c.emblem == kInk ? kCrossGrey : Shade(cover, 0.2f));
        }
    };
}

Emblem Crown() {
    return [](Image& image, float cx, float cy, float r, const CupColours& c) {
        const std::uint32_t fill = c.emblem == kInk ? kGold : c.emblem;
        // The points follow the outline from the lower left corner over the three tips to the
        // lower right corner. Keep them in this order, or the edges cross each other.
        const Field crown = Polygon({{cx - r * 0.7f, cy + r * 0.45f},
                                     {cx - r * 0.75f, cy - r * 0.4f},
                                     {cx - r * 0.35f, cy},
                                     {cx, cy - r * 0.6f},
                                     {cx + r * 0.35f, cy},
                                     {cx + r * 0.75f, cy - r * 0.4f},
                                     {cx + r * 0.7f, cy + r * 0.45f}});
        image.Fill(crown, fill);
        image.Border(crown, 1.5f, Shade(fill, 0.4f));
        image.Fill(Circle(cx, cy + r * 0.2f, r * 0.12f), c.emblemAccent);
    };
}

// A cup on a 128 x 128 picture: handles, bowl, stem and foot, and a paper disc carrying the emblem.
Image DrawCup(const Emblem& emblem, const CupColours& c, bool locked) {
    // All measures below are fixed pixels for this picture size, so a different size needs every
    // one of them changed.
    Image image(128, 128);
    const Field handles = Union(Ring(32, 44, 14, 6), Ring(96, 44, 14, 6));
    // The ellipse is centred on the box's bottom edge and is equally wide, so the straight sides
    // run into the round bottom without a step. It reaches down to y = 92, past the stem's top at
    // 88, so the two parts join.
    const Field bowl = Union(RoundBox(28, 14, 72, 44, 8), Ellipse(64, 58, 36, 34));
    const Field stem = RoundBox(56, 88, 16, 14, 3);
    const Field foot = Union(RoundBox(42, 100, 44, 10, 4), RoundBox(34, 108, 60, 12, 5));
    // The whole outline casts one shadow; separate shadows for each part would add up where the
    // parts overlap and fall on their neighbours.
    const Field cup = Union(Union(handles, bowl), Union(stem, foot));
    image.Shadow(cup, 0, 3, 4, 0x40000000);
    // One gradient spans the full height from 14 to 120, so parts filled in separate calls still
    // match in colour where they meet.
    const Shader body = Vertical(c.bodyTop, c.bodyBottom, 14, 120);
    // The handles are full rings and go first: the bowl painted afterwards hides their inner
    // halves, borders included.
    image.Fill(handles, body);
    image.Border(handles, 1.5f, c.rim);
    image.Fill(Union(bowl, Union(stem, foot)), body);
    image.Border(bowl, 2.0f, c.rim);
    image.Border(foot, 1.5f, c.rim);
    // A soft light down the bowl's left side.
    image.Fill(Intersect(bowl, RoundBox(36, 18, 8, 50, 4)), WithAlpha(kWhite, 0.35f));
    const Field disc = Circle(64, 50, 22);
    image.Fill(disc, c.disc);
    image.Border(disc, 1.5f, c.rim);
    // The emblem gets radius 20 on a disc of radius 22, and is drawn after the disc, which would
    // otherwise cover it.
    emblem(image, 64, 50, 20, c);
    if (locked) {
        // A padlock on the foot tells that the cup is still to be earned.
        const std::uint32_t lock = 0xFF7D766B;
        image.Shadow(RoundBox(86, 92, 28, 22, 4), 0, 2, 3, 0x40000000);
        // The shackle is a full ring too. The lock's body starts at y = 92, just below the ring's
        // centre, and covers its lower part, so it must be painted second.
        image.Fill(Ring(100, 90, 8, 3.5f), lock);
        image.Fill(RoundBox(86, 92, 28, 22, 4), lock);
        image.Fill(Circle(100, 101, 3), 0xFFE6E1D8);
    }
    return image;
}

struct Trophy {
    // Becomes the start of both file names, as in "pack01_open.png" and "pack01_close.png", so it
    // must be unique in the list.
    const char* id;
    Emblem emblem;
};

// A row card: a paper card with a thin warm rim.
Image DrawRowCard(int w, int h) {
    Image image(w, h);
    // The card ends 3 pixels above the picture's bottom but 2 from the other edges, giving the
    // shadow, which is shifted down, a little more room. A 740 by 72 picture has its card from (2,
    // 2) to (738, 69).
    const Field card = RoundBox(2, 2, static_cast<float>(w - 4), static_cast<float>(h - 5), 10);
    image.Shadow(card, 0, 2, 3, 0x26000000);
    image.Fill(card, Vertical(0xFFFFFDF8, 0xFFF8F2E6, 2, static_cast<float>(h)));
    image.Border(card, 1.5f, 0xFFE2D8C6);
    return image;
}

// Shop items on a 72 x 72 picture: a coloured disc with the item's sign.
Image DrawShopItem(std::uint32_t disc, const std::function<void(Image&)>& sign) {
    Image image(72, 72);
    // The disc covers y = 4 to 66, the same span as its gradient. Sitting one pixel above the
    // middle, it leaves more room below for the shadow.
    const Field circle = Circle(36, 35, 31);
    image.Shadow(circle, 0, 2, 3, 0x40000000);
    image.Fill(circle, Vertical(Tone(disc, 0.25f), Shade(disc, 0.15f), 4, 66));
    image.Border(circle, 2.0f, Shade(disc, 0.35f));
    // The sign is drawn over the finished disc, in the coordinates of the whole 72 by 72 picture.
    sign(image);
    return image;
}

// The colour given is that of the round badge; the plus itself is always kSuccess. Its arms reach
// 0.55 of the badge's radius, so they stay inside it.
void Plus(Image& image, float cx, float cy, float size, std::uint32_t colour) {
    image.Fill(Circle(cx, cy, size), colour);
    image.Fill(Stroke(cx - size * 0.55f, cy, cx + size * 0.55f, cy, 3.0f), kSuccess);
    image.Fill(Stroke(cx, cy - size * 0.55f, cx, cy + size * 0.55f, 3.0f), kSuccess);
}

void CircularArrow(Image& image, float cx, float cy, float r, std::uint32_t colour) {
    std::vector<Point> arc;
    // The arc starts at -63 degrees, upper right, and turns clockwise on screen through 279
    // degrees to 216, upper left, leaving a gap at the top. Both ends are included: 25 points make
    // 24 straight pieces.
    for (int i = 0; i <= 24; ++i) {
        const float a = -kPi * 0.35f + static_cast<float>(i) / 24.0f * kPi * 1.55f;
        arc.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    image.Fill(Polyline(arc, 5.0f), colour);
    // The head sits at the arc's first point and its tip points left into the gap, so the arrow
    // reads as turning anticlockwise. Its size is in fixed pixels and does not follow r.
    const float a = -kPi * 0.35f;
    const float ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
    image.Fill(Polygon({{ex - 8, ey - 2}, {ex + 6, ey - 8}, {ex + 4, ey + 7}}), colour);
}

// The tutorial card's error frame: a red rim around the card's body (the panel's body is inset by 16 px
// on the left, right and top and by 24 px at the bottom) that blinks when a move is taken back.
Image DrawErrorFrame(int w, int h) {
    Image image(w, h);
    // The height loses 40: 16 at the top and 24 at the bottom. For 780 by 170 the body runs from
    // (16, 16) to (764, 146).
    const Field body = RoundBox(16, 16, static_cast<float>(w - 32), static_cast<float>(h - 40), 12);
    image.Fill(Subtract(Grow(body, 6), body), WithAlpha(kError, 0.25f));
    image.Fill(Subtract(Grow(body, 2), Grow(body, -2)), kError);
    // The badge lies over the frame's upper right corner and therefore has to follow the rim.
    const Field badge = Circle(static_cast<float>(w - 24), 22, 14);
    image.Fill(badge, kError);
    image.Border(badge, 1.5f, Shade(kError, 0.3f));
    const float bx = static_cast<float>(w - 24);
    image.Fill(Stroke(bx - 5, 17, bx + 5, 27, 3.0f), kWhite);
    image.Fill(Stroke(bx - 5, 27, bx + 5, 17, 3.0f), kWhite);
    return image;
}

// Reports a failure by name and returns it instead of ending the program, so main can carry on
// with the other pictures. The folder has to exist by then.
bool Write(const Image& image, const std::filesystem::path& folder, const std::string& name) {
    if (image.Write(folder / name)) return true;
    std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_trophy_art <Resources folder>\n");
        return 2;
    }
    ReadFaces({&BoldFont});
    const std::filesystem::path image = std::filesystem::path(argv[1]) / "data" / "share" / "image";
    const std::filesystem::path trophies = image / "trophy";
    const std::filesystem::path shop = image / "shop";
    // Folders that already exist are no error, so the tool can be run again over its own results.
    std::filesystem::create_directories(trophies);
    const std::filesystem::path tutorial = image / "tutorial";
    std::filesystem::create_directories(shop);
    std::filesystem::create_directories(tutorial);

    const std::vector<Trophy> list = {
        {"training01", Book()},   {"pack01", Digit("1")},         {"pack02", Digit("2")},
        {"pack03", Digit("3")},   {"pack04", Digit("4")},         {"pack05", Digit("5")},
        {"pack06", Digit("6")},   {"pack07", Digit("7")},         {"pack08", Digit("8")},
        {"hints01", Bulb(false)}, {"hints01_no", Bulb(true)},     {"noerrors01", Check()},
        {"intime01", Clock()},    {"stars01", Stars(1)},          {"stars02", Stars(2)},
        {"stars03", Stars(3)},    {"currency01", Coins(1)},       {"currency02", Coins(2)},
        {"currency03", Coins(3)}, {"lives01_buy", HeartEmblem()}, {"alltrophies", Crown()},
    };
    bool ok = true;
    for (const Trophy& trophy : list) {
        // The &= operator evaluates its right side even when ok is already false, so one failed
        // picture does not keep the rest from being written. Rewriting it with && would change
        // that.
        ok &= Write(DrawCup(trophy.emblem, kGoldCup, false), trophies, std::string(trophy.id) + "_open.png");
        ok &= Write(DrawCup(trophy.emblem, kGreyCup, true), trophies, std::string(trophy.id) + "_close.png");
    }
    ok &= Write(DrawRowCard(740, 72), trophies, "row.png");
    ok &= Write(DrawRowCard(620, 84), shop, "row.png");
    ok &= Write(DrawErrorFrame(780, 170), tutorial, "error.png");

    ok &= Write(DrawShopItem(kAccent,
                             [](Image& i) {
                                 DrawBulb(i, 33, 36, 30, 0xFFFFE27A, kInk);
                                 Plus(i, 52, 20, 10, kWhite);
                             }),
                shop, "refill_hint.png");
    ok &= Write(DrawShopItem(kError,
                             [](Image& i) {
                                 // Three tiles 14 pixels wide with 4 between them, centred at x =
                                 // 18, 36 and 54. They end well below the plus badge, which
                                 // reaches down to y = 28.
                                 for (int k = 0; k < 3; ++k) {
                                     const float x = 18.0f + static_cast<float>(k) * 18.0f;
                                     i.Fill(RoundRect(x, 38, 7, 7, 2), kWhite);
                                     i.Fill(Stroke(x - 4, 34, x + 4, 42, 2.2f), kError);
                                     i.Fill(Stroke(x - 4, 42, x + 4, 34, 2.2f), kError);
                                 }
                                 Plus(i, 52, 18, 10, kWhite);
                             }),
                shop, "error.png");
    ok &= Write(DrawShopItem(0xFF8A6FD1,
                             [](Image& i) {
                                 const Field heart = Heart(34, 38, 38);
                                 i.Fill(heart, kHeart);
                                 i.Border(heart, 1.5f, Shade(kHeart, 0.35f));
                                 Plus(i, 52, 18, 10, kWhite);
                             }),
                shop, "life.png");
    ok &= Write(DrawShopItem(kSuccess,
                             [](Image& i) {
                                 // The arrow's radius of 21 leaves room for a heart of size 24
                                 // inside it, smaller than the 38 used for the single life.
                                 CircularArrow(i, 36, 36, 21, kWhite);
                                 const Field heart = Heart(36, 37, 24);
                                 i.Fill(heart, kHeart);
                             }),
                shop, "life_refill.png");
    ok &= Write(DrawShopItem(kGold,
                             [](Image& i) {
                                 CircularArrow(i, 36, 36, 20, kWhite);
                                 TextStyle style;
                                 style.pixels = 22;
                                 style.colour = kInk;
                                 DrawText(i, BoldFont(), "2", 36, 36, style);
                             }),
                shop, "secondchance.png");
    // One failed picture is enough for exit code 1; a wrong number of arguments gives 2.
    return ok ? 0 : 1;
}
