/*
 * Runs a task at once when called on the main thread and otherwise queues it under a lock, with an
 * owner to cancel it by, until RunMainThreadTasks drains the queue.
 */
#include "engine/platform/main_thread.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/load_error.h"

namespace KES {

namespace {

struct Task {
    const void* owner;
    std::function<void()> run;
};

std::mutex g_Lock;
std::vector<Task> g_Tasks;

}  // namespace

void RunOnMainThread(const void* owner, std::function<void()> task) {
    if (IsMainThread()) {
        task();
        return;
    }
    std::lock_guard guard(g_Lock);
    g_Tasks.push_back(Task{owner, std::move(task)});
}

void RunMainThreadTasks() {
    std::vector<Task> tasks;
    {
        std::lock_guard guard(g_Lock);
        // Taken out in one swap so that tasks run without the lock and may themselves cancel
        // queued tasks without deadlock.
        tasks.swap(g_Tasks);
    }
    for (Task& task : tasks) task.run();
}

void CancelMainThreadTasks(const void* owner) {
    std::lock_guard guard(g_Lock);
    std::erase_if(g_Tasks, [owner](const Task& t) { return t.owner == owner; });
}

}  // namespace KES
