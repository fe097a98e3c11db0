// The two files the game keeps in the user folder, "players.xml" and the user's "game.xml", as a
// player's disk may hold them: missing, broken, or there but unreadable. A file that is there is
// never replaced because it could not be read; a broken one is moved aside and the player told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "application_fixture.h"
#include "engine/core/message_box.h"
#include "engine/platform/localization.h"
#include "game/data/game_player.h"
#include "game/data/player_manager.h"
#include "game/data/user_file.h"

namespace fs = std::filesystem;

namespace {

using gamedata_test::ReadFile;

std::vector<std::string>& g_Boxes = gamedata_test::CapturedBoxes();

// The game's English table: every notice is told in its words.
void LoadEnglish(KES::KC_LOCALIZATION& strings) {
    pugi::xml_document document;
    const std::string file = std::string(KES_SOURCE_DIR) + "/Resources/data/en/strings.xml";
    ASSERT_TRUE(document.load_file(file.c_str())) << file;
    strings.Load(document);
}

// A row of the English table.
std::string EnglishText(const char* key) {
    static KES::KC_LOCALIZATION strings;
    if (strings.RowCount() == 0) LoadEnglish(strings);
    const std::string text = strings.Get(key);
    EXPECT_NE(text, key);
    return text;
}

// How the file stands on the disk before the game starts.
enum class Disk {
    Missing,
    Good,
    Truncated,
    Empty,
    Binary,
    Folder,
    LinkLoop,
    LinkBelowAFile,
    NoPermission,
    WrongRoot,
    TooLarge,
    Pipe,
    Device
};

struct Case {
    const char* label;
    Disk disk;
    bool savesAllowed;             // the next save writes the file
    bool movedAside;               // the old contents are kept beside it under a name of their own
    bool told;                     // the player sees a box
    const char* reason = nullptr;  // the table's key of the reason the box gives
};

const Case kCases[] = {
    {"missing", Disk::Missing, true, false, false},
    {"good", Disk::Good, true, false, false},
    {"truncated", Disk::Truncated, true, true, true},
    {"empty", Disk::Empty, true, true, true},
    {"binary", Disk::Binary, true, true, true},
    {"folder", Disk::Folder, false, false, true},
    {"link loop", Disk::LinkLoop, false, false, true},
    {"link below a file", Disk::LinkBelowAFile, false, false, true},
    {"no permission", Disk::NoPermission, false, false, true, "userfiles_txt_why_permission"},
    {"pipe", Disk::Pipe, false, false, true, "userfiles_txt_why_not_a_file"},
    {"device", Disk::Device, false, false, true, "userfiles_txt_why_not_a_file"},
};

// One of the two files with what the game does to it: read at start, write at save.
struct UserFile {
    std::string name;
    std::string good;       // a file this reader takes
    std::string wrongRoot;  // a file that parses but is not this reader's
    std::function<void()> load;
    std::function<bool()> save;
    std::function<bool()> holdsGood;  // what the last load read is what `good` holds
};

class UserFiles : public gamedata_test::ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        gamedata_test::CaptureBoxes();
    }
    void TearDown() override {
        KES::SetMessageBoxObserver(nullptr);
        std::error_code ec;
        fs::permissions(UserFolder(), fs::perms::owner_all, fs::perm_options::add, ec);
        ApplicationFixture::TearDown();
    }

    static void Configure(gcApplication& application) {
        application.Config().SetString("lang", "en");
        application.Config().SetString("company", "Tester");
        application.Config().SetString("product", "Puzzle");
        application.Config().SetString("fullscreen", "0");
        application.Config().SetString("edition", "desk");
    }

    // Puts the file in the given state; false when this machine cannot make it (permissions do
    // not bind the super-user).
    bool Prepare(const std::string& path, const std::string& good, Disk disk) {
        fs::create_directories(UserFolder());
        const std::string truncated = good.substr(0, good.size() / 2);
        switch (disk) {
            case Disk::Missing:
                return true;
            case Disk::Good:
                std::ofstream(path, std::ios::binary) << good;
                return true;
            case Disk::Truncated:
                std::ofstream(path, std::ios::binary) << truncated;
                return true;
            case Disk::Empty:
                std::ofstream(path, std::ios::binary).flush();
                return true;
            case Disk::Binary:
                std::ofstream(path, std::ios::binary) << std::string("\x00\xff\xfe<\x01Players", 12);
                return true;
            case Disk::Folder:
                fs::create_directories(path + "/inside");
                return true;
            case Disk::LinkLoop:
                fs::create_symlink(path, path);
                return true;
            case Disk::LinkBelowAFile:
                std::ofstream(UserFolder() + "plain", std::ios::binary) << good;
                fs::create_symlink(UserFolder() + "plain/below", path);
                return true;
            case Disk::NoPermission:
                if (geteuid() == 0) return false;
                std::ofstream(path, std::ios::binary) << good;
                fs::permissions(path, fs::perms::none);
                return true;
            case Disk::Pipe:
                return mkfifo(path.c_str(), 0644) == 0;
            case Disk::Device:
                fs::create_symlink("/dev/null", path);
                return true;
            case Disk::WrongRoot:
                return false;  // written by the caller, who knows the root
            case Disk::TooLarge: {
                // Well-formed, only longer than the game reads.
                std::string large = good;
                large.insert(large.find('>') + 1, kMaxUserFileSize, ' ');
                std::ofstream(path, std::ios::binary) << large;
                return true;
            }
        }
        return false;
    }

    // What stands at path, compared without following links.
    static std::string Snapshot(const std::string& path) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, ec).string();
        if (fs::is_directory(status)) return "folder";
        if (fs::is_fifo(status)) return "pipe";  // reading it would wait for a writer
        if (!fs::exists(status)) return "nothing";
        struct stat st {};
        stat(path.c_str(), &st);
        return "file " + std::to_string(st.st_mode & 0777) + " " +
               ((st.st_mode & 0400) != 0 || geteuid() == 0 ? ReadFile(path) : std::string("?"));
    }

    std::vector<std::string> BrokenCopies(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(UserFolder())) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(name + ".broken-", 0) == 0) found.push_back(entry.path().string());
        }
        return found;
    }

    void RunCases(const UserFile& file) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(file.name + ": " + c.label);
            std::error_code ec;
            fs::remove_all(UserFolder(), ec);
            g_Boxes.clear();
            const std::string path = UserFolder() + file.name;
            if (!Prepare(path, file.good, c.disk)) continue;
            const std::string before = Snapshot(path);

            file.load();
            EXPECT_EQ(!g_Boxes.empty(), c.told);
            if (c.told) {
                EXPECT_NE(g_Boxes.front().find(path), std::string::npos) << g_Boxes.front();
                if (c.reason) {
                    EXPECT_NE(g_Boxes.front().find(EnglishText(c.reason)), std::string::npos)
                        << g_Boxes.front();
                }
                EXPECT_EQ(g_Boxes.front().find(EnglishText("userfiles_txt_why_unknown")), std::string::npos)
                    << g_Boxes.front();
            }

            const std::vector<std::string> aside = BrokenCopies(file.name);
            ASSERT_EQ(aside.size(), c.movedAside ? 1u : 0u);
            if (c.movedAside) {
                EXPECT_EQ(Snapshot(aside[0]), before);  // the same bytes, only under another name
                EXPECT_NE(g_Boxes.front().find(aside[0]), std::string::npos) << g_Boxes.front();
            }

            EXPECT_EQ(file.save(), c.savesAllowed);
            if (c.savesAllowed) {
                pugi::xml_document saved;
                EXPECT_TRUE(saved.load_file(path.c_str()));
            } else {
                EXPECT_EQ(Snapshot(path), before);  // what was there stays, untouched
                EXPECT_FALSE(fs::exists(path + ".bak"));
            }
            // The broken copy is never written over.
            for (const std::string& kept : aside) EXPECT_EQ(BrokenCopies(file.name), aside) << kept;
        }
    }

    // The file and its backup in every pairing of states: whatever cannot be used is kept (in its
    // place, or moved aside beside it) through two starts with a save each, and the player is told
    // of it at the first start. A file that is missing or moved aside comes back from a good
    // backup at the first start, and both starts read what it held.
    void RunBackupCases(const UserFile& file) {
        const std::pair<const char*, Disk> states[] = {
            {"missing", Disk::Missing},     {"good", Disk::Good},
            {"truncated", Disk::Truncated}, {"wrong root", Disk::WrongRoot},
            {"too large", Disk::TooLarge},  {"folder", Disk::Folder},
            {"pipe", Disk::Pipe},
        };
        const auto unusable = [](Disk disk) { return disk != Disk::Missing && disk != Disk::Good; };
        const std::string path = UserFolder() + file.name;
        const std::string backup = path + ".bak";
        for (const auto& [mainLabel, main] : states) {
            for (const auto& [backupLabel, kept] : states) {
                SCOPED_TRACE(file.name + " " + mainLabel + ", backup " + backupLabel);
                std::error_code ec;
                fs::remove_all(UserFolder(), ec);
                fs::create_directories(UserFolder());
                for (const auto& [at, disk] : {std::pair{path, main}, std::pair{backup, kept}}) {
                    if (disk == Disk::WrongRoot)
                        std::ofstream(at, std::ios::binary) << file.wrongRoot;
                    else
                        ASSERT_TRUE(Prepare(at, file.good, disk));
                }
                const std::string mainBefore = Snapshot(path);
                const std::string backupBefore = Snapshot(backup);

                g_Boxes.clear();
                file.load();
                std::string told;
                for (const std::string& box : g_Boxes) told += box + "\n";
                // A file too large, or a folder or a pipe in the file's place, stops every save:
                // nothing is touched.
                const bool savesStopped =
                    main == Disk::TooLarge || main == Disk::Folder || main == Disk::Pipe;
                if (unusable(main)) {
                    EXPECT_NE(told.find("\"" + path + "\""), std::string::npos) << told;
                }
                if (unusable(kept) && !savesStopped) {
                    EXPECT_NE(told.find("\"" + backup + "\""), std::string::npos) << told;
                    const std::vector<std::string> aside = BrokenCopies(file.name + ".bak");
                    ASSERT_EQ(aside.size(), 1u);
                    EXPECT_NE(told.find(aside[0]), std::string::npos) << told;
                }
                if (main == Disk::Good && kept == Disk::Good) {
                    EXPECT_TRUE(told.empty()) << told;
                }
                EXPECT_EQ(told.find("userfiles_txt"), std::string::npos) << "every text is the table's\n"
                                                                         << told;
                EXPECT_EQ(told.find(EnglishText("userfiles_txt_why_unknown")), std::string::npos) << told;
                if (main == Disk::Pipe || (kept == Disk::Pipe && !savesStopped)) {
                    EXPECT_NE(told.find(EnglishText("userfiles_txt_why_not_a_file")), std::string::npos)
                        << told;
                }
                const bool movedAside = main == Disk::Truncated || main == Disk::WrongRoot;
                const bool restored = (main == Disk::Missing || movedAside) && kept == Disk::Good;
                if (restored) {
                    EXPECT_NE(told.find("\"" + backup + "\""), std::string::npos) << told;
                    EXPECT_TRUE(fs::exists(path)) << "written back at once";
                }
                EXPECT_EQ(file.holdsGood(), main == Disk::Good || restored);

                file.save();
                file.load();
                EXPECT_EQ(file.holdsGood(), main == Disk::Good || restored) << "second start";
                file.save();

                // What could not be used is still there, at its name or kept aside.
                for (const auto& [name, disk, before] :
                     {std::tuple{file.name, main, mainBefore},
                      std::tuple{file.name + ".bak", kept, backupBefore}}) {
                    if (!unusable(disk)) continue;
                    std::vector<std::string> found;
                    for (const std::string& copy : BrokenCopies(name)) found.push_back(Snapshot(copy));
                    found.push_back(Snapshot(UserFolder() + name));
                    EXPECT_NE(std::find(found.begin(), found.end(), before), found.end()) << name;
                }
            }
        }
    }
};

// The players file as the manager reads it, with a profile made when none was read.
UserFile PlayersFile(std::unique_ptr<KCPlayerManager>& manager, const std::string& folder) {
    static KES::KC_LOCALIZATION strings;
    if (strings.RowCount() == 0) LoadEnglish(strings);
    UserFile file;
    file.name = KCPlayerManager::kFileName;
    file.good = "<Players current=\"Anna\"><player name=\"Anna\" sound_volume=\"0.5\"/></Players>";
    file.wrongRoot = "<player name=\"Anna\"><playeritems/></player>";
    file.load = [&manager, folder] {
        manager = std::make_unique<KCPlayerManager>();
        manager->SetStrings(&strings);
        manager->Load(folder);
        if (manager->GetPlayers().empty()) {
            auto player = std::make_unique<gcPlayer>();
            player->name = L"player";
            manager->AddPlayer(std::move(player));
        }
    };
    file.save = [&manager, folder] { return manager->Save(folder); };
    file.holdsGood = [&manager] {
        const KCPlayer* anna = manager->FindPlayer(L"Anna");
        return anna && anna->soundVolume == 0.5f;
    };
    return file;
}

// The user's settings as a fresh application reads them at each load.
UserFile SettingsFile(std::unique_ptr<gcApplication>& application, void (*configure)(gcApplication&)) {
    UserFile file;
    file.name = "game.xml";
    file.good = "<game><param key=\"fullscreen\" value=\"1\"/><param key=\"lang\" value=\"en\"/></game>";
    file.wrongRoot = "<Players><param key=\"fullscreen\" value=\"1\"/></Players>";
    file.load = [&application, configure] {
        if (application) application->Shutdown();
        application = std::make_unique<gcApplication>();
        configure(*application);
        LoadEnglish(application->GameData()->strings);
        application->LoadUserConfig();
    };
    file.save = [&application] { return application->SaveUserConfig(); };
    // The configuration starts windowed.
    file.holdsGood = [&application] { return application->Config().GetConst("fullscreen").GetInt() == 1; };
    return file;
}

TEST_F(UserFiles, PlayersFileInEveryStateADiskCanHoldIt) {
    std::unique_ptr<KCPlayerManager> manager;
    RunCases(PlayersFile(manager, UserFolder()));
}

TEST_F(UserFiles, PlayersFileAndBackupInEveryPairingKeepWhatCannotBeUsed) {
    std::unique_ptr<KCPlayerManager> manager;
    RunBackupCases(PlayersFile(manager, UserFolder()));
}

TEST_F(UserFiles, UserSettingsFileInEveryStateADiskCanHoldIt) {
    std::unique_ptr<gcApplication> application;
    RunCases(SettingsFile(application, Configure));
    application->Shutdown();
}

TEST_F(UserFiles, UserSettingsFileAndBackupInEveryPairingKeepWhatCannotBeUsed) {
    std::unique_ptr<gcApplication> application;
    RunBackupCases(SettingsFile(application, Configure));
    application->Shutdown();
}

TEST_F(UserFiles, ABrokenUserSettingsFileKeepsTheDataValue) {
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() + "game.xml") << "<game><param key=\"fullscreen\" value=\"1\"";
    gcApplication application;
    Configure(application);
    EXPECT_FALSE(application.LoadUserConfig());
    EXPECT_EQ(application.Config().GetConst("fullscreen").GetInt(), 0);
    ASSERT_EQ(g_Boxes.size(), 1u);
    application.Shutdown();
}

// A save killed at any moment leaves the file whole: the old contents or the new, never a mix, and
// the next save leaves no temporary file behind, wherever the kill landed.
class UserFileKills : public UserFiles {
protected:
    // Temporary files of name left in the user folder.
    std::vector<std::string> Leftovers(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(UserFolder())) {
            const std::string file = entry.path().filename().string();
            if (file != name && file != name + ".bak" && file.rfind(name, 0) == 0) found.push_back(file);
        }
        return found;
    }

    void KillDuringSaves(const std::string& name, const std::function<void(int)> saveVersion) {
        const std::string path = UserFolder() + name;
        saveVersion(0);
        std::vector<std::string> versions;
        for (int v = 0; v < 2; ++v) {
            saveVersion(v);
            versions.push_back(ReadFile(path));
        }
        ASSERT_NE(versions[0], versions[1]);

        // How long one save takes here, so that the kills spread over all of a save's phases on a
        // fast machine and a loaded one alike.
        auto timedSave = [&] {
            const auto start = std::chrono::steady_clock::now();
            saveVersion(1);
            return std::chrono::steady_clock::now() - start;
        };
        auto saveTime = timedSave();

        constexpr int kKills = 40;
        for (int kill = 0; kill < kKills; ++kill) {
            int saved[2];
            ASSERT_EQ(pipe2(saved, O_NONBLOCK), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(saved[0]);
                for (int v = 0;; v ^= 1) {
                    saveVersion(v);
                    [[maybe_unused]] const ssize_t told = write(saved[1], "s", 1);
                }
            }
            close(saved[1]);
            // A loaded machine may not run the child for a while: the kill waits until it has
            // saved once, then lands at a point of its next save.
            pollfd ready{saved[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 60'000), 1) << "the saving child never saved";
            close(saved[0]);
            std::this_thread::sleep_for(saveTime * kill / kKills);
            ::kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            const std::string now = ReadFile(path);
            EXPECT_TRUE(now == versions[0] || now == versions[1]) << "after kill " << kill << ": " << now;
            pugi::xml_document document;
            EXPECT_TRUE(document.load_file(path.c_str())) << "after kill " << kill;
            // The save after any kill clears what the kill left.
            saveTime = timedSave();
            EXPECT_EQ(ReadFile(path), versions[1]);
            EXPECT_EQ(Leftovers(name), std::vector<std::string>{}) << "after kill " << kill;
        }
    }
};

// A save killed after keeping its backup but before replacing the file leaves the file and the
// backup as one file (two links). The next save keeps that as the backup and leaves nothing else.
TEST_F(UserFileKills, ASaveAfterOneKilledBetweenBackupAndReplaceLeavesNoTemporary) {
    KCPlayerManager manager;
    manager.Load(UserFolder());
    auto player = std::make_unique<gcPlayer>();
    player->name = L"Anna";
    manager.AddPlayer(std::move(player));
    ASSERT_TRUE(manager.Save(UserFolder()));
    const std::string path = UserFolder() + KCPlayerManager::kFileName;
    const std::string old = ReadFile(path);
    fs::remove(path + ".bak");
    fs::create_hard_link(path, path + ".bak");

    manager.SetCurrentPlayer(L"Anna");
    ASSERT_TRUE(manager.Save(UserFolder()));
    EXPECT_EQ(Leftovers(KCPlayerManager::kFileName), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(path + ".bak"), old);
    EXPECT_NE(ReadFile(path), old);
}

TEST_F(UserFileKills, UserSettingsFileSurvivesKilledSaves) {
    gcApplication application;
    Configure(application);
    // A long file, so that kills land inside the write as well as around it.
    for (int i = 0; i < 2000; ++i)
        application.Config().SetString("note" + std::to_string(i), std::string(40, 'x'));
    KillDuringSaves("game.xml", [&](int version) {
        application.Config().SetString("fullscreen", version == 0 ? "0" : "1");
        ASSERT_TRUE(application.SaveUserConfig());
    });
    application.Shutdown();
}

TEST_F(UserFileKills, PlayersFileSurvivesKilledSaves) {
    KCPlayerManager manager;
    manager.Load(UserFolder());
    for (int i = 0; i < 300; ++i) {
        auto player = std::make_unique<gcPlayer>();
        player->name = L"player " + std::to_wstring(i);
        manager.AddPlayer(std::move(player));
    }
    KillDuringSaves(KCPlayerManager::kFileName, [&](int version) {
        manager.SetCurrentPlayer(version == 0 ? L"player 0" : L"player 1");
        ASSERT_TRUE(manager.Save(UserFolder()));
    });
}

}  // namespace
