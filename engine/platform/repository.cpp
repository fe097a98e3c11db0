/*
 * Keeps a catalogue of file records by name and turns a record into an XML document, texture or
 * sound on first use. LoadMain and LoadPack only enter names; bytes are read when a getter meets a
 * record that is not loaded, and the resulting object then stays in that record. Releases look the
 * record up again by its object pointer and lower its count, while the freeing itself waits for
 * FreeUnreferenced. Textures and sounds go through the function pointers in g_ResourceServices,
 * which the repository constructor fills if they are still empty.
 */
#include "engine/platform/repository.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/string_utils.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/xml_document.h"

namespace fs = std::filesystem;

namespace KES {

// May be null: LoadResources then gives -1, UnloadResources 1, and lookups and releases through
// the entry points find nothing.
KC_REPOSITORY* g_Repository = nullptr;

namespace {

// One mutex for the whole process, built on first use. It must be recursive because locked
// operations call each other, as Find does with FindAny.
std::recursive_mutex& RepositoryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The renderer's and the audio output's own services, unless others were installed already.
void InstallEngineResourceServices() {
    KS_RESOURCE_SERVICES& s = g_ResourceServices;
    // The three texture functions are installed as a set or not at all, so a custom set is never
    // mixed with the renderer's. Setting just one of them leaves the others as they are, which is
    // why the getters test the pointers before calling.
    if (!s.loadTexture && !s.defaultTexture && !s.releaseTexture) {
        s.loadTexture = &KC_RENDER::LoadTextureFromMemory;
        // The renderer is looked up at each call, not captured here, so the repository may be
        // built before the renderer exists.
        s.defaultTexture = [] { return g_RenderInstance ? g_RenderInstance->DefaultTexture() : nullptr; };
        s.releaseTexture = [](KS_TEXTURE* texture) {
            return g_RenderInstance ? g_RenderInstance->ReleaseTexture(texture) : -1;
        };
    }
    if (!s.createSound && !s.removeSound) {
        s.createSound = &KC_AUDIO::CreateSound;
        s.removeSound = &KC_AUDIO::RemoveSound;
    }
}

// A linear scan, since the map is ordered by name. If several records share one object, the first
// in name order is returned; null would match a record without data, so KC_REPOSITORY::FindByData
// refuses it beforehand.
KS_RESOURCE* FindData(const ResourceMap& map, const void* data) {
    for (const auto& [name, record] : map)
        if (record->data == data) return record;
    return nullptr;
}

// Reads the record's bytes, at most maxSize of them; false leaves it without data.
bool ReadBytes(KS_RESOURCE* record, std::size_t maxSize = MAX_RESOURCE_SIZE) {
    return KC_FILE_SYSTEM::Instance().LoadResource(record, maxSize) == 1;
}

// Lowers the count and reports whether that was the last reference: from 2 to 1 gives false, from
// 1 to 0 gives true. The object stays loaded either way.
bool ReleaseOne(const KC_REPOSITORY* repository, void* object) {
    auto lock = KC_REPOSITORY::Lock();
    KS_RESOURCE* record = repository ? repository->FindByData(object) : nullptr;
    if (!record) return false;
    record->refCount -= 1;
    return record->refCount < 1;
}

}  // namespace

// --- groups ---

KC_PACK_HANDLER::~KC_PACK_HANDLER() {
    Clear();
}

void KC_PACK_HANDLER::Create(const std::string& groupName, const std::string& groupPassword) {
    name = groupName;
    password = groupPassword;
}

KS_RESOURCE* KC_PACK_HANDLER::Find(const std::string& entry) const {
    const auto it = resources.find(entry);
    return it == resources.end() ? nullptr : it->second;
}

KS_RESOURCE* KC_PACK_HANDLER::FindByData(const void* data) const {
    return FindData(resources, data);
}

bool KC_PACK_HANDLER::RequestUnload() {
    unloadRequested = true;
    for (auto& [entry, record] : resources) {
        if (record->loaded) return false;
        record->removePending = true;
    }
    return true;
}

// Records stay in the map after their objects are freed, so a getter can load them again later.
int KC_PACK_HANDLER::UnloadUnreferenced() {
    int count = 0;
    for (auto& [entry, record] : resources)
        if (record->Unload()) ++count;
    return count;
}

// The map holds plain pointers, so the records have to be deleted before the entries are dropped.
void KC_PACK_HANDLER::Clear() {
    for (auto& [entry, record] : resources) delete record;
    resources.clear();
}

// --- repository ---

KC_REPOSITORY::KC_REPOSITORY() {
    InstallEngineResourceServices();
}

KC_REPOSITORY::~KC_REPOSITORY() {
    auto lock = Lock();
    for (KC_PACK_HANDLER* pack : m_packs) delete pack;
    m_packs.clear();
    for (auto& [name, record] : m_main) delete record;
    m_main.clear();
}

// The caller must keep the returned lock in a named variable; a discarded result unlocks again at
// once.
std::unique_lock<std::recursive_mutex> KC_REPOSITORY::Lock() {
    return std::unique_lock<std::recursive_mutex>(RepositoryMutex());
}

void KC_REPOSITORY::SetPassword(const std::string& password) {
    auto lock = Lock();
    m_password = password;
}

std::string KC_REPOSITORY::Password() const {
    auto lock = Lock();
    return m_password;
}

int KC_REPOSITORY::LoadMain() {
    auto lock = Lock();
    std::vector<std::string> names;
    KC_FILE_SYSTEM::ListDirectory(KC_FILE_SYSTEM::Instance().ResourcesFolder(), names, LIST_FILES, "*");
    if (names.empty()) return 0;
    // FindAny searches the groups too, so a file whose name a loaded group already holds gets no
    // main record.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (!FindAny(*it)) m_main[*it] = new KS_RESOURCE(*it);
    // Reached with files listed but no main record only when each listed name is already known
    // through a group.
    if (m_main.empty()) g_StatusText = "Main repository is empty";
    CallHook(OnResourcesLoaded);
    return 1;
}

int KC_REPOSITORY::LoadPack(const std::string& name) {
    auto lock = Lock();
    // The name becomes part of a disk path, so it is checked before the file system is touched.
    if (name.empty() || !IsPathInsideResources(name)) return -1;
    const std::string path = KC_FILE_SYSTEM::Instance().ResourcesFolder() + name;
    std::error_code ec;
    // The error_code form reports a missing or unreadable path without throwing, and both cases
    // end in -1.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return -1;
    std::vector<std::string> names;
    if (fs::is_directory(status))
        KC_FILE_SYSTEM::ListDirectory(path, names, LIST_FILES, "*");
    else
        KC_FILE_SYSTEM::ListArchive(path, names);
    if (names.empty()) return -1;

    KC_PACK_HANDLER* pack = FindPack(name);
    // Only the numbers of entries are compared, not the names. A group loaded with 3 entries whose
    // folder now lists 4 goes on below and gains the new one.
    if (pack && pack->resources.size() == names.size()) return GROUP_ALREADY_LOADED;
    if (!pack) {
        pack = new KC_PACK_HANDLER;
        pack->Create(name, m_password);
        m_packs.push_back(pack);
    }
    // The first of equal names wins, and records already known keep their objects and references.
    for (const std::string& entry : names) {
        if (pack->resources.count(entry)) continue;
        auto* record = new KS_RESOURCE(entry);
        record->group = name;
        record->password = m_password;
        pack->resources[entry] = record;
    }
    return 1;
}

bool KC_REPOSITORY::UnloadMain() {
    auto lock = Lock();
    for (auto it = m_main.begin(); it != m_main.end();) {
        KS_RESOURCE* record = it->second;
        // Loaded records keep this mark until FreeUnreferencedMain frees their object and then
        // deletes the record as well.
        record->removePending = true;
        if (!record->loaded) {
            delete record;
            it = m_main.erase(it);
        } else {
            ++it;
        }
    }
    return m_main.empty();
}

bool KC_REPOSITORY::UnloadPack(const std::string& name) {
    auto lock = Lock();
    KC_PACK_HANDLER* pack = FindPack(name);
    // An unknown group counts as unloaded. When RequestUnload returns false some object is still
    // loaded, so the group and its records must stay.
    if (!pack || !pack->RequestUnload()) return true;
    m_packs.erase(std::find(m_packs.begin(), m_packs.end(), pack));
    delete pack;
    return true;
}

KS_RESOURCE* KC_REPOSITORY::Find(const std::string& id) const {
    if (id.empty()) return nullptr;
    auto lock = Lock();
    const auto words = Split(id, ' ', true);
    if (words.size() == 1) return FindAny(id);
    if (words.size() != 2) return nullptr;
    // A loaded group named by the first word settles the search, even when it lacks the file.
    // Without such a group the whole id is tried as one name, so "my file" can still find a file
    // with a blank in its name. Three or more words find nothing.
    if (const KC_PACK_HANDLER* pack = FindPack(words[0])) return pack->Find(words[1]);
    return FindAny(id);
}

KS_RESOURCE* KC_REPOSITORY::FindAny(const std::string& name) const {
    auto lock = Lock();
    // Main records win over groups, and groups are searched in the order they were loaded.
    if (const auto it = m_main.find(name); it != m_main.end()) return it->second;
    for (const KC_PACK_HANDLER* pack : m_packs)
        if (KS_RESOURCE* record = pack->Find(name)) return record;
    return nullptr;
}

KC_PACK_HANDLER* KC_REPOSITORY::FindPack(const std::string& name) const {
    auto lock = Lock();
    for (KC_PACK_HANDLER* pack : m_packs)
        if (pack->name == name) return pack;
    return nullptr;
}

KS_RESOURCE* KC_REPOSITORY::FindByData(const void* data) const {
    if (!data) return nullptr;
    auto lock = Lock();
    if (KS_RESOURCE* record = FindData(m_main, data)) return record;
    for (const KC_PACK_HANDLER* pack : m_packs)
        if (KS_RESOURCE* record = pack->FindByData(data)) return record;
    return nullptr;
}

int KC_REPOSITORY::FreeUnreferenced() {
    auto lock = Lock();
    int count = 0;
    for (auto it = m_packs.begin(); it != m_packs.end();) {
        KC_PACK_HANDLER* pack = *it;
        count += pack->UnloadUnreferenced();
        if (pack->unloadRequested && pack->resources.empty()) {
            delete pack;
            it = m_packs.erase(it);
        } else {
            ++it;
        }
    }
    FreeUnreferencedMain(count);
    return count;
}

// Takes no lock itself: the caller holds it. Adds to the count the groups have already produced.
void KC_REPOSITORY::FreeUnreferencedMain(int& count) {
    for (auto it = m_main.begin(); it != m_main.end();) {
        KS_RESOURCE* record = it->second;
        if (record->Unload()) {
            ++count;
            // A record not marked stays in the catalogue, ready to be loaded again; a marked one
            // goes, and the iterator from erase replaces the increment.
            if (record->removePending) {
                delete record;
                it = m_main.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void KC_REPOSITORY::WalkPackResources() const {
    auto lock = Lock();
    for (const KC_PACK_HANDLER* pack : m_packs)
        for (const auto& entry : pack->resources) (void)entry;
}

void KC_REPOSITORY::ReleaseByData(void* data) {
    auto lock = Lock();
    // A picture that cannot be decoded can leave the default texture in several records. Searching
    // by pointer would then charge the release to the first of them, so the default is left out of
    // the counting.
    if (data && data == DefaultTexture()) return;
    ReleaseOne(this, data);
}

// --- entry points ---

int LoadResources(const char* group) {
    if (!group || !g_Repository) return -1;
    if (*group == '\0') return g_Repository->LoadMain();
    return g_Repository->LoadPack(group);
}

int UnloadResources(const char* group) {
    if (!group || !g_Repository) return 1;
    if (*group == '\0') return g_Repository->UnloadMain() ? 1 : 0;
    return g_Repository->UnloadPack(group) ? 1 : 0;
}

pugi::xml_document* GetXmlResource(KS_RESOURCE* record) {
    if (!record) return nullptr;
    auto lock = KC_REPOSITORY::Lock();
    if (record->loaded)
        return record->kind == RESOURCE_XML ? static_cast<pugi::xml_document*>(record->data) : nullptr;
    // A document beyond the size bound is refused before its bytes are read or inflated.
    if (!ReadBytes(record, MAX_XML_SIZE)) return nullptr;
    // record->data holds the raw file bytes up to here and the parsed document afterwards. The
    // bytes are freed whether parsing succeeded or not, and a failure leaves the record unloaded,
    // so the next call tries again.
    std::unique_ptr<pugi::xml_document> document = LoadXmlDocument(record->data, record->size);
    KS_RESOURCE::FreeData(record);
    if (!document) return nullptr;
    record->data = document.release();
    record->kind = RESOURCE_XML;
    record->loaded = true;
    // The getter itself takes no reference; AcquireXmlResource adds one for its caller.
    record->refCount = 0;
    return static_cast<pugi::xml_document*>(record->data);
}

KS_TEXTURE* GetTextureResource(KS_RESOURCE* record) {
    if (!record) return DefaultTexture();
    auto lock = KC_REPOSITORY::Lock();
    if (record->loaded)
        return record->kind == RESOURCE_TEXTURE ? static_cast<KS_TEXTURE*>(record->data) : DefaultTexture();
    // A failed read returns the default without storing it, so a later call reads again. A default
    // that comes back from the loader is stored like any texture and not retried.
    if (!ReadBytes(record)) return DefaultTexture();
    KS_TEXTURE* texture = g_ResourceServices.loadTexture
                              ? g_ResourceServices.loadTexture(record->data, record->size)
                              : DefaultTexture();
    KS_RESOURCE::FreeData(record);
    if (!texture) return nullptr;
    record->data = texture;
    record->kind = RESOURCE_TEXTURE;
    record->loaded = true;
    return texture;
}

// The buffer count and the streamed flag matter only on the first load; later callers get the
// existing sound whatever they pass.
KC_SOUND* GetSoundResource(KS_RESOURCE* record, std::uint32_t bufferCount, bool streamed) {
    if (!record) return nullptr;
    auto lock = KC_REPOSITORY::Lock();
    if (record->loaded)
        return record->kind == RESOURCE_SOUND ? static_cast<KC_SOUND*>(record->data) : nullptr;
    if (!ReadBytes(record)) return nullptr;
    KC_SOUND* sound = g_ResourceServices.createSound
                          ? g_ResourceServices.createSound(record->data, record->size, bufferCount, streamed)
                          : nullptr;
    if (!sound) {
        KS_RESOURCE::FreeData(record);
        return nullptr;
    }
    // Unlike the other getters, this one keeps the file bytes beside the object. They must move to
    // soundBytes before data is overwritten, or their pointer would be lost.
    record->soundBytes = record->data;
    record->data = sound;
    record->kind = RESOURCE_SOUND;
    record->loaded = true;
    return sound;
}

pugi::xml_document* AcquireXmlResource(const std::string& id) {
    auto lock = KC_REPOSITORY::Lock();
    KS_RESOURCE* record = g_Repository ? g_Repository->Find(id) : nullptr;
    pugi::xml_document* document = GetXmlResource(record);
    // A document implies a record, because GetXmlResource gives null for a null record. The lock
    // taken above spans lookup, load and count, so FreeUnreferenced cannot run in between.
    if (document) record->refCount += 1;
    return document;
}

void AddResourceRef(KS_RESOURCE* record) {
    if (!record) return;
    auto lock = KC_REPOSITORY::Lock();
    record->refCount += 1;
}

bool ReleaseXmlResource(pugi::xml_document* document) {
    return ReleaseOne(g_Repository, document);
}

bool DropResourceRef(void* object) {
    return ReleaseOne(g_Repository, object);
}

bool ReleaseTextureResource(KS_TEXTURE* texture) {
    if (texture && texture == DefaultTexture()) return false;
    return ReleaseOne(g_Repository, texture);
}

}  // namespace KES
