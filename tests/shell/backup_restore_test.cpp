// The players file coming back from its backup on the real game: a start that restores the backup
// writes it back at once, so that closing or killing the game during that start never loses the
// player's progress. Also the profile the game makes on a first start, and what a failed save says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/results.h"
#include "engine/core/string_utils.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/file_system.h"
#include "engine/platform/localization.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/loading_screen.h"
#include "game/shell/window_players.h"
#include "shell_fixture.h"
#include "support/file_bytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using shell_test::ShellFixture;

// A player well into the game: coins, a finished tutorial and a second profile.
const char* const kBackup =
    "<?xml version=\"1.0\"?>\n"
    "<Players current=\"Anna\">\n"
    "\t<player name=\"Boris\" />\n"
    "\t<player name=\"Anna\" passed_tutorial=\"true\"><statistic><param key=\"money\" value=\"4321\" />"
    "</statistic></player>\n"
    "</Players>\n";

using kes_test::ReadFile;
using kes_test::WriteFile;

// Polls until the condition holds; false when it did not within the bound.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool HasBrokenCopy(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("players.xml.broken-", 0) == 0) return true;
    return false;
}

class RestoreFromBackup : public ShellFixture {
protected:
    // The folder the game will use, known before start-up.
    static std::string Folder() { return KES::UserDataFolder("Kestra", "PictureLogic"); }
    static std::string PlayersFile() { return Folder() + "players.xml"; }

    // The damaged file and its intact backup, as a save cut short leaves them.
    static void DamagedBesideABackup() {
        WriteFile(PlayersFile() + ".bak", kBackup);
        WriteFile(PlayersFile(), "<Players current=\"Anna\"><player name=\"Anna\" passed_tut");
    }

    // The profiles of kBackup are the game's, Anna current with her coins.
    void ExpectTheProgress() {
        const gcPlayer* anna = Game()->CurrentPlayer();
        ASSERT_NE(anna, nullptr);
        EXPECT_EQ(anna->name, L"Anna");
        EXPECT_TRUE(anna->passedTutorial);
        EXPECT_EQ(anna->statistics.GetConst("money").GetInt(), 4321);
        EXPECT_NE(Data()->players.FindPlayer(L"Boris"), nullptr);
    }

    // Runs no frame: the splashes stay up while the worker finishes.
    bool WaitForTheWorker() {
        gcLoaderScreen* loader = LoaderScreen();
        return loader != nullptr &&
               WaitFor([loader] { return loader->progress.load() >= 100; }, std::chrono::seconds(120));
    }

    int Restored() const {
        int told = 0;
        for (const std::string& box : Boxes()) told += box.find("restored") != std::string::npos;
        return told;
    }
};

// Damaged file, good backup: the start restores the backup and is closed on its loading screen.
// The next start finds the progress in the file, with nothing more to tell.
TEST_F(RestoreFromBackup, AStartClosedWhileLoadingKeepsTheRestoredProgress) {
    DamagedBesideABackup();
    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(WaitForTheWorker());
    ASSERT_TRUE(Loading());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_EQ(ReadFile(PlayersFile() + ".bak"), kBackup);
    EXPECT_TRUE(HasBrokenCopy(Folder()));

    ASSERT_TRUE(StartToTitle());
    ExpectTheProgress();
    // Told of the one restore, not of another (the box may come only after the close).
    EXPECT_EQ(Restored(), 1);
    EXPECT_EQ(ReadFile(PlayersFile() + ".bak"), kBackup);
}

// No file, good backup (lost after a start like the one above, or by hand): restored and told.
TEST_F(RestoreFromBackup, AMissingFileBesideAGoodBackupIsRestoredAndTold) {
    WriteFile(PlayersFile() + ".bak", kBackup);
    ASSERT_TRUE(StartToTitle());
    ExpectTheProgress();
    ASSERT_EQ(Restored(), 1);
    for (const std::string& box : Boxes()) {
        if (box.find("restored") != std::string::npos) {
            EXPECT_NE(box.find(PlayersFile() + ".bak"), std::string::npos) << box;
        }
    }
    // Written back at once, the backup kept as it was.
    EXPECT_NE(ReadFile(PlayersFile()).find("4321"), std::string::npos);
    EXPECT_EQ(ReadFile(PlayersFile() + ".bak"), kBackup);
}

// The game as a program, killed at each moment of the start that restores the backup: when the
// damaged file has been moved aside, when the file is back, and before the start got anywhere.
// Whatever the moment, the next start has the progress.
TEST_F(RestoreFromBackup, AStartKilledAtAnyMomentKeepsTheProgress) {
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string errors = home + "/stderr.txt";
    const std::pair<const char*, std::function<bool()>> moments[] = {
        {"at once", [] { return true; }},
        {"moved aside", [] { return HasBrokenCopy(Folder()); }},
        {"file back", [] { return fs::exists(PlayersFile()); }},
    };
    for (const auto& [moment, reached] : moments) {
        SCOPED_TRACE(moment);
        fs::remove_all(Folder());
        DamagedBesideABackup();

        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = KES_NONOGRAM;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, shell_test::TestRoot().c_str());
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);

        // The moment comes as the game's start reaches it; a start that never does is killed too.
        EXPECT_TRUE(WaitFor(reached, std::chrono::seconds(60))) << ReadFile(errors);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << ReadFile(errors);
        EXPECT_EQ(ReadFile(PlayersFile() + ".bak"), kBackup);

        ASSERT_TRUE(StartToTitle());
        ExpectTheProgress();
        EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    }
}

// A save that cannot keep its backup says so on standard error, naming the backup.
TEST_F(RestoreFromBackup, AFailedSaveNamesTheFileThatFailed) {
    ASSERT_TRUE(StartToTitle());
    Game()->SavePlayers();
    fs::create_directories(PlayersFile() + ".bak/kept");
    testing::internal::CaptureStderr();
    Game()->SavePlayers();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Saving \"" + PlayersFile() + "\" failed: \"" + PlayersFile() + ".bak\": " +
                          std::strerror(EISDIR)),
              std::string::npos)
        << logged;
    fs::remove_all(PlayersFile() + ".bak");
}

// Folders standing where the backups go: the box names each backup and why it failed, and gives
// no advice about free space; standard error names the settings' backup too.
TEST_F(RestoreFromBackup, ASaveBlockedByFoldersNamesThemInTheBox) {
    ASSERT_TRUE(StartToTitle());
    Game()->SavePlayers();
    const std::string settings = gcApplication::Instance().UserConfigPath();
    for (const std::string& file : {PlayersFile(), settings}) fs::create_directories(file + ".bak/kept");
    const std::size_t before = Boxes().size();
    testing::internal::CaptureStderr();
    Game()->SavePlayers();
    const std::string logged = testing::internal::GetCapturedStderr();
    for (const std::string& file : {PlayersFile(), settings}) fs::remove_all(file + ".bak");
    EXPECT_NE(
        logged.find("Saving \"" + settings + "\" failed: \"" + settings + ".bak\": " + std::strerror(EISDIR)),
        std::string::npos)
        << logged;
    ASSERT_EQ(Boxes().size(), before + 1);
    const std::string& box = Boxes().back();
    const KES::KC_LOCALIZATION& strings = Data()->strings;
    EXPECT_NE(box.find(PlayersFile() + ".bak\n" + strings.Get("userfiles_txt_why_folder")), std::string::npos)
        << box;
    EXPECT_NE(box.find(settings + ".bak\n" + strings.Get("userfiles_txt_why_folder")), std::string::npos)
        << box;
    EXPECT_NE(box.find(strings.Get("save_txt_folder_advice")), std::string::npos) << box;
    EXPECT_EQ(box.find(strings.Get("save_txt_failed_advice")), std::string::npos) << box;
}

// The profile a first start makes bears the language's word for a player; the name box still
// suggests a name that is free.
class DefaultProfile : public ShellFixture, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(DefaultProfile, IsNamedInTheLanguageAndTheNameBoxSuggestsAFreeName) {
    const auto& [language, name] = GetParam();
    SetLanguage(language);
    ASSERT_TRUE(StartToTitle());
    const gcPlayer* current = Game()->CurrentPlayer();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, KES::ToWide(name));

    auto* players = dynamic_cast<gcWindow_Players*>(Window("Players"));
    ASSERT_NE(players, nullptr);
    Windows()->ShowWindow("Players", false);
    ASSERT_TRUE(WaitForWindow("Players"));
    players->NewPlayer();
    ASSERT_TRUE(WaitForWindow("Players_EditBox"));
    auto* edit = dynamic_cast<KCWindow_Editbox*>(Window("Players_EditBox"));
    ASSERT_NE(edit, nullptr);
    const std::wstring suggested = edit->GetText();
    EXPECT_FALSE(suggested.empty());
    EXPECT_EQ(Data()->players.FindPlayer(suggested), nullptr);
    EXPECT_TRUE(gcWindow_Players::IsNameFree(suggested));
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultProfile,
                         ::testing::Values(std::pair{"en", "player"}, std::pair{"ru", "игрок"}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
