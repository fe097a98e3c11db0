/*
 * Runs the file layer against real files in a scratch Resources tree: setting up the folders,
 * listing, path checks, and reading plain and packed files. Tests write their inputs with
 * test::WriteResource and then call the code with names that are mostly relative to Resources, so
 * the process's current folder is shared state that has to be put back after a change. Refusals
 * are checked as closely as successes, down to the result code, errno or the emptied record. A
 * last group of cases makes sure that a named pipe in a resource's place cannot hang the caller.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/platform/byte_buffer.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image.h"
#include "engine/platform/packed_file.h"
#include "engine/platform/repository.h"
#include "engine/platform/resource.h"
#include "engine/platform/zip_archive.h"
#include "resource_tree.h"

namespace fs = std::filesystem;
using KES::KC_FILE_SYSTEM;
using KES::KS_RESOURCE;

namespace {

// Runs body with a fresh empty working folder, then goes back to the Resources folder.
template <typename Body>
void InFreshWorkingFolder(Body body) {
    const fs::path folder = fs::path(test::Resources()) / "work";
    // A folder that already exists is kept with its contents, which lets a test put files under
    // work/ before calling this.
    fs::create_directories(folder);
    fs::current_path(folder);
    body(folder.string());
    // Constructing a KC_FILE_SYSTEM inside the body changes the current folder of the whole
    // process, and later relative names depend on it being Resources again.
    fs::current_path(test::Resources());
}

// Global because the hook is a lambda without captures, which has nowhere else to keep a count.
int g_HookCalls = 0;

using FileSystem = test::ResourceTree;

TEST_F(FileSystem, FirstUseCreatesResourcesAndMakesItCurrent) {
    KES::KS_CALLBACK* saved = KES::OnResourcesLoaded;
    KES::OnResourcesLoaded = KES::CreateCallback([](void*) { return ++g_HookCalls; });
    g_HookCalls = 0;
    InFreshWorkingFolder([](const std::string& work) {
        KC_FILE_SYSTEM fsys;
        // The folders are taken from the working folder at the time of construction, and each path
        // ends in a slash.
        EXPECT_EQ(fsys.BaseFolder(), work + "/");
        EXPECT_EQ(fsys.ResourcesFolder(), work + "/Resources/");
        EXPECT_TRUE(fs::is_directory(work + "/Resources"));
        EXPECT_EQ(fs::current_path(), fs::path(work) / "Resources");
        EXPECT_EQ(fsys.CurrentFolder(), fsys.ResourcesFolder());
    });
    EXPECT_EQ(g_HookCalls, 1);
    // Found this time: nothing is created, so the hook stays quiet, and the files stay.
    test::WriteResource("work/Resources/keep.txt", "x");
    InFreshWorkingFolder([](const std::string& work) {
        KC_FILE_SYSTEM fsys;
        EXPECT_EQ(fs::current_path(), fs::path(work) / "Resources");
        EXPECT_TRUE(fs::exists("keep.txt"));
    });
    EXPECT_EQ(g_HookCalls, 1);
    // The order matters: this frees the hook made above, and only then does the saved one return
    // to the slot. The other way round, the saved hook would be freed.
    KES::FreeHook(KES::OnResourcesLoaded);
    KES::OnResourcesLoaded = saved;
}

TEST_F(FileSystem, ResourcesThatCannotBeMadeLeaveAStatusText) {
    // A plain file with the folder's name makes creating the folder fail, even for a user who may
    // write anywhere.
    test::WriteResource("work/Resources", "a file in the way");
    KES::g_StatusText.clear();
    InFreshWorkingFolder([](const std::string&) { KC_FILE_SYSTEM fsys; });
    EXPECT_EQ(KES::g_StatusText, "Cant create \"Resources\"directory");
}

// True means that the folder exists afterwards, whether or not this call made it. A trailing slash
// is accepted, and a plain file in the middle of the path gives false.
TEST_F(FileSystem, MakeDirectories) {
    const std::string base = test::Resources() + "made";
    EXPECT_TRUE(KC_FILE_SYSTEM::MakeDirectories(base + "/a/b/c/"));
    EXPECT_TRUE(fs::is_directory(base + "/a/b/c"));
    EXPECT_TRUE(KC_FILE_SYSTEM::MakeDirectories(base + "/a/b"));  // exists already
    test::WriteResource("made/file", "x");
    EXPECT_FALSE(KC_FILE_SYSTEM::MakeDirectories(base + "/file/below"));
}

// A folder that cannot be made leaves the reason in errno, as the making found it: what stands in
// the way, not the "no such file" of a look afterwards.
TEST_F(FileSystem, MakeDirectoriesKeepsTheReasonAFolderCannotBeMade) {
    const std::string base = test::Resources() + "made/";
    fs::create_directories(base);
    test::WriteResource("made/file", "x");
    fs::create_symlink(base + "nowhere", base + "dangling");
    fs::create_symlink(base + "loop", base + "loop");
    // The last name is 300 bytes long, over the usual limit of 255 for one path component. The
    // dangling link exists as an entry but leads to no folder, hence ENOTDIR and not ENOENT.
    const std::pair<std::string, int> cases[] = {
        {base + "file", ENOTDIR},
        {base + "file/below/deeper", ENOTDIR},
        {base + "dangling/below", ENOTDIR},
        {base + "loop/below", ELOOP},
        {base + std::string(300, 'n') + "/below", ENAMETOOLONG},
    };
    for (const auto& [path, error] : cases) {
        // Successful calls need not reset errno, so without this a case could pass on the value
        // left by the one before.
        errno = 0;
        EXPECT_FALSE(KC_FILE_SYSTEM::MakeDirectories(path)) << path;
        EXPECT_EQ(errno, error) << path;
    }
}

// Three bytes, "PK" and 3, are enough for a zip. A file that is too short or holds something else
// gives 0, which stays distinct from the SIGNATURE_UNREADABLE of a file that cannot be opened. The
// explicit lengths state how many bytes each input has.
TEST_F(FileSystem, ProbeSignature) {
    struct Case {
        std::string bytes;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {std::string("PK\x03\x04rest", 8), KES::SIGNATURE_ZIP},
        {std::string("PK\x03", 3), KES::SIGNATURE_ZIP},
        {std::string("PK\x05\x06", 4), 0},
        {"PK", 0},
        {"", 0},
        {"keslzo", 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "probe" + std::to_string(i);
        test::WriteResource(name, cases[i].bytes);
        EXPECT_EQ(KC_FILE_SYSTEM::ProbeSignature(name), cases[i].expected) << i;
    }
    EXPECT_EQ(KC_FILE_SYSTEM::ProbeSignature("missing"), KES::SIGNATURE_UNREADABLE);
}

TEST_F(FileSystem, ListDirectoryIsSortedByBytesAndFiltered) {
    for (const char* name : {"b.xml", "B.xml", "a.png", "_x.xml", "a.xml"})
        test::WriteResource(std::string("l/") + name, "");
    fs::create_directories(test::Resources() + "l/sub");
    fs::create_directories(test::Resources() + "l/Abc");

    // The listing appends to the vector and sorts only what it adds: "kept" stays in front
    // although it would sort after "b.xml". In byte order capitals come before the underscore, and
    // that before small letters.
    std::vector<std::string> out = {"kept"};
    KC_FILE_SYSTEM::ListDirectory("l", out, KES::LIST_FILES, "*");
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "B.xml", "_x.xml", "a.png", "a.xml", "b.xml"}));

    out.clear();
    // The filter is an extension without its dot, and "*" lets every name through.
    KC_FILE_SYSTEM::ListDirectory("l", out, KES::LIST_FILES, "xml");
    EXPECT_EQ(out, (std::vector<std::string>{"B.xml", "_x.xml", "a.xml", "b.xml"}));

    out.clear();
    KC_FILE_SYSTEM::ListDirectory("l", out, KES::LIST_FOLDERS, "*");
    EXPECT_EQ(out, (std::vector<std::string>{"Abc", "sub"}));

    out.clear();
    KC_FILE_SYSTEM::ListDirectory("l/sub", out, KES::LIST_FOLDERS, "*");  // no sub-folders
    KC_FILE_SYSTEM::ListDirectory("l", out, 2, "*");                      // no such mode
    KC_FILE_SYSTEM::ListDirectory("missing", out, KES::LIST_FILES, "*");
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(KC_FILE_SYSTEM::ListFiles("l").size(), 5u);
}

TEST_F(FileSystem, ListArchiveSortsEntriesAndIgnoresOtherFiles) {
    test::WriteResource("z.zip", test::MakeZip({{"b.txt", "1"}, {"dir/a.txt", "2"}, {"B.txt", "3"}}));
    std::vector<std::string> out;
    KC_FILE_SYSTEM::ListArchive("z.zip", out);
    // Entries keep their folder as part of the name and are sorted by bytes as one flat list.
    EXPECT_EQ(out, (std::vector<std::string>{"B.txt", "b.txt", "dir/a.txt"}));

    // An empty archive is only its end record: not a zip by its signature, nothing listed.
    test::WriteResource("empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    test::WriteResource("plain.txt", "not a zip");
    out.clear();
    KC_FILE_SYSTEM::ListArchive("empty.zip", out);
    KC_FILE_SYSTEM::ListArchive("plain.txt", out);
    KC_FILE_SYSTEM::ListArchive("missing.zip", out);
    EXPECT_TRUE(out.empty());
}

// A ".." component is refused wherever it stands, even in "data/..", which would not leave
// Resources, while "a..b" is an ordinary name. The embedded 0 is refused because C file functions
// stop there and would open "da" instead.
TEST(ResourcePaths, InsideResources) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"data", true},
        {"data/share/main/other", true},
        {"a..b/c", true},
        {"..", false},
        {"../x", false},
        {"data/../../x", false},
        {"data/..", false},
        {"/etc", false},
        {std::string("da\0ta", 5), false},
    };
    for (const auto& [path, inside] : cases) EXPECT_EQ(KES::IsPathInsideResources(path), inside) << path;
}

// --- reading folder files ---

struct FolderCase {
    const char* what;
    std::string bytes;
    // Either 1 for a successful read or one of the RESOURCE_ error codes.
    int result;
    std::string payload;  // expected bytes when read
};

// A packed file starts with the six bytes "keslzo" and four bytes of size. With the signature but
// fewer than these ten bytes the file counts as not opened; once the header is complete, a bad
// stream or a wrong size is a failed read. A file without the full signature is returned as it is.
std::vector<FolderCase> FolderCases() {
    const std::string text = "The quick brown fox jumps over the lazy dog. " + std::string(300, 'z') + "end";
    std::string truncated = test::PackLzo(text);
    // The header still states the full size, so only the missing end of the stream can give the
    // damage away.
    truncated.resize(truncated.size() - 5);
    std::string corrupt = test::PackLzo(text);
    // Starting at byte 12 leaves the ten header bytes intact, so the failure has to come from
    // unpacking.
    for (std::size_t i = 12; i < corrupt.size(); i += 3) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    // The second argument of PackLzo replaces the size in the header. The two largest values probe
    // the byte added for the terminator: in 32 bits 0xFFFFFFFF + 1 wraps to 0, and 0xFFFFFFFE + 1
    // is a request of almost 4 GiB.
    return {
        {"five raw bytes", "hello", 1, "hello"},
        {"empty raw file", "", 1, ""},
        {"packed", test::PackLzo(text), 1, text},
        {"packed empty payload", test::PackLzo(""), 1, ""},
        {"signature and two bytes", "keslzo\x01\x02", KES::RESOURCE_NOT_OPENED, ""},
        {"signature only", "keslzo", KES::RESOURCE_NOT_OPENED, ""},
        {"signature and size, no stream", std::string("keslzo\x05\0\0\0", 10), KES::RESOURCE_READ_FAILED, ""},
        {"header says more", test::PackLzo(text, text.size() + 1), KES::RESOURCE_READ_FAILED, ""},
        {"header says less", test::PackLzo(text, text.size() - 1), KES::RESOURCE_READ_FAILED, ""},
        {"header size 0xFFFFFFFF", test::PackLzo(text, 0xFFFFFFFFu), KES::RESOURCE_READ_FAILED, ""},
        {"header size 0xFFFFFFFE", test::PackLzo(text, 0xFFFFFFFEu), KES::RESOURCE_READ_FAILED, ""},
        {"truncated stream", truncated, KES::RESOURCE_READ_FAILED, ""},
        {"corrupt stream", corrupt, KES::RESOURCE_READ_FAILED, ""},
        {"almost the signature", "keslz!rest", 1, "keslz!rest"},
    };
}

TEST_F(FileSystem, LoadResourceFromFolder) {
    for (const FolderCase& c : FolderCases()) {
        test::WriteResource("grp/file", c.bytes);
        KS_RESOURCE record("file");
        record.group = "grp";
        EXPECT_EQ(KC_FILE_SYSTEM::Instance().LoadResource(&record), c.result) << c.what;
        // A failed read must leave the record empty, so a caller that looks only at data never
        // finds half a payload.
        if (c.result != 1) {
            EXPECT_EQ(record.data, nullptr) << c.what;
            EXPECT_EQ(record.kind, KES::RESOURCE_NONE) << c.what;
            continue;
        }
        ASSERT_NE(record.data, nullptr) << c.what;
        EXPECT_EQ(record.kind, KES::RESOURCE_RAW);
        // The size counts the 0 added after the payload.
        ASSERT_EQ(record.size, c.payload.size() + 1) << c.what;
        const auto* bytes = static_cast<const char*>(record.data);
        EXPECT_EQ(std::string(bytes, c.payload.size()), c.payload) << c.what;
        EXPECT_EQ(bytes[c.payload.size()], 0) << c.what;
    }
}

TEST_F(FileSystem, LoadResourceOfMainFileAndMissingPlaces) {
    test::WriteResource("main.txt", "abc");
    // With no group set, the name is looked up directly in Resources. The size is 4: three bytes
    // of "abc" and the added 0.
    KS_RESOURCE main("main.txt");
    EXPECT_EQ(KC_FILE_SYSTEM::Instance().LoadResource(&main), 1);
    EXPECT_EQ(main.size, 4u);

    struct Case {
        std::string group, name;
        int result;
    };
    fs::create_directories(test::Resources() + "grp");
    // A bad group is reported as missing, and a bad name within a good group as not opened.
    // "../main.txt" does exist, seen from grp, so its refusal comes from the path and not from an
    // absent file.
    const std::vector<Case> cases = {
        {"grp", "missing", KES::RESOURCE_NOT_OPENED},    {"nogroup", "file", KES::RESOURCE_GROUP_MISSING},
        {"..", "etc", KES::RESOURCE_GROUP_MISSING},      {"grp/../..", "passwd", KES::RESOURCE_GROUP_MISSING},
        {"/etc", "passwd", KES::RESOURCE_GROUP_MISSING}, {"grp", "../main.txt", KES::RESOURCE_NOT_OPENED},
        {"grp", "..", KES::RESOURCE_NOT_OPENED},         {"", "/etc/passwd", KES::RESOURCE_NOT_OPENED},
    };
    for (const Case& c : cases) {
        KS_RESOURCE record(c.name);
        record.group = c.group;
        EXPECT_EQ(KC_FILE_SYSTEM::Instance().LoadResource(&record), c.result) << c.group << " " << c.name;
        EXPECT_EQ(record.data, nullptr);
    }
}

// Opening a named pipe for reading waits for a writer: in a resource's place it blocked the main
// thread in open() for ever. Each open runs on a thread; when one has not come back after a
// generous bound the test fails, then plays the writer (as often as needed) so that the thread ends.
bool ReturnsWithoutAWriter(const std::string& pipe, const std::function<void()>& openIt) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread reader([&] {
        openIt();
        done.set_value();
    });
    const bool prompt = finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The loop also runs after a prompt return, but then the future is ready and it ends at once.
    // It repeats because openIt may open the pipe more than once, and each open would wait for a
    // writer of its own.
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // With O_NONBLOCK, opening a pipe for writing fails at once when no reader is waiting, so
        // this thread cannot get stuck as well.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) close(writer);  // the reader sees the end of the file
    }
    // A thread must be joined before its object is destroyed. The join also makes whatever openIt
    // wrote visible to the caller.
    reader.join();
    return prompt;
}

TEST_F(FileSystem, ANamedPipeAmongTheResourcesIsRefusedAtOnce) {
    fs::create_directories(test::Resources() + "grp");
    const std::string pipe = test::Resources() + "grp/pipe.xml";
    const std::string archive = test::Resources() + "pipe.zip";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string pipe;
        std::function<bool()> refused;
    };
    // Each entry takes a different way in to the same kind of obstacle and returns true when the
    // pipe was refused. Loading the folder group itself still succeeds with a pipe inside; only
    // acquiring the document fails.
    const std::vector<Case> cases = {
        {"a file of a folder group", pipe,
         [] {
             KS_RESOURCE record("pipe.xml");
             record.group = "grp";
             return KC_FILE_SYSTEM::Instance().LoadResource(&record) == KES::RESOURCE_NOT_OPENED &&
                    record.data == nullptr;
         }},
        {"a document of a loaded group", pipe,
         [] {
             return KES::LoadResources("grp") == 1 && KES::AcquireXmlResource("grp pipe.xml") == nullptr;
         }},
        {"a packed file", pipe,
         [&] {
             KES::KC_PACKED_FILE file;
             return !file.Open(pipe.c_str());
         }},
        {"an archive group", archive, [] { return KES::LoadResources("pipe.zip") == -1; }},
        {"an archive's signature", archive,
         [&] { return KC_FILE_SYSTEM::ProbeSignature(archive) == KES::SIGNATURE_UNREADABLE; }},
        {"an archive's entry", archive,
         [&] {
             KES::ByteBuffer bytes;
             std::size_t size = 0;
             return KES::ReadZipEntry(archive, "a.xml", "", bytes, size, 1024) != 1;
         }},
        {"a picture read by path", pipe,
         [&] {
             KES::KS_IMAGE image;
             return !KES::DecodeImageFile(pipe, image);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool refused = false;
        // The flag is written on the reader thread and read here only after the helper has joined
        // it. It starts as false, so it turns true only when the call itself reports a refusal.
        EXPECT_TRUE(ReturnsWithoutAWriter(c.pipe, [&] { refused = c.refused(); }));
        EXPECT_TRUE(refused);
    }
}

TEST(PackedFile, OpenReadClose) {
    KES::KC_PACKED_FILE file;
    // Without an open file, closing and reading report false.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.Read(nullptr));
    test::WriteResource("packed", test::PackLzo("payload"));
    ASSERT_TRUE(file.Open((test::Resources() + "packed").c_str()));
    EXPECT_FALSE(file.Open((test::Resources() + "packed").c_str()));  // one file at a time
    EXPECT_TRUE(file.IsPacked());
    // The payload size leaves out any terminator, unlike the size of a loaded record, so a buffer
    // of exactly 7 bytes is enough.
    EXPECT_EQ(file.PayloadSize(), 7u);
    // A null buffer is refused without using up the payload: the next Read still delivers all of
    // it.
    EXPECT_FALSE(file.Read(nullptr));
    char buffer[7];
    EXPECT_TRUE(file.Read(buffer));
    EXPECT_EQ(std::string(buffer, 7), "payload");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Open((test::Resources() + "missing").c_str()));
}

}  // namespace
