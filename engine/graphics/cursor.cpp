/*
 * Loads a cursor description as an XML resource and passes the texture name in it to a sprite that
 * is created once and then reused.
 */
#include "engine/graphics/cursor.h"

#include <pugixml.hpp>

#include "engine/platform/repository.h"

namespace KES {

bool G_CURSOR::LoadFile(const std::string& id) {
    // Held by one reference while it is read.
    pugi::xml_document* document = AcquireXmlResource(id);
    if (!document) return false;
    // A missing "file" child yields an empty name, not a failure.
    const std::string file = document->document_element().child("file").child_value();
    if (!sprite)
        sprite = std::make_unique<G_SPRITE>(file.c_str());
    else
        sprite->SetTextureName(file);
    sprite->SetHotSpot(HS_UL, 0.0f, 0.0f);
    ReleaseXmlResource(document);
    return true;
}

}  // namespace KES
