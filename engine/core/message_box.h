#pragma once
// Blocking message boxes. The caption and text always go to standard error; the platform layer
// installs the real dialog, which shows them too unless KES_NO_DIALOGS=1 is set (tests, CI,
// headless runs).
#include <string>

namespace KES {

using MessageBoxHandler = void (*)(const std::string& caption, const std::string& text);

// Texts are UTF-8.
void ShowMessageBox(const std::string& caption, const std::string& text);

// Installs the function that shows a real dialog (null: standard error only); returns the one it
// replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Characters a line of the system's own box holds: it draws with the X server's 12-point font,
// some 9 pixels a character, and the box must fit an 800 by 600 screen whole.
constexpr int SYSTEM_BOX_COLUMNS = 64;
// The text broken into lines of at most SYSTEM_BOX_COLUMNS characters for the system's box, which
// would show it as one line as wide as it is long.
std::string WrapForSystemBox(const std::string& text);

// True when KES_NO_DIALOGS=1: dialogs must never block.
bool DialogsDisabled();

// Observer for tests: called with every box shown, before it is shown or printed.
using MessageBoxObserver = void (*)(const std::string& caption, const std::string& text);
void SetMessageBoxObserver(MessageBoxObserver observer);

}  // namespace KES
