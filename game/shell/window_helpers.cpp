/*
 * Gives the menu and level windows short ways to the application's objects and to widgets.
 * Functions that need the game data go through gcData and turn a missing link into null, 0, false
 * or no action, so a window can call them without checking first. The others shape widgets, let a
 * tip end itself through its own closures, cut a name to a pixel width, and bracket a change of
 * screen: gcStartFade runs the caller's function under cover, and that function finishes with
 * gcEndFade.
 */
#include "game/shell/window_helpers.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/string_utils.h"
#include "engine/core/timed_actions.h"
#include "engine/graphics/font.h"
#include "engine/graphics/letter_font.h"
#include "engine/graphics/animation.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/shell/game.h"

gcApplication& gcApp() {
    return gcApplication::Instance();
}

gcGameData* gcData() {
    return gcApp().GameData();
}

gcGame* gcTheGame() {
    return gcApp().Game();
}

KCWindowManager* gcWindows() {
    gcGameData* data = gcData();
    return data ? &data->windows : nullptr;
}

gcPlayer* gcCurrentPlayer() {
    gcGameData* data = gcData();
    // Null also when the current profile exists but is not a gcPlayer, so callers need one check
    // for both cases.
    return data ? dynamic_cast<gcPlayer*>(data->players.GetCurrentPlayer()) : nullptr;
}

int gcEditionInt(const std::string& key) {
    return gcApp().Edition().GetConst(key).GetInt();
}

std::wstring gcLocalized(const std::string& key) {
    gcGameData* data = gcData();
    // Without game data the key itself comes back widened, so a label shows the key rather than
    // nothing.
    return data ? data->strings.GetWide(key) : KES::ToWide(key);
}

void gcPlaySound(const std::string& name) {
    gcApp().PlaySound(name);
}

// Only the window pointer may be null; gui and root are followed unchecked, so the window must
// have its widgets built.
KES::KC_GUI_OBJECT* gcFindWidget(const KCWindow* window, int id) {
    return window ? window->gui->root->FindById(id) : nullptr;
}

KES::KC_GUI_WLABEL* gcFindLabel(const KCWindow* window, int id) {
    return dynamic_cast<KES::KC_GUI_WLABEL*>(gcFindWidget(window, id));
}

KES::KC_GUI_IMAGE* gcFindImage(const KCWindow* window, int id) {
    return dynamic_cast<KES::KC_GUI_IMAGE*>(gcFindWidget(window, id));
}

void gcSetLabelText(const KCWindow* window, int id, const std::wstring& text) {
    if (KES::KC_GUI_WLABEL* label = gcFindLabel(window, id)) label->SetText(text);
}

// With the caption at x 20 drawn 100 wide, the number's right end at x 300 and a gap of 12, the
// number gets 168 pixels. A caption that reaches past the number gives a negative room, which
// becomes 1.
void gcFitBesideCaption(const KES::KC_GUI_WLABEL& caption, KES::KC_GUI_WLABEL& number, float gap) {
    const float captionEnd = caption.transform->position.x + caption.DrawnWidth();
    const float room = number.transform->position.x - captionEnd - gap;
    // Never 0, which would mean any width.
    number.maxWidth = std::max(1, static_cast<int>(room));
}

void gcSetWidgetVisible(const KCWindow* window, int id, bool visible) {
    if (KES::KC_GUI_OBJECT* widget = gcFindWidget(window, id)) widget->SetVisible(visible);
}

void gcShowStarHalf(KES::KC_GUI_IMAGE* image, bool earned) {
    if (image == nullptr) return;
    // The window on the texture is half its width and its full height: 0.5 to 1 for an earned
    // star, 0 to 0.5 for an empty one.
    const float left = earned ? 0.5f : 0.0f;
    image->animation->SetTexel(left, 0.0f, left + 0.5f, 1.0f);
}

namespace {

// How long a tip stays once it has shown.
constexpr float kTipStay = 4.0f;

int TipTimeUp(void* tip) {
    static_cast<KCWindow*>(tip)->HideIfOpen();
    return 0;
}

// The timer goes with the window's show and hide animations: any hide or new show drops it.
void TipShown(void* window) {
    auto* tip = static_cast<KCWindow*>(window);
    KES::KS_CALLBACK timeUp;
    timeUp.argument = tip;
    timeUp.function = &TipTimeUp;
    // Added from the shown closure, so the stay is counted from the moment the tip has shown and
    // not from the start of its show animation.
    tip->animations.objects.push_back(new KES::KC_BOT_SLEEP(&timeUp, kTipStay));
}

void TipCovered(void* window) {
    auto* tip = static_cast<KCWindow*>(window);
    // Told again at every change of the modal windows: one hide is enough.
    tip->focusLostClosure = {};
    tip->HideIfOpen();
}

}  // namespace

// Replaces whatever both closures held. TipCovered empties focusLostClosure when it runs, so a tip
// that is shown again needs this call again to give way to a modal window.
void gcLeaveOnItsOwn(KCWindow& tip) {
    tip.shownClosure = Closure<void()>(&tip, &TipShown);
    tip.focusLostClosure = Closure<void()>(&tip, &TipCovered);
}

KCWindow_Confirm* gcAskYesNo(const std::string& name, void* object, void (*answer)(void*, bool)) {
    KCWindowManager* windows = gcWindows();
    if (windows == nullptr) return nullptr;
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(windows->ShowConfirm(name, object, answer));
    if (confirm != nullptr) confirm->choice = {};
    return confirm;
}

KCWindow_Confirm* gcAskChoice(const std::string& name, void* object, void (*choice)(void*, int)) {
    KCWindowManager* windows = gcWindows();
    if (windows == nullptr) return nullptr;
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(windows->ShowConfirmChoice(name, object, choice));
    // The mirror of gcAskYesNo: here a yes/no closure from an earlier question is the one to drop,
    // or a single click could reach two callers.
    if (confirm != nullptr) confirm->answer = {};
    return confirm;
}

bool gcStartFade(void* object, void (*covered)(void*)) {
    KCWindowManager* windows = gcWindows();
    KCWindow* fade = windows ? windows->FindWindow("Fade_Transition") : nullptr;
    // Found out before anything is shown, so on false the caller can run its covered function
    // itself.
    if (fade == nullptr) return false;
    windows->ShowWindow("Fade_Transition", false);
    // The window has one shown closure, so a second transition started before the first has
    // covered the screen replaces the first one's function.
    fade->shownClosure = Closure<void()>(object, covered);
    return true;
}

void gcEndFade() {
    KCWindowManager* windows = gcWindows();
    KCWindow* fade = windows ? windows->FindWindow("Fade_Transition") : nullptr;
    // Covered functions are also called directly when no fade window is loaded; there is nothing
    // to clear or hide then.
    if (fade == nullptr) return;
    // Left in place, the closure would run the finished transition again at the next show of this
    // window.
    fade->shownClosure = {};
    if (windows->IsOpen(fade)) fade->Hide(false);
}

bool gcLevelInPlay() {
    const gcGame* game = gcTheGame();
    // A level that has finished counts as out of play even while running is still set.
    return game != nullptr && game->Gameplay().running && !game->Gameplay().finished;
}

unsigned gcCurrentLevelNumber() {
    gcGameData* data = gcData();
    const KCPack* pack = data ? data->packs.CurrentPack() : nullptr;
    if (pack == nullptr || pack->currentLevel == nullptr) return 0;
    return pack->currentLevel->GetProperty("number").GetUnsigned();
}

bool gcCurrentPackIsTutorial() {
    gcGameData* data = gcData();
    const KCPack* pack = data ? data->packs.CurrentPack() : nullptr;
    return pack != nullptr && pack->type == KEPack::TUTORIAL;
}

std::wstring gcFitName(const KCFont& font, const std::wstring& format, const std::wstring& name,
                       int maxWidth) {
    // A glyphless ellipsis would count no width: three dots then.
    const std::wstring ellipsis = font.FindGlyph(0x2026) != nullptr ? L"\u2026" : L"...";
    return gcFitName([&font](std::wstring_view line) { return font.GetLineWidth(line); }, ellipsis, format,
                     name, maxWidth);
}

std::wstring gcFitName(const KES::KC_LETTER_FONT& font, const std::wstring& format, const std::wstring& name,
                       int maxWidth) {
    // Without its own glyph the ellipsis would be drawn as "?": three dots then.
    const std::wstring ellipsis = font.GetAdvance(0x2026) > 0 ? L"\u2026" : L"...";
    return gcFitName([&font](std::wstring_view line) { return font.GetLineWidth(line); }, ellipsis, format,
                     name, maxWidth);
}

// Works in two searches: first the longest prefix that fits bare, then the longest one that fits
// with the ellipsis. With 10 equally wide letters, an ellipsis as wide as one and room for 6,
// doubling stops at 8, halving finds 6, and the second search settles on 5 letters plus the
// ellipsis.
std::wstring gcFitName(const std::function<int(std::wstring_view)>& lineWidth, const std::wstring& ellipsis,
                       const std::wstring& format, const std::wstring& name, int maxWidth) {
    if (maxWidth <= 0) return name;
    const std::wstring_view whole(name);
    auto fits = [&](std::size_t length, const std::wstring& end) {
        const std::wstring shown = std::wstring(whole.substr(0, length)) + end;
        // The capacity is enough for a format with one %s: the text takes the place of those two
        // characters, and one more is left for the terminator.
        return lineWidth(KES::FormatWideString(format.size() + shown.size() + 1, format.c_str(), shown)) <=
               maxWidth;
    };
    // Only prefixes about as long as the room holds are measured, never the whole of a long name:
    // the longest prefix that fits is bracketed by doubling, then found by halving.
    std::size_t fitting = 0, over = 1;
    while (over < whole.size() && fits(over, {})) {
        fitting = over;
        over *= 2;
    }
    // Doubling can jump past the end: for 6 letters it goes 1, 2, 4, 8. The whole name is measured
    // only now, and if it is too wide its length becomes the upper bound.
    if (over >= whole.size()) {
        if (fits(whole.size(), {})) return name;
        over = whole.size();
    }
    // Throughout, a prefix of length fitting is taken to fit and one of length over is known not
    // to; the gap shrinks until they are neighbours.
    while (over - fitting > 1) {
        const std::size_t middle = fitting + (over - fitting) / 2;
        (fits(middle, {}) ? fitting : over) = middle;
    }
    // With the ellipsis the cut is at most that long.
    std::size_t cut = 0;
    over = fitting + 1;
    while (over - cut > 1) {
        const std::size_t middle = cut + (over - cut) / 2;
        (fits(middle, ellipsis) ? cut : over) = middle;
    }
    // Length 0 is not measured, so when even the ellipsis is too wide it is still returned alone.
    return std::wstring(whole.substr(0, cut)) + ellipsis;
}
