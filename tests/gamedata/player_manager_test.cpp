/*
 * Checks how KCPlayerManager loads and saves players.xml, and what it does when the file or its
 * backup is missing, damaged, too large or unreadable. A test writes raw files into a temporary
 * folder, calls Load, and looks at the profiles, the load state, the files left on disk and the
 * message boxes. The load state links the two halves: Save is refused until a Load has ended as
 * Loaded or FirstRun, so that a file which could not be read is not overwritten. Later tests cover
 * the texts shown to the player and the shipped profile template.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/platform/localization.h"
#include "engine/platform/xml_document.h"
#include "game/data/game_player.h"
#include "game/data/player_manager.h"
#include "game/data/user_file.h"
#include "pack_fixture.h"

namespace fs = std::filesystem;

namespace {

using gamedata_test::ReadFile;

// A reference to the list that the observer fills, so tests can both read it and clear it between
// steps.
std::vector<std::string>& g_Boxes = gamedata_test::CapturedBoxes();

void WriteFile(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read at once. The parent folder must already exist.
    std::ofstream(path, std::ios::binary) << text;
}

// The game's own table of texts in language.
const KES::KC_LOCALIZATION& Strings(const std::string& language) {
    // References into a std::map stay valid when other languages are added, so a manager may keep
    // the address of a table that this function returned.
    static std::map<std::string, KES::KC_LOCALIZATION> tables;
    KES::KC_LOCALIZATION& table = tables[language];
    // An empty table means not loaded yet. After a failed load it is still empty, so the next call
    // tries again.
    if (table.RowCount() == 0) {
        pugi::xml_document document;
        const fs::path file = fs::path(KES_SOURCE_DIR) / "Resources/data" / language / "strings.xml";
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The
        // message names the file.
        EXPECT_TRUE(document.load_file(file.c_str())) << file;
        table.Load(document);
    }
    return table;
}

// Writes both callbacks into one list, so a test can compare their order and not just their
// number.
struct Log : KIPlayerManagerDelegate {
    std::vector<std::string> calls;
    void OnCurrentPlayerChanged(KCPlayerManager*, KCPlayer* player) override {
        calls.push_back("changed " + player->GetNameUtf8());
    }
    void OnPlayersLoaded(KCPlayerManager*) override { calls.push_back("loaded"); }
};

class PlayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kes_players_XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so pattern holds the real
        // folder name afterwards. Tests running at the same time get different folders.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        folder = pattern + "/user/";  // created by the first save
        // This also clears the list, so boxes from an earlier test are not counted in this one.
        gamedata_test::CaptureBoxes();
    }
    void TearDown() override {
        // Without this, boxes shown by tests outside this fixture would still be added to the
        // list.
        KES::SetMessageBoxObserver(nullptr);
        std::error_code ec;
        // Takes the error code overload, so that a failed clean-up does not throw out of TearDown.
        fs::remove_all(m_root, ec);
    }

    // Plain joining works because folder ends with a slash.
    fs::path File() const { return folder + KCPlayerManager::kFileName; }

    void WritePlayers(const std::string& text) {
        fs::create_directories(folder);
        WriteFile(File(), text);
    }

    std::vector<std::string> Siblings() const {
        std::vector<std::string> names;
        // The order of directory entries is not specified, so the names are sorted before they are
        // compared.
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static gcPlayer* AddProfile(KCPlayerManager& manager, const std::wstring& name) {
        auto player = std::make_unique<gcPlayer>();
        player->name = name;
        // The manager takes ownership, so the returned pointer is borrowed. The cast is valid
        // because the object was created as a gcPlayer just above.
        return static_cast<gcPlayer*>(manager.AddPlayer(std::move(player)));
    }

    std::string folder;

private:
    std::string m_root;
};

TEST_F(PlayerManagerTest, ProfilesSurviveSaveAndLoad) {
    // The names cover accented letters, characters outside Latin, characters that XML has to
    // escape, and a length of twenty letters.
    const std::wstring names[] = {L"Anna", L"Åsa Ørsted", L"名前", L"a&b<c>\"d'", L"abcdefghijklmnopqrst"};
    const float volumes[] = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f};

    KCPlayerManager saved;
    // Load comes first even when there is no file: its false result means that nothing was read,
    // yet it is what permits the save below.
    ASSERT_FALSE(saved.Load(folder));  // first run
    for (int i = 0; i < 5; ++i) {
        gcPlayer* player = AddProfile(saved, names[i]);
        player->soundVolume = volumes[i];
        // The music volumes run the other way, so exchanged attributes would be noticed: the first
        // profile has sound 0 and music 0.75.
        player->musicVolume = volumes[4 - i];
        player->passedTutorial = i % 2 == 0;
        player->gameCursor = i % 2 == 1;
        player->SetItemCount("life", 5 + i);
        player->SetItemCount("hint_start", i);
        KCPropertyMap record;
        record.SetInt("is_open", 1);
        // Gives 0, 1, 2, 3 and 0 stars, so the allowed range is covered, including none.
        record.SetInt("stars", i % 4);
        record.SetUnsigned("score", 100u * i);
        record.SetFloat("time", 95.5f + i);
        player->SetLevelRecord("pack01.lvl0" + std::to_string(i + 1), record);
        KCPropertyMap pack;
        pack.SetInt("is_lock", i % 2);
        player->SetPackRecord("pack0" + std::to_string(i + 1), pack);
        player->AddStatistic("money", 10 * i);
        player->health.count = 5 + i;
        player->health.period = 1200;
    }
    // Neither the first nor the last profile, so the current one can only be right after loading
    // if its name was stored.
    ASSERT_TRUE(saved.SetCurrentPlayer(names[2]));
    ASSERT_TRUE(saved.Save(folder));

    KCPlayerManager loaded;
    ASSERT_TRUE(loaded.Load(folder));
    EXPECT_EQ(loaded.GetPlayerNames(), saved.GetPlayerNames());
    ASSERT_NE(loaded.GetCurrentPlayer(), nullptr);
    EXPECT_EQ(loaded.GetCurrentPlayer()->name, names[2]);
    for (int i = 0; i < 5; ++i) {
        // Profiles are compared by index, which also requires that their order survives.
        const auto& a = static_cast<const gcPlayer&>(*saved.GetPlayers()[i]);
        const auto& b = static_cast<const gcPlayer&>(*loaded.GetPlayers()[i]);
        SCOPED_TRACE(a.GetNameUtf8());
        EXPECT_EQ(b.name, a.name);
        EXPECT_FLOAT_EQ(b.soundVolume, a.soundVolume);
        EXPECT_FLOAT_EQ(b.musicVolume, a.musicVolume);
        EXPECT_EQ(b.passedTutorial, a.passedTutorial);
        EXPECT_EQ(b.gameCursor, a.gameCursor);
        EXPECT_EQ(b.items, a.items);
        ASSERT_EQ(b.levelRecords.size(), 1u);
        for (const auto& [level, record] : a.levelRecords) {
            const KCPropertyMap* other = b.GetLevelRecord(level);
            ASSERT_NE(other, nullptr);
            for (const auto& [key, property] : record) {
                // Compared as text, because the loaded values come from XML while the saved ones
                // were set as numbers.
                EXPECT_EQ(other->GetConst(key).GetString(), property.GetString()) << key;
            }
        }
        for (const auto& [pack, record] : a.packRecords) {
            ASSERT_NE(b.GetPackRecord(pack), nullptr);
            EXPECT_EQ(b.GetPackRecord(pack)->GetConst("is_lock").GetInt(),
                      record.GetConst("is_lock").GetInt());
        }
        EXPECT_EQ(b.statistics.GetConst("money").GetInt(), 10 * i);
        // AddStatistic also keeps a maximum under the key with "_max". After a single addition to
        // a new profile it equals the amount itself.
        EXPECT_EQ(b.statistics.GetConst("money_max").GetInt(), 10 * i);
        EXPECT_EQ(b.health.count, a.health.count);
        EXPECT_EQ(b.health.period, 1200);
    }
}

TEST_F(PlayerManagerTest, FileHasTheDocumentedShape) {
    KCPlayerManager manager;
    manager.Load(folder);
    gcPlayer* player = AddProfile(manager, L"Anna");
    player->SetItemCount("life", 5);
    player->health.count = 5;
    manager.SetCurrentPlayer(L"Anna");
    ASSERT_TRUE(manager.Save(folder));

    const std::string text = ReadFile(File());
    // The exact text fixes the indentation, the order of the attributes and the 0.8 that a new
    // profile has for both volumes.
    EXPECT_NE(text.find("\n\t<player name=\"Anna\" sound_volume=\"0.8\" music_volume=\"0.8\" "
                        "passed_tutorial=\"false\" game_cursor=\"true\">"),
              std::string::npos)
        << text;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "Players");
    EXPECT_STREQ(root.attribute("current").as_string(), "Anna");
    std::vector<std::string> children;
    for (const pugi::xml_node child : root.child("player").children()) children.push_back(child.name());
    // The five sections are written in this order, also when they are empty as levels and packs
    // are here.
    EXPECT_EQ(children, (std::vector<std::string>{"playeritems", "levels", "packs", "health", "statistic"}));
    EXPECT_STREQ(root.child("player").child("health").attribute("increment").as_string(), "false");
}

TEST_F(PlayerManagerTest, LoadOrderKeepsTheFirstOfANameAndAppliesCurrentLast) {
    struct Case {
        const char* current;
        std::vector<std::string> calls;
        const char* currentAfter;
    };
    // The first profile read becomes current at once, which gives "changed A" before "loaded". The
    // name in the file is applied after that, so B brings a second change, while an empty or
    // unknown name leaves A in place.
    const Case cases[] = {
        {"B", {"changed A", "loaded", "changed B"}, "A|B"},
        {"", {"changed A", "loaded"}, "A"},
        {"Nobody", {"changed A", "loaded"}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // The comments between the elements must not be taken for profiles. The second A has
        // another volume, so it is visible which of the two was kept.
        WritePlayers(std::string("<?xml version=\"1.0\"?>\n<!-- saved -->\n<Players current=\"") + c.current +
                     "\"><player name=\"A\" sound_volume=\"0.1\"/><!-- note --><player name=\"B\"/>"
                     "<player name=\"A\" sound_volume=\"0.9\"/></Players>");
        Log log;
        KCPlayerManager manager;
        manager.SetDelegate(&log);
        ASSERT_TRUE(manager.Load(folder));
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(manager.GetPlayerNames(), (std::vector<std::wstring>{L"A", L"B"}));
        EXPECT_FLOAT_EQ(manager.FindPlayer(L"A")->soundVolume, 0.1f);
        const std::string expected = c.currentAfter;
        // The profile expected to be current is the last letter of currentAfter: "A|B" stands for
        // B and "A" for A.
        EXPECT_EQ(manager.GetCurrentPlayer()->GetNameUtf8(), expected.substr(expected.size() - 1));
    }
}

TEST_F(PlayerManagerTest, SaveAskedForWhileLoadingWritesNothing) {
    WritePlayers("<Players current=\"\"><player name=\"A\"/><player name=\"B\"/></Players>");
    const std::string before = ReadFile(File());
    struct Saver : KIPlayerManagerDelegate {
        std::string folder;
        std::vector<bool> results;
        void OnCurrentPlayerChanged(KCPlayerManager* manager, KCPlayer*) override {
            // This runs inside Load, when the first profile has been added but B has not. A save
            // at that moment would write a file without B.
            results.push_back(manager->Save(folder));
        }
        void OnPlayersLoaded(KCPlayerManager*) override {}
    } saver;
    saver.folder = folder;
    KCPlayerManager manager;
    manager.SetDelegate(&saver);
    ASSERT_TRUE(manager.Load(folder));
    // One callback and one refusal: the file names no current profile, so there is no second
    // change after loading.
    EXPECT_EQ(saver.results, (std::vector<bool>{false}));
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_TRUE(manager.Save(folder));
    // After Load has returned, the same call works and the written file contains both profiles.
    EXPECT_NE(ReadFile(File()).find("\"B\""), std::string::npos);
}

TEST_F(PlayerManagerTest, MissingVolumesAndHeartsComeFromTheTemplate) {
    WritePlayers(
        "<Players current=\"\"><player name=\"Old\"><playeritems><item name=\"life\" count=\"5\"/>"
        "</playeritems></player></Players>");
    gcPlayer profileTemplate;
    profileTemplate.soundVolume = 0.7f;
    profileTemplate.musicVolume = 0.4f;
    profileTemplate.health.count = 5;
    profileTemplate.health.period = 1200;
    // A loss time in the template makes it visible if the template's own times were copied into a
    // profile.
    profileTemplate.health.lossTimes = {123};
    KCPlayerManager manager;
    manager.SetProfileTemplate(&profileTemplate);
    ASSERT_TRUE(manager.Load(folder));
    const auto& player = static_cast<const gcPlayer&>(*manager.GetCurrentPlayer());
    EXPECT_FLOAT_EQ(player.soundVolume, 0.7f);
    EXPECT_FLOAT_EQ(player.musicVolume, 0.4f);
    // The file has no health element, so count and period are the template's. With five hearts of
    // five none is missing, and no loss time is set.
    EXPECT_EQ(player.health.count, 5);
    EXPECT_EQ(player.health.period, 1200);
    EXPECT_TRUE(player.health.lossTimes.empty());
}

TEST_F(PlayerManagerTest, SaveWritesAtomicallyAndKeepsThePreviousFileAsBackup) {
    KCPlayerManager manager;
    manager.Load(folder);
    AddProfile(manager, L"First");
    ASSERT_TRUE(manager.Save(folder));
    const std::string first = ReadFile(File());
    // The first save has nothing to back up, and no temporary file may be left beside the result.
    EXPECT_EQ(Siblings(), (std::vector<std::string>{"players.xml"}));

    AddProfile(manager, L"Second");
    ASSERT_TRUE(manager.Save(folder));
    EXPECT_EQ(Siblings(), (std::vector<std::string>{"players.xml", "players.xml.bak"}));
    // The backup is the previous file byte for byte, not a new save of the same profiles.
    EXPECT_EQ(ReadFile(File().string() + ".bak"), first);
    EXPECT_NE(ReadFile(File()).find("Second"), std::string::npos);
}

TEST_F(PlayerManagerTest, ProfilesNeverLoadedAreNeverSavedOverAFile) {
    WritePlayers("<Players current=\"Kept\"><player name=\"Kept\"/></Players>");
    const std::string before = ReadFile(File());

    KCPlayerManager manager;  // start-up failed before the players were read
    // In this state Save must refuse, whether or not profiles have been added, because the manager
    // does not know what the file holds.
    EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::NotLoaded);
    EXPECT_FALSE(manager.Save(folder));
    AddProfile(manager, L"player");
    EXPECT_FALSE(manager.Save(folder));
    EXPECT_EQ(ReadFile(File()), before);
    // A refused save also makes no backup and leaves no temporary file.
    EXPECT_EQ(Siblings(), (std::vector<std::string>{"players.xml"}));

    EXPECT_FALSE(manager.Save(""));
}

TEST_F(PlayerManagerTest, BrokenFileIsMovedAsideAndThePlayerTold) {
    // Cut off inside an attribute, as an interrupted write could leave it.
    const std::string broken = "<Players current=\"Anna\"><player name=\"Anna\" sound_vol";
    WritePlayers(broken);
    Log log;
    KCPlayerManager manager;
    manager.SetDelegate(&log);
    EXPECT_FALSE(manager.Load(folder));
    // The delegate hears that loading has ended even though it failed, but no profile became
    // current.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(manager.GetPlayers().empty());
    // Once the damaged file is out of the way the state is FirstRun, so saving is permitted again.
    EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::FirstRun);

    const std::string aside = manager.GetMovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFile(aside), broken);
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find(aside), std::string::npos) << g_Boxes[0];

    // New profiles are saved beside it; the broken copy is never touched.
    AddProfile(manager, L"player");
    ASSERT_TRUE(manager.Save(folder));
    EXPECT_EQ(ReadFile(aside), broken);
    EXPECT_TRUE(fs::exists(File()));

    // A second broken file gets a name of its own.
    WritePlayers("");
    KCPlayerManager again;
    EXPECT_FALSE(again.Load(folder));
    // With the same name as before, the second move would overwrite the first damaged copy.
    EXPECT_NE(again.GetMovedAsidePath(), aside);
    EXPECT_EQ(ReadFile(aside), broken);
    EXPECT_EQ(ReadFile(again.GetMovedAsidePath()), "");
}

TEST_F(PlayerManagerTest, UnreadableFileIsLeftAloneAndNothingIsSaved) {
    // A folder stands where the file should be. It exists, so this is not a first run, and its
    // contents cannot be judged as damaged.
    fs::create_directories(File());  // exists, but cannot be read as a file
    KCPlayerManager manager;
    EXPECT_FALSE(manager.Load(folder));
    // Unlike a damaged file, this one was not moved aside. The state therefore stays NotLoaded,
    // and the save below is refused.
    EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::NotLoaded);
    EXPECT_TRUE(manager.GetMovedAsidePath().empty());
    EXPECT_EQ(g_Boxes.size(), 1u);
    AddProfile(manager, L"player");
    EXPECT_FALSE(manager.Save(folder));
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_EQ(Siblings(), (std::vector<std::string>{"players.xml"}));
}

TEST_F(PlayerManagerTest, BrokenFileWithAGoodBackupRestoresTheBackup) {
    {
        KCPlayerManager manager;
        manager.Load(folder);
        AddProfile(manager, L"Anna");
        ASSERT_TRUE(manager.Save(folder));
        AddProfile(manager, L"Boris");
        ASSERT_TRUE(manager.Save(folder));  // the file with Anna alone is now the backup
    }
    // The closing tag does not match, so the whole file is rejected, including the part about
    // Anna.
    WritePlayers("<Players><player name=\"Anna\"></Players>");

    KCPlayerManager manager;
    manager.SetStrings(&Strings("en"));
    EXPECT_TRUE(manager.Load(folder));
    // Boris was added after the save that became the backup, so restoring brings back Anna alone.
    EXPECT_EQ(manager.GetPlayerNames(), (std::vector<std::wstring>{L"Anna"}));
    EXPECT_FALSE(manager.GetMovedAsidePath().empty());
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find("restored"), std::string::npos);

    // The restored profiles are the file again at once; the backup stays as it was.
    const std::string backup = ReadFile(File().string() + ".bak");
    KCPlayerManager reread;
    EXPECT_TRUE(reread.Load(folder));
    EXPECT_EQ(reread.GetPlayerNames(), (std::vector<std::wstring>{L"Anna"}));
    EXPECT_EQ(ReadFile(File().string() + ".bak"), backup);
    // Reading again shows no further box, because the file on disk is whole.
    ASSERT_EQ(g_Boxes.size(), 1u);
}

// A players file lost beside an intact backup, or damaged beside one: the start restores the
// backup, tells the player, and writes it back as the file before anything else happens, so that a
// start closed (or killed) at any later moment leaves the progress in the file.
struct RestoreCase {
    const char* label;
    const char* players;  // null: no file
    const char* told;     // in the notice
};

// The test framework finds this by argument lookup and prints the label instead of the raw bytes
// of the case.
void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.label;
}

class BackupRestore : public PlayerManagerTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(BackupRestore, TheBackupBecomesTheFileAtOnceAndIsKept) {
    const RestoreCase& c = GetParam();
    // Holds two profiles, a current one that is not first, and a statistic, so a restore of names
    // alone would not pass.
    const std::string backup =
        "<Players current=\"Boris\"><player name=\"Anna\"/><player name=\"Boris\"><statistic>"
        "<param key=\"money\" value=\"120\"/></statistic></player></Players>";
    fs::create_directories(folder);
    WriteFile(File().string() + ".bak", backup);
    // Null leaves the file absent, while an empty text writes a file of zero bytes. The two are
    // different cases: missing and damaged.
    if (c.players) WriteFile(File(), c.players);

    {
        Log log;
        KCPlayerManager manager;
        manager.SetStrings(&Strings("en"));
        manager.SetDelegate(&log);
        EXPECT_TRUE(manager.Load(folder));
        EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::Loaded);
        // A restored backup is announced in the same order as a file that was read normally.
        EXPECT_EQ(log.calls, (std::vector<std::string>{"changed Anna", "loaded", "changed Boris"}));
        ASSERT_EQ(g_Boxes.size(), 1u);
        // A missing file is told by the name of the backup, a damaged one by part of the name
        // under which it was kept.
        EXPECT_NE(g_Boxes[0].find(c.told), std::string::npos) << g_Boxes[0];
        EXPECT_NE(g_Boxes[0].find("restored"), std::string::npos) << g_Boxes[0];
        // Closed here, before any save point.
    }
    // If restoring went through the usual exchange of file and backup, the damaged file would now
    // be in the backup's place.
    EXPECT_EQ(ReadFile(File().string() + ".bak"), backup);

    g_Boxes.clear();
    KCPlayerManager again;
    EXPECT_TRUE(again.Load(folder));
    EXPECT_TRUE(g_Boxes.empty());  // the file is whole again: nothing to tell
    EXPECT_EQ(again.GetPlayerNames(), (std::vector<std::wstring>{L"Anna", L"Boris"}));
    ASSERT_NE(again.GetCurrentPlayer(), nullptr);
    EXPECT_EQ(again.GetCurrentPlayer()->name, L"Boris");
    // The amount shows that the contents of the profile were written back and not just its name.
    EXPECT_EQ(static_cast<gcPlayer*>(again.GetCurrentPlayer())->statistics.GetConst("money").GetInt(), 120);
    EXPECT_EQ(ReadFile(File().string() + ".bak"), backup);
}

// The last two cases are well-formed XML with the wrong root element, which counts as damage just
// like text that cannot be parsed.
const RestoreCase kRestoreCases[] = {
    {"Missing", nullptr, "players.xml.bak"},
    {"Truncated", "<Players current=\"Anna\"><player name=\"Anna\">", ".broken-"},
    {"Empty", "", ".broken-"},
    {"AnotherRoot", "<Profiles><player name=\"Chen\"/></Profiles>", ".broken-"},
    {"ABareProfile", "<player name=\"Chen\"><playeritems/></player>", ".broken-"},
};

INSTANTIATE_TEST_SUITE_P(Files, BackupRestore, ::testing::ValuesIn(kRestoreCases),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) {
                             // The label becomes part of the test name, so it may contain only
                             // letters and digits here, with no spaces or punctuation.
                             return std::string(info.param.label);
                         });

// Without a backup, a file that is not a list of profiles is damaged all the same: kept aside,
// the player told, and the game starts without players rather than with a profile made of parts.
TEST_F(PlayerManagerTest, AFileOfAnotherRootIsMovedAsideAndTold) {
    // The third text differs from the expected root only in the case of its first letter.
    for (const char* text : {"<Profiles><player name=\"Chen\"/></Profiles>",
                             "<player name=\"x\"><playeritems/><levels/></player>", "<players/>"}) {
        SCOPED_TRACE(text);
        // The texts share one test and one folder, so files from the round before have to go
        // first.
        fs::remove_all(folder);
        WritePlayers(text);
        g_Boxes.clear();
        KCPlayerManager manager;
        EXPECT_FALSE(manager.Load(folder));
        EXPECT_TRUE(manager.GetPlayers().empty());
        // The file was moved away, so the game may save new profiles at the usual path.
        EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::FirstRun);
        ASSERT_FALSE(manager.GetMovedAsidePath().empty());
        EXPECT_EQ(ReadFile(manager.GetMovedAsidePath()), text);
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_EQ(g_Boxes.size(), 1u);
        EXPECT_NE(g_Boxes[0].find(manager.GetMovedAsidePath()), std::string::npos) << g_Boxes[0];
    }
}

// A profile whose file lacks items or records starts with the template's: hearts, errors and hints,
// the first pack and level open. What the file holds stays as it is.
TEST_F(PlayerManagerTest, WhatAProfileLacksComesFromTheTemplate) {
    pugi::xml_document document;
    // Reads the template that ships with the game, so the test also notices when that file loses
    // an entry the start depends on.
    ASSERT_TRUE(document.load_file(
        (fs::path(KES_SOURCE_DIR) / "Resources/data/share/main/other/player.xml").c_str()));
    gcPlayer profileTemplate;
    profileTemplate.LoadXml(document.document_element());
    // The profile "own" below has two lives. The template must have more, or a value taken from it
    // could not be told from the stored one.
    ASSERT_GT(profileTemplate.GetItemCount("life"), 2);

    // "bare" has nothing but a name. "own" has some items, a pack record and its own health, so it
    // shows where stored values win.
    WritePlayers(
        "<Players><player name=\"bare\"/>"
        "<player name=\"own\"><playeritems><item name=\"life\" count=\"2\"/><item name=\"error\" "
        "count=\"0\"/>"
        "</playeritems><packs><pack name=\"pack01\"><param key=\"is_lock\" value=\"1\"/></pack></packs>"
        "<health count=\"1\" time_refill_heart=\"60\"/></player></Players>");
    KCPlayerManager manager;
    manager.SetProfileTemplate(&profileTemplate);
    ASSERT_TRUE(manager.Load(folder));

    const auto* bare = static_cast<const gcPlayer*>(manager.FindPlayer(L"bare"));
    ASSERT_NE(bare, nullptr);
    // With no items in the file, the whole set is the template's.
    EXPECT_EQ(bare->items, profileTemplate.items);
    EXPECT_EQ(bare->health.count, profileTemplate.health.count);
    ASSERT_NE(bare->GetPackRecord("pack01"), nullptr);
    EXPECT_EQ(bare->GetPackRecord("pack01")->GetConst("is_lock").GetInt(), 0);
    ASSERT_NE(bare->GetLevelRecord("pack01.lvl01"), nullptr);
    EXPECT_EQ(bare->GetLevelRecord("pack01.lvl01")->GetConst("is_open").GetInt(), 1);

    const auto* own = static_cast<const gcPlayer*>(manager.FindPlayer(L"own"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetItemCount("life"), 2);
    // A stored 0 is a value and not a gap, so the template must not fill it up again.
    EXPECT_EQ(own->GetItemCount("error"), 0);
    // Filling goes item by item: this one is absent from the file although other items are
    // present.
    EXPECT_EQ(own->GetItemCount("hint_start"), profileTemplate.GetItemCount("hint_start"));
    // The stored lock stays, although the template has this pack unlocked.
    EXPECT_EQ(own->GetPackRecord("pack01")->GetConst("is_lock").GetInt(), 1);
    // One heart missing of the file's two: exactly one comes back.
    EXPECT_EQ(own->health.count, 1);
    EXPECT_EQ(own->health.lossTimes.size(), 1u);
}

// A well-formed file beyond what the game reads is kept and named for what it is.
TEST_F(PlayerManagerTest, AFileTooLargeToReadIsKeptAndToldAsTooLarge) {
    std::string text = "<Players current=\"p0\">";
    // The padding is spaces inside an element, so the text grows in large steps with little
    // markup, and size is the limit that is met.
    const std::string profile =
        "<player name=\"p\"><levels>" + std::string(20000, ' ') + "</levels></player>";
    // Stops as soon as the text is longer than the limit, so the file is over it by less than one
    // profile and the closing tag.
    for (int i = 0; text.size() <= kMaxUserFileSize; ++i) text += profile;
    text += "</Players>";
    WritePlayers(text);

    KCPlayerManager manager;
    manager.SetStrings(&Strings("en"));
    EXPECT_FALSE(manager.Load(folder));
    // The file is neither damaged nor read. It stays in place, and saving is blocked so that it
    // cannot be replaced.
    EXPECT_EQ(manager.GetLoadState(), KCPlayerManager::LoadState::NotLoaded);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find("too large"), std::string::npos) << g_Boxes[0];
    EXPECT_NE(g_Boxes[0].find(File().string()), std::string::npos) << g_Boxes[0];
    AddProfile(manager, L"player");
    EXPECT_FALSE(manager.Save(folder));
    EXPECT_EQ(ReadFile(File()), text);
}

// A name that is not valid UTF-8 in the file is written back as valid UTF-8, with U+FFFD for the
// bytes that had no meaning, so that other tools can read the file.
TEST_F(PlayerManagerTest, ANameOfInvalidUtf8IsSavedAsValidUtf8) {
    // The first name is the three-byte form of a surrogate, which UTF-8 does not allow. The second
    // has an overlong pair, C0 AF, and the byte FF, which occurs in no valid text.
    WritePlayers(
        "<Players current=\"\xED\xA0\x80x\"><player name=\"\xED\xA0\x80x\"/>"
        "<player name=\"a\xC0\xAF\xFF\"/></Players>");
    KCPlayerManager manager;
    ASSERT_TRUE(manager.Load(folder));
    ASSERT_TRUE(manager.Save(folder));
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(File().c_str()));
    const pugi::xml_node root = saved.document_element();
    const std::string replaced = "\xEF\xBF\xBD";
    // Each of the three bad bytes becomes one replacement character. The current name is changed
    // in the same way as the profile's name, so the two still match.
    EXPECT_EQ(std::string(root.attribute("current").as_string()), replaced + replaced + replaced + "x");
    std::vector<std::string> names;
    for (const pugi::xml_node player : root.children("player"))
        names.push_back(player.attribute("name").as_string());
    EXPECT_EQ(names, (std::vector<std::string>{replaced + replaced + replaced + "x",
                                               "a" + replaced + replaced + replaced}));
}

// When the backup cannot be kept, the failure names the backup, not the file it stands beside.
TEST_F(PlayerManagerTest, AFailedSaveNamesTheFileThatFailed) {
    KCPlayerManager manager;
    manager.Load(folder);
    AddProfile(manager, L"Anna");
    ASSERT_TRUE(manager.Save(folder));
    // A folder with something in it stands at the backup's path, so the previous file cannot be
    // put there.
    fs::create_directories(File().string() + ".bak/kept");
    std::string failed;
    // Cleared first, so that the value read below comes from this save and not from an earlier
    // call.
    errno = 0;
    EXPECT_FALSE(manager.Save(folder, &failed));
    // Read directly after the save, because later library calls may change errno.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(failed, File().string() + ".bak");
    fs::remove_all(File().string() + ".bak");
    // The failed save left the manager usable: once the obstacle is gone, the same call succeeds.
    EXPECT_TRUE(manager.Save(folder, &failed));
}

// Two profiles whose names differ only in bytes that are not UTF-8 read as one name: the later is
// kept under a free name, stays current when the file said so, and the player is told. Elements
// that are not profiles make none.
TEST_F(PlayerManagerTest, ProfilesWhoseNamesReadTheSameAreBothKept) {
    // The bytes FF and FE both read as U+FFFD, so the two names become equal. The profile inside
    // settings is not a direct child of the root and must not be loaded.
    WritePlayers(
        "<Players current=\"Ann\xfe\"><note/><player name=\"Ann\xff\"><statistic>"
        "<param key=\"money\" value=\"4321\"/></statistic></player><settings><player name=\"x\"/>"
        "</settings><player name=\"Ann\xfe\"><statistic><param key=\"money\" value=\"7777\"/>"
        "</statistic></player></Players>");
    const auto money = [](const KCPlayer* player) {
        return static_cast<const gcPlayer*>(player)->statistics.GetConst("money").GetInt();
    };
    const std::wstring first = L"Ann\uFFFD";
    // The later profile gets the number 2 after its name, as the first free one.
    const std::wstring second = L"Ann\uFFFD (2)";
    {
        KCPlayerManager manager;
        manager.SetStrings(&Strings("en"));
        ASSERT_TRUE(manager.Load(folder));
        ASSERT_EQ(manager.GetPlayerNames(), (std::vector<std::wstring>{first, second}));
        EXPECT_EQ(money(manager.FindPlayer(first)), 4321);
        ASSERT_NE(manager.GetCurrentPlayer(), nullptr);
        // The file's current name ends in FE, which is the second profile. Compared after
        // conversion it would match the first one instead, so the difference in the original bytes
        // has to count.
        EXPECT_EQ(manager.GetCurrentPlayer()->name, second);
        EXPECT_EQ(money(manager.GetCurrentPlayer()), 7777);
        ASSERT_EQ(g_Boxes.size(), 1u);
        // The box must quote the new name, since the player will find the profile under it.
        EXPECT_NE(g_Boxes[0].find("\"" + KES::ToUtf8(second) + "\""), std::string::npos) << g_Boxes[0];
        ASSERT_TRUE(manager.Save(folder));
    }
    g_Boxes.clear();
    KCPlayerManager again;
    ASSERT_TRUE(again.Load(folder));
    // The save wrote two different names, so the second load has nothing to rename and nothing to
    // tell.
    EXPECT_TRUE(g_Boxes.empty());
    ASSERT_EQ(again.GetPlayerNames(), (std::vector<std::wstring>{first, second}));
    EXPECT_EQ(money(again.FindPlayer(first)), 4321);
    EXPECT_EQ(money(again.FindPlayer(second)), 7777);
    EXPECT_EQ(again.GetCurrentPlayer()->name, second);
}

// A file within the byte limit but beyond the markup the reader takes is told by the markup limit.
TEST_F(PlayerManagerTest, AFileWithTooMuchMarkupIsToldByThatLimit) {
    std::string text = "<Players current=\"A\"><player name=\"A\"><levels>";
    // Makes 60000 levels, a hundred to a pack: number 250 becomes "pack2 lvl50.xml". The short
    // elements bring much markup in few bytes.
    for (int i = 0; i < 60000; ++i)
        text += "<level name=\"pack" + std::to_string(i / 100) + " lvl" + std::to_string(i % 100) +
                ".xml\"><param key=\"is_open\" value=\"1\"/><param key=\"stars\" value=\"3\"/></level>";
    text += "</levels></player></Players>";
    // A precondition for the test: beyond the byte limit, the file would be refused for its size
    // and the markup limit would not be reached.
    ASSERT_LT(text.size(), kMaxUserFileSize);
    WritePlayers(text);

    KCPlayerManager manager;
    manager.SetStrings(&Strings("en"));
    EXPECT_FALSE(manager.Load(folder));
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find(File().string()), std::string::npos) << g_Boxes[0];
    EXPECT_NE(g_Boxes[0].find(std::to_string(KES::MAX_XML_MARKS)), std::string::npos) << g_Boxes[0];
    // Shifting by 20 turns bytes into megabytes. The size limit must not be named, because it was
    // not the reason.
    EXPECT_EQ(g_Boxes[0].find(std::to_string(kMaxUserFileSize >> 20) + " MB"), std::string::npos)
        << g_Boxes[0];
    // As with a file that is too large, the profiles were not read, so saving stays blocked.
    EXPECT_FALSE(manager.Save(folder));
    EXPECT_EQ(ReadFile(File()), text);
}

// What the player is told about the file comes from the game's table, in its language: every
// sentence of the notice is the table's.
struct NoticeCase {
    const char* label;
    const char* players;  // null: no file; "/": a folder
    const char* backup;   // likewise
    // The texts that the box must contain, by their keys in the table; the case passes only if it
    // has them all.
    std::vector<const char*> keys;
};

// Gives the case its label in the output, like the function for RestoreCase.
void PrintTo(const NoticeCase& c, std::ostream* out) {
    *out << c.label;
}

// The parameter is a pair of language and case, so each case runs once in each language.
class Notices : public PlayerManagerTest,
                public ::testing::WithParamInterface<std::tuple<const char*, NoticeCase>> {};

TEST_P(Notices, ComeFromTheTableInTheGamesLanguage) {
    const auto& [language, c] = GetParam();
    fs::create_directories(folder);
    for (const auto& [at, text] :
         {std::pair{File().string(), c.players}, std::pair{File().string() + ".bak", c.backup}}) {
        // Null leaves that path empty, so the file or the backup is missing.
        if (text == nullptr) continue;
        // The folder gets one inside it, so it is not empty and cannot be replaced as an empty one
        // could.
        if (std::string(text) == "/")
            fs::create_directories(at + "/inside");
        else
            WriteFile(at, text);
    }
    const KES::KC_LOCALIZATION& strings = Strings(language);
    KCPlayerManager manager;
    manager.SetStrings(&strings);
    manager.Load(folder);
    // However many things went wrong, the player sees one box; with both files damaged it holds
    // several sentences.
    ASSERT_EQ(g_Boxes.size(), 1u);
    const std::string& box = g_Boxes[0];
    // The table's keys begin with this text, so finding it would mean that a key was shown instead
    // of its sentence.
    EXPECT_EQ(box.find("userfiles_txt"), std::string::npos) << box;
    for (const char* key : c.keys) {
        const std::string text = strings.Get(key);
        // Guards the check below: a key that the table lacks would come back as itself and be no
        // sentence at all.
        ASSERT_NE(text, key);
        // The words before the first thing filled in.
        EXPECT_NE(box.find(text.substr(0, text.find("%s"))), std::string::npos) << key << "\n" << box;
    }
}

// The shared texts are whole documents, so a case differs from the others only in which path holds
// which text.
const char* const kGood = "<Players current=\"A\"><player name=\"A\"/></Players>";
// Ends inside the start tag of the profile, so it cannot be parsed.
const char* const kTruncated = "<Players current=\"A\"><player name=\"A\"";

// Two languages and seven cases give fourteen tests. In GoodBesideAFolder the players file is fine
// and the box is about the backup alone; in BothDamaged the backup is well-formed but has the
// wrong root.
INSTANTIATE_TEST_SUITE_P(
    Files, Notices,
    ::testing::Combine(
        ::testing::Values("en", "ru"),
        ::testing::Values(
            NoticeCase{"Damaged",
                       kTruncated,
                       nullptr,
                       {"userfiles_txt_players_kept_aside", "userfiles_txt_players_none"}},
            NoticeCase{"MissingBesideABackup",
                       nullptr,
                       kGood,
                       {"userfiles_txt_players_missing", "userfiles_txt_backup_restored"}},
            NoticeCase{"DamagedBesideABackup",
                       kTruncated,
                       kGood,
                       {"userfiles_txt_players_kept_aside", "userfiles_txt_backup_restored"}},
            NoticeCase{"BothDamaged",
                       kTruncated,
                       "<player/>",
                       {"userfiles_txt_players_kept_aside", "userfiles_txt_backup_kept_aside",
                        "userfiles_txt_why_damaged", "userfiles_txt_players_none"}},
            NoticeCase{"GoodBesideAFolder",
                       kGood,
                       "/",
                       {"userfiles_txt_backup_kept_aside", "userfiles_txt_why_folder"}},
            NoticeCase{
                "AFolder", "/", nullptr, {"userfiles_txt_players_unusable", "userfiles_txt_why_folder"}},
            NoticeCase{"SameNames",
                       "<Players><player name=\"B\xff\"/><player name=\"B\xfe\"/></Players>",
                       nullptr,
                       {"userfiles_txt_players_renamed"}})),
    [](const auto& info) { return std::string(std::get<0>(info.param)) + std::get<1>(info.param).label; });

// Why a file could not be used or saved, in the player's language: every reason the system gives
// reads as a sentence of the table, also when it gave none, never in the system's own words.
TEST(FileErrorTexts, EveryReasonReadsInThePlayersLanguage) {
    // Pairs an error number with the key of its text. 0 stands for a failure without a reason, and
    // kNotARegularFile is the game's own value beside those of the system.
    const std::pair<int, const char*> cases[] = {{ENOENT, "userfiles_txt_why_missing"},
                                                 {ELOOP, "userfiles_txt_why_link_loop"},
                                                 {EACCES, "userfiles_txt_why_permission"},
                                                 {EPERM, "userfiles_txt_why_permission"},
                                                 {EROFS, "userfiles_txt_why_read_only"},
                                                 {ENOSPC, "userfiles_txt_why_no_space"},
                                                 {EDQUOT, "userfiles_txt_why_quota"},
                                                 {EISDIR, "userfiles_txt_why_folder"},
                                                 {ENOTDIR, "userfiles_txt_why_not_folder"},
                                                 {ENAMETOOLONG, "userfiles_txt_why_name_too_long"},
                                                 {EMFILE, "userfiles_txt_why_too_many_open"},
                                                 {ENFILE, "userfiles_txt_why_too_many_open"},
                                                 {EIO, "userfiles_txt_why_io"},
                                                 {ENOMEM, "userfiles_txt_why_no_memory"},
                                                 {0, "userfiles_txt_why_unknown"},
                                                 {kNotARegularFile, "userfiles_txt_why_not_a_file"}};
    for (const char* language : {"en", "ru"}) {
        const KES::KC_LOCALIZATION& strings = Strings(language);
        // Collects the different texts. Of the sixteen errors, EACCES and EPERM share one and so
        // do EMFILE and ENFILE, which leaves fourteen.
        std::set<std::string> told;
        for (const auto& [error, key] : cases) {
            const std::string expected = strings.Get(key);
            // If the table lacked the key, both sides of the comparison below could be the bare
            // key, and it would prove nothing.
            ASSERT_NE(expected, key) << language;
            const std::string text = FileErrorText(&strings, error);
            EXPECT_EQ(text, expected) << language << " " << error;
            // Only positive numbers are looked up with strerror; the others are not errors of the
            // system with a wording of their own to look for.
            if (error > 0) {
                EXPECT_EQ(text.find(std::strerror(error)), std::string::npos) << language << " " << text;
            }
            told.insert(text);
        }
        // Two errors share a text only where they mean the same to the player.
        EXPECT_EQ(told.size(), std::size(cases) - 2) << language;
        // Any other reason is told by its number, in the player's language.
        for (const int error : {EXDEV, ETXTBSY, 4321}) {
            // EXDEV and ETXTBSY are real errors without a sentence in the list above, and 4321 is
            // a number the system does not use. They are treated alike.
            const std::string text = FileErrorText(&strings, error);
            const std::string format = strings.Get("userfiles_txt_why_error_number");
            ASSERT_NE(format.find("%s"), std::string::npos) << language;
            // Builds the expected text by putting the number where %s stands; the 2 skips those
            // two characters.
            EXPECT_EQ(text, format.substr(0, format.find("%s")) + std::to_string(error) +
                                format.substr(format.find("%s") + 2))
                << language;
            EXPECT_EQ(text.find(std::strerror(error)), std::string::npos) << language << " " << text;
        }
    }
}

TEST_F(PlayerManagerTest, RemovingTheCurrentProfileLeavesNoneCurrentAndCallsNoDelegate) {
    Log log;
    // Nothing is loaded here: profiles can be added, selected and removed in memory before any
    // Load, and only saving depends on it.
    KCPlayerManager manager;
    manager.SetDelegate(&log);
    AddProfile(manager, L"A");
    AddProfile(manager, L"B");
    ASSERT_TRUE(manager.SetCurrentPlayer(L"B"));
    // Drops the calls made while adding and selecting, so that the list shows what removal alone
    // does.
    log.calls.clear();
    EXPECT_FALSE(manager.SetCurrentPlayer(L"b"));  // names are case-sensitive
    EXPECT_TRUE(manager.RemovePlayer(L"B"));
    // The remaining profile A is not chosen automatically. Callers must expect null until they
    // select one.
    EXPECT_EQ(manager.GetCurrentPlayer(), nullptr);
    EXPECT_TRUE(log.calls.empty());
    // The profile is already gone, so a second removal reports false and changes nothing.
    EXPECT_FALSE(manager.RemovePlayer(L"B"));
    EXPECT_EQ(manager.GetPlayerNames(), (std::vector<std::wstring>{L"A"}));
}

TEST(PlayerTemplate, ShippedTemplateStartsANewProfileAtTheFirstLevel) {
    const fs::path resources = fs::path(KES_SOURCE_DIR) / "Resources";
    pugi::xml_document document;
    // Read straight from the source tree, without the repository, so the test needs no resource
    // set-up.
    ASSERT_TRUE(document.load_file((resources / "data/share/main/other/player.xml").c_str()));
    gcPlayer player;
    player.LoadXml(document.document_element());

    EXPECT_GE(player.soundVolume, 0.0f);
    EXPECT_LE(player.soundVolume, 1.0f);
    EXPECT_GE(player.musicVolume, 0.0f);
    EXPECT_LE(player.musicVolume, 1.0f);
    // Zero is within the allowed range, but a template with it would start a new player without
    // sound, so it is excluded separately.
    EXPECT_GT(player.soundVolume, 0.0f);
    EXPECT_GT(player.musicVolume, 0.0f);

    const int life = player.GetItemCount("life");
    EXPECT_GE(life, 1);
    // Hearts are kept twice, as an item and in health. A new profile must start with both equal
    // and thus with no loss times.
    EXPECT_EQ(player.health.count, life);
    // The period must be positive for a lost heart to have a time after which it returns.
    EXPECT_GT(player.health.period, 0);
    EXPECT_TRUE(player.health.lossTimes.empty());
    EXPECT_GE(player.GetItemCount("error"), 1);

    // The first ordinary level ("<pack>.<file base>") exists and is open with every progress key.
    EXPECT_TRUE(fs::exists(resources / "pack01" / "lvl01.xml"));
    const KCPropertyMap* level = player.GetLevelRecord("pack01.lvl01");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetConst("is_open").GetInt(), 1);
    // Checks that the keys are present, not what they hold, because reading an absent key would
    // give a default and hide the gap.
    for (const char* key : {"stars", "score", "time"}) EXPECT_TRUE(level->Has(key)) << key;
    ASSERT_NE(player.GetPackRecord("pack01"), nullptr);
    // The level is of use only if its pack is unlocked too, and the lock is in the pack's record.
    EXPECT_EQ(player.GetPackRecord("pack01")->GetConst("is_lock").GetInt(), 0);
}

}  // namespace
