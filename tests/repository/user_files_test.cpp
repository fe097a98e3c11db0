#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/file_system.h"
#include "resource_tree.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserDataFolder, FollowsTheBaseDirectorySpecification) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(KES::UserDataFolder("Company", "Product"), "/data/home/Company/Product/");
    }
    {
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
            EXPECT_EQ(KES::UserDataFolder(bad, "Product"), "") << bad;
            EXPECT_EQ(KES::UserDataFolder("Company", bad), "") << bad;
        }
    }
}

class AtomicWrite : public test::ResourceTree {
protected:
    std::string Path(const std::string& name) { return test::Resources() + "user/" + name; }
    void SetUp() override {
        ResourceTree::SetUp();
        fs::create_directories(test::Resources() + "user");
    }
    bool Write(const std::string& path, const std::string& bytes) {
        return KES::WriteFileAtomic(path, bytes.data(), bytes.size());
    }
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

    ASSERT_TRUE(Write(path, ""));
    EXPECT_EQ(test::ReadFile(path), "");
    EXPECT_EQ(test::ReadFile(path + ".bak"), "second");
    EXPECT_EQ(FilesInFolder(), 2u);  // no temporary file is left behind
}

TEST_F(AtomicWrite, KeepsTheModeOfTheFileItReplaces) {
    const std::string path = Path("game.xml");
    ASSERT_TRUE(Write(path, "one"));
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
    EXPECT_EQ(FilesInFolder(), 2u);
}

}  // namespace
