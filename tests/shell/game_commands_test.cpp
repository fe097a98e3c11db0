// The game object in the started game: its command router, the level start with the tutorial
// question and a level that does not load, and the menu pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/gameplay/process.h"
#include "game/shell/game.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

// Each test starts on the title screen. The helpers read the window manager's lists and hand out
// the game's own packs and levels by reference, so a change made through them is what the running
// game sees.
class GameCommands : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // A fatal failure here keeps the test body from running, so the tests may use the game
        // without checking that it started.
        ASSERT_TRUE(StartToTitle());
    }

    // Sorted, so two snapshots compare equal whatever order the windows opened in; a window opened
    // twice appears twice.
    std::vector<std::string> OpenNames() const {
        std::vector<std::string> names;
        for (const KCWindow* window : Windows()->openWindows) names.push_back(window->_name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts entries instead of stopping at the first, so a window opened twice gives 2 where a
    // yes or no would hide it.
    int CountOpen(const std::string& name) const {
        int count = 0;
        for (const KCWindow* window : Windows()->openWindows) count += window->_name == name;
        return count;
    }

    // Needs at least one pack of the type, as front() of an empty list is undefined.
    KCPack& FirstPack(KEPack::Type type) { return Data()->packs.GetPacks(type).front(); }
    std::string LevelName(const KCPack& pack, std::size_t index) {
        return pack.LevelAt(index).properties.GetConst("name").GetString();
    }
    void SetStars(KCLevel& level, int stars) { level.GetPropertyMutable("stars").SetInt(stars); }
    // Looks in the queue and not among the open windows, so it can be asked right after
    // StartLevel, before any frame has run.
    bool Queued(const std::string& name) const {
        for (const KCWindow* window : Windows()->queue)
            if (window->_name == name) return true;
        return false;
    }
};

struct RouterCase {
    const char* command;
    bool pausesLevel;
};

// Commands sent to a running level: only the exact root "gameplay" reaches it.
TEST_F(GameCommands, OnlyTheExactGameplayRootReachesTheLevel) {
    gcGame* game = Game();
    KCPack& pack = FirstPack(KEPack::ORDINARY);
    // Progress in a tutorial keeps the tutorial question away.
    SetStars(FirstPack(KEPack::TUTORIAL).LevelAt(0), 1);
    ASSERT_TRUE(game->StartLevel(LevelName(pack, 0)));
    ASSERT_TRUE(game->Gameplay().running);

    // The false rows each miss by a little: a capital letter, a root without an action, or the
    // right action under another root. The last row proves the router works at all; without it a
    // router that ignored everything would pass.
    const RouterCase cases[] = {
        {"", false},
        {"Gameplay::pause", false},
        {"gameplay", false},
        {"foo::bar", false},
        {"focus_lost::show_ad", false},
        {"windows::pause", false},
        {"gameplay::pause", true},
    };
    for (const RouterCase& c : cases) {
        // Cleared for each row, so a pause left by one command is not taken for the effect of the
        // next.
        game->Gameplay().paused = false;
        game->ProcessCommand(c.command);
        EXPECT_EQ(game->Gameplay().paused, c.pausesLevel) << '"' << c.command << '"';
    }
}

TEST_F(GameCommands, WindowCommandsOpenOnceAndIgnoreWhatIsNotThere) {
    gcGame* game = Game();
    // The fade has to be gone before the snapshot, or its closing alone would make the last
    // comparison with it fail.
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    const std::vector<std::string> before = OpenNames();
    ASSERT_EQ(CountOpen("Options"), 0);

    game->ProcessCommand("windows::open::Options");
    // Sent with no frame in between, so the first opening is still fresh; the third command below
    // meets the window fully open.
    game->ProcessCommand("windows::open::Options");
    EXPECT_EQ(CountOpen("Options"), 1);
    ASSERT_TRUE(WaitForWindow("Options"));
    game->ProcessCommand("windows::open::Options");
    EXPECT_EQ(CountOpen("Options"), 1);
    EXPECT_FALSE(Window("Options")->busy) << "an open window is left as it is";

    std::vector<std::string> withOptions = before;
    withOptions.push_back("Options");
    // The comparison goes element by element and OpenNames sorts, so the name added at the end
    // must be moved to its place.
    std::sort(withOptions.begin(), withOptions.end());
    // In turn: a window that is not open, two commands without a name, an unknown window, an
    // unknown action, a root with a capital, and an unknown root with an extra part.
    for (const char* ignored :
         {"windows::close::Shop", "windows::open", "windows::close", "windows::open::NoSuchWindow",
          "windows::show::Shop", "Windows::close::Options", "focus_lost::x::y"}) {
        game->ProcessCommand(ignored);
        EXPECT_EQ(OpenNames(), withOptions) << ignored;
        // The names alone would miss a command that disturbed Options but left it open.
        EXPECT_FALSE(Window("Options")->busy) << ignored;
    }

    game->ProcessCommand("windows::close::Options");
    EXPECT_TRUE(WaitForWindowGone("Options"));
    EXPECT_EQ(OpenNames(), before);
}

TEST_F(GameCommands, TheFirstLevelAsksForTheTutorialOnlyWithoutTutorialProgress) {
    gcGame* game = Game();
    KCPack& pack = FirstPack(KEPack::ORDINARY);
    KCPack& tutorial = FirstPack(KEPack::TUTORIAL);

    // Selecting is enough, as the question depends on the selected level and the tutorial's stars;
    // nothing is loaded here.
    ASSERT_TRUE(Data()->packs.SelectLevel(LevelName(pack, 0)));
    EXPECT_TRUE(game->ShouldAskTutorial());
    ASSERT_TRUE(Data()->packs.SelectLevel(LevelName(pack, 1)));
    EXPECT_FALSE(game->ShouldAskTutorial()) << "not the first level";
    ASSERT_TRUE(Data()->packs.SelectLevel(LevelName(tutorial, 0)));
    EXPECT_FALSE(game->ShouldAskTutorial()) << "a tutorial level";
    // With a single ordinary pack there is no other first level to try, and the check is skipped.
    if (Data()->packs.GetPacks(KEPack::ORDINARY).size() > 1) {
        KCPack& second = Data()->packs.GetPacks(KEPack::ORDINARY)[1];
        ASSERT_TRUE(Data()->packs.SelectLevel(LevelName(second, 0)));
        EXPECT_FALSE(game->ShouldAskTutorial()) << "the first level of another pack";
    }
    // Stars come last, since earlier they would make the false answers above prove nothing. The
    // last tutorial level is used to show that progress need not be in the first.
    SetStars(tutorial.LevelAt(tutorial.LevelCount() - 1), 1);
    ASSERT_TRUE(Data()->packs.SelectLevel(LevelName(pack, 0)));
    EXPECT_FALSE(game->ShouldAskTutorial()) << "one tutorial level has stars";
}

TEST_F(GameCommands, StartingALevelQueuesTheStartCardAndPlaysTheLevelShow) {
    gcGame* game = Game();
    KCPack& pack = FirstPack(KEPack::ORDINARY);
    // Index 1 is the second level, which never asks about the tutorial, so no stars are needed
    // first.
    ASSERT_TRUE(game->StartLevel(LevelName(pack, 1)));
    EXPECT_TRUE(game->Gameplay().running);
    EXPECT_EQ(Data()->packs.CurrentPack(), &pack);
    // Compares addresses: the current level must be the pack's own object, not a copy.
    EXPECT_EQ(pack.currentLevel, &pack.LevelAt(1));
    EXPECT_TRUE(Queued("GP_Start"));
    EXPECT_TRUE(WaitForWindow("GP_Start"));

    // Back to the menus: the level closes and the menu frame shows.
    game->EnterMenus();
    EXPECT_FALSE(game->Gameplay().running);
    for (const char* frame : {"Back", "Sidebar", "Sumie", "Heart"}) {
        ASSERT_NE(Window(frame), nullptr) << frame;
        EXPECT_TRUE(IsOpen(frame)) << frame;
    }
}

// A closed window gives back what it draws with: the title's banner draws its greeting and link
// with fonts of the game's library, which stay loaded, so it must stop drawing them itself.
TEST_F(GameCommands, ClosingEveryWindowLeavesNothingOfTheTitleBanner) {
    RunFrames(30);
    // Measured while the banner is open and kept, so the same area is searched after it has
    // closed.
    const std::optional<shell_test::Rect> banner = WidgetRect("Title_Top", 1);
    ASSERT_TRUE(banner.has_value());
    // The greeting's ink and the link's accent inside the banner.
    auto textPixels = [&] {
        const shell_test::Image frame = CaptureFrame();
        int count = 0;
        // The casts cut fractions off: a top of 10.6 and a height of 20 give rows 10 to 29.
        for (int y = static_cast<int>(banner->y); y < static_cast<int>(banner->y + banner->height); ++y)
            for (int x = static_cast<int>(banner->x); x < static_cast<int>(banner->x + banner->width); ++x) {
                const shell_test::Pixel p = frame.At(x, y);
                // Dark and clearly bluish: red 40 with blue 70 counts, an even grey of 60 does
                // not. Ink needs blue under 120 and accent over 170, so no pixel is both.
                const bool ink = p.r < 90 && p.b < 120 && p.b > p.r + 15;
                const bool accent = p.b > 170 && p.r < 110 && p.g > 110 && p.g < 170;
                count += ink || accent;
            }
        return count;
    };
    // Shows that the colours do find the text; otherwise the zero at the end could come from a
    // test that never matched anything.
    ASSERT_GT(textPixels(), 100);
    Windows()->CloseAllWindows(true);
    RunFrames(2);
    // The window object outlives its closing, so it can still be asked for its state.
    EXPECT_FALSE(Window("Title_Top")->opened);
    EXPECT_EQ(textPixels(), 0);
}

TEST_F(GameCommands, ALevelThatDoesNotLoadBringsBackTheLevelList) {
    gcGame* game = Game();
    KCPack& pack = FirstPack(KEPack::ORDINARY);
    // Only the path is broken and the name stays valid, so the level can be selected but not
    // loaded. The unknown name further down covers the other failure.
    pack.LevelAt(2).GetPropertyMutable("path").SetString("pack01 no_such_level.xml");

    // Starts from an empty screen, so the level list found later can only come from the failed
    // start.
    Windows()->CloseAllWindows(true);
    EXPECT_FALSE(game->StartLevel(LevelName(pack, 2)));
    EXPECT_FALSE(game->Gameplay().running);
    EXPECT_FALSE(Queued("GP_Start")) << "nothing else of the start runs";
    // What the level window does after a start: everything it had open goes.
    Windows()->CloseAllWindows(false);
    // The list has to appear despite the close just made, so it is looked for only after frames
    // have run.
    RunFrames(2);
    EXPECT_TRUE(WaitForWindow("Levels"));
    for (const char* shown : {"Level_Title", "Back", "Sidebar"}) EXPECT_TRUE(IsOpen(shown)) << shown;
    EXPECT_FALSE(IsOpen("GP_Start"));

    // An unknown level name fails the same way.
    Windows()->CloseAllWindows(true);
    EXPECT_FALSE(game->StartLevel("no_such_pack.lvl01"));
    RunFrames(2);
    EXPECT_TRUE(WaitForWindow("Levels"));

    // From a level being played, as the finish window's next level does.
    SetStars(FirstPack(KEPack::TUTORIAL).LevelAt(0), 1);
    ASSERT_TRUE(game->StartLevel(LevelName(pack, 1)));
    ASSERT_TRUE(game->Gameplay().running);
    const std::vector<std::string> broken = {"no_such_pack.lvl01", LevelName(pack, 2)};
    for (const std::string& name : broken) {
        EXPECT_FALSE(game->StartLevel(name)) << name;
        RunFrames(2);
        // A failed start also ends the level that was being played.
        EXPECT_FALSE(game->Gameplay().running) << name;
        EXPECT_TRUE(WaitForWindow("Levels")) << name;
        // Puts a playable level back for the next round, and after the last one shows that a
        // failure does not prevent a later start.
        ASSERT_TRUE(game->StartLevel(LevelName(pack, 1)));
    }
}

TEST_F(GameCommands, MenuPagesHideTheOtherPagesAndTheLevelWindowHidesTheFrame) {
    gcGame* game = Game();
    game->ShowPackList();
    ASSERT_TRUE(WaitForWindow("Packs"));
    EXPECT_TRUE(IsOpen("Pack_Title"));

    ASSERT_TRUE(Data()->packs.SelectPack(FirstPack(KEPack::ORDINARY).Name()));
    // Takes the page about to come and only hides the others; the new page and its title are shown
    // separately below.
    game->HideOtherMenuPages("Levels");
    Windows()->ShowWindow("Level_Title", true);
    Windows()->ShowWindow("Levels", true);
    EXPECT_TRUE(WaitForWindowGone("Packs"));
    EXPECT_FALSE(IsOpen("Pack_Title"));
    ASSERT_TRUE(WaitForWindow("Levels"));

    struct Heard {
        int calls = 0;
    } heard;
    // The callback captures nothing and reaches the counter through the pointer passed along, so
    // the cast must name the same type and the counter must live until the windows are gone.
    game->HideMenusForLevel(&heard, [](void* object) { ++static_cast<Heard*>(object)->calls; });
    for (const char* gone : {"Back", "Level_Title", "Levels", "Sumie", "Heart", "Sidebar"})
        EXPECT_TRUE(WaitForWindowGone(gone, 60)) << gone;
    // Counted after all six windows have gone, so a call for each of them would show as 6.
    EXPECT_EQ(heard.calls, 1) << "told once that the frame is gone";
}

// A released button opens the board's selection whatever the windows did with the release, but
// only while the level can be played.
TEST_F(GameCommands, AReleaseReachesTheBoardOfAPlayableLevelAfterTheWindows) {
    gcGame* game = Game();
    SetStars(FirstPack(KEPack::TUTORIAL).LevelAt(0), 1);
    ASSERT_TRUE(game->StartLevel(LevelName(FirstPack(KEPack::ORDINARY), 0)));
    game->ProcessCommand("gameplay::resume");
    // Drops the start card if it is still waiting, so that it cannot come up over the board along
    // with Options.
    Windows()->queue.clear();
    // A modal window over the board takes every click.
    game->ProcessCommand("windows::open::Options");
    ASSERT_TRUE(WaitForWindow("Options"));
    gcProcess& board = game->Board().board;

    struct Case {
        bool paused;
        bool finished;
        bool opens;
    };
    // The two blocked cases come first; the last, with neither flag set, shows that the release
    // does reach the board through the modal window.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        game->Gameplay().paused = c.paused;
        game->Gameplay().finished = c.finished;
        // A blocked release leaves the drag and its selected cell in place, so each case has to
        // clear them before starting its own.
        board.ResetSelection(true);
        // Begun on the board directly, as a click would be taken by the modal window.
        ASSERT_TRUE(board.BeginSelection(GEElement::square, KES::KS_POINT{0, 0}, true));
        ASSERT_TRUE(board.IsDragging());
        game->OnMouseUp(1);
        // An ended drag means the release was acted on, hence the negation; the selected list must
        // empty in exactly the same case.
        EXPECT_EQ(!board.IsDragging(), c.opens) << "paused " << c.paused << ", finished " << c.finished;
        EXPECT_EQ(board.List(GEElementList::selected).empty(), c.opens);
    }
}

}  // namespace
