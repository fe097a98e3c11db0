/*
 * Lets tests play a level without windows, sound or files and then look at what the screen did. A
 * test changes cells through the board, whose events travel over the shared dispatcher, or sets
 * keys and runs frames; the screen's requests end up as counters, lists and stored callbacks in
 * the two fakes. Callbacks are kept instead of run, so a test decides when a window has appeared
 * or been answered by calling them itself. Fields such as levelLoads and secondChanceWindow must
 * be set before the step they are to influence.
 */
#pragma once
// A level screen over a small fake board and a fake game object: the board keeps real cells and
// runs open commands by raising the same events as the board's open command; the game object
// records what the rules ask of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/events.h"
#include "engine/platform/input.h"
#include "engine/platform/localization.h"
#include "game/data/game_player.h"
#include "game/data/level.h"
#include "game/data/pack.h"
#include "game/data/pack_store.h"
#include "game/gameplay/element.h"
#include "game/gameplay/gameplay.h"

namespace kes_test {

// Public fields serve both as settings for the answers given to the screen and as records of its
// requests. The player and packs are real objects, so changes the screen makes to them can be read
// back directly.
class FakeLevelHost : public gcGameplayHost {
public:
    gcPlayer player;
    bool hasPlayer = true;
    KCPackStore packs;
    KES::KC_LOCALIZATION strings;
    int packLogicStars = 0;
    bool levelLoads = true;
    std::string levelXml = "<level><settings/><gElements/></level>";
    bool secondChanceWindow = false;
    std::vector<std::string> sounds;
    std::vector<std::string> calls;  // every other request, in order
    std::vector<bool> musicLowered;
    Closure<void(int)> secondChanceAnswer;
    Closure<void(bool)> confirmAnswer;
    // Shared by the second chance and confirm windows, so it belongs to whichever was shown last.
    Closure<void()> shownClosure;
    Closure<void()> fadeShown;
    std::function<void()> feedbackClose;
    gsGameplay_Result finishResult;
    unsigned hintTrophyCount = 0;

    gcPlayer* CurrentPlayer() override { return hasPlayer ? &player : nullptr; }
    KCPackStore* PackStore() override { return &packs; }
    const KES::KC_LOCALIZATION* Strings() override { return &strings; }
    int EditionInt(const std::string& key) override { return key == "pack_logic_stars" ? packLogicStars : 0; }
    bool LoadLevelDocument(const std::string& path, pugi::xml_document& document) override {
        // Recorded before the failure check, so a refused load still appears in the calls. The
        // result follows levelLoads alone, not whether the text parsed.
        calls.push_back("load " + path);
        if (!levelLoads) return false;
        document.load_string(levelXml.c_str());
        return true;
    }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    float SoundLength(const std::string& name) override { return name == "levelwin" ? 2.0f : 0.0f; }
    void LowerMusic(bool lowered) override { musicLowered.push_back(lowered); }
    void LoseHeart() override {
        calls.push_back("lose_heart");
        // The heart is really taken as well as recorded, so later reads of the player's health see
        // the loss.
        player.health.LoseHeart();
    }
    void SavePlayers() override { calls.push_back("save"); }
    void UpdateHintTrophy(unsigned count) override { hintTrophyCount = count; }
    void CheckLevelTrophies() override { calls.push_back("check_trophies"); }
    void ShowTrophyCards() override { calls.push_back("show_trophy_cards"); }
    bool SetupFinishWindow(bool tutorial, const gsGameplay_Result& result) override {
        calls.push_back(tutorial ? "setup Tutorial_Finish" : "setup GP_Finish");
        finishResult = result;
        return true;
    }
    void QueueFinishWindow(bool tutorial) override {
        calls.push_back(tutorial ? "queue Tutorial_Finish" : "queue GP_Finish");
    }
    bool ShowSecondChance(Closure<void(int)> answer, Closure<void()> shown) override {
        // A refusal leaves no trace: nothing is recorded and the closures from an earlier window
        // stay in place.
        if (!secondChanceWindow) return false;
        calls.push_back("show Confirm_SecondChance");
        secondChanceAnswer = answer;
        shownClosure = shown;
        return true;
    }
    void ShowConfirm(const std::string& window, Closure<void(bool)> answer, Closure<void()> shown) override {
        calls.push_back("show " + window);
        confirmAnswer = answer;
        shownClosure = shown;
    }
    void ShowFade(Closure<void()> shown) override {
        calls.push_back("show Fade_Transition");
        fadeShown = shown;
    }
    void LeaveToLevels() override { calls.push_back("levels"); }
    void ShowWindow(const std::string& window, std::function<void()> onClose) override {
        calls.push_back("show " + window);
        // A window shown without a close callback leaves the previous one stored, so feedbackClose
        // may belong to an earlier window.
        if (onClose) feedbackClose = onClose;
    }
    void HideWindow(const std::string& window) override { calls.push_back("hide " + window); }
    void ShowTip(const std::string& window, std::function<void()> onClose) override {
        // Tips are recorded exactly like windows, as "show " plus the name, and share
        // feedbackClose.
        ShowWindow(window, std::move(onClose));
    }
    void ShowFirstTutorialStep() override { calls.push_back("tutorial first"); }
    void ShowNextTutorialStep() override { calls.push_back("tutorial next"); }
    void CloseTutorialStep() override { calls.push_back("tutorial close"); }

    bool Called(const std::string& call) const {
        // Matches the whole entry, for example "show Fade_Transition", and tells neither how often
        // nor in what order it was made.
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// Cells in row order on a grid; picture cells are those marked '#' in the rows given.
class FakeBoard : public gcGameplayBoard {
public:
    std::vector<std::unique_ptr<gcElement>> cells;
    KES::gDispatcher* dispatcher = nullptr;
    bool loads = true;
    int clears = 0;
    // -1 means that SetErrorsAllowed has not been called yet, which keeps it distinct from a level
    // allowing 0 errors.
    int errorsAllowedShown = -1;
    int errorDisplayResets = 0;
    int moneyShown = 0;
    int selectionResets = 0;
    int winEffects = 0;
    std::vector<gcElement*> flashedCells;
    std::vector<int> pressTools;
    std::vector<std::deque<std::string>> boardMessages;
    std::vector<std::deque<std::string>> panelMessages;
    std::size_t nextHint = 0;  // PickHintElement gives the first candidate from here

    void Build(const std::vector<std::string>& rows) {
        // Destroys the old cells, so pointers taken from At, Pictures or Empties before a rebuild
        // must not be used again. With rows of five, index 7 is row 1, column 2.
        cells.clear();
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
                cells.push_back(std::make_unique<gcElement>(
                    rows[r][c] == '#' ? GEElement::square : GEElement::cross, r, c));
    }
    gcElement* At(std::size_t i) { return cells.at(i).get(); }

    // One open command: every cell opens with the tool, then the command's summary event.
    void Open(const std::vector<gcElement*>& list, GEElement::Type tool) {
        // Stays true for an empty list, which therefore still ends in EV_OPEN_ALL_RIGHT.
        bool allRight = true;
        for (gcElement* cell : list) {
            // Both flags are set before the cell's event goes out, so a listener asking for
            // GetCompletion already has this cell counted. Opening a '#' and a '.' cell with
            // square raises one right event, one wrong event and then EV_OPEN_SOME_WRONG.
            cell->opened = 1;
            cell->right = cell->type == tool;
            allRight = allRight && cell->right;
            dispatcher->BroadcastElement(cell->right ? EV_CELL_OPENED_RIGHT : EV_CELL_OPENED_WRONG, cell);
        }
        // The event carries a pointer to the caller's list, which may be a temporary, as in
        // OpenElement, so listeners must not keep it.
        dispatcher->BroadcastElementList(allRight ? EV_OPEN_ALL_RIGHT : EV_OPEN_SOME_WRONG, &list);
    }
    void Undo(const std::vector<gcElement*>& list) {
        // The reverse order of Open: listeners still find the cells opened, with their right flags
        // telling how they were opened. Only opened is cleared afterwards; right keeps its old
        // value until the next Open.
        dispatcher->BroadcastElementList(EV_OPEN_UNDONE, &list);
        for (gcElement* cell : list) cell->opened = 0;
    }

    bool Load(const pugi::xml_node&) override { return loads; }
    void Clear() override { ++clears; }
    void Update() override {}
    void Draw() override {}
    void AcquireGraphics() override {}
    void ReleaseGraphics() override {}
    void LoadEffects(const pugi::xml_node&) override {}
    float GetCompletion() const override {
        int pictures = 0, opened = 0;
        for (const auto& cell : cells)
            if (cell->IsPicture()) {
                ++pictures;
                // A picture cell counts once opened, even with the wrong tool, and opened empty
                // cells do not count. With 7 picture cells and 3 of them opened the result is 3/7,
                // about 0.43; a board without picture cells counts as complete.
                if (cell->opened) ++opened;
            }
        return pictures ? static_cast<float>(opened) / static_cast<float>(pictures) : 1.0f;
    }
    gcElement* PickHintElement() override {
        // nextHint is not advanced here, so repeated calls give the same cell until it is opened
        // or blocked or the test moves the start.
        for (std::size_t i = nextHint; i < cells.size(); ++i)
            if (cells[i]->IsPicture() && !cells[i]->opened && !cells[i]->blocked) return cells[i].get();
        return nullptr;
    }
    bool OpenElement(gcElement* cell) override {
        // An opened cell raises no events. Otherwise the tool is square whatever the cell's type,
        // so an empty cell would open as wrong.
        if (cell->opened) return false;
        Open({cell}, GEElement::square);
        return true;
    }
    bool ResetSelection(bool) override {
        ++selectionResets;
        return true;
    }
    void OnMouseDown(int tool) override { pressTools.push_back(tool); }
    void OnMouseMove(int) override {}
    bool IsPointOverBoard(float x, float y) const override {
        // A fixed area with its edges included, independent of the cells built.
        return x >= 100 && x <= 200 && y >= 100 && y <= 200;
    }
    bool IsPictureCell(const gcElement* cell) const override { return cell->IsPicture(); }
    bool IsBonusCell(const gcElement* cell) const override { return cell->bonus != 0; }
    bool IsOpenedRight(const gcElement* cell) const override { return cell->right != 0; }
    void CellCentre(const gcElement* cell, float& x, float& y) const override {
        // Cells lie 10 units apart from (100, 100): row 1, column 4 is at (140, 110). Rows and
        // columns 0 to 10 stay within IsPointOverBoard.
        x = 100.0f + 10.0f * static_cast<float>(cell->column);
        y = 100.0f + 10.0f * static_cast<float>(cell->row);
    }
    void StartWinEffect() override { ++winEffects; }
    void FlashWrongCell(gcElement* cell) override { flashedCells.push_back(cell); }
    float EndLevelTime() const override { return 1.0f; }
    void SetErrorsAllowed(int errors) override { errorsAllowedShown = errors; }
    void ResetErrorDisplay() override { ++errorDisplayResets; }
    void AddMoney(int money) override { moneyShown += money; }
    // Stores a copy and leaves the caller's tokens unconsumed.
    void OnBoardMessage(std::deque<std::string>& tokens) override { boardMessages.push_back(tokens); }
    void OnPanelMessage(std::deque<std::string>& tokens) override { panelMessages.push_back(tokens); }
};

// A pack store with `packCount` ordinary packs of `levels` levels and the first pack current.
void FillPacks(KCPackStore& store, int packCount, int levels, KEPack::Type type = KEPack::ORDINARY);

class LevelScreenTest : public ::testing::Test {
protected:
    KES::gDispatcher dispatcher;
    FakeLevelHost host;
    FakeBoard board;
    std::unique_ptr<gcGameplay> screen;
    KES::KC_INPUT input;
    // Holds the global input from before SetUp so that TearDown can restore it; previousDelta does
    // the same for the frame time, which Frames overwrites.
    KES::KC_INPUT* previousInput = nullptr;
    float previousDelta = 0.0f;

    void SetUp() override;
    void TearDown() override;

    // A 2 by 5 picture (7 picture cells) and a started level; errors allowed as given.
    void StartLevel(int errorsAllowed = 3, KEPack::Type type = KEPack::ORDINARY);
    // Runs frames of the given length.
    void Frames(int count, float dt);
    // The state stays until it is set again, so a test must change it itself between frames. The
    // key is used as an index without a range check.
    void SetKey(int key, int state) { input.keys[key] = static_cast<std::uint8_t>(state); }
    // In row order, so on StartLevel's board Pictures()[4] is the first cell of row 1, and
    // Empties() gives (0,2), (1,1) and (1,4) as row and column. The board keeps ownership.
    std::vector<gcElement*> Pictures();
    std::vector<gcElement*> Empties();
};

}  // namespace kes_test
