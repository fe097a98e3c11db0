#pragma once
// Threads started through one facility that keeps every record in a registry, and the base of a
// background loader. No thread is ever killed: ending one sets its stop flag and joins it, so it
// always stops between iterations, holding no lock.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace KES {

using ThreadFunction = int (*)(void* argument);

class KC_THREAD {
public:
    std::uint32_t id = 0;
    std::thread handle;
    ThreadFunction function = nullptr;
    void* argument = nullptr;

    // 0 running, 1 returned by itself, 2 asked to stop before it returned.
    std::atomic<int> state{0};
    std::atomic<bool> finished{false};  // the exit code is final
    std::atomic<int> exitCode{0};
};

// Every thread started and not yet destroyed, in starting order; changed only on the main thread.
extern std::vector<KC_THREAD*> g_Threads;

KC_THREAD* StartThread(ThreadFunction function, void* argument);

// The thread procedure: runs the record's function and keeps its result as the exit code.
int ThreadEntry(KC_THREAD* record);

// Asks the thread to stop, waits for it and, when it was still running, gives it `exitCode`.
// Returns true when the thread has ended.
bool EndThread(KC_THREAD* record, int exitCode);

// Asks the thread to stop and returns at once; true when it was still running. EndThread then
// waits for it.
bool RequestThreadStop(KC_THREAD* record);

// Removes the record from the registry and deletes it; the thread must have ended (EndThread).
void DestroyThread(KC_THREAD* record);

// The exit code of a thread: 259 (STILL_ACTIVE) while it runs.
int GetThreadExitCode(const KC_THREAD* record);

// Called from inside a thread body: true once its record was asked to stop.
bool ThreadStopRequested();

// Sleeps up to `ms`, waking early when this thread is asked to stop.
void SleepUnlessStopped(std::uint32_t ms);

class KC_LOADER;
using LoaderWorker = int (*)(KC_LOADER*);

class KC_LOADER {
public:
    std::atomic<int> progress{0};
    LoaderWorker worker = nullptr;
    KC_THREAD* thread = nullptr;

    KC_LOADER();
    virtual ~KC_LOADER();
    virtual void Start();
    virtual bool IsDone();
    virtual void Draw() = 0;
    virtual void Update() = 0;

    // The worker's last step: publishes its result, then reports progress 100, so that whoever
    // sees 100 also sees the result.
    void Finish(int exitCode);
    bool HasResult() const { return m_hasResult.load(); }
    int Result() const { return m_result.load(); }

private:
    std::atomic<bool> m_hasResult{false};
    std::atomic<int> m_result{0};
};

extern KC_LOADER* g_Loader;

// 0 without a thread, 259 while the worker runs, otherwise its result.
int GetLoaderExitCode();

}  // namespace KES
