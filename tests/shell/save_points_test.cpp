// Saving on the real game: a save that cannot write is told to the player once and leaves the old
// file as it was, the next save point tries again; a linked profile file stays a link; what a
// trophy card, the finish card or the shop shows as the player's is on disk when it shows; and a
// win's trophies are on disk with the win, before their cards show.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/bot.h"
#include "engine/core/events.h"
#include "engine/core/results.h"
#include "engine/core/string_utils.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/platform/file_system.h"
#include "engine/platform/localization.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/trophy.h"
#include "game/shell/game.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_packs.h"
#include "game/shell/window_shop.h"
#include "game_steps.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What players.xml holds for one profile.
struct SavedProfile {
    bool found = false;
    int money = -1;
    float fastest = -1.0f;
    int lives = -1;
    int errors = -1;
};

SavedProfile ReadSaved(const std::string& file, const std::wstring& name) {
    SavedProfile saved;
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) return saved;
    const std::string utf8 = KES::ToUtf8(name);
    const pugi::xml_node player =
        document.document_element().find_child_by_attribute("player", "name", utf8.c_str());
    if (!player) return saved;
    saved.found = true;
    const pugi::xml_node statistics = player.child("statistic");
    saved.money = statistics.find_child_by_attribute("param", "key", "money").attribute("value").as_int(-1);
    saved.fastest = statistics.find_child_by_attribute("param", "key", "level_time_min")
                        .attribute("value")
                        .as_float(-1.0f);
    const pugi::xml_node items = player.child("playeritems");
    saved.lives = items.find_child_by_attribute("item", "name", "life").attribute("count").as_int(-1);
    saved.errors = items.find_child_by_attribute("item", "name", "error").attribute("count").as_int(-1);
    return saved;
}

class SavePoints : public shell_test::GameSteps {
protected:
    // The profile on disk and in memory at the moment a window began to show.
    struct Moment {
        std::string window;
        SavedProfile disk;
        SavedProfile memory;
    };
    struct Watch {
        SavePoints* test;
        std::string window;
    };

    std::string PlayersFile() const { return UserFolder() + KCPlayerManager::kFileName; }
    SavedProfile OnDisk() const { return ReadSaved(PlayersFile(), Player()->name); }
    SavedProfile InMemory() const {
        return {true, Money(), Player()->statistics.GetConst("level_time_min").GetFloat(),
                Player()->GetItemCount("life"), Player()->GetItemCount("error")};
    }
    std::string Text(const char* key) const { return Data()->strings.Get(key); }
    // A folder where the backup goes: no write of the file can finish, whoever runs the game.
    static void Block(const std::string& file) {
        fs::remove(file + ".bak");
        fs::create_directories(file + ".bak/kept");
    }
    static void Unblock(const std::string& file) { fs::remove_all(file + ".bak"); }

    // From now on every show of the window reads players.xml within the call that shows it.
    void WatchShows(const std::string& window) {
        KCWindow* found = Window(window);
        ASSERT_NE(found, nullptr) << window;
        m_watches.push_back({this, window});
        found->showBeginClosure = Closure<void()>(&m_watches.back(), [](void* object) {
            const Watch& watch = *static_cast<Watch*>(object);
            watch.test->m_moments.push_back({watch.window, watch.test->OnDisk(), watch.test->InMemory()});
        });
    }

    // Every watched show found on disk what the player had then.
    void ExpectEveryShowSaved(std::size_t shows) {
        EXPECT_EQ(m_moments.size(), shows);
        for (const Moment& moment : m_moments) {
            ASSERT_TRUE(moment.disk.found) << moment.window;
            EXPECT_EQ(moment.disk.money, moment.memory.money) << moment.window;
            // Six digits are written.
            EXPECT_NEAR(moment.disk.fastest, moment.memory.fastest, 1e-4) << moment.window;
            EXPECT_EQ(moment.disk.lives, moment.memory.lives) << moment.window;
            EXPECT_EQ(moment.disk.errors, moment.memory.errors) << moment.window;
        }
    }

    std::deque<Watch> m_watches;
    std::vector<Moment> m_moments;
};

// --- failed saves ---

struct FailureCase {
    const char* name;
    const char* file;     // the file whose writes fail
    const char* textKey;  // what the notice says about it
    const char* language;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveFailures : public SavePoints, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailures, AreToldOnceKeepTheOldFileAndStopWhenTheFileCanBeWrittenAgain) {
    const FailureCase& c = GetParam();
    SetLanguage(c.language);
    ASSERT_TRUE(StartToTitle());
    Game()->SavePlayers();
    const std::string path = UserFolder() + c.file;
    const std::string before = ReadBytes(path);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Boxes().empty());

    // Focus loss, a level's end, focus loss again: each fails, the player hears once.
    Block(path);
    SetMoney(777);
    App().Config().SetBool("fullscreen", App().Config().GetConst("fullscreen").GetInt() == 0);
    testing::internal::CaptureStderr();
    LoseFocus();
    GainFocus();
    Game()->SavePlayers();
    LoseFocus();
    GainFocus();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(path), before) << "the old file is kept byte for byte";
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& box = Boxes().front();
    EXPECT_EQ(box.rfind(Text("windowname_txt_premium") + "|" + Text(c.textKey), 0), 0u) << box;
    EXPECT_NE(box.find(path), std::string::npos) << box;
    // The folder in the backup's place is named, and free space or permissions are no advice for it.
    EXPECT_NE(box.find(path + ".bak\n" + Text("userfiles_txt_why_folder")), std::string::npos) << box;
    EXPECT_NE(box.find(Text("save_txt_folder_advice")), std::string::npos) << box;
    EXPECT_EQ(box.find(Text("save_txt_failed_advice")), std::string::npos) << box;
    const std::string logged = "Saving \"" + path + "\" failed";
    EXPECT_NE(errors.find(logged), std::string::npos) << errors;
    EXPECT_EQ(errors.find(logged), errors.rfind(logged)) << "standard error hears once too";

    // Writable again: the next save point saves, quietly.
    Unblock(path);
    LoseFocus();
    GainFocus();
    const std::string saved = ReadBytes(path);
    EXPECT_NE(saved, before);
    EXPECT_EQ(OnDisk().money, 777);
    EXPECT_EQ(Boxes().size(), 1u);

    // A new failure after a save that worked is told again, once; the quit's save fails quietly.
    Block(path);
    SetMoney(778);
    Game()->SavePlayers();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(ReadBytes(path), saved);
    Unblock(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveFailures,
    ::testing::Values(FailureCase{"Players", "players.xml", "save_txt_progress_failed", "en"},
                      FailureCase{"PlayersRussian", "players.xml", "save_txt_progress_failed", "ru"},
                      FailureCase{"Settings", "game.xml", "save_txt_settings_failed", "en"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// What keeps the user folder from being made, given the folder above it (the company's): block
// gives the key of the reason the player must read, or null where this machine cannot block it.
struct FolderCase {
    const char* name;
    const char* (*block)(const fs::path& parent);
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class UnmadeUserFolder : public SavePoints,
                         public ::testing::WithParamInterface<std::tuple<const char*, FolderCase>> {
protected:
    void TearDown() override {
        std::error_code ec;
        fs::permissions(Parent(), fs::perms::owner_all, fs::perm_options::add, ec);
        SavePoints::TearDown();
    }
    fs::path Parent() const { return fs::path(UserFolder()).parent_path().parent_path(); }
};

// The notice names both files and the real reason the folder could not be made, in the game's
// language: the check after the failed making must not leave "no such file" in its place.
TEST_P(UnmadeUserFolder, NamesBothFilesAndTheRealReasonInOneNotice) {
    const auto& [language, c] = GetParam();
    SetLanguage(language);
    ASSERT_TRUE(StartToTitle());
    const std::string home = std::getenv("XDG_DATA_HOME");
    const fs::path parent = Parent();
    fs::remove_all(parent);
    const char* reasonKey = c.block(parent);
    if (!reasonKey) GTEST_SKIP() << "this machine cannot keep the folder from being made";
    const std::string players = App().GetUserFolder() + KCPlayerManager::kFileName;

    Game()->SavePlayers();
    Game()->SavePlayers();
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& box = Boxes().front();
    const std::string reason = "\n" + Text(reasonKey) + "\n";
    EXPECT_NE(box.find(Text("save_txt_progress_failed") + "\n" + players + reason), std::string::npos) << box;
    EXPECT_NE(box.find(Text("save_txt_settings_failed") + "\n" + App().UserConfigPath() + reason),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find(Text("userfiles_txt_why_missing")), std::string::npos) << box;
    for (const int error : {ENOENT, ENOTDIR, EACCES, EPERM, EROFS})
        EXPECT_EQ(box.find(std::strerror(error)), std::string::npos) << box;

    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::error_code ec;
    fs::permissions(parent, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(parent);
    SetMoney(55);
    Game()->SavePlayers();
    EXPECT_EQ(OnDisk().money, 55);
    EXPECT_TRUE(fs::exists(App().UserConfigPath()));
    EXPECT_EQ(Boxes().size(), 1u);
}

const char* FileInItsPlace(const fs::path& parent) {
    std::ofstream(parent.string()) << "not a folder";
    return "userfiles_txt_why_not_folder";
}

const char* LinkToNowhereInItsPlace(const fs::path& parent) {
    fs::create_symlink(parent.string() + "-gone", parent);
    return "userfiles_txt_why_not_folder";
}

const char* NoPermissionToWriteIt(const fs::path& parent) {
    fs::create_directories(parent);
    fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec);
    return geteuid() != 0 ? "userfiles_txt_why_permission" : nullptr;
}

// The kernel's own folder takes no folder from anyone, the super-user included.
const char* InASystemFolder(const fs::path&) {
    const std::string home = "/sys/kes-user-data-" + std::to_string(getpid());
    if (mkdir(home.c_str(), 0755) == 0) {
        rmdir(home.c_str());
        return nullptr;
    }
    const int error = errno;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (error == EPERM || error == EACCES) return "userfiles_txt_why_permission";
    return error == EROFS ? "userfiles_txt_why_read_only" : nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnmadeUserFolder,
    ::testing::Combine(::testing::Values("en", "ru"),
                       ::testing::Values(FolderCase{"AFile", FileInItsPlace},
                                         FolderCase{"ALinkToNowhere", LinkToNowhereInItsPlace},
                                         FolderCase{"NoPermission", NoPermissionToWriteIt},
                                         FolderCase{"ASystemFolder", InASystemFolder})),
    [](const auto& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::string(std::get<0>(info.param)) == "ru" ? "Russian" : "English");
    });

TEST_F(SavePoints, AProfileFileThatIsALinkStaysOneAndItsTargetIsSaved) {
    const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
    const std::string elsewhere = fs::path(folder).parent_path().parent_path().string() + "/synced/";
    fs::create_directories(elsewhere);
    fs::create_directories(folder);
    const std::string original =
        "<Players current=\"Anna\"><player name=\"Anna\" sound_volume=\"50\" music_volume=\"50\" "
        "passed_tutorial=\"false\" game_cursor=\"true\"/></Players>\n";
    std::ofstream(elsewhere + "players.xml", std::ios::binary) << original;
    fs::create_symlink(elsewhere + "players.xml", folder + "players.xml");

    ASSERT_TRUE(StartToTitle());
    ASSERT_EQ(Player()->name, L"Anna");
    SetMoney(321);
    Game()->SavePlayers();
    EXPECT_TRUE(fs::is_symlink(PlayersFile()));
    EXPECT_EQ(ReadSaved(elsewhere + "players.xml", L"Anna").money, 321);
    EXPECT_EQ(ReadBytes(PlayersFile() + ".bak"), original);
    EXPECT_TRUE(Boxes().empty());
}

// --- cards show only what is saved ---

TEST_F(SavePoints, TrophyAndFinishCardsShowWhatIsOnDisk) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const KES::G_TROPHY* fast = Data()->trophies.FindTrophy(gcGame::kTrophyInTime);
    ASSERT_NE(fast, nullptr);
    ASSERT_FALSE(fast->unlocked);
    ASSERT_NO_FATAL_FAILURE(WatchShows("Trophy_Get"));
    ASSERT_NO_FATAL_FAILURE(WatchShows("GP_Finish"));

    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_FALSE(cells.picture.empty());
    for (const auto& [column, row] : cells.picture) ClickCell(cells, column, row);

    // The quick win earns the trophy; its card announces the bonus, the finish card the coins.
    ASSERT_TRUE(WaitForWindow("Trophy_Get"));
    EXPECT_TRUE(fast->unlocked);
    EXPECT_EQ(Money(), Game()->Gameplay().result.moneyEarned + fast->bonus);
    std::size_t shows = 1;
    for (; shows < 10 && IsShown("Trophy_Get"); ++shows) {
        ASSERT_TRUE(Tap("Trophy_Get", 1));
        ASSERT_TRUE(RunUntil([this] { return IsShown("GP_Finish") || IsShown("Trophy_Get"); }));
    }
    ASSERT_TRUE(IsShown("GP_Finish"));
    const auto* coins =
        dynamic_cast<const KES::KC_GUI_WLABEL*>(Widget("GP_Finish", gcWindow_GameFinish::ID_MONEY));
    ASSERT_NE(coins, nullptr);
    EXPECT_NE(coins->text.find(std::to_wstring(Money())), std::wstring::npos);
    ExpectEveryShowSaved(shows);
}

TEST_F(SavePoints, APurchaseIsOnDiskWhenTheCoinsDropAndItsTrophyCardShows) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    SetMoney(1000);
    Player()->SetItemCount("life", 7);
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_SHOP));
    ASSERT_TRUE(WaitForWindow("Shop"));
    auto* shop = dynamic_cast<gcWindow_Shop*>(Window("Shop"));
    ASSERT_NE(shop, nullptr);
    ASSERT_NO_FATAL_FAILURE(WatchShows("Trophy_Get"));

    // Each purchase through the shop's own buy step, as its button does.
    const KCStore& store = Data()->store;
    ASSERT_TRUE(shop->Buy(store.FindItem("error", Player()->GetItemCount("error")), nullptr));
    EXPECT_LT(Money(), 1000);
    EXPECT_EQ(OnDisk().money, Money());
    EXPECT_EQ(OnDisk().errors, Player()->GetItemCount("error"));

    // The largest heart jar earns the hearts trophy: its card shows with price and bonus saved.
    const KES::G_TROPHY* lives = Data()->trophies.FindTrophy(gcGame::kTrophyLives);
    ASSERT_NE(lives, nullptr);
    const int money = Money();
    const KCStoreItem* jar = store.FindItem("life", Player()->GetItemCount("life"));
    ASSERT_NE(jar, nullptr);
    const int price = jar->GetConst("price").GetInt();
    ASSERT_TRUE(shop->Buy(jar, nullptr));
    EXPECT_TRUE(lives->unlocked);
    // Its bonus carries the most money past the first money trophy's mark: that is paid too.
    const KES::G_TROPHY* coins = Data()->trophies.FindTrophy("achievements_txt_currency01_name");
    ASSERT_NE(coins, nullptr);
    ASSERT_GE(money - price + lives->bonus, 500);
    EXPECT_TRUE(coins->unlocked);
    EXPECT_EQ(Money(), money - price + lives->bonus + coins->bonus);
    EXPECT_EQ(OnDisk().money, Money());
    ExpectEveryShowSaved(1);
}

// --- a win ended before its trophy card ---

struct WinEnding {
    const char* name;
    bool kill;   // the process dies with no shutdown code run; else the window is closed
    int frames;  // frames after the last cell's click; -1: until the cards are two frames away
};

void PrintTo(const WinEnding& c, std::ostream* out) {
    *out << c.name;
}

class WinEndedEarly : public SavePoints, public ::testing::WithParamInterface<WinEnding> {
protected:
    // Set for the killed child: the folder it plays in, which the parent starts from afterwards.
    static constexpr const char* kChildHome = "KES_TEST_KILLED_GAME_HOME";

    // The window's close button (or alt+F4): the close notice, then the quit SDL sends after it.
    int CloseWindow() {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        Push(close);
        return Quit();
    }

    // Seconds until the win's longest timed step, the one that brings the cards, runs.
    float UntilTheCards() const {
        float left = 0.0f;
        for (KES::KC_BASE* object : Game()->Gameplay().timedActions.objects)
            if (const auto* tick = dynamic_cast<const KCBot_Tick*>(object))
                left = std::max(left, tick->time - tick->elapsed);
        return left;
    }
};

// Pack 1, level 1 won within 20 s earns the quick-win trophy. The game ends between the last cell
// and the trophy card; the next start has the trophy and its bonus, paid once.
TEST_P(WinEndedEarly, KeepsTheTrophyAndItsBonus) {
    const WinEnding& c = GetParam();
    // The killed child runs this body again up to its death, in the folder the parent reads.
    if (const char* home = std::getenv(kChildHome)) setenv("XDG_DATA_HOME", home, 1);
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const KES::G_TROPHY* fast = Data()->trophies.FindTrophy(gcGame::kTrophyInTime);
    ASSERT_NE(fast, nullptr);
    ASSERT_FALSE(fast->unlocked);
    const int bonus = fast->bonus;
    const int before = Money();

    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_FALSE(cells.picture.empty());
    for (const auto& [column, row] : cells.picture) ClickCell(cells, column, row);
    ASSERT_TRUE(Game()->Gameplay().finished);
    ASSERT_LT(Game()->Gameplay().result.levelTime, 20.0f);
    // The same play earns the same in every run: the child's coins are these too.
    const int coins = before + Game()->Gameplay().result.moneyEarned + bonus;
    if (c.frames >= 0)
        RunFrames(c.frames);
    else
        ASSERT_TRUE(RunUntil([this] { return UntilTheCards() < 2.5f / 60.0f; }));
    ASSERT_GT(UntilTheCards(), 0.0f);
    ASSERT_FALSE(IsOpen("Trophy_Get"));
    ASSERT_FALSE(IsOpen("GP_Finish"));
    ASSERT_TRUE(Windows()->queue.empty()) << "no card is on its way yet";

    if (!c.kill) {
        EXPECT_EQ(CloseWindow(), KES::APP_EXIT_OK);
    } else {
        const std::string home = std::string(std::getenv("XDG_DATA_HOME")) + "-killed";
        fs::create_directories(home + "/tmp");
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv(kChildHome, home.c_str(), 1);
        // The child's copy of Resources goes where this test's files are removed.
        setenv("TMPDIR", (home + "/tmp").c_str(), 1);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
        unsetenv(kChildHome);
        if (tmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", tmp.c_str(), 1);
        EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }

    ASSERT_TRUE(StartToTitle());
    ASSERT_NE(Player(), nullptr);
    fast = Data()->trophies.FindTrophy(gcGame::kTrophyInTime);
    ASSERT_NE(fast, nullptr);
    EXPECT_TRUE(fast->unlocked);
    EXPECT_EQ(Money(), coins);
    EXPECT_EQ(OnDisk().money, coins);
}

INSTANTIATE_TEST_SUITE_P(Moments, WinEndedEarly,
                         ::testing::Values(WinEnding{"ClosedAtTheLastCell", false, 0},
                                           WinEnding{"ClosedAfterTwoSeconds", false, 120},
                                           WinEnding{"ClosedJustBeforeTheCard", false, -1},
                                           WinEnding{"KilledAtTheLastCell", true, 0},
                                           WinEnding{"KilledAfterTwoSeconds", true, 120},
                                           WinEnding{"KilledJustBeforeTheCard", true, -1}),
                         [](const ::testing::TestParamInfo<WinEnding>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
