/*
 * Checks where per-user data goes and how KES::WriteFileAtomic replaces a file on a real file
 * system. The AtomicWrite tests work in a "user" folder under the test Resources folder, which the
 * base fixture empties before each test, so a plain count of its entries shows whether a temporary
 * file was left. Tests write the same path several times in a row, because the backup a write
 * leaves is whatever the write before it stored. LinkedWrite runs the same replacement through
 * symbolic links.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "engine/platform/file_system.h"
#include "resource_tree.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // Copied before the change below, because the string getenv returns may be overwritten or
        // freed by a later setenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is removed again, not left as an empty string. Two objects
    // in one block are undone in reverse order, so nesting the same name also works.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    // Empty when the variable was unset, which is a different state from being set to "".
    std::optional<std::string> m_old;
};

TEST(UserDataFolder, FollowsTheBaseDirectorySpecification) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(KES::UserDataFolder("Company", "Product"), "/data/home/Company/Product/");
    }
    {
        // A relative XDG_DATA_HOME counts as unset, so the folder falls back to HOME. The slash at
        // the end of HOME must not be doubled in the result.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/player/");
        EXPECT_EQ(KES::UserDataFolder("Company", "Product"), "/home/player/.local/share/Company/Product/");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(KES::UserDataFolder("Company", "Product"), "/home/player/.local/share/Company/Product/");
        // Names from the configuration stay one folder level each.
        for (const char* bad : {"", ".", "..", "a/b", "../x"}) {
            // Each bad name is tried in both positions. "a/b" would add two levels and ".." would
            // climb out, so the whole result is the empty string, not a repaired path.
            EXPECT_EQ(KES::UserDataFolder(bad, "Product"), "") << bad;
            EXPECT_EQ(KES::UserDataFolder("Company", bad), "") << bad;
        }
    }
}

class AtomicWrite : public test::ResourceTree {
protected:
    std::string Path(const std::string& name) { return test::Resources() + "user/" + name; }
    // The user folder is made after the base SetUp, which empties the Resources folder and would
    // take it away again.
    void SetUp() override {
        ResourceTree::SetUp();
        fs::create_directories(test::Resources() + "user");
    }
    bool Write(const std::string& path, const std::string& bytes) {
        return KES::WriteFileAtomic(path, bytes.data(), bytes.size());
    }
    // Counts direct entries of any kind: files, folders, and links even when their target is
    // missing. The contents of subfolders are not counted.
    std::size_t FilesInFolder() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(test::Resources() + "user"), {}));
    }
};

TEST_F(AtomicWrite, ReplacesTheFileAndKeepsThePreviousAsBak) {
    const std::string path = Path("players.xml");
    ASSERT_TRUE(Write(path, "first"));
    EXPECT_EQ(test::ReadFile(path), "first");
    EXPECT_FALSE(fs::exists(path + ".bak"));  // nothing to keep yet

    ASSERT_TRUE(Write(path, "second"));
    EXPECT_EQ(test::ReadFile(path), "second");
    EXPECT_EQ(test::ReadFile(path + ".bak"), "first");

    // Empty contents are a valid write, not a failure. Only one earlier version is kept: the
    // backup moves on to "second" and "first" is gone.
    ASSERT_TRUE(Write(path, ""));
    EXPECT_EQ(test::ReadFile(path), "");
    EXPECT_EQ(test::ReadFile(path + ".bak"), "second");
    EXPECT_EQ(FilesInFolder(), 2u);  // no temporary file is left behind
}

TEST_F(AtomicWrite, KeepsTheModeOfTheFileItReplaces) {
    const std::string path = Path("game.xml");
    ASSERT_TRUE(Write(path, "one"));
    // 0600 differs from the 0644 a new file gets under the common umask of 022, so the check below
    // can tell a kept mode from a default one.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(Write(path, "two"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicWrite, FailuresLeaveTheOldFileAlone) {
    const std::string path = Path("game.xml");
    ASSERT_TRUE(Write(path, "kept"));
    EXPECT_FALSE(Write(Path("missing/game.xml"), "x"));  // no such folder
    EXPECT_FALSE(Write(Path(""), "x"));                  // a folder, not a file
    fs::create_directories(Path("taken"));
    EXPECT_FALSE(Write(Path("taken"), "x"));  // a folder stands where the file would go
    EXPECT_TRUE(fs::is_directory(Path("taken")));
    EXPECT_EQ(test::ReadFile(path), "kept");
    // The two entries are game.xml and the "taken" folder. There is no backup, because the only
    // write that succeeded had nothing to replace.
    EXPECT_EQ(FilesInFolder(), 2u);

    // A folder where the backup goes stops even root; errno says why.
    test::WriteResource("user/game.xml.bak/inside", "");
    // Cleared first, since calls that succeed do not reset errno and an old value would satisfy
    // the check below. The file put inside the backup's folder keeps that folder from being
    // replaced as an empty one could be.
    errno = 0;
    EXPECT_FALSE(Write(path, "new"));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(test::ReadFile(path), "kept");
    EXPECT_EQ(FilesInFolder(), 3u);  // no temporary file is left behind
}

struct LinkCase {
    const char* name;
    const char* link;  // players.xml in the user folder points here ("": the target's absolute path)
    const char* hop;   // when set, players.xml points to a second link, which points here
    bool targetExists;
};

// GoogleTest finds this overload by argument type and prints the case's name where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkedWrite : public AtomicWrite, public ::testing::WithParamInterface<LinkCase> {};

// A profile kept elsewhere through a link: the link stays, its target holds the new contents, the
// previous contents are the backup next to the link, and no folder keeps a temporary file.
TEST_P(LinkedWrite, WritesThroughTheLinkAndKeepsIt) {
    const LinkCase& c = GetParam();
    const std::string elsewhere = test::Resources() + "elsewhere/";
    fs::create_directories(elsewhere);
    const std::string target = elsewhere + "players.xml";
    // In the Dangling case the target's folder exists but the file does not, so the first write
    // has to create it through the link.
    if (c.targetExists) test::WriteResource("elsewhere/players.xml", "old");
    const std::string path = Path("players.xml");
    // With a hop the chain is players.xml to "hop" to the target. The link field is null in that
    // case, so it may be dereferenced only in the other branch. Relative targets are resolved from
    // the folder that holds the link.
    if (c.hop) {
        fs::create_symlink(c.hop, Path("hop"));
        fs::create_symlink("hop", path);
    } else {
        fs::create_symlink(*c.link ? c.link : target, path);
    }

    ASSERT_TRUE(Write(path, "new"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(test::ReadFile(target), "new");
    if (c.targetExists) {
        EXPECT_FALSE(fs::is_symlink(path + ".bak"));
        EXPECT_EQ(test::ReadFile(path + ".bak"), "old");
    } else {
        EXPECT_FALSE(fs::exists(path + ".bak"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1);
    // The links plus the backup, if there is one: Chain gives 2 + 1 = 3, Relative 1 + 1 = 2 and
    // Dangling 1 + 0 = 1.
    EXPECT_EQ(FilesInFolder(), (c.hop ? 2u : 1u) + (c.targetExists ? 1u : 0u));

    // By now the target exists in the Dangling case too, so from the second write on every case
    // has a backup.
    ASSERT_TRUE(Write(path, "newer"));
    EXPECT_EQ(test::ReadFile(target), "newer");
    EXPECT_EQ(test::ReadFile(path + ".bak"), "new");
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedWrite,
                         ::testing::Values(LinkCase{"Relative", "../elsewhere/players.xml", nullptr, true},
                                           LinkCase{"Absolute", "", nullptr, true},
                                           LinkCase{"Chain", nullptr, "../elsewhere/players.xml", true},
                                           LinkCase{"Dangling", "../elsewhere/players.xml", nullptr, false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AtomicWrite, ALinkThatLeadsNowhereFailsAndStays) {
    const std::string path = Path("players.xml");
    // This link points to itself, so following it never reaches a file and the system reports
    // ELOOP.
    fs::create_symlink("loop", Path("loop"));
    fs::create_symlink("loop", path);
    errno = 0;
    EXPECT_FALSE(Write(path, "x"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(AtomicWrite, TheNewFileIsAlwaysReadableAndWritableByItsOwner) {
    struct Case {
        mode_t old;
        mode_t expected;
    };
    // The expected mode is the old one with 0600 added: 0004 becomes 0604 and 0400 becomes 0600,
    // while 0644 already has both bits and stays.
    const Case cases[] = {{0600, 0600}, {0644, 0644}, {0000, 0600}, {0400, 0600}, {0200, 0600}, {0004, 0604}};
    for (const Case& c : cases) {
        const std::string path = Path("players.xml");
        ASSERT_TRUE(Write(path, "one"));
        ASSERT_EQ(chmod(path.c_str(), c.old), 0);
        ASSERT_TRUE(Write(path, "two")) << std::oct << c.old;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected) << std::oct << c.old;
        // The backup gets a plain mode again, so that a round does not begin with whatever mode
        // the last one left on it.
        ASSERT_EQ(chmod((path + ".bak").c_str(), 0600), 0);
    }
}

TEST_F(AtomicWrite, TemporariesLeftByKilledWritesGoAtTheNextWrite) {
    struct Case {
        const char* name;
        bool removed;
    };
    // Ours for players.xml: the three temporary forms with mkostemp's six characters.
    const Case cases[] = {
        {"players.xml.tmpA1b2C3", true},     {"players.xml.baktmpzzzzzz", true},
        {"players.xml.bak.tmp000000", true}, {"players.xml.tmpABCDE", false},
        {"players.xml.tmpABCDEFG", false},   {"players.xml.tmpAB-DEF", false},
        {"game.xml.tmpA1b2C3", false},       {"players.xml.broken-20260101T000000Z", false},
        {"players.xml.bak", false},          {"notes.txt", false},
    };
    const std::string path = Path("players.xml");
    ASSERT_TRUE(Write(path, "one"));
    // Planted after the first write, so only the second one can clear them. The name
    // players.xml.bak survives, but its "stale" contents give way to "one", as checked at the end.
    for (const Case& c : cases) test::WriteResource("user/" + std::string(c.name), "stale");
    // FOLDER has six characters, so the name fits the temporary form and only the entry's type
    // spares it.
    fs::create_directories(Path("players.xml.tmpFOLDER"));  // not a file of ours: stays
    ASSERT_TRUE(Write(path, "two"));
    for (const Case& c : cases) EXPECT_EQ(fs::exists(Path(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(Path("players.xml.tmpFOLDER")));
    EXPECT_EQ(test::ReadFile(path), "two");
    EXPECT_EQ(test::ReadFile(path + ".bak"), "one");
}

}  // namespace
