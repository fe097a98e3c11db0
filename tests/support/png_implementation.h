// The definitions of support/png.h, with stb_image_write. Include in one source file per binary.
#include "support/png.h"

#include <cstdlib>
#include <vector>

#include <zlib.h>

namespace kes_test::png_detail {

// Deflate through the system zlib: stb's own deflate is most of a screenshot's cost in the
// sanitizer builds. The result is freed by stb with free().
inline unsigned char* Deflate(unsigned char* data, int size, int* outSize, int /*quality*/) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out) return nullptr;
    if (compress2(out, &bound, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = static_cast<int>(bound);
    return out;
}

}  // namespace kes_test::png_detail

#define STBIW_ZLIB_COMPRESS kes_test::png_detail::Deflate
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace kes_test {

std::string Png(int width, int height, const std::function<std::uint32_t(int x, int y)>& argb) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = argb(x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = static_cast<std::uint8_t>(c >> 24);
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    // Screenshots are mostly flat colour, which deflate packs well unfiltered: trying every row
    // filter in turn was most of a screenshot's time in the unoptimised sanitizer builds.
    stbi_write_force_png_filter = 0;
    const bool written = stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
    stbi_write_force_png_filter = -1;
    return written;
}

}  // namespace kes_test
