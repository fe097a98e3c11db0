#pragma once
// PNG helpers for the pixel tests. Exactly one source file per test binary includes
// support/png_implementation.h, which defines them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kes_test {

// A PNG of width by height whose pixel (x, y) is argb(x, y).
std::string Png(int width, int height, const std::function<std::uint32_t(int x, int y)>& argb);

// Writes 8-bit RGBA rows, top row first, as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

// The width and height a PNG file's header states; false for a file that is no PNG.
inline bool PngSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N' ||
        header[3] != 'G')
        return false;
    auto be32 = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    width = be32(16);
    height = be32(20);
    return true;
}

}  // namespace kes_test
