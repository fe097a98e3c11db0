#pragma once
// The options dialog: the current player's sound and music volumes and game-cursor switch and the
// full-screen setting, each applied at once; OK keeps and saves them, Cancel puts back (and applies)
// what the window found when it opened. It also leads to the help and credits windows.
#include <memory>

#include "engine/gui/window.h"

class gcPlayer;

namespace KES {
class KC_GUI_CHECKBOX5;
class KC_GUI_SIMPLE_SLIDER;
class KC_GUI_WLABEL;
}  // namespace KES

class gcWindow_Options : public KCWindow {
public:
    enum : int {
        ID_OK = 3,
        ID_CANCEL = 4,
        ID_HELP = 5,
        ID_CREDITS = 6,
        ID_FULLSCREEN = 7,
        ID_CURSOR = 8,
        ID_SOUND = 9,
        ID_MUSIC = 10,
        ID_FULLSCREEN_CAPTION = 11,
    };
    enum Control : int { FULLSCREEN = 0, CURSOR = 1, MUSIC = 2, SOUND = 3 };

    gcPlayer* player = nullptr;              // the current player when the window started showing
    std::unique_ptr<gcPlayer> savedSettings;  // that player as it was then
    bool savedFullscreen = false;

    gcWindow_Options();
    ~gcWindow_Options() override;

    static KCWindow* Create();

    void OnLoadGui(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnClick(int id) override;
    KES::KS_GUI_EVENT* OnMouseMove() override;

    void OnShow();
    void ApplyControl(int control);
    void Cancel();

private:
    KES::KC_GUI_CHECKBOX5* Box(int id) const;
    KES::KC_GUI_SIMPLE_SLIDER* Slider(int id) const;
    // The player the window edits, when it is still a profile of the player manager.
    gcPlayer* LivePlayer() const;
    static void CloseCredits(void* manager, int id);
};
