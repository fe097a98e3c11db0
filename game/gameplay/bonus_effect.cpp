/*
 * Loads, places and draws the coin bonus, which has two looks: a coin with a particle trail, then
 * a value text. Load fills one instance together with the static settings, so a later Load changes
 * the flight and text timing for the copies as well. StartParticles begins the trail at the coin's
 * current position, and SetValue turns the stored template into the final text and flips textMode,
 * after which Draw leaves the coin and its particles alone.
 */
#include "game/gameplay/bonus_effect.h"

#include <cstdlib>

#include "engine/core/format.h"
#include "engine/platform/localization.h"

GG_EFFECT_BONUS::Settings GG_EFFECT_BONUS::settings;

namespace {

// Parses into a copy, so a missing or malformed attribute leaves out exactly as it was and the
// caller's default stands.
bool ReadVector(pugi::xml_node node, const char* name, KES::KS_VECTOR2& out) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return false;
    KES::KS_VECTOR2 value = out;
    if (!value.Parse(attribute.value())) return false;
    out = value;
    return true;
}

}  // namespace

GG_EFFECT_BONUS::GG_EFFECT_BONUS() {
    particles.system.startSize = 4.0f;
    particles.system.endSize = 20.0f;
}

// The members are listed by hand: one added to the class must be added here too, or copies start
// with its default.
GG_EFFECT_BONUS::GG_EFFECT_BONUS(const GG_EFFECT_BONUS& other)
    : style(other.style),
      coin(other.coin),
      particles(other.particles),
      textMode(other.textMode),
      text(other.text),
      transform(other.transform) {}

void GG_EFFECT_BONUS::Load(pugi::xml_node element, const KES::G_ANIMATION& coinAnimation,
                           const KCFontLibrary* fonts, const KES::KC_LOCALIZATION* strings) {
    coin = coinAnimation;
    if (const pugi::xml_attribute a = element.attribute("speed")) settings.speed = a.as_float();
    // Read as a float and cut toward zero, so "12.7" gives 12.
    if (const pugi::xml_attribute a = element.attribute("deflection"))
        settings.deflection = static_cast<int>(a.as_float());
    ReadVector(element, "endpos", settings.endPosition);

    if (const pugi::xml_node font = element.child("font")) {
        style.LoadXml(font, fonts);
        if (const pugi::xml_node motion = element.child("motion")) {
            if (const pugi::xml_attribute a = motion.attribute("time")) settings.time = a.as_float();
            KES::KS_VECTOR2 start{transform.position.x, transform.position.y};
            if (ReadVector(motion, "start", start)) {
                transform.position.x = start.x;
                transform.position.y = start.y;
            }
            ReadVector(motion, "endoffset", settings.endOffset);
        }
        if (const pugi::xml_node textNode = element.child("text")) {
            if (const pugi::xml_attribute value = textNode.attribute("value")) {
                const std::string key = value.value();
                text = strings ? strings->GetWide(key) : std::wstring(key.begin(), key.end());
            }
        }
    }
    if (const pugi::xml_node follow = element.child("particles_follow")) particles.LoadXml(follow);
    // Parks the emitter away from the coin until StartParticles or Draw moves it there.
    PlaceArea(particles.system, -500.0f, -500.0f);
}

void GG_EFFECT_BONUS::PlaceArea(KES::KC_PARTICLE_SYSTEM& system, float x, float y) {
    // A right edge of 0 marks a circle, whose centre is stored in left and top. Otherwise both
    // half sizes are taken before an edge is overwritten: left 10 and right 30 moved to x = 100
    // become 90 and 110.
    if (system.areaRight == 0.0f) {
        system.areaLeft = x;
        system.areaTop = y;
        return;
    }
    const float halfWidth = (system.areaRight - system.areaLeft) * 0.5f;
    const float halfHeight = (system.areaBottom - system.areaTop) * 0.5f;
    system.areaLeft = x - halfWidth;
    system.areaRight = x + halfWidth;
    system.areaTop = y - halfHeight;
    system.areaBottom = y + halfHeight;
}

void GG_EFFECT_BONUS::StartParticles() {
    PlaceArea(particles.system, coin.transform->position.x, coin.transform->position.y);
    particles.system.emitting = 1;
    particles.system.emitTimer = particles.system.emitInterval;
    particles.system.Emit();
}

void GG_EFFECT_BONUS::SetValue(int value) {
    // The template comes from a translation: the formatter takes typed arguments, so a stray
    // conversion in it shows as text instead of reading memory.
    wchar_t buffer[TEXT_CAPACITY];
    // The result replaces the template in text, so a second call would format the finished value;
    // take a fresh copy of the effect for another number.
    KES::FormatWide(buffer, TEXT_CAPACITY, text.c_str(), value);
    text = buffer[0] == 0 ? std::wstring() : std::wstring(buffer);
    textMode = true;
}

void GG_EFFECT_BONUS::Draw() {
    if (textMode) {
        // A style whose font was not found has nothing to draw the text with.
        if (style.font == nullptr) return;
        KCFont& font = *style.font;
        font.color = style.color;
        font.hotSpot = style.hotSpot;
        // The font is borrowed from the style, so its parent is swapped just for this call and
        // then put back. Colour and hot spot stay changed on it.
        KES::KS_TRANSFORM3* const previous = font.transform.parent;
        font.transform.parent = &transform;
        font.Draw(0.0f, 0.0f, L"%s", text);
        font.transform.parent = previous;
        return;
    }
    // The area follows the coin at each draw, so new particles start where the coin is now. The
    // coin is drawn last and covers them.
    PlaceArea(particles.system, coin.transform->position.x, coin.transform->position.y);
    particles.system.Draw();
    coin.DrawLocal();
}
