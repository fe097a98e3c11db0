#pragma once
// The coin that rewards an opened picture cell: it plays on the cell, flies along a curve to the
// money display trailing particles, then turns into a value text ("+5") that drifts and fades.
// The level screen keeps one template and runs copies of it through three queued effects.
#include <string>

#include <pugixml.hpp>

#include "engine/core/geometry.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/font.h"
#include "engine/graphics/particles.h"

namespace KES {
class KC_LOCALIZATION;
}

class GG_EFFECT_BONUS {
public:
    // Shared by every bonus effect; written by Load.
    struct Settings {
        float speed = 1.0f;  // of the flight along the curve
        int deflection = 0;  // added to the cell's y for the curve's control point
        KES::KS_VECTOR2 endPosition;
        float time = 1.0f;  // of the text's drift and fade
        KES::KS_VECTOR2 endOffset;
    };
    static Settings settings;

    // The longest value text SetValue writes, terminator included.
    static constexpr std::size_t TEXT_CAPACITY = 500;

    KCFontStyle style;
    KES::G_ANIMATION coin;
    KES::G_PARTICLES particles;
    bool textMode = false;  // once set only the text is drawn
    std::wstring text;      // the localized template, after SetValue the formatted value
    KES::KS_TRANSFORM3 transform;

    GG_EFFECT_BONUS();
    GG_EFFECT_BONUS(const GG_EFFECT_BONUS& other);
    GG_EFFECT_BONUS& operator=(const GG_EFFECT_BONUS&) = delete;

    // The coin becomes a copy of the given animation; then the element's "speed", "deflection",
    // "endpos", the "font" style with (only then) "motion" and "text", and "particles_follow".
    // Fonts come from the library and the text template from the string table (either may be null:
    // the style then fails and the template key stands as the text).
    void Load(pugi::xml_node element, const KES::G_ANIMATION& coinAnimation, const KCFontLibrary* fonts,
              const KES::KC_LOCALIZATION* strings);

    // The trail starts at the coin: one particle at once, then the particles' own rate.
    void StartParticles();
    // Formats the current text with the value and switches to text mode.
    void SetValue(int value);
    void Draw();

    // Moves a particle area so that its centre lies on (x, y): a circle's centre goes there; a
    // rectangle keeps its size and is centred there.
    static void PlaceArea(KES::KC_PARTICLE_SYSTEM& system, float x, float y);
};
