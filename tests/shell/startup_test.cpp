#include <gtest/gtest.h>

#include "engine/core/results.h"
#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/shell/app_entry.h"
#include "game/shell/loading_screen.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

class Startup : public ShellFixture {};

TEST_F(Startup, ReachesTheTitleWithCaptionAndMusicThenQuitsWithSuccess) {
    ASSERT_TRUE(StartToTitle());
    EXPECT_EQ(g_AppState, 1);
    EXPECT_EQ(LoaderScreen(), nullptr);
    EXPECT_TRUE(gcGameLoaded());
    EXPECT_EQ(Caption(), "Nonogram");

    KES::cSoundBank& sounds = Data()->sounds;
    EXPECT_TRUE(sounds.playlistUpdate);
    EXPECT_FLOAT_EQ(sounds.checkInterval, 2.5f);
    KES::cSoundGroup* music = sounds.GetGroup("music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->playlistRunning);
    ASSERT_NE(music->CurrentEntry(), nullptr);
    ASSERT_NE(music->CurrentEntry()->sound, nullptr);
    EXPECT_TRUE(music->CurrentEntry()->sound->IsPlaying());

    EXPECT_EQ(Quit(), KES::APP_EXIT_OK);
}

}  // namespace
