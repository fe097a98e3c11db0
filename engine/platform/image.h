#pragma once
// Pictures decoded from encoded bytes (PNG above all; also JPEG, BMP, TGA, GIF and the other formats
// stb_image reads) into 8-bit RGBA rows, top row first. Safe to call on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KES {

struct KS_IMAGE {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4 bytes
};

// Larger pictures are refused rather than decoded.
constexpr int MAX_IMAGE_SIDE = 8192;

// False (and `image` empty) for bytes that are not a picture, a broken one or one too large.
bool DecodeImage(const void* data, std::size_t size, KS_IMAGE& image);

// The size of the picture without decoding it; false when the bytes are no picture.
bool ReadImageSize(const void* data, std::size_t size, int& width, int& height);

// The same for a file; false also when it cannot be read.
bool DecodeImageFile(const std::string& path, KS_IMAGE& image);

}  // namespace KES
