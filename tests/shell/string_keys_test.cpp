// Every string key that a shipped window, pack, store or trophy file names has a text in both
// languages.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/string_utils.h"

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

// The printf conversions of a text, in order ("%s", "%u", "%+d"...).
std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex conversion("%[-+ #0-9.]*[a-zA-Z]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator();
         ++it)
        found.push_back(it->str());
    return found;
}

// Both languages fill a text with the same arguments: a conversion lost or changed in one of them
// would show garbage or read past the arguments.
TEST(StringKeys, BothLanguagesHaveTheSameConversions) {
    const std::map<std::string, std::string> en = ReadTable("en");
    const std::map<std::string, std::string> ru = ReadTable("ru");
    int formatted = 0;
    for (const auto& [key, text] : en) {
        const auto other = ru.find(key);
        if (other == ru.end()) continue;
        EXPECT_EQ(Conversions(text), Conversions(other->second)) << key;
        if (!Conversions(text).empty()) ++formatted;
    }
    EXPECT_GE(formatted, 5);
}

// Russian text with line breaks and runs of blanks as single blanks, for matching phrases.
std::wstring RussianPhrases(const std::string& text) {
    static const std::wregex blanks(L"\\s+");
    return std::regex_replace(KES::ToWide(text), blanks, L" ");
}

// The three forms of a Russian noun counted by a number: 1 (21, 101...), 2-4 (22...), 5-20 and 0.
struct CountedNoun {
    const char* forms[3];
};

int PluralForm(unsigned long n) {
    if (n % 10 == 1 && n % 100 != 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return 1;
    return 2;
}

const CountedNoun kCountedNouns[] = {
    {{"монета", "монеты", "монет"}},  {{"сердце", "сердца", "сердец"}},
    {{"звезда", "звезды", "звёзд"}},  {{"подсказка", "подсказки", "подсказок"}},
    {{"ошибка", "ошибки", "ошибок"}}, {{"уровень", "уровня", "уровней"}},
    {{"урок", "урока", "уроков"}},    {{"секунда", "секунды", "секунд"}},
    {{"минута", "минуты", "минут"}},  {{"клетка", "клетки", "клеток"}},
    {{"раз", "раза", "раз"}},         {{"награда", "награды", "наград"}},
    {{"набор", "набора", "наборов"}}, {{"картинка", "картинки", "картинок"}},
};

const CountedNoun* FindNoun(const std::string& word) {
    for (const CountedNoun& noun : kCountedNouns)
        for (const char* form : noun.forms)
            if (word == form) return &noun;
    return nullptr;
}

// A number written into a Russian text counts its noun in the form that number takes ("5 ошибок",
// "4 ошибки", "21 монета"). After a preposition the noun takes the case the preposition asks for
// ("до 2 сердец"), which these forms do not cover, so such numbers are left out. A number filled in
// at run time cannot be followed by a counted noun at all: no one form agrees with every number.
TEST(StringKeys, RussianNumbersAgreeWithTheirNouns) {
    static const std::wregex counted(L"(^|([а-яёА-ЯЁ]+) )(\\d+|%[-+ #0-9.]*[a-zA-Z]) ([а-яё]+)");
    static const std::wregex preposition(
        L"[дД]о|[иИ]з|[оО]т|[бБ]ез|[нН]а|[вВ]о?|[пП]о|[оО]б?|[сС]о?|[кК]о?|[пП]ри|[оО]коло|[дД]ля");
    int checked = 0;
    for (const auto& [key, text] : ReadTable("ru")) {
        const std::wstring phrases = RussianPhrases(text);
        for (auto it = std::wsregex_iterator(phrases.begin(), phrases.end(), counted);
             it != std::wsregex_iterator(); ++it) {
            const std::wsmatch& m = *it;
            const std::string word = KES::ToUtf8(m[4].str());
            const CountedNoun* noun = FindNoun(word);
            if (noun == nullptr || std::regex_match(m[2].str(), preposition)) continue;
            const std::string number = KES::ToUtf8(m[3].str());
            const std::string where = key + ": \"" + text + "\"";
            if (number[0] == '%') {
                ADD_FAILURE() << "a number filled in at run time counts a noun; " << where;
                continue;
            }
            EXPECT_EQ(word, noun->forms[PluralForm(std::stoul(number))]) << where;
            ++checked;
        }
    }
    // The trophy, shop and help texts count errors, hearts, coins, levels and seconds.
    EXPECT_GE(checked, 10);
}

// Where the English texts say a level costs a heart, the Russian ones say it the same way, in the
// accusative that "стоить" asks for: "стоит одно сердце".
TEST(StringKeys, RussianHeartCostIsSaidAlike) {
    const std::map<std::string, std::string> en = ReadTable("en");
    const std::map<std::string, std::string> ru = ReadTable("ru");
    static const std::regex costsHeart("costs? (one|a) heart");
    int checked = 0;
    for (const auto& [key, text] : en) {
        std::string english = text;
        for (char& c : english)
            if (c == '\n') c = ' ';
        if (!std::regex_search(english, costsHeart)) continue;
        const auto other = ru.find(key);
        ASSERT_NE(other, ru.end()) << key;
        EXPECT_TRUE(RussianPhrases(other->second).find(L"стоит одно сердце") != std::wstring::npos)
            << key << ": \"" << other->second << "\"";
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

// A comparison with "чем" after a comparative takes a comma: "быстрее, чем за 20 секунд". "Более
// чем" and "менее чем" are set phrases that take none.
TEST(StringKeys, RussianComparisonsHaveTheirComma) {
    static const std::wregex missingComma(L"([а-яё]+(ее|ей|ше|же)) чем([^а-яё]|$)");
    for (const auto& [key, text] : ReadTable("ru")) {
        const std::wstring phrases = RussianPhrases(text);
        for (auto it = std::wsregex_iterator(phrases.begin(), phrases.end(), missingComma);
             it != std::wsregex_iterator(); ++it) {
            const std::wstring comparative = (*it)[1].str();
            EXPECT_TRUE(comparative == L"более" || comparative == L"менее") << key << ": \"" << text << "\"";
        }
    }
}

}  // namespace
