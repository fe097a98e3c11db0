/*
 * Checks how a failed load ends the program: one message box naming the resource, then an exit
 * with code -1, both carried out on the main thread. The fixture swaps in recorders for the box
 * and the exit, so the calls return and can be inspected. A worker that raises an error only posts
 * it and blocks until the main thread calls ShowPendingFatalError. The death tests do without the
 * fixture and let a child process really end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"

namespace {

struct Box {
    std::string caption;
    std::string text;
};
// Global because the hooks are plain function pointers and cannot carry a test's state. There is
// no lock: the worker tests expect the main thread alone to record.
std::vector<Box> g_Boxes;
std::vector<int> g_ExitCodes;

void RecordBox(const std::string& caption, const std::string& text) {
    g_Boxes.push_back({caption, text});
}
// Returns instead of ending the process, so control comes back to the code that raised the error.
void RecordExit(int code) {
    g_ExitCodes.push_back(code);
}

const char* const kExpectedText =
    "Ошибка загрузки \"data/share/main/other sound.xml\".\n"
    "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";

// Boxes and exits are recorded instead of shown and taken.
class LoadError : public ::testing::Test {
protected:
    void SetUp() override {
        g_Boxes.clear();
        g_ExitCodes.clear();
        KES::SetMessageBoxObserver(&RecordBox);
        // Kept for TearDown, because the death tests depend on the real exit function being back
        // in place.
        m_PreviousExit = KES::SetFatalExitFunction(&RecordExit);
    }
    void TearDown() override {
        KES::SetMessageBoxObserver(nullptr);
        KES::SetFatalExitFunction(m_PreviousExit);
    }
    KES::FatalExitFunction m_PreviousExit = nullptr;
};

TEST_F(LoadError, BoxTextCaptionAndExitCode) {
    EXPECT_TRUE(KES::IsMainThread());
    KES::RaiseFatalLoadError("data/share/main/other sound.xml");
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].caption, "data/share/main/other sound.xml");
    EXPECT_EQ(g_Boxes[0].text, kExpectedText);
    EXPECT_EQ(KES::LoadErrorText("data/share/main/other sound.xml"), kExpectedText);
    EXPECT_EQ(g_ExitCodes, std::vector<int>{-1});
}

TEST_F(LoadError, CheckResourceLoadedOnlyFailsOnNull) {
    int resource = 0;
    // Only the pointer is tested; a zero value behind it still counts as loaded.
    KES::CheckResourceLoaded(&resource, "present.xml");
    EXPECT_TRUE(g_Boxes.empty());
    EXPECT_TRUE(g_ExitCodes.empty());
    KES::CheckResourceLoaded(nullptr, "gameplay.settings");
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].caption, "gameplay.settings");
    EXPECT_EQ(g_ExitCodes, std::vector<int>{-1});
}

TEST_F(LoadError, WorkerHandsTheErrorToTheMainThread) {
    EXPECT_FALSE(KES::ShowPendingFatalError());
    // Atomic because the main thread reads it while the worker may be writing it.
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(KES::IsMainThread());
        KES::RaiseFatalLoadError("fonts.xml");
        returned = true;
    });
    while (!KES::FatalErrorPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker shows nothing itself and waits for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(g_Boxes.empty());
    EXPECT_TRUE(g_ExitCodes.empty());
    EXPECT_FALSE(returned);

    // Must come before the join: the worker is released only by this call, so joining first would
    // hang.
    EXPECT_TRUE(KES::ShowPendingFatalError());
    worker.join();
    EXPECT_TRUE(returned);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].caption, "fonts.xml");
    EXPECT_EQ(g_ExitCodes, std::vector<int>{-1});
    // Showing the error also clears it, so a second call finds nothing and adds no box.
    EXPECT_FALSE(KES::FatalErrorPending());
    EXPECT_FALSE(KES::ShowPendingFatalError());
}

TEST_F(LoadError, FirstOfTwoWorkerErrorsIsShown) {
    std::thread first([] { KES::RaiseFatalLoadError("first.xml"); });
    while (!KES::FatalErrorPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second([] { KES::RaiseFatalLoadError("second.xml"); });
    // Gives the second worker time to raise its error while the first is still pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(KES::ShowPendingFatalError());
    // Both joins finish after a single call, so the worker whose error is dropped must be released
    // too.
    first.join();
    second.join();
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].caption, "first.xml");
}

TEST(LoadErrorDeathTest, EndsTheProcessWithMinusOne) {
    // This style runs the test afresh in a new process instead of continuing from a fork, which
    // matters once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the low eight bits of an exit code reach the parent, so -1 arrives as 255. The pattern
    // is matched against the child's error output.
    EXPECT_EXIT(KES::RaiseFatalLoadError("missing.xml"), ::testing::ExitedWithCode(255),
                "\\[missing\\.xml\\] .*\"missing\\.xml\"\\.");
}

TEST(LoadErrorDeathTest, WorkerErrorEndsTheProcessFromTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop polls because the worker may not have posted its error yet. The worker is detached
    // because the process ends inside ShowPendingFatalError and no join would be reached.
    EXPECT_EXIT(
        {
            std::thread worker([] { KES::RaiseFatalLoadError("worker.xml"); });
            worker.detach();
            while (!KES::ShowPendingFatalError()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        ::testing::ExitedWithCode(255), "worker\\.xml");
}

}  // namespace
