// Draws the pictures of the full-screen letterbox bands and their description:
//   Resources/data/share/image/letterbox/ear_tile.png  64 by 64, repeats both ways: a deep ink
//                                                      ground with a faint diagonal weave
//   Resources/data/share/image/letterbox/ear_line.png  4 by 4, a soft shadow drawn along the
//                                                      picture's edge (tiled along either side)
//   Resources/data/data.xml                            the "ear" sprites naming them
// Run: make_letterbox_art <Resources folder>.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int kTile = 64;
constexpr int kLine = 4;
constexpr std::uint32_t kInk = 0xFF2E3A4A;  // the palette's ink
constexpr float kGroundShade = 0.72f;       // the ground is the ink, darker
constexpr float kWeaveLift = 0.08f;         // how much the weave lightens the ground
constexpr float kShadowAlpha = 0.45f;

std::uint8_t Channel(std::uint32_t argb, int shift) {
    return static_cast<std::uint8_t>((argb >> shift) & 0xFF);
}

std::uint8_t Clamp(float value) {
    return static_cast<std::uint8_t>(std::fmin(255.0f, std::fmax(0.0f, std::round(value))));
}

bool WritePng(const std::filesystem::path& path, int size, const std::vector<std::uint8_t>& rgba) {
    return stbi_write_png(path.string().c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

// Two sets of diagonal stripes whose period divides the tile, so the picture repeats seamlessly.
std::vector<std::uint8_t> DrawTile() {
    std::vector<std::uint8_t> rgba(kTile * kTile * 4);
    const float period = kTile / 4.0f;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const float a = 0.5f + 0.5f * std::cos(2.0f * 3.14159265f * static_cast<float>(x + y) / period);
            const float b = 0.5f + 0.5f * std::cos(2.0f * 3.14159265f * static_cast<float>(x - y) / period);
            const float light = kGroundShade * (1.0f + kWeaveLift * (a * a * a + b * b * b));
            std::uint8_t* p = &rgba[(y * kTile + x) * 4];
            p[0] = Clamp(Channel(kInk, 16) * light);
            p[1] = Clamp(Channel(kInk, 8) * light);
            p[2] = Clamp(Channel(kInk, 0) * light);
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<std::uint8_t> DrawLine() {
    std::vector<std::uint8_t> rgba(kLine * kLine * 4);
    for (int i = 0; i < kLine * kLine; ++i) {
        rgba[i * 4 + 0] = 0;
        rgba[i * 4 + 1] = 0;
        rgba[i * 4 + 2] = 0;
        rgba[i * 4 + 3] = Clamp(255.0f * kShadowAlpha);
    }
    return rgba;
}

const char* const kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- Made by tools/art/make_letterbox_art.cpp. The bands beside the picture in full screen. -->
<ear>
	<ear_tile TEXTURE="data/share/image/letterbox ear_tile.png"/>
	<ear_line TEXTURE="data/share/image/letterbox ear_line.png"/>
</ear>
)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_letterbox_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path resources(argv[1]);
    const std::filesystem::path folder = resources / "data/share/image/letterbox";
    std::filesystem::create_directories(folder);
    if (!WritePng(folder / "ear_tile.png", kTile, DrawTile()) ||
        !WritePng(folder / "ear_line.png", kLine, DrawLine())) {
        std::fprintf(stderr, "make_letterbox_art: cannot write the pictures\n");
        return 1;
    }
    std::ofstream out(resources / "data/data.xml", std::ios::binary);
    out << kDescription;
    return out ? 0 : 1;
}
