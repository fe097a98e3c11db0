// The rules of a level over a small board: errors, win and loss, stars, best time, money, hints,
// hearts and the second chance.
#include <gtest/gtest.h>

#include "tests/gameplay/level_screen_fixture.h"

namespace kes_test {
namespace {

using Cells = std::vector<gcElement*>;

// Copies the pointers, not the cells, so opening a taken cell changes the board's own. The range
// must lie inside the list: first + count may not exceed its size.
Cells Take(const Cells& from, std::size_t first, std::size_t count) {
    return Cells(from.begin() + static_cast<long>(first), from.begin() + static_cast<long>(first + count));
}

// One run of the error rules: the commands to play and the result expected after them. Won and
// lost can both be false, as when a tutorial picture is completed with an error.
struct ErrorCase {
    const char* name;
    // The error that brings the total up to this number loses the level: with 3 it is the third
    // error. With 0 the first error loses.
    int allowed;
    KEPack::Type type;
    // Each command: wrong picture cells opened with the cross tool, then whether it opens the rest.
    std::vector<std::pair<int, bool>> commands;
    bool won;
    bool lost;
    int errors;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorRules : public LevelScreenTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorRules, DecideWinAndLoss) {
    const ErrorCase& c = GetParam();
    StartLevel(c.allowed, c.type);
    Cells pictures = Pictures();
    std::size_t next = 0;
    for (const auto& [wrong, completes] : c.commands) {
        // The wrong cells come from the front of the list and next moves past them, so no cell is
        // used by two commands.
        Cells command = Take(pictures, next, static_cast<std::size_t>(wrong));
        next += static_cast<std::size_t>(wrong);
        // Wrong cells: picture cells opened with the cross tool.
        if (completes) {
            Cells rest = Take(pictures, next, pictures.size() - next);
            next = pictures.size();
            if (command.empty()) {
                board.Open(rest, GEElement::square);
            } else {
                for (gcElement* cell : rest) command.push_back(cell);
                // The command's tool is the cross: every picture cell in it is wrong, so open the
                // right part as a square command first and close with the wrong ones.
                Cells right(command.begin() + wrong, command.end());
                // The list now holds the wrong cells first and the right ones after them, so the
                // split lies at the number of wrong cells.
                Cells wrongCells(command.begin(), command.begin() + wrong);
                for (gcElement* cell : right) {
                    // The fields are set directly, without an open command on the board. The
                    // screen therefore first meets the completed picture in the event of the wrong
                    // cells, which is the moment when win and loss compete.
                    cell->opened = 1;
                    cell->right = 1;
                }
                board.Open(wrongCells, GEElement::cross);
            }
        } else {
            board.Open(command, GEElement::cross);
        }
    }
    // A lost level is finished too, so the flag alone does not prove a win; one of the two finish
    // windows must have been set up as well. The sum of the two results means that either will do.
    EXPECT_EQ(screen->finished && host.Called("setup GP_Finish") + host.Called("setup Tutorial_Finish") > 0,
              c.won);
    EXPECT_EQ(host.Called("lose_heart"), c.lost);
    EXPECT_EQ(screen->result.errorsMade, c.errors);
}

// The loss is decided before the win: two errors and then a third that completes the picture make
// 3 of 3 allowed and lose, although the picture is complete. Tutorials count no errors, so they
// are not lost, but a wrong completion does not win either. The names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, ErrorRules,
    ::testing::Values(
        ErrorCase{"TwoThenOneCompletingLoses", 3, KEPack::ORDINARY, {{2, false}, {1, true}}, false, true, 3},
        ErrorCase{"TwoThenCleanCompletionWins", 3, KEPack::ORDINARY, {{2, false}, {0, true}}, true, false, 2},
        ErrorCase{"OneErrorCompletingWins", 3, KEPack::ORDINARY, {{1, true}}, true, false, 1},
        ErrorCase{"NoErrorsAllowedLoses", 0, KEPack::ORDINARY, {{1, false}}, false, true, 1},
        ErrorCase{"LastAllowedErrorLosesOnCompletion", 1, KEPack::ORDINARY, {{1, true}}, false, true, 1},
        ErrorCase{"TutorialErrorsNeverWin", 3, KEPack::TUTORIAL, {{1, true}}, false, false, 0},
        ErrorCase{
            "TutorialWithoutAllowedErrorsDoesNotLose", 0, KEPack::TUTORIAL, {{1, false}}, false, false, 0},
        ErrorCase{"TutorialCleanCompletionWins", 3, KEPack::TUTORIAL, {{0, true}}, true, false, 0}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, StarsFollowErrorsAndKeepTheBest) {
    struct Case {
        int errors;
        int storedStars;
        int stars;
    };
    // A clean win gives 3 stars and an error takes one away: 1 error leaves 2, 2 errors leave 1.
    // In the last case the 2 stars just won are fewer than the 3 stored, so 3 stays.
    for (const Case c : {Case{0, 0, 3}, Case{1, 0, 2}, Case{2, 0, 1}, Case{1, 3, 3}}) {
        screen = std::make_unique<gcGameplay>(host, board, dispatcher);
        // A new screen and an empty pack list keep one case's stars and progress out of the next.
        host.packs.GetPacks(KEPack::ORDINARY).clear();
        // Five errors allowed, so the two errors of the third case do not lose the level.
        StartLevel(5);
        KCLevel* level = screen->CurrentLevel();
        level->properties.SetInt("stars", c.storedStars);
        Cells pictures = Pictures();
        // The wrong cells go first, so the clean command is the one that completes the picture.
        // With 0 errors this opens an empty list.
        board.Open(Take(pictures, 0, static_cast<std::size_t>(c.errors)), GEElement::cross);
        board.Open(Take(pictures, static_cast<std::size_t>(c.errors), pictures.size() - c.errors),
                   GEElement::square);
        ASSERT_TRUE(screen->finished);
        EXPECT_EQ(level->properties.GetConst("stars").GetInt(), c.stars) << c.errors << " errors";
    }
}

TEST_F(LevelScreenTest, BestTimeIsTheSmallest) {
    for (const auto& [stored, expected] : {std::pair{120.0f, 95.5f}, std::pair{80.0f, 80.0f}}) {
        screen = std::make_unique<gcGameplay>(host, board, dispatcher);
        host.packs.GetPacks(KEPack::ORDINARY).clear();
        StartLevel();
        screen->CurrentLevel()->properties.SetFloat("time", stored);
        // 191 frames of 0.5 s make 95.5 s, which a float holds exactly.
        Frames(191, 0.5f);
        EXPECT_FLOAT_EQ(screen->result.levelTime, 95.5f);
        board.Open(Pictures(), GEElement::square);
        // 95.5 replaces a stored 120 but not a stored 80.
        EXPECT_FLOAT_EQ(screen->CurrentLevel()->properties.GetConst("time").GetFloat(), expected);
        // The player's shortest time is kept apart from the level's: the 80 stored in the level
        // does not reach it.
        EXPECT_FLOAT_EQ(host.player.statistics.GetConst("level_time_min").GetFloat(), 95.5f);
    }
}

TEST_F(LevelScreenTest, PausedFramesDoNotCountTime) {
    StartLevel();
    Frames(4, 0.25f);
    screen->SendCommand("pause");
    Frames(10, 0.25f);
    screen->SendCommand("resume");
    Frames(2, 0.25f);
    // Four frames before the pause and two after it, at 0.25 s each, make 1.5 s; the 2.5 s in
    // between are left out.
    EXPECT_FLOAT_EQ(screen->result.levelTime, 1.5f);
}

TEST_F(LevelScreenTest, MoneyPerCellAndBonusAtOnce) {
    pugi::xml_document settings;
    settings.load_string(R"(<settings sunime_one="2" sunime_bonus="10" max_hints="4"/>)");
    screen->LoadSettings(settings.document_element());
    StartLevel();
    Cells pictures = Pictures();
    pictures[1]->bonus = 1;
    board.Open(Take(pictures, 0, 2), GEElement::square);
    // Two cells at 2 and one bonus of 10. The result has all 14 at once, while the counter on the
    // board still shows 4.
    EXPECT_EQ(screen->result.moneyEarned, 2 + 2 + 10);
    // The counter takes the bonus when the coin lands.
    EXPECT_EQ(board.moneyShown, 4);
    ASSERT_EQ(screen->bonusCoins.size(), 1u);
    EXPECT_EQ(screen->bonusCoins[0].money, 10);
    // A picture cell opened with the cross still pays; a bonus cell opened wrong gives no bonus.
    pictures[2]->bonus = 1;
    board.Open({pictures[2]}, GEElement::cross);
    // 14 + 2: the wrongly opened cell pays its own 2, and its bonus neither counts nor starts a
    // second coin.
    EXPECT_EQ(screen->result.moneyEarned, 16);
    EXPECT_EQ(screen->bonusCoins.size(), 1u);
    board.Open(Pictures(), GEElement::square);
    // The win hands the player all that was earned, without waiting for the coin to land.
    EXPECT_EQ(host.player.statistics.GetConst("money").GetInt(), screen->result.moneyEarned);
}

class BonusCoin : public LevelScreenTest {
protected:
    // A coin that turns for 0.5 s on its cell, flies 100 pixels straight up in 1 s and shows its
    // value for 0.5 s; picture cells pay 2, bonus cells 10.
    void SetUp() override {
        LevelScreenTest::SetUp();
        pugi::xml_document settings;
        settings.load_string(R"(<settings sunime_one="2" sunime_bonus="10"/>)");
        screen->LoadSettings(settings.document_element());
        pugi::xml_document effects;
        effects.load_string(R"(<effects><animations><money name="money">
                <SIZE>8 8</SIZE><ANIMATION frames="4" fps="8" loop="true"/></money></animations>
            <bonus_effect speed="100" deflection="-20" endpos="110 0"><font fntName="numbers"/>
                <motion time="0.5" start="110 20" endoffset="0 -10"/><text value="+%i"/>
                <particles_follow frequency="20" area="4"/></bonus_effect></effects>)");
        screen->LoadEffects(effects.document_element());
        StartLevel();
        pictures = Pictures();
        pictures[1]->bonus = 1;  // its centre is (110, 100) on the fake board
    }
    void TearDown() override {
        LevelScreenTest::TearDown();
        // The settings are shared by all coins and outlive the screen, so they go back to their
        // defaults for the tests that follow.
        GG_EFFECT_BONUS::settings = GG_EFFECT_BONUS::Settings();
    }

    // The reference is good only while the coin is in the list; at() throws when there is none.
    // Check the list's size before using it and do not keep the reference across the coin's end.
    GG_EFFECT_BONUS& Coin() { return *screen->bonusCoins.at(0).effect; }

    Cells pictures;
};

TEST_F(BonusCoin, PaysTheCounterWhenItLands) {
    board.Open(Take(pictures, 0, 2), GEElement::square);
    ASSERT_EQ(screen->bonusCoins.size(), 1u);
    EXPECT_FLOAT_EQ(Coin().coin.transform->position.x, 110.0f);
    EXPECT_FLOAT_EQ(Coin().coin.transform->position.y, 100.0f);
    EXPECT_TRUE(Coin().coin.IsPlaying());

    // It turns on the cell first, without its trail.
    Frames(8, 0.05f);
    // 8 frames of 0.05 s are 0.4 s, still inside the 0.5 s of turning.
    EXPECT_FLOAT_EQ(Coin().coin.transform->position.y, 100.0f);
    EXPECT_EQ(Coin().particles.system.emitting, 0);

    // Then it flies with its trail; the counter has only the cells' money.
    Frames(10, 0.05f);
    // 0.9 s in all, so the coin has flown for about 0.4 s at 100 pixels a second and is well
    // between its start at 100 and its end at 0.
    EXPECT_LT(Coin().coin.transform->position.y, 95.0f);
    EXPECT_GT(Coin().coin.transform->position.y, 5.0f);
    EXPECT_NE(Coin().particles.system.emitting, 0);
    EXPECT_FALSE(Coin().textMode);
    EXPECT_EQ(board.moneyShown, 4);

    // It lands: the counter takes the bonus once, and the value shows where the motion starts.
    Frames(16, 0.05f);
    // 1.7 s in all: turning and flight end at 1.5 s, so the coin has just landed and its value is
    // on show.
    EXPECT_EQ(board.moneyShown, 14);
    EXPECT_TRUE(Coin().textMode);
    EXPECT_EQ(Coin().text, L"+10");
    EXPECT_FLOAT_EQ(Coin().coin.transform->position.y, 0.0f);

    // The value rises and fades out, then the coin is gone.
    Frames(4, 0.05f);
    // 1.9 s in all, late in the value's 0.5 s: it has risen from 20 towards 10 and lost part of
    // its alpha.
    EXPECT_LT(Coin().transform.position.y, 20.0f);
    EXPECT_LT(Coin().style.color.a, 0xFF);
    Frames(10, 0.05f);
    // 2.4 s in all, past the end of the last stage at about 2 s.
    EXPECT_TRUE(screen->bonusCoins.empty());
    EXPECT_EQ(board.moneyShown, 14);
    EXPECT_EQ(screen->result.moneyEarned, 14);
}

TEST_F(BonusCoin, StandsStillWhilePaused) {
    board.Open({pictures[1]}, GEElement::square);
    // 0.7 s brings the coin into its flight, so a pause that failed to stop it would show in its
    // position.
    Frames(14, 0.05f);
    const float y = Coin().coin.transform->position.y;
    screen->SendCommand("pause");
    // Two seconds would be enough for the coin to land and vanish if it still moved.
    Frames(40, 0.05f);
    EXPECT_FLOAT_EQ(Coin().coin.transform->position.y, y);
    EXPECT_EQ(board.moneyShown, 2);
    screen->SendCommand("resume");
    Frames(40, 0.05f);
    // 2 for the cell and 10 for the bonus: after the pause the flight goes on from where it stood
    // and pays as usual.
    EXPECT_EQ(board.moneyShown, 12);
}

// Leaving the level while a coin is on its way does not lose its money: the counter takes it at
// once, whatever the stage.
TEST_F(BonusCoin, CutShortPaysAtOnce) {
    for (const char* command : {"close", "restart"}) {
        // 0 frames leave the coin on its cell; 14 and 24 frames are 0.7 s and 1.2 s, early and
        // late in the flight.
        for (const int frames : {0, 14, 24}) {
            SCOPED_TRACE(std::string(command) + " after " + std::to_string(frames) + " frames");
            // A closed level has to be started again, while a restarted one is already running.
            if (!screen->running) StartLevel();
            pictures = Pictures();
            pictures[1]->bonus = 1;
            // The counter starts from 0 in each round, so 12 below is this round's 2 for the cell
            // and 10 for the bonus.
            board.moneyShown = 0;
            board.Open({pictures[1]}, GEElement::square);
            Frames(frames, 0.05f);
            screen->SendCommand(command);
            EXPECT_TRUE(screen->bonusCoins.empty());
            EXPECT_TRUE(screen->effects.runners.empty());
            EXPECT_EQ(board.moneyShown, 12);
            // Nothing is paid twice afterwards.
            Frames(40, 0.05f);
            EXPECT_EQ(board.moneyShown, 12);
        }
    }
}

TEST_F(LevelScreenTest, HintsAreEarnedAboveEachFifth) {
    // 10 picture cells: each opens a tenth.
    StartLevel();
    // Replaces the board after the start, so that each cell is exactly a tenth of the picture.
    board.Build({"#####", "#####"});
    Cells pictures = Pictures();
    // Only a completion strictly above k/5 earns the k-th hint: 0.2 does not, 0.3 does.
    const int expected[] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
    // Nine cells, not ten, so the picture is not completed here. Four cells make 0.4, which is not
    // above 2/5, so the count stays at 1; the fifth makes 0.5 and brings the second hint.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        board.Open({pictures[i]}, GEElement::square);
        EXPECT_EQ(screen->result.hintsEarned, expected[i]) << "after cell " << i + 1;
    }
    EXPECT_EQ(screen->result.hintsAvailable, 4);
}

TEST_F(LevelScreenTest, NoHintEarnedWhileAvailableAtTheLimit) {
    // Four hints in hand are already at the limit, so passing the thresholds below adds none.
    host.player.SetItemCount("hint_start", 4);
    StartLevel();
    board.Open(Take(Pictures(), 0, 3), GEElement::square);
    EXPECT_EQ(screen->result.hintsEarned, 0);
    EXPECT_EQ(screen->result.hintsAvailable, 4);
    screen->SendCommand("max_hint::2");
    EXPECT_EQ(screen->levelRules.hintLimit, 2);
}

TEST_F(LevelScreenTest, HintOpensAnUnopenedUnblockedPictureCellWithTheSquare) {
    host.player.SetItemCount("hint_start", 2);
    StartLevel();
    Cells pictures = Pictures();
    board.Open({pictures[0]}, GEElement::square);
    // The first cell is opened and the second blocked, which leaves the third as the next one the
    // hint may take.
    pictures[1]->blocked = 1;
    screen->UseHint();
    EXPECT_TRUE(screen->inputLocked);
    // The hint is counted as soon as it takes off; the cell opens when it lands.
    EXPECT_EQ(screen->result.hintsUsed, 1);
    EXPECT_EQ(screen->result.hintsAvailable, 1);
    EXPECT_TRUE(screen->followParticles.system.emitting);
    Frames(120, 1.0f / 60.0f);
    EXPECT_FALSE(screen->inputLocked);
    // The trail stops and the burst starts where the hint landed: the cell's centre.
    EXPECT_FALSE(screen->followParticles.system.emitting);
    // Cells are 20 pixels apart on the fake board, so the third one's centre is at x 130.
    EXPECT_FLOAT_EQ(screen->finishParticles.system.areaLeft, 130.0f);
    EXPECT_FLOAT_EQ(screen->finishParticles.system.areaTop, 100.0f);
    EXPECT_TRUE(pictures[2]->opened);
    EXPECT_TRUE(pictures[2]->right);
    EXPECT_FALSE(pictures[1]->opened);
    EXPECT_EQ(host.player.statistics.GetConst("hint_use").GetInt(), 1);
    EXPECT_EQ(host.hintTrophyCount, 1u);
}

TEST_F(LevelScreenTest, HintWithNoneAvailableStillFlies) {
    StartLevel();
    screen->UseHint();
    Frames(120, 1.0f / 60.0f);
    // Nothing is counted and the number available does not fall below 0, yet the cell is opened.
    EXPECT_EQ(screen->result.hintsUsed, 0);
    EXPECT_EQ(screen->result.hintsAvailable, 0);
    EXPECT_EQ(Pictures()[0]->opened, 1);
}

TEST_F(LevelScreenTest, RestartDuringAHintFlightLeavesNoFlightBehind) {
    host.player.SetItemCount("hint_start", 1);
    StartLevel();
    screen->UseHint();
    screen->Restart();
    // The restarted level gets two fresh picture cells. A flight left over from before the restart
    // would land within the 2 s below and open one of them.
    board.Build({"##"});
    Frames(120, 1.0f / 60.0f);
    EXPECT_EQ(board.At(0)->opened + board.At(1)->opened, 0);
    EXPECT_FALSE(screen->inputLocked);
}

// A wrong opening, and only a wrong one, flashes its cell in the error colour.
TEST_F(LevelScreenTest, OnlyWrongOpeningsFlashTheirCell) {
    // Enough allowed errors that the wrong opening does not end the level.
    StartLevel(5);
    Cells pictures = Pictures();
    board.Open({pictures[0]}, GEElement::square);
    EXPECT_TRUE(board.flashedCells.empty());
    board.Open({pictures[1]}, GEElement::cross);
    EXPECT_EQ(board.flashedCells, Cells{pictures[1]});
}

TEST_F(LevelScreenTest, UndoGivesBackTheErrors) {
    StartLevel(5);
    Cells pictures = Pictures();
    board.Open({pictures[0]}, GEElement::cross);
    EXPECT_EQ(screen->result.errorsMade, 1);
    board.Undo({pictures[0]});
    // The cell was counted as an error when it opened, so taking it back lowers the number again.
    EXPECT_EQ(screen->result.errorsMade, 0);
}

TEST_F(LevelScreenTest, WinRecordsProgressAndLowersTheMusic) {
    // Loud enough to be lowered; at 0.05, as in the quiet music test, the volume is left alone.
    host.player.musicVolume = 0.6f;
    StartLevel();
    board.Open(Pictures(), GEElement::square);
    EXPECT_TRUE(screen->inputLocked);
    EXPECT_EQ(board.winEffects, 1);
    EXPECT_EQ(host.musicLowered, std::vector<bool>{true});
    EXPECT_TRUE(host.Called("save"));
    EXPECT_EQ(host.player.statistics.GetConst("without_error_in_row").GetInt(), 1);
    // The level played is number 0 of its pack, so the win opens number 1.
    EXPECT_TRUE(host.packs.CurrentPack()->LevelAt(1).properties.GetConst("is_open").GetInt());
    // levelwin lasts 2 s: the music comes back; the finish window follows end_level_time + 3 s.
    Frames(150, 1.0f / 60.0f);
    // 150 frames are 2.5 s, past the end of the sound but before the finish window is due.
    EXPECT_EQ(host.musicLowered, (std::vector<bool>{true, false}));
    EXPECT_FALSE(host.Called("queue GP_Finish"));
    Frames(120, 1.0f / 60.0f);
    // 270 frames, or 4.5 s, since the win.
    EXPECT_TRUE(host.Called("queue GP_Finish"));
}

// What the trophies pay is in the win's save; only their cards wait for the finish card.
TEST_F(LevelScreenTest, AWinsTrophiesArePaidBeforeItsSaveAndTheirCardsComeWithTheFinishCard) {
    StartLevel();
    board.Open(Pictures(), GEElement::square);
    // Gives the position of a call's first entry, or the size of the list if the call is missing.
    // A missing call therefore counts as later than all others, so a comparison that needs it to
    // come first fails.
    const auto at = [this](const std::string& call) {
        return std::find(host.calls.begin(), host.calls.end(), call) - host.calls.begin();
    };
    ASSERT_TRUE(host.Called("save"));
    ASSERT_TRUE(host.Called("check_trophies"));
    EXPECT_LT(at("check_trophies"), at("setup GP_Finish")) << "the finish card counts the bonuses";
    // The finish card is filled in before the save, although its window is queued much later.
    EXPECT_LT(at("setup GP_Finish"), at("save"));
    EXPECT_FALSE(host.Called("show_trophy_cards"));

    Frames(250, 1.0f / 60.0f);
    ASSERT_TRUE(host.Called("queue GP_Finish"));
    EXPECT_LT(at("show_trophy_cards"), at("queue GP_Finish"));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "check_trophies"), 1);
}

TEST_F(LevelScreenTest, QuietMusicIsNotLowered) {
    host.player.musicVolume = 0.05f;
    StartLevel();
    board.Open(Pictures(), GEElement::square);
    EXPECT_TRUE(host.musicLowered.empty());
}

TEST_F(LevelScreenTest, LastLevelOpensTheNextPack) {
    StartLevel();
    KCPack* pack = host.packs.CurrentPack();
    // Makes the pack's last level the current one, so that the win has no next level in this pack
    // to open.
    pack->currentLevel = &pack->LevelAt(2);
    board.Open(Pictures(), GEElement::square);
    const KCPack& next = host.packs.GetPacks(KEPack::ORDINARY)[1];
    EXPECT_TRUE(next.properties.GetConst("is_open").GetInt());
    // Opening a pack clears its lock as well as setting its open flag; its first level opens with
    // it.
    EXPECT_FALSE(next.properties.GetConst("is_lock").GetInt());
    EXPECT_TRUE(next.LevelAt(0).properties.GetConst("is_open").GetInt());
}

TEST_F(LevelScreenTest, StarLogicOpensPacksWithinTheStarsWon) {
    host.packLogicStars = 1;
    FillPacks(host.packs, 3, 2);
    auto& packs = host.packs.GetPacks(KEPack::ORDINARY);
    // A clean win brings 3 stars. That meets the second pack's condition of 3 and falls one short
    // of the third's 4.
    packs[1].properties.SetInt("condition_to_pass", 3);
    packs[2].properties.SetInt("condition_to_pass", 4);
    StartLevel();
    board.Open(Pictures(), GEElement::square);
    EXPECT_TRUE(packs[1].properties.GetConst("is_open").GetInt());
    EXPECT_TRUE(packs[1].LevelAt(0).properties.GetConst("is_open").GetInt());
    EXPECT_FALSE(packs[2].properties.GetConst("is_open").GetInt());
}

TEST_F(LevelScreenTest, LossTakesAHeartAndAsksForARestart) {
    // One allowed error means that the first wrong cell loses the level.
    StartLevel(1);
    board.Open({Pictures()[0]}, GEElement::cross);
    EXPECT_EQ(host.player.health.count, 4);
    EXPECT_EQ(host.player.statistics.GetConst("fail_level_in_row").GetInt(), 1);
    EXPECT_TRUE(host.Called("show Confirm_Restart_Finish"));
    EXPECT_TRUE(screen->inputLocked);
    // The level is paused when the window reports that it is shown, not at the moment of the loss.
    host.shownClosure();
    EXPECT_TRUE(screen->paused);
    host.confirmAnswer(true);
    // The first load came from the start, the second from the confirmed restart.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "load pack01 lvl01.xml"), 2);
    EXPECT_TRUE(screen->running);
    EXPECT_FALSE(screen->finished);
}

TEST_F(LevelScreenTest, LossWithoutHeartsLeadsBackToTheLevels) {
    // The loss takes the last heart, so a different window comes up and a yes leads to the level
    // list instead of a restart.
    host.player.health.count = 1;
    StartLevel(1);
    board.Open({Pictures()[0]}, GEElement::cross);
    EXPECT_TRUE(host.Called("show confirm_restart_health_is_empty"));
    host.confirmAnswer(true);
    EXPECT_TRUE(host.Called("show Fade_Transition"));
    // The level list is opened only when the fade has covered the screen.
    host.fadeShown();
    EXPECT_TRUE(host.Called("levels"));
}

TEST_F(LevelScreenTest, SecondChanceClearsErrorsAndWinsACompletedPicture) {
    host.secondChanceWindow = true;
    StartLevel(1);
    Cells pictures = Pictures();
    // All cells but the first are marked opened and right directly. The wrong opening of the first
    // then completes the picture and is the fatal error at once.
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        pictures[i]->opened = 1;
        pictures[i]->right = 1;
    }
    board.Open({pictures[0]}, GEElement::cross);
    ASSERT_TRUE(host.Called("show Confirm_SecondChance"));
    // The second chance is offered in place of the restart window.
    EXPECT_FALSE(host.Called("show Confirm_Restart_Finish"));
    host.shownClosure();
    // The answer -1 grants the chance: the errors go back to 0 and the pause ends. As the picture
    // is already complete, the win follows at once, with the 3 stars of a level without errors.
    host.secondChanceAnswer(-1);
    EXPECT_FALSE(screen->paused);
    EXPECT_EQ(screen->result.errorsMade, 0);
    EXPECT_TRUE(screen->finished);
    EXPECT_EQ(screen->CurrentLevel()->properties.GetConst("stars").GetInt(), 3);
}

TEST_F(LevelScreenTest, SecondChanceAnswers) {
    host.secondChanceWindow = true;
    StartLevel(1);
    board.Open({Pictures()[0]}, GEElement::cross);
    // An answer without a meaning here changes nothing; 0 declines the chance and leads away
    // through the fade.
    host.secondChanceAnswer(7);
    EXPECT_FALSE(host.Called("show Fade_Transition"));
    host.secondChanceAnswer(0);
    EXPECT_TRUE(host.Called("show Fade_Transition"));
}

TEST_F(LevelScreenTest, AddMoneyOnlyOnTheFirstPlay) {
    StartLevel();
    screen->SendCommand("add_money::25");
    EXPECT_EQ(host.player.statistics.GetConst("money").GetInt(), 25);
    // The restart makes this a repeated play, so the same command pays nothing the second time.
    screen->Restart();
    screen->SendCommand("add_money::25");
    EXPECT_EQ(host.player.statistics.GetConst("money").GetInt(), 25);
}

TEST_F(LevelScreenTest, BoughtItems) {
    StartLevel(2);
    std::vector<std::string> bought;
    KES::gListener listener;
    listener.SubscribeText(EV_ITEM_BOUGHT, &bought, [](void* out, std::string item) {
        static_cast<std::vector<std::string>*>(out)->push_back(item);
    });
    dispatcher.AddListener(&listener);
    screen->SendCommand("buy::refill_hint");
    // The refill brings the available hints up to 4, and the number on the button follows.
    EXPECT_EQ(screen->result.hintsAvailable, 4);
    EXPECT_EQ(screen->controls.Hint().count, 4);
    // The item count is set first because the purchase command carries no number: the level takes
    // the new limit from the player's items.
    host.player.SetItemCount("error", 5);
    screen->SendCommand("buy::error");
    EXPECT_EQ(screen->levelRules.errorsAllowed, 5);
    EXPECT_EQ(board.errorsAllowedShown, 5);
    screen->SendCommand("buy::hat");
    screen->SendCommand("buy");
    // An item the level has no rule for is still announced to listeners, while a purchase without
    // a name is not.
    EXPECT_EQ(bought, (std::vector<std::string>{"refill_hint", "error", "hat"}));
    // The listener and the list it fills are locals, so it has to leave the dispatcher before they
    // are gone.
    dispatcher.RemoveListener(&listener);
}

}  // namespace
}  // namespace kes_test
