/*
 * Runs real threads to pin down the contract of the thread registry and of loaders, which run a
 * worker on such a thread. A started thread enters KES::g_Threads, EndThread settles its exit
 * code, and DestroyThread takes it out again. The loader tests steer their worker through two
 * atomic flags and publish the loader under test through KES::g_Loader.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/results.h"
#include "engine/core/thread.h"

namespace {

int ReturnSeven(void*) { return 7; }

// The 5 is not what the tests read back: once a stop has ended the loop, RESULT_FINISHED is
// expected instead.
int LoopUntilStopped(void* argument) {
    auto* iterations = static_cast<std::atomic<int>*>(argument);
    while (!KES::ThreadStopRequested()) {
        ++*iterations;
        KES::SleepUnlessStopped(1);
    }
    return 5;
}


// Gives up silently after 2000 sleeps of 1 ms, at least two seconds, so the assertions after the
// call must notice a flag that never came.
void WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 2000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Threads, RegistryKeepsStartingOrderAndDestroyRemoves) {
    const size_t before = KES::g_Threads.size();
    KES::KC_THREAD* a = KES::StartThread(&ReturnSeven, nullptr);
    KES::KC_THREAD* b = KES::StartThread(&ReturnSeven, nullptr);
    ASSERT_EQ(KES::g_Threads.size(), before + 2);
    EXPECT_EQ(KES::g_Threads[before], a);
    EXPECT_EQ(KES::g_Threads[before + 1], b);
    EXPECT_NE(a->id, b->id);
    // Without this wait EndThread could reach the thread before it returned, and 7 would not be
    // certain.
    WaitFor(a->finished);
    EXPECT_TRUE(KES::EndThread(a, KES::RESULT_FINISHED));
    EXPECT_EQ(KES::GetThreadExitCode(a), 7);  // it had returned by itself
    KES::DestroyThread(a);
    ASSERT_EQ(KES::g_Threads.size(), before + 1);
    // Removal closes the gap: b moves down from index before + 1 to before.
    EXPECT_EQ(KES::g_Threads[before], b);
    KES::EndThread(b, KES::RESULT_FINISHED);
    KES::DestroyThread(b);
    EXPECT_EQ(KES::g_Threads.size(), before);
}

TEST(Threads, EndingARunningThreadStopsItBetweenIterationsWithMinus113) {
    std::atomic<int> iterations{0};
    KES::KC_THREAD* t = KES::StartThread(&LoopUntilStopped, &iterations);
    while (iterations.load() < 3) std::this_thread::yield();
    EXPECT_EQ(KES::GetThreadExitCode(t), KES::STILL_ACTIVE);
    EXPECT_TRUE(KES::EndThread(t, KES::RESULT_FINISHED));
    EXPECT_EQ(KES::GetThreadExitCode(t), KES::RESULT_FINISHED);
    // The 5 ms pause is several times the loop's 1 ms sleep, so a thread still running would raise
    // the count.
    const int seen = iterations.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(iterations.load(), seen);  // joined: it no longer runs
    KES::DestroyThread(t);
}

// Asking without waiting: the thread ends by itself at its next check, and ending it afterwards
// still gives the exit code of an ended thread.
TEST(Threads, AStopRequestReturnsAtOnceAndEndingStillGivesTheCode) {
    std::atomic<int> iterations{0};
    KES::KC_THREAD* t = KES::StartThread(&LoopUntilStopped, &iterations);
    while (iterations.load() < 1) std::this_thread::yield();
    EXPECT_TRUE(KES::RequestThreadStop(t));
    EXPECT_FALSE(KES::RequestThreadStop(t));  // asked already
    EXPECT_TRUE(KES::EndThread(t, KES::RESULT_FINISHED));
    EXPECT_EQ(KES::GetThreadExitCode(t), KES::RESULT_FINISHED);
    KES::DestroyThread(t);

    KES::KC_THREAD* done = KES::StartThread(&ReturnSeven, nullptr);
    while (!done->finished.load()) std::this_thread::yield();
    EXPECT_FALSE(KES::RequestThreadStop(done));  // it returned by itself: nothing to ask
    EXPECT_TRUE(KES::EndThread(done, KES::RESULT_FINISHED));
    EXPECT_EQ(KES::GetThreadExitCode(done), 7);
    KES::DestroyThread(done);
}

class TestLoader : public KES::KC_LOADER {
public:
    void Draw() override {}
    void Update() override {}
};

// Globals, because a worker receives only its loader. Tests that use SlowWorker reset both before
// Start.
std::atomic<bool> g_WorkerMayFinish{false};
std::atomic<bool> g_WorkerStarted{false};

int SlowWorker(KES::KC_LOADER* loader) {
    g_WorkerStarted = true;
    loader->progress = 50;
    while (!g_WorkerMayFinish.load() && !KES::ThreadStopRequested()) KES::SleepUnlessStopped(1);
    if (KES::ThreadStopRequested()) return -3;
    // Finish comes before the return, so IsDone can turn true while the thread still runs; the
    // code must be readable by then.
    loader->Finish(-4);
    return -4;
}

TEST(Loader, ExitCodeIsPublishedBeforeProgressReachesHundred) {
    g_WorkerMayFinish = false;
    g_WorkerStarted = false;
    TestLoader loader;
    loader.worker = &SlowWorker;
    KES::g_Loader = &loader;
    EXPECT_EQ(KES::GetLoaderExitCode(), 0);  // no thread yet
    loader.Start();
    WaitFor(g_WorkerStarted);
    EXPECT_FALSE(loader.IsDone());
    EXPECT_EQ(KES::GetLoaderExitCode(), KES::STILL_ACTIVE);
    g_WorkerMayFinish = true;
    while (!loader.IsDone()) std::this_thread::yield();
    EXPECT_EQ(KES::GetLoaderExitCode(), -4);  // visible as soon as progress says done
    KES::g_Loader = nullptr;
}

TEST(Loader, DeletingALoaderWithARunningWorkerEndsIt) {
    g_WorkerMayFinish = false;
    g_WorkerStarted = false;
    const size_t before = KES::g_Threads.size();
    {
        // Destroyed at the end of this block. g_WorkerMayFinish stays false, so only a stop
        // request lets the worker out.
        TestLoader loader;
        loader.worker = &SlowWorker;
        loader.Start();
        WaitFor(g_WorkerStarted);
    }
    EXPECT_EQ(KES::g_Threads.size(), before);
}

TEST(Loader, WorkerWithoutFinishStillReportsDone) {
    TestLoader loader;
    // Returns without calling Finish; if done were not reported for it, the loop below would spin
    // forever.
    loader.worker = [](KES::KC_LOADER*) { return 1; };
    KES::g_Loader = &loader;
    loader.Start();
    while (!loader.IsDone()) std::this_thread::yield();
    EXPECT_EQ(KES::GetLoaderExitCode(), 1);
    KES::g_Loader = nullptr;
}

}  // namespace
