/*
 * Steps particle systems by hand and checks how particles are born, move, change colour and size,
 * and die. Load hands a system its settings as XML, the test switches emission on itself, and Step
 * sets the frame time and updates. Frame time and random seed are globals that the fixture resets,
 * so the random positions and directions repeat from run to run. The last test alone goes through
 * the repository, to follow the texture references of a named texture.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <numbers>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "graphics_test_support.h"

namespace {

using namespace KES;

void Load(KC_PARTICLE_SYSTEM& system, const char* xml) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    // The document is gone once this returns, so nothing the system keeps may point into it.
    system.LoadXml(doc.document_element());
}

void Step(KC_PARTICLE_SYSTEM& system, float dt, int times = 1) {
    g_DeltaTime = dt;
    for (int i = 0; i < times; ++i) system.Update();
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        // RandomSeed hands out the generator's state by reference, so assigning to it restarts the
        // sequence.
        RandomSeed() = 12345;
        g_DeltaTime = 0.0f;
    }
    KS_TEXTURE texture{0, 8, 8};
};

TEST_F(Particles, ConstructorDefaults) {
    // ANodeWithoutTextureChangesNothing compares with these defaults, so a changed default has to
    // be changed there too.
    KC_PARTICLE_SYSTEM_EX s(&texture);
    EXPECT_EQ(s.maxCount, 8096);
    EXPECT_EQ(s.renderState, 0x3416u);
    EXPECT_EQ(s.gravity, (KS_VECTOR3{0, 140, 0}));
    EXPECT_EQ(s.velocity, (KS_VECTOR3{0, 150, 0}));
    EXPECT_EQ(s.particleTemplate.size, 8);
    EXPECT_EQ(s.particleTemplate.lifetime, 2);
    EXPECT_EQ(s.particleTemplate.color, 0xFFFFFFFFu);
    EXPECT_EQ(s.emitInterval, 1);
    EXPECT_EQ(s.startSize, 4);
    EXPECT_EQ(s.endSize, 20);
    EXPECT_EQ(s.endColor.ToARGB(), 0x88FFF700u);
}

TEST_F(Particles, AreaIsACircleOrARectangleAboutTheScreenCentre) {
    KC_PARTICLE_SYSTEM circle(&texture);
    Load(circle, R"(<p texture="x" area="40" frequency="1000"/>)");
    // One number makes a circle: areaLeft and areaTop hold its centre, and areaRight stays 0.
    EXPECT_EQ(circle.areaLeft, 512);
    EXPECT_EQ(circle.areaTop, 384);
    EXPECT_EQ(circle.areaRight, 0);
    EXPECT_EQ(circle.areaRadius, 40);
    KC_PARTICLE_SYSTEM box(&texture);
    Load(box, R"(<p texture="x" area="100 60" frequency="1000"/>)");
    // Two numbers are a width and a height about the same centre: 512 - 50 = 462 and 512 + 50 =
    // 562 across, 384 - 30 = 354 and 384 + 30 = 414 down.
    EXPECT_EQ(box.areaLeft, 462);
    EXPECT_EQ(box.areaRight, 562);
    EXPECT_EQ(box.areaTop, 354);
    EXPECT_EQ(box.areaBottom, 414);

    circle.emitting = box.emitting = 1;
    for (int i = 0; i < 200; ++i) {
        // Well past the interval of 0.001 s, so the next Emit is due at once. Update is not
        // called, so nothing ages and the newest particle is at the head of the list.
        circle.emitTimer = box.emitTimer = 1.0f;
        circle.Emit();
        box.Emit();
        const KS_PARTICLE& c = *circle.liveHead;
        EXPECT_LE(std::hypot(c.x - 512.0f, c.y - 384.0f), 40.0f + 1e-3f);
        const KS_PARTICLE& b = *box.liveHead;
        EXPECT_GE(b.x, 462);
        // The right and bottom limits are excluded and positions are whole numbers, so the largest
        // x is 561.
        EXPECT_LT(b.x, 562);
        EXPECT_GE(b.y, 354);
        EXPECT_LT(b.y, 414);
        EXPECT_EQ(b.x, std::floor(b.x));
        EXPECT_EQ(b.y, std::floor(b.y));
    }
    EXPECT_EQ(box.liveCount, 200);
}

TEST_F(Particles, EmitsAtMostOneParticlePerUpdate) {
    KC_PARTICLE_SYSTEM s(&texture);
    // A frame of 1/60 s covers about 16 intervals of 0.001 s, but the backlog is not made up. The
    // long lifetime keeps deaths out of the count.
    Load(s, R"(<p texture="x" frequency="1000"><lifetime>100</lifetime></p>)");
    s.emitting = 1;
    for (int i = 1; i <= 30; ++i) {
        Step(s, 1.0f / 60.0f);
        EXPECT_EQ(s.liveCount, i);
    }
}

TEST_F(Particles, MaximumCountCapsTheLiveParticles) {
    KC_PARTICLE_SYSTEM s(&texture);
    Load(s, R"(<p texture="x" frequency="1000" maxCount="3"><lifetime>100</lifetime></p>)");
    s.emitting = 1;
    Step(s, 1.0f / 60.0f, 10);
    EXPECT_EQ(s.liveCount, 3);
    // The counter and the linked list are separate, so the list is walked to show that they agree.
    int listed = 0;
    for (const KS_PARTICLE* p = s.liveHead; p; p = p->next) ++listed;
    EXPECT_EQ(listed, 3);
}

TEST_F(Particles, ColoursOverTheLifeAndRemovalTheStepAfterItEnds) {
    KC_PARTICLE_SYSTEM s(&texture);
    Load(s, R"(<p texture="x" frequency="1000" gravity="0 0"><lifetime>2</lifetime>
        <startColor>FFFF0000</startColor><averColor>8000FF00</averColor><endColor>000000FF</endColor></p>)");
    s.emitting = 1;
    Step(s, 0.25f);  // born, not aged yet
    s.emitting = 0;
    ASSERT_EQ(s.liveCount, 1);
    EXPECT_EQ(s.liveHead->color, 0xFFFF0000u);
    Step(s, 0.25f, 4);  // 1 s
    // Life runs from 1 down to 0 and falls by 0.25 / 2 = 0.125 a step. These steps are exact in
    // binary, so plain equality works. The middle colour belongs to life 0.5.
    EXPECT_EQ(s.liveHead->life, 0.5f);
    EXPECT_EQ(s.liveHead->color, 0x8000FF00u);
    Step(s, 0.25f, 4);  // 2 s
    EXPECT_EQ(s.liveHead->life, 0.0f);
    EXPECT_EQ(s.liveHead->color, 0x000000FFu);
    Step(s, 0.25f);  // life below 0: still there, drawn once more
    ASSERT_EQ(s.liveCount, 1);
    EXPECT_LT(s.liveHead->life, 0.0f);
    // A particle is removed by the step that finds its life already below zero, one step after it
    // ran out.
    Step(s, 0.25f);
    EXPECT_EQ(s.liveCount, 0);
    EXPECT_EQ(s.liveHead, nullptr);
    EXPECT_EQ(s.deadHead, nullptr);
}

TEST_F(Particles, SpreadTurnsTheBaseVelocityWithinTheCone) {
    KC_PARTICLE_SYSTEM straight(&texture);
    // With no spread the base velocity must come through unchanged, hence the exact comparisons
    // below.
    Load(straight, R"(<p texture="x" frequency="1000" spreadAngle="0"><velocity>30 -40</velocity></p>)");
    KC_PARTICLE_SYSTEM cone(&texture);
    // The angle is the full width of the cone: a quarter turn allows 45 degrees to either side.
    Load(cone, R"(<p texture="x" frequency="1000" spreadAngle="1.5707964"><velocity>0 -50</velocity></p>)");
    straight.emitting = cone.emitting = 1;
    for (int i = 0; i < 100; ++i) {
        straight.emitTimer = cone.emitTimer = 1.0f;
        straight.Emit();
        cone.Emit();
        EXPECT_EQ(straight.liveHead->vx, 30.0f);
        EXPECT_EQ(straight.liveHead->vy, -40.0f);
        EXPECT_EQ(straight.liveHead->vz, 0.0f);
        const KS_PARTICLE& p = *cone.liveHead;
        // The velocity is turned, not scaled, so its length stays 50.
        EXPECT_NEAR(std::hypot(p.vx, p.vy), 50.0f, 1e-3f);
        // Within 45 degrees either side of straight up.
        EXPECT_LE(std::abs(std::atan2(p.vx, -p.vy)), std::numbers::pi_v<float> / 4 + 1e-4f);
    }
}

TEST_F(Particles, EmissionTimeRunsOutAndTheParticlesLiveOn) {
    KC_PARTICLE_SYSTEM s(&texture);
    Load(s, R"(<p texture="x" frequency="1000"><lifetime>10</lifetime></p>)");
    s.emitting = 1;
    s.emitDuration = 0.5f;
    // Four steps of 0.125 s use up the 0.5 s exactly, and the step in which the time runs out
    // still emits, which makes four particles.
    Step(s, 0.125f, 4);
    EXPECT_EQ(s.emitting, 0);
    EXPECT_EQ(s.emitDuration, 0.0f);
    EXPECT_EQ(s.liveCount, 4);
    Step(s, 0.125f, 4);
    EXPECT_EQ(s.liveCount, 4);
}

TEST_F(Particles, ANodeWithoutTextureChangesNothing) {
    KC_PARTICLE_SYSTEM_EX s(&texture);
    // The texture attribute decides whether the node is read at all. The frequency, count, area,
    // lifetime and start size given here differ from the defaults, so any of them being applied
    // would show.
    Load(
        s,
        R"(<p frequency="5" maxCount="3" area="40" multiply="0"><lifetime>9</lifetime><startSize>1</startSize></p>)");
    EXPECT_EQ(s.emitInterval, 1);
    EXPECT_EQ(s.maxCount, 8096);
    EXPECT_EQ(s.areaRadius, 0);
    EXPECT_EQ(s.particleTemplate.lifetime, 2);
    EXPECT_EQ(s.startSize, 4);
    EXPECT_EQ(s.renderState, 0x3416u);
}

TEST_F(Particles, XmlReadsEveryKey) {
    KC_PARTICLE_SYSTEM_EX s(&texture);
    Load(s, R"(<p texture="x" multiply="false" maxCount="77" spreadAngle="0.5" frequency="4" gravity="1 2">
        <lifetime>3</lifetime><velocity>5 6</velocity><tangent>7</tangent><radial>8</radial>
        <startSize>9</startSize><endSize>10</endSize><startColor>FF102030</startColor></p>)");
    // The multiply key drives the additive bit: "false" clears it here and "1" sets it further
    // down.
    EXPECT_EQ(s.renderState & RS_ADDITIVE, 0u);
    EXPECT_EQ(s.maxCount, 77);
    EXPECT_EQ(s.spreadAngle, 0.5f);
    // A frequency is particles per second and is stored as its inverse: 4 becomes 0.25 s.
    EXPECT_EQ(s.emitInterval, 0.25f);
    EXPECT_EQ(s.gravity, (KS_VECTOR3{1, 2, 0}));
    EXPECT_EQ(s.particleTemplate.lifetime, 3);
    EXPECT_EQ(s.velocity, (KS_VECTOR3{5, 6, 0}));
    EXPECT_EQ(s.tangential, 7);
    EXPECT_EQ(s.radial, 8);
    EXPECT_EQ(s.startSize, 9);
    EXPECT_EQ(s.endSize, 10);
    EXPECT_EQ(s.startColor.ToARGB(), 0xFF102030u);
    Load(s, R"(<p texture="x" multiply="1"/>)");
    EXPECT_EQ(s.renderState & RS_ADDITIVE, RS_ADDITIVE);
}

TEST_F(Particles, ExtendedSystemGrowsAndAcceleratesAlongAndAcross) {
    KC_PARTICLE_SYSTEM_EX s(&texture);
    Load(s, R"(<p texture="x" frequency="1000" gravity="0 0"><velocity>10 0</velocity><lifetime>1</lifetime>
        <startSize>4</startSize><endSize>20</endSize><radial>10</radial><tangent>0</tangent></p>)");
    s.emitting = 1;
    // The particle is born in this step and not yet aged, so it still has its start size.
    Step(s, 0.25f);
    s.emitting = 0;
    EXPECT_EQ(s.liveHead->size, 4);
    Step(s, 0.25f, 2);
    // Half of the one-second life has passed: 4 + (20 - 4) x 0.5 = 12.
    EXPECT_FLOAT_EQ(s.liveHead->size, 12);
    EXPECT_FLOAT_EQ(s.liveHead->vx, 15);  // 10 + 10 x 0.5 along the motion
    EXPECT_FLOAT_EQ(s.liveHead->vy, 0);
    // Switched off so that the next step shows the sideways acceleration by itself: 4 x 0.25 s =
    // 1.
    s.radial = 0;
    s.tangential = 4;
    Step(s, 0.25f);
    EXPECT_FLOAT_EQ(s.liveHead->vy, 1);  // turned toward +y
}

TEST_F(Particles, ContentCannotMakeNaNOrNegativeSizes) {
    KC_PARTICLE_SYSTEM_EX s(&texture);
    // A lifetime of 0 would be a divisor when ageing, and a size that shrinks to 0 could pass
    // below it.
    Load(
        s,
        R"(<p texture="x" frequency="1000"><lifetime>0</lifetime><startSize>30</startSize><endSize>0</endSize></p>)");
    s.emitting = 1;
    for (int i = 0; i < 10; ++i) {
        Step(s, 0.1f);
        for (const KS_PARTICLE* p = s.liveHead; p; p = p->next) {
            EXPECT_TRUE(std::isfinite(p->size));
            EXPECT_GE(p->size, 0.0f);
            EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
        }
    }
    EXPECT_LE(s.liveCount, 2);  // without a lifetime a particle lives one step
    KC_PARTICLE_SYSTEM_EX shrinking(&texture);
    // A particle outlives its lifetime by a step. Carried on in a straight line, 30 shrinking to 0
    // over 0.3 s would be -10 at 0.4 s, so the size has to stop at 0.
    Load(
        shrinking,
        R"(<p texture="x" frequency="1000"><lifetime>0.3</lifetime><startSize>30</startSize><endSize>0</endSize></p>)");
    shrinking.emitting = 1;
    for (int i = 0; i < 20; ++i) {
        Step(shrinking, 0.1f);
        for (const KS_PARTICLE* p = shrinking.liveHead; p; p = p->next) EXPECT_GE(p->size, 0.0f);
    }
}

TEST_F(Particles, CopyKeepsTheSettingsButNoParticles) {
    KC_PARTICLE_SYSTEM_EX s(&texture);
    Load(s, R"(<p texture="x" frequency="1000" area="10"><startSize>7</startSize></p>)");
    s.emitting = 1;
    Step(s, 0.1f, 3);
    ASSERT_EQ(s.liveCount, 3);
    // The copy starts with an empty list of its own but is already emitting, so its first step
    // yields one particle.
    KC_PARTICLE_SYSTEM_EX copy(s);
    EXPECT_EQ(copy.liveCount, 0);
    EXPECT_EQ(copy.liveHead, nullptr);
    EXPECT_EQ(copy.startSize, 7);
    EXPECT_EQ(copy.areaRadius, 10);
    EXPECT_EQ(copy.emitting, 1);
    EXPECT_EQ(copy.texture, &texture);
    Step(copy, 0.1f);
    EXPECT_EQ(copy.liveCount, 1);
}

class ParticleBinding : public kes_test::RepositoryTest {};

TEST_F(ParticleBinding, TextureByNameAndCopiesWithTheirOwnReference) {
    kes_test::WriteResource("g/spark.png", kes_test::FakePicture(8, 32));
    LoadGroup();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<p texture="g spark.png" frequency="3"/>)"));
    G_PARTICLES particles;
    EXPECT_FALSE(particles.IsBound());
    // Until a texture is acquired, the system points at the default one and not at null.
    EXPECT_EQ(particles.system.texture, defaultTexture);
    particles.LoadXml(doc.document_element());
    EXPECT_EQ(particles.textureName, "g spark.png");
    particles.AcquireTexture();
    ASSERT_TRUE(particles.IsBound());
    EXPECT_EQ(particles.system.textureHeight, 32);
    {
        // Copying a bound object takes a second reference, so either one can let go without the
        // other losing its texture.
        G_PARTICLES copy(particles);
        EXPECT_TRUE(copy.IsBound());
        EXPECT_EQ(kes_test::RefCount("spark.png"), 2);
        copy.ReleaseTexture();
        EXPECT_EQ(kes_test::RefCount("spark.png"), 1);
        // Taken again so that the end of the scope has a reference to give back; the count of 1
        // afterwards shows that the destructor did.
        copy.AcquireTexture();
    }
    EXPECT_EQ(kes_test::RefCount("spark.png"), 1);
    particles.ReleaseTexture();
    EXPECT_EQ(particles.system.texture, defaultTexture);
    EXPECT_EQ(kes_test::RefCount("spark.png"), 0);
}

}  // namespace
