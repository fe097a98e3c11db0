#pragma once
// A Resources tree made by the tests: every test binary runs in a fresh temporary working folder
// whose Resources folder the file system finds on first use. The fixture empties it before each
// test, installs fake texture and sound services and a fresh repository.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/render.h"
#include "engine/platform/repository.h"

namespace test {

// The Resources folder ("/.../Resources/").
const std::string& Resources();

// Writes bytes to Resources + relative path, creating folders on the way.
void WriteResource(const std::string& relativePath, const std::string& bytes);
std::string ReadFile(const std::string& path);

// "keslzo", the size (or sizeField when given) and the LZO1X stream of payload.
std::string PackLzo(const std::string& payload, std::optional<std::uint32_t> sizeField = std::nullopt);

struct ZipEntrySpec {
    std::string name;
    std::string content;
    int method = 8;                         // 0 stored, 8 deflated
    std::string password;                   // encrypted with it when not empty
    bool dataDescriptor = false;            // sizes and CRC after the data; the check byte is then the time's
    std::optional<std::uint32_t> crcField;  // written instead of the true CRC
    std::optional<std::uint32_t> sizeField;        // written instead of the true uncompressed size
    std::optional<std::uint32_t> compressedField;  // written instead of the true compressed size

    ZipEntrySpec(std::string entryName, std::string bytes = "", int entryMethod = 8,
                 std::string entryPassword = "")
        : name(std::move(entryName)),
          content(std::move(bytes)),
          method(entryMethod),
          password(std::move(entryPassword)) {}
    ZipEntrySpec& WithDescriptor() {
        dataDescriptor = true;
        return *this;
    }
    ZipEntrySpec& WithCrc(std::uint32_t crc) {
        crcField = crc;
        return *this;
    }
    ZipEntrySpec& WithCompressedSize(std::uint32_t size) {
        compressedField = size;
        return *this;
    }
    ZipEntrySpec& WithSize(std::uint32_t size) {
        sizeField = size;
        return *this;
    }
};
// A zip archive written byte by byte, so that tests control every field.
std::string MakeZip(const std::vector<ZipEntrySpec>& entries);
// Where the first entry's stored data begins in MakeZip's output.
std::size_t FirstEntryDataOffset(const ZipEntrySpec& first);

// Fake textures and sounds: "IMG" followed by a width byte decodes to a texture; "OggS" makes a
// sound that checks, when it is removed, that the bytes it reads are still alive.
struct FakeSound {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};
KES::KS_TEXTURE* FakeDefaultTexture();
extern int g_TexturesLoaded;
extern int g_TexturesLive;
extern int g_SoundsLive;
void InstallFakeServices();

class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    KES::KC_REPOSITORY* repo = nullptr;
};

}  // namespace test
