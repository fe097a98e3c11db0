/*
 * Releases what one resource record holds, choosing by its kind. Unload hands textures and sounds
 * to the installed services, while the destructor leaves those objects alone and frees only
 * memory. Both call FreeData, which acts on raw bytes alone, so the kind has to stay set until it
 * has run.
 */
#include "engine/platform/resource.h"

#include <utility>

#include <pugixml.hpp>

#include "engine/platform/byte_buffer.h"

namespace KES {

KS_RESOURCE_SERVICES g_ResourceServices;

KS_TEXTURE* DefaultTexture() {
    return g_ResourceServices.defaultTexture ? g_ResourceServices.defaultTexture() : nullptr;
}

KS_RESOURCE::KS_RESOURCE(std::string fileName) : name(std::move(fileName)) {}

KS_RESOURCE::~KS_RESOURCE() {
    if (kind == RESOURCE_XML) delete static_cast<pugi::xml_document*>(data);
    FreeData(this);
    FreeBytes(soundBytes);
}

bool KS_RESOURCE::Unload() {
    if (refCount > 0) return false;
    if (loaded) {
        switch (kind) {
            case RESOURCE_TEXTURE:
                if (g_ResourceServices.releaseTexture)
                    g_ResourceServices.releaseTexture(static_cast<KS_TEXTURE*>(data));
                break;
            case RESOURCE_SOUND:
                if (g_ResourceServices.removeSound)
                    g_ResourceServices.removeSound(static_cast<KC_SOUND*>(data));
                FreeBytes(soundBytes);
                soundBytes = nullptr;
                break;
            case RESOURCE_XML:
                // The cast gives delete the real type, so the document's destructor runs and
                // releases its nodes.
                delete static_cast<pugi::xml_document*>(data);
                break;
            default:
                break;
        }
    }
    // Raw bytes are never marked loaded; free them all the same.
    FreeData(this);
    // Name, group and password stay, so the record still identifies its file after unloading.
    kind = RESOURCE_NONE;
    size = 0;
    refCount = 0;
    data = nullptr;
    loaded = false;
    return true;
}

void KS_RESOURCE::FreeData(KS_RESOURCE* record) {
    if (!record || (record->kind != RESOURCE_RAW && record->kind != RESOURCE_RAW_OTHER)) return;
    FreeBytes(record->data);
    record->data = nullptr;
    record->kind = RESOURCE_NONE;
}

}  // namespace KES
