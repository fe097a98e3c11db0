// The game object's profiles, hearts, option events and trophy steps in the started game.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/sound_bank.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/shell/game.h"
#include "game/shell/window_trophy.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

// The tests change the profiles, statistics, settings or windows of a started game, call the step
// or post the event in question, and read the outcome back from the same objects. The fixture
// brings the game to its title before each test, which leaves the default profile current. Money
// and hearts belong to a profile, while a trophy's unlocked flag sits in one store that the
// profiles share and is derived again when another profile becomes current. Tests that need a
// known start therefore set flags and money by hand. A pointer to a profile must not be followed
// once that profile is removed.
const char* const kMoneyTrophy = "achievements_txt_currency01_name";  // money_max >= 500

class GamePlayers : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may rely
        // on a started game with a current profile.
        ASSERT_TRUE(StartToTitle());
    }

    KCPlayerManager& Players() { return Data()->players; }
    // Null while no profile is current, as after RemoveCurrent.
    gcPlayer* Current() { return Game()->CurrentPlayer(); }
    gcPlayer* Find(const std::wstring& name) { return static_cast<gcPlayer*>(Players().FindPlayer(name)); }
    KES::G_TROPHY* Trophy(const std::string& name) { return Data()->trophies.FindTrophy(name); }
    // Follows Current() unchecked, so it may be called only while a profile is current.
    int Money() { return Current()->statistics.GetConst("money").GetInt(); }
    // front() needs at least one tutorial pack in the game's data.
    KCPack& Tutorial() { return Data()->packs.GetPacks(KEPack::TUTORIAL).front(); }
    // No profile is current: the one there is goes.
    void RemoveCurrent() {
        ASSERT_NE(Current(), nullptr);
        ASSERT_TRUE(Players().RemovePlayer(Current()->name));
        ASSERT_EQ(Current(), nullptr);
    }
};

TEST_F(GamePlayers, TheEditionsDefaultProfileIsMadeAndCurrentOnAFirstRun) {
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->name, L"player");
    EXPECT_EQ(Players().GetPlayers().size(), 1u);
    // It starts from the default-settings player.
    EXPECT_EQ(Current()->GetItemCount("life"), Game()->DefaultPlayer().GetItemCount("life"));
    EXPECT_FLOAT_EQ(Current()->musicVolume, Game()->DefaultPlayer().musicVolume);
}

TEST_F(GamePlayers, CreatePlayerRefusesATakenNameAndMakesOnlyTheFirstProfileCurrent) {
    EXPECT_EQ(Game()->CreatePlayer(L"player"), nullptr);
    EXPECT_EQ(Players().GetPlayers().size(), 1u);

    // With the starting profile gone the list is empty, which makes Anna the first profile again.
    RemoveCurrent();
    gcPlayer* anna = Game()->CreatePlayer(L"Anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->name, L"Anna");
    EXPECT_EQ(Current(), anna) << "the only profile becomes current";
    gcPlayer* boris = Game()->CreatePlayer(L"Boris");
    ASSERT_NE(boris, nullptr);
    EXPECT_EQ(Current(), anna) << "a second profile does not";
    EXPECT_EQ(Game()->CreatePlayer(L"Anna"), nullptr);
    // Anna and Boris: the refused second Anna has left nothing behind.
    EXPECT_EQ(Players().GetPlayers().size(), 2u);
}

TEST_F(GamePlayers, ChangingProfilesDerivesTheirTrophiesAgainButNotForTheSameProfile) {
    gcPlayer* rich = Game()->CreatePlayer(L"Rich");
    ASSERT_NE(rich, nullptr);
    // Rich is not current yet, so his 900 is past the mark of 500 but leaves the shared flag alone
    // until the switch.
    rich->statistics.SetUnsigned("money_max", 900);
    KES::G_TROPHY* trophy = Trophy(kMoneyTrophy);
    ASSERT_NE(trophy, nullptr);
    EXPECT_FALSE(trophy->unlocked);

    ASSERT_TRUE(Players().SetCurrentPlayer(L"Rich"));
    EXPECT_TRUE(trophy->unlocked);
    // The same profile again is not derived again.
    trophy->unlocked = false;
    // The flag cleared by hand serves as a marker: had the trophies been derived again, 900 >= 500
    // would have set it back to true.
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Rich"));
    EXPECT_FALSE(trophy->unlocked);

    ASSERT_TRUE(Players().SetCurrentPlayer(L"player"));
    EXPECT_FALSE(trophy->unlocked);
    // Going to another profile and back counts as a change, so Rich's 900 is read again and
    // overrides the flag cleared above.
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Rich"));
    EXPECT_TRUE(trophy->unlocked);
}

// A profile change recognised by comparing addresses alone would take a new profile at the freed
// address for the old one and leave its trophies unlocked. Both halves of the test guard against
// that, one creating the profile through the game object and one through the manager.
TEST_F(GamePlayers, ANewProfileNeverShowsTheTrophiesOfADeletedOne) {
    gcPlayer* rich = Game()->CreatePlayer(L"Rich");
    ASSERT_NE(rich, nullptr);
    rich->statistics.SetUnsigned("money_max", 900);
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Rich"));
    ASSERT_TRUE(Trophy(kMoneyTrophy)->unlocked);

    // Only the address is kept, for the failure message below; the object behind it is gone after
    // the removal.
    const void* deletedAt = rich;
    ASSERT_TRUE(Players().RemovePlayer(L"Rich"));
    // Made at once, before any frame: the new profile is likely to take the deleted one's place.
    gcPlayer* fresh = Game()->CreatePlayer(L"Fresh");
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Fresh"));
    EXPECT_FALSE(Trophy(kMoneyTrophy)->unlocked) << (fresh == deletedAt ? "same address" : "other address");

    // The same through the manager alone, with a frame between the two.
    fresh->statistics.SetUnsigned("money_max", 900);
    // Fresh is already current, so selecting it again would not read the new 900. The detour
    // through the first profile forces the flags to be derived.
    ASSERT_TRUE(Players().SetCurrentPlayer(L"player"));
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Fresh"));
    ASSERT_TRUE(Trophy(kMoneyTrophy)->unlocked);
    ASSERT_TRUE(Players().RemovePlayer(L"Fresh"));
    RunFrames(1);
    // A copy of the default player stands in for CreatePlayer here. The name must be set before
    // the move, because the manager owns the object afterwards and the local pointer is empty.
    auto added = std::make_unique<gcPlayer>(Game()->DefaultPlayer());
    added->name = L"Other";
    Players().AddPlayer(std::move(added));
    ASSERT_TRUE(Players().SetCurrentPlayer(L"Other"));
    EXPECT_FALSE(Trophy(kMoneyTrophy)->unlocked);
}

TEST_F(GamePlayers, ALevelsTrophiesPayTheirBonusOnce) {
    gcPlayer* player = Current();
    // Starting from zero makes the balance equal to the bonuses paid. The 600 in money_max is past
    // the mark of 500, so the first pass has a trophy to give.
    player->statistics.SetInt("money", 0);
    player->statistics.SetUnsigned("money_max", 600);
    KES::G_TROPHY* trophy = Trophy(kMoneyTrophy);
    ASSERT_FALSE(trophy->unlocked);

    Game()->CheckLevelTrophies();
    EXPECT_TRUE(trophy->unlocked);
    EXPECT_EQ(Money(), trophy->bonus);
    EXPECT_FALSE(player->passedTutorial) << "the tutorial is not complete";
    EXPECT_FALSE(Trophy(gcGame::kTrophyTraining)->unlocked);

    Game()->CheckLevelTrophies();
    EXPECT_EQ(Money(), trophy->bonus) << "a second pass finds it unlocked";

    // Every tutorial level won: the tutorial trophy, and the profile remembers it.
    for (std::size_t i = 0; i < Tutorial().LevelCount(); ++i)
        Tutorial().LevelAt(i).GetPropertyMutable("stars").SetInt(1);
    Game()->CheckLevelTrophies();
    EXPECT_TRUE(player->passedTutorial);
    EXPECT_TRUE(Trophy(gcGame::kTrophyTraining)->unlocked);
    // The third pass adds only the training bonus; the money trophy was paid in the first pass and
    // is not paid again.
    EXPECT_EQ(Money(), trophy->bonus + Trophy(gcGame::kTrophyTraining)->bonus);
}

// A bonus that carries the most money past a money trophy's mark pays that trophy too: the next
// start would find it held from the saved money and never pay it.
TEST_F(GamePlayers, ABonusThatReachesAMoneyTrophyPaysItInTheSamePass) {
    // One row: the balance to start from, the step that gives the first trophy, and the trophies
    // whose bonuses must add up to the whole gain.
    struct Case {
        const char* name;
        int money;  // money and most money before
        std::function<void()> award;
        std::vector<const char*> paid;
    };
    gcGame* game = Game();
    // The starting sums lie just below a mark. From 460 the hint bonus must bring at least 40 to
    // reach 500, and from 400 the lives bonus must bring at least 100; a smaller bonus in the
    // game's data would break these rows. In the last row 1960 already earns the first money
    // trophy, and its bonus has to reach the second.
    const Case cases[] = {
        {"hint trophy",
         460,
         [game] { game->UpdateHintTrophy(10); },
         {gcGame::kTrophyHints, "achievements_txt_currency01_name"}},
        {"lives trophy",
         400,
         [game] {
             game->CurrentPlayer()->SetItemCount("life", 8);
             game->ProcessCommand("gameplay::buy::life");
         },
         {gcGame::kTrophyLives, "achievements_txt_currency01_name"}},
        {"first money trophy at a won level",
         1960,
         [game] { game->CheckLevelTrophies(); },
         {"achievements_txt_currency01_name", "achievements_txt_currency02_name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags left from the row before would count as trophies already held, and their bonuses
        // would not be paid again.
        for (const auto& trophy : Data()->trophies.Trophies()) trophy->unlocked = false;
        Current()->statistics.SetInt("money", c.money);
        // The most money is reset along with the balance, or the peak of an earlier row would
        // already be past the mark before the award.
        Current()->statistics.SetInt("money_max", c.money);
        c.award();
        int bonuses = 0;
        for (const char* name : c.paid) {
            ASSERT_NE(Trophy(name), nullptr) << name;
            EXPECT_TRUE(Trophy(name)->unlocked) << name;
            bonuses += Trophy(name)->bonus;
        }
        // The exact sum also catches a bonus paid twice and a bonus from a trophy the row does not
        // list.
        EXPECT_EQ(Money(), c.money + bonuses);
    }
}

TEST_F(GamePlayers, EveryAwardQueuesItsOwnPopUpAndTheLastOneBringsTheAllTrophiesTrophy) {
    auto* popup = dynamic_cast<gcWindow_TrophyGet*>(Window("Trophy_Get"));
    ASSERT_NE(popup, nullptr);
    Current()->statistics.SetInt("money", 0);
    // Every trophy but two is held already.
    const char* const last[] = {kMoneyTrophy, gcGame::kTrophyInTime};
    for (const auto& trophy : Data()->trophies.Trophies())
        trophy->unlocked =
            trophy->name != gcGame::kTrophyAll && trophy->name != last[0] && trophy->name != last[1];
    // Both lists are emptied so that the counts below come from this test's awards alone.
    Windows()->queue.clear();
    popup->trophies.clear();

    KES::G_TROPHY::VALUE value;
    value.u = 600;
    // Unlocking and paying are separate steps: UpdateTrophy compares the value with the trophy's
    // condition and unlocks it, then AwardTrophy pays the bonus and queues the pop-up. The value
    // goes into the field that fits the trophy, u for money and f for kTrophyInTime.
    ASSERT_TRUE(Data()->trophies.UpdateTrophy(kMoneyTrophy, value));
    Game()->AwardTrophy(kMoneyTrophy);
    EXPECT_EQ(Money(), Trophy(kMoneyTrophy)->bonus);
    EXPECT_EQ(Windows()->queue.size(), 1u);
    EXPECT_FALSE(Trophy(gcGame::kTrophyAll)->unlocked) << "one trophy is still missing";

    value.f = 10.0f;
    ASSERT_TRUE(Data()->trophies.UpdateTrophy(gcGame::kTrophyInTime, value));
    Game()->AwardTrophy(gcGame::kTrophyInTime);
    // The second award leaves only the final trophy missing, so the same call gives that one too.
    // This makes three bonuses and three queue entries from two calls.
    EXPECT_TRUE(Trophy(gcGame::kTrophyAll)->unlocked);
    EXPECT_EQ(Money(), Trophy(kMoneyTrophy)->bonus + Trophy(gcGame::kTrophyInTime)->bonus +
                           Trophy(gcGame::kTrophyAll)->bonus);
    EXPECT_EQ(Windows()->queue.size(), 3u) << "one pop-up per award";
    EXPECT_TRUE(IsOpen("Trophy_Get"));
}

TEST_F(GamePlayers, WithoutThePopUpAnAwardStillPaysButShowsNothing) {
    KCWindow* popup = Window("Trophy_Get");
    ASSERT_NE(popup, nullptr);
    // Windows are looked up by name, so renaming this one hides it from the award without
    // destroying it. The pointer is kept to put the name back at the end.
    popup->_name = "Trophy_Get_elsewhere";
    Current()->statistics.SetInt("money", 0);
    for (const auto& trophy : Data()->trophies.Trophies())
        trophy->unlocked = trophy->name != gcGame::kTrophyAll;
    Windows()->queue.clear();

    // The trophy is already marked unlocked, yet its bonus is paid: AwardTrophy does not look at
    // the flag, so its callers must make sure that they award a trophy once.
    Game()->AwardTrophy(kMoneyTrophy);
    EXPECT_EQ(Money(), Trophy(kMoneyTrophy)->bonus);
    EXPECT_TRUE(Windows()->queue.empty());
    EXPECT_FALSE(Trophy(gcGame::kTrophyAll)->unlocked) << "left as it was";
    // An unknown name is ignored and the balance stays the same.
    Game()->AwardTrophy("achievements_txt_no_such_trophy");
    EXPECT_EQ(Money(), Trophy(kMoneyTrophy)->bonus);
    popup->_name = "Trophy_Get";
}

TEST_F(GamePlayers, AllOtherTrophiesHeldLooksAtEveryTrophyButTheLast) {
    EXPECT_FALSE(Game()->AllOtherTrophiesHeld());
    for (const auto& trophy : Data()->trophies.Trophies())
        trophy->unlocked = trophy->name != gcGame::kTrophyAll;
    EXPECT_TRUE(Game()->AllOtherTrophiesHeld());
    // A single locked trophy is enough to turn the answer, while the final trophy's own locked
    // flag did not count above.
    Trophy(kMoneyTrophy)->unlocked = false;
    EXPECT_FALSE(Game()->AllOtherTrophiesHeld());
}

TEST_F(GamePlayers, BuyingLivesAwardsTheLivesTrophyWithItsBonus) {
    gcPlayer* player = Current();
    player->statistics.SetInt("money", 0);
    KES::G_TROPHY* trophy = Trophy(gcGame::kTrophyLives);
    ASSERT_NE(trophy, nullptr);

    player->SetItemCount("life", 7);
    // The command checks the hearts as they stand and adds none before the check; otherwise seven
    // would become eight here and unlock the trophy.
    Game()->ProcessCommand("gameplay::buy::life");
    EXPECT_FALSE(trophy->unlocked) << "seven hearts are not enough";
    player->SetItemCount("life", 8);
    Game()->ProcessCommand("gameplay::buy::refill_hint");
    EXPECT_FALSE(trophy->unlocked) << "only a bought life counts";
    Game()->ProcessCommand("gameplay::buy::life");
    EXPECT_TRUE(trophy->unlocked);
    EXPECT_EQ(Money(), trophy->bonus);
}

TEST_F(GamePlayers, NoTrophyStepRunsWithoutACurrentProfile) {
    RemoveCurrent();
    // The tutorial is won on purpose, so CheckLevelTrophies would have a trophy to give if it did
    // not stop for want of a profile.
    for (std::size_t i = 0; i < Tutorial().LevelCount(); ++i)
        Tutorial().LevelAt(i).GetPropertyMutable("stars").SetInt(1);
    Game()->AwardTrophy(kMoneyTrophy);
    Game()->CheckLevelTrophies();
    Game()->UpdateHintTrophy(1000);
    Game()->CheckLivesTrophy();
    Game()->SubmitLeaderboards();
    Game()->ProcessCommand("gameplay::buy::life");
    for (const auto& trophy : Data()->trophies.Trophies()) EXPECT_FALSE(trophy->unlocked) << trophy->name;
    // A pop-up queued by mistake gets two frames to open before the check.
    RunFrames(2);
    EXPECT_FALSE(IsOpen("Trophy_Get"));
}

// One setup for LoseHeart: the edition's "heart" setting, the kind of pack being played and the
// hearts held. The taken field is the expected outcome for both the heart and the save, since
// players.xml is written only when a heart goes.
struct HeartCase {
    int heartKey;
    bool tutorialPack;
    int hearts;
    bool taken;
};

TEST_F(GamePlayers, LosingAHeartNeedsTheHeartRuleAProfileAndAnOrdinaryPack) {
    // The first row meets the conditions and goes from 3 hearts to 2. Each later row breaks
    // exactly one of them: no hearts left, the rule switched off, a tutorial level.
    const HeartCase cases[] = {
        {1, false, 3, true},
        {1, false, 0, false},
        {0, false, 3, false},
        {1, true, 3, false},
    };
    const std::string saved = UserFolder() + "players.xml";
    KCPackStore& packs = Data()->packs;
    const std::string ordinaryLevel =
        packs.GetPacks(KEPack::ORDINARY).front().LevelAt(0).properties.GetConst("name").GetString();
    const std::string tutorialLevel = Tutorial().LevelAt(0).properties.GetConst("name").GetString();
    // Opening for reading never creates the file, so success means that it already existed.
    auto savedNow = [&saved] {
        std::FILE* file = std::fopen(saved.c_str(), "r");
        if (file) std::fclose(file);
        return file != nullptr;
    };
    gcPlayer* player = Current();
    for (const HeartCase& c : cases) {
        const std::string label = "heart " + std::to_string(c.heartKey) +
                                  (c.tutorialPack ? ", tutorial, " : ", ordinary, ") +
                                  std::to_string(c.hearts) + " hearts";
        gcApplication::Instance().Edition().SetInt("heart", c.heartKey);
        ASSERT_TRUE(packs.SelectLevel(c.tutorialPack ? tutorialLevel : ordinaryLevel));
        player->health.count = c.hearts;
        // The old file is deleted before the call, so one found afterwards can only come from this
        // LoseHeart.
        std::remove(saved.c_str());
        Game()->LoseHeart();
        EXPECT_EQ(player->health.count, c.taken ? c.hearts - 1 : c.hearts) << label;
        EXPECT_EQ(savedNow(), c.taken) << label << ": saved";
    }

    // The rule is on and an ordinary level is selected again, which leaves the missing profile as
    // the only reason for not saving.
    gcApplication::Instance().Edition().SetInt("heart", 1);
    ASSERT_TRUE(packs.SelectLevel(ordinaryLevel));
    RemoveCurrent();
    std::remove(saved.c_str());
    Game()->LoseHeart();
    EXPECT_FALSE(savedNow()) << "without a profile";
}

TEST_F(GamePlayers, SavingWritesTheProgressOfTheCurrentProfile) {
    KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
    KCLevel& level = pack.LevelAt(0);
    const std::string name = level.properties.GetConst("name").GetString();
    level.GetPropertyMutable("stars").SetInt(3);
    Game()->SavePlayers();

    // The progress was set on the pack's level, not on the profile. The record in memory is
    // checked first and the file afterwards, which tells a failed copy into the profile from a
    // failed write.
    const KCPropertyMap* record = Current()->GetLevelRecord(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetConst("stars").GetInt(), 3);
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file((UserFolder() + "players.xml").c_str()));
    EXPECT_STREQ(saved.document_element().attribute("current").as_string(), "player");
    const pugi::xpath_node stars =
        saved.select_node(("//level[@name='" + name + "']/param[@key='stars']").c_str());
    ASSERT_TRUE(stars) << "the level's record is in players.xml";
    EXPECT_STREQ(stars.node().attribute("value").as_string(), "3");
}

TEST_F(GamePlayers, TheCursorOptionSwapsPointersOnTheDesktopOnly) {
    ASSERT_NE(KES::g_Window, nullptr);
    struct Case {
        const char* platform;
        bool player;
        bool gameCursor;
        bool custom;  // the game's pointer is drawn, the system's hidden
    };
    // The order of the rows matters: the third removes the profile and shows the game's pointer,
    // and the last expects that state to survive an event on a platform where the option does
    // nothing.
    const Case cases[] = {
        {"pc", true, false, false},
        {"pc", true, true, true},
        {"pc", false, false, true},
        {"ios", true, false, true},  // unchanged from the case before
    };
    gcPlayer* player = Current();
    for (const Case& c : cases) {
        gcApplication::Instance().Edition().SetString("platform", c.platform);
        if (!c.player) RemoveCurrent();
        // The null check covers the last row, which runs after the profile has been removed.
        if (player && c.player) player->gameCursor = c.gameCursor;
        Data()->dispatcher.Post(EV_CURSOR_CHANGED, false);
        EXPECT_EQ(Game()->Cursor().visible != 0, c.custom)
            << c.platform << (c.player ? " player" : " nobody");
        EXPECT_EQ(KES::g_Window->systemCursorShown, !c.custom) << c.platform;
        // The manager has destroyed the profile, so the local pointer is cleared before the next
        // row can use it.
        if (!c.player) player = nullptr;
    }
}

TEST_F(GamePlayers, VolumeEventsTakeTheProfilesVolumeOrTheDefaultPlayersWithoutOne) {
    KES::cSoundGroup* sounds = Data()->sounds.GetGroup("sounds");
    KES::cSoundGroup* music = Data()->sounds.GetGroup("music");
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(music, nullptr);
    // The four volumes in this test differ from each other and are exact in binary, so a swapped
    // group or a value left from the first half shows up.
    Current()->soundVolume = 0.25f;
    Current()->musicVolume = 0.5f;
    Data()->dispatcher.Post(EV_SOUNDS_VOLUME_CHANGED, false);
    Data()->dispatcher.Post(EV_MUSIC_VOLUME_CHANGED, false);
    EXPECT_FLOAT_EQ(sounds->volume, 0.25f);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);

    RemoveCurrent();
    Game()->DefaultPlayer().soundVolume = 0.125f;
    Game()->DefaultPlayer().musicVolume = 0.375f;
    // The groups take the default player's values when the events arrive, so the events are posted
    // again after the change.
    Data()->dispatcher.Post(EV_SOUNDS_VOLUME_CHANGED, false);
    Data()->dispatcher.Post(EV_MUSIC_VOLUME_CHANGED, false);
    EXPECT_FLOAT_EQ(sounds->volume, 0.125f);
    EXPECT_FLOAT_EQ(music->volume, 0.375f);
}

}  // namespace
