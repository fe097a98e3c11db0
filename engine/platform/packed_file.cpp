/*
 * Reads a resource file whole, either as it stands or through LZO decompression. Open looks for
 * the signature and settles the payload size, from which the caller sizes the buffer that Read
 * then fills. Read finds its own position in the file, so it can be repeated until Close.
 */
#include "engine/platform/packed_file.h"

#include <cstring>

#include <lzo/lzo1x.h>

#include "engine/core/regular_file.h"
#include "engine/platform/byte_buffer.h"

namespace KES {

namespace {

bool LzoReady() {
    // Initialised once, on first use; a failure is remembered too, and every later unpacking is
    // refused.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

}  // namespace

bool UnpackLzo(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst, std::size_t dstSize) {
    if (!LzoReady() || !src || !dst) return false;
    // Carries the room in dst into the call and the number of bytes written out of it.
    lzo_uint produced = dstSize;
    const int result = lzo1x_decompress_safe(src, srcSize, dst, &produced, nullptr);
    return result == LZO_E_OK && produced == dstSize;
}

KC_PACKED_FILE::~KC_PACKED_FILE() {
    Close();
}

bool KC_PACKED_FILE::Open(const char* path) {
    if (m_file || !path) return false;
    m_file = OpenRegularFileStream(path);  // a pipe in a resource's place must not block the load
    if (!m_file) return false;
    m_packed = false;
    m_payloadSize = 0;

    char signature[sizeof PACKED_SIGNATURE];
    // A file shorter than the signature fails the count and is treated as raw.
    const bool hasSignature = std::fread(signature, 1, sizeof signature, m_file) == sizeof signature &&
                              std::memcmp(signature, PACKED_SIGNATURE, sizeof signature) == 0;
    if (hasSignature) {
        std::uint8_t size[4];
        if (std::fread(size, 1, sizeof size, m_file) != sizeof size || !LzoReady()) {
            // Closing here leaves the object free for another Open.
            Close();
            return false;
        }
        m_packed = true;
        // Lowest byte first: 0, 1, 0, 0 gives 256. Widening each byte before its shift keeps the
        // top one out of the sign bit of an int.
        m_payloadSize = std::uint32_t{size[0]} | std::uint32_t{size[1]} << 8 | std::uint32_t{size[2]} << 16 |
                        std::uint32_t{size[3]} << 24;
        return true;
    }
    m_payloadSize = GetFileLength();
    std::rewind(m_file);
    return true;
}

bool KC_PACKED_FILE::Read(void* buffer) {
    if (!m_file || !buffer || m_payloadSize > MAX_RESOURCE_SIZE) return false;
    if (!m_packed) {
        if (std::fseek(m_file, 0, SEEK_SET) != 0) return false;
        return std::fread(buffer, 1, m_payloadSize, m_file) == m_payloadSize;
    }
    const std::uint64_t length = GetFileLength();
    // The lower bound must come first, since the unsigned subtraction would wrap for a length
    // below 10, including the 0 that stands for a failed measurement.
    if (length < PACKED_HEADER_SIZE || length - PACKED_HEADER_SIZE > MAX_RESOURCE_SIZE) return false;
    const std::size_t packedSize = length - PACKED_HEADER_SIZE;
    ByteBuffer packed = AllocateBytes(packedSize);
    if (!packed || std::fseek(m_file, PACKED_HEADER_SIZE, SEEK_SET) != 0) return false;
    if (std::fread(packed.get(), 1, packedSize, m_file) != packedSize) return false;
    return UnpackLzo(packed.get(), packedSize, static_cast<std::uint8_t*>(buffer), m_payloadSize);
}

bool KC_PACKED_FILE::Close() {
    if (!m_file) return false;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared even when fclose reports an error, because the stream may not be used again either
    // way.
    m_file = nullptr;
    return closed;
}

std::uint64_t KC_PACKED_FILE::GetFileLength() {
    if (!m_file) return 0;
    // The position is put back afterwards, so measuring does not disturb a read in progress.
    const off_t position = ftello(m_file);
    if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(m_file);
    fseeko(m_file, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

}  // namespace KES
