/*
 * Turns encoded picture bytes into RGBA rows with stb_image, whose implementation is compiled
 * here. A file is read whole into memory and then takes the same path as bytes already there. A
 * decode empties the caller's picture before anything can fail and fills it only once the decoder
 * has succeeded, so a false result leaves it empty.
 */
#include "engine/platform/image.h"

#include <climits>
#include <cstdio>

#include "engine/core/regular_file.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

namespace KES {

static_assert(STBI_MAX_DIMENSIONS == MAX_IMAGE_SIDE);

namespace {

// stb_image takes the length as an int, so a size above INT_MAX would not survive the casts below.
bool FitsDecoder(std::size_t size) {
    return size > 0 && size <= static_cast<std::size_t>(INT_MAX);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = OpenRegularFileStream(path);  // a pipe in a picture's place must not block
    if (!file) return false;
    std::uint8_t chunk[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 at the end and on an error alike; only ferror, asked before the close, tells
    // them apart.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

}  // namespace

bool ReadImageSize(const void* data, std::size_t size, int& width, int& height) {
    if (!data || !FitsDecoder(size)) return false;
    int channels = 0;
    // The sizes may already be written when the result is false, so go by the result.
    return stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &width, &height,
                                 &channels) == 1 &&
           width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE;
}

bool DecodeImage(const void* data, std::size_t size, KS_IMAGE& image) {
    image = KS_IMAGE{};
    if (!data || !FitsDecoder(size)) return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &width,
                                            &height, &channels, 4);
    if (!pixels) return false;
    if (width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    // Four channels were requested above whatever the file holds: 2 x 3 pixels give 24 bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    image.rgba.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    return true;
}

bool DecodeImageFile(const std::string& path, KS_IMAGE& image) {
    image = KS_IMAGE{};
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return DecodeImage(bytes.data(), bytes.size(), image);
}

}  // namespace KES
