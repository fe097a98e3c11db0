// Losing and regaining the window's focus in the started game, by real SDL window events: the
// level is paused with its menu only while it can still be played; profiles are saved and the
// sound muted in every case; focus back restores the volumes and the hearts that came back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/gameplay/gameplay.h"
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

// The four orders of a win's jingle and a spell in the background: the music is silent while the
// game is inactive and low while the jingle plays, whichever began first, and full only when
// neither holds. Read as the gain of the music's playing source.
TEST_F(GameFocus, TheMusicIsSilentInTheBackgroundAndLowUnderTheWinJingle) {
    enum class Event { Win, JingleEnds, Away, Back };
    struct Step {
        Event event;
        float gain;
    };
    constexpr float kFull = 0.5f;
    constexpr float kLow = WIN_MUSIC_VOLUME;
    constexpr float kSilent = 0.0f;
    struct MusicCase {
        const char* label;
        std::vector<Step> steps;
    };
    const MusicCase cases[] = {
        {"away during the jingle, back after it",
         {{Event::Win, kLow}, {Event::Away, kSilent}, {Event::JingleEnds, kSilent}, {Event::Back, kFull}}},
        {"away and back during the jingle",
         {{Event::Win, kLow}, {Event::Away, kSilent}, {Event::Back, kLow}, {Event::JingleEnds, kFull}}},
        {"away and back after the jingle",
         {{Event::Win, kLow}, {Event::JingleEnds, kFull}, {Event::Away, kSilent}, {Event::Back, kFull}}},
        {"away and back before the win",
         {{Event::Away, kSilent}, {Event::Back, kFull}, {Event::Win, kLow}, {Event::JingleEnds, kFull}}},
    };
    gcPlayer* player = Game()->CurrentPlayer();
    ASSERT_NE(player, nullptr);
    player->musicVolume = kFull;
    Game()->OnMusicVolumeChanged();
    const int jingleFrames = static_cast<int>(Game()->SoundLength("levelwin") * 60.0f) + 2;
    ASSERT_GT(jingleFrames, 30);

    const auto musicGain = [this] {
        const KES::cSoundGroup::SND_INFO* entry = Data()->sounds.GetGroup("music")->CurrentEntry();
        if (entry == nullptr || entry->sound == nullptr || !entry->sound->IsPlaying()) return -1.0f;
        ALfloat gain = -1.0f;
        alGetSourcef(entry->sound->Source(), AL_GAIN, &gain);
        return gain;
    };
    for (const MusicCase& c : cases) {
        Game()->EnterMenus();
        HideAll();
        Enter(LevelState::Running);
        ASSERT_FLOAT_EQ(musicGain(), kFull) << c.label;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i].event) {
                case Event::Win:
                    // Away before the win left the level paused under its menu: back to the board.
                    HideAll();
                    Game()->ProcessCommand("gameplay::resume");
                    Game()->Gameplay().FinishLevel(true);
                    RunFrames(1);
                    break;
                case Event::JingleEnds:
                    RunFrames(jingleFrames);
                    break;
                case Event::Away:
                    LoseFocus();
                    break;
                case Event::Back:
                    GainFocus();
                    break;
            }
            EXPECT_FLOAT_EQ(musicGain(), c.steps[i].gain) << c.label << ", step " << i + 1;
        }
    }
}

}  // namespace
