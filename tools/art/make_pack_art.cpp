// The level screen's background of every pack: a quiet paper desk in the pack's own tint, with a
// faint grid and a soft light where the board stands, so the clue numbers and cells stay the
// strongest marks on the screen. Writes <pack>/image/background.png for each pack folder of the
// Resources folder given (a folder with main/pack.xml).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "paint.h"

namespace fs = std::filesystem;
using namespace paint;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A tint per pack, in pack order; tutorials take the accent.
const std::uint32_t kTints[] = {kSkyTop, kSuccess,   kGold,      kHeart,
                                kAccent, 0xFF9B7FD1, 0xFF4FB3A9, 0xFFE08A4F};

Image Background(std::uint32_t tint) {
    Image image(kWidth, kHeight);
    const std::uint32_t top = Mix(kPaper, tint, 0.28f);
    const std::uint32_t bottom = Mix(kPaper, tint, 0.42f);
    image.Fill([](float, float) { return -1.0f; }, Vertical(top, bottom, 0.0f, static_cast<float>(kHeight)));

    // Light where the board stands, right of the controls' column.
    image.Cover(
        [](float x, float y) {
            const float dx = (x - 610.0f) / 520.0f, dy = (y - 420.0f) / 420.0f;
            return 0.55f * (1.0f - Smoothstep(0.0f, 1.0f, std::sqrt(dx * dx + dy * dy)));
        },
        WithAlpha(kWhite, 0.8f));

    // A faint grid of large cells, thicker every fifth line as on a board.
    constexpr float kCell = 32.0f;
    image.Cover(
        [](float x, float y) {
            auto line = [](float v, float& strength) {
                const float k = std::round(v / kCell);
                const float d = std::fabs(v - k * kCell);
                strength = static_cast<int>(k) % 5 == 0 ? 0.08f : 0.04f;
                return Cover(d - (strength > 0.07f ? 1.0f : 0.5f));
            };
            float sx = 0.0f, sy = 0.0f;
            const float cx = line(x, sx), cy = line(y, sy);
            return std::max(cx * sx, cy * sy);
        },
        Shade(tint, -0.5f));

    // The controls' column: a little darker, fading out towards the board.
    image.Cover([](float x, float) { return 0.10f * (1.0f - Smoothstep(150.0f, 260.0f, x)); },
                Shade(tint, -0.4f));

    // A soft vignette keeps the edges quiet.
    image.Cover(
        [](float x, float y) {
            const float dx = (x - kWidth / 2.0f) / (kWidth / 2.0f),
                        dy = (y - kHeight / 2.0f) / (kHeight / 2.0f);
            return 0.12f * Smoothstep(0.8f, 1.6f, std::sqrt(dx * dx + dy * dy));
        },
        Shade(tint, -0.6f));
    return image;
}

// The "background" value of a pack description, "" when it names none.
std::string BackgroundId(const std::string& text) {
    const std::string key = "key=\"background\" value=\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const std::size_t begin = at + key.size();
    const std::size_t end = text.find('"', begin);
    return end == std::string::npos ? "" : text.substr(begin, end - begin);
}

bool ReadText(const fs::path& path, std::string& text) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

struct Pack {
    fs::path folder;
    std::string background;  // "pack01/image background.png"
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pack_art <Resources folder>\n");
        return 2;
    }
    const fs::path resources = argv[1];
    // A pack folder is one with a main/pack.xml entry; every description is read before the first
    // picture is written, so one that cannot be read (a broken link, a folder) leaves all as it was.
    std::vector<Pack> packs;
    std::error_code error;
    for (fs::directory_iterator entry(resources, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path description = entry->path() / "main" / "pack.xml";
        std::error_code ignored;
        if (!entry->is_directory(ignored) || !fs::exists(fs::symlink_status(description, ignored))) continue;
        std::string text;
        if (!ReadText(description, text)) {
            std::fprintf(stderr, "make_pack_art: cannot read the pack's description %s\n",
                         description.c_str());
            return 1;
        }
        packs.push_back({entry->path(), BackgroundId(text)});
    }
    if (error) {
        std::fprintf(stderr, "make_pack_art: cannot read the folder %s\n", resources.c_str());
        return 1;
    }
    std::sort(packs.begin(), packs.end(), [](const Pack& a, const Pack& b) { return a.folder < b.folder; });

    bool ok = true;
    std::size_t ordinary = 0;
    for (const Pack& pack : packs) {
        // The folder below Resources, a blank, the file name.
        const std::size_t blank = pack.background.find(' ');
        if (blank == std::string::npos) continue;
        const bool tutorial = pack.folder.filename().string().rfind("tutorial", 0) == 0;
        const std::uint32_t tint =
            tutorial ? kAccent : kTints[ordinary++ % (sizeof(kTints) / sizeof(kTints[0]))];
        ok &= Save(Background(tint), resources / pack.background.substr(0, blank),
                   pack.background.substr(blank + 1));
    }
    return ok ? 0 : 1;
}
