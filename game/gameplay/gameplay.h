#pragma once
// The level screen: the part of the game that exists while a level is played. It starts and stops
// levels, runs their frame and input, routes the "gameplay::..." commands and applies the rules of
// a level (money, errors, hints, win and loss) on top of the board's open-command events.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/effect_list.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprite.h"
#include "game/gameplay/bonus_effect.h"
#include "game/gameplay/controls.h"
#include "game/gameplay/gameplay_host.h"

class KCLevel;
class KCPack;

// The rule values: errors allowed, hint limit, money per picture cell and per bonus cell.
struct gsGameplay_Rules {
    int errorsAllowed = 6;
    int hintLimit = 4;
    int moneyPerCell = 0;
    int moneyPerBonus = 0;
};

// What a level has earned so far; read by the finish window.
struct gsGameplay_Result {
    float levelTime = 0.0f;
    int errorsMade = 0;
    int hintsEarned = 0;
    int hintsAvailable = 0;
    int hintsUsed = 0;
    int moneyEarned = 0;
};

// A bonus cell's coin on its way to the money counter, and the money it brings there.
struct gsGameplay_BonusCoin {
    std::unique_ptr<GG_EFFECT_BONUS> effect;
    int money = 0;
    bool landed = false;  // the counter has taken the money
};

// Volumes are gains on the 0..1 scale: the win lowers the music to this while "levelwin" plays.
constexpr float WIN_MUSIC_VOLUME = 0.1f;

class gcGameplay : public gcControl_Delegate, public KES::gListener {
public:
    gsGameplay_Rules rules;
    gsGameplay_Rules levelRules;  // taken at every level start; the rules read this copy
    std::string levelPath;        // empty while no level runs
    gsGameplay_Result result;
    KES::KC_BASE_MANAGER timedActions;  // ticks in every state; emptied when the level stops
    KES::KC_BASE_MANAGER flights;       // the hint's flight; ticks with the board
    KES::G_EFFECT_LIST effects;         // the stages of the bonus coins; tick with the board
    GG_EFFECT_BONUS bonusTemplate;
    std::vector<gsGameplay_BonusCoin> bonusCoins;  // in the order they started
    gcControl_Manager controls;
    KES::G_SPRITE background;
    KES::G_ANIMATION hintAnimation;
    KES::G_PARTICLES finishParticles;  // burst where the hint lands
    KES::G_PARTICLES followParticles;  // trail behind the flying hint
    bool overBoard = false;
    bool running = false;
    bool paused = false;
    bool finished = false;
    bool inputLocked = false;
    int hintDeflection1 = 0;
    int hintDeflection2 = 0;
    float hintSpeed = 0.0f;

    // The board's listeners must be on the dispatcher before this screen's: the rules read the
    // board's count of opened cells on the same event.
    gcGameplay(gcGameplayHost& host, gcGameplayBoard& board, KES::gDispatcher& dispatcher);
    ~gcGameplay() override;
    gcGameplay(const gcGameplay&) = delete;
    gcGameplay& operator=(const gcGameplay&) = delete;

    // Life of a level.
    bool Start(const std::string& path);
    bool Close();
    void StopLevel();
    void Restart();
    void Pause();
    void Resume();

    // Frame: -1 when no level runs or it is paused (the timed actions still tick), else 0.
    int Update();
    void Draw();

    // Input.
    int OnMouseDown(int key);
    int OnMouseMove();
    void SetCursorOverBoard(bool value);
    int GetModeForButton(int key) const;
    int GetModeForHeldButton() const;
    void OnControl(GEControl control) override;

    void AcquireGraphics();
    void ReleaseGraphics();

    // The "settings" and "effects" documents' document elements. The bonus coin's value text takes
    // its font and template from the library and the string table (either may be null).
    bool LoadSettings(const pugi::xml_node& settings);
    void LoadEffects(const pugi::xml_node& effects, const KCFontLibrary* fonts = nullptr,
                     const KES::KC_LOCALIZATION* strings = nullptr);

    // Commands: the text split at "::"; the tokens after "gameplay".
    void SendCommand(const std::string& text);
    void OnMessage(std::deque<std::string> tokens);

    // Rules.
    void UseHint();
    void ApplyHint(gcElement* cell);
    // The coin of a bonus cell: it plays on the cell, flies to the money counter, which takes the
    // money when it lands, and leaves its value rising over the counter.
    void StartBonusEffect(gcElement* cell);
    void OnBonusShown(GG_EFFECT_BONUS* bonus);
    void OnBonusArrived(GG_EFFECT_BONUS* bonus);
    void OnBonusFinished(GG_EFFECT_BONUS* bonus);
    void FinishLevel(bool won);
    void ShowFinishWindow();
    void RestoreMusicVolume();
    bool OfferSecondChance();
    void OnSecondChanceAnswer(int answer);
    void GrantSecondChance();
    void OnRestartAnswer(bool yes);
    void OnHealthEmptyAnswer(bool yes);
    void RestartOrLeave(bool restart);
    void LeaveToLevels();

    // Moves a particle emitter's area onto a point (exact for a circular area).
    static void MoveEmitter(KES::KC_PARTICLE_SYSTEM& system, float x, float y);

    bool IsTutorial() const;
    KCPack* CurrentPack() const;
    KCLevel* CurrentLevel() const;

private:
    void OnCellOpenedRight(gcElement* cell);
    void OnCellOpenedWrong(gcElement* cell);
    void OnOpenAllRight(const std::vector<gcElement*>* cells);
    void OnOpenSomeWrong(const std::vector<gcElement*>* cells);
    void OnOpenUndone(const std::vector<gcElement*>* cells);
    void OnLevelWin();
    void OnLevelLose();
    void AskRestart();
    void AddMoneyOnBoard(int money);
    gsGameplay_BonusCoin* FindBonusCoin(const GG_EFFECT_BONUS* bonus);
    // Ends every coin; one cut short on its way pays the counter at once.
    void DeleteBonusEffects();
    void UnlockProgress(KCPack& pack, KCLevel& level);
    int WrongCells(const std::vector<gcElement*>* cells) const;
    // Adds a timed step of the given length that calls function at its end.
    void AddTimedStep(float time, void (*function)(void*));

    gcGameplayHost& m_host;
    gcGameplayBoard& m_board;
    KES::gDispatcher& m_dispatcher;
    gcElement* m_hintCell = nullptr;
    bool m_hintCharged = false;  // the hint in flight took one of the available hints
    KES::KS_CALLBACK m_hintArrived;
    bool m_hintStartTaken = false;
    KES::KS_VECTOR3 m_hintStart;
    bool m_musicLowered = false;
};
