/*
 * Runs one level from its document to a win or a loss, keeping the running counts of errors,
 * hints, money and time in `result`. Start fills the board and sets `running`; from then on Update
 * ticks controls, board and effects as long as the level is not paused. Mouse input goes down to
 * the controls and the board, while opened cells come back as dispatcher events whose handlers
 * change the counts and end the level through FinishLevel. Windows shown by the host answer
 * through closures that restart the level, leave it or let it go on. StopLevel undoes what Start
 * and play have set up, so both Close and Restart pass through it.
 */
#include "game/gameplay/gameplay.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/app.h"
#include "engine/core/bot.h"
#include "engine/core/string_utils.h"
#include "engine/core/timed_actions.h"
#include "engine/gui/gui_object.h"
#include "game/data/game_player.h"
#include "game/data/level.h"
#include "game/data/pack.h"
#include "game/data/pack_store.h"

namespace {

// The same values as GEElement::square and GEElement::cross, handed to the board as plain ints;
// the two pairs have to stay equal.
constexpr int TOOL_SQUARE = 100;
constexpr int TOOL_CROSS = 101;
constexpr std::uint32_t HINT_SHOWN = 0xFFFFFFFF;
constexpr std::uint32_t HINT_HIDDEN = 0x00FFFFFF;

// Signed key state: 1 pressed this frame, positive while held, negative when released this frame.
int SignedKeyState(int key) {
    return static_cast<std::int8_t>(KES::GuiKeyState(static_cast<std::uint32_t>(key)));
}

// Turns a member function into the plain function with a void* that the closures store. `self`
// must be the gcGameplay itself, because the cast back is unchecked.
template <void (gcGameplay::*Method)()>
void Thunk(void* self) {
    (static_cast<gcGameplay*>(self)->*Method)();
}

// The same bridge for callbacks that carry one value, such as a window's answer or the coin a
// stage belongs to.
template <typename Argument, void (gcGameplay::*Method)(Argument)>
void ThunkWith(void* self, Argument argument) {
    (static_cast<gcGameplay*>(self)->*Method)(argument);
}

}  // namespace

gcGameplay::gcGameplay(gcGameplayHost& host, gcGameplayBoard& board, KES::gDispatcher& dispatcher)
    : controls(&dispatcher, &host, [this] { UseHint(); }),
      m_host(host),
      m_board(board),
      m_dispatcher(dispatcher) {
    // Makes the controls report to OnControl, which is how the reset-selection button reaches the
    // board.
    controls.AddDelegate(this);
    // The cell is read from m_hintCell when the flight ends, not stored in the callback, so one
    // callback serves every hint. StopLevel sets m_hintCell to null together with deleting the
    // flight.
    m_hintArrived.argument = this;
    m_hintArrived.function = [](void* self) {
        auto* screen = static_cast<gcGameplay*>(self);
        screen->ApplyHint(screen->m_hintCell);
        return 0;
    };
    SubscribeElement<gcElement>(EV_CELL_OPENED_RIGHT, this, [](void* self, gcElement* cell) {
        static_cast<gcGameplay*>(self)->OnCellOpenedRight(cell);
    });
    SubscribeElement<gcElement>(EV_CELL_OPENED_WRONG, this, [](void* self, gcElement* cell) {
        static_cast<gcGameplay*>(self)->OnCellOpenedWrong(cell);
    });
    SubscribeElementList<gcElement>(EV_OPEN_ALL_RIGHT, this,
                                    [](void* self, const std::vector<gcElement*>* cells) {
                                        static_cast<gcGameplay*>(self)->OnOpenAllRight(cells);
                                    });
    SubscribeElementList<gcElement>(EV_OPEN_SOME_WRONG, this,
                                    [](void* self, const std::vector<gcElement*>* cells) {
                                        static_cast<gcGameplay*>(self)->OnOpenSomeWrong(cells);
                                    });
    SubscribeElementList<gcElement>(EV_OPEN_UNDONE, this,
                                    [](void* self, const std::vector<gcElement*>* cells) {
                                        static_cast<gcGameplay*>(self)->OnOpenUndone(cells);
                                    });
    m_dispatcher.AddListener(this);
}

gcGameplay::~gcGameplay() {
    // The flight moves hintAnimation's transform, so it is deleted here, while that transform
    // still exists.
    flights.DeleteAll();
    // The stages point into the coins.
    effects.DeleteAll();
    timedActions.DeleteAll();
}

KCPack* gcGameplay::CurrentPack() const {
    KCPackStore* store = m_host.PackStore();
    return store ? store->CurrentPack() : nullptr;
}

KCLevel* gcGameplay::CurrentLevel() const {
    KCPack* pack = CurrentPack();
    return pack ? pack->currentLevel : nullptr;
}

bool gcGameplay::IsTutorial() const {
    const KCPack* pack = CurrentPack();
    return pack && pack->type == KEPack::TUTORIAL;
}

// --- Life of a level ---

bool gcGameplay::Start(const std::string& path) {
    // A level that is still loaded is closed first. Restart gets past this because StopLevel has
    // already emptied levelPath, so the tutorial step is not closed on that way.
    if (!levelPath.empty()) Close();
    finished = false;
    inputLocked = false;
    gcPlayer* player = m_host.CurrentPlayer();
    if (!player) return false;
    KCPack* pack = CurrentPack();
    pugi::xml_document document;
    if (!m_host.LoadLevelDocument(path, document)) return false;
    levelPath = path;
    // The level plays by its own copy: a "max_hint" command changes levelRules only, and the next
    // start takes the limit from `rules` again.
    levelRules = rules;
    if (!m_board.Load(document.document_element())) {
        // Nothing of the failed level may stay behind for the next start.
        m_board.Clear();
        levelPath.clear();
        return false;
    }
    background.SetTextureName(pack ? pack->GetProperty("background").GetString() : std::string());
    rules.errorsAllowed = levelRules.errorsAllowed = player->GetItemCount("error");
    m_board.SetErrorsAllowed(levelRules.errorsAllowed);
    // Added, not assigned: StopLevel has reset the result, and a "refill_hint" bought while no
    // level runs stays in the count. A tutorial gives one hint whatever the player owns.
    result.hintsAvailable += IsTutorial() ? 1 : player->GetItemCount("hint_start");
    controls.SetHintCount(result.hintsAvailable);
    // Split at "::", this reaches controls.OnMessage as the tokens "hint", "visible", "true";
    // OnMessage takes off the leading "control".
    SendCommand("control::hint::visible::true");
    SendCommand("control::store::visible::true");
    SendCommand("control::reset_selection::visible::true");
    running = true;
    paused = false;
    if (KCLevel* level = CurrentLevel()) {
        // Counted at the start, so during the first play the value is already 1, the number for
        // which "add_money" pays.
        KCProperty& playCount = level->GetPropertyMutable("play_count");
        playCount.SetInt(playCount.GetInt() + 1);
    }
    if (IsTutorial()) SendCommand("process::is_block::true");
    m_dispatcher.Post(EV_LEVEL_STARTED, false);
    return true;
}

bool gcGameplay::Close() {
    // False tells the caller that there was nothing to close; the tutorial step is then left alone
    // too.
    if (levelPath.empty() && !running) return false;
    StopLevel();
    levelPath.clear();
    m_host.CloseTutorialStep();
    return true;
}

// Ends the running level without a verdict. Nothing here pays the player: money in `result` that
// OnLevelWin has not yet paid out is dropped with it.
void gcGameplay::StopLevel() {
    if (!running) return;
    running = false;
    levelPath.clear();
    result = gsGameplay_Result();
    // A hint still in flight would land on a cell the board is about to delete.
    flights.DeleteAll();
    m_hintCell = nullptr;
    // The hint is hidden by its colour and not stopped, so the two emitters are switched off
    // separately.
    hintAnimation.SetColor(HINT_HIDDEN);
    followParticles.system.emitting = 0;
    finishParticles.system.emitting = 0;
    // Must come before the board is cleared, since coins that have not landed still add their
    // money to the board's display.
    DeleteBonusEffects();
    m_board.Clear();
    m_board.ResetErrorDisplay();
    timedActions.DeleteAll();
    // The timer that gives the music back is gone with the timed actions.
    if (m_musicLowered) RestoreMusicVolume();
}

void gcGameplay::Restart() {
    // A copy is needed because StopLevel empties levelPath before Start gets to use it.
    const std::string path = levelPath;
    StopLevel();
    ReleaseGraphics();
    Start(path);
    AcquireGraphics();
    m_host.ShowFirstTutorialStep();
}

void gcGameplay::Pause() {
    if (!running || paused) return;
    paused = true;
    m_dispatcher.Post(EV_GAMEPLAY_PAUSED, true);
}

void gcGameplay::Resume() {
    if (!running || !paused) return;
    // Cleared before the OnMouseMove below, which returns at once while the level is paused.
    paused = false;
    // No move reached the board while it was paused: the pointer may have left it for a window's
    // buttons, or stand over another cell.
    OnMouseMove();
    m_dispatcher.Post(EV_GAMEPLAY_RESUMED, true);
}

// --- Frame ---

int gcGameplay::Update() {
    // Ticked ahead of the pause check: the timers for the finish window and for the music's return
    // go on while the level is paused, whereas everything below stands still and levelTime does
    // not grow.
    timedActions.Tick();
    if (!running || paused) return -1;
    result.levelTime += KES::g_DeltaTime;
    controls.Update();
    m_board.Update();
    flights.Tick();
    finishParticles.system.Update();
    followParticles.system.Update();
    hintAnimation.Update();
    // The trail follows the flying hint.
    if (hintAnimation.IsPlaying() && hintAnimation.transform)
        MoveEmitter(followParticles.system, hintAnimation.transform->position.x,
                    hintAnimation.transform->position.y);
    // Runs before the loop over bonusCoins, because a finished last stage calls OnBonusFinished,
    // which erases from that vector; inside the loop this would break the iteration.
    effects.Update();
    for (gsGameplay_BonusCoin& coin : bonusCoins) {
        coin.effect->particles.system.Update();
        coin.effect->coin.Update();
    }
    return 0;
}

void gcGameplay::Draw() {
    if (!running) return;
    background.DrawLocal();
    m_board.Draw();
    controls.DrawAll();
    // Both particle systems are drawn only while the hint animation plays. ApplyHint therefore
    // hides the hint by colour and lets the animation run, so that the finish burst can still be
    // seen.
    if (hintAnimation.IsPlaying()) {
        hintAnimation.Draw();
        finishParticles.system.Draw();
        followParticles.system.Draw();
    }
    for (gsGameplay_BonusCoin& coin : bonusCoins) coin.effect->Draw();
}

// Shifts the whole emission area by one offset. With areaRight 0, areaLeft 10 and x 50, dx is 40
// and the left edge lands on 50.
void gcGameplay::MoveEmitter(KES::KC_PARTICLE_SYSTEM& system, float x, float y) {
    const float dx = x - system.areaLeft + system.areaRight * 0.5f;
    const float dy = y - system.areaTop + system.areaBottom * 0.5f;
    system.areaLeft += dx;
    system.areaTop += dy;
    // A zero here stays zero, so an area without a right or bottom value does not gain one by
    // being moved.
    if (system.areaRight != 0.0f) system.areaRight += dx;
    if (system.areaBottom != 0.0f) system.areaBottom += dy;
}

// --- Input ---

int gcGameplay::OnMouseDown(int key) {
    // The lock set by a flying hint or an ended level stops presses only; OnMouseMove does not
    // look at it, so the pointer is still followed.
    if (!running || paused || inputLocked) return 0;
    // Holding both buttons is the shortcut for dropping the selection. If the board reports that
    // it reset nothing, the press goes on as an ordinary one.
    if (SignedKeyState(1) >= 1 && SignedKeyState(2) >= 1 && m_board.ResetSelection(false))
        return CONTROL_CONSUMED;
    controls.OnMouseDown(key);
    // The board gets the press whatever the controls made of it, as their return value is not used
    // here. Other keys never reach the board.
    if (key == 1 || key == 2) m_board.OnMouseDown(GetModeForButton(key));
    return 0;
}

int gcGameplay::OnMouseMove() {
    if (!running || paused) return -1;
    controls.OnMouseMove();
    const KES::KS_VECTOR2 pointer = KES::GuiPointer();
    SetCursorOverBoard(m_board.IsPointOverBoard(pointer.x, pointer.y));
    m_board.OnMouseMove(GetModeForHeldButton());
    return -1;
}

void gcGameplay::SetCursorOverBoard(bool value) {
    // Posts only on a change, so listeners get one event per crossing of the board's edge and not
    // one per mouse move.
    if (value == overBoard) return;
    overBoard = value;
    m_dispatcher.Post(value ? EV_CURSOR_ENTERED_BOARD : EV_CURSOR_LEFT_BOARD, false);
}

// The left button uses the tool chosen on the switch and the right button the other one. With the
// switch on cross, key 1 gives 101 and key 2 gives 100; any other key gives the square tool.
int gcGameplay::GetModeForButton(int key) const {
    const int left = controls.IsSquareTool() ? TOOL_SQUARE : TOOL_CROSS;
    if (key == 1) return left;
    if (key == 2) return left == TOOL_SQUARE ? TOOL_CROSS : TOOL_SQUARE;
    return TOOL_SQUARE;
}

// Chooses the tool for a move from the state of both buttons. Left held at 2 with right at 0 gives
// the left tool, since 2 <= 0 fails; both at 1 gives the right tool; with neither down the left
// tool is the default.
int gcGameplay::GetModeForHeldButton() const {
    const int left = GetModeForButton(1);
    const int right = GetModeForButton(2);
    const int l = SignedKeyState(1);
    const int r = SignedKeyState(2);
    if (l < 0) return right;
    if (l > 0) return (r >= 0 && l <= r) ? right : left;
    return r > 0 ? right : left;
}

void gcGameplay::OnControl(GEControl control) {
    if (control == CONTROL_RESET_SELECTION) m_board.ResetSelection(false);
}

// --- Graphics ---

void gcGameplay::AcquireGraphics() {
    background.AcquireTexture();
    // Position zero and the upper-left hot spot together put the picture's corner at the origin,
    // whatever its size.
    if (background.transform) background.transform->position = {};
    background.SetHotSpot(KES::HS_UL, 0.0f, 0.0f);
    controls.ShowAll();
    m_board.AcquireGraphics();
    hintAnimation.AcquireTexture();
    finishParticles.AcquireTexture();
    followParticles.AcquireTexture();
    // Coins may be in flight when the textures are taken or given back, so they follow the same
    // pair of calls as the rest; coins started later acquire their own in StartBonusEffect.
    for (gsGameplay_BonusCoin& coin : bonusCoins) {
        coin.effect->particles.AcquireTexture();
        coin.effect->coin.AcquireTexture();
    }
}

void gcGameplay::ReleaseGraphics() {
    background.ReleaseTexture();
    controls.HideAll();
    m_board.ReleaseGraphics();
    hintAnimation.ReleaseTexture();
    finishParticles.ReleaseTexture();
    followParticles.ReleaseTexture();
    for (gsGameplay_BonusCoin& coin : bonusCoins) {
        coin.effect->particles.ReleaseTexture();
        coin.effect->coin.ReleaseTexture();
    }
}

// --- Documents ---

bool gcGameplay::LoadSettings(const pugi::xml_node& settings) {
    rules.moneyPerCell = settings.attribute("sunime_one").as_int(0);
    rules.moneyPerBonus = settings.attribute("sunime_bonus").as_int(0);
    rules.hintLimit = static_cast<int>(settings.attribute("max_hints").as_uint(0));
    return true;
}

// The parameter `effects` is the document node and hides the member of the same name, which holds
// the coin runners.
void gcGameplay::LoadEffects(const pugi::xml_node& effects, const KCFontLibrary* fonts,
                             const KES::KC_LOCALIZATION* strings) {
    m_board.LoadEffects(effects);
    KES::G_ANIMATION money;
    for (const pugi::xml_node child : effects.child("animations").children()) {
        const std::string name = child.attribute("name").as_string();
        if (name == "hint") hintAnimation.LoadXml(child);
        if (name == "money") money.LoadXml(child);
    }
    if (const pugi::xml_node fly = effects.child("hint_fly")) {
        hintDeflection1 = fly.attribute("deflection1").as_int(0);
        hintDeflection2 = fly.attribute("deflection2").as_int(0);
        hintSpeed = fly.attribute("speed").as_float(0.0f);
        finishParticles.LoadXml(fly.child("particles_finish"));
        followParticles.LoadXml(fly.child("particles_follow"));
    }
    // Invisible until the first hint is taken; UseHint gives the colour back.
    hintAnimation.SetColor(HINT_HIDDEN);
    // The money animation is only a part for the template: every bonus coin is a copy of
    // bonusTemplate, so this has to be loaded before a bonus cell is opened.
    if (const pugi::xml_node bonus = effects.child("bonus_effect"))
        bonusTemplate.Load(bonus, money, fonts, strings);
}

// --- Commands ---

void gcGameplay::SendCommand(const std::string& text) {
    OnMessage(KES::SplitByString(text, "::"));
}

// Takes the tokens by value because the verb is removed from the front; the receivers below get
// only what follows it. An unknown verb does nothing.
void gcGameplay::OnMessage(std::deque<std::string> tokens) {
    if (tokens.empty()) return;
    const std::string verb = tokens.front();
    tokens.pop_front();
    if (verb == "pause") {
        Pause();
    } else if (verb == "resume") {
        Resume();
    } else if (verb == "close") {
        Close();
    } else if (verb == "restart") {
        Restart();
    } else if (verb == "buy") {
        if (tokens.empty()) return;
        const std::string& item = tokens.front();
        // Listeners hear of every bought item, including those that have no rule in the branches
        // below.
        m_dispatcher.BroadcastText(EV_ITEM_BOUGHT, item);
        if (item == "refill_hint") {
            result.hintsAvailable += 4;
            // A paused level does not tick its controls, so the buttons are then put straight to
            // their end places instead of sliding.
            controls.SetHintCount(result.hintsAvailable, paused);
        } else if (item == "error") {
            if (const gcPlayer* player = m_host.CurrentPlayer()) {
                // Reads the total again instead of adding one, so the player's item count has to
                // be raised before this command is sent.
                rules.errorsAllowed = levelRules.errorsAllowed = player->GetItemCount("error");
                m_board.SetErrorsAllowed(levelRules.errorsAllowed);
            }
        } else if (item == "secondchance") {
            GrantSecondChance();
        }
    } else if (verb == "add_money") {
        const KCLevel* level = CurrentLevel();
        gcPlayer* player = m_host.CurrentPlayer();
        if (tokens.empty() || !level || !player) return;
        // Pays on the first play only. Start has already counted the current one, so a replay
        // reads 2 or more and earns nothing.
        if (level->properties.GetConst("play_count").GetInt() == 1)
            player->AddStatistic("money", KES::ToInt(tokens.front()));
    } else if (verb == "control") {
        controls.OnMessage(tokens);
    } else if (verb == "ambient") {
        m_board.OnPanelMessage(tokens);
    } else if (verb == "process") {
        m_board.OnBoardMessage(tokens);
    } else if (verb == "tutorial") {
        if (!tokens.empty() && tokens.front() == "next_step") m_host.ShowNextTutorialStep();
    } else if (verb == "max_hint") {
        if (!tokens.empty()) levelRules.hintLimit = KES::ToInt(tokens.front());
    }
}

// --- Rules: cells and commands ---

void gcGameplay::AddMoneyOnBoard(int money) {
    result.moneyEarned += money;
    m_board.AddMoney(money);
}

void gcGameplay::OnCellOpenedRight(gcElement* cell) {
    if (!m_board.IsPictureCell(cell)) {
        m_host.PlaySound("emptytileclick");
        return;
    }
    m_host.PlaySound("fulltileclick");
    AddMoneyOnBoard(levelRules.moneyPerCell);
    if (m_board.IsBonusCell(cell)) {
        // The result gets the bonus at once, but the board's display gets it only when the coin
        // lands. Using AddMoneyOnBoard here would show the amount twice.
        result.moneyEarned += levelRules.moneyPerBonus;
        StartBonusEffect(cell);
    }
    const float completion = m_board.GetCompletion();
    // Splits the level into hintLimit + 1 equal parts, with one hint due after each part but the
    // last. With a limit of 3 the step is 0.25, so the first hint comes once completion passes
    // 0.25 and the second past 0.5.
    const float step = 1.0f / static_cast<float>(levelRules.hintLimit + 1);
    // While the player holds the full limit nothing is earned, but hintsEarned does not advance
    // either: a hint already due arrives with the next right picture cell after one has been used.
    // One cell gives at most one hint.
    if (static_cast<unsigned>(result.hintsAvailable) < static_cast<unsigned>(levelRules.hintLimit) &&
        completion > step * static_cast<float>(result.hintsEarned + 1)) {
        ++result.hintsEarned;
        ++result.hintsAvailable;
        controls.SetHintCount(result.hintsAvailable);
    }
}

void gcGameplay::OnCellOpenedWrong(gcElement* cell) {
    m_host.PlaySound("errorclick");
    m_board.FlashWrongCell(cell);
    // A picture cell pays its money even when the wrong tool opened it, but no bonus and no step
    // towards a hint. An empty cell pays nothing.
    if (!IsTutorial() && m_board.IsPictureCell(cell)) AddMoneyOnBoard(levelRules.moneyPerCell);
}

// Shared by the counting and the undoing of errors, so that both measure a command in the same
// way. A null list counts as 0.
int gcGameplay::WrongCells(const std::vector<gcElement*>* cells) const {
    int wrong = 0;
    if (cells)
        for (const gcElement* cell : *cells)
            if (!m_board.IsOpenedRight(cell)) ++wrong;
    return wrong;
}

void gcGameplay::OnOpenAllRight(const std::vector<gcElement*>*) {
    if (m_board.GetCompletion() >= 1.0f) FinishLevel(true);
}

void gcGameplay::OnOpenSomeWrong(const std::vector<gcElement*>* cells) {
    if (IsTutorial()) return;  // errors are not counted, and a command with errors never wins
    // One command may add several errors. With 3 allowed, a total of 2 lets the level go on, while
    // 3 or more loses it even if the board is complete.
    result.errorsMade += WrongCells(cells);
    if (result.errorsMade < levelRules.errorsAllowed) {
        if (m_board.GetCompletion() >= 1.0f) FinishLevel(true);
    } else {
        FinishLevel(false);
    }
}

void gcGameplay::OnOpenUndone(const std::vector<gcElement*>* cells) {
    // Takes back what OnOpenSomeWrong added; tutorials are left out in both places, so the count
    // stays balanced.
    if (!IsTutorial()) result.errorsMade -= WrongCells(cells);
}

// --- Rules: hints ---

void gcGameplay::UseHint() {
    gcElement* cell = m_board.PickHintElement();
    if (!cell) {
        // The button slid out for this hint: bring it back with the count unchanged.
        controls.SetHintCount(result.hintsAvailable);
        return;
    }
    m_dispatcher.Post(EV_HINT_STARTED, false);
    inputLocked = true;
    // The resting place is remembered once, on the first hint. Each flight leaves the transform on
    // a cell, so reading it again would start the next hint from there.
    if (!m_hintStartTaken) {
        m_hintStart = hintAnimation.transform ? hintAnimation.transform->position : KES::KS_VECTOR3{};
        m_hintStartTaken = true;
    }
    hintAnimation.SetColor(HINT_SHOWN);
    // An older flight would go on moving the same transform and would call ApplyHint a second
    // time.
    flights.DeleteAll();
    m_hintCell = cell;
    if (hintAnimation.transform) {
        hintAnimation.transform->position = {m_hintStart.x, m_hintStart.y, 0.0f};
        float cx = 0.0f, cy = 0.0f;
        m_board.CellCentre(cell, cx, cy);
        const float dx = cx - m_hintStart.x;
        const float dy = cy - m_hintStart.y;
        // The control points lie at a third and two thirds of the straight line, moved vertically
        // by the deflections. From (0, 0) to (300, 600) with deflection1 -100, p1 is (99, 98);
        // with both deflections 0 the path is nearly straight.
        const KES::KS_VECTOR3 p1{m_hintStart.x + 0.33f * dx,
                                 m_hintStart.y + 0.33f * dy + static_cast<float>(hintDeflection1), 0.0f};
        const KES::KS_VECTOR3 p2{m_hintStart.x + 0.66f * dx,
                                 m_hintStart.y + 0.66f * dy + static_cast<float>(hintDeflection2), 0.0f};
        auto* flight = new KES::KC_BOT_MOVE_CUBEBEZIER(hintAnimation.transform, p1, p2, {cx, cy, 0.0f}, 0.0f,
                                                       hintSpeed, 0.0f);
        flight->callback = m_hintArrived;
        flights.objects.push_back(flight);
    }
    // Parks the trail away from where the last flight ended before it emits again; Update carries
    // it to the hint in the next frame.
    MoveEmitter(followParticles.system, -500.0f, -500.0f);
    followParticles.system.emitting = 1;
    followParticles.system.emitTimer = 0.0f;
    followParticles.system.Emit();
    hintAnimation.Play();
    // A hint taken at count 0 is free: neither count changes, and the flag keeps ApplyHint from
    // refunding what was never paid. From 2 available the count goes to 1, with one more used.
    m_hintCharged = result.hintsAvailable != 0;
    if (m_hintCharged) {
        ++result.hintsUsed;
        --result.hintsAvailable;
    }
    controls.SetHintCount(result.hintsAvailable);
}

// Runs when the flight ends. `cell` is a copy of m_hintCell, so clearing the member below does not
// lose the target.
void gcGameplay::ApplyHint(gcElement* cell) {
    // A level that ended while the hint flew keeps its input locked.
    if (!finished) inputLocked = false;
    if (hintAnimation.transform)
        MoveEmitter(finishParticles.system, hintAnimation.transform->position.x,
                    hintAnimation.transform->position.y);
    finishParticles.system.emitDuration = 0.5f;
    finishParticles.system.emitting = 1;
    followParticles.system.emitting = 0;
    hintAnimation.SetColor(HINT_HIDDEN);
    m_hintCell = nullptr;
    if (!cell) return;
    // The cell may have been opened while the hint flew: open another one instead, and when
    // none is left the hint costs nothing.
    bool opened = m_board.OpenElement(cell);
    if (!opened) {
        gcElement* other = m_board.PickHintElement();
        opened = other != nullptr && m_board.OpenElement(other);
    }
    if (!opened) {
        // Reverses the charge made in UseHint. Without the flag, a free hint that found no cell
        // would turn a count of 0 into 1.
        if (m_hintCharged) {
            --result.hintsUsed;
            ++result.hintsAvailable;
        }
        m_hintCharged = false;
        controls.SetHintCount(result.hintsAvailable);
        m_board.ResetSelection(true);
        return;
    }
    m_hintCharged = false;
    if (gcPlayer* player = m_host.CurrentPlayer()) {
        player->AddStatistic("hint_use", 1);
        // Passes the new total, so the statistic has to be raised on the line before.
        m_host.UpdateHintTrophy(static_cast<unsigned>(player->statistics.GetConst("hint_use").GetInt()));
    }
    m_dispatcher.Post(EV_HINT_USED, true);
    m_board.ResetSelection(true);
}

// --- Rules: bonus coins ---

void gcGameplay::StartBonusEffect(gcElement* cell) {
    auto owned = std::make_unique<GG_EFFECT_BONUS>(bonusTemplate);
    // The plain pointer stays valid when the owner is moved into the vector and when the vector
    // grows, because the effect itself lives on the heap.
    GG_EFFECT_BONUS* bonus = owned.get();
    bonus->particles.AcquireTexture();
    bonus->coin.AcquireTexture();
    float x = 0.0f, y = 0.0f;
    m_board.CellCentre(cell, x, y);
    bonus->coin.transform->position = {x, y, 0.0f};
    bonus->coin.Play();
    bonusCoins.push_back({std::move(owned), levelRules.moneyPerBonus, false});

    const GG_EFFECT_BONUS::Settings& shared = GG_EFFECT_BONUS::settings;
    auto* runner = new KES::G_EFFECT_T<GG_EFFECT_BONUS*>();
    // Adds one stage with its end callback and its coin. The returned pointer is used at once,
    // before another AddEffect can change the list it points into.
    const auto stage = [runner, bonus](void (*then)(void*, GG_EFFECT_BONUS*), void* self) {
        runner->AddEffect();
        runner->callbacks.back() = Closure<void(GG_EFFECT_BONUS*)>(self, then);
        runner->targets.back() = bonus;
        return &runner->effects.back();
    };
    // The coin turns once on the cell.
    const float turn =
        bonus->coin.fps > 0.0f ? static_cast<float>(bonus->coin.frameCount) / bonus->coin.fps : 0.0f;
    stage(&ThunkWith<GG_EFFECT_BONUS*, &gcGameplay::OnBonusShown>, this)
        ->objects.push_back(new KES::KC_BOT_SLEEP(nullptr, turn));
    // It flies to the counter.
    stage(&ThunkWith<GG_EFFECT_BONUS*, &gcGameplay::OnBonusArrived>, this)
        ->objects.push_back(new KES::KC_BOT_MOVE_QUADBEZIER(
            bonus->coin.transform, {x, y + static_cast<float>(shared.deflection), 0.0f},
            {shared.endPosition.x, shared.endPosition.y, 0.0f}, 0.0f, shared.speed, 0.0f));
    // Its value rises and fades.
    KES::KC_BASE_MANAGER* fade = stage(&ThunkWith<GG_EFFECT_BONUS*, &gcGameplay::OnBonusFinished>, this);
    fade->objects.push_back(new KES::KC_BOT_MOVE_ON(&bonus->transform, shared.endOffset.x, shared.endOffset.y,
                                                    shared.time, 0.0f));
    fade->objects.push_back(new KES::KC_BOT_COLOR_KS(&bonus->style.color, 0x00FFFFFF, 0.0f, shared.time));
    // From here `effects` holds the runner and DeleteAll disposes of it; the coin itself stays
    // with bonusCoins.
    effects.runners.push_back(runner);
}

// The result points into the vector, so it must not be kept across a push_back or an erase.
gsGameplay_BonusCoin* gcGameplay::FindBonusCoin(const GG_EFFECT_BONUS* bonus) {
    const auto found =
        std::find_if(bonusCoins.begin(), bonusCoins.end(),
                     [bonus](const gsGameplay_BonusCoin& coin) { return coin.effect.get() == bonus; });
    return found == bonusCoins.end() ? nullptr : &*found;
}

void gcGameplay::OnBonusShown(GG_EFFECT_BONUS* bonus) {
    bonus->StartParticles();
}

void gcGameplay::OnBonusArrived(GG_EFFECT_BONUS* bonus) {
    gsGameplay_BonusCoin* coin = FindBonusCoin(bonus);
    if (coin == nullptr || coin->landed) return;
    bonus->SetValue(coin->money);
    // Marks the money as shown. DeleteBonusEffects adds only what has not landed, so each coin
    // reaches the display once. `result` is left alone because it got the bonus when the cell was
    // opened.
    coin->landed = true;
    m_board.AddMoney(coin->money);
}

void gcGameplay::OnBonusFinished(GG_EFFECT_BONUS* bonus) {
    // Destroys the effect along with its entry, so `bonus` must not be used after this line.
    std::erase_if(bonusCoins,
                  [bonus](const gsGameplay_BonusCoin& coin) { return coin.effect.get() == bonus; });
}

void gcGameplay::DeleteBonusEffects() {
    // Deleted without running to their end, so the landing callbacks will not come; the loop below
    // adds the missing money in their place.
    effects.DeleteAll();
    for (const gsGameplay_BonusCoin& coin : bonusCoins)
        if (!coin.landed) m_board.AddMoney(coin.money);
    bonusCoins.clear();
}

// --- Rules: end of the level ---

void gcGameplay::AddTimedStep(float time, void (*function)(void*)) {
    auto* step = new KCBot_Tick(time, 0.0f);
    step->finishCallback = Closure<void()>(this, function);
    timedActions.objects.push_back(step);
}

void gcGameplay::FinishLevel(bool won) {
    if (finished) return;
    // Set before anything else, so the level is decided once: a later opening, such as a hint that
    // lands after a loss, cannot end it again. Only Start and GrantSecondChance clear it.
    finished = true;
    m_dispatcher.Post(EV_LEVEL_FINISHED, false);
    if (won)
        OnLevelWin();
    else
        OnLevelLose();
}

void gcGameplay::OnLevelWin() {
    inputLocked = true;
    m_board.StartWinEffect();
    // The window waits for the board's own ending plus three seconds: an EndLevelTime of 2.5 gives
    // 5.5.
    AddTimedStep(m_board.EndLevelTime() + 3.0f, &Thunk<&gcGameplay::ShowFinishWindow>);
    gcPlayer* player = m_host.CurrentPlayer();
    if (player && player->musicVolume > WIN_MUSIC_VOLUME) {
        m_host.LowerMusic(true);
        // Remembered because the timer below may be deleted before it fires; StopLevel then
        // restores the volume itself.
        m_musicLowered = true;
        AddTimedStep(m_host.SoundLength("levelwin"), &Thunk<&gcGameplay::RestoreMusicVolume>);
    }
    m_host.PlaySound("levelwin");
    if (player) {
        if (!IsTutorial()) {
            if (result.hintsUsed == 0)
                player->AddStatistic("without_hint_in_row", 1);
            else
                player->ResetStatistic("without_hint_in_row");
            if (result.errorsMade == 0)
                player->AddStatistic("without_error_in_row", 1);
            else
                player->ResetStatistic("without_error_in_row");
            player->ResetStatistic("fail_level_in_row");
            KCProperty& fastest = player->statistics.Get("level_time_min");
            // Replaced only by a shorter time, so the stored value has to begin high: a 0 would
            // never be beaten.
            if (fastest.GetFloat() > result.levelTime) fastest.SetFloat(result.levelTime);
        }
        // The one place where the level's earnings reach the player, tutorials included; a loss
        // pays nothing.
        player->AddStatistic("money", result.moneyEarned);
    }
    KCPack* pack = CurrentPack();
    KCLevel* level = CurrentLevel();
    if (pack && level) {
        // No errors give 3 stars, one gives 2 and any more give 1. The stored value only rises, so
        // a poorer replay keeps the better result.
        const int stars = result.errorsMade == 0 ? 3 : (result.errorsMade == 1 ? 2 : 1);
        KCProperty& levelStars = level->GetPropertyMutable("stars");
        if (stars > levelStars.GetInt()) levelStars.SetInt(stars);
        KCProperty& bestTime = level->GetPropertyMutable("time");
        if (bestTime.GetFloat() > result.levelTime) bestTime.SetFloat(result.levelTime);
        // Called after the stars are stored, since unlocking by stars adds up the totals of the
        // packs.
        UnlockProgress(*pack, *level);
    }
    // Trophies read the progress above; what they pay goes into the win's own save.
    m_host.CheckLevelTrophies();
    m_host.SetupFinishWindow(IsTutorial(), result);
    m_host.SavePlayers();
}

// Opens the next level of the pack and then packs by one of two rules: by the total of stars when
// the edition's "pack_logic_stars" is not 0, otherwise the next pack once the last level is won.
void gcGameplay::UnlockProgress(KCPack& pack, KCLevel& level) {
    const int number = level.properties.GetConst("number").GetInt();
    const int count = static_cast<int>(pack.LevelCount());
    if (number != count) {
        // The level is found by address, so `level` must be the pack's own object and not a copy.
        // Writing the bound as i + 1 keeps an empty pack from wrapping below zero and LevelAt(i +
        // 1) within range.
        for (std::size_t i = 0; i + 1 < pack.LevelCount(); ++i)
            if (&pack.LevelAt(i) == &level) pack.LevelAt(i + 1).GetPropertyMutable("is_open").SetBool(true);
    }
    KCPackStore* store = m_host.PackStore();
    if (!store) return;
    if (m_host.EditionInt("pack_logic_stars") != 0) {
        // The sum must be complete before any pack is compared with it. With 30 stars in all, a
        // pack that asks for 25 opens, together with its first level, and one that asks for 40 is
        // passed over.
        unsigned total = 0;
        for (const KCPack& each : store->GetPacks(KEPack::ORDINARY)) total += each.GetStars();
        for (KCPack& each : store->GetPacks(KEPack::ORDINARY)) {
            if (static_cast<unsigned>(each.properties.GetConst("condition_to_pass").GetInt()) > total)
                continue;
            each.GetPropertyMutable("is_open").SetBool(true);
            if (each.LevelCount() > 0) each.LevelAt(0).GetPropertyMutable("is_open").SetBool(true);
            each.GetPropertyMutable("is_lock").SetBool(false);
        }
    } else if (store->HasNextPack() && number == count) {
        if (KCPack* next = store->GetNextPackMutable()) {
            next->GetPropertyMutable("is_open").SetBool(true);
            next->GetPropertyMutable("is_lock").SetBool(false);
            if (next->LevelCount() > 0) next->LevelAt(0).GetPropertyMutable("is_open").SetBool(true);
        }
    }
}

void gcGameplay::ShowFinishWindow() {
    m_host.ShowTrophyCards();
    m_dispatcher.Post(EV_LEVEL_COMPLETED, false);
    m_host.QueueFinishWindow(IsTutorial());
}

void gcGameplay::RestoreMusicVolume() {
    // Cleared first, so StopLevel does not restore the volume again after the timer has done it.
    m_musicLowered = false;
    m_host.LowerMusic(false);
}

void gcGameplay::OnLevelLose() {
    m_host.PlaySound("levelloose");
    if (gcPlayer* player = m_host.CurrentPlayer()) {
        player->AddStatistic("fail_level_in_row", 1);
        player->ResetStatistic("without_error_in_row");
        player->ResetStatistic("without_hint_in_row");
    }
    // Comes before the windows, because the choice between them depends on the hearts the player
    // has left.
    m_host.LoseHeart();
    if (OfferSecondChance()) return;
    AskRestart();
}

void gcGameplay::AskRestart() {
    const gcPlayer* player = m_host.CurrentPlayer();
    inputLocked = true;
    // Pausing is left to the window's own callback; until that is called the level keeps ticking,
    // with presses already locked.
    const Closure<void()> shown(this, &Thunk<&gcGameplay::Pause>);
    if (player && player->health.count >= 1)
        m_host.ShowConfirm("Confirm_Restart_Finish",
                           Closure<void(bool)>(this, &ThunkWith<bool, &gcGameplay::OnRestartAnswer>), shown);
    else
        m_host.ShowConfirm("confirm_restart_health_is_empty",
                           Closure<void(bool)>(this, &ThunkWith<bool, &gcGameplay::OnHealthEmptyAnswer>),
                           shown);
}

bool gcGameplay::OfferSecondChance() {
    // False means that no window was opened; nothing has been locked then, and OnLevelLose goes on
    // to AskRestart.
    if (!m_host.ShowSecondChance(Closure<void(int)>(this, &ThunkWith<int, &gcGameplay::OnSecondChanceAnswer>),
                                 Closure<void()>(this, &Thunk<&gcGameplay::Pause>)))
        return false;
    inputLocked = true;
    return true;
}

// An answer of 1 restarts if a heart is left and otherwise leads to the empty-health window; -1
// continues the level and 0 leaves it. Any other value does nothing.
void gcGameplay::OnSecondChanceAnswer(int answer) {
    if (answer == 1) {
        const gcPlayer* player = m_host.CurrentPlayer();
        if (player && player->health.count >= 1)
            RestartOrLeave(true);
        else
            AskRestart();
    } else if (answer == -1) {
        GrantSecondChance();
    } else if (answer == 0) {
        RestartOrLeave(false);
    }
}

// Lets a lost level go on with its board as it stands. It is reached from the window's answer and
// from the "buy" command for "secondchance".
void gcGameplay::GrantSecondChance() {
    // Has to be cleared before the FinishLevel below, which ignores a level that is already
    // finished.
    finished = false;
    inputLocked = false;
    m_board.ResetErrorDisplay();
    Resume();
    result.errorsMade = 0;
    // The command that lost the level may also have opened the last cell. No further opening would
    // then come to end it, so the win is checked here, with the errors already back at 0.
    if (m_board.GetCompletion() >= 1.0f) FinishLevel(true);
}

void gcGameplay::OnRestartAnswer(bool yes) {
    RestartOrLeave(yes);
}

// The answer is ignored: without a heart there is no restart, so both buttons lead out of the
// level.
void gcGameplay::OnHealthEmptyAnswer(bool) {
    RestartOrLeave(false);
}

// A restart happens at once, while leaving waits for the closure given to the fade.
void gcGameplay::RestartOrLeave(bool restart) {
    if (restart)
        Restart();
    else
        m_host.ShowFade(Closure<void()>(this, &Thunk<&gcGameplay::LeaveToLevels>));
}

void gcGameplay::LeaveToLevels() {
    m_host.LeaveToLevels();
}
