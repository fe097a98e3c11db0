/*
 * Drives the whole game through its application hooks: links opened at exit, the first screen, a
 * failed start, input while loading, and loss of focus. AppHooks replaces the launch function with
 * a recorder, so the tests see what would be started without starting it. Order matters: the
 * player and edition files are written before StartUp or StartToTitle, which read them, while the
 * exit links are set in the running edition before Quit, which acts on them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/results.h"
#include "engine/core/thread.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/file_system.h"
#include "engine/platform/sound_bank.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/shell/app_entry.h"
#include "game/shell/game.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// One argument list per launch, in call order, with the program first. It is global because the
// launch hook is a plain function pointer and cannot carry a fixture; SetUp clears it for each
// test.
std::vector<std::vector<std::string>> g_Launched;

// Returning true tells the caller that the launch worked.
bool RecordLaunch(const std::vector<std::string>& arguments) {
    g_Launched.push_back(arguments);
    return true;
}

class AppHooks : public shell_test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        g_Launched.clear();
        previous = gcSetLaunchFunction(&RecordLaunch);
    }
    void TearDown() override {
        // The base goes first, while the recorder is still installed, so a launch during its
        // shutdown does not start a real program.
        ShellFixture::TearDown();
        gcSetLaunchFunction(previous);
    }
    // Must run before the game starts. Anna uses the game's cursor and Boris the system's, and
    // current picks which of them applies. The stream is a temporary, so the file is closed and
    // complete when the statement ends.
    static void WritePlayers(const std::string& current) {
        const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
        fs::create_directories(folder);
        std::ofstream(folder + "players.xml")
            << "<Players current=\"" << current << "\">"
            << "<player name=\"Anna\" game_cursor=\"true\"/><player name=\"Boris\" game_cursor=\"false\"/>"
            << "</Players>";
    }
    static std::string Resources() { return KES::KC_FILE_SYSTEM::Instance().ResourcesFolder(); }

    gcLaunchFunction previous = nullptr;
};

// --- exit links ---

struct Link {
    const char* name;
    // The link as an edition would give it, meant relative to the Resources folder.
    const char* text;
    bool opens;
};

class ExitLinks : public AppHooks, public ::testing::WithParamInterface<Link> {};

TEST_P(ExitLinks, OnlyFilesInsideResourcesResolve) {
    shell_test::TestRoot();
    fs::create_directories(Resources() + "links");
    std::ofstream(Resources() + "links/readme.html") << "<html/>";
    std::error_code error;
    // Cases may share the folder, and create_symlink throws if the name exists. The error_code
    // form keeps the first run, with nothing to remove, from throwing.
    fs::remove(Resources() + "links/escape", error);
    fs::create_symlink("/etc/hostname", Resources() + "links/escape");

    const std::string resolved = gcResolveExitLink(GetParam().text);
    if (GetParam().opens) {
        // The result is expected with symbolic links resolved. canonical throws for a missing
        // path, so it is called only for links that should open.
        EXPECT_EQ(fs::path(resolved), fs::canonical(Resources() + GetParam().text));
    } else {
        EXPECT_EQ(resolved, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ExitLinks,
                         ::testing::Values(Link{"Empty", "", false}, Link{"FileInside", "links/readme.html", true},
                                           Link{"Absolute", "/etc/hostname", false},
                                           Link{"ParentFolder", "../game.xml", false},
                                           Link{"OutThroughInside", "links/../../x", false},
                                           Link{"Folder", "links", false},
                                           Link{"Missing", "links/missing.html", false},
                                           Link{"LinkLeadingOut", "links/escape", false},
                                           Link{"ShellText", "links/readme.html; rm -rf ~", false}),
                         [](const ::testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

TEST_F(AppHooks, ShippedEditionOpensNothingAtExit) {
    ASSERT_TRUE(StartToTitle());
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_TRUE(g_Launched.empty());
}

TEST_F(AppHooks, ExitLinksOpenWithoutAShellAtEveryExit) {
    ASSERT_TRUE(StartUp());
    fs::create_directories(Resources() + "links");
    std::ofstream(Resources() + "links/page.html") << "<html/>";
    std::ofstream(Resources() + "links/tool") << "#!/bin/sh\n";
    // The execute permission is what lets this file count as a program; the next test leaves it
    // out.
    fs::permissions(Resources() + "links/tool", fs::perms::owner_all);
    App().Edition().Get("url_file").SetString("links/page.html");
    App().Edition().Get("exe_file").SetString("links/tool");
    // Closed while still loading: the links open all the same.
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    ASSERT_EQ(g_Launched.size(), 2u);
    // The page goes to xdg-open and the tool is run directly, page first. Both are lists of
    // separate arguments with absolute paths, so no shell splits or interprets them.
    EXPECT_EQ(g_Launched[0], (std::vector<std::string>{"xdg-open", fs::canonical(Resources() + "links/page.html")}));
    EXPECT_EQ(g_Launched[1], (std::vector<std::string>{fs::canonical(Resources() + "links/tool")}));
}

TEST_F(AppHooks, AProgramLinkThatCannotRunIsNotStarted) {
    ASSERT_TRUE(StartUp());
    fs::create_directories(Resources() + "links");
    std::ofstream(Resources() + "links/notes.txt") << "text";
    // Readable and writable but not executable: the link does resolve to a file inside Resources,
    // and only the missing permission stops it.
    fs::permissions(Resources() + "links/notes.txt", fs::perms::owner_read | fs::perms::owner_write);
    App().Edition().Get("exe_file").SetString("links/notes.txt");
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
    EXPECT_TRUE(g_Launched.empty());
}

// --- the first screen ---

struct CursorCase {
    const char* name;
    const char* current;
    bool systemCursor;
};

class FirstScreenCursor : public AppHooks, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(FirstScreenCursor, FollowsTheCurrentPlayersOption) {
    WritePlayers(GetParam().current);
    ASSERT_TRUE(StartToTitle());
    // The opposite of the player's game_cursor option: Anna has it true, so the system cursor is
    // hidden.
    EXPECT_EQ(KES::g_Window->systemCursorShown, GetParam().systemCursor);
}

INSTANTIATE_TEST_SUITE_P(Players, FirstScreenCursor,
                         ::testing::Values(CursorCase{"GameCursor", "Anna", false},
                                           CursorCase{"SystemCursor", "Boris", true}),
                         [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// On the mobile platforms the first screen is the pack list.
TEST_F(AppHooks, MobilePlatformStartsOnThePackList) {
    std::ifstream shipped(std::string(KES_SOURCE_DIR) + "/Resources/data/share/main/other/editions.xml");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string editions((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string pc = "key=\"platform\" value=\"pc\"";
    // Stops here if the shipped file no longer has this text, because replace throws when given
    // npos as its position. Only the first match is changed, and the rest of the file stays as
    // shipped.
    ASSERT_NE(editions.find(pc), std::string::npos);
    editions.replace(editions.find(pc), pc.size(), "key=\"platform\" value=\"ios\"");
    ReplaceResource("data/share/main/other/editions.xml", editions);

    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(WaitForLoaded());
    ASSERT_TRUE(WaitForWindow("Packs"));
    EXPECT_FALSE(IsOpen("Title"));
    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}

// No edition row for the configuration: the init hook fails, so engine creation does and the entry
// gives up before the loop.
TEST_F(AppHooks, InitFailureEndsTheEntryBeforeTheLoop) {
    // The only row has the type "other", which the configuration does not ask for, so the file
    // itself is readable but no edition matches.
    ReplaceResource("data/share/main/other/editions.xml",
                    "<editions><edition><param key=\"type\" value=\"other\"/></edition></editions>");
    EXPECT_FALSE(StartUp());
    EXPECT_EQ(Result(), KES::APP_EXIT_FAILED);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("No edition"), std::string::npos);
    EXPECT_EQ(KES::g_Loader, nullptr);
}

// --- input routing ---

TEST_F(AppHooks, KeysAndMovesDuringLoadingReachNoWindow) {
    ASSERT_TRUE(StartUp());
    // The argument is the number 1 cast to a pointer, not the address of anything.
    EXPECT_EQ(gcOnKeyUp(reinterpret_cast<void*>(std::uintptr_t{1})), 1);
    EXPECT_EQ(gcOnMouseMove(nullptr), 1);
    MoveMouse(300, 300);
    // Loading is still under way, so the key and the moves did not end it.
    EXPECT_TRUE(Loading());
}

// --- focus ---

enum class LevelState { NONE, RUNNING, PAUSED, FINISHING };

// Each case sets the state of the level before the focus goes and says whether the pause menu
// should then appear.
struct FocusCase {
    const char* name;
    LevelState level;
    bool menu;  // the level is paused and "GP_Menu" comes up
};

class FocusLoss : public AppHooks, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLoss, PausesOnlyARunningLevelButAlwaysSavesAndMutes) {
    WritePlayers("Anna");
    ASSERT_TRUE(StartToTitle());
    gcGame* game = Game();
    gcGameplay& level = game->Gameplay();
    if (GetParam().level != LevelState::NONE) {
        ASSERT_TRUE(game->StartLevel("pack01.lvl02"));
        RunFrames(2);
        // The flags are set directly, so each state is reached without playing: RUNNING leaves
        // both false, and the other two set one each.
        level.paused = GetParam().level == LevelState::PAUSED;
        level.finished = GetParam().level == LevelState::FINISHING;
        // Hidden beforehand, so that a menu found open later can only have come up after this
        // point.
        if (KCWindow* menu = Window("GP_Menu")) menu->Hide(true);
        RunFrames(1);
    }
    const std::string players = UserFolder() + "players.xml";
    // Removed so that finding the file again after the focus loss proves a new save; otherwise the
    // one from WritePlayers would pass the check.
    fs::remove(players);

    LoseFocus();
    // Gives the menu and the save a number of frames to happen before anything is checked.
    RunFrames(40);
    EXPECT_EQ(IsOpen("GP_Menu"), GetParam().menu);
    if (GetParam().level == LevelState::RUNNING) {
        EXPECT_TRUE(level.paused);
    }
    // Saving and muting are expected in all four cases, even with no level; only the menu depends
    // on the state.
    EXPECT_TRUE(fs::exists(players));
    EXPECT_EQ(Data()->sounds.GetGroup("music")->volume, 0.0f);
    EXPECT_EQ(Data()->sounds.GetGroup("sounds")->volume, 0.0f);

    // The focus back: the current player's volumes again.
    GainFocus();
    const KCPlayer* player = Data()->players.GetCurrentPlayer();
    ASSERT_NE(player, nullptr);
    // Compared with the player's own settings, not a fixed number, because muting must not have
    // overwritten the stored volumes.
    EXPECT_EQ(Data()->sounds.GetGroup("music")->volume, player->musicVolume);
    EXPECT_EQ(Data()->sounds.GetGroup("sounds")->volume, player->soundVolume);
}

INSTANTIATE_TEST_SUITE_P(Levels, FocusLoss,
                         ::testing::Values(FocusCase{"NoLevel", LevelState::NONE, false},
                                           FocusCase{"Running", LevelState::RUNNING, true},
                                           FocusCase{"Paused", LevelState::PAUSED, false},
                                           FocusCase{"Finishing", LevelState::FINISHING, false}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

}  // namespace
