/*
 * Lets the player change volumes, cursor and screen mode with immediate effect and take the
 * changes back. OnShow keeps a copy of the profile and of the full-screen flag, then sets the
 * controls from them. Clicks and slider drags reach ApplyControl, which stores the widget's value
 * and posts the matching event. OK saves the profiles, while Cancel restores the copies and posts
 * events only for what differed. Edits go through LivePlayer, since the profile is held by a plain
 * pointer.
 */
#include "game/shell/window_options.h"

#include "engine/core/string_utils.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/label.h"
#include "engine/gui/slider.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/shell/game.h"

namespace {

// Decides whether the cursor and full-screen settings take part: elsewhere OnShow does not load
// their boxes and Cancel does not restore them.
bool IsDesktop() {
    const int platform = gcApplication::Instance().Platform();
    return platform == 0 || platform == 1;
}

void Post(int event) {
    if (gcGameData* data = gcApplication::Instance().GameData()) data->dispatcher.Post(event, false);
}

}  // namespace

gcWindow_Options::gcWindow_Options() = default;
gcWindow_Options::~gcWindow_Options() = default;

KCWindow* gcWindow_Options::Create() { return new gcWindow_Options(); }

KES::KC_GUI_CHECKBOX5* gcWindow_Options::Box(int id) const {
    return dynamic_cast<KES::KC_GUI_CHECKBOX5*>(gui->root->FindById(id));
}

KES::KC_GUI_SIMPLE_SLIDER* gcWindow_Options::Slider(int id) const {
    return dynamic_cast<KES::KC_GUI_SIMPLE_SLIDER*>(gui->root->FindById(id));
}

// Compares addresses against the profiles that exist now and reads nothing through the stored
// pointer, so a deleted profile comes out as null.
gcPlayer* gcWindow_Options::LivePlayer() const {
    gcGameData* data = gcApplication::Instance().GameData();
    if (player == nullptr || data == nullptr) return nullptr;
    // A profile deleted since the show must not be written through a stale pointer.
    for (const auto& profile : data->players.GetPlayers())
        if (profile.get() == player) return player;
    return nullptr;
}

// Starting values for the time before a profile is known; OnShow replaces them, and they stay if
// there is no current profile.
void gcWindow_Options::OnLoadGui(pugi::xml_node) {
    if (auto* slider = Slider(ID_SOUND)) slider->SetValue(0.5f);
    if (auto* slider = Slider(ID_MUSIC)) slider->SetValue(0.5f);
    if (auto* box = Box(ID_FULLSCREEN)) box->SetChecked(false, true);
    if (auto* box = Box(ID_CURSOR)) box->SetChecked(true, true);
}

void gcWindow_Options::OnShowBegin() { OnShow(); }

void gcWindow_Options::OnShow() {
    gcGameData* data = gcApplication::Instance().GameData();
    player = data ? dynamic_cast<gcPlayer*>(data->players.GetCurrentPlayer()) : nullptr;
    // With player null, LivePlayer turns down every later edit, and Cancel does nothing, until a
    // show finds a profile.
    if (player == nullptr) return;

    // The whole profile is copied, but Cancel takes back only the cursor and the two volumes, so
    // other changes made to the profile meanwhile survive it.
    savedSettings = std::make_unique<gcPlayer>(*player);
    // Kept apart from the profile copy because this setting lives in the application's
    // configuration.
    savedFullscreen = gcApplication::Instance().Config().GetConst("fullscreen").GetInt() != 0;

    if (auto* slider = Slider(ID_MUSIC)) slider->SetValue(player->musicVolume);
    if (auto* slider = Slider(ID_SOUND)) slider->SetValue(player->soundVolume);
    if (!IsDesktop()) return;

    if (auto* box = Box(ID_CURSOR)) box->SetChecked(player->gameCursor, true);
    auto* fullscreen = Box(ID_FULLSCREEN);
    // Both sides must be large enough: a 1280 by 720 desktop fails on its height and loses the box
    // and its caption.
    if (KES::g_DesktopWidth >= 1024 && KES::g_DesktopHeight >= 768) {
        if (fullscreen) fullscreen->SetChecked(savedFullscreen, true);
    } else {
        // A smaller desktop always runs full screen.
        if (fullscreen) {
            fullscreen->SetEnabled(false);
            fullscreen->SetVisible(false);
        }
        if (auto* caption = gui->root->FindById(ID_FULLSCREEN_CAPTION)) caption->SetVisible(false);
    }
}

// Reads the value from the widget, so the widget must have taken the click or drag already.
// Without a live profile nothing is applied, not even the full-screen setting, which is stored
// elsewhere.
void gcWindow_Options::ApplyControl(int control) {
    gcPlayer* edited = LivePlayer();
    if (edited == nullptr) return;
    switch (control) {
        case FULLSCREEN:
            if (auto* box = Box(ID_FULLSCREEN)) {
                gcApplication::Instance().Config().SetBool("fullscreen", box->IsChecked());
                Post(EV_FULLSCREEN_CHANGED);
            }
            break;
        case CURSOR:
            if (auto* box = Box(ID_CURSOR)) {
                edited->gameCursor = box->IsChecked();
                Post(EV_CURSOR_CHANGED);
            }
            break;
        case MUSIC:
            if (auto* slider = Slider(ID_MUSIC)) {
                edited->musicVolume = slider->value;
                Post(EV_MUSIC_VOLUME_CHANGED);
            }
            break;
        case SOUND:
            if (auto* slider = Slider(ID_SOUND)) {
                edited->soundVolume = slider->value;
                Post(EV_SOUNDS_VOLUME_CHANGED);
            }
            break;
        default: break;
    }
}

KES::KS_GUI_EVENT* gcWindow_Options::OnMouseMove() {
    if (busy) return nullptr;
    children.Send(KES::MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr);
    lastEvent = gui->root->DispatchMouseMove();
    // The window and its gui keep the same last event.
    gui->lastEvent = lastEvent;
    // The volume follows the runner while it is dragged.
    if (lastEvent && lastEvent->code != 0) {
        if (lastEvent->id == ID_SOUND) ApplyControl(SOUND);
        if (lastEvent->id == ID_MUSIC) ApplyControl(MUSIC);
    }
    return nullptr;  // the windows below still see the move
}

void gcWindow_Options::OnClick(int id) {
    switch (id) {
        case ID_OK:
            // The edits are already in force by now; this only has the profiles saved.
            if (gcGame* game = gcApplication::Instance().Game()) game->SavePlayers();
            if (manager) manager->HideWindow(_name, false);
            break;
        case ID_CANCEL:
            Cancel();
            if (manager) manager->HideWindow(_name, false);
            break;
        // Leaving for the help screens keeps the edits in force: neither SavePlayers nor Cancel
        // runs here.
        case ID_HELP:
            if (manager) {
                manager->HideWindow(_name, false);
                manager->ShowWindow("Help", false);
            }
            break;
        case ID_CREDITS:
            if (manager)
                if (KCWindow* credits = manager->ShowWindow("Credits", false))
                    credits->onClickClosure = Closure<void(int)>(manager, &gcWindow_Options::CloseCredits);
            break;
        case ID_FULLSCREEN: ApplyControl(FULLSCREEN); break;
        case ID_CURSOR: ApplyControl(CURSOR); break;
        case ID_MUSIC: ApplyControl(MUSIC); break;
        case ID_SOUND: ApplyControl(SOUND); break;
        default: break;
    }
}

// Gets the window manager as its object, so it does not touch the options window, which stays open
// beneath the credits.
void gcWindow_Options::CloseCredits(void* manager, int id) {
    if (id == 1) static_cast<KCWindowManager*>(manager)->HideWindow("Credits", false);
}

void gcWindow_Options::Cancel() {
    gcPlayer* edited = LivePlayer();
    if (edited == nullptr || savedSettings == nullptr) return;
    KCPropertyMap& config = gcApplication::Instance().Config();
    const bool desktop = IsDesktop();
    // The differences are taken before anything is restored, since afterwards each comparison
    // would come out equal. If music was 0.5 at the show and was dragged to 0.8, it returns to 0.5
    // and only the music event is posted.
    const bool cursorChanged = desktop && edited->gameCursor != savedSettings->gameCursor;
    const bool fullscreenChanged = desktop && (config.GetConst("fullscreen").GetInt() != 0) != savedFullscreen;
    const bool musicChanged = edited->musicVolume != savedSettings->musicVolume;
    const bool soundChanged = edited->soundVolume != savedSettings->soundVolume;
    if (desktop) {
        edited->gameCursor = savedSettings->gameCursor;
        config.SetBool("fullscreen", savedFullscreen);
    }
    edited->musicVolume = savedSettings->musicVolume;
    edited->soundVolume = savedSettings->soundVolume;
    // The restored values must also be the ones in force: volumes, cursor and screen mode.
    if (soundChanged) Post(EV_SOUNDS_VOLUME_CHANGED);
    // Posted after all values are back, so a handler that reads the profile or the configuration
    // finds the restored settings.
    if (musicChanged) Post(EV_MUSIC_VOLUME_CHANGED);
    if (cursorChanged) Post(EV_CURSOR_CHANGED);
    if (fullscreenChanged) Post(EV_FULLSCREEN_CHANGED);
}
