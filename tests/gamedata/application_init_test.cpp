// Start-up and shutdown of the application object over a small tree and over the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "application_fixture.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image.h"
#include "engine/platform/repository.h"

namespace fs = std::filesystem;

namespace {

using gamedata_test::ApplicationFixture;
using gamedata_test::FatalErrorCatcher;
using gamedata_test::Resources;
using gamedata_test::StringsXml;
using gamedata_test::WriteResource;

// The hooks below count into these at namespace scope, so their lambdas need no captures and the
// counts can still be read after Shutdown has let go of the game.
int g_Created = 0;
int g_Unloaded = 0;
int g_Destroyed = 0;
// An identity token, not a game: it is the address of an int, so it may be compared but must not
// be dereferenced. The hooks check that the application hands back exactly this pointer.
gcGame* const kGame = reinterpret_cast<gcGame*>(&g_Created);

// Replaces the game hooks, so that start-up and shutdown run without building a real game. A call
// with the wrong pointer adds nothing, so the counters check which pointer was passed as well as
// how often.
class ApplicationInit : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        // The counters outlive the fixture object, and one test below calls SetUp again by hand,
        // so they are cleared here and not just at their definition.
        g_Created = g_Unloaded = g_Destroyed = 0;
        gcApplication::gameHooks.create = [] {
            ++g_Created;
            return kGame;
        };
        // The comparison adds 1 for the expected pointer and 0 for any other, so an expected count
        // of 1 means one call with kGame.
        gcApplication::gameHooks.unloadResources = [](gcGame* game) { g_Unloaded += game == kGame; };
        gcApplication::gameHooks.destroy = [](gcGame* game) { g_Destroyed += game == kGame; };
    }

    std::size_t Position(const std::vector<std::string>& list, const std::string& path) const {
        // Gives the list's size when the path is absent. Callers use this both ways: a result
        // below size() proves presence, and a result equal to size() proves absence.
        return static_cast<std::size_t>(std::find(list.begin(), list.end(), path) - list.begin());
    }

    // After a shutdown nothing is mounted and nothing stays loaded.
    void ExpectEverythingReleased() const {
        EXPECT_TRUE(repo->Packs().empty());
        EXPECT_TRUE(repo->MainResources().empty());
    }
};

// Follows one successful run from Init to Shutdown: configuration, edition and gameplay settings,
// then strings, screen flags, the mounted paths and the game made by the hook.
TEST_F(ApplicationInit, ReadsTheTreeMountsEveryPathBelowShareAndMakesTheGame) {
    WriteMinimalTree();
    WriteResource("data/share/a/b/deep.xml", "<deep/>");
    WriteResource("data/share/a/top.txt", "x");
    gcApplication application;
    ASSERT_TRUE(application.Init());

    EXPECT_EQ(application.Config().GetConst("company").GetString(), "Tester");
    EXPECT_EQ(application.Edition().GetConst("type").GetString(), "desk");
    EXPECT_EQ(application.GameplaySettings().GetConst("settings").GetString(),
              "data/share/gameplay settings.xml");
    EXPECT_EQ(application.GameData()->strings.Get("hello"), "Hello");
    EXPECT_EQ(application.GameData()->language.CurrentLanguage(), "en");
    EXPECT_FALSE(application.IsMobilePlatform());
    EXPECT_EQ(application.GetUserFolder(), UserFolder());
    EXPECT_TRUE(app->useDesktopSize);
    EXPECT_EQ(application.Game(), kGame);
    EXPECT_EQ(g_Created, 1);

    // Files first, then folders; every path after every path below it.
    const std::vector<std::string>& folders = application.DataFolders();
    const std::size_t deep = Position(folders, "data/share/a/b/deep.xml");
    const std::size_t b = Position(folders, "data/share/a/b");
    const std::size_t top = Position(folders, "data/share/a/top.txt");
    const std::size_t a = Position(folders, "data/share/a");
    // Only "a" needs this check. An absent path would sit at size(), and the strict chain deep <
    // top < b < a below cannot hold if one of the others is at size() while "a" is under it.
    ASSERT_LT(a, folders.size());
    // In folder "a" the file comes before the folder; "b" holds "deep.xml".
    EXPECT_LT(deep, top);
    EXPECT_LT(top, b);
    EXPECT_LT(b, a);
    // The root of the walk is not listed, only what lies below it.
    EXPECT_EQ(Position(folders, "data/share"), folders.size());
    // A resource id is the folder and the file name joined by a space, while the folder list holds
    // plain paths with slashes. The same file is therefore "a/b/deep.xml" above and "a/b deep.xml"
    // here.
    EXPECT_NE(repo->Find("data/share/a/b deep.xml"), nullptr);
    EXPECT_NE(repo->FindPack("data/share/main/other"), nullptr);

    // The sprites repeat their pictures; every document reference was given back.
    EXPECT_EQ(application.TileSprite()->renderState & KES::RS_ADDRESS_MASK, KES::RS_ADDRESS_MASK);
    for (const char* id : {"game.xml", "data data.xml", "data/share/main/other editions.xml",
                           "data/share/main/other gameplay.xml"})
        EXPECT_EQ(repo->Find(id)->refCount, 0) << id;

    // Called explicitly so that the object is still alive for the checks that follow: its getters
    // must return null once the game data and sprites are gone.
    application.Shutdown();
    EXPECT_EQ(g_Unloaded, 1);
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(application.GameData(), nullptr);
    EXPECT_EQ(application.TileSprite(), nullptr);
    ExpectEverythingReleased();
}

// Start-up stops before the game is made, so the create hook has not run. Shutdown is still called
// after the failed Init, because whatever was mounted before the failure has to be released too.
// The other failure tests keep the same order.
TEST_F(ApplicationInit, AMissingDataFileFailsStartUpWithoutSprites) {
    WriteMinimalTree();
    fs::remove(fs::path(Resources()) / "data/data.xml");
    gcApplication application;
    EXPECT_FALSE(application.Init());
    EXPECT_EQ(application.TileSprite(), nullptr);
    EXPECT_EQ(g_Created, 0);
    application.Shutdown();
    ExpectEverythingReleased();
}

TEST_F(ApplicationInit, AnEditionMismatchFailsStartUp) {
    WriteMinimalTree();
    // Overwrites the minimal tree's only row, whose type is "desk", with one of type "other", so
    // no row matches the configured edition.
    WriteResource("data/share/main/other/editions.xml",
                  "<editions><edition><param key=\"type\" value=\"other\"/></edition></editions>");
    FatalErrorCatcher fatal;
    gcApplication application;
    EXPECT_FALSE(application.Init());
    // Zero is what the catcher reads when no fatal error was raised. A mismatch is reported by
    // Init's return value alone, unlike the cases in the next test, which exit with -1.
    EXPECT_EQ(fatal.ExitCode(), 0);
    EXPECT_EQ(g_Created, 0);
    application.Shutdown();
    ExpectEverythingReleased();
}

TEST_F(ApplicationInit, RequiredFilesAndKeysAreFatal) {
    struct Case {
        const char* what;
        void (*breakTree)();
    };
    // Each entry damages an otherwise complete minimal tree in one place, so a failure can be put
    // down to that file or key. The lambdas capture nothing, which lets them convert to the plain
    // function pointer.
    const Case cases[] = {
        {"no game.xml", [] { fs::remove(fs::path(Resources()) / "game.xml"); }},
        {"a key missing",
         [] { WriteResource("game.xml", "<game><param key=\"lang\" value=\"en\"/></game>"); }},
        {"broken gameplay settings",
         [] { WriteResource("data/share/main/other/gameplay.xml", "<gameplay>"); }},
        {"no strings", [] { fs::remove(fs::path(Resources()) / "data/en/strings.xml"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMinimalTree();
        c.breakTree();
        // Declared before the application, so it is destroyed after it and still catches whatever
        // the application does while being torn down.
        FatalErrorCatcher fatal;
        gcApplication application;
        EXPECT_FALSE(application.Init());
        EXPECT_EQ(fatal.ExitCode(), -1);
        application.Shutdown();
        ExpectEverythingReleased();
        // Gives the next case a new tree and repository, so damage from one case cannot cause the
        // next one's failure. Shutdown has to come first, as it works on the fixture that is
        // removed here. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
    }
}

// The tree says "0" and the first run saves true to the user folder. A 1 in the second run can
// therefore only come from the user file, and it must also reach the application record. The inner
// block destroys the first application before the second one starts.
TEST_F(ApplicationInit, TheUserFileDecidesTheScreenMode) {
    WriteMinimalTree("0");
    fs::create_directories(UserFolder());
    {
        gcApplication application;
        ASSERT_TRUE(application.Init());
        application.Config().SetBool("fullscreen", true);
        ASSERT_TRUE(application.SaveUserConfig());
        application.Shutdown();
    }
    gcApplication application;
    ASSERT_TRUE(application.Init());
    EXPECT_EQ(application.Config().GetConst("fullscreen").GetInt(), 1);
    EXPECT_TRUE(app->fullscreen);
    application.Shutdown();
}

TEST_F(ApplicationInit, WindowClicksPlayTheGameSoundBank) {
    WriteMinimalTree();
    gcApplication application;
    ASSERT_TRUE(application.Init());
    // No "sounds" group is loaded: the hook reaches the bank, which plays nothing.
    EXPECT_EQ(application.PlaySound("btnclick"), -1);
    KCWindowManager& windows = application.GameData()->windows;
    EXPECT_EQ(windows.clickSoundClosure.object, &application);
    // Calls the closure as a window would, without needing a window or a click. This call and the
    // two audio calls after it have no result to compare; they must simply return with no sound
    // loaded.
    windows.clickSoundClosure("btnclick");
    application.MuteAudio();
    application.RestoreAudio();
    application.Shutdown();
}

// The shipped Resources folder, copied whole into the test's working folder.
TEST_F(ApplicationInit, StartsFromTheShippedContent) {
    const fs::path shipped = fs::path(KES_SOURCE_DIR) / "Resources";
    // Entries are copied one by one into the existing test folder, so the run works on the copy
    // and leaves the source tree untouched.
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::copy(entry.path(), fs::path(Resources()) / entry.path().filename(), fs::copy_options::recursive);
    SetDesktop(1920, 1080);

    FatalErrorCatcher fatal;
    gcApplication application;
    ASSERT_TRUE(application.Init());
    EXPECT_EQ(fatal.ExitCode(), 0);

    const KCPropertyMap& config = application.Config();
    EXPECT_EQ(config.GetConst("lang").GetString(), "en");
    EXPECT_EQ(config.GetConst("fullscreen").GetInt(), 0);
    for (const char* key : {"company", "product"}) {
        const std::string value = config.GetConst(key).GetString();
        EXPECT_FALSE(value.empty()) << key;
        // With no space or separator in it, each value can stand as a single path component.
        EXPECT_EQ(value.find_first_of(" /\\"), std::string::npos) << key;
    }
    EXPECT_FALSE(application.GetUserFolder().empty());

    // Every key the game reads is set in the chosen row, and the files it names are mounted.
    const KCPropertyMap& edition = application.Edition();
    // The row was chosen by comparing its type with the configured edition, so the two must agree
    // here.
    EXPECT_EQ(edition.GetConst("type").GetString(), config.GetConst("edition").GetString());
    for (const char* key : {"type", "gameplay", "platform", "player", "pack_item", "trophies", "ad", "store",
                            "leaderboard", "scenes", "tutorial_postfix", "free", "gameplay_ad", "heart",
                            "default_player", "pack_logic_stars", "url_file", "exe_file"})
        EXPECT_TRUE(edition.Has(key)) << key;
    EXPECT_FALSE(application.IsMobilePlatform());
    EXPECT_EQ(edition.GetConst("url_file").GetString(), "");
    EXPECT_EQ(edition.GetConst("exe_file").GetString(), "");
    for (const char* key : {"player", "trophies", "ad", "store", "leaderboard"})
        EXPECT_NE(repo->Find(edition.GetConst(key).GetString()), nullptr) << key;

    const KCPropertyMap& gameplay = application.GameplaySettings();
    for (const char* key : {"settings", "numbers", "check_mode", "hint_button", "pause_button",
                            "reset_selection", "store_button", "effects", "ambient"}) {
        const std::string id = gameplay.GetConst(key).GetString();
        // A prefix test: searching backwards from position 0 can only match at the start.
        // "data/share/gameplay settings.xml" gives 0, while the same text further in would give
        // npos.
        EXPECT_EQ(id.rfind("data/share/gameplay ", 0), 0u) << key;
    }

    EXPECT_EQ(application.GameData()->strings.Get("windowname_txt_premium"), "Nonogram");
    EXPECT_NE(repo->FindPack("data/share/font"), nullptr);
    EXPECT_NE(repo->FindPack("data/share/sound"), nullptr);
    EXPECT_NE(repo->Find("data/share/font fonts.xml"), nullptr);
    EXPECT_EQ(application.TileSprite()->textureName, "data/share/image/letterbox ear_tile.png");
    EXPECT_NE(repo->Find(application.TileSprite()->textureName), nullptr);
    EXPECT_NE(repo->Find(application.LineSprite()->textureName), nullptr);
    EXPECT_TRUE(application.SideBars());

    // The bands are pictures that decode; the tile is opaque so nothing shows through the bands.
    KES::KS_IMAGE tile, line;
    ASSERT_TRUE(KES::DecodeImageFile(Resources() + "data/share/image/letterbox/ear_tile.png", tile));
    ASSERT_TRUE(KES::DecodeImageFile(Resources() + "data/share/image/letterbox/ear_line.png", line));
    // Pixels are four bytes, with alpha at offset 3, so i runs 3, 7, 11 and i / 4 is the pixel's
    // index in the message. ASSERT stops at the first transparent pixel instead of reporting each
    // one.
    for (std::size_t i = 3; i < tile.rgba.size(); i += 4) ASSERT_EQ(tile.rgba[i], 255) << i / 4;
    EXPECT_GT(line.width, 0);

    application.Shutdown();
    ExpectEverythingReleased();
}

}  // namespace
