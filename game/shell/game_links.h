#pragma once
// The game object's calls into windows and the tutorial controller that have classes of their own.
#include <string>

#include "game/data/ads.h"

class KCWindow;
class KCPackStore;
class KCWindowManager;
struct gsGameplay_Result;
namespace KES {
class G_TROPHY;
}

// Makes the tutorial controller over the packs and windows and builds its step lists.
void gcBuildTutorials(KCPackStore& packs, KCWindowManager& windows, const std::string& postfix);
// Step `step` of the level's tutorial.
void gcShowTutorialStep(const std::string& levelName, int step);
void gcShowFirstTutorialStep();
void gcShowNextTutorialStep();
void gcCloseTutorialStep();

bool gcIsTrophyPopup(const KCWindow* window);
// False when the window is not a trophy pop-up.
bool gcAddTrophyToShow(KCWindow* window, KES::G_TROPHY* trophy);
// Nothing when the window is not the offer wall.
void gcAddOfferProvider(KCWindow* window, KEAdProvider provider);
// False when the window is not a finish window.
bool gcSetupFinishWindow(KCWindow* window, const gsGameplay_Result& result);
