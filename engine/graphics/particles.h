#pragma once
// Point-sprite particle emitters: particles are born in an area at a set rate, age over their
// lifetime through a three-stop colour gradient, fall with gravity, move by their velocity and are
// drawn all at once through the renderer's point lists. The extended system also grows or shrinks
// them and accelerates them along and across their motion. G_PARTICLES adds the texture by
// resource id and the particle XML.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/platform/render.h"

namespace KES {

// One live particle; its first fields are the point the renderer draws.
struct KS_PARTICLE : KS_POINT_VERTEX {
    float life = 1.0f;  // 1 at birth, 0 at the end of the lifetime
    float lifetime = 2.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;  // pixels per second
    KS_PARTICLE* next = nullptr;
    KS_PARTICLE* previous = nullptr;
};

class KC_PARTICLE_SYSTEM {
public:
    std::int32_t liveCount = 0;
    std::int32_t maxCount = 8096;
    KS_VECTOR3 gravity{0.0f, 140.0f, 0.0f};   // pixels per second squared
    KS_VECTOR3 velocity{0.0f, 150.0f, 0.0f};  // the base velocity
    float spreadAngle = 0.0f;                 // full width of the emission cone, radians
    KS_COLORf startColor{1.0f, 1.0f, 1.0f, 1.0f};
    KS_COLORf averageColor{0.0f, 1.0f, 0.0f, 1.0f};
    KS_COLORf endColor{1.0f, 247.0f / 255.0f, 0.0f, 136.0f / 255.0f};
    KS_RENDER_STATE renderState = RS_PARTICLES;
    KS_PARTICLE particleTemplate;
    KS_PARTICLE* liveHead = nullptr;  // newest first
    KS_PARTICLE* deadHead = nullptr;
    KS_TRANSFORM3* transform = nullptr;  // borrowed; particle positions are in its space
    float emitDuration = 0.0f;           // seconds left; 0 never stops emission
    std::uint8_t emitting = 0;
    float frequency = 1.0f;  // particles per second
    float emitInterval = 1.0f;
    float emitTimer = 0.0f;
    const KS_TEXTURE* texture = nullptr;  // borrowed
    float textureHeight = 0.0f;
    // A circle about (left, top) with the radius while right is 0, else the rectangle.
    float areaLeft = 0.0f, areaTop = 0.0f, areaRight = 0.0f, areaBottom = 0.0f, areaRadius = 0.0f;

    explicit KC_PARTICLE_SYSTEM(const KS_TEXTURE* particleTexture);
    // Every setting, no particles.
    KC_PARTICLE_SYSTEM(const KC_PARTICLE_SYSTEM& other);
    KC_PARTICLE_SYSTEM& operator=(const KC_PARTICLE_SYSTEM&) = delete;
    virtual ~KC_PARTICLE_SYSTEM();

    // One step: ages and moves the particles, frees the dead, emits, counts the emit duration down.
    virtual void Update();
    // At most one new particle: only while emitting, below the maximum and once the timer has
    // reached the interval.
    void Emit();
    void Draw() const;
    // The particle description; nothing at all is read from a node without "texture".
    virtual void LoadXml(pugi::xml_node node);

    // A new texture; the template's size follows its height.
    void SetTexture(const KS_TEXTURE* particleTexture);

protected:
    virtual void InitParticle(KS_PARTICLE&) {}
    virtual void UpdateParticle(KS_PARTICLE&) {}

private:
    void StepParticles(float dt);
    void FreeList(KS_PARTICLE*& head);
};

// Sizes over the life and radial and tangential acceleration.
class KC_PARTICLE_SYSTEM_EX : public KC_PARTICLE_SYSTEM {
public:
    float startSize = 4.0f;
    float endSize = 20.0f;
    float tangential = 0.0f;
    float radial = 0.0f;

    using KC_PARTICLE_SYSTEM::KC_PARTICLE_SYSTEM;
    KC_PARTICLE_SYSTEM_EX(const KC_PARTICLE_SYSTEM_EX& other) = default;

    void LoadXml(pugi::xml_node node) override;

protected:
    void InitParticle(KS_PARTICLE& particle) override;
    void UpdateParticle(KS_PARTICLE& particle) override;
};

// A particle system whose texture is known by resource id: unbound (the default texture) until its
// owner binds it, then holding one reference on the texture's resource.
class G_PARTICLES {
public:
    std::string textureName;
    KC_PARTICLE_SYSTEM_EX system;

    G_PARTICLES();
    G_PARTICLES(const G_PARTICLES& other);
    G_PARTICLES& operator=(const G_PARTICLES&) = delete;
    virtual ~G_PARTICLES();

    // The system's description, then the attribute "texture" as the name (missing: empty).
    void LoadXml(pugi::xml_node node);
    void AcquireTexture();
    void ReleaseTexture();
    bool IsBound() const;
};

}  // namespace KES
