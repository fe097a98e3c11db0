/*
 * Both public readers open the archive anew, walk its directory from the first entry and close it
 * through ZipHandle on whichever path they return. ReadZipEntry hands the matching entry to
 * ReadCurrentEntry, which fetches the packed bytes raw, decrypts them if needed, copies or
 * inflates them and compares the CRC. The caller's data and size are written only after all of
 * that succeeds. ZipCryptBytes runs the same Keys state over a plain buffer, without an archive.
 */
#include "engine/platform/zip_archive.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include "engine/core/regular_file.h"

// minizip's key schedule is written for C; `register` is gone from C++17.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wregister"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <minizip/crypt.h>
#pragma GCC diagnostic pop

namespace KES {

namespace {

// Encrypted entries begin with this many extra bytes, and their compressed size includes them.
constexpr std::size_t CRYPT_HEADER_SIZE = 12;
constexpr unsigned long METHOD_STORED = 0;
constexpr unsigned long METHOD_DEFLATED = Z_DEFLATED;
// Deflate cannot expand data more than this; stored data not at all.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// minizip's own stdio functions, except that only a regular file is opened: a pipe in an archive's
// place would block the open for ever.
voidpf ZCALLBACK OpenArchiveFile(voidpf, const void* filename, int) {
    return filename ? KES::OpenRegularFileStream(static_cast<const char*>(filename)) : nullptr;
}

ZipHandle OpenArchive(const std::string& path) {
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    // Only the open function is replaced; reading, seeking and closing stay minizip's stdio
    // versions, so the replacement has to return a stdio stream.
    functions.zopen64_file = &OpenArchiveFile;
    return ZipHandle(unzOpen2_64(path.c_str(), &functions));
}

// crypt.h indexes a table of unsigned long; zlib's own table has 32-bit entries.
const unsigned long* CrcTable() {
    // Built once, on first use, and kept until the program ends, so the returned pointer stays
    // valid for every Keys.
    static const auto table = [] {
        std::unique_ptr<unsigned long[]> t(new unsigned long[256]);
        const z_crc_t* crc = get_crc_table();
        for (int i = 0; i < 256; ++i) t[i] = crc[i];
        return t;
    }();
    return table.get();
}

// The running state of the cipher. Each byte decoded or encoded changes the keys, so bytes must
// pass in stream order from the first header byte, and each entry needs a new Keys. Both
// directions advance the keys with the plain byte, which keeps them in step.
struct Keys {
    unsigned long k[3];
    // init_keys reads a C string, so a zero byte inside the password would end it there.
    explicit Keys(const std::string& password) { init_keys(password.c_str(), k, CrcTable()); }
    std::uint8_t Decode(std::uint8_t byte) {
        int c = byte;
        // zdecode is a macro that replaces c with the plain byte, hence the local copy.
        zdecode(k, CrcTable(), c);
        return static_cast<std::uint8_t>(c);
    }
    std::uint8_t Encode(std::uint8_t byte) {
        int t;
        return static_cast<std::uint8_t>(zencode(k, CrcTable(), byte, t));
    }
};

// The current entry's information and its whole name (minizip leaves a name that fills the buffer
// unterminated, so the buffer is sized from the first call).
bool CurrentEntry(unzFile zip, unz_file_info64& info, std::string& name) {
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    name.assign(info.size_filename, '\0');
    return unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) == UNZ_OK;
}

// Fetches the current entry's stored bytes, still compressed and encrypted. A size of 0 succeeds
// without a read.
bool ReadRaw(unzFile zip, std::uint8_t* out, std::size_t size) {
    int method = 0;
    int level = 0;
    // The final 1 asks for raw mode, in which minizip neither inflates nor needs a password.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 20));
        const int got = unzReadCurrentFile(zip, out + done, chunk);
        // Zero means the entry ended before size bytes arrived, a negative value is an error; both
        // fail the read.
        if (got <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    unzCloseCurrentFile(zip);
    return ok && done == size;
}

// Inflates exactly size bytes into out (which has room for size + 1, so that a longer stream shows).
bool Inflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t size) {
    z_stream stream{};
    // Negative window bits select a bare deflate stream, as zip entries hold it, with no zlib
    // header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size + 1);
    const int result = inflate(&stream, Z_FINISH);
    // With size 100, a stream of 101 bytes ends with total_out 101, a longer one runs out of room
    // before Z_STREAM_END, and a shorter one ends below 100. All three fail.
    const bool ok = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return ok;
}

// Works on the entry minizip currently stands on, so info must come from that same entry. The
// ratio check divides instead of multiplying and so cannot overflow: 10320 claimed bytes need at
// least 10 packed ones.
int ReadCurrentEntry(unzFile zip, const unz_file_info64& info, std::uint64_t archiveSize,
                     const std::string& password, ByteBuffer& data, std::size_t& size, std::size_t maxSize) {
    if (info.compression_method != METHOD_STORED && info.compression_method != METHOD_DEFLATED)
        return ZIP_ENTRY_NOT_OPENED;
    const bool encrypted = (info.flag & 1) != 0;
    if (encrypted && password.empty()) return ZIP_ENTRY_NOT_OPENED;
    // Sizes a header cannot honestly give are refused before anything is allocated for them.
    if (info.uncompressed_size > MAX_RESOURCE_SIZE || info.uncompressed_size > maxSize ||
        info.compressed_size > archiveSize ||
        info.uncompressed_size / MAX_DEFLATE_RATIO > info.compressed_size ||
        (info.compression_method == METHOD_STORED && info.uncompressed_size > info.compressed_size))
        return ZIP_ENTRY_READ_FAILED;

    const std::size_t packedSize = info.compressed_size;
    ByteBuffer packed = AllocateBytes(packedSize);
    if (!packed || !ReadRaw(zip, packed.get(), packedSize)) return ZIP_ENTRY_READ_FAILED;

    const std::uint8_t* payload = packed.get();
    std::size_t payloadSize = packedSize;
    if (encrypted) {
        if (packedSize < CRYPT_HEADER_SIZE) return ZIP_ENTRY_READ_FAILED;
        Keys keys(password);
        std::uint8_t last = 0;
        // All 12 bytes are decoded although only the last is compared, because each one advances
        // the keys that the data after them needs.
        for (std::size_t i = 0; i < CRYPT_HEADER_SIZE; ++i) last = keys.Decode(packed[i]);
        // The header's last byte repeats the CRC's high byte, or the time's when sizes trail the data.
        const std::uint8_t check = (info.flag & 8) ? static_cast<std::uint8_t>(info.dosDate >> 8)
                                                   : static_cast<std::uint8_t>(info.crc >> 24);
        // dosDate keeps the time in its low 16 bits, so the shift by 8 gives the time's high byte.
        // One byte is a weak test: about one wrong password in 256 passes it, and then the entry
        // normally fails below as ZIP_ENTRY_READ_FAILED instead.
        if (last != check) return ZIP_ENTRY_NOT_OPENED;
        for (std::size_t i = CRYPT_HEADER_SIZE; i < packedSize; ++i) packed[i] = keys.Decode(packed[i]);
        payload += CRYPT_HEADER_SIZE;
        payloadSize -= CRYPT_HEADER_SIZE;
    }

    const std::size_t plainSize = info.uncompressed_size;
    // The extra byte gives Inflate its room for detecting a longer stream and later holds the
    // closing 0.
    ByteBuffer plain = AllocateBytes(plainSize + 1);
    if (!plain) return ZIP_ENTRY_READ_FAILED;
    if (info.compression_method == METHOD_STORED) {
        // The earlier check only refused a stored entry that was too short. Here the sizes must
        // agree once the header is gone: 112 packed bytes, encrypted, fit 100 plain ones.
        if (payloadSize != plainSize) return ZIP_ENTRY_READ_FAILED;
        std::copy(payload, payload + payloadSize, plain.get());
    } else if (!Inflate(payload, payloadSize, plain.get(), plainSize)) {
        return ZIP_ENTRY_READ_FAILED;
    }
    if (crc32(0, plain.get(), static_cast<uInt>(plainSize)) != info.crc) return ZIP_ENTRY_READ_FAILED;
    plain[plainSize] = 0;
    data = std::move(plain);
    size = plainSize;
    return 1;
}

}  // namespace

bool ListZipEntries(const std::string& archivePath, std::vector<std::string>& out) {
    ZipHandle zip = OpenArchive(archivePath);
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK) return false;
    unz_file_info64 info;
    std::string name;
    if (!CurrentEntry(zip.get(), info, name)) return false;
    do {
        // A failure after the first entry only ends the list; the names gathered so far stay and
        // the result is still true.
        out.push_back(name);
    } while (unzGoToNextFile(zip.get()) == UNZ_OK && CurrentEntry(zip.get(), info, name));
    return true;
}

int ReadZipEntry(const std::string& archivePath, const std::string& entryName, const std::string& password,
                 ByteBuffer& data, std::size_t& size, std::size_t maxSize) {
    std::error_code ec;
    // The error_code overload does not throw; a failure is reported below together with a failed
    // open. The size serves as the upper limit for an entry's compressed size.
    const std::uint64_t archiveSize = std::filesystem::file_size(archivePath, ec);
    ZipHandle zip = OpenArchive(archivePath);
    if (ec || !zip || unzGoToFirstFile(zip.get()) != UNZ_OK) return ZIP_ARCHIVE_UNUSABLE;
    unz_file_info64 info;
    std::string name;
    do {
        // Unlike in ListZipEntries, an unreadable entry before the match fails the whole call.
        if (!CurrentEntry(zip.get(), info, name)) return ZIP_ARCHIVE_UNUSABLE;
        if (name == entryName)
            return ReadCurrentEntry(zip.get(), info, archiveSize, password, data, size, maxSize);
    } while (unzGoToNextFile(zip.get()) == UNZ_OK);
    return ZIP_ENTRY_NOT_OPENED;
}

void ZipCryptBytes(const std::string& password, std::uint8_t* bytes, std::size_t count, bool encrypt) {
    // The keys start afresh on every call, so an encrypted stream must be passed whole, its 12
    // header bytes included; a second call for the rest would use the wrong keys.
    Keys keys(password);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = encrypt ? keys.Encode(bytes[i]) : keys.Decode(bytes[i]);
}

}  // namespace KES
