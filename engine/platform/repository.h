#pragma once
// The resource repository: the catalogue of every file the game may load. The main repository is
// every file directly in the Resources folder; a group is a folder or a zip archive below it.
// Users find a record by resource id ("file", or "group file" split at the blank), turn it into a
// loaded object with a typed getter, raise its reference count, and release it later; objects
// without references are freed only by FreeUnreferenced.
//
// Every operation here takes one recursive lock, so the loading worker and the main thread may use
// the repository at the same time. A lookup, a getter and AddResourceRef made under one Lock() are
// one step: no other thread can free the object in between.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/resource.h"

namespace pugi {
class xml_document;
}

namespace KES {

constexpr int GROUP_ALREADY_LOADED = -110;

using ResourceMap = std::map<std::string, KS_RESOURCE*>;

// One loaded group; owns its records.
class KC_PACK_HANDLER {
public:
    std::string name;      // the group path exactly as loaded, relative to the Resources folder
    std::string password;  // the repository's password when the group was loaded
    ResourceMap resources;
    bool unloadRequested = false;

    KC_PACK_HANDLER() = default;
    KC_PACK_HANDLER(const KC_PACK_HANDLER&) = delete;
    KC_PACK_HANDLER& operator=(const KC_PACK_HANDLER&) = delete;
    ~KC_PACK_HANDLER();

    void Create(const std::string& groupName, const std::string& groupPassword);
    KS_RESOURCE* Find(const std::string& entry) const;
    KS_RESOURCE* FindByData(const void* data) const;
    // Sets the unload request and marks records remove-pending in map order up to the first loaded
    // one. True when no record was loaded.
    bool RequestUnload();
    // Frees the objects of every unreferenced record; returns how many records are now free.
    int UnloadUnreferenced();
    // Deletes every record.
    void Clear();
};

class KC_REPOSITORY {
public:
    KC_REPOSITORY();
    // Deletes the groups and records still present, with their documents and bytes.
    virtual ~KC_REPOSITORY();

    // The archive password: a setting of the game, copied into every group loaded afterwards.
    void SetPassword(const std::string& password);
    std::string Password() const;

    // Enters every file of the Resources folder not known yet; 0 when the folder has no file.
    int LoadMain();
    // 1; -1 for a missing, unsafe or empty group; -110 when loaded already with as many entries.
    int LoadPack(const std::string& name);
    // Deletes the main records that hold nothing and marks the others; true when none is left.
    bool UnloadMain();
    // Removes the group when none of its records is loaded; otherwise only marks it. Always true.
    bool UnloadPack(const std::string& name);

    KS_RESOURCE* Find(const std::string& id) const;
    KS_RESOURCE* FindAny(const std::string& name) const;
    KC_PACK_HANDLER* FindPack(const std::string& name) const;
    KS_RESOURCE* FindByData(const void* data) const;
    int FreeUnreferenced();
    void WalkPackResources() const;

    // Releases one reference of the record whose loaded object is data (the engine's release hook).
    virtual void ReleaseByData(void* data);

    const ResourceMap& MainResources() const { return m_main; }
    const std::vector<KC_PACK_HANDLER*>& Packs() const { return m_packs; }

    // The lock every operation takes.
    static std::unique_lock<std::recursive_mutex> Lock();

private:
    void FreeUnreferencedMain(int& count);

    std::string m_password;
    ResourceMap m_main;
    std::vector<KC_PACK_HANDLER*> m_packs;
};

extern KC_REPOSITORY* g_Repository;

// Entry points working on g_Repository.
// null: -1; "": the main repository; otherwise that group.
int LoadResources(const char* group);
// null: 1; "": the main repository; otherwise that group.
int UnloadResources(const char* group);

// Typed getters: the object, loaded on first use and kept in the record. A record loaded as
// another kind gives the failure value and stays as it is.
pugi::xml_document* GetXmlResource(KS_RESOURCE* record);
// The default texture when the record is null or its bytes cannot be read.
KS_TEXTURE* GetTextureResource(KS_RESOURCE* record);
// streamed true decodes the whole file at once (the sound list's "streamed" attribute).
KC_SOUND* GetSoundResource(KS_RESOURCE* record, std::uint32_t bufferCount, bool streamed);

// Find, GetXmlResource and one reference, as one step; null when not found or not loadable.
pugi::xml_document* AcquireXmlResource(const std::string& id);

// One more reference on a record a getter returned an object for.
void AddResourceRef(KS_RESOURCE* record);

// One release: the record holding the object loses a reference; true when none is left (the
// object is then freed by the next FreeUnreferenced). False when no record holds the object.
bool ReleaseXmlResource(pugi::xml_document* document);
bool DropResourceRef(void* object);
// The default texture is never released (false).
bool ReleaseTextureResource(KS_TEXTURE* texture);

}  // namespace KES
