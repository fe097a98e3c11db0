#pragma once
// A raw byte stream over a file: values are written and read as their little-endian bytes, with no
// padding and no type marks; texts are a 32-bit byte count followed by the bytes.
//
// Every operation does nothing while the stream is not ok (not opened, or the file could not be
// read or created). Reads never go past the end: a read that would is refused, leaves its output
// untouched, and marks the stream truncated, after which every read is refused.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KCByteStream {
public:
    KCByteStream() = default;
    ~KCByteStream();
    KCByteStream(const KCByteStream&) = delete;
    KCByteStream& operator=(const KCByteStream&) = delete;

    // Reads the whole file for reading; true when it was read. False, and not ok, for anything that
    // cannot be read as a file (missing, a folder, no permission, a read error).
    bool OpenRead(const std::string& path);
    // Reads from bytes held in memory.
    void OpenRead(std::vector<std::uint8_t> bytes);
    // Creates (or empties) the file for writing; true when it could be created.
    bool OpenWrite(const std::string& path);
    // Writes into memory (see Written).
    void OpenWrite();
    // Flushes and closes a written file; true when every byte reached it. The stream is then not ok.
    bool Close();

    bool IsOk() const { return m_Ok; }
    // True once a read was refused because too few bytes were left.
    bool IsTruncated() const { return m_Truncated; }
    // The bytes written to memory so far.
    const std::vector<std::uint8_t>& Written() const { return m_Written; }

    void WriteU8(std::uint8_t value);
    // The 4 bytes at the address (an int, unsigned or float).
    void WriteU32(const void* value);
    // The 8 bytes at the address.
    void WriteU64(const void* value);
    void WriteString(const std::string& text);

    // Each returns true when the value was read.
    bool ReadU8(std::uint8_t& value);
    bool ReadU32(void* value);
    bool ReadU64(void* value);
    bool ReadString(std::string& text);

private:
    void Reset();
    void Write(const void* data, std::size_t size);
    bool Read(void* data, std::size_t size);

    bool m_Ok = false;
    bool m_Truncated = false;
    // Reading side.
    std::vector<std::uint8_t> m_Data;
    std::size_t m_Offset = 0;
    // Writing side: a file, or memory when there is none.
    std::FILE* m_File = nullptr;
    bool m_WriteFailed = false;
    std::vector<std::uint8_t> m_Written;
};
