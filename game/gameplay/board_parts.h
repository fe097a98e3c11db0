#pragma once
// What the board draws and runs beside its cells: the two clue-number panels, loaded from the
// numbers document at every level load, and its timed actions.
#include <string>

#include <pugixml.hpp>

#include "game/gameplay/board_effects.h"
#include "game/gameplay/numbers.h"

class KCFontLibrary;

class gcBoardParts : public gcBoardEffects {
public:
    gcNumbers left{1};
    gcNumbers up{0};

    // The numbers document's resource id (the edition gameplay setting "numbers") and the fonts the
    // panels look theirs up in; either may be empty or null in tests.
    gcBoardParts(std::string numbersId, const KCFontLibrary* fonts);

    // Reads the document (a missing or broken one is the fatal load error "gameplay.numbers").
    bool LoadNumbers(gcProcess& board) override;
    // Both panels from the document's root, with the level's geometry, placed at the board origin.
    bool LoadPanels(pugi::xml_node root, const gsProcess_Settings& settings);
    void LayoutNumbers(gcProcess& board) override;
    void UpdateNumbers() override;
    void DrawNumbers() override;
    void AcquireNumbers() override;
    void ReleaseNumbers() override;

private:
    std::string m_numbersId;
    const KCFontLibrary* m_fonts;
};
