#pragma once
// The fatal load error: a required file or resource is missing or broken. The box names the file,
// then the process ends with exit code -1 without saving anything.
//
// Only the main thread shows boxes and ends the process. A worker that raises the error hands it
// over: it records the error and waits for good; the main thread polls ShowPendingFatalError every
// frame (and before it joins a worker), which shows the box and exits.
#include <string>

namespace KES {

// "Ошибка загрузки "<file>".\nФайл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел"
std::string LoadErrorText(const std::string& file);

// On the main thread: shows the box (caption = file) and exits with -1 at once. On any other thread:
// records the error for the main thread and blocks until the main thread has handled it; the first
// error raised is the one shown. Returns only when the exit function returns (tests).
void RaiseFatalLoadError(const std::string& file);

// Nothing when the resource is set; otherwise the fatal load error for name.
void CheckResourceLoaded(const void* resource, const std::string& name);

// Main thread: when a worker has raised the error, shows its box and exits. False when none is
// pending; true when one was shown and the exit function returned (tests), which releases the
// waiting workers.
bool ShowPendingFatalError();

// True when a worker's error waits for the main thread.
bool FatalErrorPending();

// The thread that shows boxes and ends the process: the thread that started the program, unless
// another one is marked.
void MarkMainThread();
bool IsMainThread();

// How the process ends (flushes the standard streams and ends without running destructors, since
// other threads may still be running). Tests put in one that returns. Returns the previous one.
using FatalExitFunction = void (*)(int code);
FatalExitFunction SetFatalExitFunction(FatalExitFunction exit);

}  // namespace KES
