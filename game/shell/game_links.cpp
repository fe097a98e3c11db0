#include "game/shell/game_links.h"

#include "engine/gui/window.h"
#include "game/shell/window_ingame.h"

// Until the tutorial controller and these windows have their classes, a level of a tutorial pack
// runs without step cards and awards show no pop-up.

void gcBuildTutorials(KCPackStore& /*packs*/, KCWindowManager& /*windows*/, const std::string& /*postfix*/) {}

void gcShowTutorialStep(const std::string& /*levelName*/, int /*step*/) {}

void gcShowFirstTutorialStep() {}

void gcShowNextTutorialStep() {}

void gcCloseTutorialStep() {}

bool gcAddTrophyToShow(KCWindow* /*window*/, KES::G_TROPHY* /*trophy*/) {
    return false;
}

void gcAddOfferProvider(KCWindow* /*window*/, KEAdProvider /*provider*/) {}

bool gcSetupFinishWindow(KCWindow* window, const gsGameplay_Result& result) {
    auto* finish = dynamic_cast<gcWindow_GameFinish*>(window);
    if (!finish) return false;
    finish->Setup(&result);
    return true;
}
