// The tutorial: which step files an edition takes, the steps the shipped tutorial pack gives each
// level, and the whole tutorial played on the real game with pushed SDL input, from the question on
// the first level to the first level of the first pack, a wrong move taken back on the way, with a
// screenshot of every step in both languages.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/confirm_window.h"
#include "engine/gui/image.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/gameplay/element.h"
#include "game/shell/game.h"
#include "game/shell/tutorial.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_options.h"
#include "game/shell/window_packs.h"
#include "game_steps.h"

namespace {

TEST(TutorialStepNames, EachEditionTakesItsOwnFilesAndTheSharedOnes) {
    const std::string folder = "tutorial1/tutorial/lvl01 ";
    const struct {
        std::string id;
        bool selected;
    } cases[] = {
        {folder + "step1.xml", true},         // no underscore: every edition
        {folder + "step2_pc.xml", true},      // this edition's postfix
        {folder + "step2_mac.xml", false},    // another edition's
        {folder + "step3_pc", true},          // no point: compared to the end
        {folder + "step3_pcx", false},        //   ... so a longer tail differs
        {folder + "step4.v2_pc.xml", false},  // a point before the underscore: "_pc.xml" is compared
        {"tutorial_1/tutorial/lvl01 step1.xml", false},  // an underscore in the folder filters the file
    };
    std::vector<std::string> ids;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        ids.push_back(c.id);
        if (c.selected) expected.push_back(c.id);
    }
    EXPECT_EQ(gcTutorialManager::SelectStepNames(ids, "_pc"), expected);
}

class TutorialPlay : public shell_test::GameSteps, public ::testing::WithParamInterface<const char*> {
protected:
    gcWindow_TutorialStep* Step(const std::string& name) const {
        return dynamic_cast<gcWindow_TutorialStep*>(Window(name));
    }

    // Until the step is up and done animating, then its screenshot (none for an empty name).
    void ReachStep(const std::string& name, const std::string& shot) {
        ASSERT_TRUE(WaitForWindow(name)) << name;
        EXPECT_EQ(gcTutorialManager::Instance().CurrentStep(), Window(name));
        ASSERT_TRUE(Settle());
        if (!shot.empty()) Screenshot(shot);
    }

    // The first level of the first pack asks; "show me" leads through the tutorial list to its
    // first level.
    void ToFirstTutorialLevel(const std::string& questionShot) {
        ASSERT_NO_FATAL_FAILURE(OpenFirstLevel());
        ASSERT_TRUE(IsShown("GP_Tutorial_Question"));
        if (!questionShot.empty()) Screenshot(questionShot);
        ASSERT_TRUE(Tap("GP_Tutorial_Question", 3));
        ASSERT_TRUE(WaitForWindow("Tutorial"));
        EXPECT_FALSE(Game()->Gameplay().running);
        KCPack& tutorial = Data()->packs.GetPacks(KEPack::TUTORIAL).front();
        ClickItem(tutorial);
        ASSERT_TRUE(WaitForWindow("Levels"));
        ClickItem(tutorial.LevelAt(0));
    }

    bool Opened(int column, int row) const {
        const gcElement* cell = Game()->Board().board.ElementAt(KES::KS_POINT(column, row));
        return cell != nullptr && cell->opened != 0;
    }

    // Opens every picture cell still closed, one click each.
    void SolveRest() {
        const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
        ASSERT_FALSE(cells.picture.empty());
        for (const auto& [column, row] : cells.picture)
            if (!Opened(column, row)) ClickCell(cells, column, row);
    }

    // The tutorial's finish card after a won level, and on to the next tutorial level.
    void NextLevel() {
        ASSERT_TRUE(WaitForWindow("Tutorial_Finish"));
        EXPECT_EQ(gcTutorialManager::Instance().CurrentStep(), nullptr);
        RunFrames(120);  // the card's stars and buttons come in one after another
        ASSERT_TRUE(Tap("Tutorial_Finish", 1));
    }
};

TEST_P(TutorialPlay, FromTheQuestionToTheFirstLevelOfThePack) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());

    // Every tutorial level has its steps, in the order of their file names.
    const auto& steps = gcTutorialManager::Instance().Steps();
    ASSERT_EQ(steps.size(), 6u);
    const std::vector<std::string> first = {"Tutorial_lvl01_01", "Tutorial_lvl01_02", "Tutorial_lvl01_03",
                                            "Tutorial_lvl01_04", "Tutorial_lvl01_05"};
    EXPECT_EQ(steps.at("tutorial1.lvl01"), first);

    ASSERT_NO_FATAL_FAILURE(ToFirstTutorialLevel("65-tutorial-question"));

    // Level 1: the rules, two full rows by dragging, then the columns with a wrong cell on the way.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_01", "66-tutorial-1-1"));
    ASSERT_TRUE(Tap("Tutorial_lvl01_01", 3));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_02", "67-tutorial-1-2"));
    shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ClickCell(cells, 0, 0);  // blocked in this step: nothing opens
    RunFrames(5);
    EXPECT_FALSE(Opened(0, 0));
    DragCells(cells, 0, 1, 4, 1);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_03", "68-tutorial-1-3"));
    DragCells(cells, 0, 3, 4, 3);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_04", "69-tutorial-1-4"));

    gcWindow_TutorialStep* columns = Step("Tutorial_lvl01_04");
    ASSERT_NE(columns->errorImage, nullptr);
    EXPECT_FALSE(columns->errorImage->visible);
    ClickCell(cells, 2, 0);  // an empty cell filled: wrong
    ASSERT_TRUE(RunUntil([&] { return columns->errorImage->visible != 0; }, 60));
    RunFrames(10);
    Screenshot("70-tutorial-1-4-wrong");
    RunFrames(40);
    EXPECT_FALSE(Opened(2, 0));  // taken back
    EXPECT_TRUE(IsShown("Tutorial_lvl01_04"));
    EXPECT_TRUE(Opened(0, 1));  // the earlier moves stay
    ClickCell(cells, 0, 0);     // one of the six: the step waits for the others
    RunFrames(5);
    EXPECT_TRUE(IsShown("Tutorial_lvl01_04"));
    ClickCell(cells, 4, 0);
    for (const int row : {2, 4}) {
        ClickCell(cells, 0, row);
        ClickCell(cells, 4, row);
    }
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_05", "71-tutorial-1-5"));
    ASSERT_NO_FATAL_FAILURE(NextLevel());

    // Level 2: single cells with gaps.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl02_01", "72-tutorial-2-1"));
    cells = shell_test::CurrentLevelCells(*Data());
    for (const int column : {0, 2, 4}) ClickCell(cells, column, 4);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl02_02", "73-tutorial-2-2"));
    ASSERT_NO_FATAL_FAILURE(SolveRest());
    ASSERT_NO_FATAL_FAILURE(NextLevel());

    // Level 3: crosses along an empty row with the right button.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl03_01", "74-tutorial-3-1"));
    cells = shell_test::CurrentLevelCells(*Data());
    DragCells(cells, 0, 0, 4, 0, SDL_BUTTON_RIGHT);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl03_02", "75-tutorial-3-2"));
    ASSERT_NO_FATAL_FAILURE(SolveRest());
    ASSERT_NO_FATAL_FAILURE(NextLevel());

    // Level 4: the tool switch, two rows.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl04_01", "76-tutorial-4-1"));
    ASSERT_TRUE(Tap("Tutorial_lvl04_01", 3));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl04_02", "77-tutorial-4-2"));
    cells = shell_test::CurrentLevelCells(*Data());
    DragCells(cells, 0, 1, 4, 1);
    DragCells(cells, 0, 2, 4, 2);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl04_03", "78-tutorial-4-3"));
    ASSERT_NO_FATAL_FAILURE(SolveRest());
    ASSERT_NO_FATAL_FAILURE(NextLevel());

    // Level 5: the hint, then the shop that takes its place, opened and closed.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl05_01", "79-tutorial-5-1"));
    // A step that waits for a control takes back even a right cell.
    cells = shell_test::CurrentLevelCells(*Data());
    const auto [pc, pr] = cells.picture.front();
    ClickCell(cells, pc, pr);
    ASSERT_TRUE(RunUntil([&] { return Step("Tutorial_lvl05_01")->errorImage->visible != 0; }, 60));
    RunFrames(30);
    EXPECT_FALSE(Opened(pc, pr));
    EXPECT_TRUE(IsShown("Tutorial_lvl05_01"));
    Click(100, 640);
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl05_02", "80-tutorial-5-2"));
    RunFrames(60);  // the hint lands; its cell is no wrong move of this step
    int opened = 0;
    for (const auto& [column, row] : shell_test::CurrentLevelCells(*Data()).picture)
        opened += Opened(column, row);
    EXPECT_EQ(opened, 1);
    Click(100, 640);
    ASSERT_TRUE(WaitForWindow("Shop"));
    ASSERT_TRUE(Tap("Shop", 1));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl05_03", "81-tutorial-5-3"));
    ASSERT_NO_FATAL_FAILURE(SolveRest());
    ASSERT_NO_FATAL_FAILURE(NextLevel());

    // Level 6: the big picture; the last card starts the game.
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl06_01", "82-tutorial-6-1"));
    ASSERT_NO_FATAL_FAILURE(SolveRest());
    ASSERT_TRUE(WaitForWindow("Trophy_Get"));  // every tutorial level won: the tutorial trophy
    ASSERT_TRUE(Tap("Trophy_Get", 1));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl06_02", "83-tutorial-6-2"));
    ASSERT_TRUE(Tap("Tutorial_lvl06_02", 4));
    ASSERT_TRUE(WaitForWindow("GP_Start"));
    const KCPack* pack = Data()->packs.CurrentPack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->currentLevel, &Data()->packs.GetPacks(KEPack::ORDINARY).front().LevelAt(0));
    EXPECT_TRUE(Game()->Gameplay().running);
    EXPECT_EQ(gcTutorialManager::Instance().CurrentStep(), nullptr);
    EXPECT_FALSE(IsOpen("Tutorial_Finish"));
    EXPECT_TRUE(Player()->passedTutorial);
    Quit();
}

// The pause menu is on top of the lesson: the step card lies under its shade, the menu takes every
// click, and the card's Next button does not move the lesson on until the level runs again.
TEST_P(TutorialPlay, PauseMenuCoversTheLessonAndTakesItsClicks) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    const KCWindow* menu = Window("GP_Menu");
    ASSERT_NE(menu, nullptr);
    // Only a card that is a screen of its own (modal) may stand above the level's menus.
    for (const auto& [level, names] : gcTutorialManager::Instance().Steps()) {
        for (const std::string& name : names) {
            const KCWindow* step = Window(name);
            ASSERT_NE(step, nullptr) << name;
            if (!step->modal) {
                EXPECT_LT(step->layer, menu->layer) << name;
            }
        }
    }

    ASSERT_NO_FATAL_FAILURE(ToFirstTutorialLevel(""));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_01", ""));
    const std::optional<shell_test::Rect> next = WidgetRect("Tutorial_lvl01_01", 3);
    ASSERT_TRUE(next.has_value());
    const std::optional<shell_test::Rect> pause =
        WidgetRect(Game()->Gameplay().controls.Pause().widget.get());
    ASSERT_TRUE(pause.has_value());
    MoveMouse(pause->CenterX(), pause->CenterY());  // where the pointer will be while paused
    RunFrames(10);
    const shell_test::Pixel running = CaptureFrame().At(next->CenterX(), next->CenterY());

    Click(pause->CenterX(), pause->CenterY());
    ASSERT_TRUE(WaitForWindow("GP_Menu"));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Game()->Gameplay().paused);
    Screenshot("85-tutorial-paused");
    const std::vector<KCWindow*>& open = Windows()->openWindows;
    const auto at = [&](const std::string& name) {
        return std::find(open.begin(), open.end(), Window(name));
    };
    EXPECT_LT(at("GP_Menu"), at("Tutorial_lvl01_01"));  // index 0 is the top window
    const shell_test::Pixel paused = CaptureFrame().At(next->CenterX(), next->CenterY());
    EXPECT_LT(paused.r + paused.g + paused.b, running.r + running.g + running.b - 60)
        << "the card is not shaded";

    Click(next->CenterX(), next->CenterY());
    RunFrames(30);
    EXPECT_EQ(gcTutorialManager::Instance().CurrentStep(), Window("Tutorial_lvl01_01"));
    EXPECT_TRUE(IsShown("GP_Menu"));
    EXPECT_TRUE(Game()->Gameplay().paused);

    // Resumed, the card answers again.
    ASSERT_TRUE(Tap("GP_Menu", 1));
    ASSERT_TRUE(WaitForWindowGone("GP_Menu"));
    EXPECT_FALSE(Game()->Gameplay().paused);
    ASSERT_TRUE(Tap("Tutorial_lvl01_01", 3));
    ASSERT_NO_FATAL_FAILURE(ReachStep("Tutorial_lvl01_02", ""));
    Quit();
}

// The solving help's page leads into the tutorial list, which closes the level under the help: a
// level in play is left only as "Leave level" leaves it, asked first and for its heart (with none
// left, for nothing), and kept whole when the player says no. Outside a level the page leads
// straight on.
TEST_P(TutorialPlay, TheSolvingHelpLeavesALevelOnlyAsLeaveLevelDoes) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    const auto toSolvingHelp = [this](const char* from, int options) {
        ASSERT_TRUE(Tap(from, options));
        ASSERT_TRUE(WaitForWindow("Options"));
        ASSERT_TRUE(Tap("Options", gcWindow_Options::ID_HELP));
        ASSERT_TRUE(WaitForWindow("Help"));
        ASSERT_TRUE(Tap("Help", 3));
        ASSERT_TRUE(WaitForWindow("Help_Solving"));
        ASSERT_TRUE(Settle());
    };
    const auto clickPage = [this] {
        Click(330, 420);
        RunFrames(2);
    };
    for (const bool heartsLeft : {true, false}) {
        SCOPED_TRACE(heartsLeft ? "hearts left" : "no hearts left");
        ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
        const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
        ASSERT_FALSE(cells.picture.empty());
        const auto [column, row] = cells.picture.front();
        ClickCell(cells, column, row);
        RunFrames(10);
        ASSERT_TRUE(Opened(column, row));
        if (!heartsLeft)
            while (Player()->health.count > 0) Player()->health.LoseHeart();
        const int hearts = Player()->health.count;
        const std::optional<shell_test::Rect> pause =
            WidgetRect(Game()->Gameplay().controls.Pause().widget.get());
        ASSERT_TRUE(pause.has_value());
        Click(pause->CenterX(), pause->CenterY());
        ASSERT_TRUE(WaitForWindow("GP_Menu"));
        ASSERT_NO_FATAL_FAILURE(toSolvingHelp("GP_Menu", gcWindow_GameMenu::ID_OPTIONS));

        // No: the level stays as it was, paused under the help.
        clickPage();
        ASSERT_TRUE(WaitForWindow("Confirm_Close_Lvl"));
        if (heartsLeft) Screenshot("86-solving-help-leave");
        ASSERT_TRUE(Tap("Confirm_Close_Lvl", KCWindow_Confirm::ID_NO));
        ASSERT_TRUE(WaitForWindowGone("Confirm_Close_Lvl"));
        RunFrames(30);
        EXPECT_TRUE(IsShown("Help_Solving"));
        EXPECT_FALSE(IsOpen("Tutorial"));
        EXPECT_TRUE(Game()->Gameplay().running);
        EXPECT_TRUE(Game()->Gameplay().paused);
        EXPECT_TRUE(Opened(column, row));
        EXPECT_EQ(Player()->health.count, hearts);

        // Yes: the heart "Leave level" takes, then the tutorial list.
        clickPage();
        ASSERT_TRUE(WaitForWindow("Confirm_Close_Lvl"));
        ASSERT_TRUE(Tap("Confirm_Close_Lvl", KCWindow_Confirm::ID_YES));
        ASSERT_TRUE(WaitForWindow("Tutorial"));
        ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
        EXPECT_FALSE(Game()->Gameplay().running);
        EXPECT_EQ(Player()->health.count, heartsLeft ? hearts - 1 : 0);
        for (const char* gone : {"GP_Menu", "Options", "Help", "Help_Solving"})
            EXPECT_FALSE(IsOpen(gone)) << gone;

        ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_PACKS));
        ASSERT_TRUE(WaitForWindow("Packs"));
    }

    // Outside a level nothing is lost: no question, no heart.
    const int hearts = Player()->health.count;
    ASSERT_NO_FATAL_FAILURE(toSolvingHelp("Sidebar", gcWindow_Sidebar::ID_OPTIONS));
    clickPage();
    ASSERT_TRUE(WaitForWindow("Tutorial"));
    EXPECT_FALSE(IsOpen("Confirm_Close_Lvl"));
    EXPECT_EQ(Player()->health.count, hearts);
    Quit();
}

class TutorialStepWindow : public shell_test::GameSteps {
protected:
    // A step window made from the text of its file and handed to the window manager.
    gcWindow_TutorialStep* AddStep(const char* text) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(text));
        auto* step = dynamic_cast<gcWindow_TutorialStep*>(KCWindowManager::CreateWindowFromXml(&document));
        if (step != nullptr) Windows()->loadedWindows.push_back(step);
        return step;
    }
};

// A delayed start message waits while the level is paused and goes once it runs again; the end
// messages go when the step hides, whatever their delay.
TEST_F(TutorialStepWindow, DelayedMessagesWaitOutThePause) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    gcWindow_TutorialStep* step = AddStep(
        R"(<window _type="TWindow_TutorialStep" _name="TestStep" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL">
        <messages_start><message value="windows::open::Offerwall" delay="2.0"/></messages_start>
        <messages_end><message value="windows::close::Offerwall" delay="5"/></messages_end>
        <finish><action value="use_hint"/><action value="buy::life"/></finish>
    </window>)");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->actions, (std::vector<std::string>{"use_hint", "buy::life"}));
    EXPECT_TRUE(step->MatchAction("buy::life"));
    EXPECT_FALSE(step->MatchAction("buy::error"));

    Windows()->ShowWindow("TestStep", false);
    RunFrames(2);
    Data()->dispatcher.Post(EV_GAMEPLAY_PAUSED, false);
    RunFrames(180);  // 3 s, paused
    EXPECT_FALSE(IsOpen("Offerwall"));
    Data()->dispatcher.Post(EV_GAMEPLAY_RESUMED, false);
    ASSERT_TRUE(WaitForWindow("Offerwall", 150));

    // No level runs: the end messages have nothing to reach, so the offer wall stays.
    Windows()->HideWindow("TestStep", true);
    RunFrames(5);
    EXPECT_TRUE(IsOpen("Offerwall"));
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialPlay, ::testing::Values("en", "ru"));

}  // namespace
