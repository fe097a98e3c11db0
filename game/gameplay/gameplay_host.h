#pragma once
// What the level screen and its controls need from the parts of the game around them: the game
// object (players, packs, windows, sounds, trophies) and the board with its panel. The shell and
// the board fill these in; tests give small fakes.
#include <deque>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "engine/core/events.h"

namespace KES {
class KC_LOCALIZATION;
}

class gcElement;  // a board cell, owned by the board
class gcPlayer;
class KCPackStore;
struct gsGameplay_Result;

// The game object's side.
class gcGameplayHost {
public:
    virtual ~gcGameplayHost() = default;

    virtual gcPlayer* CurrentPlayer() = 0;
    virtual KCPackStore* PackStore() = 0;
    // The string table of the game's language: the texts of the level screen's documents.
    virtual const KES::KC_LOCALIZATION* Strings() = 0;
    // An integer of the chosen edition row ("pack_logic_stars").
    virtual int EditionInt(const std::string& key) = 0;
    // Loads the level file with that resource id; false when it is missing or broken.
    virtual bool LoadLevelDocument(const std::string& path, pugi::xml_document& document) = 0;

    // "sounds" group.
    virtual void PlaySound(const std::string& name) = 0;
    // Playing time of a sound of the "sounds" group, 0 when unknown.
    virtual float SoundLength(const std::string& name) = 0;
    // While lowered the music plays at WIN_MUSIC_VOLUME at most; the host keeps it silent all the
    // same while the game is inactive.
    virtual void LowerMusic(bool lowered) = 0;

    virtual void LoseHeart() = 0;
    virtual void SavePlayers() = 0;
    // Tells the trophy list the new "hint_use" count; awards the trophy when it unlocks.
    virtual void UpdateHintTrophy(unsigned hintUseCount) = 0;
    // The trophies a won level earns, checked and paid at the win so that its save holds them; their
    // cards wait for ShowTrophyCards. The caller saves.
    virtual void CheckLevelTrophies() = 0;
    // Queues the cards of the trophies the won level earned.
    virtual void ShowTrophyCards() = 0;

    // The finish window of the pack kind: filled (not shown) / queued for showing. False when the
    // window manager does not hold it.
    virtual bool SetupFinishWindow(bool tutorial, const gsGameplay_Result& result) = 0;
    virtual void QueueFinishWindow(bool tutorial) = 0;

    // "Confirm_SecondChance" as a three-way confirmation shown after 2 s, with its answer (1, -1, 0)
    // and shown closures; false when it is missing or no confirmation window.
    virtual bool ShowSecondChance(Closure<void(int)> answer, Closure<void()> shown) = 0;
    // A yes/no confirmation window shown after 2 s.
    virtual void ShowConfirm(const std::string& window, Closure<void(bool)> answer,
                             Closure<void()> shown) = 0;
    // "Fade_Transition" with its shown closure.
    virtual void ShowFade(Closure<void()> shown) = 0;
    // Back to the level list: the menu pages "Level_Title" and "Levels" at once, the fade hidden.
    virtual void LeaveToLevels() = 0;
    // A window by name; onClose, when given, is the window's close callback.
    virtual void ShowWindow(const std::string& window, std::function<void()> onClose) = 0;
    virtual void HideWindow(const std::string& window) = 0;
    // A tip, shown as ShowWindow shows a window; it leaves on its own a few seconds after it has
    // shown, and at once when a modal window opens above it.
    virtual void ShowTip(const std::string& window, std::function<void()> onClose) = 0;

    // The tutorial controller: the first step of its tutorial / the step after the current one /
    // forget its step window.
    virtual void ShowFirstTutorialStep() = 0;
    virtual void ShowNextTutorialStep() = 0;
    virtual void CloseTutorialStep() = 0;
};

// The board and the panel around it.
class gcGameplayBoard {
public:
    virtual ~gcGameplayBoard() = default;

    // The level file's "settings" and "gElements" and the panel's document; false on any failure.
    virtual bool Load(const pugi::xml_node& level) = 0;
    virtual void Clear() = 0;
    // Board and panel together: the panel's error display runs in Update; Draw puts the panel's
    // lower parts beneath the board and its frame, errors and money above it.
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual void AcquireGraphics() = 0;
    virtual void ReleaseGraphics() = 0;
    // The effects document's parts that belong to the board: named animations, the selected-count
    // text style, the board properties and the bonus coin.
    virtual void LoadEffects(const pugi::xml_node& effects) = 0;

    // Opened picture cells over all picture cells.
    virtual float GetCompletion() const = 0;
    // A random picture cell neither opened, blocked nor busy opening; null when none.
    virtual gcElement* PickHintElement() = 0;
    // Opens the cell with the square tool through an open command; false when it refuses.
    virtual bool OpenElement(gcElement* cell) = 0;
    virtual bool ResetSelection(bool silent) = 0;
    virtual void OnMouseDown(int tool) = 0;
    virtual void OnMouseMove(int tool) = 0;
    virtual bool IsPointOverBoard(float x, float y) const = 0;

    virtual bool IsPictureCell(const gcElement* cell) const = 0;
    virtual bool IsBonusCell(const gcElement* cell) const = 0;
    // Opened with the tool of its own kind.
    virtual bool IsOpenedRight(const gcElement* cell) const = 0;
    virtual void CellCentre(const gcElement* cell, float& x, float& y) const = 0;

    // The closing sweep of a won level over the picture cells.
    virtual void StartWinEffect() = 0;
    // The error colour flashing over a cell opened with the wrong tool.
    virtual void FlashWrongCell(gcElement* cell) = 0;
    // The board's "end_level_time" property.
    virtual float EndLevelTime() const = 0;

    // The panel: error display (allowed errors, reset to none shown) and money counter.
    virtual void SetErrorsAllowed(int errors) = 0;
    virtual void ResetErrorDisplay() = 0;
    virtual void AddMoney(int money) = 0;

    // "process::..." and "ambient::..." tokens.
    virtual void OnBoardMessage(std::deque<std::string>& tokens) = 0;
    virtual void OnPanelMessage(std::deque<std::string>& tokens) = 0;
};

// The panel around the board as the level board uses it; the panel's own code fills it in.
class gcGameplayPanel {
public:
    virtual ~gcGameplayPanel() = default;

    // The panel's part of a level start; false fails the start.
    virtual bool Load() = 0;
    virtual void Update() = 0;
    // Block pictures and clue strips go beneath the board, the frame, errors and money above it.
    virtual void DrawBeneath() = 0;
    virtual void DrawAbove() = 0;
    virtual void AcquireGraphics() = 0;
    virtual void ReleaseGraphics() = 0;
    virtual void SetErrorsAllowed(int errors) = 0;
    virtual void ResetErrorDisplay() = 0;
    virtual void AddMoney(int money) = 0;
    virtual void OnMessage(std::deque<std::string>& tokens) = 0;
};
