/*
 * Turns a failed load into a message box and the end of the process, both carried out by the main
 * thread. A worker leaves its file name in one shared slot and sleeps on a condition variable. The
 * main thread copies the name out under the lock and shows the box with the lock released. If the
 * exit function returns, it clears the slot, advances a counter and wakes the waiters.
 */
#include "engine/core/load_error.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/message_box.h"

namespace KES {

namespace {

constexpr int kFatalExitCode = -1;

[[noreturn]] void EndProcess(int code) {
    // std::_Exit need not write out buffered output, so the streams are flushed before it.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::atomic<FatalExitFunction> g_Exit{&EndProcess};

// Set while the program starts, on the thread that runs the static initialisers.
std::thread::id g_MainThread = std::this_thread::get_id();
std::mutex g_MainThreadLock;

struct PendingError {
    std::mutex lock;
    std::condition_variable handled;
    std::optional<std::string> file;
    std::uint64_t handledCount = 0;  // a waiter leaves once this moves past the value it saw
};

PendingError& Pending() {
    static PendingError* pending = new PendingError;  // never destroyed: workers may still wait on it
    return *pending;
}

void ShowAndExit(const std::string& file) {
    ShowMessageBox(file, LoadErrorText(file));
    g_Exit.load()(kFatalExitCode);
}

}  // namespace

std::string LoadErrorText(const std::string& file) {
    return "Ошибка загрузки \"" + file +
           "\".\nФайл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
}

void MarkMainThread() {
    std::lock_guard guard(g_MainThreadLock);
    g_MainThread = std::this_thread::get_id();
}

bool IsMainThread() {
    std::lock_guard guard(g_MainThreadLock);
    return std::this_thread::get_id() == g_MainThread;
}

FatalExitFunction SetFatalExitFunction(FatalExitFunction exit) {
    // Null puts EndProcess back, so g_Exit never holds null and ShowAndExit can call it unchecked.
    return g_Exit.exchange(exit ? exit : &EndProcess);
}

void RaiseFatalLoadError(const std::string& file) {
    if (IsMainThread()) {
        ShowAndExit(file);
        return;
    }
    PendingError& pending = Pending();
    std::unique_lock guard(pending.lock);
    if (!pending.file) pending.file = file;
    // Read under the same lock that guards the increment, so a handling cannot slip in before the
    // wait. With 0 seen, the worker leaves once the count is 1. Testing for an empty slot instead
    // could strand it, because another worker may fill the slot again first.
    const std::uint64_t seen = pending.handledCount;
    pending.handled.wait(guard, [&] { return pending.handledCount != seen; });
}

void CheckResourceLoaded(const void* resource, const std::string& name) {
    if (!resource) RaiseFatalLoadError(name);
}

bool FatalErrorPending() {
    PendingError& pending = Pending();
    std::lock_guard guard(pending.lock);
    return pending.file.has_value();
}

bool ShowPendingFatalError() {
    PendingError& pending = Pending();
    std::optional<std::string> file;
    {
        std::lock_guard guard(pending.lock);
        file = pending.file;
    }
    if (!file) return false;
    ShowAndExit(*file);
    // Only an exit function that returns (tests) gets here: let the waiting workers go.
    {
        std::lock_guard guard(pending.lock);
        pending.file.reset();
        ++pending.handledCount;
    }
    pending.handled.notify_all();
    return true;
}

}  // namespace KES
