#pragma once
// Work that only the main thread may do (the window, the pointer, OpenGL), asked for from any
// thread. A request made on the main thread runs at once; one made elsewhere waits in a queue that
// the main thread drains at the start of each render step.
#include <functional>

namespace KES {

// `owner` names the object the task works on, so that the object can cancel what it left queued.
void RunOnMainThread(const void* owner, std::function<void()> task);

// Main thread: runs the queued tasks in the order they were asked for.
void RunMainThreadTasks();

// Drops the queued tasks of one owner (its destructor calls this).
void CancelMainThreadTasks(const void* owner);

}  // namespace KES
