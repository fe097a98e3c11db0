#pragma once
// Blocking message boxes. The caption and text always go to standard error; the platform layer
// installs the real dialog, which shows them too unless KES_NO_DIALOGS=1 is set (tests, CI,
// headless runs).
#include <string>

namespace KES {

using MessageBoxHandler = void (*)(const std::string& caption, const std::string& text);

// Texts are UTF-8.
void ShowMessageBox(const std::string& caption, const std::string& text);

// Installs the function that shows a real dialog (null: standard error only).
void SetMessageBoxHandler(MessageBoxHandler handler);

// True when KES_NO_DIALOGS=1: dialogs must never block.
bool DialogsDisabled();

// Observer for tests: called with every box shown, before it is shown or printed.
using MessageBoxObserver = void (*)(const std::string& caption, const std::string& text);
void SetMessageBoxObserver(MessageBoxObserver observer);

}  // namespace KES
