#include "resource_tree.h"

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/platform/file_system.h"
#include "engine/platform/zip_archive.h"
#include "support/file_bytes.h"
#include "support/temp_working_folder.h"

namespace fs = std::filesystem;

namespace test {

namespace {

// Registered while globals are initialised, hence before any test runs. GoogleTest takes
// ownership, so the pointer is not deleted here.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new kes_test::TempWorkingFolder("kes_repo"));

// Hold the fakes now alive. Releasing looks a pointer up here first, and TearDown deletes what
// remains.
std::set<KES::KS_TEXTURE*> g_Textures;
std::set<FakeSound*> g_Sounds;
// Static and never entered in g_Textures, so the fake release function refuses it instead of
// deleting it.
KES::KS_TEXTURE g_Default{0, 16, 16};

// Writes the low byte first whatever the machine's byte order; bits above the sixteenth are
// dropped.
void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x04034B50 comes out as 50 4B 03 04, the "PK" mark of a zip entry.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Deflate(const std::string& in) {
    z_stream s{};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, the
    // form a zip entry stores.
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, a single call with Z_FINISH completes the stream; total_out
    // then gives the real length.
    std::string out(deflateBound(&s, in.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Fixed values keep the archives identical from run to run.
constexpr std::uint32_t DOS_TIME = 0x5A3C;  // 11:17:56
constexpr std::uint32_t DOS_DATE = 0x58A1;  // 2024-05-01

}  // namespace

const std::string& Resources() {
    return KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
}

// Creates the folders on the way and replaces an existing file. Binary mode keeps packed bytes
// from being altered by line-end conversion.
void WriteResource(const std::string& relativePath, const std::string& bytes) {
    const fs::path path = fs::path(Resources()) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    return kes_test::ReadFile(path);
}

// Writes the six-byte mark "keslzo", four bytes of unpacked size, then the LZO data. A given
// sizeField replaces the true size, so a test can make the header disagree with the data.
std::string PackLzo(const std::string& payload, std::optional<std::uint32_t> sizeField) {
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // Data that does not compress grows; this is the LZO1X worst case for the input length.
    std::string packed(payload.size() + payload.size() / 16 + 64 + 3, '\0');
    lzo_uint packedSize = packed.size();
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                     reinterpret_cast<unsigned char*>(packed.data()), &packedSize, work.data());
    packed.resize(packedSize);
    std::string out = "keslzo";
    Put32(out, sizeField.value_or(static_cast<std::uint32_t>(payload.size())));
    return out + packed;
}

// The local header has 30 fixed bytes and MakeZip writes no extra field, so a first entry named
// "a.xml" has its data at 35. For an encrypted entry that is where the encryption header starts.
std::size_t FirstEntryDataOffset(const ZipEntrySpec& first) {
    return 30 + first.name.size();
}

// One pass appends each entry to out and its directory record to central, which is joined on at
// the end. The optional fields replace computed values without changing the data itself.
std::string MakeZip(const std::vector<ZipEntrySpec>& entries) {
    std::string out;
    std::string central;
    for (const ZipEntrySpec& e : entries) {
        const std::uint32_t crc =
            e.crcField.value_or(crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), e.content.size()));
        const std::uint32_t usize = e.sizeField.value_or(static_cast<std::uint32_t>(e.content.size()));
        std::string data = e.method == 8 ? Deflate(e.content) : e.content;
        unsigned flag = 0;
        if (!e.password.empty()) {
            flag |= 1;
            // Eleven filler bytes and one check byte make the 12-byte encryption header. The check
            // byte is the top byte of the CRC or, with a data descriptor, of the time, here 0x5A.
            // Header and data are encrypted in one run, since the cipher's state carries over.
            std::string header = "0123456789A";
            header += static_cast<char>(e.dataDescriptor ? (DOS_TIME >> 8) & 0xFF : crc >> 24);
            data = header + data;
            KES::ZipCryptBytes(e.password, reinterpret_cast<std::uint8_t*>(data.data()), data.size(), true);
        }
        if (e.dataDescriptor) flag |= 8;
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Measured after encryption, so nine stored bytes under a password count as 21.
        const std::uint32_t csize = e.compressedField.value_or(static_cast<std::uint32_t>(data.size()));

        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, flag);
        Put16(out, e.method);
        Put16(out, DOS_TIME);
        Put16(out, DOS_DATE);
        // With a data descriptor the local header holds zeros and the real figures follow the
        // data.
        Put32(out, e.dataDescriptor ? 0 : crc);
        Put32(out, e.dataDescriptor ? 0 : csize);
        Put32(out, e.dataDescriptor ? 0 : usize);
        Put16(out, e.name.size());
        Put16(out, 0);
        out += e.name + data;
        if (e.dataDescriptor) {
            Put32(out, 0x08074B50);
            Put32(out, crc);
            Put32(out, csize);
            Put32(out, usize);
        }

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, flag);
        Put16(central, e.method);
        Put16(central, DOS_TIME);
        Put16(central, DOS_DATE);
        // The directory carries the figures even when the local header has zeros, so a reader can
        // size the entry from here.
        Put32(central, crc);
        Put32(central, csize);
        Put32(central, usize);
        Put16(central, e.name.size());
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.name;
    }
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, entries.size());
    Put16(out, entries.size());
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

int g_TexturesLoaded = 0;
int g_TexturesLive = 0;
int g_SoundsLive = 0;

KES::KS_TEXTURE* FakeDefaultTexture() {
    return &g_Default;
}

void InstallFakeServices() {
    KES::KS_RESOURCE_SERVICES s;
    s.defaultTexture = [] { return FakeDefaultTexture(); };
    s.loadTexture = [](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Four bytes are needed because the fourth becomes the width. A refused image yields the
        // default and changes no counter.
        if (size < 4 || std::memcmp(bytes, "IMG", 3) != 0) return FakeDefaultTexture();
        ++g_TexturesLoaded;
        ++g_TexturesLive;
        auto* texture = new KES::KS_TEXTURE{0, bytes[3], 1};
        g_Textures.insert(texture);
        return texture;
    };
    s.releaseTexture = [](KES::KS_TEXTURE* texture) {
        // An unknown or already released pointer is reported, not deleted a second time.
        if (!g_Textures.erase(texture)) return -1;
        --g_TexturesLive;
        delete texture;
        return 1;
    };
    s.createSound = [](const void* data, std::size_t size, std::uint32_t, bool) -> KES::KC_SOUND* {
        if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return nullptr;
        ++g_SoundsLive;
        // Keeps the caller's pointer, not a copy, so the bytes must outlive the sound.
        auto* sound = new FakeSound{static_cast<const unsigned char*>(data), size};
        g_Sounds.insert(sound);
        return reinterpret_cast<KES::KC_SOUND*>(sound);
    };
    s.removeSound = [](KES::KC_SOUND* sound) {
        auto* fake = reinterpret_cast<FakeSound*>(sound);
        if (!g_Sounds.erase(fake)) return -1;
        // The sound still reads its bytes up to here (AddressSanitizer sees a use after free).
        volatile unsigned sum = 0;
        for (std::size_t i = 0; i < fake->size; ++i) sum = sum + fake->bytes[i];
        --g_SoundsLive;
        delete fake;
        return 1;
    };
    KES::g_ResourceServices = s;
}

void ResourceTree::SetUp() {
    std::error_code ec;
    // Removes files left by the previous test, which a scan would otherwise pick up.
    for (const auto& entry : fs::directory_iterator(Resources())) fs::remove_all(entry.path(), ec);
    repo = new KES::KC_REPOSITORY;
    KES::g_Repository = repo;
    InstallFakeServices();
    g_TexturesLoaded = g_TexturesLive = g_SoundsLive = 0;
}

void ResourceTree::TearDown() {
    // The repository goes first, while the services are still installed; the sets then hold only
    // what it did not release.
    delete repo;
    KES::g_Repository = nullptr;
    // Textures and sounds belong to the renderer and the audio output, which the repository
    // outlives; here the fakes stand in for both.
    for (KES::KS_TEXTURE* t : g_Textures) delete t;
    g_Textures.clear();
    for (FakeSound* s : g_Sounds) delete s;
    g_Sounds.clear();
    KES::g_ResourceServices = {};
}

}  // namespace test
