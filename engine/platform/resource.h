#pragma once
// One file known to the resource repository, and the services that turn its bytes into textures
// and sounds and free them again.
#include <cstddef>
#include <cstdint>
#include <string>

namespace KES {

struct KS_TEXTURE;
class KC_SOUND;

enum KE_RESOURCE_KIND : std::uint32_t {
    RESOURCE_NONE = 0,
    RESOURCE_RAW = 1,
    RESOURCE_TEXTURE = 2,
    RESOURCE_SOUND = 3,
    RESOURCE_XML = 4,
    RESOURCE_RAW_OTHER = 5,  // freed like raw bytes; nothing sets it
};

// How loaded objects are made and freed. The renderer and the audio output provide them (the
// repository installs those when it is created); tests put in fakes. A missing entry makes that
// kind of object unavailable: its getter fails as for bytes that do not decode.
struct KS_RESOURCE_SERVICES {
    // The default texture when the bytes are not an image.
    KS_TEXTURE* (*loadTexture)(const void* data, std::size_t size) = nullptr;
    KS_TEXTURE* (*defaultTexture)() = nullptr;
    int (*releaseTexture)(KS_TEXTURE* texture) = nullptr;
    // Null when the bytes are not a sound; the sound keeps reading the bytes until it is removed.
    KC_SOUND* (*createSound)(const void* data, std::size_t size, std::uint32_t bufferCount,
                             bool wholeFile) = nullptr;
    // Takes the sound out of the audio list, closes and deletes it.
    int (*removeSound)(KC_SOUND* sound) = nullptr;
};

extern KS_RESOURCE_SERVICES g_ResourceServices;

// Null when no default texture service is installed.
KS_TEXTURE* DefaultTexture();

struct KS_RESOURCE {
    std::string name;        // file name, or entry name inside an archive, exactly as listed
    std::string group;       // "" for the main repository, else the group path as it was loaded
    std::string password;    // the archive password copied when the group was loaded
    std::uint32_t size = 0;  // bytes in data while the kind is raw bytes
    void* data = nullptr;    // raw bytes or the loaded object, by kind
    std::int32_t refCount = 0;
    std::uint32_t kind = RESOURCE_NONE;
    bool loaded = false;
    bool removePending = false;
    // The encoded bytes a loaded sound keeps reading; freed after the sound.
    void* soundBytes = nullptr;

    explicit KS_RESOURCE(std::string fileName);
    KS_RESOURCE(const KS_RESOURCE&) = delete;
    KS_RESOURCE& operator=(const KS_RESOURCE&) = delete;
    // Frees raw bytes, XML documents and sound bytes. Textures and sounds belong to the renderer
    // and the audio output, which are gone by the time the repository is torn down.
    ~KS_RESOURCE();

    // False while referenced. Otherwise frees the loaded object or bytes and clears the record.
    bool Unload();

    // Frees raw bytes (kind 1 or 5) and sets the kind to none; other kinds are left alone.
    static void FreeData(KS_RESOURCE* record);
};

}  // namespace KES
