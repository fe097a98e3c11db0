/*
 * Exercises KES::RunMain: how it turns the program's words into g_CommandLine, and what it returns
 * depending on the OnAppEntry hook. Both are globals, so the tests put the previous hook back and
 * delete the map RunMain leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/property_map.h"
#include "engine/core/results.h"

namespace {

struct CommandLineCase {
    std::vector<std::string> words;  // after the program's path
    std::vector<std::pair<std::string, std::string>> stored;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override {
        m_savedEntry = KES::OnAppEntry;
        // With no entry hook RunMain still stores the words, then returns RESULT_NO_HANDLER
        // without running an application.
        KES::OnAppEntry = nullptr;
    }
    void TearDown() override {
        KES::OnAppEntry = m_savedEntry;
        delete KES::g_CommandLine;
        KES::g_CommandLine = nullptr;
    }
    int Run(std::vector<std::string> words) {
        words.insert(words.begin(), "/usr/bin/nonogram");
        std::vector<char*> argv;
        // The pointers lead into the strings of words, which therefore must not change or grow
        // until RunMain returns.
        for (auto& w : words) argv.push_back(w.data());
        return KES::RunMain(static_cast<int>(argv.size()), argv.data());
    }

private:
    KES::KS_CALLBACK* m_savedEntry = nullptr;
};

TEST_P(CommandLine, StoresKeysAndValues) {
    const CommandLineCase& c = GetParam();
    EXPECT_EQ(Run(c.words), KES::RESULT_NO_HANDLER);
    ASSERT_NE(KES::g_CommandLine, nullptr);
    size_t count = 0;
    for (const auto& [key, value] : c.stored) {
        ASSERT_TRUE(KES::g_CommandLine->Has(key)) << key;
        EXPECT_EQ(KES::g_CommandLine->GetConst(key).GetString(), value) << key;
        ++count;
    }
    // Comparing the number of entries catches extra keys, which the loop over the expected ones
    // would miss.
    EXPECT_EQ(KES::g_CommandLine->GetEntries().size(), count);
}

// A key followed by another key gets "1", as "a" does in "-a -b x". A key that is the last word is
// not stored, and words that follow no key are ignored, like "y" in "-a x y -b".
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(CommandLineCase{{"-a", "-b", "x"}, {{"a", "1"}, {"b", "x"}}},
                      CommandLineCase{{"-w", "800", "-h", "600"}, {{"w", "800"}, {"h", "600"}}},
                      CommandLineCase{{"-a"}, {}}, CommandLineCase{{"x", "y"}, {}},
                      CommandLineCase{{"-a", "x", "y", "-b"}, {{"a", "x"}}}));

int EntryReturns77(void*) { return 77; }

TEST(Main, EntryResults) {
    KES::KS_CALLBACK* saved = KES::OnAppEntry;
    char path[] = "game";
    char* argv[] = {path};

    KES::OnAppEntry = nullptr;
    EXPECT_EQ(KES::RunMain(1, argv), KES::RESULT_NO_HANDLER);

    // A hook that exists but holds no function counts as handled, with result 0.
    KES::KS_CALLBACK empty;
    KES::OnAppEntry = &empty;
    EXPECT_EQ(KES::RunMain(1, argv), 0);

    KES::OnAppEntry = nullptr;
    KES::RegisterApplication(&EntryReturns77);
    EXPECT_EQ(KES::RunMain(1, argv), 77);
    ASSERT_NE(KES::OnQuit, nullptr);
    EXPECT_EQ(KES::OnQuit->function, &KES::QuitProcess);
    // Both hooks set up since RegisterApplication are freed before the saved pointer goes back.
    KES::FreeHook(KES::OnAppEntry);
    KES::FreeHook(KES::OnQuit);

    KES::OnAppEntry = saved;
    delete KES::g_CommandLine;
    KES::g_CommandLine = nullptr;
}

TEST(MainDeathTest, QuitProcessEndsAtOnceWithItsCode) {
    // The call runs in a child process. The system keeps only the low 8 bits of an exit code,
    // hence the mask.
    EXPECT_EXIT(KES::QuitProcess(), ::testing::ExitedWithCode(KES::APP_EXIT_FAILED & 0xFF), "");
}

}  // namespace
