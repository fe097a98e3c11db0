#pragma once
// PNG files for the text tests: small pages for stand-in textures and the frame dumps a person
// looks at.
#include <cstdint>
#include <string>
#include <vector>

namespace text_test {

// RGBA bytes, row by row from the top.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace text_test
