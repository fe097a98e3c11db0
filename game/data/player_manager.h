#pragma once
// Owns the player profiles, knows the current one, and reads and writes them as "players.xml" in
// the user folder. Saved profiles are user data: a file that cannot be parsed is moved aside and
// the player told, and profiles that were never loaded are never written over a file.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/player.h"

class gcPlayer;
class KCPlayerManager;
namespace KES {
class KC_LOCALIZATION;
}

// The game object's view of the manager.
class KIPlayerManagerDelegate {
public:
    virtual void OnCurrentPlayerChanged(KCPlayerManager* manager, KCPlayer* player) = 0;
    virtual void OnPlayersLoaded(KCPlayerManager* manager) = 0;

protected:
    ~KIPlayerManagerDelegate() = default;
};

class KCPlayerManager {
public:
    enum class LoadState {
        NotLoaded,  // Load not run, or the file could not be read: saving would lose profiles
        Loaded,     // read from the file (or from its backup)
        FirstRun,   // no file yet, or the broken one was moved aside
    };

    static constexpr const char* kFileName = "players.xml";
    // A file with another root element is not a list of profiles: it is damaged.
    static constexpr const char* kRootName = "Players";

    KCPlayerManager() = default;
    KCPlayerManager(const KCPlayerManager&) = delete;
    KCPlayerManager& operator=(const KCPlayerManager&) = delete;

    void SetDelegate(KIPlayerManagerDelegate* delegate) { m_delegate = delegate; }
    // Not owned; profiles read from the file start from its volumes and hearts.
    void SetProfileTemplate(const gcPlayer* profileTemplate) { m_template = profileTemplate; }
    // Not owned; what the player is told about the file comes from it (keys without it).
    void SetStrings(const KES::KC_LOCALIZATION* strings) { m_strings = strings; }

    // Reads folder + "players.xml" (folder ends in "/"). A file that is missing or damaged beside an
    // intact ".bak" gives the backup's profiles, written back as the file at once (the ".bak" stays)
    // and the player told. A ".bak" that cannot be used is moved aside and the player told. A
    // profile whose name reads the same as an earlier one's but is spelt otherwise in the file is
    // kept under a free name. False when no profiles could be read; the delegate hears
    // OnPlayersLoaded in every case.
    bool Load(const std::string& folder);
    // Writes folder + "players.xml" atomically, keeping the previous file as ".bak". False when
    // nothing was written: no folder, profiles never loaded, or a write error; failedFile (when
    // given) then names the file that could not be written, and errno tells why.
    bool Save(const std::string& folder, std::string* failedFile = nullptr) const;
    // False when Save refuses by design (no folder, profiles never loaded): the player was told at
    // start-up, and a false Save is then no failure to report.
    bool MaySave(const std::string& folder) const {
        return m_loadState != LoadState::NotLoaded && !folder.empty();
    }

    LoadState GetLoadState() const { return m_loadState; }
    // Name of the broken file as it was moved aside, "" when none was.
    const std::string& GetMovedAsidePath() const { return m_movedAside; }

    KCPlayer* GetCurrentPlayer() const { return m_current; }
    KCPlayer* FindPlayer(const std::wstring& name) const;
    bool SetCurrentPlayer(const std::wstring& name);
    bool RemovePlayer(const std::wstring& name);
    std::vector<std::wstring> GetPlayerNames() const;
    // Appends a profile (taken over) and returns it.
    KCPlayer* AddPlayer(std::unique_ptr<KCPlayer> player);
    const std::vector<std::unique_ptr<KCPlayer>>& GetPlayers() const { return m_players; }

private:
    // Fills the list from a parsed document's "player" elements; returns the "current" name it
    // names. renamed gets (name, new name) for every profile kept under a free name.
    std::wstring ReadProfiles(const pugi::xml_node& root,
                              std::vector<std::pair<std::wstring, std::wstring>>& renamed);
    std::string Text(const char* key, std::initializer_list<std::string> args = {}) const;
    void Notify(const std::string& text) const;

    KCPlayer* m_current = nullptr;
    std::vector<std::unique_ptr<KCPlayer>> m_players;
    KIPlayerManagerDelegate* m_delegate = nullptr;
    const gcPlayer* m_template = nullptr;
    const KES::KC_LOCALIZATION* m_strings = nullptr;
    LoadState m_loadState = LoadState::NotLoaded;
    std::string m_movedAside;
};
