// The tutorial's words about a row's or a column's numbers against the board of the lesson that
// shows them, in every language: the numbers a text names are the ones drawn beside that line,
// where a line without picture cells shows a 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include <pugixml.hpp>

#include "tools/levels/level_sources.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(KES_SOURCE_DIR) / "Resources";
const fs::path kTutorial = kResources / "tutorial1";

std::map<std::string, std::string> Strings(const std::string& language) {
    std::map<std::string, std::string> strings;
    pugi::xml_document doc;
    if (!doc.load_file((kResources / "data" / language / "strings.xml").c_str())) return strings;
    for (pugi::xpath_node row : doc.select_nodes("//*[local-name()='Row']")) {
        std::vector<std::string> cells;
        for (pugi::xml_node cell : row.node().children())
            cells.push_back(cell.first_child().text().as_string());
        if (cells.size() >= 2) strings[cells[0]] = cells[1];
    }
    return strings;
}

// The text keys each lesson's step windows show, by the lesson's level file name.
std::map<std::string, std::vector<std::string>> LessonTexts() {
    std::map<std::string, std::vector<std::string>> texts;
    for (const auto& lesson : fs::directory_iterator(kTutorial / "tutorial")) {
        for (const auto& step : fs::directory_iterator(lesson.path())) {
            pugi::xml_document doc;
            if (!doc.load_file(step.path().c_str())) continue;
            for (pugi::xpath_node label : doc.select_nodes("//*[starts-with(@TEXT, 'tutorial_txt_')]"))
                texts[lesson.path().filename().string()].push_back(label.node().attribute("TEXT").value());
        }
    }
    return texts;
}

// "Rows 2 and 3 show 5", "Row 5 shows 1 1 1", "У строк 2 и 3 число 5", "У строки 4 тоже 5": which
// lines (rows or columns, counted from 1) and the numbers named; "no number" names none.
struct Claim {
    bool rows = true;
    std::vector<int> lines;
    std::vector<int> numbers;
    std::string text;
};

std::vector<Claim> Claims(const std::string& language, const std::string& text) {
    static const std::regex english(
        "\\b(Row|Column)s? ([0-9]+)(?: and ([0-9]+))? shows? (no number|[0-9]+(?: [0-9]+)*)");
    static const std::regex russian(
        "У (строки|строк|столбца|столбцов) ([0-9]+)(?: и ([0-9]+))? (?:тоже |число |— )*(нет чисел|[0-9]+(?: "
        "[0-9]+)*)");
    std::vector<Claim> claims;
    const std::regex& pattern = language == "ru" ? russian : english;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        Claim claim;
        claim.rows = m[1] == "Row" || m[1].str().rfind("строк", 0) == 0;
        claim.lines.push_back(std::stoi(m[2]));
        if (m[3].matched) claim.lines.push_back(std::stoi(m[3]));
        std::istringstream numbers(m[4]);
        for (int n; numbers >> n;) claim.numbers.push_back(n);
        claim.text = m[0];
        claims.push_back(claim);
    }
    return claims;
}

class TutorialTexts : public testing::TestWithParam<const char*> {};

TEST_P(TutorialTexts, NameTheNumbersTheirLessonsBoardShows) {
    const std::string language = GetParam();
    const std::map<std::string, std::string> strings = Strings(language);
    ASSERT_FALSE(strings.empty()) << language;
    int checked = 0;
    for (const auto& [lesson, keys] : LessonTexts()) {
        std::string level, error;
        ASSERT_TRUE(levels::ReadTextFile(kTutorial / (lesson + ".xml"), level)) << lesson;
        nonogram::Picture picture;
        ASSERT_TRUE(levels::ReadLevelPicture(level, picture, error)) << lesson << ": " << error;
        const nonogram::Clues clues = nonogram::CluesOf(picture);
        for (const std::string& key : keys) {
            const auto text = strings.find(key);
            ASSERT_NE(text, strings.end()) << key;
            for (const Claim& claim : Claims(language, text->second)) {
                for (int line : claim.lines) {
                    const std::vector<nonogram::Clue>& lines = claim.rows ? clues.rows : clues.columns;
                    ASSERT_TRUE(line >= 1 && line <= static_cast<int>(lines.size()))
                        << key << ": " << claim.text;
                    const nonogram::Clue& clue = lines[static_cast<std::size_t>(line - 1)];
                    EXPECT_EQ(claim.numbers, clue.empty() ? nonogram::Clue{0} : clue)
                        << key << " (" << language << "): \"" << claim.text << "\"";
                    ++checked;
                }
            }
        }
    }
    // Ladder, rocket, fish and heart each name lines and their numbers.
    EXPECT_GE(checked, 8);
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialTexts, testing::Values("en", "ru"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
