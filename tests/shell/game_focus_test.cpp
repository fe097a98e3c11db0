// Losing and regaining the window's focus in the started game, by real SDL window events: the
// level is paused with its menu only while it can still be played; profiles are saved and the
// sound muted in every case; focus back restores the volumes and the hearts that came back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/gameplay/process.h"
#include "game/shell/game.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

std::int64_t g_WallClock = 1'000'000;
std::int64_t FakeWallClock() {
    return g_WallClock;
}

enum class LevelState { None, Running, Paused, Complete, Finishing };

struct FocusCase {
    LevelState state;
    bool menu;  // paused by the focus loss, with "GP_Menu" shown
    const char* label;
};

class GameFocus : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(StartToTitle());
        // Progress in a tutorial keeps the tutorial question away.
        Data()->packs.GetPacks(KEPack::TUTORIAL).front().LevelAt(0).GetPropertyMutable("stars").SetInt(1);
    }
    void TearDown() override {
        KES::SetWallClockSource(nullptr);
        ShellFixture::TearDown();
    }

    bool Saved() const {
        std::FILE* file = std::fopen((UserFolder() + "players.xml").c_str(), "r");
        if (file) std::fclose(file);
        return file != nullptr;
    }
    float Volume(const char* group) { return Data()->sounds.GetGroup(group)->volume; }

    void HideAll() {
        Windows()->queue.clear();
        std::vector<std::string> names;
        for (const KCWindow* window : Windows()->openWindows) names.push_back(window->_name);
        for (const std::string& name : names) Windows()->HideWindow(name, true);
        ASSERT_TRUE(RunUntil([this] { return Windows()->openWindows.empty(); }, 120));
    }

    void Enter(LevelState state) {
        if (state == LevelState::None) return;
        const KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
        ASSERT_TRUE(Game()->StartLevel(pack.LevelAt(1).properties.GetConst("name").GetString()));
        // The start card is dismissed: the level runs.
        HideAll();
        Game()->ProcessCommand("gameplay::resume");
        gcGameplay& level = Game()->Gameplay();
        ASSERT_TRUE(level.running);
        level.paused = state == LevelState::Paused;
        level.finished = state == LevelState::Finishing;
        if (state == LevelState::Complete) {
            gcProcess& board = Game()->Board().board;
            board.List(GEElementList::filled_and_opened) = board.List(GEElementList::filled);
            ASSERT_GE(Game()->Board().GetCompletion(), 1.0f);
        }
    }
};

TEST_F(GameFocus, TheMenuComesOnlyOverALevelThatCanStillBePlayed) {
    const FocusCase cases[] = {
        {LevelState::None, false, "no level"},
        {LevelState::Running, true, "running"},
        {LevelState::Paused, false, "already paused"},
        {LevelState::Complete, false, "board complete"},
        {LevelState::Finishing, false, "lose sequence under way"},
    };
    for (const FocusCase& c : cases) {
        Game()->EnterMenus();
        HideAll();
        Enter(c.state);
        const bool pausedBefore = Game()->Gameplay().paused;
        std::remove((UserFolder() + "players.xml").c_str());

        LoseFocus();
        RunFrames(1);
        if (c.menu) {
            EXPECT_TRUE(Game()->Gameplay().paused) << c.label;
            EXPECT_TRUE(IsOpen("GP_Menu")) << c.label;
        } else {
            EXPECT_EQ(Game()->Gameplay().paused, pausedBefore) << c.label;
            EXPECT_FALSE(IsOpen("GP_Menu")) << c.label;
        }
        EXPECT_TRUE(Saved()) << c.label;
        EXPECT_FLOAT_EQ(Volume("music"), 0.0f) << c.label;
        EXPECT_FLOAT_EQ(Volume("sounds"), 0.0f) << c.label;
        GainFocus();
    }
}

TEST_F(GameFocus, FocusBackRestoresTheVolumesAndTheHeartsThatCameBack) {
    KES::SetWallClockSource(&FakeWallClock);
    gcPlayer* player = Game()->CurrentPlayer();
    ASSERT_NE(player, nullptr);
    player->musicVolume = 0.5f;
    player->soundVolume = 0.25f;
    ASSERT_TRUE(player->health.LoseHeart());
    const int hearts = player->health.count;

    LoseFocus();
    EXPECT_FLOAT_EQ(Volume("music"), 0.0f);
    g_WallClock += player->health.period + 1;
    GainFocus();
    EXPECT_FLOAT_EQ(Volume("music"), 0.5f);
    EXPECT_FLOAT_EQ(Volume("sounds"), 0.25f);
    EXPECT_EQ(player->health.count, hearts + 1);
    EXPECT_FALSE(IsOpen("GP_Menu"));
}

}  // namespace
