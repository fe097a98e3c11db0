/*
 * Tests the bonus effect: what it reads from XML, how it formats its value into text, and how its
 * particle trail keeps to the flying coin. Speed, deflection, motion and end points live in static
 * settings shared by all effects, while text, coin and particles belong to each object. The
 * fixture therefore resets the shared settings around every test and fixes the random seed. The
 * trail test plays the part of the frame loop itself: move the coin, place the birth area, then
 * update the particles.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/core/timed_actions.h"
#include "game/gameplay/bonus_effect.h"

namespace {

class BonusEffect : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are static, so values loaded by one test would otherwise reach the next;
        // TearDown resets them again for tests outside this fixture.
        GG_EFFECT_BONUS::settings = GG_EFFECT_BONUS::Settings();
        KES::RandomSeed() = 777;
        KES::g_DeltaTime = 0.0f;
    }
    void TearDown() override { GG_EFFECT_BONUS::settings = GG_EFFECT_BONUS::Settings(); }

    // A failed ASSERT leaves only this helper, not the test that called it. The document is a
    // member, so its nodes stay valid after the call.
    void Load(GG_EFFECT_BONUS& effect, const char* xml) {
        ASSERT_TRUE(doc.load_string(xml));
        effect.Load(doc.document_element(), coin, nullptr, nullptr);
    }

    pugi::xml_document doc;
    KES::G_ANIMATION coin;
};

TEST_F(BonusEffect, WithoutFontTextAndMotionKeepTheirDefaults) {
    GG_EFFECT_BONUS effect;
    Load(effect,
         "<bonus_effect speed='300' deflection='-80.7' endpos='900 40'>"
         "<motion time='3' start='5 6' endoffset='0 -30'/><text value='bonus_text'/>"
         "<particles_follow texture='p' area='10' frequency='20'/></bonus_effect>");
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.speed, 300.0f);
    // The fraction is cut off towards zero: -80.7 becomes -80, not -81.
    EXPECT_EQ(GG_EFFECT_BONUS::settings.deflection, -80);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.endPosition.x, 900.0f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.endPosition.y, 40.0f);
    // Without a font element the motion element is ignored, so the time stays at its default of 1
    // instead of the 3 in the XML.
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.time, 1.0f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.endOffset.y, 0.0f);
    EXPECT_TRUE(effect.text.empty());
    EXPECT_FLOAT_EQ(effect.transform.position.x, 0.0f);
    // The trail is read all the same and parked off screen.
    EXPECT_EQ(effect.particles.textureName, "p");
    EXPECT_FLOAT_EQ(effect.particles.system.areaLeft, -500.0f);
    EXPECT_FLOAT_EQ(effect.particles.system.areaTop, -500.0f);
}

TEST_F(BonusEffect, WithFontReadsMotionAndTextTemplate) {
    GG_EFFECT_BONUS effect;
    Load(effect,
         "<bonus_effect><font fntName='missing' fntColor='FF112233'/>"
         "<motion time='0.75' start='870 60' endoffset='0 -40'/><text value='+%i'/></bonus_effect>");
    // The font element being there is enough to have motion and text read, though this test loads
    // no font called missing.
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.time, 0.75f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::settings.endOffset.y, -40.0f);
    EXPECT_FLOAT_EQ(effect.transform.position.x, 870.0f);
    EXPECT_FLOAT_EQ(effect.transform.position.y, 60.0f);
    // Without a string table the key stands as its own text.
    EXPECT_EQ(effect.text, L"+%i");
}

TEST_F(BonusEffect, SetValueFormatsTheCurrentText) {
    // SetValue writes its result back into text, and one call fills one conversion. After "+%i"
    // has become "+5" a second call finds nothing to fill, while "%i + %i" needs two calls.
    const struct {
        const wchar_t* text;
        const wchar_t* once;
        const wchar_t* twice;
    } cases[] = {
        {L"+%i", L"+5", L"+5"},
        {L"%i%%", L"5%", L"5%"},
        // A conversion of the wrong kind takes the value and shows as written, never reading memory.
        {L"%s and %i", L"%s and %i", L"%s and %i"},
        {L"%i + %i", L"5 + %i", L"5 + 5"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        GG_EFFECT_BONUS effect;
        effect.text = c.text;
        effect.SetValue(5);
        EXPECT_TRUE(effect.textMode);
        EXPECT_EQ(effect.text, c.once) << "template " << testing::PrintToString(std::wstring(c.text));
        effect.SetValue(5);
        EXPECT_EQ(effect.text, c.twice);
    }
}

TEST_F(BonusEffect, TrailStaysWithinTheCircleAroundTheFlyingCoin) {
    GG_EFFECT_BONUS effect;
    Load(effect, "<bonus_effect><particles_follow texture='p' area='10' frequency='50'/></bonus_effect>");
    // The coin is placed before the trail starts, because the first particle is born around its
    // current position.
    effect.coin.transform->position = {200.0f, 300.0f, 0.0f};
    effect.StartParticles();
    ASSERT_EQ(effect.particles.system.liveCount, 1);
    EXPECT_LE(std::hypot(effect.particles.system.liveHead->x - 200.0f,
                         effect.particles.system.liveHead->y - 300.0f),
              10.0f);

    KES::KC_BOT_MOVE_QUADBEZIER flight(effect.coin.transform, {200.0f, 100.0f, 0.0f}, {700.0f, 50.0f, 0.0f},
                                       1.0f, 0.0f, 0.0f);
    // Twenty frames of 0.05 add up to the flight's one second, which is why the coin stands at x
    // 700 at the end.
    KES::g_DeltaTime = 0.05f;
    for (int frame = 0; frame < 20; ++frame) {
        flight.HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr);
        // Draw's placement, without the drawing.
        GG_EFFECT_BONUS::PlaceArea(effect.particles.system, effect.coin.transform->position.x,
                                   effect.coin.transform->position.y);
        KES::KC_PARTICLE_SYSTEM& system = effect.particles.system;
        const int before = system.liveCount;
        // Only the newborn particle is checked: older ones have moved on their own.
        system.gravity = {0, 0, 0};
        system.velocity = {0, 0, 0};
        system.Update();
        // A new particle goes to the head of the live list, so liveHead is the newborn whenever
        // the count has grown. The extra 0.001 allows for float rounding.
        if (system.liveCount > before) {
            EXPECT_LE(std::hypot(system.liveHead->x - effect.coin.transform->position.x,
                                 system.liveHead->y - effect.coin.transform->position.y),
                      10.0f + 1e-3f)
                << "frame " << frame;
        }
    }
    EXPECT_NEAR(effect.coin.transform->position.x, 700.0f, 1e-3f);
}

TEST_F(BonusEffect, RectangularAreaIsCentredOnThePoint) {
    KES::KC_PARTICLE_SYSTEM system(nullptr);
    system.areaLeft = 10.0f;
    system.areaRight = 50.0f;
    system.areaTop = 0.0f;
    system.areaBottom = 20.0f;
    // The size is kept and only the centre moves: 40 wide around 100 gives 80 to 120, and 20 high
    // around 200 gives 190 to 210.
    GG_EFFECT_BONUS::PlaceArea(system, 100.0f, 200.0f);
    EXPECT_FLOAT_EQ(system.areaLeft, 80.0f);
    EXPECT_FLOAT_EQ(system.areaRight, 120.0f);
    EXPECT_FLOAT_EQ(system.areaTop, 190.0f);
    EXPECT_FLOAT_EQ(system.areaBottom, 210.0f);
}

TEST_F(BonusEffect, CopyKeepsTextModeTextAndPlace) {
    GG_EFFECT_BONUS effect;
    effect.text = L"+%i";
    effect.SetValue(3);
    effect.transform.position = {4.0f, 5.0f, 0.0f};
    const GG_EFFECT_BONUS copy(effect);
    EXPECT_TRUE(copy.textMode);
    EXPECT_EQ(copy.text, L"+3");
    EXPECT_FLOAT_EQ(copy.transform.position.y, 5.0f);
    // The copy has a coin transform of its own, so moving one coin does not move the other.
    EXPECT_NE(copy.coin.transform, effect.coin.transform);
}

}  // namespace
