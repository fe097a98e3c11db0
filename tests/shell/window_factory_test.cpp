// The game's fallback window factory: the class of every type it knows, what it refuses, that the
// registry's types never reach it; and the localizing pass over a GUI tree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/gui/confirm_window.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/localization.h"
#include "game/shell/window_bars.h"
#include "game/shell/window_factory.h"
#include "game/shell/window_help.h"
#include "game/shell/window_options.h"
#include "game/shell/window_packs.h"  // gcWindow_Sidebar, gcWindow_Level
#include "game/shell/window_shop.h"
#include "game/shell/window_trophy.h"
#include "shell_fixture.h"

namespace {

// Wraps the attributes in a single childless window element, parses it and passes it straight to
// the factory, not through the window manager. The returned pointer owns the window, and stays
// null when the factory refuses. The document is destroyed on return, so whatever a test reads
// from the window afterwards must not point into the XML.
std::unique_ptr<KCWindow> Make(const std::string& attributes) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(("<window " + attributes + "/>").c_str()));
    return std::unique_ptr<KCWindow>(gcCreateWindow(&document));
}

// Goes by the runtime type: a class derived from Window counts as well, and a null pointer gives
// false.
template <class Window>
bool Is(const KCWindow* window) {
    return dynamic_cast<const Window*>(window) != nullptr;
}

// One row of the table: the game's accessor for a type name, the same name spelled out again, and
// the check for the class it must produce. The second spelling makes a change to the game's string
// fail here, where window files using the old name would no longer match.
struct TypeCase {
    const std::string& (*type)();
    const char* text;
    std::function<bool(const KCWindow*)> isItsClass;
};

TEST(WindowFactory, EveryTypeMakesItsClassLoadedUnderItsName) {
    const TypeCase cases[] = {
        {&gcWindowTypeOptions, "GG_WINDOW_OPTIONS", &Is<gcWindow_Options>},
        {&gcWindowTypeSidebar, "WindowSidebar", &Is<gcWindow_Sidebar>},
        {&gcWindowTypeEditbox, "G_WINDOW_EDITBOX", &Is<KCWindow_Editbox>},
        {&gcWindowTypeLevel, "GG_WINDOW_LEVEL", &Is<gcWindow_Level>},
        {&gcWindowTypeHelp, "GG_WINDOW_HELP", &Is<gcWindow_Help>},
        {&gcWindowTypeTrophy, "GG_WINDOW_TROPHY", &Is<gcWindow_Trophy>},
        {&gcWindowTypeSimple, "G_WINDOW_SIMPLE", &Is<KCWindow_Simple>},
        {&gcWindowTypeTrophyGet, "GG_WINDOW_TROPHY_GET", &Is<gcWindow_TrophyGet>},
        {&gcWindowTypeBarMoney, "GG_WINDOW_SUNIME", &Is<gcWindow_BarMoney>},
        {&gcWindowTypeShop, "GG_WINDOW_SHOP", &Is<gcWindow_Shop>},
        {&gcWindowTypeBarHealth, "GG_WINDOW_HEALTH", &Is<gcWindow_BarHealth>},
        {&gcWindowTypeOfferwall, "GG_WINDOW_OFFERWALL", &Is<gcWindow_Offerwall>},
    };
    for (const TypeCase& c : cases) {
        // Compares the characters, since one side is a std::string.
        EXPECT_EQ(c.type(), c.text);
        std::unique_ptr<KCWindow> window =
            Make(std::string("_type=\"") + c.text + "\" _name=\"Named\" _typeOpen=\"SH_FADE\" _modal=\"1\"");
        // Has to be an ASSERT: the checks below dereference the window.
        ASSERT_NE(window, nullptr) << c.text;
        EXPECT_TRUE(c.isItsClass(window.get())) << c.text;
        EXPECT_EQ(window->_name, "Named") << c.text;
        // The open type and the modal flag come from the attributes, so they show that the factory
        // also loaded the element and did not merely construct the class.
        EXPECT_EQ(window->openType, SH_FADE) << c.text << ": loaded";
        EXPECT_TRUE(window->modal) << c.text;
    }
    // A window of no class of its own ignores its clicks.
    std::unique_ptr<KCWindow> simple = Make("_type=\"G_WINDOW_SIMPLE\" _name=\"Plain\"");
    EXPECT_FALSE(Is<KCWindow_Confirm>(simple.get()));
}

// Type names match exactly, and both a type and a name are required. For instance, GG_WINDOW_SHOP
// with a trailing blank is refused although the name Shop is present.
TEST(WindowFactory, WhatItDoesNotKnowGivesNoWindow) {
    for (const char* attributes : {
             "_type=\"GG_WINDOW_SHOP\"",                    // no name
             "_name=\"Shop\"",                              // no type
             "_type=\"\" _name=\"Shop\"",                   // empty type
             "_type=\"gg_window_shop\" _name=\"Shop\"",     // another letter case
             "_type=\"GG_WINDOW_SHOP \" _name=\"Shop\"",    // a trailing blank
             "_type=\"GG_WINDOW_UNKNOWN\" _name=\"Shop\"",  // not in the table
             "_type=\"TWindow_Pack\" _name=\"Packs\"",      // the registry's
             "_type=\"G_WINDOW_CONFIRM\" _name=\"Ask\"",    // the registry's
         })
        EXPECT_EQ(Make(attributes), nullptr) << attributes;
    EXPECT_EQ(gcCreateWindow(nullptr), nullptr);
    // A document that was never loaded has no root element, a different case from the null pointer
    // above.
    pugi::xml_document empty;
    EXPECT_EQ(gcCreateWindow(&empty), nullptr);
}

TEST(WindowFactory, TheRegistryComesFirstAndEveryManagerFallsBackToTheFactory) {
    EXPECT_EQ(KCWindowManager::defaultFactory, &gcCreateWindow);
    KCWindowManager manager(nullptr);
    // The manager was constructed with no factory given, so it took the default checked above.
    EXPECT_EQ(manager.fallbackFactory, &gcCreateWindow);

    // One document serves both halves: load_string discards the earlier tree before parsing the
    // new text.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<window _type=\"G_WINDOW_CONFIRM\" _name=\"Ask\"/>"));
    std::unique_ptr<KCWindow> ask(KCWindowManager::CreateWindowFromXml(&document));
    EXPECT_TRUE(Is<KCWindow_Confirm>(ask.get()));
    // A factory type is not the registry's.
    ASSERT_TRUE(document.load_string("<window _type=\"G_WINDOW_SIMPLE\" _name=\"Back\"/>"));
    // This static call has no manager whose fallback factory it could ask, so a type known only to
    // the factory gives null.
    EXPECT_EQ(KCWindowManager::CreateWindowFromXml(&document), nullptr);
}

class LocalizeTree : public shell_test::ShellFixture {};

TEST_F(LocalizeTree, LabelsTakeTheTextOfTheirKeyDepthFirstAndOtherTextsStay) {
    // The lookups need the started game's texts, and the expected strings below are the English
    // ones.
    ASSERT_TRUE(StartToTitle());
    const char* font = "data/share/font label.xml";
    const char* texture = "data/share/font label.png";
    KES::KC_GUI_OBJECT root(0);
    auto* known = new KES::KC_GUI_WLABEL(1, font, texture, L"game_txt_restart");
    auto* unknown = new KES::KC_GUI_WLABEL(2, font, texture, L"no such key");
    auto* nested = new KES::KC_GUI_WLABEL(3, font, texture, L"game_txt_to_levels");
    root.AttachChild(known);
    root.AttachChild(unknown);
    // Nested hangs under the label whose key is unknown, so the pass must go on into the children
    // even when a label's own text finds no translation.
    unknown->AttachChild(nested);

    gcLocalizeGuiTree(&root);
    EXPECT_EQ(known->text, L"Play again");
    EXPECT_EQ(unknown->text, L"no such key");
    EXPECT_EQ(nested->text, L"To the levels");
    // Localized again, a text that is no key stays as it is.
    gcLocalizeGuiTree(&root);
    EXPECT_EQ(known->text, L"Play again");
    // A null tree is accepted; the call only has to return.
    gcLocalizeGuiTree(nullptr);
}

}  // namespace
