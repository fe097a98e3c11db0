#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>

#include "game/gameplay/ambient_parts.h"
#include "game/gameplay/bonus_effect.h"
#include "game/gameplay/numbers.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(KES_SOURCE_DIR) / "Resources";

pugi::xml_document Load(const char* file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((kResources / "data/share/gameplay" / file).c_str())) << file;
    return doc;
}

// A resource id "data/share/gameplay x.png" names a file under Resources.
void ExpectPicture(const std::string& id) {
    const auto blank = id.find(' ');
    ASSERT_NE(blank, std::string::npos) << id;
    EXPECT_TRUE(std::filesystem::exists(kResources / id.substr(0, blank) / id.substr(blank + 1))) << id;
}

void ExpectFont(const std::string& name) {
    pugi::xml_document fonts;
    ASSERT_TRUE(fonts.load_file((kResources / "data/share/font/fonts.xml").c_str()));
    EXPECT_TRUE(fonts.find_node([&](pugi::xml_node n) { return name == n.attribute("name").value(); }))
        << name;
}

TEST(ShippedGameplayDocuments, NumbersPanelsLoadWithTheLevelLayout) {
    const pugi::xml_document doc = Load("numbers.xml");
    for (const char* side : {"numbersLeft", "numbersUp"}) {
        gcNumbers panel(std::string(side) == "numbersLeft" ? 1 : 0);
        ASSERT_TRUE(panel.Load(doc.document_element().child(side), -4, 26, 20, 5)) << side;
        EXPECT_EQ(panel.interval, 16);
        ExpectFont(panel.fontName);
        ExpectPicture(panel.crossOut.textureName);
        EXPECT_EQ(panel.crossOut.frameCount, 4);
    }
}

TEST(ShippedGameplayDocuments, PanelAroundTheBoardLoadsEveryPart) {
    const pugi::xml_document doc = Load("ambient.xml");
    const pugi::xml_node root = doc.document_element();
    for (const char* piece : {"ul", "up", "ur", "lt", "mid", "rt", "dl", "dn", "dr"})
        ExpectPicture(root.child("border").attribute(piece).value());
    for (const char* ear : {"left_ear", "up_ear"}) {
        gsAmbient_Ear strip;
        ASSERT_TRUE(strip.Load(root.child(ear), -4, 26, 20, 5)) << ear;
        EXPECT_EQ(root.child(ear).attribute("size").as_int(), 160);
        for (KES::G_SPRITE* sprite : {&strip.background, &strip.stick, &strip.stickBlock})
            ExpectPicture(sprite->textureName);
    }
    gsAmbient_Highlight highlight;
    ASSERT_TRUE(highlight.Load(root.child("highlight")));
    ExpectPicture(highlight.rowBar.textureName);
    ExpectPicture(highlight.columnBar.textureName);
    gsAmbient_Errors errors;
    ASSERT_TRUE(errors.Load(root.child("error_panel")));
    ExpectPicture(errors.errorSprite.textureName);
    ExpectPicture(errors.lockSprite.textureName);
    // The error slots and the counter keep to the left column.
    errors.slotWidth = 24;
    errors.slotHeight = 24;
    const KES::KS_VECTOR2 last = errors.SlotPosition(errors.gridColumns * errors.gridRows - 1);
    EXPECT_LT(last.x + 12.0f, 200.0f);
    ExpectFont(root.child("sunime").attribute("fntName").value());
    KES::KS_POINT counter;
    EXPECT_TRUE(counter.Parse(root.child("sunime").attribute("pos").value()));
}

TEST(ShippedGameplayDocuments, EffectsNameTheirAnimationsAndTheBonusFormatsItsValue) {
    const pugi::xml_document doc = Load("effects.xml");
    const pugi::xml_node root = doc.document_element();
    for (const char* name : {"square", "cross", "hint", "end_level", "money"}) {
        const pugi::xml_node animation = root.child("animations").find_child_by_attribute("name", name);
        ASSERT_TRUE(animation) << name;
        KES::G_ANIMATION loaded;
        EXPECT_TRUE(loaded.LoadXml(animation)) << name;
        ExpectPicture(loaded.textureName);
    }
    ExpectFont(root.child("font_selected").attribute("fntName").value());

    KES::G_ANIMATION coin;
    GG_EFFECT_BONUS bonus;
    bonus.Load(root.child("bonus_effect"), coin, nullptr, nullptr);
    ExpectPicture(bonus.particles.textureName);
    EXPECT_FLOAT_EQ(bonus.particles.system.areaRadius, 6.0f);
    bonus.SetValue(5);
    EXPECT_EQ(bonus.text, L"+5");
    GG_EFFECT_BONUS::settings = GG_EFFECT_BONUS::Settings();
}

}  // namespace
