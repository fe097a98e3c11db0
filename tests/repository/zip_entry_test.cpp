/*
 * Reads entries of zip archives through the file system's resource loader and checks the result
 * code, the bytes and the size. A test puts an archive into the Resources folder, mostly one built
 * by MakeZip, and ReadEntry then asks for an entry, naming the archive in the record's group. The
 * codes tell stages apart: RESOURCE_GROUP_MISSING when the archive itself cannot be used,
 * RESOURCE_NOT_OPENED when the entry cannot be opened, and RESOURCE_READ_FAILED when its data
 * turns out bad.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/platform/file_system.h"
#include "engine/platform/resource.h"
#include "engine/platform/zip_archive.h"
#include "resource_tree.h"

using KES::KC_FILE_SYSTEM;
using KES::KS_RESOURCE;

namespace {

// 231 bytes in all. The run of 200 spaces makes the deflated form much shorter than the stored
// one, so mixing up the two sizes would show.
const std::string kText = "<root><item name=\"one\"/>" + std::string(200, ' ') + "</root>";

// When the loader gives no data, bytes stays empty and size stays 0, which is how the tests see
// that a failure hands out nothing.
struct Read {
    int result;
    std::string bytes;
    std::uint32_t size = 0;
};

Read ReadEntry(const std::string& archive, const std::string& name, const std::string& password) {
    KS_RESOURCE record(name);
    record.group = archive;
    record.password = password;
    Read read{KC_FILE_SYSTEM::Instance().LoadResource(&record), {}};
    if (record.data) {
        read.bytes.assign(static_cast<const char*>(record.data), record.size);
        read.size = record.size;
        // Reads one byte past the counted size, so the loader's buffer has to be at least size + 1
        // long. EXPECT is used because ASSERT cannot return from a function that has a value.
        EXPECT_EQ(static_cast<const char*>(record.data)[record.size], 0);  // terminated, not counted
    }
    return read;
}

using ZipEntries = test::ResourceTree;

TEST_F(ZipEntries, ReadsStoredDeflatedAndEncryptedEntries) {
    const std::string pw = "a-setting-not-code";
    test::WriteResource("z.zip", test::MakeZip({
                                     {"stored.xml", kText, 0},
                                     {"deflated.xml", kText, 8},
                                     {"secret.xml", kText, 8, pw},
                                     {"secret_stored.xml", kText, 0, pw},
                                     test::ZipEntrySpec("trailing.xml", kText, 8, pw).WithDescriptor(),
                                     {"dir/empty.txt", "", 8},
                                 }));
    for (const char* name :
         {"stored.xml", "deflated.xml", "secret.xml", "secret_stored.xml", "trailing.xml"}) {
        const Read read = ReadEntry("z.zip", name, pw);
        EXPECT_EQ(read.result, 1) << name;
        EXPECT_EQ(read.bytes, kText) << name;
        EXPECT_EQ(read.size, kText.size()) << name;  // no terminator counted in archives
    }
    // A plain entry reads the same with or without a password.
    EXPECT_EQ(ReadEntry("z.zip", "stored.xml", "").bytes, kText);
    // An empty entry succeeds with size 0, which sets it apart from a missing one, whose result is
    // a failure.
    const Read empty = ReadEntry("z.zip", "dir/empty.txt", pw);
    EXPECT_EQ(empty.result, 1);
    EXPECT_EQ(empty.size, 0u);
}

TEST_F(ZipEntries, EntriesThatCannotBeOpenedAreFailures) {
    const std::string pw = "right";
    test::WriteResource("z.zip", test::MakeZip({{"secret.xml", kText, 8, pw}, {"Plain.xml", kText}}));
    struct Case {
        const char* name;
        const char* password;
        int result;
    };
    const std::vector<Case> cases = {
        {"secret.xml", "", KES::RESOURCE_NOT_OPENED},        // encrypted, no password
        {"secret.xml", "wrong", KES::RESOURCE_NOT_OPENED},   // its check byte does not match
        {"missing.xml", "right", KES::RESOURCE_NOT_OPENED},  // not there: no success without data
        {"plain.xml", "right", KES::RESOURCE_NOT_OPENED},    // names are case-sensitive
        {"", "right", KES::RESOURCE_NOT_OPENED},
    };
    for (const Case& c : cases) {
        const Read read = ReadEntry("z.zip", c.name, c.password);
        EXPECT_EQ(read.result, c.result) << c.name << " / " << c.password;
        EXPECT_TRUE(read.bytes.empty());
    }
}

TEST_F(ZipEntries, WrongPasswordPassingTheCheckByteFailsOnTheCrc) {
    const std::string pw = "right";
    const std::string zip = test::MakeZip({{"secret.xml", kText, 8, pw}});
    test::WriteResource("z.zip", zip);
    // One password in 256 decrypts the header's check byte right; find one.
    const std::size_t at = test::FirstEntryDataOffset({"secret.xml"});
    std::string wrong;
    // At about one match in 256 a few hundred guesses usually do; the limit only keeps the loop
    // from running forever, and the ASSERT after it reports a search that found nothing.
    for (int i = 0; i < 100000 && wrong.empty(); ++i) {
        std::string candidate = "guess" + std::to_string(i);
        // A fresh copy for each guess, because the bytes are decrypted in place.
        std::string header = zip.substr(at, 12);
        KES::ZipCryptBytes(candidate, reinterpret_cast<std::uint8_t*>(header.data()), 12, false);
        const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(kText.data()), kText.size());
        // The last of the 12 header bytes must equal the top byte of the CRC. This holds because
        // the entry has no data descriptor; with one, the time would supply the check byte.
        if (static_cast<std::uint8_t>(header[11]) == (crc >> 24)) wrong = candidate;
    }
    ASSERT_FALSE(wrong.empty());
    const Read read = ReadEntry("z.zip", "secret.xml", wrong);
    // The password got past the check byte, so the entry opens and the failure comes only while
    // reading. That is why the code differs from the "wrong" case in the test above.
    EXPECT_EQ(read.result, KES::RESOURCE_READ_FAILED);
    EXPECT_TRUE(read.bytes.empty());
}

TEST_F(ZipEntries, CorruptArchivesAndEntriesFailCleanly) {
    const std::string pw = "pw";
    std::string flipped = test::MakeZip({{"a.xml", kText, 8}});
    // The exclusive or flips a single bit, so the byte is sure to change whatever its value was.
    flipped[test::FirstEntryDataOffset({"a.xml"}) + 3] ^= 0x40;
    std::string flippedStored = test::MakeZip({{"a.xml", kText, 0}});
    // Stored data has no compressed structure to break, so only the CRC can reveal this change.
    flippedStored[test::FirstEntryDataOffset({"a.xml"}) + 3] ^= 0x40;
    std::string flippedSecret = test::MakeZip({{"a.xml", kText, 8, pw}});
    // Offset 20 lies beyond the 12-byte encryption header, in the ninth byte of the encrypted
    // data, so the password check still passes.
    flippedSecret[test::FirstEntryDataOffset({"a.xml"}) + 20] ^= 0x40;
    const std::string whole = test::MakeZip({{"a.xml", kText, 8}});

    struct Case {
        const char* what;
        std::string zip;
        int result;
    };
    // Sizes are wrong in both directions and at the 32-bit limit, where adding one for a
    // terminator would wrap 0xFFFFFFFF to 0. Deflate expands at most about 1032 to 1, so 100 MiB
    // cannot come from this short stream. The three cut archives have lost the end record, which
    // stands last, so no entry can even be looked up.
    const std::vector<Case> cases = {
        {"wrong crc", test::MakeZip({test::ZipEntrySpec("a.xml", kText).WithCrc(0x12345678u)}),
         KES::RESOURCE_READ_FAILED},
        {"flipped deflate byte", flipped, KES::RESOURCE_READ_FAILED},
        {"flipped stored byte", flippedStored, KES::RESOURCE_READ_FAILED},
        {"flipped encrypted byte", flippedSecret, KES::RESOURCE_READ_FAILED},
        {"size one less",
         test::MakeZip({test::ZipEntrySpec("a.xml", kText, 8).WithSize(uint32_t(kText.size() - 1))}),
         KES::RESOURCE_READ_FAILED},
        {"size one more",
         test::MakeZip({test::ZipEntrySpec("a.xml", kText, 8).WithSize(uint32_t(kText.size() + 1))}),
         KES::RESOURCE_READ_FAILED},
        {"stored size one more",
         test::MakeZip({test::ZipEntrySpec("a.xml", kText, 0).WithSize(uint32_t(kText.size() + 1))}),
         KES::RESOURCE_READ_FAILED},
        {"size 0xFFFFFFFF", test::MakeZip({test::ZipEntrySpec("a.xml", kText, 8).WithSize(0xFFFFFFFFu)}),
         KES::RESOURCE_READ_FAILED},
        {"size 0xFFFFFFFE", test::MakeZip({test::ZipEntrySpec("a.xml", kText, 8).WithSize(0xFFFFFFFEu)}),
         KES::RESOURCE_READ_FAILED},
        {"compressed size beyond the archive",
         test::MakeZip({test::ZipEntrySpec("a.xml", kText).WithCompressedSize(1u << 20)}),
         KES::RESOURCE_READ_FAILED},
        {"more than deflate can expand",
         test::MakeZip({test::ZipEntrySpec("a.xml", kText).WithSize(100u << 20)}), KES::RESOURCE_READ_FAILED},
        {"unknown method", test::MakeZip({{"a.xml", kText, 12}}), KES::RESOURCE_NOT_OPENED},
        {"cut in the data", whole.substr(0, test::FirstEntryDataOffset({"a.xml"}) + 5),
         KES::RESOURCE_GROUP_MISSING},
        {"cut in the central directory", whole.substr(0, whole.size() - 30), KES::RESOURCE_GROUP_MISSING},
        {"only a local header", whole.substr(0, 30), KES::RESOURCE_GROUP_MISSING},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for each case, so a read must see the new bytes and not
        // an archive opened earlier.
        test::WriteResource("bad.zip", c.zip);
        const Read read = ReadEntry("bad.zip", "a.xml", pw);
        EXPECT_EQ(read.result, c.result) << c.what;
        EXPECT_TRUE(read.bytes.empty()) << c.what;
    }
}

// The archive was made by Info-ZIP ("zip -P kestra-fixture"), which encrypts with its own code and
// writes the sizes after the data: the reader must agree with an implementation that is not ours.
TEST_F(ZipEntries, ReadsAnArchiveEncryptedByInfoZip) {
    const std::string zip = test::ReadFile(std::string(KES_TEST_DATA_DIR) + "/zip/infozip_encrypted.zip");
    ASSERT_FALSE(zip.empty());
    test::WriteResource("info.zip", zip);
    const Read read = ReadEntry("info.zip", "hello.xml", "kestra-fixture");
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.bytes, test::ReadFile(std::string(KES_TEST_DATA_DIR) + "/zip/hello.xml"));
    // The password differs only in the case of its last letter. Just failure is asserted, not its
    // kind, since a wrong password may be stopped by the check byte or later by the data.
    EXPECT_NE(ReadEntry("info.zip", "hello.xml", "kestra-fixturE").result, 1);
}

}  // namespace
