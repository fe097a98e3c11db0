// Every string key that a shipped window, pack, store or trophy file names has a text in both
// languages.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(KES_SOURCE_DIR) / "Resources";

// key -> text of one language's table.
std::map<std::string, std::string> ReadTable(const std::string& language) {
    std::map<std::string, std::string> table;
    pugi::xml_document document;
    const fs::path file = kResources / "data" / language / "strings.xml";
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    for (pugi::xml_node row : document.child("Workbook").child("Worksheet").child("Table").children("Row")) {
        pugi::xml_node cell = row.child("Cell");
        const std::string key = cell.child("Data").text().as_string();
        const std::string text = cell.next_sibling("Cell").child("Data").text().as_string();
        table[key] = text;
    }
    return table;
}

bool IsKey(const std::string& text) {
    static const std::regex key("[a-z][a-z0-9]*(_[a-z0-9]+)*_txt_[a-z0-9_]+");
    return std::regex_match(text, key);
}

// Every attribute value of the document that has the form of a string key, with where it was.
void CollectKeys(const pugi::xml_node& node, const std::string& where,
                 std::map<std::string, std::string>& keys) {
    for (pugi::xml_attribute a : node.attributes())
        if (IsKey(a.value())) keys.emplace(a.value(), where);
    for (pugi::xml_node child : node.children()) CollectKeys(child, where, keys);
}

void CollectFile(const fs::path& file, std::map<std::string, std::string>& keys) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file.c_str())) << file;
    CollectKeys(document, fs::relative(file, kResources).string(), keys);
}

std::map<std::string, std::string> ShippedKeys() {
    std::map<std::string, std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(kResources / "data" / "share" / "window"))
        if (entry.path().extension() == ".xml") CollectFile(entry.path(), keys);
    for (const auto& folder : fs::directory_iterator(kResources)) {
        const std::string name = folder.path().filename().string();
        if (!folder.is_directory() || (name.rfind("pack", 0) != 0 && name.rfind("tutorial", 0) != 0))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            if (entry.path().extension() == ".xml" &&
                entry.path().parent_path().filename() != folder.path().filename())
                CollectFile(entry.path(), keys);
    }
    const fs::path other = kResources / "data" / "share" / "main" / "other";
    CollectFile(other / "store.xml", keys);
    CollectFile(other / "trophies.xml", keys);
    // The shop shows each store item's name as the key of its row title.
    pugi::xml_document store;
    EXPECT_TRUE(store.load_file((other / "store.xml").c_str()));
    for (pugi::xpath_node item : store.select_nodes("//item"))
        keys.emplace(item.node().attribute("name").value(), "store.xml");
    return keys;
}

TEST(StringKeys, EveryShippedKeyHasATextInBothLanguages) {
    const std::map<std::string, std::string> keys = ShippedKeys();
    // The window, pack and store files name well over a hundred keys; an empty walk proves nothing.
    ASSERT_GT(keys.size(), 100u);
    for (const char* language : {"en", "ru"}) {
        const std::map<std::string, std::string> table = ReadTable(language);
        for (const auto& [key, where] : keys) {
            const auto found = table.find(key);
            EXPECT_TRUE(found != table.end() && !found->second.empty())
                << language << ": no text for \"" << key << "\" named in " << where;
        }
    }
}

// A trophy won by reaching a count says the count: "Save up coins" left a player with coins
// guessing. Pack trophies (a whole pack, completion 1) and yes/no trophies name no number.
TEST(StringKeys, CountedTrophiesNameTheirTargetInBothLanguages) {
    pugi::xml_document trophies;
    ASSERT_TRUE(
        trophies.load_file((kResources / "data" / "share" / "main" / "other" / "trophies.xml").c_str()));
    int counted = 0;
    for (const char* language : {"en", "ru"}) {
        const std::map<std::string, std::string> table = ReadTable(language);
        for (pugi::xml_node trophy : trophies.document_element().children("trophy")) {
            const pugi::xml_node condition = trophy.child("condition");
            const std::string type = condition.attribute("value_type").value();
            const std::string name = trophy.attribute("name").value();
            if (type == "bool" || name.find("_pack") != std::string::npos) continue;
            const std::string value = condition.attribute("value").value();
            const auto text = table.find(trophy.attribute("desc").value());
            ASSERT_NE(text, table.end()) << name;
            EXPECT_TRUE(std::regex_search(text->second, std::regex("(^|[^0-9])" + value + "([^0-9]|$)")))
                << language << ": \"" << text->second << "\" does not say " << value << " (" << name << ")";
            ++counted;
        }
    }
    EXPECT_GE(counted, 2 * 10);
}

TEST(StringKeys, BothLanguagesHaveTheSameKeys) {
    const std::map<std::string, std::string> en = ReadTable("en");
    const std::map<std::string, std::string> ru = ReadTable("ru");
    std::set<std::string> enKeys, ruKeys;
    for (const auto& [key, text] : en) enKeys.insert(key);
    for (const auto& [key, text] : ru) ruKeys.insert(key);
    EXPECT_EQ(enKeys, ruKeys);
}

}  // namespace
