#pragma once
// Colours: float RGBA for computing, packed ARGB for vertices.
#include <cstdint>
#include <string_view>

namespace KES {

// Four bytes in memory order blue, green, red, alpha: read as one little-endian 32-bit number they
// are the ARGB value 0xAARRGGBB, the vertex colour format.
struct KS_COLOR32 {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
    std::uint8_t a = 0;

    KS_COLOR32() = default;
    explicit KS_COLOR32(std::uint32_t argb)
        : b(static_cast<std::uint8_t>(argb)),
          g(static_cast<std::uint8_t>(argb >> 8)),
          r(static_cast<std::uint8_t>(argb >> 16)),
          a(static_cast<std::uint8_t>(argb >> 24)) {}

    std::uint32_t ToU32() const {
        return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }

    // Four decimal numbers: alpha, red, green, blue, each truncated to a byte. With fewer the colour
    // is unchanged (false).
    bool Parse(std::string_view text);

    friend bool operator==(const KS_COLOR32&, const KS_COLOR32&) = default;
};
static_assert(sizeof(KS_COLOR32) == 4);

// Hexadecimal AARRGGBB, an optional 0x prefix accepted.
KS_COLOR32 ParseHexColor(std::string_view text);

// Channels meant in 0..1.
struct KS_COLORf {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Each channel clamped to 0..1 and rounded (c * 255 + 0.5), alpha in the top byte.
    std::uint32_t ToARGB() const;
};

}  // namespace KES
