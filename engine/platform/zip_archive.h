#pragma once
// Entries of zip archives, read through minizip. Encrypted entries use the traditional PKWARE
// scheme: minizip as packaged here cannot decrypt, so they are read raw, decrypted with minizip's
// own key routines, inflated with zlib and checked against their CRC.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/byte_buffer.h"

namespace KES {

// Results of ReadZipEntry besides 1 (read): the archive cannot be opened or walked; the entry is
// not there or cannot be opened (unknown method, encrypted and the password does not open it);
// the entry's bytes cannot be read or are corrupt (short read, bad stream, CRC mismatch, oversize).
constexpr int ZIP_ARCHIVE_UNUSABLE = -1;
constexpr int ZIP_ENTRY_NOT_OPENED = -108;
constexpr int ZIP_ENTRY_READ_FAILED = -109;

// Appends the name of every entry, in archive order (entries in sub-folders with their path).
// False when the archive cannot be opened or has no readable first entry.
bool ListZipEntries(const std::string& archivePath, std::vector<std::string>& out);

// Reads the first entry whose name equals entryName byte for byte. An encrypted entry is opened
// with password, an unencrypted one without. On success data holds size bytes followed by a 0.
// An entry whose header gives more than maxSize bytes is refused before it is inflated.
int ReadZipEntry(const std::string& archivePath, const std::string& entryName, const std::string& password,
                 ByteBuffer& data, std::size_t& size, std::size_t maxSize = MAX_RESOURCE_SIZE);

// Decrypts bytes in place with the keys of password; used by the reader and by tools that write
// encrypted fixtures (encrypt = true).
void ZipCryptBytes(const std::string& password, std::uint8_t* bytes, std::size_t count, bool encrypt);

}  // namespace KES
