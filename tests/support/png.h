#pragma once
// PNG helpers for the pixel tests. Exactly one source file per test binary includes
// support/png_implementation.h, which defines them.
#include <cstdint>
#include <functional>
#include <string>

namespace kes_test {

// A PNG of width by height whose pixel (x, y) is argb(x, y).
std::string Png(int width, int height, const std::function<std::uint32_t(int x, int y)>& argb);

// Writes 8-bit RGBA rows, top row first, as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

}  // namespace kes_test
