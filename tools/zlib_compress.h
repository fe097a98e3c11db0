#pragma once
// stb_image_write's own deflate packs poorly; zlib at its highest level is as deterministic and
// much smaller. A tool that writes PNGs defines STBIW_ZLIB_COMPRESS as ZlibCompress before it
// includes stb_image_write.h (and links zlib).
#include <zlib.h>

#include <cstdlib>

inline unsigned char* ZlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out) return nullptr;
    if (compress2(out, &bound, data, static_cast<uLong>(size), 9) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = static_cast<int>(bound);
    return out;
}
