#pragma once
// How drawables described by XML take their texture: they know it by resource id, show the
// renderer's 16 by 16 default texture until their owner binds them, and then hold one reference on
// the texture's resource until they give it back.
#include <string>

#include "engine/platform/render.h"

namespace KES {

// The texture an unbound drawable shows (the repository's default texture, else the renderer's);
// null when neither exists.
const KS_TEXTURE* UnboundTexture();

// True for a texture that is neither null nor a default texture.
bool IsBoundTexture(const KS_TEXTURE* texture);

// Finds the resource, loads its texture when needed and takes one reference on it, as one step
// under the repository's lock. Null when the id is empty or unknown or its picture does not load.
const KS_TEXTURE* AcquireTextureResource(const std::string& id);

// Gives back a reference taken by AcquireTextureResource; default textures are ignored. The
// texture itself is freed only by the repository's explicit pass.
void ReleaseAcquiredTexture(const KS_TEXTURE* texture);

}  // namespace KES
