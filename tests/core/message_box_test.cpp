#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"

namespace {

std::vector<std::wstring> Lines(const std::string& text) {
    std::vector<std::wstring> lines;
    for (const std::string& line : KES::Split(text, '\n')) lines.push_back(KES::ToWide(line));
    return lines;
}

// The system's box shows the text as it gets it: one line as long as the sentence unless the text
// brings its breaks.
TEST(WrapForSystemBox, EveryLineFitsTheBoxInBothLanguages) {
    const std::string path = "/home/somebody/.local/share/Kestra/PictureLogic/players.xml";
    const std::string texts[] = {
        "The saved players in \"" + path + "\" were damaged and have been kept as \"" + path +
            ".broken-20261218-074926\". The previous save \"" + path + ".bak\" was restored.",
        "Файл с сохранёнными игроками «" + path + "» был повреждён и оставлен под именем «" + path +
            ".broken-20261218-074926». Восстановлено предыдущее сохранение «" + path + ".bak».",
        // Cyrillic takes two bytes a letter: the limit counts characters.
        std::string(60, 'x') + " " +
            [] {
                std::string word;
                for (int i = 0; i < 60; ++i) word += "ж";
                return word;
            }(),
        "Ошибка загрузки \"data/share/main/other sound.xml\".\nФайл не найден или ошибка синтаксиса.",
    };
    for (const std::string& text : texts) {
        const std::string wrapped = KES::WrapForSystemBox(text);
        const std::vector<std::wstring> lines = Lines(wrapped);
        EXPECT_GT(lines.size(), 1u) << text;
        for (const std::wstring& line : lines)
            EXPECT_LE(line.size(), static_cast<std::size_t>(KES::SYSTEM_BOX_COLUMNS)) << KES::ToUtf8(line);
        // Nothing is lost: only blanks and breaks differ.
        std::string joined = wrapped, original = text;
        std::erase_if(joined, [](char c) { return c == ' ' || c == '\n'; });
        std::erase_if(original, [](char c) { return c == ' ' || c == '\n'; });
        EXPECT_EQ(joined, original);
    }
    // Cyrillic words of a line's length stay whole.
    EXPECT_EQ(Lines(KES::WrapForSystemBox(texts[2])).size(), 2u);
}

void HandlerA(const std::string&, const std::string&) {}
void HandlerB(const std::string&, const std::string&) {}

TEST(SetMessageBoxHandler, GivesBackTheOneItReplaces) {
    const KES::MessageBoxHandler original = KES::SetMessageBoxHandler(&HandlerA);
    EXPECT_EQ(KES::SetMessageBoxHandler(&HandlerB), &HandlerA);
    EXPECT_EQ(KES::SetMessageBoxHandler(original), &HandlerB);
}

}  // namespace
