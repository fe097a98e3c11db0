/*
 * Keeps the packs found below the resources folder in two lists, ordinary and tutorial, and moves
 * player progress between them and outside records. Loading comes first and fills the lists;
 * applying records then resets every pack and level before laying saved values over them, and
 * storing writes the same keys back. The selected pack is a pointer into these lists, which the
 * next-pack queries start from and unloading clears.
 */
#include "game/data/pack_store.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/file_system.h"

namespace {

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Copies of the named properties of a map, as a record.
KCPropertyMap Record(const KCPropertyMap& from, std::initializer_list<const char*> keys) {
    KCPropertyMap record;
    for (const char* key : keys) record.SetProperty(key, from.GetConst(key));
    return record;
}

// A best time no win can have (negative, none, not a number) reads as no time at all.
float SoundTime(float time) {
    // Zero counts as no time too, and a finite time above NO_TIME is held to it.
    return std::isfinite(time) && time > 0.0f ? std::min(time, KCLevel::NO_TIME) : KCLevel::NO_TIME;
}

}  // namespace

KCPackStore::KCPackStore() {
    // Both lists must exist from the start: the const methods read them with at(), which throws
    // for a missing key.
    m_packs[KEPack::ORDINARY];
    m_packs[KEPack::TUTORIAL];
}

// False means the packs were already loaded and nothing was done; UnloadAll must come before
// another load.
bool KCPackStore::LoadAll(const KES::KC_LOCALIZATION* context, const std::string& packFileName) {
    if (m_loaded) return false;
    std::vector<std::string> folders;
    KES::KC_FILE_SYSTEM::ListDirectory(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder(), folders,
                                       KES::LIST_FOLDERS, "*");
    for (const std::string& folder : folders) {
        KEPack::Type type;
        // The folder's name alone decides its type; a folder with neither prefix is not a pack and
        // is skipped.
        if (StartsWith(folder, "tutorial"))
            type = KEPack::TUTORIAL;
        else if (StartsWith(folder, "pack"))
            type = KEPack::ORDINARY;
        else
            continue;
        PackList& list = m_packs[type];
        // Built in place, since a pack cannot be copied. Its number is the list's size after this,
        // so each type counts from 1: the first tutorial is 1 however many ordinary packs came
        // before it.
        KCPack& pack = list.emplace_back();
        pack.Load(folder, context, type, packFileName);
        // Numbered in the snapshot too, so that applying progress keeps the number.
        const auto number = static_cast<unsigned>(list.size());
        pack.properties.SetUnsigned("number", number);
        pack.defaults.SetUnsigned("number", number);
    }
    m_loaded = true;
    return true;
}

bool KCPackStore::UnloadAll() {
    if (!m_loaded) return false;
    for (auto& [type, list] : m_packs) {
        // Packs release their resource groups before the list destroys them, as Unload needs their
        // names and levels.
        for (KCPack& pack : list) pack.Unload();
        list.clear();
    }
    // The selection pointed into the lists just cleared.
    m_current = nullptr;
    m_loaded = false;
    return true;
}

// May be run again for another set of records: every level's four progress values are written
// whether it has a record or not, so nothing of the earlier progress stays behind.
void KCPackStore::ApplyRecords(const RecordLookup& packRecord, const RecordLookup& levelRecord) {
    for (auto& [type, list] : m_packs) {
        for (KCPack& pack : list) {
            // Replaces the whole property map, so it must come before the lock and the open state
            // are set.
            pack.Refresh();
            // A record without the key keeps the pack's own lock: a missing key reads as unlocked.
            if (const KCPropertyMap* record = packRecord(pack.Name()); record && record->Has("is_lock"))
                pack.properties.SetString("is_lock", record->GetConst("is_lock").GetString());
            bool anyOpen = false;
            for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
                KCPropertyMap& level = pack.LevelAt(i).properties;
                // Without a saved state, tutorial levels start open and ordinary ones closed, with
                // no stars, no score and no time.
                bool isOpen = type == KEPack::TUTORIAL;
                unsigned stars = 0;
                unsigned score = 0;
                float time = KCLevel::NO_TIME;
                if (const KCPropertyMap* record = levelRecord(level.GetConst("name").GetString())) {
                    if (record->Has("is_open")) isOpen = record->GetConst("is_open").GetInt() != 0;
                    // Records come from a file a player can edit: a value no level can earn is
                    // held to one it can ("-1" stars would read as 4294967295).
                    stars = static_cast<unsigned>(std::clamp(record->GetConst("stars").GetInt(), 0,
                                                             static_cast<int>(KCLevel::MAX_STARS)));
                    const KCProperty& savedScore = record->GetConst("score");
                    score = savedScore.GetInt() < 0 ? 0 : savedScore.GetUnsigned();
                    // The best time is saved with the record; without reading it back the next save
                    // would overwrite it with whatever the level held before.
                    if (record->Has("time")) time = SoundTime(record->GetConst("time").GetFloat());
                }
                level.SetBool("is_open", isOpen);
                level.SetUnsigned("stars", stars);
                level.SetUnsigned("score", score);
                level.SetFloat("time", time);
                anyOpen = anyOpen || isOpen;
            }
            // A pack is open when at least one of its levels is; a pack without levels is closed.
            pack.properties.SetBool("is_open", anyOpen);
        }
    }
}

void KCPackStore::StoreRecords(const RecordStore& storePack, const RecordStore& storeLevel) {
    for (auto& [type, list] : m_packs) {
        for (KCPack& pack : list) {
            // Only the lock is saved for a pack, because its open state is worked out again from
            // its levels in ApplyRecords. The level keys below must match those read there.
            storePack(pack.Name(), Record(pack.properties, {"is_lock"}));
            for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
                const KCPropertyMap& level = pack.LevelAt(i).properties;
                storeLevel(level.GetConst("name").GetString(),
                           Record(level, {"is_open", "stars", "score", "time"}));
            }
        }
    }
}

// An ordinary pack wins over a tutorial of the same name. An unknown name clears the selection,
// unlike SelectLevel, which leaves it as it was.
KCPack* KCPackStore::SelectPack(const std::string& name) {
    m_current = FindPack(name, KEPack::ORDINARY);
    if (!m_current) m_current = FindPack(name, KEPack::TUTORIAL);
    return m_current;
}

bool KCPackStore::SelectLevel(const std::string& fullName) {
    // Level names carry their pack's name: "pack1.03" gives "pack1" here, but the level is looked
    // up by the full text. Without a dot the whole text is taken as the pack name.
    const std::string packName = fullName.substr(0, fullName.find('.'));
    KCPack* pack = FindPack(packName, KEPack::ORDINARY);
    if (!pack) pack = FindPack(packName, KEPack::TUTORIAL);
    if (!pack) return false;
    KCLevel* level = pack->FindLevelMutable(fullName);
    if (!level) return false;
    // Changed only once both pack and level are found, so a failed call leaves no half-made
    // selection.
    m_current = pack;
    pack->currentLevel = level;
    return true;
}

// Position of the pack after the selected one in the list of the same type, so a tutorial is never
// followed by an ordinary pack. With three packs, index 1 gives 2, while index 2 gives npos, as
// does having no selection.
std::size_t KCPackStore::NextIndex() const {
    if (!m_current) return std::string::npos;
    const PackList& list = m_packs.at(m_current->type);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Name() == m_current->Name()) return i + 1 < list.size() ? i + 1 : std::string::npos;
    return std::string::npos;
}

bool KCPackStore::HasNextPack() const {
    return NextIndex() != std::string::npos;
}

const KCPack& KCPackStore::GetNextPack() const {
    const std::size_t next = NextIndex();
    return next == std::string::npos ? KCPack::Empty : m_packs.at(m_current->type)[next];
}

// Null when there is no next pack, where the const form gives the shared empty pack, which must
// not be written to.
KCPack* KCPackStore::GetNextPackMutable() {
    const std::size_t next = NextIndex();
    return next == std::string::npos ? nullptr : &m_packs[m_current->type][next];
}

unsigned KCPackStore::GetStars() const {
    unsigned stars = 0;
    // Tutorial stars do not count towards the total.
    for (const KCPack& pack : m_packs.at(KEPack::ORDINARY)) stars += pack.GetStars();
    return stars;
}

unsigned KCPackStore::GetPerfectCount() const {
    unsigned count = 0;
    for (const KCPack& pack : m_packs.at(KEPack::ORDINARY)) count += pack.GetPerfectCount();
    return count;
}

KCPack* KCPackStore::HasPack(const std::string& name, KEPack::Type type) {
    return FindPack(name, type);
}

// Exact match within one type; null when there is none.
KCPack* KCPackStore::FindPack(const std::string& name, KEPack::Type type) {
    for (KCPack& pack : m_packs[type])
        if (pack.Name() == name) return &pack;
    return nullptr;
}
