#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/results.h"
#include "engine/core/thread.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/shell/app_entry.h"
#include "game/shell/game.h"
#include "game/shell/loading_screen.h"
#include "shell_fixture.h"
#include "support/file_bytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using shell_test::ShellFixture;
using shell_test::TestRoot;

// Two profiles written by hand, so that any rewrite by the game would change the bytes.
const char* const kPlayers =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- kept byte for byte -->\n"
    "<Players current=\"Anna\">\n"
    "  <player name=\"Anna\" sound_volume=\"0.5\" music_volume=\"0.25\" passed_tutorial=\"true\" "
    "game_cursor=\"true\"><playeritems><item name=\"money\" count=\"120\"/></playeritems></player>\n"
    "  <player name=\"Boris\" sound_volume=\"1\" music_volume=\"1\" passed_tutorial=\"false\" "
    "game_cursor=\"false\"/>\n"
    "</Players>\n";

using kes_test::ReadFile;
using kes_test::WriteFile;

// --- the game in this process ---

class Startup : public ShellFixture {
protected:
    // Before start-up: the worker reads the file.
    static void WritePlayers() {
        WriteFile(KES::UserDataFolder("Kestra", "PictureLogic") + "players.xml", kPlayers);
    }
};

TEST_F(Startup, ReachesTheTitleWithCaptionAndMusicThenQuitsWithSuccess) {
    ASSERT_TRUE(StartToTitle());
    EXPECT_EQ(g_AppState, 1);
    EXPECT_EQ(LoaderScreen(), nullptr);
    EXPECT_TRUE(gcGameLoaded());
    EXPECT_EQ(Caption(), "Nonogram");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    KES::cSoundBank& sounds = Data()->sounds;
    EXPECT_TRUE(sounds.playlistUpdate);
    EXPECT_FLOAT_EQ(sounds.checkInterval, 2.5f);
    KES::cSoundGroup* music = sounds.GetGroup("music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->playlistRunning);
    ASSERT_NE(music->CurrentEntry(), nullptr);
    ASSERT_NE(music->CurrentEntry()->sound, nullptr);
    EXPECT_TRUE(music->CurrentEntry()->sound->IsPlaying());

    // The loading thread is gone; only the audio thread is left.
    EXPECT_EQ(KES::g_Threads.size(), 1u);
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_TRUE(KES::g_Threads.empty());
}

// A box of the start shows over the window: the window manager names it by the game already.
TEST_F(Startup, TheCaptionIsTheGamesNameWhileItLoads) {
    ASSERT_TRUE(StartUp());
    RunFrames(2);
    EXPECT_TRUE(Loading());
    EXPECT_EQ(Caption(), "Nonogram");
}

TEST_F(Startup, RussianCaption) {
    SetLanguage("ru");
    ASSERT_TRUE(StartToTitle());
    EXPECT_EQ(Caption(), "Японские кроссворды");
}

TEST_F(Startup, SplashesShowInTurnAndAKeySkipsOne) {
    ASSERT_TRUE(StartUp());
    gcLoaderScreen* loader = LoaderScreen();
    ASSERT_NE(loader, nullptr);
    ASSERT_GE(loader->splashes.size(), 2u);
    RunFrames(30);  // half a second of the first splash
    EXPECT_EQ(loader->splashIndex, 0);
    EXPECT_TRUE(Loading());

    PressKey(SDLK_SPACE);
    EXPECT_EQ(loader->splashIndex, 1);
    EXPECT_LT(loader->splashTimer, 0.1f);  // the second splash starts from the beginning
    // The first splash fades out while the second stands beneath it.
    RunFrames(30);
    EXPECT_EQ(loader->splashes[0]->vertices[0].color >> 24, 0u);
    EXPECT_EQ(loader->splashes[1]->vertices[0].color >> 24, 255u);

    // Left alone, the second splash ends after its time.
    RunUntil([&] { return loader->splashIndex == 2; }, 150);
    EXPECT_EQ(loader->splashIndex, 2);
}

TEST_F(Startup, ClickSkipsASplash) {
    ASSERT_TRUE(StartUp());
    RunFrames(2);
    ASSERT_NE(LoaderScreen(), nullptr);
    Click(512, 384);
    EXPECT_EQ(LoaderScreen()->splashIndex, 1);
}

// Closing the window while the worker loads: it stops between its steps, is joined, and nothing of
// the user's is written.
TEST_F(Startup, ClosingDuringLoadingStopsTheWorkerAndSavesNothing) {
    WritePlayers();
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_EQ(KES::g_Loader, nullptr);
    EXPECT_TRUE(KES::g_Threads.empty());
    EXPECT_FALSE(gcGameLoaded());
    EXPECT_EQ(ReadFile(UserFolder() + "players.xml"), kPlayers);
    EXPECT_FALSE(fs::exists(UserFolder() + "game.xml"));
}

TEST_F(Startup, ClosingAfterTheWorkerFinishedButBeforeTheFirstScreenSavesNothing) {
    WritePlayers();
    ASSERT_TRUE(StartUp());
    gcLoaderScreen* loader = LoaderScreen();
    ASSERT_NE(loader, nullptr);
    // No frame runs meanwhile, so the splashes are still up when the worker is done.
    while (loader->progress.load() < 100) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(loader->Result(), 1);
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_EQ(ReadFile(UserFolder() + "players.xml"), kPlayers);
    EXPECT_FALSE(fs::exists(UserFolder() + "game.xml"));
}

// After a complete start the profiles are the player's to keep: closing saves them.
TEST_F(Startup, ClosingTheRunningGameSavesTheProfiles) {
    WritePlayers();
    ASSERT_TRUE(StartToTitle());
    ASSERT_NE(Data()->players.FindPlayer(L"Boris"), nullptr);
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    const std::string saved = ReadFile(UserFolder() + "players.xml");
    EXPECT_NE(saved.find("Boris"), std::string::npos);
    EXPECT_TRUE(fs::exists(UserFolder() + "game.xml"));
}

// A player who chose full screen: the profiles read by the worker ask for the mode again, which is
// the main thread's to apply while it draws the bands.
TEST_F(Startup, FullScreenFromTheUserFileReachesTheTitle) {
    WriteFile(KES::UserDataFolder("Kestra", "PictureLogic") + "game.xml",
              "<game><param key=\"fullscreen\" value=\"1\"/></game>");
    ASSERT_TRUE(StartToTitle());
    EXPECT_TRUE(KES::g_App->fullscreen);
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}

TEST_F(Startup, FocusHooksDoNothingWhileLoading) {
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(gcOnDeactivate(nullptr), 1);
    EXPECT_EQ(gcOnActivate(nullptr), 1);
    LoseFocus();
    GainFocus();
    EXPECT_TRUE(Loading());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_FALSE(fs::exists(UserFolder() + "players.xml"));
}

TEST_F(Startup, NoHookOutlivesTheGameObject) {
    ASSERT_TRUE(StartToTitle());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    for (KES::KS_CALLBACK* hook :
         {KES::OnUpdate, KES::OnRender, KES::OnInit, KES::OnKeyDown, KES::OnKeyUp, KES::OnMouseMove,
          KES::OnShutdown, KES::OnQuit, KES::OnDeactivate, KES::OnActivate})
        EXPECT_EQ(hook, nullptr);
    EXPECT_EQ(gcGetGame(), nullptr);
    // A late focus change reaches nothing.
    EXPECT_EQ(gcOnDeactivate(nullptr), 0);
    EXPECT_EQ(gcOnActivate(nullptr), 0);
}

// --- what the player sees ---

class Screens : public ShellFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(Screens, SplashLoadingAndTitle) {
    SetLanguage(GetParam());
    ASSERT_TRUE(StartUp());
    {
        // Holding the repository keeps the worker at its next resource, so the loading picture stays.
        auto holdWorker = KES::KC_REPOSITORY::Lock();
        RunFrames(20);
        Screenshot("02-splash");
        gcLoaderScreen* loader = LoaderScreen();
        ASSERT_NE(loader, nullptr);
        while (loader->splashIndex < static_cast<int>(loader->splashes.size())) PressKey(SDLK_SPACE);
        RunFrames(30);  // the last splash has faded out
        ASSERT_TRUE(Loading());
        ASSERT_LT(loader->progress.load(), 100);
        const shell_test::Image loading = CaptureFrame();
        ASSERT_FALSE(loading.Empty());
        // The loading background fills the screen: no bare clear colour shows anywhere.
        for (const auto& [x, y] : {std::pair{2, 2}, {1021, 2}, {2, 765}, {1021, 765}, {512, 384}}) {
            const shell_test::Pixel p = loading.At(x, y);
            EXPECT_FALSE(p.r == 0x44 && p.g == 0x44 && p.b == 0x44) << x << "," << y;
        }
        Screenshot("00-loading");
    }
    ASSERT_TRUE(WaitForWindow("Title"));
    MoveMouse(760, 690);  // the pointer away from the buttons, as a player's might rest
    RunFrames(30);
    const std::string path = Screenshot("01-title");
    EXPECT_TRUE(fs::exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Languages, Screens, ::testing::Values("en", "ru"));

// --- the game as a program: start-up failures ---

struct RunOutcome {
    bool exited = false;
    int status = -1;
    std::string errors;
};

// The test's own environment with `changes` made: a variable set to a value, or removed (null).
using EnvironmentChanges = std::vector<std::pair<std::string, const char*>>;

// Runs program in folder with the changed environment until it ends (killed after two minutes),
// keeping what it wrote to standard error.
RunOutcome RunProgram(const std::string& program, const std::string& folder,
                      const EnvironmentChanges& changes) {
    RunOutcome outcome;
    std::string errorFile = (fs::temp_directory_path() / "kes_stderr_XXXXXX").string();
    const int errorFd = mkstemp(errorFile.data());
    if (errorFd < 0) return outcome;
    close(errorFd);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return variable.rfind(change.first + "=", 0) == 0;
        });
        if (!changed) variables.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value) variables.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        bool killed = false;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                killed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        outcome.exited = !killed && WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.errors = ReadFile(errorFile);
    }
    fs::remove(errorFile);
    return outcome;
}

// Runs the game in root (which holds a Resources folder) with home as the user data folder.
RunOutcome RunGame(const std::string& root, const std::string& home) {
    return RunProgram(KES_NONOGRAM, root, {{"XDG_DATA_HOME", home.c_str()}});
}

struct BrokenTree {
    const char* name;
    const char* file;     // below Resources
    const char* content;  // null: the file is removed
    const char* message;  // what standard error must say
};

class StartupFailure : public ::testing::TestWithParam<BrokenTree> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kes_start_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::copy(std::string(KES_SOURCE_DIR) + "/Resources", root + "/Resources",
                 fs::copy_options::recursive);
        home = root + "/home";
        userFolder = home + "/Kestra/PictureLogic/";
        WriteFile(userFolder + "players.xml", kPlayers);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(root, error);
    }
    std::string root;
    std::string home;
    std::string userFolder;
};

TEST_P(StartupFailure, SaysWhatFailedExitsWithFailureAndKeepsTheProfiles) {
    const BrokenTree& broken = GetParam();
    const std::string file = root + "/Resources/" + broken.file;
    ASSERT_TRUE(fs::exists(file)) << file;
    if (broken.content)
        WriteFile(file, broken.content);
    else
        fs::remove(file);

    const RunOutcome outcome = RunGame(root, home);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.errors.find(broken.message), std::string::npos) << outcome.errors;
    EXPECT_EQ(ReadFile(userFolder + "players.xml"), kPlayers);
    EXPECT_FALSE(fs::exists(userFolder + "game.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, StartupFailure,
    ::testing::Values(
        BrokenTree{"MissingFont", "data/share/font/text.xml", nullptr, "text.xml"},
        BrokenTree{"BrokenWindow", "data/share/window/Title.xml", "<window _type=\"GG_WINDOW_TITLE\"><GUI>",
                   "Title.xml"},
        BrokenTree{"MissingStore", "data/share/main/other/store.xml", nullptr, "store.xml"},
        BrokenTree{"MissingFontList", "data/share/font/fonts.xml", nullptr,
                   "\"data/share/font fonts.xml\" was not found"},
        BrokenTree{"FontListWithoutFonts", "data/share/font/fonts.xml", "<list><font/></list>",
                   "\"data/share/font fonts.xml\" does not hold"},
        BrokenTree{"BrokenFont", "data/share/font/label.xml", "<font><info face=", "label.xml"},
        BrokenTree{"BrokenData", "data/data.xml", "<data><ear>", "data data.xml"},
        BrokenTree{"MissingData", "data/data.xml", nullptr, "data data.xml"},
        BrokenTree{"BrokenStrings", "data/en/strings.xml", "<Workbook><Row>", "strings.xml"},
        BrokenTree{"MissingCursor", "data/share/main/other/gCursor.xml", nullptr,
                   "\"data/share/main/other gCursor.xml\" was not found"},
        BrokenTree{"BrokenTrophies", "data/share/main/other/trophies.xml", "<trophies>",
                   "trophies.xml\" is not well-formed XML"},
        BrokenTree{"UnknownEdition", "game.xml",
                   "<game><param key=\"lang\" value=\"en\"/><param key=\"company\" value=\"Kestra\"/>"
                   "<param key=\"product\" value=\"PictureLogic\"/><param key=\"fullscreen\" value=\"0\"/>"
                   "<param key=\"edition\" value=\"amiga\"/></game>",
                   "No edition \"amiga\""}),
    [](const ::testing::TestParamInfo<BrokenTree>& info) { return std::string(info.param.name); });

// --- the game as a program: where it runs ---

// A temporary folder removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kes_start_XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
    std::string path;
};

// Every path below a folder, with the bytes of each file.
std::map<std::string, std::string> TreeBytes(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        tree[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "/";
    return tree;
}

struct StartFolderCase {
    const char* name;
    bool emptyResourcesInWorkingFolder;
    bool gameFileBesideProgram;  // a Resources folder beside the program holds only game.xml
    const char* message;         // what standard error must say
};

class StartFolder : public ::testing::TestWithParam<StartFolderCase> {};

// The program copied where no Resources is at or above it, started from a working folder: a folder
// named Resources without the game's files is not its home, the search goes on and says where it
// looked, and nothing is created in the working folder.
TEST_P(StartFolder, AFolderWithoutTheGamesFilesIsNoHomeAndNothingIsCreated) {
    const StartFolderCase& c = GetParam();
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    const std::string bin = root.path + "/bin";
    const std::string work = root.path + "/work";
    const std::string home = root.path + "/home";
    fs::create_directories(bin);
    fs::create_directories(work);
    fs::create_directories(home);
    fs::copy_file(KES_NONOGRAM, bin + "/nonogram");
    if (c.emptyResourcesInWorkingFolder) fs::create_directories(work + "/Resources");
    if (c.gameFileBesideProgram) {
        fs::create_directories(bin + "/Resources");
        fs::copy_file(std::string(KES_SOURCE_DIR) + "/Resources/game.xml", bin + "/Resources/game.xml");
    }
    const auto before = TreeBytes(work);

    const RunOutcome outcome = RunProgram(bin + "/nonogram", work, {{"XDG_DATA_HOME", home.c_str()}});
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    if (!c.gameFileBesideProgram) {
        for (const std::string& folder : {work, bin, root.path})
            EXPECT_NE(outcome.errors.find("  " + folder + "\n"), std::string::npos)
                << folder << outcome.errors;
        EXPECT_FALSE(fs::exists(bin + "/Resources"));
    }
    EXPECT_EQ(TreeBytes(work), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StartFolder,
    ::testing::Values(StartFolderCase{"NoResources", false, false, "looked in:"},
                      StartFolderCase{"EmptyResources", true, false, "looked in:"},
                      // Found beside the program, the game reads its game.xml and stops at the next file.
                      StartFolderCase{"EmptyResourcesAndTheGameBesideTheProgram", true, true,
                                      "editions.xml"}),
    [](const ::testing::TestParamInfo<StartFolderCase>& info) { return std::string(info.param.name); });

// A display number no X server answers on.
std::string MissingDisplay() {
    for (int number = 99;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) return ":" + n;
    }
}

struct DisplayCase {
    const char* name;
    bool missingServer;  // DISPLAY names a display with no server; else it is unset
};

class NoDisplay : public ::testing::TestWithParam<DisplayCase> {};

// Without a display and without SDL_VIDEODRIVER asking for a driver that needs none, the game says
// so, naming what it tried, and ends with a failure instead of running unseen.
TEST_P(NoDisplay, TheGameSaysSoAndEnds) {
    TempFolder home;
    ASSERT_FALSE(home.path.empty());
    const std::string display = GetParam().missingServer ? MissingDisplay() : "";
    const RunOutcome outcome = RunProgram(KES_NONOGRAM, TestRoot(),
                                          {{"SDL_VIDEODRIVER", nullptr},
                                           {"WAYLAND_DISPLAY", nullptr},
                                           {"DISPLAY", display.empty() ? nullptr : display.c_str()},
                                           {"XDG_DATA_HOME", home.path.c_str()}});
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.errors.find("No display"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(display.empty() ? "DISPLAY unset" : "DISPLAY=" + display),
              std::string::npos)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find("x11"), std::string::npos) << outcome.errors;  // the drivers it tried
    EXPECT_TRUE(fs::is_empty(home.path));
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay,
                         ::testing::Values(DisplayCase{"Unset", false}, DisplayCase{"MissingServer", true}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             return std::string(info.param.name);
                         });

// --- one game per user folder ---

// Another process holding the user folder's lock as a running game does, until it is killed.
class LockHolder {
public:
    explicit LockHolder(const std::string& folder) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a threaded process.
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const char taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            if (write(ready[1], &taken, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char taken = 0;
        m_holds = m_pid > 0 && read(ready[0], &taken, 1) == 1 && taken == 1;
        close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { Kill(); }

    // Whether it took the lock: nobody else held it.
    bool Holds() const { return m_holds; }
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

class UserFolderGames : public Startup {
protected:
    // Each user file and its backup, written by hand so that any rewrite or rotation shows.
    static std::string WriteUserFiles() {
        const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
        WritePlayers();
        WriteFile(folder + "players.xml.bak", kPlayers);
        WriteFile(folder + "game.xml", "<game>\n <param key=\"fullscreen\" value=\"0\"/>\n</game>\n");
        WriteFile(folder + "game.xml.bak", "<game>\n  <param key=\"fullscreen\" value=\"0\"/>\n</game>\n");
        return folder;
    }
    // What a refused start tells, in the game's language: the caption and text of its box.
    std::pair<std::string, std::string> RefusalWords() const {
        const KES::KC_LOCALIZATION& strings = Data()->strings;
        return {strings.Get("windowname_txt_premium"), strings.Get("startup_txt_already_running")};
    }
};

class OneGamePerFolder : public UserFolderGames, public ::testing::WithParamInterface<const char*> {};

// Another game holds the folder: this start ends before the loop, says why in the player's language
// and leaves every file as it was.
TEST_P(OneGamePerFolder, ASecondStartEndsWithItsMessageAndTouchesNoFile) {
    SetLanguage(GetParam());
    const std::string folder = WriteUserFiles();
    LockHolder runningGame(folder);
    ASSERT_TRUE(runningGame.Holds());
    const auto before = FolderBytes(folder);

    EXPECT_FALSE(StartUp());
    EXPECT_EQ(Result(), KES::APP_EXIT_FAILED);
    EXPECT_EQ(KES::g_Loader, nullptr);
    const auto [caption, text] = RefusalWords();
    EXPECT_NE(text, "startup_txt_already_running");  // a row of this language's table
    EXPECT_EQ(Boxes(), std::vector<std::string>{caption + "|" + text});
    EXPECT_EQ(FolderBytes(folder), before);
}

// The real program started beside a game running in this process: it ends by itself with the
// message on standard error, a failure status and the files untouched; the running game goes on.
TEST_P(OneGamePerFolder, TheProgramStartedBesideARunningGameEndsAndTouchesNoFile) {
    SetLanguage(GetParam());
    const std::string folder = WriteUserFiles();
    ASSERT_TRUE(StartToTitle());
    const auto before = FolderBytes(folder);

    const RunOutcome second = RunGame(TestRoot(), std::getenv("XDG_DATA_HOME"));
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_NE(second.status, 0);
    const auto [caption, text] = RefusalWords();
    EXPECT_NE(second.errors.find("[" + caption + "] " + text), std::string::npos) << second.errors;
    // It gave back what it had opened, the sound device among them.
    EXPECT_EQ(second.errors.find("not closed"), std::string::npos) << second.errors;
    EXPECT_EQ(FolderBytes(folder), before);

    RunFrames(5);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}

INSTANTIATE_TEST_SUITE_P(Languages, OneGamePerFolder, ::testing::Values("en", "ru"));

// A game killed while it held the folder leaves nothing behind and no lock: the next start runs,
// holds the folder while it runs and gives it up when it ends.
TEST_F(Startup, AKilledGameBlocksNothingAndTheNextOneHoldsTheFolder) {
    const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
    WritePlayers();
    const auto before = FolderBytes(folder);
    {
        LockHolder killedGame(folder);
        ASSERT_TRUE(killedGame.Holds());
        killedGame.Kill();
    }
    EXPECT_EQ(FolderBytes(folder), before);
    ASSERT_TRUE(StartToTitle());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_FALSE(LockHolder(folder).Holds());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_TRUE(LockHolder(folder).Holds());
}

// What the user folder may hold where a lock file would lie ("game.lock", the name older builds
// locked): none of it lets a second game start beside a running one, and none of it is touched.
struct LockPlaceCase {
    const char* name;
    void (*make)(const std::string& path);
    fs::file_type type;
};

const LockPlaceCase kLockPlaces[] = {
    {"Nothing", [](const std::string&) {}, fs::file_type::not_found},
    {"AFile", [](const std::string& path) { WriteFile(path, "left over"); }, fs::file_type::regular},
    {"AFolder", [](const std::string& path) { fs::create_directory(path); }, fs::file_type::directory},
    {"ADanglingLink", [](const std::string& path) { fs::create_symlink(path + ".gone", path); },
     fs::file_type::symlink},
    {"ALinkIntoAMissingFolder",
     [](const std::string& path) { fs::create_symlink(path + ".missing/game.lock", path); },
     fs::file_type::symlink},
    {"AnUnreadableFile",
     [](const std::string& path) {
         WriteFile(path, "");
         fs::permissions(path, fs::perms::none);
     },
     fs::file_type::regular},
    {"AFifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, fs::file_type::fifo},
};

class LockPlace : public UserFolderGames, public ::testing::WithParamInterface<LockPlaceCase> {};

TEST_P(LockPlace, TheProgramStartedBesideARunningGameIsRefused) {
    const LockPlaceCase& place = GetParam();
    SetLanguage("en");
    const std::string folder = WriteUserFiles();
    const std::string lockPlace = folder + "game.lock";
    place.make(lockPlace);
    ASSERT_EQ(fs::symlink_status(lockPlace).type(), place.type);
    const char* const userFiles[] = {"players.xml", "players.xml.bak", "game.xml", "game.xml.bak"};
    std::map<std::string, std::string> before;
    for (const char* name : userFiles) before[name] = ReadFile(folder + name);
    ASSERT_TRUE(StartToTitle());

    const RunOutcome second = RunGame(TestRoot(), std::getenv("XDG_DATA_HOME"));
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_NE(second.status, 0);
    const auto [caption, text] = RefusalWords();
    EXPECT_NE(second.errors.find("[" + caption + "] " + text), std::string::npos) << second.errors;
    for (const char* name : userFiles) EXPECT_EQ(ReadFile(folder + name), before[name]) << name;
    EXPECT_EQ(fs::symlink_status(lockPlace).type(), place.type);

    RunFrames(5);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}

INSTANTIATE_TEST_SUITE_P(InTheLocksPlace, LockPlace, ::testing::ValuesIn(kLockPlaces),
                         [](const ::testing::TestParamInfo<LockPlaceCase>& info) {
                             return std::string(info.param.name);
                         });

// A user folder that cannot be locked (here one the player may enter and write but not read, so it
// cannot be opened) still plays, and the start says on standard error that it cannot keep a second
// game off.
TEST_F(UserFolderGames, AFolderThatCannotBeLockedStillPlaysAndSaysSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens every folder";
    const std::string folder = WriteUserFiles();
    fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
    ::testing::internal::CaptureStderr();
    const bool started = StartToTitle();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(started);
    EXPECT_NE(errors.find("The user folder " + folder + " cannot be locked"), std::string::npos) << errors;
    ASSERT_NE(Data()->players.GetCurrentPlayer(), nullptr);
    EXPECT_EQ(Data()->players.GetCurrentPlayer()->name, L"Anna");
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}
}  // namespace
