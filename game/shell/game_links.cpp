/*
 * Forwards calls from the game object to the tutorial controller and to window classes that it
 * knows only as plain windows. The tutorial calls go to the one gcTutorialManager instance. The
 * window calls test the real type with dynamic_cast, so a null pointer or a window of another type
 * does nothing or gives false.
 */
#include "game/shell/game_links.h"

#include "engine/gui/window.h"
#include "game/data/application.h"
#include "game/shell/tutorial.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_shop.h"
#include "game/shell/window_trophy.h"

void gcBuildTutorials(KCPackStore& packs, KCWindowManager& windows, const std::string& postfix) {
    gcTutorialManager::Instance().Build(packs, windows, postfix);
}

// A negative step means no step, and it is dropped before the cast to unsigned could turn it into
// a huge index.
void gcShowTutorialStep(const std::string& levelName, int step) {
    if (step >= 0) gcTutorialManager::Instance().ShowStep(levelName, static_cast<unsigned>(step));
}

void gcShowFirstTutorialStep() {
    gcTutorialManager& tutorial = gcTutorialManager::Instance();
    if (!tutorial.CurrentLevel().empty()) {
        tutorial.ShowFirstStep();
        return;
    }
    // A restart after the level was closed: the level the pack store holds.
    const gcGameData* data = gcApplication::Instance().GameData();
    const KCPack* pack = data ? data->packs.CurrentPack() : nullptr;
    // Outside a tutorial pack, or with no level chosen, no step is shown.
    if (pack != nullptr && pack->type == KEPack::TUTORIAL && pack->currentLevel != nullptr)
        tutorial.ShowStep(pack->currentLevel->properties.GetConst("name").GetString(), 0);
}

void gcShowNextTutorialStep() {
    gcTutorialManager::Instance().ShowNextStep();
}

void gcCloseTutorialStep() {
    gcTutorialManager::Instance().CloseLevel();
}

bool gcIsTrophyPopup(const KCWindow* window) {
    return dynamic_cast<const gcWindow_TrophyGet*>(window) != nullptr;
}

bool gcAddTrophyToShow(KCWindow* window, KES::G_TROPHY* trophy) {
    auto* popup = dynamic_cast<gcWindow_TrophyGet*>(window);
    if (!popup) return false;
    popup->AddTrophy(trophy);
    return true;
}

void gcAddOfferProvider(KCWindow* window, KEAdProvider provider) {
    if (auto* offerwall = dynamic_cast<gcWindow_Offerwall*>(window)) offerwall->AddProvider(provider);
}

bool gcSetupFinishWindow(KCWindow* window, const gsGameplay_Result& result) {
    auto* finish = dynamic_cast<gcWindow_GameFinish*>(window);
    if (!finish) return false;
    // The result goes on by address, from a reference that the caller holds.
    finish->Setup(&result);
    return true;
}
