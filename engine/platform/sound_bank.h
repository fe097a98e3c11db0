#pragma once
// The sound bank: every sound the game plays, by name, read from the sound list into named groups.
// The group "sounds" holds the short sounds played by name, the group "music" is a playlist that
// plays its entries one after the other. Each group has one volume, applied as OpenAL gain.
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace KES {

class KC_SOUND;

// How groups obtain the sound of a resource id ("group file") and give it back. `acquire` takes
// one reference (null when the file is missing or not Ogg Vorbis); `release` gives it back.
struct KS_SOUND_LOADER {
    std::function<KC_SOUND*(const std::string& id, std::uint32_t bufferCount, bool wholeFile)> acquire;
    std::function<void(KC_SOUND* sound)> release;
};

// The loader the groups use; by default the resource repository.
void SetSoundLoader(KS_SOUND_LOADER loader);
const KS_SOUND_LOADER& GetSoundLoader();
// Through the repository: the record of the id, its sound made on first use, one reference.
KS_SOUND_LOADER RepositorySoundLoader();

class cSoundGroup {
public:
    struct SND_INFO {
        std::string name;
        std::string path;       // resource id of the Ogg Vorbis file
        bool looped = false;    // kept, applied to nothing
        bool streamed = false;  // passed unchanged as the sound's whole-file flag
        std::uint32_t cntBuffers = 0;
        KC_SOUND* sound = nullptr;
    };
    using EntryMap = std::map<std::string, std::unique_ptr<SND_INFO>>;

    EntryMap entries;  // ordered by name: the playlist order
    float volume = 1.0f;
    bool playlistRunning = false;

    cSoundGroup();

    // Reads every child element of the group element as an entry; a later name replaces an earlier.
    void LoadEntries(const pugi::xml_node& group);
    static void ReadEntry(SND_INFO& entry, const pugi::xml_node& element);

    // Makes the sound of every entry that has none, through the sound loader.
    void Load();
    // Gives back every entry's sound; the entries then hold none.
    void Release();

    SND_INFO* Find(const std::string& name);

    // Stores the volume and applies it to every sound that plays. The volume keeps the callers'
    // scale; what reaches OpenAL is clamped to 0..1.
    void SetVolume(float volume);

    // -1 for an empty group; otherwise the first entry is restarted and the playlist runs: 1.
    int StartPlaylist();
    // When the current entry is not playing, the next one (wrapping to the first) is restarted.
    void UpdatePlaylist();
    // -1 without a sound; otherwise, with a volume above 0, the sound restarts from its beginning: 1.
    int PlayEntry(SND_INFO* entry);

    // The playlist's current entry; null when the playlist never started.
    const SND_INFO* CurrentEntry() const;

    void Clear();
    void Destroy() { Clear(); }

private:
    EntryMap::iterator m_current;
};

class cSoundBank {
public:
    std::map<std::string, std::unique_ptr<cSoundGroup>> groups;
    bool playlistUpdate = false;
    float checkInterval = 1.0f;  // seconds between playlist steps
    float accumulator = 0.0f;

    // Builds a group from every child element of the "sound" element; a later group of the same
    // name replaces an earlier one.
    void Load(const pugi::xml_node& sound);
    cSoundGroup* GetGroup(const std::string& name);
    // Restarts the entry of the group "sounds": -1 when the group, the entry or its sound is
    // missing; otherwise 1 (also when the group's volume kept it silent).
    int Play(const std::string& name);
    // Once per frame: while playlistUpdate is set, every checkInterval seconds of frame time each
    // running playlist takes one step.
    void Update();
    void Clear();
    void Destroy() { Clear(); }
};

}  // namespace KES
