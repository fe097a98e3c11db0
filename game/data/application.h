#pragma once
// The game's one application object: reads the configuration, picks the edition and its gameplay
// settings, mounts the data folders, selects the language, keeps the user's configuration, applies
// the screen mode and draws the letterbox bands, and owns the game data object that holds every
// game-wide service.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/graphics/font.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/folder_lock.h"
#include "engine/platform/localization.h"
#include "engine/platform/sound_bank.h"
#include "game/data/ads.h"           // KIAdDelegate
#include "game/data/leaderboards.h"  // KCGameCenter_Delegate
#include "game/data/pack_store.h"
#include "game/data/player_manager.h"
#include "game/data/store.h"
#include "game/data/trophy.h"

namespace KES {
class G_SPRITE;
}

class gcGame;

// Every game-wide service, built in member order and torn down in the reverse order.
class gcGameData {
public:
    gcGameData();
    gcGameData(const gcGameData&) = delete;
    gcGameData& operator=(const gcGameData&) = delete;
    ~gcGameData() = default;

    KCStore store;
    KES::KC_LOCALIZATION strings;
    KCWindowManager windows;
    KCPackStore packs;
    KES::cSoundBank sounds;
    KCPlayerManager players;
    KCFontLibrary fonts;
    KCTrophyManager trophies;  // unlocks go to `dispatcher`
    KCLeaderboards leaderboards;
    gcGame* game = nullptr;  // made and given back through the game hooks, never deleted here
    KES::gDispatcher dispatcher;
    KCLanguage language;
};

// How the application object makes and ends the game object, which lives in a higher layer. The
// shell installs them before Init; without a create function no game object is made.
struct gsGameHooks {
    gcGame* (*create)() = nullptr;
    void (*unloadResources)(gcGame* game) = nullptr;  // first step of Shutdown
    void (*destroy)(gcGame* game) = nullptr;          // last step of Shutdown, before the game data goes
};

// One band piece of the letterbox: which sprite, its quad size, its anchor and where it is drawn.
struct gsLetterboxPiece {
    enum Sprite { TILE, LINE };
    Sprite sprite = TILE;
    float width = 0.0f;
    float height = 0.0f;
    int hotSpot = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class gcApplication {
public:
    static constexpr int kLogicalWidth = 1024;
    static constexpr int kLogicalHeight = 768;
    static gcApplication& Instance();

    // Three empty maps, a new game data object, and the window click sound routed to the game's
    // sound bank. Tests make their own; the game uses Instance().
    gcApplication();
    gcApplication(const gcApplication&) = delete;
    gcApplication& operator=(const gcApplication&) = delete;
    // The game data is not touched here: at process exit a worker may still be reading it.
    ~gcApplication() = default;

    // False when no edition matches the configuration, "data data.xml" cannot be loaded, a
    // required configuration key is missing, or another game runs on the user folder. A missing or
    // broken required document is the fatal load error.
    bool Init();
    void Shutdown();

    bool LoadEditions();
    // Only "fullscreen" is taken from the user's file; false when there is none (or it does not
    // parse, or has no "fullscreen"). The file and its ".bak" are kept as players.xml is
    // (ReadUserFileAndBackup): one that does not parse or has another root than "game" is moved
    // aside and the player told, a missing or moved one comes back from a good backup and is
    // written again at once, and one that is there but cannot be read is left alone, and
    // SaveUserConfig then refuses.
    bool LoadUserConfig();
    // The whole configuration as the user's "game.xml", written atomically. False when the user
    // folder is unknown, the file found there (or its backup) could not be read or moved aside, or
    // it cannot be written; failedFile (when given) then names the file that failed.
    bool SaveUserConfig(std::string* failedFile = nullptr) const;
    // False when SaveUserConfig refuses by design (no user folder, or a file there that could not
    // be read): a false save is then no failure to report.
    bool MaySaveUserConfig() const { return !m_userConfigKept && !GetUserFolder().empty(); }
    // The user's "game.xml"; "" without a user folder.
    std::string UserConfigPath() const;
    // Shows the game as IsFullscreen says. The configuration keeps the player's own choice: a
    // small desktop forces full screen for the run, never into the saved file.
    void ApplyFullscreen();
    // Full screen as shown: the player's setting, or a desktop smaller than the game's screen.
    bool IsFullscreen() const;
    void DrawLetterbox();
    // What DrawLetterbox draws for the screen mode, edition and flags (nothing before the
    // sprites are loaded).
    std::vector<gsLetterboxPiece> LetterboxPieces() const;

    // Ends in "/"; "" when the folder cannot be resolved (no home, or company or product is not a
    // plain folder name): nothing is then saved.
    std::string GetUserFolder() const;
    bool IsMobilePlatform() const;
    int Platform() const;

    // The music's gain is worked out here alone, from the current player's volume, the ceiling a
    // jingle over it sets and whether the game is active, so that none of them undoes another.
    // MuteAudio silences both groups while the game is inactive; RestoreAudio gives back the
    // player's volumes when it is active again.
    void MuteAudio();
    void RestoreAudio();
    // The music plays at this gain at most; kNoMusicCeiling lifts the hold.
    void SetMusicCeiling(float ceiling);
    static constexpr float kNoMusicCeiling = 1.0f;
    float MusicVolume() const;
    int PlaySound(const std::string& name);

    KCPropertyMap& Config() { return m_config; }
    const KCPropertyMap& Config() const { return m_config; }
    KCPropertyMap& Edition() { return m_edition; }
    const KCPropertyMap& Edition() const { return m_edition; }
    KCPropertyMap& GameplaySettings() { return m_gameplay; }
    const KCPropertyMap& GameplaySettings() const { return m_gameplay; }
    gcGameData* GameData() const { return m_data; }
    gcGame* Game() const { return m_data ? m_data->game : nullptr; }

    bool SideBars() const { return m_sideBars; }
    bool TopBottomBars() const { return m_topBottomBars; }
    KES::G_SPRITE* TileSprite() const { return m_tile.get(); }
    KES::G_SPRITE* LineSprite() const { return m_line.get(); }
    const std::vector<std::string>& DataFolders() const { return m_dataFolders; }

    static gsGameHooks gameHooks;

private:
    void CollectDataFolders(const std::string& folder);
    bool LoadLetterboxSprites();
    bool LoadLanguage();
    bool CheckConfig() const;
    // One game per user folder: two would each write their own profiles over the other's saves.
    // False (the player told, in their language) when another game holds it. Runs before anything
    // of the user's is read, so a refused start leaves every file as it was.
    bool LockUserFolder();

    KCPropertyMap m_config;
    KCPropertyMap m_gameplay;
    KCPropertyMap m_edition;
    gcGameData* m_data = nullptr;

    std::unique_ptr<KES::G_SPRITE> m_tile;
    std::unique_ptr<KES::G_SPRITE> m_line;
    bool m_sideBars = false;
    bool m_topBottomBars = false;
    bool m_userConfigKept = false;           // the user's file could not be read: never written over
    std::vector<std::string> m_dataFolders;  // every path below data/share, each after those below it
    bool m_audioMuted = false;               // the game is inactive
    float m_musicCeiling = kNoMusicCeiling;
    KES::KC_FOLDER_LOCK m_userFolderLock;    // held from Init to the end of Shutdown
};

// The window manager's click sound: the named entry of the group "sounds" of the context's game
// data (context: the gcApplication).
void gcPlayWindowSound(void* context, std::string name);
