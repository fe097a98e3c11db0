// The configuration, the edition row, the user's own configuration and the screen mode with its
// letterbox bands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "application_fixture.h"
#include "engine/platform/file_system.h"

namespace {

using gamedata_test::ApplicationFixture;
using gamedata_test::FatalErrorCatcher;
using gamedata_test::WriteResource;

// Adds an edition table, a user file and an in-memory configuration to the base fixture, so that
// single loading steps can be tested without a full Init.
class ApplicationConfig : public ApplicationFixture {
protected:
    // The rows are built so that the resulting map tells which of them were read: "platform"
    // occurs only in row one and "free" only in row two, while "store" differs between one and
    // three. Row two names no gameplay file.
    void WriteThreeRows() {
        WriteResource(
            "data/share/main/other/editions.xml",
            "<editions>"
            "<edition><param key=\"type\" value=\"one\"/><param key=\"gameplay\" "
            "value=\"data/share/main/other g1.xml\"/>"
            "<param key=\"platform\" value=\"pc\"/><param key=\"store\" value=\"s1\"/></edition>"
            "<!-- a comment between rows -->"
            "<edition><param key=\"type\" value=\"two\"/><param key=\"free\" value=\"1\"/></edition>"
            "<edition><param key=\"type\" value=\"three\"/><param key=\"gameplay\" "
            "value=\"data/share/main/other g3.xml\"/>"
            "<param key=\"store\" value=\"s3\"/></edition>"
            "</editions>");
        // The file is written under a path with a slash, while the row refers to it by an id that
        // puts a space between folder and file name.
        WriteResource("data/share/main/other/g1.xml", "<g><param key=\"settings\" value=\"first\"/></g>");
        WriteResource("data/share/main/other/g3.xml", "<g><param key=\"settings\" value=\"third\"/></g>");
        ASSERT_EQ(KES::LoadResources("data/share/main/other"), 1);
    }

    // The folder is created first because an ofstream does not make missing directories. The
    // stream is a temporary, so the text is flushed and the file closed before the caller reads
    // it.
    void WriteUserFile(const std::string& text) {
        std::filesystem::create_directories(UserFolder());
        std::ofstream(UserFolder() + "game.xml") << text;
    }

    // Company and product must stay "Tester" and "Puzzle", since UserFolder() is built from these
    // names and WriteUserFile writes there.
    void Configure(gcApplication& application, const std::string& fullscreen) {
        application.Config().SetString("lang", "en");
        application.Config().SetString("company", "Tester");
        application.Config().SetString("product", "Puzzle");
        application.Config().SetString("fullscreen", fullscreen);
        application.Config().SetString("edition", "desk");
    }
};

TEST_F(ApplicationConfig, AFirstRowMatchReadsOnlyThatRow) {
    WriteThreeRows();
    gcApplication application;
    application.Config().SetString("edition", "one");
    EXPECT_TRUE(application.LoadEditions());
    EXPECT_EQ(application.Edition().GetConst("store").GetString(), "s1");
    // Reading stops at the matching row, so the "free" of row two must not appear.
    EXPECT_FALSE(application.Edition().Has("free"));
    EXPECT_EQ(application.GameplaySettings().GetConst("settings").GetString(), "first");
    application.Shutdown();
}

TEST_F(ApplicationConfig, AThirdRowMatchKeepsTheKeysOfTheRowsBeforeIt) {
    WriteThreeRows();
    gcApplication application;
    application.Config().SetString("edition", "three");
    // The rows are read into one map until the type is "three". On the way "store" changes from s1
    // to s3, while keys that row three does not set stay behind.
    EXPECT_TRUE(application.LoadEditions());
    const KCPropertyMap& edition = application.Edition();
    EXPECT_EQ(edition.GetConst("type").GetString(), "three");
    EXPECT_EQ(edition.GetConst("store").GetString(), "s3");
    EXPECT_EQ(edition.GetConst("platform").GetString(), "pc");  // from row one
    EXPECT_EQ(edition.GetConst("free").GetInt(), 1);            // from row two
    EXPECT_EQ(application.GameplaySettings().GetConst("settings").GetString(), "third");
    // Every reference taken while reading was given back.
    for (const char* id : {"data/share/main/other editions.xml", "data/share/main/other g3.xml"})
        EXPECT_EQ(repo->Find(id)->refCount, 0) << id;
    application.Shutdown();
}

TEST_F(ApplicationConfig, NoMatchingRowFailsWithoutReadingAnyGameplayFileOrAFatalError) {
    WriteThreeRows();
    FatalErrorCatcher fatal;
    gcApplication application;
    application.Config().SetString("edition", "four");
    // An unknown edition is an ordinary false result, with the catcher still at 0. A missing
    // editions file also returns false but raises the fatal error with -1.
    EXPECT_FALSE(application.LoadEditions());
    EXPECT_EQ(fatal.ExitCode(), 0);
    EXPECT_TRUE(application.GameplaySettings().GetEntries().empty());
    application.Shutdown();
}

TEST_F(ApplicationConfig, AMissingEditionsFileIsTheFatalLoadError) {
    FatalErrorCatcher fatal;
    gcApplication application;
    application.Config().SetString("edition", "one");
    EXPECT_FALSE(application.LoadEditions());
    EXPECT_EQ(fatal.ExitCode(), -1);
    application.Shutdown();
}

TEST_F(ApplicationConfig, TheUserFileChangesOnlyFullscreen) {
    gcApplication application;
    Configure(application, "0");
    // Each value here differs from the one set by Configure, so a key taken over by mistake would
    // show in the checks below.
    WriteUserFile(
        "<game><param key=\"lang\" value=\"ru\"/><param key=\"edition\" value=\"other\"/>"
        "<param key=\"fullscreen\" value=\"1\"/><param key=\"company\" value=\"Else\"/></game>");
    EXPECT_TRUE(application.LoadUserConfig());
    EXPECT_EQ(application.Config().GetConst("fullscreen").GetInt(), 1);
    EXPECT_EQ(application.Config().GetConst("lang").GetString(), "en");
    EXPECT_EQ(application.Config().GetConst("edition").GetString(), "desk");
    EXPECT_EQ(application.Config().GetConst("company").GetString(), "Tester");
    application.Shutdown();
}

TEST_F(ApplicationConfig, AUserFileThatIsMissingBrokenOrWithoutFullscreenKeepsTheDataValue) {
    for (const char* text : {"", "<game><param key=\"fullscreen\" value=\"1\"",
                             "<game><param key=\"lang\" value=\"ru\"/></game>"}) {
        gcApplication application;
        // The data value is "1", so a failed load that reset the setting to 0 would be noticed.
        Configure(application, "1");
        // An entry without text leaves the file missing. That holds only while no other entry has
        // written game.xml, so it must stay first in the list.
        if (*text) WriteUserFile(text);
        EXPECT_FALSE(application.LoadUserConfig()) << text;
        EXPECT_EQ(application.Config().GetConst("fullscreen").GetInt(), 1) << text;
        application.Shutdown();
    }
}

// A desktop smaller than the game's screen shows it full screen for that run only: the saved file
// keeps what the player chose, and the next start on a large desktop shows that.
TEST_F(ApplicationConfig, ASmallDesktopShowsFullScreenForItsRunAndTheSavedFileKeepsThePlayersChoice) {
    struct Case {
        int width, height;
        const char* chosen;  // the player's "fullscreen"
    };
    // Falling short of 1024x768 in one dimension is enough: 1024x600 is too low, 640x800 too
    // narrow, and 1023x768 misses by one unit. The last case has full screen already chosen, so
    // the saved "1" must survive too.
    for (const Case& c : {Case{800, 600, "0"}, Case{1024, 600, "0"}, Case{640, 800, "0"},
                          Case{1023, 768, "0"}, Case{800, 600, "1"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " chosen " + c.chosen);
        std::filesystem::remove_all(UserFolder());
        WriteMinimalTree("0");
        WriteUserFile(std::string("<game><param key=\"fullscreen\" value=\"") + c.chosen + "\"/></game>");
        SetDesktop(c.width, c.height);
        // The app object is shared by all the cases, so a true left by an earlier run would let
        // the check below pass for the wrong reason.
        app->fullscreen = false;
        {
            gcApplication application;
            ASSERT_TRUE(application.Init());
            EXPECT_TRUE(app->fullscreen);
            EXPECT_TRUE(application.IsFullscreen());
            EXPECT_FALSE(application.LetterboxPieces().empty());
            // The forced mode is kept apart from the configuration. With "0" chosen the game runs
            // full screen while Config() still says "0", and that is the value SaveUserConfig
            // writes.
            EXPECT_EQ(application.Config().GetConst("fullscreen").GetString(), c.chosen);
            ASSERT_TRUE(application.SaveUserConfig());
            application.Shutdown();
        }
        pugi::xml_document saved;
        // The file is parsed directly, so this check does not depend on LoadUserConfig.
        ASSERT_TRUE(saved.load_file((UserFolder() + "game.xml").c_str()));
        const pugi::xml_node root = saved.child("game");
        ASSERT_TRUE(root);
        EXPECT_STREQ(root.find_child_by_attribute("param", "key", "fullscreen").attribute("value").value(),
                     c.chosen);

        // The next start, in a new process on a large desktop.
        SetDesktop(1920, 1080);
        app->fullscreen = false;
        gcApplication next;
        ASSERT_TRUE(next.Init());
        EXPECT_EQ(app->fullscreen, std::string(c.chosen) == "1");
        EXPECT_EQ(next.IsFullscreen(), std::string(c.chosen) == "1");
        next.Shutdown();
    }
}

TEST_F(ApplicationConfig, WithoutAUserFolderNothingIsSaved) {
    gcApplication application;
    Configure(application, "0");
    // A company name that would climb out of the data folder yields no user folder. Saving then
    // stops before it creates anything, so even userHome, which SetUp removed, is still absent.
    application.Config().SetString("company", "../escape");
    EXPECT_EQ(application.GetUserFolder(), "");
    EXPECT_FALSE(application.SaveUserConfig());
    EXPECT_FALSE(std::filesystem::exists(userHome));
    application.Shutdown();
}

TEST_F(ApplicationConfig, TheDesktopShapeChoosesTheBands) {
    struct Case {
        int width, height;
        bool side, topBottom;
    };
    // The shape is compared with 4:3, about 1.33. 1280x1024 is 1.25 and gets top and bottom bands,
    // 1920x1080 is 1.78 and gets side bands. An exact match, 1024x768, counts as side.
    for (const Case& c : {Case{1280, 1024, false, true}, Case{1920, 1080, true, false},
                          Case{1024, 768, true, false}, Case{768, 1024, false, true}}) {
        SetDesktop(c.width, c.height);
        gcApplication application;
        Configure(application, "1");
        application.ApplyFullscreen();
        EXPECT_EQ(application.SideBars(), c.side) << c.width << "x" << c.height;
        EXPECT_EQ(application.TopBottomBars(), c.topBottom) << c.width << "x" << c.height;
        application.Shutdown();
    }
}

// Adds nothing to the fixture; it only gives the band tests a suite name of their own.
class ApplicationLetterbox : public ApplicationFixture {};

TEST_F(ApplicationLetterbox, InAWindowOnADesktopPlatformNothingIsDrawn) {
    for (const char* platform : {"pc", "OSX"}) {
        SCOPED_TRACE(platform);
        WriteMinimalTree("0", platform);
        SetDesktop(1920, 1080);
        gcApplication application;
        ASSERT_TRUE(application.Init());
        // With the tile sprite present, the empty list below cannot be explained by missing art.
        ASSERT_NE(application.TileSprite(), nullptr);
        // SideBars() reports what the desktop shape calls for, even in a window where no piece is
        // produced.
        EXPECT_TRUE(application.SideBars());
        EXPECT_TRUE(application.LetterboxPieces().empty());
        application.DrawLetterbox();
        application.Shutdown();
    }
}

TEST_F(ApplicationLetterbox, FullScreenSideBandsSpanTheScreenHeightOnBothSides) {
    WriteMinimalTree("1");
    SetDesktop(1920, 1080);
    gcApplication application;
    ASSERT_TRUE(application.Init());
    const std::vector<gsLetterboxPiece> pieces = application.LetterboxPieces();
    ASSERT_EQ(pieces.size(), 4u);
    // margin = trunc(1920 / 1080 * 768) - 1024 = 341; the tile is (341 div 2) * 3 wide.
    EXPECT_EQ(pieces[0].sprite, gsLetterboxPiece::TILE);
    EXPECT_FLOAT_EQ(pieces[0].width, 510.0f);
    EXPECT_FLOAT_EQ(pieces[0].height, 768.0f);
    // HS_UL at x 1024 and HS_UR at x 0 make the two tiles grow outwards from the screen's edges,
    // away from the play area.
    EXPECT_EQ(pieces[0].hotSpot, KES::HS_UL);
    EXPECT_FLOAT_EQ(pieces[0].x, 1024.0f);
    EXPECT_EQ(pieces[1].hotSpot, KES::HS_UR);
    EXPECT_FLOAT_EQ(pieces[1].x, 0.0f);
    // Tiles come before lines in the list, and the tests below count on this when they read index
    // 2.
    EXPECT_EQ(pieces[2].sprite, gsLetterboxPiece::LINE);
    EXPECT_EQ(pieces[3].sprite, gsLetterboxPiece::LINE);
    application.DrawLetterbox();
    application.Shutdown();
}

TEST_F(ApplicationLetterbox, AMobileEditionDrawsTopAndBottomBandsEvenInAWindow) {
    // Full screen is off here, so the platform value alone makes the bands appear.
    WriteMinimalTree("0", "iPad");
    SetDesktop(1280, 1024);
    gcApplication application;
    ASSERT_TRUE(application.Init());
    EXPECT_TRUE(application.IsMobilePlatform());
    const std::vector<gsLetterboxPiece> pieces = application.LetterboxPieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_FLOAT_EQ(pieces[0].width, 1024.0f);
    EXPECT_FLOAT_EQ(pieces[0].height, 128.0f);  // (1024 - 768) div 2
    EXPECT_EQ(pieces[0].hotSpot, KES::HS_UL);
    EXPECT_FLOAT_EQ(pieces[0].y, 768.0f);
    EXPECT_EQ(pieces[1].hotSpot, KES::HS_DL);
    EXPECT_FLOAT_EQ(pieces[1].y, 0.0f);
    // The line runs across the whole 1280 of the desktop, while the tile stops at the screen's
    // 1024.
    EXPECT_FLOAT_EQ(pieces[2].width, 1280.0f);
    application.Shutdown();
}

TEST_F(ApplicationLetterbox, ABandOnADesktopNarrowerThanTheScreenStillCoversTheMargin) {
    WriteMinimalTree("1");
    // The margin is 1365 - 768 = 597, and half of that, truncated, is 298. Using the 800 pixels
    // unscaled would give a band of only 16.
    SetDesktop(600, 800);
    gcApplication application;
    ASSERT_TRUE(application.Init());
    const std::vector<gsLetterboxPiece> pieces = application.LetterboxPieces();
    ASSERT_EQ(pieces.size(), 4u);
    // The logical height is 800 / 600 * 1024 = 1365, so each band is 298 units, not (800 - 768) / 2.
    EXPECT_FLOAT_EQ(pieces[0].height, 298.0f);
    // The line does not shrink to the desktop's 600 but keeps the screen's width.
    EXPECT_FLOAT_EQ(pieces[2].width, 1024.0f);
    application.Shutdown();
}

}  // namespace
