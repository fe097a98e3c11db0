#pragma once
// The game's own mouse pointer picture, named by a small XML file whose first element has a child
// "file" with the texture's resource id. The owner binds, draws and unbinds the sprite with its
// other graphics; the picture's top-left corner sits at the pointer.
#include <memory>
#include <string>

#include "engine/graphics/sprite.h"

namespace KES {

class G_CURSOR {
public:
    std::uint8_t visible = 1;          // the owner's switch between the system pointer and this picture
    std::unique_ptr<G_SPRITE> sprite;  // null until the first successful LoadFile

    // Reads the description: the sprite is made unbound on the first call, and later calls give it
    // the new texture name (a bound sprite switches at once). False, with nothing changed, when the
    // resource is missing or not an XML document.
    bool LoadFile(const std::string& id);
};

}  // namespace KES
