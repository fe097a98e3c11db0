#pragma once
// Reader of one resource file that may be stored packed: "keslzo", the unpacked size (u32,
// little-endian) and one LZO1X stream. A file without the signature is used unchanged.
#include <cstdint>
#include <cstdio>

namespace KES {

constexpr char PACKED_SIGNATURE[6] = {'k', 'e', 's', 'l', 'z', 'o'};
constexpr std::uint32_t PACKED_HEADER_SIZE = 10;

class KC_PACKED_FILE {
public:
    KC_PACKED_FILE() = default;
    KC_PACKED_FILE(const KC_PACKED_FILE&) = delete;
    KC_PACKED_FILE& operator=(const KC_PACKED_FILE&) = delete;
    ~KC_PACKED_FILE();

    // False when a file is open already, the file cannot be opened or its header is cut short.
    bool Open(const char* path);
    // Fills buffer, which holds at least PayloadSize() bytes. A packed payload must decompress to
    // exactly the size its header gives.
    bool Read(void* buffer);
    bool Close();
    // Length of the open file; 0 when none is open.
    std::uint64_t GetFileLength();

    // The unpacked size of a packed file, the length of a raw one.
    std::uint64_t PayloadSize() const { return m_payloadSize; }
    bool IsPacked() const { return m_packed; }

private:
    std::FILE* m_file = nullptr;
    std::uint64_t m_payloadSize = 0;
    bool m_packed = false;
};

// Decompresses one LZO1X stream into exactly dstSize bytes; never writes past dst + dstSize or
// reads past src + srcSize. False for a corrupt stream or any other output size.
bool UnpackLzo(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst, std::size_t dstSize);

}  // namespace KES
