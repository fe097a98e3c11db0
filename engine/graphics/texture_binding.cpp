/*
 * Pairs each counted reference on a texture resource with its release, and tells real textures
 * from the two defaults. Both directions use IsBoundTexture, so a default texture is neither
 * counted on acquire nor given back on release.
 */
#include "engine/graphics/texture_binding.h"

#include "engine/platform/repository.h"
#include "engine/platform/resource.h"

namespace KES {

const KS_TEXTURE* UnboundTexture() {
    if (const KS_TEXTURE* texture = DefaultTexture()) return texture;
    return g_RenderInstance ? g_RenderInstance->DefaultTexture() : nullptr;
}

bool IsBoundTexture(const KS_TEXTURE* texture) {
    if (!texture || texture == DefaultTexture()) return false;
    return !(g_RenderInstance && texture == g_RenderInstance->DefaultTexture());
}

const KS_TEXTURE* AcquireTextureResource(const std::string& id) {
    if (id.empty() || !g_Repository) return nullptr;
    // Held until the return, so that finding, loading and counting are one step for other users of
    // this lock.
    auto lock = KC_REPOSITORY::Lock();
    KS_RESOURCE* record = g_Repository->Find(id);
    if (!record) return nullptr;
    const KS_TEXTURE* texture = GetTextureResource(record);
    if (!IsBoundTexture(texture)) return nullptr;
    AddResourceRef(record);
    return texture;
}

void ReleaseAcquiredTexture(const KS_TEXTURE* texture) {
    if (!IsBoundTexture(texture)) return;
    // The repository keeps its records by their (mutable) loaded object.
    ReleaseTextureResource(const_cast<KS_TEXTURE*>(texture));
}

}  // namespace KES
