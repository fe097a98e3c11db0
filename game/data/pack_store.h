#pragma once
// Every pack of the game, one list per pack type in folder-name order, the pack the player is in,
// and the moves of progress between the packs and the current player's pack and level records.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "game/data/pack.h"

class KCPackStore {
public:
    using PackList = std::deque<KCPack>;  // a deque keeps pointers to packs valid while appending

    // A player's records, by pack name and by full level name: null when absent.
    using RecordLookup = std::function<const KCPropertyMap*(const std::string& name)>;
    // Inserts the record, or replaces an existing one whole.
    using RecordStore = std::function<void(const std::string& name, const KCPropertyMap& record)>;

    KCPackStore();
    KCPackStore(const KCPackStore&) = delete;
    KCPackStore& operator=(const KCPackStore&) = delete;

    // Loads every "tutorial..." (type 1) and "pack..." (type 0) folder of Resources, in name order,
    // and numbers the packs of each type from 1. False when already loaded.
    bool LoadAll(const KES::KC_LOCALIZATION* context, const std::string& packFileName);
    // Unloads and forgets every pack; false when nothing was loaded.
    bool UnloadAll();
    bool IsLoaded() const { return m_loaded; }

    // Resets every pack to its loaded state, then takes the player's records.
    template <class Player>
    void ApplyProgress(const Player& player) {
        ApplyRecords([&player](const std::string& n) { return player.GetPackRecord(n); },
                     [&player](const std::string& n) { return player.GetLevelRecord(n); });
    }
    // Writes every pack's and level's record into the player; nothing for a null player.
    template <class Player>
    void StoreProgress(Player* player) {
        if (!player) return;
        StoreRecords(
            [player](const std::string& n, const KCPropertyMap& r) { player->SetPackRecord(n, r); },
            [player](const std::string& n, const KCPropertyMap& r) { player->SetLevelRecord(n, r); });
    }
    void ApplyRecords(const RecordLookup& packRecord, const RecordLookup& levelRecord);
    void StoreRecords(const RecordStore& storePack, const RecordStore& storeLevel);

    // The ordinary pack of that name, else the tutorial one, becomes current (null when none).
    KCPack* SelectPack(const std::string& name);
    // The pack named by the part before the first "." becomes current with that level as its
    // current level. False, changing nothing, when no pack or no level of the pack has the name.
    bool SelectLevel(const std::string& fullName);
    KCPack* CurrentPack() const { return m_current; }

    // Whether a pack follows the current one in the list of its type, and that pack
    // (KCPack::Empty when none).
    bool HasNextPack() const;
    const KCPack& GetNextPack() const;
    // The same for writing (unlocking it); null when none.
    KCPack* GetNextPackMutable();

    PackList& GetPacks(KEPack::Type type) { return m_packs[type]; }
    const PackList& GetPacks(KEPack::Type type) const { return m_packs.at(type); }

    // Over the ordinary packs only.
    unsigned GetStars() const;
    unsigned GetPerfectCount() const;

    // The pack of that type and name, else null.
    KCPack* HasPack(const std::string& name, KEPack::Type type);
    KCPack* FindPack(const std::string& name, KEPack::Type type);

private:
    // Index of the pack after the current one in its list; npos when there is none.
    std::size_t NextIndex() const;

    bool m_loaded = false;
    KCPack* m_current = nullptr;
    std::map<KEPack::Type, PackList> m_packs;
};
