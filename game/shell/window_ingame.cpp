/*
 * Runs the three windows that frame a level and carries their buttons' effects back to it. The
 * start card and the pause menu pause the level as they open; Setup fills the result card
 * beforehand, and its stars play once it has shown. Questions are answered through static
 * functions that get their window back as self. Ways out to another screen go through a fade: the
 * covered function hides the window, opens the next screen and ends with gcEndFade, and it is
 * called directly when the fade cannot start.
 */
#include "game/shell/window_ingame.h"

#include "engine/core/app.h"
#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/core/string_utils.h"
#include "engine/gui/bots.h"
#include "engine/gui/button.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/level.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

// These objects exist for their constructors alone, which pair a window type name with the
// function that makes the window.
const KSWindowRegistration g_startRegistration("TWindow_GameStart", &gcWindow_GameStart::Create);
const KSWindowRegistration g_menuRegistration("TWindow_GameMenu", &gcWindow_GameMenu::Create);
const KSWindowRegistration g_finishRegistration("TWindow_GameFinish", &gcWindow_GameFinish::Create);

constexpr std::size_t kTitleCapacity = 512;

void Command(const char* command) {
    // Without a game object the command is dropped silently.
    if (gcGame* game = gcTheGame()) game->ProcessCommand(command);
}

// The title label's text as loaded is a format with the level number.
void FillTitle(KCWindow* window, int id, std::wstring& format) {
    KES::KC_GUI_WLABEL* label = gcFindLabel(window, id);
    if (label == nullptr) return;
    // Kept from the first fill because SetText overwrites it: once "Level %u" has become "Level 7"
    // the label no longer holds a place for the next number.
    if (format.empty()) format = label->text;
    label->SetText(KES::FormatWideString(kTitleCapacity, format.c_str(), gcCurrentLevelNumber()));
}

// A level that has ended (won or lost) must not be paused, resumed or restarted from the menu.
bool LevelFinishing() {
    // Also true when there is no game object or no level is running, so the pause menu closes
    // itself in those cases too.
    return !gcLevelInPlay();
}

void PlayStarSound(const char* name) {
    gcPlaySound(name);
}

// Leaves a level for its pack's level list while the fade covers the screen.
void ShowLevelList() {
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    // Both are checked before anything changes, so the screens are not left half switched.
    if (game == nullptr || windows == nullptr) return;
    game->HideOtherMenuPages("Levels");
    game->EnterMenus();
    windows->ShowWindow("Level_Title", true);
    windows->ShowWindow("Levels", true);
}

}  // namespace

// --- start card ---

KCWindow* gcWindow_GameStart::Create() {
    return new gcWindow_GameStart();
}

// The remainder keeps the index within the tips: a random number of 17 with 5 tips gives 2.
int gcWindow_GameStart::ChooseTip(std::uint32_t random, std::size_t count) {
    if (count == 0) return -1;
    if (count == 1) return 0;
    return static_cast<int>(random % count);
}

void gcWindow_GameStart::OnLoadSettings(pugi::xml_node node) {
    tips.LoadXml(node);
}

void gcWindow_GameStart::OnShowBegin() {
    // The level stands still behind the card until OnHidden resumes it.
    Command("gameplay::pause");
    FillTitle(this, ID_TITLE, titleFormat);
    // The shared random seed is restarted from the clock at each show, or from 0 when there is no
    // clock.
    KES::RandomSeed() = KES::g_Clock ? KES::g_Clock->currentTime : 0u;
    const std::size_t count = tips.GetEntries().size();
    // With one tip or none the choice does not depend on chance, so the seed is not stepped.
    const std::uint32_t random = count > 1 ? KES::StepRandomSeed() : 0u;
    const int index = ChooseTip(random, count);
    if (index < 0) return;  // no tips: the label keeps what it shows
    // The index written as decimal text is the key, so the tips must be numbered from 0 without
    // gaps.
    const std::string key = tips.GetConst(KES::ToString(index)).GetString();
    gcSetLabelText(this, ID_TIP, gcLocalized(key));
}

// Resuming here and not in OnClick keeps the level paused through the hide animation, however the
// card was closed. The first tutorial step follows once play is on again.
void gcWindow_GameStart::OnHidden() {
    gcGame* game = gcTheGame();
    if (game == nullptr) return;
    game->ProcessCommand("gameplay::resume");
    game->ShowFirstTutorialStep();
}

void gcWindow_GameStart::OnClick(int id) {
    if (id == ID_START) Hide(false);
}

// --- pause menu ---

KCWindow* gcWindow_GameMenu::Create() {
    return new gcWindow_GameMenu();
}

void gcWindow_GameMenu::OnShowBegin() {
    // An ended level gets no pause command; the flag makes the next OnUpdate take the menu away.
    m_leaveAtOnce = LevelFinishing();
    if (!m_leaveAtOnce) Command("gameplay::pause");
}

void gcWindow_GameMenu::OnUpdate() {
    if (!m_leaveAtOnce) return;
    // Cleared first so that the hide happens once. It waits for an update because OnShowBegin runs
    // while the show is still under way.
    m_leaveAtOnce = false;
    Hide(true);
}

void gcWindow_GameMenu::OnShowStarted() {
    auto* restart = dynamic_cast<KES::KC_GUI_BUTTON5*>(gcFindWidget(this, ID_RESTART));
    if (restart == nullptr) return;
    const gcPlayer* player = gcCurrentPlayer();
    const bool noHearts = player != nullptr && player->health.count < 1;
    // Restart is blocked only for a profile with no hearts in a pack that is not the tutorial.
    // With 0 hearts it stays enabled in the tutorial pack, and it is enabled when there is no
    // profile at all.
    const bool enable = !(noHearts && !gcCurrentPackIsTutorial());
    restart->SetEnabled(enable);
    // Only for an enabled button, so the state of a disabled one is not overwritten.
    if (enable) restart->SetState(KES::KC_GUI_BUTTON5::NORMAL);
}

void gcWindow_GameMenu::OnClick(int id) {
    KCWindowManager* windows = gcWindows();
    if (windows == nullptr) return;
    const bool tutorial = gcCurrentPackIsTutorial();
    switch (id) {
        case ID_RESUME:
            // Play resumes as soon as the hide is asked for, unlike the start card, which waits
            // until it is hidden.
            Hide(false);
            Command("gameplay::resume");
            break;
        case ID_RESTART:
            // The menu stays open beneath the question, so answering no simply returns to it with
            // the level still paused.
            gcAskYesNo(tutorial ? "Confirm_Restart_Level_Tutor" : "Confirm_Restart_Level", this,
                       &gcWindow_GameMenu::OnRestartAnswer);
            break;
        case ID_LEAVE:
            AskLeave(this, &gcWindow_GameMenu::OnLeaveAnswer);
            break;
        case ID_OPTIONS:
            // Options and shop open without hiding the menu or resuming the level.
            windows->ShowWindow("Options", false);
            break;
        case ID_SHOP:
            windows->ShowWindow("Shop", false);
            break;
        default:
            break;
    }
}

void gcWindow_GameMenu::OnRestartAnswer(void* self, bool yes) {
    if (!yes) return;
    gcGame* game = gcTheGame();
    if (game == nullptr) return;
    // The heart is paid only once a game object is known to exist, and before the level starts
    // over.
    game->LoseHeart();
    game->ProcessCommand("gameplay::restart");
    static_cast<gcWindow_GameMenu*>(self)->Hide(false);
}

void gcWindow_GameMenu::AskLeave(void* object, void (*answer)(void*, bool)) {
    gcAskYesNo(gcCurrentPackIsTutorial() ? "Confirm_Close_Lvl_Tutor" : "Confirm_Close_Lvl", object, answer);
}

// The heart goes before the fade starts, so it is paid on both paths below. The object must
// outlive the fade, since covered gets it back only when the screen is covered.
void gcWindow_GameMenu::Leave(void* object, void (*covered)(void*)) {
    gcGame* game = gcTheGame();
    if (game == nullptr) return;
    game->LoseHeart();
    if (!gcStartFade(object, covered)) {
        covered(object);
        return;
    }
    // Reached only when the fade has started, so the ad is not asked for when covered ran
    // directly.
    if (gcEditionInt("free") != 0) game->ShowAd("from_game_to_menu");
}

void gcWindow_GameMenu::OnLeaveAnswer(void* self, bool yes) {
    if (yes) Leave(self, &gcWindow_GameMenu::OnLeaveCovered);
}

void gcWindow_GameMenu::OnLeaveCovered(void* self) {
    // Gone before the fade uncovers the level list.
    static_cast<gcWindow_GameMenu*>(self)->Hide(true);
    ShowLevelList();
    // Last, so that the level list is already up when the cover goes.
    gcEndFade();
}

// --- result card ---

KCWindow* gcWindow_GameFinish::Create() {
    return new gcWindow_GameFinish();
}

int gcWindow_GameFinish::StarsFor(int errors) {
    // An error count of 0 gives 3 stars, 1 gives 2, and 4 gives 1. The result stays within 1 to 3,
    // so Setup can use it minus one as an index.
    return errors <= 0 ? 3 : (errors == 1 ? 2 : 1);
}

void gcWindow_GameFinish::OnLoadSettings(pugi::xml_node node) {
    settings.LoadXml(node);
    // Emptied first so that loading again does not pile up images. A star without its setting or
    // its image goes in as null, which keeps each image at the index of its sound.
    starImages.clear();
    for (const char* key : {"star_one", "star_two", "star_three"}) {
        KES::KC_GUI_IMAGE* image =
            settings.Has(key) ? gcFindImage(this, settings.GetConst(key).GetInt()) : nullptr;
        starImages.push_back(image);
    }
    starSounds[0] = Closure<void()>(nullptr, [](void*) { PlayStarSound("star_one"); });
    starSounds[1] = Closure<void()>(nullptr, [](void*) { PlayStarSound("star_two"); });
    starSounds[2] = Closure<void()>(nullptr, [](void*) { PlayStarSound("star_three"); });
    for (const KES::KC_GUI_IMAGE* image : starImages)
        if (image == nullptr) {
            // All or nothing: one missing star empties the list. Later loops can then use the
            // images without a null check, and a card without the full set plays no star
            // animation.
            starImages.clear();
            break;
        }
}

void gcWindow_GameFinish::Draw() {
    constexpr float kCaptionGap = 12.0f;
    for (const int id : {ID_TIME, ID_HINTS, ID_ERRORS, ID_MONEY_EARNED, ID_BEST_TIME, ID_MONEY}) {
        // For the time, id 4, the caption is the label with id 24. A card that lacks either label
        // skips that row.
        const KES::KC_GUI_WLABEL* caption = gcFindLabel(this, id + CAPTION_OFFSET);
        KES::KC_GUI_WLABEL* number = gcFindLabel(this, id);
        if (caption != nullptr && number != nullptr) gcFitBesideCaption(*caption, *number, kCaptionGap);
    }
    // The base draws last, so the widths set above already count in this frame.
    KCWindow::Draw();
}

// Called from Setup and again at the start of the show, because the profile's money may have
// changed between the two.
void gcWindow_GameFinish::SetMoneyLabels() {
    if (result != nullptr) gcSetLabelText(this, ID_MONEY_EARNED, KES::ToWString(result->moneyEarned));
    if (const gcPlayer* player = gcCurrentPlayer())
        gcSetLabelText(this, ID_MONEY, KES::ToWide(player->statistics.GetConst("money").GetString()));
}

void gcWindow_GameFinish::Setup(const gsGameplay_Result* levelResult) {
    // Only the pointer is kept, and OnShowBegin and OnShown read through it later, so the result
    // must live until the card has shown.
    result = levelResult;
    if (result != nullptr) {
        gcSetLabelText(this, ID_HINTS, KES::ToWString(result->hintsUsed));
        gcSetLabelText(this, ID_ERRORS, KES::ToWString(result->errorsMade));
        gcSetLabelText(this, ID_TIME, KES::FormatTime(result->levelTime));
    }
    SetMoneyLabels();
    gcGameData* data = gcData();
    const KCPack* pack = data ? data->packs.CurrentPack() : nullptr;
    if (pack != nullptr && pack->currentLevel != nullptr) {
        float best = pack->currentLevel->GetProperty("time").GetFloat();
        // A level never won before has no best time yet; this play is then the best one.
        if (result != nullptr && (best >= KCLevel::NO_TIME || result->levelTime < best))
            best = result->levelTime;
        // Only the label gets the better time: with 95 stored and 80 played it shows 80, while the
        // level's own "time" is not written here.
        gcSetLabelText(this, ID_BEST_TIME, KES::FormatTime(best));
    }
    FillTitle(this, ID_TITLE, titleFormat);
    // Stars of an earlier result are hidden now; AnimateStar brings back the ones earned this
    // time.
    for (KES::KC_GUI_IMAGE* image : starImages) image->SetVisible(false);
    const char* resultKeys[] = {"star_image_1", "star_image_2", "star_image_3"};
    for (const char* key : resultKeys)
        if (settings.Has(key)) gcSetWidgetVisible(this, settings.GetConst(key).GetInt(), false);
    // Without a result the card counts 0 errors and so shows 3 stars. With one error the stars are
    // 2 and "star_image_2" is the picture shown; all three were hidden above, as the card can be
    // filled more than once.
    const int stars = StarsFor(result ? result->errorsMade : 0);
    if (settings.Has(resultKeys[stars - 1]))
        gcSetWidgetVisible(this, settings.GetConst(resultKeys[stars - 1]).GetInt(), true);
}

void gcWindow_GameFinish::OnShowBegin() {
    gcGame* game = gcTheGame();
    if (game != nullptr) {
        game->ShowAd("finish_window");
        game->ProcessCommand("gameplay::pause");
    }
    // Bots left from an earlier show would otherwise move the same stars alongside the new ones.
    showBots.DeleteAll();
    SetMoneyLabels();
}

void gcWindow_GameFinish::OnShown() {
    const int stars = StarsFor(result ? result->errorsMade : 0);
    const float starTime = settings.GetConst("star_time").GetFloat();
    float delay = 0.0f;
    // Each star starts one "star_time" after the one before: with 0.5 the delays are 0, 0.5 and 1.
    // The size check ends the loop at once when the list was emptied at loading.
    for (int i = 0; i < stars && i < static_cast<int>(starImages.size()); ++i) {
        gcShowStarHalf(starImages[i], true);
        AnimateStar(starImages[i], starSounds[i], delay);
        delay += starTime;
    }
}

void gcWindow_GameFinish::AnimateStar(KES::KC_GUI_IMAGE* image, Closure<void()> sound, float delay) {
    KES::KS_TRANSFORM3* transform = image->transform;
    auto* blob = new KCBot_Blob(transform, settings.GetConst("star_time").GetFloat(),
                                settings.GetConst("star_frequency").GetFloat(),
                                settings.GetConst("star_amplitude").GetFloat(),
                                settings.GetConst("star_decay").GetFloat(), 1.0f, 1.0f, false, delay);
    // Starts the wobble from full size, whatever scale an interrupted earlier animation left.
    transform->scale = {1.0f, 1.0f, 1.0f};
    blob->startCallback = sound;
    showBots.objects.push_back(blob);
    // Invisible and fully transparent until the second bot shows it after the same delay, so the
    // star appears as its wobble and sound begin.
    image->SetVisible(false);
    image->SetAlpha(0.0f);
    showBots.objects.push_back(new KCBot_GuiShow(image, 0.0f, delay));
}

void gcWindow_GameFinish::OnClick(int id) {
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    gcGameData* data = gcData();
    if (game == nullptr || windows == nullptr || data == nullptr) return;
    KCPack* pack = data->packs.CurrentPack();
    switch (id) {
        case ID_NEXT: {
            if (pack == nullptr) return;
            // Level numbers count from 1 and LevelAt from 0, so the current number is the index of
            // the next level: number 3 leads to LevelAt(3), the fourth. In a pack of 10, number 10
            // has no next level and leaves by the last-level path.
            const unsigned number = gcCurrentLevelNumber();
            if (number >= pack->LevelCount()) {
                if (!gcStartFade(this, &gcWindow_GameFinish::OnLastLevelCovered)) OnLastLevelCovered(this);
                return;
            }
            const std::string next = pack->LevelAt(number).GetProperty("name").GetString();
            game->StartLevel(next);
            Hide(false);
            break;
        }
        case ID_REPLAY:
            gcAskYesNo("Confirm_Restart_In_Finish", this, &gcWindow_GameFinish::OnReplayAnswer);
            break;
        case ID_LEVELS:
            if (!gcStartFade(this, &gcWindow_GameFinish::OnLevelsCovered)) OnLevelsCovered(this);
            break;
        default:
            break;
    }
}

// Unlike the pause menu's restart, this one does not call LoseHeart.
void gcWindow_GameFinish::OnReplayAnswer(void* self, bool yes) {
    if (!yes) return;
    Command("gameplay::restart");
    static_cast<gcWindow_GameFinish*>(self)->Hide(false);
}

void gcWindow_GameFinish::OnLastLevelCovered(void* self) {
    static_cast<gcWindow_GameFinish*>(self)->Hide(true);
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    if (game != nullptr && windows != nullptr) {
        // The tutorial pack returns to its own page; any other pack goes to the pack list.
        if (gcCurrentPackIsTutorial()) {
            game->HideOtherMenuPages("Tutorial");
            game->EnterMenus();
            windows->ShowWindow("Tutorial", false);
        } else {
            game->ShowPackList();
        }
    }
    // Outside the check above, so the fade is taken away even when no screen could be opened.
    gcEndFade();
}

void gcWindow_GameFinish::OnLevelsCovered(void* self) {
    static_cast<gcWindow_GameFinish*>(self)->Hide(true);
    ShowLevelList();
    gcEndFade();
}
