/*
 * Copies values as raw bytes between memory and a stream, with one private Write and one private
 * Read doing the checks. Opening a file for reading loads it completely, so later reads only move
 * an offset. Writes go to the file or, when there is none, to a vector. Failed reads and writes
 * are remembered: a short read stops all later reads, while a bad write shows in the result of
 * Close.
 */
#include "engine/core/byte_stream.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/core/regular_file.h"

static_assert(std::endian::native == std::endian::little,
              "the byte forms are little-endian as stored in memory");

KCByteStream::~KCByteStream() {
    // The result is lost here; call Close first to learn whether the file was written in full.
    Close();
}

void KCByteStream::Reset() {
    Close();
    m_Ok = false;
    m_Truncated = false;
    m_Data.clear();
    m_Offset = 0;
    m_WriteFailed = false;
    m_Written.clear();
}

bool KCByteStream::OpenRead(const std::string& path) {
    Reset();
    // Plain reads: a folder, a pipe or a failing disk must give false, never an exception or a hang.
    const int fd = KES::OpenRegularFile(path);
    if (fd < 0) return false;
    bool ok = true;
    std::uint8_t chunk[64 * 1024];
    while (ok) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        m_Data.insert(m_Data.end(), chunk, chunk + n);
    }
    close(fd);
    if (!ok) {
        // A partly read file is discarded, so that its start cannot pass for the whole.
        m_Data.clear();
        return false;
    }
    m_Ok = true;
    return true;
}

void KCByteStream::OpenRead(std::vector<std::uint8_t> bytes) {
    Reset();
    m_Data = std::move(bytes);
    m_Ok = true;
}

bool KCByteStream::OpenWrite(const std::string& path) {
    Reset();
    m_File = std::fopen(path.c_str(), "wb");
    m_Ok = m_File != nullptr;
    return m_Ok;
}

void KCByteStream::OpenWrite() {
    Reset();
    m_Ok = true;
}

bool KCByteStream::Close() {
    bool written = !m_WriteFailed;
    if (m_File) {
        // fclose writes out what is still buffered, so a full disk may show only here.
        if (std::fclose(m_File) != 0) written = false;
        m_File = nullptr;
    }
    m_Ok = false;
    return written;
}

void KCByteStream::Write(const void* data, std::size_t size) {
    if (!m_Ok) return;
    if (m_File) {
        if (std::fwrite(data, 1, size, m_File) != size) m_WriteFailed = true;
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_Written.insert(m_Written.end(), bytes, bytes + size);
}

bool KCByteStream::Read(void* data, std::size_t size) {
    if (!m_Ok || m_Truncated) return false;
    // m_Offset never passes the size, so this difference cannot wrap, while m_Offset + size could.
    // With 10 bytes, offset 8 and size 4, 2 < 4 refuses the read and the offset stays at 8.
    if (m_Data.size() - m_Offset < size) {
        m_Truncated = true;
        return false;
    }
    std::memcpy(data, m_Data.data() + m_Offset, size);
    m_Offset += size;
    return true;
}

void KCByteStream::WriteU8(std::uint8_t value) {
    Write(&value, 1);
}

void KCByteStream::WriteU32(const void* value) {
    Write(value, 4);
}

void KCByteStream::WriteU64(const void* value) {
    Write(value, 8);
}

void KCByteStream::WriteString(const std::string& text) {
    if (text.size() > 0xFFFFFFFFu) {
        m_WriteFailed = true;  // the length would not fit its field
        return;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    Write(&length, 4);
    Write(text.data(), text.size());
}

bool KCByteStream::ReadU8(std::uint8_t& value) {
    return Read(&value, 1);
}

bool KCByteStream::ReadU32(void* value) {
    return Read(value, 4);
}

bool KCByteStream::ReadU64(void* value) {
    return Read(value, 8);
}

bool KCByteStream::ReadString(std::string& text) {
    if (!m_Ok || m_Truncated) return false;
    std::uint32_t length = 0;
    if (!Read(&length, 4)) return false;
    // The length comes from the file: never trust it beyond the bytes that are there.
    if (m_Data.size() - m_Offset < length) {
        m_Truncated = true;
        return false;
    }
    // The bytes 03 00 00 00 61 62 63 give a length of 3 and the text abc. Zero bytes inside a text
    // are kept, since the length alone decides where it ends.
    text.assign(reinterpret_cast<const char*>(m_Data.data() + m_Offset), length);
    m_Offset += length;
    return true;
}
