// fontmaker: bakes TrueType fonts into the game's bitmap fonts: one PNG page of white glyphs on
// transparency (with an optional dark outline or drop shadow baked in), a BMFont-style XML with the
// glyph rectangles and kerning pairs, and the font list "fonts.xml" that names every font.
// The output depends only on the font list and the TrueType files: running it twice gives the same
// bytes. The list and every face it names are read before anything is written: one that cannot be
// read is named (a face with the Debian package that installs it) and nothing is written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "tools/zlib_compress.h"

// Turns a font list into bitmap fonts, stopping at the first step that fails. The list is parsed
// into specs and each distinct face is loaded once into a map keyed by file name. For each spec,
// MakeFont renders the glyphs to cropped planes, packs them into the smallest page that holds
// them, and writes the page and then its XML. The font list goes out last, after each font it
// names has been written. The macro here must stand before the stb_image_write include, whose
// implementation picks its compressor from it.
#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "tools/font_faces.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGap = 1;                // empty pixels around every glyph in the page
constexpr std::uint8_t kFill = 255;    // glyph body: white, tinted by the text colour
constexpr std::uint8_t kOutline = 32;  // outline: near black, stays dark under any tint
// Scales the shadow's coverage: a spot covered by shadow alone gets alpha 0.6 * 255 = 153.
constexpr float kShadowAlpha = 0.6f;

// One line of the font list. ParseList lets through only a size above 0, an outline of 0 to 8 and
// shadow offsets of -8 to 8, and RenderGlyph relies on those ranges for its canvas size.
struct FontSpec {
    std::string name;
    std::string file;
    // Pixels per em, not the height of a line or of a capital letter.
    int size = 0;
    // Radius in pixels; 0 means no outline and also makes the page's transparent background white
    // instead of dark.
    int outline = 0;
    // Positive offsets move the shadow right and down; 0,0 means no shadow.
    int shadowX = 0;
    int shadowY = 0;
};

// A width of 0 marks a blank glyph: it takes no room in the page but still gets a char element for
// its advance.
struct Glyph {
    int code = 0;
    int width = 0, height = 0;
    // From the pen position and the top of the line to the corner of the cropped picture.
    int xoffset = 0, yoffset = 0;
    int xadvance = 0;
    int x = 0, y = 0;  // place in the page
    // Both hold width * height values, row by row; gray is straight colour, not multiplied by
    // alpha.
    std::vector<std::uint8_t> gray, alpha;
};

// The characters every font carries: ASCII, Latin-1, Cyrillic and the punctuation of both languages.
std::vector<int> CharacterSet() {
    std::vector<int> codes;
    for (int c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (int c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    for (int c = 0x400; c <= 0x45F; ++c) codes.push_back(c);
    // Dashes, quotation marks, the bullet, the ellipsis, the numero sign and the rouble sign,
    // which lie outside the ranges above.
    for (int c :
         {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2116, 0x20BD})
        codes.push_back(c);
    return codes;
}

// A face's bytes, checked to be a TrueType font.
struct Face {
    // The info below points into these bytes, so they must stay unchanged for as long as it is
    // used.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// Reads every face the list names before anything is written, naming each that cannot be read
// (with the Debian package that installs it), so that a missing one leaves the output as it was.
bool ReadFaces(const std::vector<FontSpec>& specs, const fs::path& ttfDir,
               std::map<std::string, Face>& faces) {
    bool ok = true;
    for (const FontSpec& spec : specs) {
        // Several specs may share a file. A face that failed stays in the map too, so it is
        // reported once.
        if (faces.count(spec.file)) continue;
        // Filled in place: a map never moves its elements, so the pointer that info keeps into
        // bytes stays good.
        Face& face = faces[spec.file];
        const fs::path path = ttfDir / spec.file;
        if (!font_faces::LoadFace(path, face.bytes, face.info)) {
            std::cerr << font_faces::CannotRead("fontmaker", path) << "\n";
            // The loop goes on, so one run names all the unreadable faces.
            ok = false;
        }
    }
    return ok;
}

// A line reads like "title DejaVuSans.ttf 32 outline=2 shadow=1,2", with the options in any order.
// Specs are appended as lines pass, so after a false return the vector may be partly filled and
// must not be used.
bool ParseList(const fs::path& path, std::vector<FontSpec>& specs) {
    std::error_code error;
    std::ifstream in(path);
    // On Linux a folder can open as a stream and then read as empty, so the file type is tested as
    // well.
    if (!fs::is_regular_file(path, error) || !in) {
        std::cerr << "fontmaker: cannot read the font list " << path.string() << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A line that is blank or only a comment then yields no name and is skipped below.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        FontSpec spec;
        if (!(words >> spec.name)) continue;
        if (!(words >> spec.file >> spec.size) || spec.size <= 0) {
            std::cerr << "fontmaker: " << path << ":" << number << ": expected name, file and size\n";
            return false;
        }
        std::string option;
        while (words >> option) {
            // sscanf returns the number of values it converted, so "shadow=2" without a second
            // offset gives 1 and is refused.
            const bool known = std::sscanf(option.c_str(), "outline=%d", &spec.outline) == 1 ||
                               std::sscanf(option.c_str(), "shadow=%d,%d", &spec.shadowX, &spec.shadowY) == 2;
            if (!known) {
                std::cerr << "fontmaker: " << path << ":" << number << ": unknown option " << option << "\n";
                return false;
            }
        }
        // These limits keep the margin that RenderGlyph adds at 16 pixels a side or less: 8 of
        // outline plus 8 of shadow.
        if (spec.name.find_first_of(" \t") != std::string::npos || spec.outline < 0 || spec.outline > 8 ||
            std::abs(spec.shadowX) > 8 || std::abs(spec.shadowY) > 8) {
            std::cerr << "fontmaker: " << path << ":" << number << ": bad font line\n";
            return false;
        }
        specs.push_back(spec);
    }
    // Baking nothing would still replace the game's list of fonts with an empty one.
    if (specs.empty()) {
        std::cerr << "fontmaker: the font list " << path.string() << " names no font\n";
        return false;
    }
    return true;
}

// The full name from the font's name table (Windows, Unicode BMP, English), ASCII only.
std::string FaceName(const stbtt_fontinfo& info, const std::string& fallback) {
    int length = 0;
    // The result points into the font's own bytes, has no terminating zero, and its length counts
    // bytes. Name 4 is the full name.
    const char* name = stbtt_GetFontNameString(&info, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                               STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 4);
    if (!name || length < 2) return fallback;
    std::string out;
    // The text is big-endian UTF-16, two bytes a unit: 0x00 0x44 becomes 'D', and a unit outside
    // printable ASCII becomes '?'.
    for (int i = 0; i + 1 < length; i += 2) {
        const int c = (static_cast<unsigned char>(name[i]) << 8) | static_cast<unsigned char>(name[i + 1]);
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

// Renders one glyph with its outline and shadow into gray and alpha planes, cropped to what shows.
void RenderGlyph(const stbtt_fontinfo& info, const FontSpec& spec, float scale, int base, int code,
                 Glyph& g) {
    const int index = stbtt_FindGlyphIndex(&info, code);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.code = code;
    // Set before the early returns below, so a blank glyph still moves the pen. The outline widens
    // the step by its radius; the shadow does not.
    g.xadvance = static_cast<int>(std::lround(advance * scale)) + spec.outline;

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the baseline with y growing downwards, so y0 is negative for a glyph
    // that rises above it.
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;  // blank (the space): no pixels, only an advance

    std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&info, coverage.data(), w, h, w, scale, scale, index);

    // The margin must hold the outline and then the shadow of that outline. With outline 2 and
    // shadow 1,3 it is 5, so a 10x12 glyph gets a 20x22 canvas.
    const int pad = spec.outline + std::max(std::abs(spec.shadowX), std::abs(spec.shadowY));
    const int cw = w + 2 * pad, ch = h + 2 * pad;
    // Gives 0 outside the glyph, so the loops below can reach past its edges without tests of
    // their own.
    auto cover = [&](int x, int y) -> float {  // canvas coordinates
        x -= pad;
        y -= pad;
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return coverage[static_cast<std::size_t>(y) * w + x] / 255.0f;
    };

    std::vector<float> gray(static_cast<std::size_t>(cw) * ch), alpha(gray.size());
    const int r = spec.outline;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const float fill = cover(x, y);
            float outline = 0.0f;
            // The outline is the strongest nearby coverage, weighted by a soft disc. For r = 2,
            // offsets up to 1.5 away count fully, 2 away count half and 2.5 or more not at all.
            // The r > 0 test matters: at r = 0 the centre offset would still weigh 0.5 and draw a
            // faint outline.
            for (int dy = -r; dy <= r && r > 0; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float reach =
                        std::clamp(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    outline = std::max(outline, cover(x - dx, y - dy) * reach);
                }
            float shadow = 0.0f;
            if (spec.shadowX || spec.shadowY) {
                const int sx = x - spec.shadowX, sy = y - spec.shadowY;
                // The shadow is cast by body and outline together, so the same disc is applied
                // around the point the offset leads back to.
                float body = cover(sx, sy);
                for (int dy = -r; dy <= r && r > 0; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const float reach =
                            std::clamp(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                        body = std::max(body, cover(sx - dx, sy - dy) * reach);
                    }
                shadow = body * kShadowAlpha;
            }
            // Straight-alpha "over": shadow at the bottom, then the outline, then the body.
            const float top = fill + outline * (1.0f - fill);
            const float a = top + shadow * (1.0f - top);
            // The shadow is black and adds nothing here, only to alpha. With fill 0.5 over a full
            // outline this is 127.5 + 16 = 143.5 at alpha 1, stored as 144.
            const float premultiplied = kFill * fill + kOutline * outline * (1.0f - fill);
            const std::size_t i = static_cast<std::size_t>(y) * cw + x;
            alpha[i] = a;
            // Transparent texels keep the colour of the edge they border, so filtering adds no fringe.
            gray[i] = a > 0.0f ? premultiplied / a : (r > 0 ? kOutline : kFill);
        }
    }

    // The bounds start inside out, so the first visible pixel sets all four, and maxX stays -1
    // when no alpha rounds to 1 or more.
    int minX = cw, minY = ch, maxX = -1, maxY = -1;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (std::lround(alpha[static_cast<std::size_t>(y) * cw + x] * 255.0f) > 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    // Nothing would show, so the glyph stays blank like the space.
    if (maxX < 0) return;
    g.width = maxX - minX + 1;
    g.height = maxY - minY + 1;
    // Canvas column 0 lies pad pixels left of the box: x0 = 1, pad = 5 and minX = 3 give -1.
    g.xoffset = x0 - pad + minX;
    // Adding base turns a distance from the baseline into one from the top of the line: 30 - 22 -
    // 5 + 3 = 6.
    g.yoffset = base + y0 - pad + minY;
    g.gray.resize(static_cast<std::size_t>(g.width) * g.height);
    g.alpha.resize(g.gray.size());
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const std::size_t from = static_cast<std::size_t>(y + minY) * cw + (x + minX);
            const std::size_t to = static_cast<std::size_t>(y) * g.width + x;
            g.gray[to] = static_cast<std::uint8_t>(std::lround(std::clamp(gray[from], 0.0f, 255.0f)));
            g.alpha[to] =
                static_cast<std::uint8_t>(std::lround(std::clamp(alpha[from], 0.0f, 1.0f) * 255.0f));
        }
}

// Shelf packing, tallest glyphs first: returns the used height for a page of the given width.
int Pack(std::vector<Glyph*>& order, int width) {
    // Places are rewritten on each call, so the caller can retry with another width and the last
    // call counts.
    int x = kGap, y = kGap, shelf = 0;
    for (Glyph* g : order) {
        if (g->width == 0) continue;
        // In a 64 pixel page with x at 50, a glyph 14 wide needs 50 + 14 + 1 = 65, so it opens a
        // new shelf.
        if (x + g->width + kGap > width) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        // Tested after the wrap: a glyph too wide for an empty shelf fits nowhere at this width,
        // and -1 tells the caller to widen the page.
        if (g->width + 2 * kGap > width) return -1;
        g->x = x;
        g->y = y;
        x += g->width + kGap;
        shelf = std::max(shelf, g->height);
    }
    return y + shelf + kGap;
}

// Returns n itself when it is already a power of two: 64 stays 64, 65 gives 128. Anything below 2
// gives 1.
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

bool MakeFont(const FontSpec& spec, const stbtt_fontinfo& info, const fs::path& outDir) {
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(spec.size));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const int base = static_cast<int>(std::lround(ascent * scale));
    // Descent is negative below the baseline, so subtracting it adds: (1900 + 500 + 0) * 0.01 =
    // 24.
    const int lineHeight = static_cast<int>(std::lround((ascent - descent + lineGap) * scale));

    std::vector<Glyph> glyphs;
    // Runs parallel to glyphs, entry for entry; the kerning loop depends on that.
    std::vector<int> indices;
    for (int code : CharacterSet()) {
        const int index = stbtt_FindGlyphIndex(&info, code);
        if (index == 0) continue;  // the font lacks it
        Glyph g;
        RenderGlyph(info, spec, scale, base, code, g);
        glyphs.push_back(std::move(g));
        indices.push_back(index);
    }

    // Pointers into glyphs, taken only once it is complete, because a growing vector would move
    // its elements. Sorting these leaves glyphs in step with indices.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        // Equal heights are ordered by code, so the layout is fully determined.
        return a->height != b->height ? a->height > b->height : a->code < b->code;
    });
    int width = 64, height = 0;
    for (;; width *= 2) {
        const int used = Pack(order, width);
        // Both sides are powers of two and the height never exceeds the width. If width 256 uses
        // 300 rows, 512 is too high, so 512 is tried; 140 rows there give a 512x256 page.
        if (used > 0 && NextPowerOfTwo(used) <= width) {
            height = NextPowerOfTwo(used);
            break;
        }
        if (width > 4096) {
            std::cerr << "fontmaker: " << spec.name << " does not fit a 4096 page\n";
            return false;
        }
    }

    // Two bytes a pixel, gray then alpha, all transparent at first.
    std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height * 2, 0);
    // The background takes the colour RenderGlyph gives its transparent texels, so filtering
    // across a glyph's edge into the gap brings in no other colour.
    for (std::size_t i = 0; i < page.size(); i += 2) page[i] = spec.outline > 0 ? kOutline : kFill;
    for (const Glyph& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const std::size_t to = (static_cast<std::size_t>(g.y + y) * width + (g.x + x)) * 2;
                const std::size_t from = static_cast<std::size_t>(y) * g.width + x;
                page[to] = g.gray[from];
                page[to + 1] = g.alpha[from];
            }
    const std::string pngName = spec.name + ".png";
    if (!stbi_write_png((outDir / pngName).string().c_str(), width, height, 2, page.data(), width * 2)) {
        std::cerr << "fontmaker: cannot write " << (outDir / pngName) << "\n";
        return false;
    }

    pugi::xml_document doc;
    pugi::xml_node font = doc.append_child("font");
    pugi::xml_node infoNode = font.append_child("info");
    infoNode.append_attribute("face") = FaceName(info, spec.file).c_str();
    infoNode.append_attribute("size") = spec.size;
    infoNode.append_attribute("unicode") = 1;
    infoNode.append_attribute("smooth") = 1;
    infoNode.append_attribute("aa") = 1;
    infoNode.append_attribute("spacing") = "1,1";
    infoNode.append_attribute("outline") = spec.outline;
    pugi::xml_node common = font.append_child("common");
    common.append_attribute("lineHeight") = lineHeight;
    common.append_attribute("base") = base;
    common.append_attribute("scaleW") = width;
    common.append_attribute("scaleH") = height;
    common.append_attribute("pages") = 1;
    common.append_attribute("packed") = 0;
    pugi::xml_node page0 = font.append_child("pages").append_child("page");
    page0.append_attribute("id") = 0;
    page0.append_attribute("file") = pngName.c_str();
    pugi::xml_node chars = font.append_child("chars");
    // Counts blank glyphs too, as each gets an element below.
    chars.append_attribute("count") = static_cast<unsigned>(glyphs.size());
    for (const Glyph& g : glyphs) {
        pugi::xml_node c = chars.append_child("char");
        c.append_attribute("id") = g.code;
        c.append_attribute("x") = g.x;
        c.append_attribute("y") = g.y;
        c.append_attribute("width") = g.width;
        c.append_attribute("height") = g.height;
        c.append_attribute("xoffset") = g.xoffset;
        c.append_attribute("yoffset") = g.yoffset;
        c.append_attribute("xadvance") = g.xadvance;
        c.append_attribute("page") = 0;
        c.append_attribute("chnl") = 15;
    }
    struct Pair {
        int first, second, amount;
    };
    std::vector<Pair> pairs;
    // Kerning depends on order, so both "AV" and "VA" are looked up, and each glyph is paired with
    // itself as well.
    for (std::size_t a = 0; a < glyphs.size(); ++a)
        for (std::size_t b = 0; b < glyphs.size(); ++b) {
            const int kern = stbtt_GetGlyphKernAdvance(&info, indices[a], indices[b]);
            // Kerning is kept in whole pixels: -100 units at scale 0.004 is -0.4, which rounds to
            // 0 and is dropped.
            const int amount = static_cast<int>(std::lround(kern * scale));
            if (amount != 0) pairs.push_back({glyphs[a].code, glyphs[b].code, amount});
        }
    pugi::xml_node kernings = font.append_child("kernings");
    kernings.append_attribute("count") = static_cast<unsigned>(pairs.size());
    for (const Pair& p : pairs) {
        pugi::xml_node k = kernings.append_child("kerning");
        k.append_attribute("first") = p.first;
        k.append_attribute("second") = p.second;
        k.append_attribute("amount") = p.amount;
    }
    const fs::path xmlPath = outDir / (spec.name + ".xml");
    if (!doc.save_file(xmlPath.string().c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        std::cerr << "fontmaker: cannot write " << xmlPath << "\n";
        return false;
    }
    std::cout << spec.name << ": " << glyphs.size() << " glyphs, " << pairs.size() << " kerning pairs, "
              << width << "x" << height << " page\n";
    return true;
}

// Texture and XML are named by group, a space and the file name, as in "data/share/font
// title.png". The file names must match those MakeFont writes.
bool WriteFontList(const std::vector<FontSpec>& specs, const std::string& group, const fs::path& outDir) {
    pugi::xml_document doc;
    pugi::xml_node fonts = doc.append_child("fonts");
    for (const FontSpec& spec : specs) {
        pugi::xml_node f = fonts.append_child("font");
        f.append_attribute("name") = spec.name.c_str();
        f.append_attribute("texture") = (group + " " + spec.name + ".png").c_str();
        f.append_attribute("xml") = (group + " " + spec.name + ".xml").c_str();
    }
    return doc.save_file((outDir / "fonts.xml").string().c_str(), "  ", pugi::format_default,
                         pugi::encoding_utf8);
}

void Usage() {
    std::cerr << "usage: fontmaker [--list FILE] [--ttf DIR] [--out DIR] [--group ID]\n"
                 "  --list   the font list (default: tools/fonts/font_list.txt)\n"
                 "  --ttf    folder of the TrueType files (default: $KES_FONT_FOLDER, else\n"
                 "           /usr/share/fonts/truetype/dejavu)\n"
                 "  --out    output folder (default: Resources/data/share/font)\n"
                 "  --group  resource group of the output folder (default: data/share/font)\n";
}

}  // namespace

int main(int argc, char** argv) {
    fs::path list = fs::path(FONTS_REPO_DIR) / "tools/fonts/font_list.txt";
    fs::path ttfDir = font_faces::Folder();
    fs::path outDir = fs::path(FONTS_REPO_DIR) / "Resources/data/share/font";
    // Used only for the names inside fonts.xml; --out does not change it, so another folder may
    // need --group as well.
    std::string group = "data/share/font";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument with nothing after it is a usage error. Exit
        // code 2 means wrong usage, 1 a failed run.
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        if (arg == "--list")
            list = argv[++i];
        else if (arg == "--ttf")
            ttfDir = argv[++i];
        else if (arg == "--out")
            outDir = argv[++i];
        else if (arg == "--group")
            group = argv[++i];
        else {
            Usage();
            return 2;
        }
    }
    std::vector<FontSpec> specs;
    if (!ParseList(list, specs)) return 1;
    std::map<std::string, Face> faces;
    // Must pass before the output folder is made; it also ensures that the faces.at lookup below
    // finds each file.
    if (!ReadFaces(specs, ttfDir, faces)) return 1;
    std::error_code error;
    // A failure is not reported here; it shows when MakeFont cannot write its page.
    fs::create_directories(outDir, error);
    for (const FontSpec& spec : specs)
        if (!MakeFont(spec, faces.at(spec.file).info, outDir)) return 1;
    if (!WriteFontList(specs, group, outDir)) {
        std::cerr << "fontmaker: cannot write the font list\n";
        return 1;
    }
    return 0;
}
