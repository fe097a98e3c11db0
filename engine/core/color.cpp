#include "engine/core/color.h"

#include "engine/core/string_utils.h"

namespace KES {

bool KS_COLOR32::Parse(std::string_view text) {
    const auto fields = SplitNumberFields(text);
    if (fields.size() < 4) return false;
    // Truncation to a byte keeps the low 8 bits, as a cast does.
    a = static_cast<std::uint8_t>(ToInt(fields[0]));
    r = static_cast<std::uint8_t>(ToInt(fields[1]));
    g = static_cast<std::uint8_t>(ToInt(fields[2]));
    b = static_cast<std::uint8_t>(ToInt(fields[3]));
    return true;
}

KS_COLOR32 ParseHexColor(std::string_view text) {
    return KS_COLOR32(FromHexString(text));
}

namespace {

std::uint32_t ChannelByte(float c) {
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0;  // NaN reads as 0 too
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

std::uint32_t KS_COLORf::ToARGB() const {
    return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

}  // namespace KES
