/*
 * Decodes an encoded image from memory into RGBA bytes and compares it with a nonogram picture by
 * sampling one pixel per cell. ShowsPicture works on what DecodePng filled in, so a failed decode
 * must stop the caller first.
 */
#include "thumbnail.h"

#include <algorithm>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace levels_test {

bool DecodePng(const std::string& bytes, Decoded& out) {
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &out.width, &out.height, &channels, 4);
    if (!pixels) return false;
    // Four bytes per pixel whatever the source had, since the load asks for 4 channels. The copy
    // lets stb's buffer be freed right away.
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height * 4);
    stbi_image_free(pixels);
    return true;
}

bool ShowsPicture(const Decoded& image, const nonogram::Picture& picture, std::string& why) {
    constexpr double kMargin = 5.0;
    const int n = std::max(picture.width, picture.height);
    // A 110 pixel wide image of a 10x5 picture has pitch 10; cell (0, 0) is read at x = 10, y =
    // 35, as 2.5 empty cells lie above.
    const double pitch = (image.width - 2 * kMargin) / n;
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column) {
            const int x = static_cast<int>(kMargin + pitch * ((n - picture.width) / 2.0 + column + 0.5));
            const int y = static_cast<int>(kMargin + pitch * ((n - picture.height) / 2.0 + row + 0.5));
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            const bool dark = p[3] == 255 && (p[0] * 3 + p[1] * 6 + p[2]) / 10 < 110;
            if (dark != picture.At(column, row)) {
                why = "cell " + std::to_string(column) + " " + std::to_string(row) + " at pixel " +
                      std::to_string(x) + " " + std::to_string(y) + (dark ? " is dark" : " is not dark");
                return false;
            }
        }
    return true;
}

}  // namespace levels_test
