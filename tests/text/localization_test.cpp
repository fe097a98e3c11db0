/*
 * Checks how a string table is read from spreadsheet XML and how the folder of a language is
 * chosen, mounted and given back. The first tests build workbooks in memory, parse them and query
 * a KC_LOCALIZATION directly. The folder tests write small en and ru tables into the temporary
 * Resources folder, let KCLanguage pick one and load the document it returns into a table. The
 * last tests turn to the project's own resources, comparing the keys of both languages and
 * searching the tree for string tables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "engine/platform/localization.h"
#include "engine/platform/repository.h"
#include "text_fixture.h"

namespace {

using KES::KC_LOCALIZATION;
using text_test::Row;
using text_test::Workbook;

// Malformed text marks the test as failed but lets it run on, because gtest's ASSERT macros cannot
// be used in a function that returns a value.
pugi::xml_document Parse(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    return doc;
}

TEST(StringTable, RowsFollowTheWorkbookInDocumentOrder) {
    // The rows written out by hand have shapes that Row() cannot give: a missing second cell,
    // markup or CDATA inside the data, and a cell with nothing in it.
    const auto doc = Parse(Workbook({
        Row("key", "text"),
        Row("greeting", "Hello"),
        Row("greeting", "Shadowed"),
        "<Cell><Data>only_key</Data></Cell>",
        "<Cell><Data><B>bold</B></Data></Cell><Cell><Data>markup key</Data></Cell>",
        "<Cell><Data>cdata</Data></Cell><Cell><Data><![CDATA[a < b]]></Data></Cell>",
        "<Cell><Data>empty_data</Data></Cell><Cell/>",
        Row("lines", "one&#10;two"),
    }));
    KC_LOCALIZATION table;
    ASSERT_TRUE(table.Load(doc));
    // Workbook() adds a second worksheet with one more row, so a count of 9 would mean that sheet
    // was read too. The repeated "greeting" row still counts, although lookups never reach it.
    EXPECT_EQ(table.RowCount(), 8u);
    EXPECT_EQ(table.KeyColumn(), 1u);
    EXPECT_EQ(table.TextColumn(), 2u);
    // The vector is indexed from 0 but rows are numbered from 1: index 3 is the only_key row, the
    // fourth.
    EXPECT_EQ(table.Rows()[3].row, 4);

    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"key", "text"},                   // the header row is a row like the others
        {"greeting", "Hello"},             // the first of two rows with one key wins
        {"only_key", "Value not loaded"},  // a row without its text cell
        {"", "markup key"},                // a data element holding only markup gives ""
        {"cdata", "a < b"},
        {"empty_data", ""},  // a cell without a data element
        {"lines", "one\ntwo"},
        {"absent_key", "absent_key"},      // a missing key looks up as itself
        {"Greeting", "Greeting"},          // keys compare case by case
        {"second_sheet", "second_sheet"},  // only the first worksheet is read
    };
    for (const auto& c : cases) EXPECT_EQ(table.Get(c.key), c.text) << c.key;
}

TEST(StringTable, WideLookupsConvertFromUtf8) {
    const auto doc = Parse(Workbook({Row("ru", "Привет"), Row("clef", "\xF0\x9D\x84\x9E")}));
    KC_LOCALIZATION table;
    ASSERT_TRUE(table.Load(doc));
    EXPECT_EQ(table.GetWide("ru"), L"Привет");
    // The bytes F0 9D 84 9E carry the payload bits 0, 1D, 04 and 1E, which join to 0x1D11E.
    // Expecting one character relies on a 32-bit wchar_t; 16 bits would cut the value to 0xD11E.
    EXPECT_EQ(table.GetWide("clef"), std::wstring(1, static_cast<wchar_t>(0x1D11E)));
    // A missing key is converted as well, so its Cyrillic part must arrive as wide characters and
    // not byte by byte.
    EXPECT_EQ(table.GetWideByString("missing_ключ"), L"missing_ключ");
}

TEST(StringTable, LoadingAnotherLanguageReplacesTheTexts) {
    KC_LOCALIZATION table;
    // Each parsed document is a temporary that dies with its statement, so the table must keep the
    // texts itself for the lookups below.
    ASSERT_TRUE(table.Load(Parse(Workbook({Row("title", "Title"), Row("only_en", "English only")}))));
    ASSERT_TRUE(table.Load(Parse(Workbook({Row("title", "Заголовок")}))));
    EXPECT_EQ(table.Get("title"), "Заголовок");
    // This key was only in the first workbook. Getting the key back shows that the second load
    // replaced the rows instead of merging them.
    EXPECT_EQ(table.Get("only_en"), "only_en");
    EXPECT_EQ(table.RowCount(), 1u);
}

TEST(StringTable, ADocumentThatIsNoWorkbookLeavesTheTableEmpty) {
    KC_LOCALIZATION table;
    ASSERT_TRUE(table.Load(Parse(Workbook({Row("a", "b")}))));
    // This is well-formed XML, so Parse passes, but it has no rows. Load must refuse it and also
    // drop the row loaded before, which is why "a" then looks up as itself.
    EXPECT_FALSE(table.Load(Parse("<Workbook><Worksheet><Table/></Worksheet></Workbook>")));
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_EQ(table.Get("a"), "a");
}

// Two language folders share one key whose text differs, so a lookup tells which folder was read.
class LanguageFolders : public text_test::ResourceFixture {
protected:
    void SetUp() override {
        // The base goes first: it empties the Resources folder, which would delete the files
        // written below, and creates the repository.
        ResourceFixture::SetUp();
        text_test::WriteResource("data/en/strings.xml", Workbook({Row("hello", "Hello")}));
        text_test::WriteResource("data/ru/strings.xml", Workbook({Row("hello", "Привет")}));
        language.Init("en", "data/", "identifier");
    }
    void TearDown() override {
        // The language lets go of its folder and document while the repository still exists; the
        // base deletes it next. Some tests have already called Unload, so a second call has to be
        // harmless.
        language.Unload();
        ResourceFixture::TearDown();
    }

    std::string Lookup(pugi::xml_document* doc, const char* key) {
        // Without a document the result is a text that no test expects, so the comparison fails
        // readably instead of the test crashing on a null pointer.
        if (!doc) return "<no document>";
        table.Load(*doc);
        return table.Get(key);
    }

    // An id is the folder and the file name joined by a space, as in "data/en strings.xml".
    // Callers dereference the result, so the id must name a file that is mounted.
    KES::KS_RESOURCE* Record(const std::string& id) { return repo->Find(id); }

    KCLanguage language;
    KC_LOCALIZATION table;
};

TEST_F(LanguageFolders, TheDefaultLanguageIsMountedAndItsDocumentHeld) {
    pugi::xml_document* doc = language.SetLanguage("");
    EXPECT_EQ(language.CurrentLanguage(), "en");
    EXPECT_NE(repo->FindPack("data/en"), nullptr);
    EXPECT_EQ(Lookup(doc, "hello"), "Hello");
    EXPECT_EQ(Record("data/en strings.xml")->refCount, 1);

    // The same language again: the cached document, nothing mounted or unmounted.
    const auto packs = repo->Packs();
    EXPECT_EQ(language.SetLanguage("en"), doc);
    EXPECT_EQ(repo->Packs(), packs);
    EXPECT_EQ(Record("data/en strings.xml")->refCount, 1);
}

TEST_F(LanguageFolders, ChangingTheLanguageUnmountsTheOldFolder) {
    language.SetLanguage("");
    pugi::xml_document* doc = language.SetLanguage("ru");
    EXPECT_EQ(language.CurrentLanguage(), "ru");
    EXPECT_EQ(repo->FindPack("data/en"), nullptr);
    EXPECT_NE(repo->FindPack("data/ru"), nullptr);
    EXPECT_EQ(Lookup(doc, "hello"), "Привет");

    language.Unload();
    EXPECT_EQ(language.CurrentLanguage(), "");
    EXPECT_EQ(language.Document(), nullptr);
    EXPECT_EQ(repo->FindPack("data/ru"), nullptr);
}

TEST_F(LanguageFolders, ALanguageWithoutAFolderFallsBackToTheDefault) {
    // SetUp creates no data/de. The current language must then name the folder really in use,
    // "en", not the one asked for.
    pugi::xml_document* doc = language.SetLanguage("de");
    EXPECT_EQ(language.CurrentLanguage(), "en");
    EXPECT_EQ(Lookup(doc, "hello"), "Hello");
}

TEST_F(LanguageFolders, ALanguageNameCannotLeaveTheResourcesFolder) {
    // One name climbs with ".." and the other is absolute. Both must be refused, and a refusal
    // leaves no language chosen.
    EXPECT_FALSE(language.TryFolder("../Resources/data/ru"));
    EXPECT_FALSE(language.TryFolder("/tmp"));
    EXPECT_EQ(language.CurrentLanguage(), "");
}

TEST_F(LanguageFolders, TheChosenFolderWinsOverAStrayFileOfTheSameName) {
    text_test::WriteResource("data/share/main/strings.xml", Workbook({Row("hello", "stray")}));
    // The stray file is mounted before the language is chosen, so a search by file name alone
    // could pick it up.
    ASSERT_EQ(KES::LoadResources("data/share/main"), 1);
    EXPECT_EQ(Lookup(language.SetLanguage("ru"), "hello"), "Привет");
}

TEST_F(LanguageFolders, WithNoLanguageFolderAPlainFileIsStillFound) {
    // Takes away both folders that SetUp wrote, so even the default language has none. The
    // document then comes from the pack loaded below, and the current language stays empty.
    std::filesystem::remove_all(text_test::Resources() + "data");
    text_test::WriteResource("data/share/main/strings.xml", Workbook({Row("hello", "plain")}));
    ASSERT_EQ(KES::LoadResources("data/share/main"), 1);
    pugi::xml_document* doc = language.SetLanguage("");
    EXPECT_EQ(language.CurrentLanguage(), "");
    EXPECT_EQ(Lookup(doc, "hello"), "plain");
    language.Unload();  // gives that document back too
    // The test mounted this pack itself, so Unload only drops its reference: the record is still
    // found, with a count of 0.
    EXPECT_EQ(Record("data/share/main strings.xml")->refCount, 0);
}

// The game's own language folders.
class ShippedLanguages : public text_test::ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        text_test::CopyShippedResources("data/en");
        text_test::CopyShippedResources("data/ru");
    }

    // A set ignores row order and repeated keys, so two tables compare equal when they hold the
    // same distinct keys.
    static std::set<std::string> Keys(const KC_LOCALIZATION& t) {
        std::set<std::string> keys;
        for (const auto& row : t.Rows()) keys.insert(row.key);
        return keys;
    }
};

TEST_F(ShippedLanguages, EnglishIsTheDefaultAndRussianMatchesItKeyForKey) {
    KCLanguage language;
    language.Init("en", "data/", "");
    KC_LOCALIZATION en, ru;
    pugi::xml_document* doc = language.SetLanguage("");
    ASSERT_NE(doc, nullptr);
    // The table is filled before the switch to "ru", because changing the language unmounts the
    // folder this document came from.
    ASSERT_TRUE(en.Load(*doc));
    doc = language.SetLanguage("ru");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ru.Load(*doc));
    language.Unload();

    EXPECT_EQ(Keys(en), Keys(ru));
    EXPECT_EQ(en.Get("key"), "text");  // the header row
    // A missing key looks up as itself, so a result that differs from the key proves the row
    // exists. The third check catches a text left the same in both languages.
    for (const char* key : {"windowname_txt_premium", "title_txt_hello", "title_txt_hello_profile",
                            "title_txt_profile_change", "title_txt_hello_default_name",
                            "achievements_txt_hints01_name", "achievements_txt_alltrophies_name"}) {
        EXPECT_NE(en.Get(key), key) << key;
        EXPECT_NE(ru.Get(key), key) << key;
        EXPECT_NE(en.Get(key), ru.Get(key)) << key;
    }
    EXPECT_EQ(ru.GetWide("title_txt_profile_change"), L"Сменить игрока");
    EXPECT_EQ(en.Get("no_such_key_anywhere"), "no_such_key_anywhere");
    // Catches a row that has a key but no text cell, like only_key in the first test.
    for (const auto& row : en.Rows()) EXPECT_NE(row.text, KES::VALUE_NOT_LOADED) << row.key;
    for (const auto& row : ru.Rows()) EXPECT_NE(row.text, KES::VALUE_NOT_LOADED) << row.key;
}

TEST(ShippedContent, OnlyTheLanguageFoldersHoldAStringTable) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(text_test::ShippedResources()))
        if (entry.path().filename() == "strings.xml")
            found.insert(std::filesystem::relative(entry.path(), text_test::ShippedResources()).string());
    EXPECT_EQ(found, (std::set<std::string>{"data/en/strings.xml", "data/ru/strings.xml"}));
}

}  // namespace
