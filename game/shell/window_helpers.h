#pragma once
// What the menu and in-game windows share: the game data and the current profile, labels and
// images by id, confirm windows with exactly one answer closure, and the move between screens
// behind "Fade_Transition".
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/events.h"

class KCWindow;
class KCWindowManager;
class KCWindow_Confirm;
class gcApplication;
class gcGameData;
class gcGame;
class gcPlayer;
class KCPackStore;
class KCFont;
namespace KES {
class KC_LETTER_FONT;
}

namespace KES {
class KC_GUI_WLABEL;
class KC_GUI_IMAGE;
class KC_GUI_OBJECT;
}  // namespace KES

gcApplication& gcApp();
// Null before the application object made its game data.
gcGameData* gcData();
gcGame* gcTheGame();
KCWindowManager* gcWindows();
gcPlayer* gcCurrentPlayer();
// The edition row's integer ("free", "platform", "heart").
int gcEditionInt(const std::string& key);
std::wstring gcLocalized(const std::string& key);
void gcPlaySound(const std::string& name);

// Widgets of a window by id and kind; null when absent or of another kind.
KES::KC_GUI_WLABEL* gcFindLabel(const KCWindow* window, int id);
KES::KC_GUI_IMAGE* gcFindImage(const KCWindow* window, int id);
KES::KC_GUI_OBJECT* gcFindWidget(const KCWindow* window, int id);
// Sets a label's text when the label exists.
void gcSetLabelText(const KCWindow* window, int id, const std::wstring& text);
void gcSetWidgetVisible(const KCWindow* window, int id, bool visible);

// A row of a result card: a caption from the row's left and a number right-aligned at its end, both
// under one parent. The number is shrunk to the room the caption leaves it with a gap of `gap`
// pixels, so the two never run together whatever the language or the number.
void gcFitBesideCaption(const KES::KC_GUI_WLABEL& caption, KES::KC_GUI_WLABEL& number, float gap);

// The name as it fits into `format` (one %s) within maxWidth pixels of the font: whole when it
// fits, otherwise cut at the end and closed with an ellipsis. No limit when maxWidth is 0 or less.
std::wstring gcFitName(const KCFont& font, const std::wstring& format, const std::wstring& name,
                       int maxWidth);
// The same in a letter font (the line and list boxes' fonts).
std::wstring gcFitName(const KES::KC_LETTER_FONT& font, const std::wstring& format, const std::wstring& name,
                       int maxWidth);
// The same with the formatted line measured by lineWidth and the given ellipsis. The measured
// lines stay about as long as the room holds, whatever the name's length.
std::wstring gcFitName(const std::function<int(std::wstring_view)>& lineWidth, const std::wstring& ellipsis,
                       const std::wstring& format, const std::wstring& name, int maxWidth);

// A tip leaves on its own: a few seconds after it has shown, and at once when a modal window
// opens above it (it loses the focus), so that it never waits over the modal's dimming.
void gcLeaveOnItsOwn(KCWindow& tip);

// A star picture holds the empty star in the left half of its texture and the earned one in the
// right half.
void gcShowStarHalf(KES::KC_GUI_IMAGE* image, bool earned);

// Shows the confirm window with this yes/no answer and no three-way answer left from an earlier
// caller; null when the name is not a loaded confirm window.
KCWindow_Confirm* gcAskYesNo(const std::string& name, void* object, void (*answer)(void*, bool));
KCWindow_Confirm* gcAskChoice(const std::string& name, void* object, void (*choice)(void*, int));

// Shows "Fade_Transition" and runs the function once it covers the screen; the function ends with
// gcEndFade. False, running nothing, when the window is not loaded.
bool gcStartFade(void* object, void (*covered)(void*));
// Hides "Fade_Transition" (animated) and clears its shown closure.
void gcEndFade();

// The level text "number" of the current level as unsigned, 0 without one.
unsigned gcCurrentLevelNumber();
bool gcCurrentPackIsTutorial();
// A level is on show and not yet won or lost: leaving it throws its progress away.
bool gcLevelInPlay();
