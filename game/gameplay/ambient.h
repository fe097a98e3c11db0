#pragma once
// Everything around the board of the level screen that follows the level's geometry: the block
// backgrounds, the frame, the clue strips, the selection bars, the error display and the money
// counter. Rebuilt from the panel document at every level start.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite9.h"
#include "game/gameplay/ambient_parts.h"
#include "game/gameplay/process_settings.h"

class gsAmbient_Border {
public:
    const gsProcess_Settings* settings = nullptr;
    KES::G_SPRITE blockPicture;  // the level's block sprite, anchored at its upper-left corner
    KES::G_SPRITE9 frame;

    // One block picture per block, from the board origin, a block shift plus a picture apart.
    void DrawBlocks();
    void AcquireTextures();
    void ReleaseTextures();
};

class gcAmbient {
public:
    gsProcess_Settings* settings;
    gsAmbient_Border border;
    gsAmbient_Ear leftEar;
    gsAmbient_Ear upEar;
    gsAmbient_Highlight highlight;
    gsAmbient_Errors errors;
    bool counterShown = false;
    std::int32_t counterValue = 0;
    KCFontStyle counterStyle;
    KES::KS_POINT counterPosition;
    // The picture under the number (its child "background"); none without one.
    KES::G_SPRITE counterBackground;
    bool counterBackgroundShown = false;

    // The highlight and the errors join the dispatcher (none when null).
    gcAmbient(gsProcess_Settings* settings, KES::gDispatcher* dispatcher, const KCFontLibrary* fonts);
    gcAmbient(const gcAmbient&) = delete;
    gcAmbient& operator=(const gcAmbient&) = delete;

    // The document of that resource id (a missing or broken one is the fatal load error
    // "gameplay.ambient"), then LoadFrom.
    bool Load(const std::string& resourceId);
    // Border, ears, highlight, errors and counter in this order, stopping at the first failure.
    bool LoadFrom(pugi::xml_node root);
    bool LoadBorder(pugi::xml_node border);
    bool LoadEars(pugi::xml_node root);
    bool LoadHighlight(pugi::xml_node highlight);
    // The text style and "pos" are required; the child "background" is optional.
    bool LoadCounter(pugi::xml_node sunime);
    // "errors", "is_visible", a boolean: shows or hides the error display.
    void OnMessage(const std::vector<std::string>& tokens);

    void AcquireTextures();
    void ReleaseTextures();
    // Under the board: block backgrounds, the two strips and, while shown, the selection bars.
    void DrawUnder();
    // Over the board: the frame, the error display and the counter.
    void Draw();

private:
    const KCFontLibrary* m_fonts;
};
