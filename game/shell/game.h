#pragma once
// The game object: owns the level screen and ties the menu windows, the level and the game data
// together. Every command string of the game enters through ProcessCommand; windows call it to
// start a level and to move between the menu pages. Made by the application object through its
// game hooks (gcInstallGameHooks) and deleted by it at shutdown.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/graphics/cursor.h"
#include "game/data/ads.h"
#include "game/data/game_player.h"
#include "game/data/leaderboards.h"
#include "game/data/player_manager.h"
#include "game/data/trophy.h"
#include "game/gameplay/ambient.h"
#include "game/gameplay/board_parts.h"
#include "game/gameplay/gameplay.h"
#include "game/gameplay/gameplay_host.h"
#include "game/gameplay/level_board.h"

class gcGameData;
class KCFontLibrary;
class KCPack;
class KCWindow;
class KCWindowManager;
namespace KES {
class KC_LOCALIZATION;
}

// The game service. Nothing answers on this platform: no score ever leaves the program.
class KCGameCenter {
public:
    static KCGameCenter& Instance();
    void SetDelegate(KCGameCenter_Delegate* delegate) { m_delegate = delegate; }
    KCGameCenter_Delegate* GetDelegate() const { return m_delegate; }
    void SubmitScore(const std::string& /*leaderboardId*/, long long /*value*/) {}

private:
    KCGameCenter_Delegate* m_delegate = nullptr;
};

// The level screen's panel: the ambient around the board behind the interface the board uses.
class gcGamePanel : public gcGameplayPanel {
public:
    gcAmbient ambient;

    gcGamePanel(gsProcess_Settings* settings, KES::gDispatcher* dispatcher, const KCFontLibrary* fonts);

    bool Load() override;
    // The error display: its pending marks' timers and the animations of the marks on show.
    void Update() override { ambient.errors.Update(); }
    void DrawBeneath() override { ambient.DrawUnder(); }
    void DrawAbove() override { ambient.Draw(); }
    void AcquireGraphics() override { ambient.AcquireTextures(); }
    void ReleaseGraphics() override { ambient.ReleaseTextures(); }
    void SetErrorsAllowed(int errors) override;
    void ResetErrorDisplay() override;
    void AddMoney(int money) override;
    void OnMessage(std::deque<std::string>& tokens) override;
};

class gcGame : public KIAdDelegate,
               public KIPlayerManagerDelegate,
               public KES::gListener,
               public KCGameCenter_Delegate,
               public gcGameplayHost {
public:
    // The trophy names the game reports to.
    static constexpr const char* kTrophyAll = "achievements_txt_alltrophies_name";
    static constexpr const char* kTrophyTraining = "achievements_txt_training01_name";
    static constexpr const char* kTrophyNoHints = "achievements_txt_hints01_no_name";
    static constexpr const char* kTrophyHints = "achievements_txt_hints01_name";
    static constexpr const char* kTrophyNoErrors = "achievements_txt_noerrors01_name";
    static constexpr const char* kTrophyInTime = "achievements_txt_intime01_name";
    static constexpr const char* kTrophyLives = "achievements_txt_lives01_buy_name";

    // Takes the font library, localization and game data of the application; subscribes the
    // option events 3, 2, 1, 0 and joins the game data's dispatcher.
    gcGame();
    explicit gcGame(gcGameData* data);
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;
    ~gcGame() override;

    // --- resources and windows ---
    // The ordered load steps; false at the first step that fails (the steps done stay done).
    bool LoadResources();
    // The file a failed LoadResources stopped at and why, for the player; empty otherwise.
    const std::string& LoadFailure() const { return m_loadFailure; }
    // Closes every window, then opens (resources held, not shown) the start windows. Always true.
    bool OpenStartWindows();
    bool CloseStartWindows();
    void UnloadResources();

    // --- commands ---
    // Tokens joined by "::"; the first picks "gameplay", "windows" or "focus_lost" (exact case).
    void ProcessCommand(const std::string& command);
    // "open" / "close" and the window name.
    void WindowCommand(std::deque<std::string> tokens);

    // --- frame ---
    int Update();
    void Draw();
    // A released key or mouse button (1 left, 2 right, 4 middle): the windows, then the level.
    int OnMouseUp(int key);

    // --- level ---
    // "pack.level". False when the level does not load: the level list comes back at the next
    // update, whatever the caller closes meanwhile.
    bool StartLevel(const std::string& fullLevelName);
    bool ShouldAskTutorial() const;
    void OnTutorialQuestionAnswer(int answer);
    // The menu frame and the level list ("Level_Title", "Levels"); the fade is hidden.
    void LeaveToLevels() override;

    // --- menu pages ---
    void EnterMenus();
    void HideOtherMenuPages(const std::string& page);
    void ShowPackList();
    void ShowTutorialList();
    void HideMenuFrame();
    // The frame and the level list hidden at once; (object, function) hears when the frame is gone.
    void HideMenusForLevel(void* object, void (*function)(void*));

    // --- players and options ---
    // Profiles and the user's settings. A file that cannot be written is kept as it was and the
    // player is told (once, until a later save of it works); the next save tries again.
    void SavePlayers() override;
    // A copy of the default-settings player under that name, appended to the manager; null when
    // the name is taken. The first profile becomes current.
    gcPlayer* CreatePlayer(const std::wstring& name);
    void OnCurrentPlayerChanged(KCPlayerManager* manager, KCPlayer* player) override;
    void OnPlayersLoaded(KCPlayerManager* manager) override;
    void NotifyPlayerPropertyChanged(const std::string& name, const KCProperty& property);
    void OnSoundVolumeChanged();
    void OnMusicVolumeChanged();
    void OnFullscreenChanged();
    void OnCursorChanged();
    void SetSystemCursor(bool show);

    // --- hearts and trophies ---
    void LoseHeart() override;
    // Bonus money, leaderboards, the "Trophy_Get" pop-up and the all-trophies trophy; the bonus is
    // saved before the pop-up shows. Nothing without a current player.
    void AwardTrophy(const std::string& name);
    void CheckLevelTrophies() override;
    void ShowTrophyCards() override;
    // Re-derives the unlocked trophies of a newly current player, silently.
    void CheckAllTrophies(KCPlayer* player);
    bool AllOtherTrophiesHeld() const;
    void SubmitLeaderboards();
    // After a purchase: reports the lives count to the lives trophy and awards it when it unlocks.
    void CheckLivesTrophy();

    // --- ads and the game service (inert on this platform) ---
    void ShowAd(const std::string& placement);
    void HideBannerAds();
    void RequestOffers();
    void OnAdReward(int amount, int) override;
    void OnAdOpened(KEAdProvider provider) override;
    void OnAdHideBanners(KEAdProvider provider) override;
    void OnAdClosed(KEAdProvider provider) override;
    void OnAdStateChanged(KEAdProvider provider, int state, int) override;
    void OnOfferWallAvailable(KEAdProvider provider, int) override;
    void OnGameCenterSucceeded() override;
    void OnGameCenterFailed() override;

    // --- access for the windows ---
    gcGameplay& Gameplay() { return m_gameplay; }
    const gcGameplay& Gameplay() const { return m_gameplay; }
    gcLevelBoard& Board() { return m_board; }
    gcGamePanel& Panel() { return m_panel; }
    gcPlayer& DefaultPlayer() { return m_defaultPlayer; }
    const gcPlayer& DefaultPlayer() const { return m_defaultPlayer; }
    KES::G_CURSOR& Cursor() { return m_cursor; }
    gcGameData* Data() const { return m_data; }
    bool GameCenterAnswered() const { return m_gameCenterAnswered; }
    // The current profile, or null.
    gcPlayer* CurrentPlayer() override;
    // Sound and music of the current profile, or of the default-settings player without one.
    float SoundVolume() const;
    float MusicVolume() const;
    // Platform 0 or 1 of the edition.
    bool IsDesktop() const;

    // --- the level screen's requests (gcGameplayHost) ---
    KCPackStore* PackStore() override;
    const KES::KC_LOCALIZATION* Strings() override { return m_strings; }
    int EditionInt(const std::string& key) override;
    bool LoadLevelDocument(const std::string& path, pugi::xml_document& document) override;
    // The level screen's document of an edition gameplay setting ("settings", "effects", ...); a
    // missing or broken one is the fatal load error "gameplay." + key.
    bool LoadGameplayDocument(const std::string& key, pugi::xml_document& document);
    void PlaySound(const std::string& name) override;
    float SoundLength(const std::string& name) override;
    void LowerMusic(bool lowered) override;
    void UpdateHintTrophy(unsigned hintUseCount) override;
    bool SetupFinishWindow(bool tutorial, const gsGameplay_Result& result) override;
    void QueueFinishWindow(bool tutorial) override;
    bool ShowSecondChance(Closure<void(int)> answer, Closure<void()> shown) override;
    void ShowConfirm(const std::string& window, Closure<void(bool)> answer, Closure<void()> shown) override;
    void ShowFade(Closure<void()> shown) override;
    void ShowWindow(const std::string& window, std::function<void()> onClose) override;
    void HideWindow(const std::string& window) override;
    void ShowTip(const std::string& window, std::function<void()> onClose) override;
    void ShowFirstTutorialStep() override;
    void ShowNextTutorialStep() override;
    void CloseTutorialStep() override;

private:
    KCWindowManager& Windows() const;
    bool TutorialPackCurrent() const;
    // Trophies earned in one go. Their bonuses are paid and saved before any of their cards shows:
    // what a card announces is on disk, since a trophy earned from saved statistics never pays
    // again.
    struct TrophyAwards {
        bool save = false;
        std::vector<KES::G_TROPHY*> cards;
    };
    // One trophy check; true when it unlocked the trophy. With awards, an unlocked trophy is paid
    // into them; without, it is only derived.
    bool CheckTrophy(const std::string& name, const KES::G_TROPHY::VALUE& value, TrophyAwards* awards);
    // The bonus and leaderboards of an unlocked trophy, its card and the all-trophies trophy it may
    // complete; nothing without a current player.
    void PayTrophy(const std::string& name, TrophyAwards& awards);
    // The money trophies, each against the most money as it is when checked.
    void CheckMoneyTrophies(KES::G_TROPHY::VALUE& value, TrophyAwards& awards);
    // After a payment: the money trophies it reached, then the save, then one card per trophy in
    // the order they were earned.
    void DeliverAwards(TrophyAwards& awards);
    void QueueTrophyCards(const std::vector<KES::G_TROPHY*>& cards);
    // Keeps the player's account of one file's save: a failure is told once, and again only after
    // a later save of the file has worked. A new failure adds the text of textKey and the path to
    // notice, with the file that failed and why; true then.
    // error: errno of a failed save; failedFile: the file that could not be written, when not path
    // itself (its backup).
    bool NoteSave(bool saved, int error, bool& failing, const std::string& path, const char* textKey,
                  std::string& notice, const std::string& failedFile = {}) const;
    // Forgets the last player handled by CheckAllTrophies once that profile has left the manager.
    void ForgetRemovedTrophyPlayer();
    // Cursor, screen mode and volumes of a profile.
    void ApplyPlayerOptions(const gcPlayer& player);
    void SetGroupVolume(const std::string& group, float volume);
    void ShowMenuWindow(const std::string& name, bool immediate);
    void HideOpenWindow(const std::string& name, bool immediate);
    static void OnItemBought(void* self, std::string item);
    static void OnWindowClicked(void* hook, int id);

    // A window's close callback asked for by the level screen.
    struct CloseHook {
        std::function<void()> function;
    };

    gcGameData* m_data;
    gcBoardParts m_parts;
    gcLevelBoard m_board;
    gcGamePanel m_panel;
    gcGameplay m_gameplay;  // the level screen
    KES::G_CURSOR m_cursor;
    gcPlayer m_defaultPlayer;
    KCFontLibrary* m_fonts;
    KES::KC_LOCALIZATION* m_strings;
    bool m_gameCenterAnswered = false;
    const KCPlayer* m_lastTrophyPlayer = nullptr;
    // Cards of the trophies a won level paid, shown with its finish card.
    std::vector<KES::G_TROPHY*> m_levelTrophyCards;
    bool m_leaveToLevelsPending = false;
    bool m_loaded = false;  // every load step ran: only then may the unload save the profiles
    std::string m_loadFailure;
    // The last save of "players.xml" or of the user's "game.xml" failed and the player was told.
    bool m_playersSaveFailing = false;
    bool m_settingsSaveFailing = false;
    std::map<std::string, std::unique_ptr<CloseHook>> m_closeHooks;
};

// Installs the application's game hooks: make a gcGame, unload its resources, delete it.
void gcInstallGameHooks();
// The game object of the application, or null before Init.
gcGame* gcGetGame();
