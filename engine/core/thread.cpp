/*
 * Runs functions on threads whose records sit in a global registry, and builds a background loader
 * on top. A record's state leaves 0 only once, by an atomic exchange, so either the thread's own
 * return or a stop request wins, and the winner decides whose exit code is kept. Stopping is
 * cooperative: the body has to poll ThreadStopRequested or sleep through SleepUnlessStopped, and
 * EndThread then joins it. A loader publishes its result before its progress reaches 100.
 */
#include "engine/core/thread.h"

#include <algorithm>
#include <chrono>

#include "engine/core/app.h"
#include "engine/core/load_error.h"
#include "engine/core/results.h"

namespace KES {

std::vector<KC_THREAD*> g_Threads;
KC_LOADER* g_Loader = nullptr;

namespace {
// Lets a body find its own record without being handed it; null on threads not started here, which
// therefore never see a stop request.
thread_local KC_THREAD* t_Current = nullptr;
std::atomic<std::uint32_t> g_NextThreadId{1};
}  // namespace

int ThreadEntry(KC_THREAD* record) {
    t_Current = record;
    const int code = record->function ? record->function(record->argument) : 0;
    int running = 0;
    // If a stop request came first, the returned code is not stored and finished stays false until
    // EndThread sets both.
    if (record->state.compare_exchange_strong(running, 1)) {
        // Stored before finished, so a reader that sees the flag also sees the code.
        record->exitCode = code;
        record->finished = true;
    }
    t_Current = nullptr;
    return code;
}

KC_THREAD* StartThread(ThreadFunction function, void* argument) {
    auto* record = new KC_THREAD;
    record->function = function;
    record->argument = argument;
    record->id = g_NextThreadId++;
    // The record is filled in and registered before the thread starts, because the new thread
    // reads function and argument at once.
    g_Threads.push_back(record);
    record->handle = std::thread(&ThreadEntry, record);
    return record;
}

bool EndThread(KC_THREAD* record, int exitCode) {
    if (!record) return false;
    // A thread cannot join itself, so a call from its own body is refused.
    if (record->handle.joinable() && record->handle.get_id() == std::this_thread::get_id()) return false;
    // A failed exchange writes the actual state into this variable, which is how the test below
    // tells a stop request (2) from a normal return (1).
    int running = 0;
    // A thread asked to stop earlier has not given its exit code either.
    const bool wasRunning =
        record->state.compare_exchange_strong(running, 2) || (running == 2 && !record->finished.load());
    if (record->handle.joinable()) record->handle.join();
    if (wasRunning) {
        // Written only after the join, so the ended thread cannot interfere. A thread that
        // returned by itself keeps its own code.
        record->exitCode = exitCode;
        record->finished = true;
    }
    return true;
}

bool RequestThreadStop(KC_THREAD* record) {
    if (!record) return false;
    int running = 0;
    return record->state.compare_exchange_strong(running, 2);
}

void DestroyThread(KC_THREAD* record) {
    if (!record) return;
    auto it = std::find_if(g_Threads.begin(), g_Threads.end(),
                           [record](const KC_THREAD* t) { return t->id == record->id; });
    if (it == g_Threads.end()) return;
    KC_THREAD* found = *it;
    g_Threads.erase(it);
    // Destroying a joinable std::thread terminates the program, so a thread not yet joined is
    // ended first.
    if (found->handle.joinable()) EndThread(found, RESULT_FINISHED);
    delete found;
}

int GetThreadExitCode(const KC_THREAD* record) {
    if (!record) return RESULT_FAILED;
    // A thread that was asked to stop reads as STILL_ACTIVE until EndThread has joined it, even if
    // its function has returned.
    return record->finished.load() ? record->exitCode.load() : STILL_ACTIVE;
}

bool ThreadStopRequested() { return t_Current && t_Current->state.load() == 2; }

void SleepUnlessStopped(std::uint32_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ThreadStopRequested()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        // Sleeps in slices of at most 5 ms, so a stop request is noticed soon; the last slice is
        // cut to the time left.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now,
                                                                                  std::chrono::milliseconds(5)));
    }
}

namespace {
int RunLoaderWorker(void* argument) {
    auto* loader = static_cast<KC_LOADER*>(argument);
    const int code = loader->worker ? loader->worker(loader) : 0;
    // A worker that forgot to finish still ends with its result visible before progress 100.
    if (!loader->HasResult()) loader->Finish(code);
    return code;
}
}  // namespace

KC_LOADER::KC_LOADER() : worker(g_DefaultLoaderWorker) {}

KC_LOADER::~KC_LOADER() {
    if (thread) {
        // A worker waiting for its fatal error to be shown would never join.
        ShowPendingFatalError();
        // The worker holds a pointer to this loader, so it must be joined before the members go.
        EndThread(thread, RESULT_FINISHED);
        DestroyThread(thread);
        thread = nullptr;
    }
}

void KC_LOADER::Start() {
    // The pointer stays set after the worker ends, so a loader runs its worker only once.
    if (thread) return;
    thread = StartThread(&RunLoaderWorker, this);
}

bool KC_LOADER::IsDone() { return progress.load() >= 100; }

void KC_LOADER::Finish(int exitCode) {
    // The result goes in before its flag, so HasResult being true means Result is ready.
    m_result = exitCode;
    m_hasResult = true;
    progress = 100;
}

int GetLoaderExitCode() {
    if (!g_Loader || !g_Loader->thread) return 0;
    // A published result takes precedence, even while the thread is still returning or after
    // EndThread gave it another code.
    if (g_Loader->HasResult()) return g_Loader->Result();
    return GetThreadExitCode(g_Loader->thread);
}

}  // namespace KES
