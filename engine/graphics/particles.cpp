/*
 * Keeps particles on a doubly linked live list and steps them once per Update: those whose life
 * ran out on an earlier step are unlinked onto a dead list and deleted, the others age, recolour
 * and move, and then at most one new particle is put at the head. Draw hands the live list to the
 * renderer under the transform's world matrix. The extended system joins in through two hooks, one
 * at birth and one after each move. G_PARTICLES wraps such a system and switches its texture
 * between the unbound default and a resource on which it holds a reference.
 */
#include "engine/graphics/particles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/texture_binding.h"

namespace KES {

namespace {

// A fraction in 0..1 from the engine's generator.
float RandomFraction() {
    // Dividing by 65535 and not 65536 lets the upper end, exactly 1.0, be reached.
    return static_cast<float>(StepRandomSeed() >> 16) / 65535.0f;
}

// The whole part of a coordinate, held inside the range where the conversion is defined.
std::int64_t WholePart(float value) {
    // Converting a float outside the 64-bit range is undefined; this limit is well inside it and
    // also keeps the difference of two results from overflowing.
    constexpr float limit = 1.0e15f;
    // NaN is the one value unequal to itself, and clamp would pass it on to the conversion.
    if (!(value == value)) return 0;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

// A whole coordinate from lo up to (not including) hi, or lo when the two are equal.
float RandomCoordinate(float lo, float hi) {
    const std::int64_t a = WholePart(lo);
    const std::int64_t b = WholePart(hi);
    // Leaves before the remainder below, which is undefined for a zero span.
    if (a == b) return static_cast<float>(a);
    // Masked to 31 bits the state cannot be negative, so neither can the remainder: lo 10 and hi
    // 15 give 10 + 0..4, that is 10 to 14.
    const std::int64_t state = StepRandomSeed() & 0x7FFFFFFFu;
    return static_cast<float>(a + state % (b - a));
}

float Blend(float from, float to, float t) {
    return from + (to - from) * t;
}

KS_COLORf Blend(const KS_COLORf& from, const KS_COLORf& to, float t) {
    return {Blend(from.r, to.r, t), Blend(from.g, to.g, t), Blend(from.b, to.b, t), Blend(from.a, to.a, t)};
}

KS_COLORf ColorFromHex(const char* text) {
    const KS_COLOR32 c = ParseHexColor(text);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The text of a child element as a float, when the child is there.
void ReadChildFloat(pugi::xml_node node, const char* name, float& out) {
    if (pugi::xml_node child = node.child(name)) FromStringFloat(out, child.child_value());
}

}  // namespace

KC_PARTICLE_SYSTEM::KC_PARTICLE_SYSTEM(const KS_TEXTURE* particleTexture) {
    particleTemplate.color = startColor.ToARGB();
    particleTemplate.life = 1.0f;
    particleTemplate.lifetime = 2.0f;
    // Emit overwrites vx and vy at each birth, so of these three vz is the one a new particle
    // takes from the template.
    particleTemplate.vx = velocity.x;
    particleTemplate.vy = velocity.y;
    particleTemplate.vz = velocity.z;
    SetTexture(particleTexture);
}

// The lists and the live count are left at their defaults, since two systems sharing nodes would
// delete them twice. The transform and texture pointers are shared with the source, as neither is
// owned.
KC_PARTICLE_SYSTEM::KC_PARTICLE_SYSTEM(const KC_PARTICLE_SYSTEM& other)
    : maxCount(other.maxCount),
      gravity(other.gravity),
      velocity(other.velocity),
      spreadAngle(other.spreadAngle),
      startColor(other.startColor),
      averageColor(other.averageColor),
      endColor(other.endColor),
      renderState(other.renderState),
      particleTemplate(other.particleTemplate),
      transform(other.transform),
      emitDuration(other.emitDuration),
      emitting(other.emitting),
      frequency(other.frequency),
      emitInterval(other.emitInterval),
      emitTimer(other.emitTimer),
      texture(other.texture),
      textureHeight(other.textureHeight),
      areaLeft(other.areaLeft),
      areaTop(other.areaTop),
      areaRight(other.areaRight),
      areaBottom(other.areaBottom),
      areaRadius(other.areaRadius) {
    particleTemplate.next = particleTemplate.previous = nullptr;
}

KC_PARTICLE_SYSTEM::~KC_PARTICLE_SYSTEM() {
    FreeList(liveHead);
    FreeList(deadHead);
}

// The head is taken by reference and ends up null, so the list can be filled or freed again.
// liveCount is not touched here; StepParticles has already lowered it for the dead.
void KC_PARTICLE_SYSTEM::FreeList(KS_PARTICLE*& head) {
    while (head) {
        KS_PARTICLE* next = head->next;
        delete head;
        head = next;
    }
}

void KC_PARTICLE_SYSTEM::SetTexture(const KS_TEXTURE* particleTexture) {
    texture = particleTexture;
    textureHeight = particleTexture ? static_cast<float>(particleTexture->height) : 0.0f;
    // Particles already alive keep the size they have; a null texture makes the template's size 0.
    particleTemplate.size = textureHeight;
}

void KC_PARTICLE_SYSTEM::StepParticles(float dt) {
    KS_PARTICLE* p = liveHead;
    while (p) {
        // Saved first because a dying particle's own link is rewritten to point into the dead
        // list.
        KS_PARTICLE* next = p->next;
        // Tested before ageing, so a particle stays listed, and is drawn, for the step in which
        // its life drops below 0. With lifetime 2 and steps of 0.5, life goes 0.75, 0.5, 0.25, 0,
        // -0.25, and the sixth step removes it.
        if (p->life < 0.0f) {
            // Off the live list, onto the dead one.
            if (p->previous)
                p->previous->next = p->next;
            else
                liveHead = p->next;
            if (p->next) p->next->previous = p->previous;
            p->previous = nullptr;
            p->next = deadHead;
            deadHead = p;
            --liveCount;
            p = next;
            continue;
        }
        // A particle without a lifetime has lived it at once.
        p->life = p->lifetime > 0.0f ? p->life - dt / p->lifetime : -1.0f;
        // Life 1 is the start colour, 0.5 the average and 0 the end. At 0.75 the weight is 0.25 *
        // 2 = 0.5, halfway from start to average; at 0.25 it is 1 - 0.5 = 0.5, halfway from
        // average to end. Both formulas give the average colour at 0.5, so there is no jump.
        const KS_COLORf color = p->life > 0.5f ? Blend(startColor, averageColor, (1.0f - p->life) * 2.0f)
                                               : Blend(averageColor, endColor, 1.0f - 2.0f * p->life);
        p->color = color.ToARGB();
        // Velocity changes before position, so the move uses the new speed: vy 150 with gravity
        // 140 and dt 0.1 becomes 164, and y grows by 16.4.
        p->vx += gravity.x * dt;
        p->vy += gravity.y * dt;
        p->vz += gravity.z * dt;
        p->x += p->vx * dt;
        p->y += p->vy * dt;
        p->z += p->vz * dt;
        // Runs after the move, so a velocity changed by the hook shows in the position from the
        // next step on.
        UpdateParticle(*p);
        p = next;
    }
    // The timer also runs while emission is off, so a system switched on after a pause can emit at
    // once. Emitting after the loop keeps the newborn from being aged or moved in its first step.
    emitTimer += dt;
    Emit();
}

void KC_PARTICLE_SYSTEM::Update() {
    StepParticles(g_DeltaTime);
    FreeList(deadHead);
    // The countdown follows the step, so the frame in which the time runs out can still emit.
    // Ending it switches emission off but leaves living particles to finish, and the duration
    // rests at 0, which this test skips.
    if (emitDuration != 0.0f) {
        emitDuration -= g_DeltaTime;
        if (!(emitDuration > 0.0f)) {
            emitting = 0;
            emitDuration = 0.0f;
        }
    }
}

void KC_PARTICLE_SYSTEM::Emit() {
    if (!emitting || liveCount >= maxCount || !(emitTimer >= emitInterval)) return;
    // Life, lifetime, size, z and vz come from the template; colour, place and the other velocity
    // parts are set below.
    auto* p = new KS_PARTICLE(particleTemplate);
    p->color = startColor.ToARGB();
    if (areaRight == 0.0f) {
        // The distance is uniform along the radius, not over the area, so births crowd towards the
        // centre: about half fall within half the radius, a quarter of the disc.
        const float distance = RandomFraction() * areaRadius;
        const float angle = RandomFraction() * 2.0f * std::numbers::pi_v<float>;
        p->x = areaLeft + std::cos(angle) * distance;
        p->y = areaTop + std::sin(angle) * distance;
    } else {
        p->x = RandomCoordinate(areaLeft, areaRight);
        p->y = RandomCoordinate(areaTop, areaBottom);
    }
    // A uniform angle in [-spread/2, +spread/2] about the base velocity, the speed kept.
    const float turn = spreadAngle * 0.5f - RandomFraction() * spreadAngle;
    // Rotates the base velocity in the xy plane: (0, 150) with a turn of pi/2 becomes (-150, 0).
    const float c = std::cos(turn), s = std::sin(turn);
    p->vx = velocity.x * c - velocity.y * s;
    p->vy = velocity.x * s + velocity.y * c;
    // Called once the particle is filled in and before it is linked, so the hook can override any
    // of these values.
    InitParticle(*p);
    p->previous = nullptr;
    p->next = liveHead;
    if (liveHead) liveHead->previous = p;
    liveHead = p;
    ++liveCount;
    // Time beyond the interval is dropped: with interval 0.1 and the timer at 0.25, the next birth
    // is again a full 0.1 away.
    emitTimer = 0.0f;
}

void KC_PARTICLE_SYSTEM::Draw() const {
    KC_RENDER* render = g_RenderInstance;
    if (!render) return;
    // Without a transform the matrix is reset, or the one left by an earlier draw would move the
    // particles.
    if (transform)
        BuildModelMatrix(render->model, transform->GetWorld());
    else
        render->model.SetIdentity();
    KC_RENDER::DrawPoints(liveHead, texture, &renderState);
}

void KC_PARTICLE_SYSTEM::LoadXml(pugi::xml_node node) {
    // The attribute is just a gate here; the texture itself is not loaded. Whatever is missing
    // from an accepted node keeps its present value.
    if (!node || !node.attribute("texture")) return;
    if (pugi::xml_attribute a = node.attribute("multiply")) {
        if (ParseXmlBool(a.value()))
            renderState |= RS_ADDITIVE;
        else
            renderState &= ~RS_ADDITIVE;
    }
    if (pugi::xml_attribute a = node.attribute("maxCount")) maxCount = ToInt(a.value());
    if (pugi::xml_attribute a = node.attribute("spreadAngle")) FromStringFloat(spreadAngle, a.value());
    if (pugi::xml_attribute a = node.attribute("frequency")) {
        FromStringFloat(frequency, a.value());
        // A frequency of 4 gives 0.25 seconds; 0 gives infinity, which the timer never reaches, so
        // nothing is emitted.
        emitInterval = 1.0f / frequency;
    }
    if (pugi::xml_attribute a = node.attribute("gravity")) {
        KS_VECTOR2 g{gravity.x, gravity.y};
        if (g.Parse(a.value())) gravity = {g.x, g.y, 0.0f};
    }
    if (pugi::xml_attribute a = node.attribute("area")) {
        const auto numbers = SplitNumberFields(a.value());
        // The area is centred on the window as it is at load time. Fields 200 and 100 in a 1024 by
        // 768 window give x 412 to 612 and y 334 to 434.
        const float cx = static_cast<float>(g_App ? g_App->windowWidth : 1024) * 0.5f;
        const float cy = static_cast<float>(g_App ? g_App->windowHeight : 768) * 0.5f;
        float first = 0.0f, second = 0.0f;
        if (numbers.size() == 1) {
            FromStringFloat(first, numbers[0]);
            areaLeft = cx;
            areaTop = cy;
            // Zero here is what makes Emit choose the circle.
            areaRight = 0.0f;
            areaBottom = 0.0f;
            areaRadius = first;
        } else if (numbers.size() >= 2) {
            FromStringFloat(first, numbers[0]);
            FromStringFloat(second, numbers[1]);
            areaLeft = cx - first * 0.5f;
            areaRight = cx + first * 0.5f;
            areaTop = cy - second * 0.5f;
            areaBottom = cy + second * 0.5f;
        }
    }
    // Goes into the template, so it applies to particles born later.
    ReadChildFloat(node, "lifetime", particleTemplate.lifetime);
    if (pugi::xml_node v = node.child("velocity")) {
        KS_VECTOR2 base{velocity.x, velocity.y};
        if (base.Parse(v.child_value())) velocity = {base.x, base.y, 0.0f};
    }
    // Colours are read at every step, so living particles follow a change as well.
    if (pugi::xml_node c = node.child("startColor")) startColor = ColorFromHex(c.child_value());
    if (pugi::xml_node c = node.child("averColor")) averageColor = ColorFromHex(c.child_value());
    if (pugi::xml_node c = node.child("endColor")) endColor = ColorFromHex(c.child_value());
}

// --- extended system ---

void KC_PARTICLE_SYSTEM_EX::LoadXml(pugi::xml_node node) {
    KC_PARTICLE_SYSTEM::LoadXml(node);
    // The base call reports nothing back, so its gate is repeated.
    if (!node || !node.attribute("texture")) return;
    ReadChildFloat(node, "tangent", tangential);
    ReadChildFloat(node, "radial", radial);
    ReadChildFloat(node, "startSize", startSize);
    ReadChildFloat(node, "endSize", endSize);
}

void KC_PARTICLE_SYSTEM_EX::InitParticle(KS_PARTICLE& particle) {
    // Replaces the size taken from the texture's height.
    particle.size = startSize;
}

void KC_PARTICLE_SYSTEM_EX::UpdateParticle(KS_PARTICLE& p) {
    // The size grows evenly over the lifetime: from 4 to 20 in 2 seconds, a step of 0.1 adds 16 *
    // 0.1 / 2 = 0.8.
    const float dt = g_DeltaTime;
    // A point cannot be smaller than nothing (sizes shrinking past 0 in the last drawn frame).
    if (p.lifetime > 0.0f) p.size = std::max(p.size + (endSize - startSize) * dt / p.lifetime, 0.0f);
    // The direction is taken once, before either acceleration, so the radial change does not bend
    // the tangential one. A particle at rest keeps a zero direction and gets no push.
    float nx = p.vx, ny = p.vy, nz = p.vz;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    p.vx += nx * radial * dt;
    p.vy += ny * radial * dt;
    p.vz += nz * radial * dt;
    // (-ny, nx) is the direction turned by a quarter in the xy plane: motion along (0, 1) is
    // pushed towards (-1, 0) for a positive value.
    p.vx += -ny * tangential * dt;
    p.vy += nx * tangential * dt;
    p.vz += nz * tangential * dt;
}

// --- G_PARTICLES ---

G_PARTICLES::G_PARTICLES() : system(UnboundTexture()) {}

G_PARTICLES::G_PARTICLES(const G_PARTICLES& other) : textureName(other.textureName), system(other.system) {
    // The copy holds its own reference, never the source's.
    system.SetTexture(UnboundTexture());
    // The reset above must come first: AcquireTexture returns at once when bound, which would
    // leave the copied pointer in use without a reference.
    if (other.IsBound()) AcquireTexture();
}

G_PARTICLES::~G_PARTICLES() {
    if (IsBound()) ReleaseAcquiredTexture(system.texture);
}

bool G_PARTICLES::IsBound() const {
    return IsBoundTexture(system.texture);
}

void G_PARTICLES::LoadXml(pugi::xml_node node) {
    system.LoadXml(node);
    // Changes just the name; a texture already bound stays until it is released and acquired
    // again.
    textureName = node.attribute("texture").value();
}

void G_PARTICLES::AcquireTexture() {
    // Repeated calls take one reference at most. If the resource cannot be had, the system stays
    // unbound and a later call tries again.
    if (IsBound() || textureName.empty()) return;
    if (const KS_TEXTURE* bound = AcquireTextureResource(textureName)) system.SetTexture(bound);
}

void G_PARTICLES::ReleaseTexture() {
    if (!IsBound()) return;
    ReleaseAcquiredTexture(system.texture);
    system.SetTexture(UnboundTexture());
}

}  // namespace KES
