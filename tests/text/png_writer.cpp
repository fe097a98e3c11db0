/*
 * Turns RGBA pixels into PNG bytes with stb_image_write, which hands its output to Append piece by
 * piece to be collected in one string; WritePng then saves that string to a file.
 */
#include "png_writer.h"

#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace text_test {

namespace {

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    // Rows are tightly packed at 4 bytes a pixel, so a width of 16 gives a stride of 64.
    stbi_write_png_to_func(Append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::string bytes = EncodePng(width, height, rgba);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return !bytes.empty() && static_cast<bool>(out);
}

}  // namespace text_test
