/*
 * Turns the sound list's XML into groups of entries, obtains their sounds through a replaceable
 * loader and plays them singly or as playlists. LoadEntries fills only the descriptions; Load must
 * follow before anything can be heard, and Release hands the sounds back. Both direct play and
 * playlist steps end in PlayEntry, which applies the group's volume. Calls that change a source
 * hold g_AudioLock, while the entry maps themselves have no lock here.
 */
#include "engine/platform/sound_bank.h"

#include <mutex>

#include "engine/core/app.h"
#include "engine/core/results.h"
#include "engine/core/string_utils.h"
#include "engine/platform/audio.h"
#include "engine/platform/repository.h"
#include "engine/platform/sound.h"

namespace KES {

namespace {
// A function-local static is built on first use, so the default loader exists even if another
// static object's constructor asks for it.
KS_SOUND_LOADER& Loader() {
    static KS_SOUND_LOADER loader = RepositorySoundLoader();
    return loader;
}
}  // namespace

// Groups look the loader up on each Load and Release, so a sound acquired through the old loader
// would go to the new one's release. Swap loaders while no group holds sounds.
void SetSoundLoader(KS_SOUND_LOADER loader) {
    Loader() = std::move(loader);
}

const KS_SOUND_LOADER& GetSoundLoader() {
    return Loader();
}

KS_SOUND_LOADER RepositorySoundLoader() {
    return KS_SOUND_LOADER{[](const std::string& id, std::uint32_t bufferCount, bool wholeFile) -> KC_SOUND* {
                               if (!g_Repository) return nullptr;
                               // Lookup, load and reference as one step of the repository.
                               auto lock = KC_REPOSITORY::Lock();
                               KS_RESOURCE* record = g_Repository->Find(id);
                               if (!record) return nullptr;
                               KC_SOUND* sound = GetSoundResource(record, bufferCount, wholeFile);
                               // The reference is taken only once a sound exists, so a failed
                               // acquire leaves nothing to give back.
                               if (sound) AddResourceRef(record);
                               return sound;
                           },
                           [](KC_SOUND* sound) { DropResourceRef(sound); }};
}

cSoundGroup::cSoundGroup() : m_current(entries.end()) {}

void cSoundGroup::ReadEntry(SND_INFO& entry, const pugi::xml_node& element) {
    entry.path = element.attribute("path").as_string();
    entry.streamed = ParseXmlBool(element.attribute("streamed").as_string());
    entry.cntBuffers = element.attribute("cnt_buffers").as_uint();
    entry.name = element.attribute("name").as_string();
    entry.looped = ParseXmlBool(element.attribute("looped").as_string());
    entry.sound = nullptr;
}

void cSoundGroup::LoadEntries(const pugi::xml_node& group) {
    for (const pugi::xml_node& element : group.children()) {
        if (element.type() != pugi::node_element) continue;
        auto entry = std::make_unique<SND_INFO>();
        ReadEntry(*entry, element);
        const std::string name = entry->name;
        // An entry replaced by a duplicate name is destroyed, so pointers that Find returned for
        // it become invalid.
        entries[name] = std::move(entry);
    }
}

void cSoundGroup::Load() {
    const KS_SOUND_LOADER& loader = GetSoundLoader();
    if (!loader.acquire) return;
    for (auto& [name, entry] : entries) {
        // Entries that already hold a sound are skipped, which keeps one reference per entry over
        // repeated calls; failed ones are tried again.
        if (!entry->sound) entry->sound = loader.acquire(entry->path, entry->cntBuffers, entry->streamed);
    }
}

void cSoundGroup::Release() {
    const KS_SOUND_LOADER& loader = GetSoundLoader();
    for (auto& [name, entry] : entries) {
        if (entry->sound && loader.release) loader.release(entry->sound);
        // No pointer is kept to a sound that the next free pass may delete.
        entry->sound = nullptr;
    }
}

cSoundGroup::SND_INFO* cSoundGroup::Find(const std::string& name) {
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second.get();
}

void cSoundGroup::SetVolume(float newVolume) {
    volume = newVolume;
    std::lock_guard lock(g_AudioLock);
    for (auto& [name, entry] : entries) {
        if (entry->sound) entry->sound->SetGain(volume);
    }
}

int cSoundGroup::PlayEntry(SND_INFO* entry) {
    if (!entry || !entry->sound) return RESULT_FAILED;
    // At volume 0 the source isn't touched: a sound already playing is not stopped, and the result
    // is still RESULT_OK.
    if (volume > 0.0f) {
        std::lock_guard lock(g_AudioLock);
        entry->sound->Stop();
        // The gain is set before the source starts, so that no moment plays at full volume.
        entry->sound->SetGain(volume);
        entry->sound->Play();
    }
    return RESULT_OK;
}

int cSoundGroup::StartPlaylist() {
    if (entries.empty()) return RESULT_FAILED;
    m_current = entries.begin();
    if (m_current->second->sound) PlayEntry(m_current->second.get());
    playlistRunning = true;
    return RESULT_OK;
}

void cSoundGroup::UpdatePlaylist() {
    if (!playlistRunning || entries.empty() || m_current == entries.end()) return;
    const KC_SOUND* sound = m_current->second->sound;
    if (sound && sound->IsPlaying()) return;
    // With entries a, b and c and c current, the increment reaches the end and wraps to a. An
    // entry without a sound uses up one step in silence.
    if (++m_current == entries.end()) m_current = entries.begin();
    PlayEntry(m_current->second.get());
}

const cSoundGroup::SND_INFO* cSoundGroup::CurrentEntry() const {
    return m_current == entries.end() ? nullptr : m_current->second.get();
}

// The loader isn't called here, so Release has to come first for held references to be given back.
void cSoundGroup::Clear() {
    entries.clear();
    // Clearing invalidates the old iterator; the end position makes CurrentEntry return null
    // again.
    m_current = entries.end();
    playlistRunning = false;
}

void cSoundBank::Load(const pugi::xml_node& sound) {
    for (const pugi::xml_node& element : sound.children()) {
        if (element.type() != pugi::node_element) continue;
        auto group = std::make_unique<cSoundGroup>();
        group->LoadEntries(element);
        groups[element.attribute("name").as_string()] = std::move(group);
    }
}

cSoundGroup* cSoundBank::GetGroup(const std::string& name) {
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : it->second.get();
}

int cSoundBank::Play(const std::string& name) {
    cSoundGroup* group = GetGroup("sounds");
    if (!group) return RESULT_FAILED;
    // An unknown name gives null from Find, which PlayEntry turns into RESULT_FAILED.
    return group->PlayEntry(group->Find(name));
}

void cSoundBank::Update() {
    if (!playlistUpdate) return;
    accumulator += g_DeltaTime;
    if (accumulator < checkInterval) return;
    // The excess is dropped, not carried over: with an interval of 1.0 and frames of 0.4, the sum
    // reaches 1.2 on the third frame, one step runs and counting restarts at 0.
    accumulator = 0.0f;
    for (auto& [name, group] : groups) {
        if (group->playlistRunning) group->UpdatePlaylist();
    }
}

void cSoundBank::Clear() {
    groups.clear();
}

}  // namespace KES
