/*
 * Exercises KCByteStream as a writer and as a reader, on bytes in memory and on real files.
 * Written data is either compared with a fixed byte list or saved with Close() and read back by a
 * second stream, so a mistake made the same way in both directions still shows up in the fixed
 * list. Refused reads are tried with outputs preset to a recognisable value, which has to survive.
 * The file tests share a fixture that gives each test its own temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/byte_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ByteStreamFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates parallel runs and the test name separates tests within a run,
        // so no test finds files left by another.
        m_Dir = std::filesystem::temp_directory_path() /
                ("kes_byte_stream_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
    }
    // remove_all deletes symbolic links themselves and does not follow them, so even the link that
    // points to itself goes away here.
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    std::string Path(const char* name) const { return (m_Dir / name).string(); }

    std::filesystem::path m_Dir;
};

TEST(ByteStream, WritesLittleEndianWithoutPadding) {
    KCByteStream out;
    out.OpenWrite();
    const std::uint32_t u = 0x11223344u;
    const float f = 1.0f;  // 0x3F800000
    const std::uint64_t big = 0x0102030405060708ull;
    out.WriteU8(0xAB);
    out.WriteU32(&u);
    out.WriteU32(&f);
    out.WriteU64(&big);
    out.WriteString("hi");
    out.WriteString("");
    // 27 bytes: 1 for the single byte, 4 for u, 4 for the float, 8 for big, then 4 of length plus
    // "hi", then 4 zero bytes for the empty string. The length counts the characters only, with no
    // terminator stored, and nothing aligns u after the lone 0xAB.
    const Bytes expected = {0xAB, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x80, 0x3F,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x02,
                            0x00, 0x00, 0x00, 'h',  'i',  0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(out.Written(), expected);
}

TEST_F(ByteStreamFile, RoundTripThroughAFile) {
    const std::string path = Path("player.bin");
    {
        // The writer has its own scope, so it is closed and destroyed before the reader opens the
        // same path.
        KCByteStream out;
        ASSERT_TRUE(out.OpenWrite(path));
        const int count = -7;
        const float volume = 0.75f;
        const std::int64_t time = 4102444800LL;  // past 2038
        // Five letters but ten bytes in UTF-8, so a length counted in letters would cut the name
        // and shift every field after it.
        out.WriteString("Игрок");
        out.WriteU32(&volume);
        out.WriteU8(1);
        out.WriteU32(&count);
        out.WriteU64(&time);
        EXPECT_TRUE(out.Close());
    }
    KCByteStream in;
    ASSERT_TRUE(in.OpenRead(path));
    std::string name;
    float volume = 0;
    std::uint8_t flag = 0;
    int count = 0;
    std::int64_t time = 0;
    // The stream stores no field names or types, so the reads must repeat the order and widths of
    // the writes.
    EXPECT_TRUE(in.ReadString(name));
    EXPECT_TRUE(in.ReadU32(&volume));
    EXPECT_TRUE(in.ReadU8(flag));
    EXPECT_TRUE(in.ReadU32(&count));
    EXPECT_TRUE(in.ReadU64(&time));
    EXPECT_EQ(name, "Игрок");
    EXPECT_EQ(volume, 0.75f);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(time, 4102444800LL);
    // Consuming the last byte is not truncation; the flag rises only when a read asks for more
    // than is left, as the next one does.
    EXPECT_FALSE(in.IsTruncated());
    std::uint8_t extra = 9;
    EXPECT_FALSE(in.ReadU8(extra));  // at the end
    EXPECT_EQ(extra, 9);
    EXPECT_TRUE(in.IsTruncated());
}

TEST_F(ByteStreamFile, MissingFileIsNotOkAndDoesNothing) {
    KCByteStream in;
    EXPECT_FALSE(in.OpenRead(Path("none.bin")));
    EXPECT_FALSE(in.IsOk());
    std::uint8_t value = 5;
    EXPECT_FALSE(in.ReadU8(value));
    EXPECT_EQ(value, 5);

    KCByteStream out;
    // OpenWrite does not create missing parent folders, and the write after the failed open is
    // dropped.
    EXPECT_FALSE(out.OpenWrite(Path("no/such/folder/x.bin")));
    out.WriteU8(1);
    EXPECT_TRUE(out.Written().empty());
}

TEST_F(ByteStreamFile, WhatCannotBeReadAsAFileIsNotOkAndThrowsNothing) {
    std::filesystem::create_directories(Path("folder"));
    // Resolving a link to itself ends in a "too many links" error, which is a different failure
    // from a missing file.
    std::filesystem::create_symlink(Path("loop"), Path("loop"));
    std::filesystem::create_symlink(Path("folder"), Path("to_folder"));
    {
        KCByteStream out;
        ASSERT_TRUE(out.OpenWrite(Path("file.bin")));
        out.WriteU8(7);
        ASSERT_TRUE(out.Close());
    }
    // This target goes through a regular file as if it were a folder, so resolving it fails in yet
    // another way.
    std::filesystem::create_symlink(Path("file.bin/below"), Path("under_file"));
    for (const char* name : {"folder", "loop", "to_folder", "under_file", "none.bin", ""}) {
        KCByteStream in;
        EXPECT_NO_THROW(EXPECT_FALSE(in.OpenRead(Path(name))) << name);
        EXPECT_FALSE(in.IsOk()) << name;
        std::uint8_t value = 5;
        EXPECT_FALSE(in.ReadU8(value)) << name;
        EXPECT_EQ(value, 5) << name;
    }
    // A stream that failed on a folder can still read a real file afterwards.
    KCByteStream in;
    EXPECT_FALSE(in.OpenRead(Path("folder")));
    ASSERT_TRUE(in.OpenRead(Path("file.bin")));
    std::uint8_t value = 0;
    EXPECT_TRUE(in.ReadU8(value));
    EXPECT_EQ(value, 7);
}

TEST(ByteStream, TruncatedReadsAreReportedAndLeaveOutputsAlone) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The first two cases fail inside the 4-byte length, the last two in the text after it. With
    // 0xFFFFFFFF, a 32-bit sum of position and length would wrap, 4 + 0xFFFFFFFF = 3, and look as
    // if it fitted.
    const Case cases[] = {
        {"empty", {}},
        {"two of four bytes", {0x01, 0x02}},
        {"length says 5, 2 bytes follow", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"length 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
    };
    for (const Case& c : cases) {
        KCByteStream in;
        in.OpenRead(c.bytes);
        std::string text = "kept";
        EXPECT_FALSE(in.ReadString(text)) << c.what;
        EXPECT_EQ(text, "kept") << c.what;
        EXPECT_TRUE(in.IsTruncated()) << c.what;
        // Once truncated, later reads are refused even when bytes are left.
        std::uint8_t byte = 7;
        EXPECT_FALSE(in.ReadU8(byte)) << c.what;
        EXPECT_EQ(byte, 7) << c.what;
        // IsOk tells whether the stream was opened, so running out of bytes does not change it.
        EXPECT_TRUE(in.IsOk()) << c.what;
    }
}

TEST(ByteStream, ReadsStopExactlyAtTheEnd) {
    KCByteStream in;
    in.OpenRead(Bytes{1, 2, 3, 4, 5, 6, 7});
    std::uint32_t u = 0;
    EXPECT_TRUE(in.ReadU32(&u));
    EXPECT_EQ(u, 0x04030201u);
    std::uint64_t big = 42;
    EXPECT_FALSE(in.ReadU64(&big));  // 3 bytes left
    EXPECT_EQ(big, 42u);
}

TEST(ByteStream, NotOpenedDoesNothing) {
    KCByteStream s;
    EXPECT_FALSE(s.IsOk());
    s.WriteU8(1);
    s.WriteString("x");
    EXPECT_TRUE(s.Written().empty());
    std::string text = "kept";
    EXPECT_FALSE(s.ReadString(text));
    EXPECT_EQ(text, "kept");
    // A stream that was never opened refuses reads too, but that does not count as running out of
    // data.
    EXPECT_FALSE(s.IsTruncated());
}

}  // namespace
