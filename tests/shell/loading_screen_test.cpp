#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/app.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/repository.h"
#include "game/shell/loading_screen.h"
#include "shell_fixture.h"
#include "support/png.h"

namespace {

namespace fs = std::filesystem;
using shell_test::Image;
using shell_test::Pixel;

constexpr const char* kFolder = "loader_test";  // a resource group of the test's own

// Loading screens built from descriptions the test writes, in a running game (for the renderer,
// the repository and the window manager).
class LoaderScreen : public shell_test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(StartToTitle());
        fs::create_directories(kFolder);
        // Pictures of plain colours and known sizes; their files are paths below Resources.
        Picture("red.png", 100, 50, 0xFFFF0000u);
        Picture("green.png", 30, 40, 0xFF00FF00u);
        Picture("blue.png", 10, 20, 0xFF0000FFu);
    }
    void TearDown() override {
        screen.reset();
        std::error_code error;
        fs::remove_all(kFolder, error);
        ShellFixture::TearDown();
    }

    static void Picture(const std::string& name, int width, int height, std::uint32_t argb) {
        std::ofstream(std::string(kFolder) + "/" + name, std::ios::binary)
            << kes_test::Png(width, height, [argb](int, int) { return argb; });
    }

    // A loading screen read from a description whose "splashes" element has these attributes and
    // children; windows: the game's manager or none.
    gcLoaderScreen& Make(const std::string& attributes, const std::string& children, bool windows = false) {
        static int counter = 0;
        const std::string name = "screen" + std::to_string(++counter) + ".xml";
        std::ofstream(std::string(kFolder) + "/" + name)
            << "<screen_loading><splashes " << attributes << ">" << children << "</splashes></screen_loading>";
        KES::UnloadResources(kFolder);
        KES::LoadResources(kFolder);
        screen = std::make_unique<gcLoaderScreen>(std::string(kFolder) + " " + name, windows ? Windows() : nullptr);
        return *screen;
    }

    static std::string Splash(const std::string& file, const std::string& extra = "") {
        return "<splash><FILE>" + std::string(kFolder) + "/" + file + "</FILE>" + extra + "</splash>";
    }

    Image Draw() {
        return DrawAlone([this] { screen->Draw(); });
    }

    // Frames of 1/60 s: update, then the done test, as the render hook does.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            KES::g_DeltaTime = 1.0f / 60.0f;
            screen->Update();
            lastDone = screen->IsDone();
        }
    }

    std::unique_ptr<gcLoaderScreen> screen;
    bool lastDone = false;
};

bool Near(const Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

// One running game serves the whole table.
TEST_F(LoaderScreen, TimesAreReadFromTheSplashesElement) {
    struct Case {
        const char* attributes;
        float timePerSplash;
        float fadeTime;
    };
    const Case cases[] = {{"", 2.0f, 0.2f},
                          {"time_per_splash=\"3.5\" time_fade=\"0.5\"", 3.5f, 0.5f},
                          {"time_per_splash=\"1\"", 1.0f, 0.2f},
                          {"time_per_splash=\"\" time_fade=\"\"", 0.0f, 0.0f}};  // present but empty: 0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        gcLoaderScreen& loader = Make(c.attributes, Splash("red.png"));
        EXPECT_FLOAT_EQ(loader.timePerSplash, c.timePerSplash);
        EXPECT_FLOAT_EQ(loader.fadeTime, c.fadeTime);
    }
}

TEST_F(LoaderScreen, MissingOrOutsideSplashFilesAreLeftOutAndTheOthersKeepTheirOrder) {
    fs::copy_file(std::string(kFolder) + "/blue.png", "../outside.png", fs::copy_options::overwrite_existing);
    gcLoaderScreen& loader =
        Make("", Splash("green.png") + Splash("missing.png") + "<splash><FILE>../outside.png</FILE></splash>" +
                     "<splash/>" + Splash("blue.png"));
    ASSERT_EQ(loader.splashes.size(), 2u);
    EXPECT_EQ(loader.splashes[0]->Width(), 30.0f);
    EXPECT_EQ(loader.splashes[1]->Width(), 10.0f);
    fs::remove("../outside.png");
}

TEST_F(LoaderScreen, NoDescriptionGivesAnEmptyScreenThatIsDoneOnceLoaded) {
    screen = std::make_unique<gcLoaderScreen>(std::string(kFolder) + " none.xml", nullptr);
    EXPECT_TRUE(screen->splashes.empty());
    EXPECT_FLOAT_EQ(screen->timePerSplash, 2.0f);
    EXPECT_FALSE(screen->IsDone());
    screen->progress = 100;
    EXPECT_TRUE(screen->IsDone());
    EXPECT_FALSE(screen->done);  // no "Fade_Transition" among no windows
}

// Each splash stands on the back colour at its own alpha; the colour hides everything beneath.
TEST_F(LoaderScreen, BackColourCoversTheScreenBehindEachSplash) {
    struct Case {
        const char* attributes;
        bool backColour;
        int r, g, b;  // away from the splash
    };
    const Case cases[] = {{"back_color=\"255 0 0 0\"", true, 0, 0, 0},
                          {"back_color=\"255 0 0\"", true, 255, 255, 255},  // too few numbers: opaque white
                          {"", false, 0x44, 0x44, 0x44}};                 // none: the clear colour shows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Make(c.attributes, Splash("blue.png"));
        EXPECT_EQ(screen->HasBackColor(), c.backColour);
        const Image image = Draw();
        ASSERT_FALSE(image.Empty());
        EXPECT_TRUE(Near(image.At(5, 5), 0, 0, 255));  // the splash at the top-left corner
        EXPECT_TRUE(Near(image.At(512, 384), c.r, c.g, c.b));
        EXPECT_TRUE(Near(image.At(1020, 764), c.r, c.g, c.b));
    }
}

TEST_F(LoaderScreen, HotSpotCentresTheSplashOnItsPosition) {
    Make("", Splash("red.png", "<POS>512 384</POS><HOT_SPOT/>") + Splash("green.png", "<POS>512 384</POS>"));
    const Image image = Draw();
    // The 100 by 50 red splash spans 462..562 by 359..409 and lies on top.
    EXPECT_TRUE(Near(image.At(465, 362), 255, 0, 0));
    EXPECT_TRUE(Near(image.At(558, 405), 255, 0, 0));
    EXPECT_TRUE(Near(image.At(458, 384), 0x44, 0x44, 0x44));
    // The green one has its top-left corner at the position; its part below the red one shows.
    EXPECT_TRUE(Near(image.At(520, 415), 0, 255, 0));
    EXPECT_TRUE(Near(image.At(545, 415), 0x44, 0x44, 0x44));
}

// Three splashes of 2 s fading over 0.2 s, the worker done after 1 s: the splashes end at about
// 2, 4 and 6 s, and without a "Fade_Transition" the screen is done as the last one ends.
TEST_F(LoaderScreen, SplashesEndInTurnAndTheScreenIsDoneAfterTheLast) {
    Make("time_per_splash=\"2.0\" time_fade=\"0.2\"", Splash("red.png") + Splash("green.png") + Splash("blue.png"));
    int frame = 0;
    std::vector<int> ends;
    int doneAt = -1;
    while (frame < 700 && doneAt < 0) {
        if (frame == 60) screen->progress = 100;
        const int index = screen->splashIndex;
        Frames(1);
        ++frame;
        if (screen->splashIndex != index) ends.push_back(frame);
        if (lastDone) doneAt = frame;
    }
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_NEAR(ends[0], 120, 4);  // whole frames of summed 1/60 s
    EXPECT_NEAR(ends[1], 240, 4);
    EXPECT_NEAR(ends[2], 360, 4);
    EXPECT_EQ(doneAt, ends[2]);
    // The first splash faded out over 0.2 s.
    EXPECT_EQ(screen->splashes[0]->vertices[0].color >> 24, 0u);
}

TEST_F(LoaderScreen, ASlowWorkerKeepsTheScreenUpPastTheSplashes) {
    Make("", Splash("red.png"));
    int frame = 0;
    while (frame < 600 && !lastDone) {
        if (frame == 599) screen->progress = 100;  // the worker ends at 10 s
        Frames(1);
        ++frame;
    }
    EXPECT_EQ(screen->splashIndex, 1);
    EXPECT_EQ(frame, 600);
}

TEST_F(LoaderScreen, SkippingStartsTheFadeAtOnceAndRestartsTheTimer) {
    Make("", Splash("red.png") + Splash("green.png"));
    Frames(60);
    EXPECT_NEAR(screen->splashTimer, 1.0f, 0.02f);
    screen->Skip();
    EXPECT_EQ(screen->splashIndex, 1);
    EXPECT_EQ(screen->splashTimer, 0.0f);
    Frames(13);  // the 0.2 s fade is over
    EXPECT_EQ(screen->splashes[0]->vertices[0].color >> 24, 0u);
    EXPECT_EQ(screen->splashes[1]->vertices[0].color >> 24, 255u);
    // Past the last splash a press only counts.
    screen->Skip();
    screen->Skip();
    screen->Skip();
    EXPECT_EQ(screen->splashIndex, 4);
    EXPECT_FALSE(screen->NextSplash());
}

// With "Fade_Transition" the screen is done only when the fade has covered the screen; the fade
// then starts to go.
TEST_F(LoaderScreen, DoneWhenTheFadeWindowHasShown) {
    Make("", "", true);
    screen->progress = 100;
    EXPECT_FALSE(screen->IsDone());
    KCWindow* fade = Windows()->FindOpenWindow("Fade_Transition");
    ASSERT_NE(fade, nullptr);
    for (int i = 0; i < 120 && !lastDone; ++i) Frames(1);
    EXPECT_TRUE(lastDone);
    EXPECT_TRUE(screen->done);
    EXPECT_EQ(fade->shownClosure.function, nullptr);
    EXPECT_TRUE(fade->IsHiding() || !Windows()->IsOpen(fade));
}

}  // namespace
