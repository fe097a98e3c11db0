// The shipped level-rule settings and control documents, found through the edition's gameplay
// settings, load into the controls, and the pictures they name exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "tests/gameplay/level_screen_fixture.h"

namespace kes_test {
namespace {

namespace fs = std::filesystem;

// The build supplies KES_SOURCE_DIR, so the documents are read from the source tree.
const fs::path kResources = fs::path(KES_SOURCE_DIR) / "Resources";

// "group file" to the file below Resources.
fs::path PathOf(const std::string& id) {
    // The id is split at its first blank, so a file name may contain blanks but a group may not.
    const std::size_t blank = id.find(' ');
    return kResources / id.substr(0, blank) / id.substr(blank + 1);
}

// Parses the file anew at each call. If a key occurs twice, the later param wins.
std::map<std::string, std::string> GameplaySettings() {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file((kResources / "data/share/main/other/gameplay.xml").c_str()));
    std::map<std::string, std::string> keys;
    for (const pugi::xml_node param : document.document_element().children("param"))
        keys[param.attribute("key").value()] = param.attribute("value").value();
    return keys;
}

// Goes from a settings key to an id, from the id to a path, and parses that file. An unknown key
// gives false, just as an unreadable file does. LoadAll takes this function as its loader.
bool LoadShipped(const std::string& key, pugi::xml_document& document) {
    const auto keys = GameplaySettings();
    const auto it = keys.find(key);
    return it != keys.end() && document.load_file(PathOf(it->second).c_str());
}

TEST_F(LevelScreenTest, ShippedControlDocumentsLoad) {
    ASSERT_TRUE(screen->controls.LoadAll(&LoadShipped));
    gcControl_Manager& controls = screen->controls;
    EXPECT_NE(controls.CheckMode().checkBox, nullptr);
    EXPECT_TRUE(controls.IsSquareTool());
    EXPECT_EQ(controls.Hint().sheetRows, 3);
    EXPECT_EQ(controls.Hint().capCell, 10);
    EXPECT_FLOAT_EQ(controls.Hint().speed, 0.4f);
    EXPECT_NE(controls.Pause().widget, nullptr);
    EXPECT_NE(controls.Store().widget, nullptr);
    EXPECT_TRUE(controls.ResetSelection().enabled);
    EXPECT_EQ(controls.ResetSelection().endColor.ToU32(), 0xFFD9534Fu);
    // Hint and store share their place; everything keeps to the left column.
    EXPECT_EQ(controls.Hint().shownY, controls.Store().shownY);
    for (const float x : {controls.Hint().shownX, controls.Store().shownX}) EXPECT_LT(x, 200.0f);
}

TEST_F(LevelScreenTest, ShippedSettingsGiveTheRuleValues) {
    pugi::xml_document document;
    // The level rules are found through the same key table as the controls, under "settings".
    ASSERT_TRUE(LoadShipped("settings", document));
    ASSERT_TRUE(screen->LoadSettings(document.document_element()));
    EXPECT_EQ(screen->rules.moneyPerCell, 1);
    EXPECT_EQ(screen->rules.moneyPerBonus, 5);
    EXPECT_EQ(screen->rules.hintLimit, 4);
}

TEST(ShippedControls, PicturesNamedByTheDocumentsExist) {
    // Group 1 is the id between the quotes. pugixml writes attributes in double quotes by default
    // when saving, so the pattern also fits where the document on disk uses single ones.
    const std::regex texture(R"((?:TEXTURE|TX_PANEL|TX_BTN)="([^"]+)\")");
    for (const char* key : {"check_mode", "hint_button", "pause_button", "reset_selection", "store_button"}) {
        pugi::xml_document document;
        ASSERT_TRUE(LoadShipped(key, document)) << key;
        std::ostringstream text;
        document.save(text);
        const std::string xml = text.str();
        int named = 0;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), texture); it != std::sregex_iterator();
             ++it, ++named)
            EXPECT_TRUE(fs::is_regular_file(PathOf((*it)[1].str()))) << key << ": " << (*it)[1].str();
        // Without this, a document whose attribute names no longer fit the pattern would pass with
        // no picture checked.
        EXPECT_GT(named, 0) << key;
    }
}

}  // namespace
}  // namespace kes_test
