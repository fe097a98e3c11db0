#pragma once
// The windows around a level: the start card ("GP_Start": level title and a tip), the pause menu
// ("GP_Menu": resume, restart, leave, options, shop) and the result card ("GP_Finish",
// "Tutorial_Finish": times, errors, hints, coins, stars, next level, replay, back to the levels).
// They reach the level only through command strings and the game object.
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/gui/window.h"

struct gsGameplay_Result;
namespace KES {
class KC_GUI_IMAGE;
}

class gcWindow_GameStart : public KCWindow {
public:
    enum : int { ID_START = 1, ID_TITLE = 2, ID_TIP = 3 };

    std::wstring titleFormat;  // the title label's text at the first show: one %u or %d
    KCPropertyMap tips;        // "0", "1", ... -> string keys

    static KCWindow* Create();

    // Index of the tip to show for a random number; -1 without tips.
    static int ChooseTip(std::uint32_t random, std::size_t count);

    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnHidden() override;
    void OnClick(int id) override;
};

class gcWindow_GameMenu : public KCWindow {
public:
    enum : int { ID_RESUME = 1, ID_RESTART = 2, ID_LEAVE = 3, ID_OPTIONS = 4, ID_SHOP = 5 };

    static KCWindow* Create();

    void OnShowBegin() override;
    void OnShowStarted() override;
    void OnUpdate() override;
    void OnClick(int id) override;

    // The question "Leave level" asks (the tutorial pack has its own); (object, answer) hears it.
    static void AskLeave(void* object, void (*answer)(void*, bool));
    // Leaves the level as "Leave level" does: its heart is paid, then covered(object) runs once
    // the fade covers the screen (at once without the fade) and must end with gcEndFade.
    static void Leave(void* object, void (*covered)(void*));

private:
    // Shown over a level that has already ended (a focus loss during its finish): it leaves again.
    bool m_leaveAtOnce = false;

    static void OnRestartAnswer(void* self, bool yes);
    static void OnLeaveAnswer(void* self, bool yes);
    static void OnLeaveCovered(void* self);
};

class gcWindow_GameFinish : public KCWindow {
public:
    enum : int {
        ID_NEXT = 1,
        ID_REPLAY = 2,
        ID_LEVELS = 3,
        ID_TIME = 4,
        ID_HINTS = 5,
        ID_ERRORS = 6,
        ID_MONEY_EARNED = 7,
        ID_BEST_TIME = 8,
        ID_TITLE = 9,
        ID_MONEY = 10,
        // Each number's caption has the number's id plus this.
        CAPTION_OFFSET = 20,
    };

    std::wstring titleFormat;
    const gsGameplay_Result* result = nullptr;  // not owned
    KCPropertyMap settings;
    std::vector<KES::KC_GUI_IMAGE*> starImages;
    Closure<void()> starSounds[3];

    static KCWindow* Create();

    // Stars of a result: 3 without errors, 2 with one, else 1.
    static int StarsFor(int errors);

    // Fills the labels and the result image from the level's result; called before it is queued.
    void Setup(const gsGameplay_Result* levelResult);
    // The star's wobble and its appearance after the delay; its sound plays as the wobble begins.
    void AnimateStar(KES::KC_GUI_IMAGE* image, Closure<void()> sound, float delay);

    // Each number fitted beside its caption first: the numbers change while the card is up (the
    // money), and the captions' fonts are loaded only when the card opens.
    void Draw() override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnClick(int id) override;

private:
    void SetMoneyLabels();
    static void OnReplayAnswer(void* self, bool yes);
    static void OnLastLevelCovered(void* self);
    static void OnLevelsCovered(void* self);
};
