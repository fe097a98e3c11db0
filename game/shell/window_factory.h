#pragma once
// The game's fallback window factory, for the window types the registry does not know, and the
// pass that puts localized texts into the labels of a GUI tree.
#include <string>

#include <pugixml.hpp>

class KCWindow;
namespace KES {
class KC_GUI_OBJECT;
class KC_LOCALIZATION;
}  // namespace KES

// The window types the factory makes, in the order it compares them.
const std::string& gcWindowTypeOptions();    // "GG_WINDOW_OPTIONS"
const std::string& gcWindowTypeSidebar();    // "WindowSidebar"
const std::string& gcWindowTypeEditbox();    // "G_WINDOW_EDITBOX"
const std::string& gcWindowTypeLevel();      // "GG_WINDOW_LEVEL"
const std::string& gcWindowTypeHelp();       // "GG_WINDOW_HELP"
const std::string& gcWindowTypeTrophy();     // "GG_WINDOW_TROPHY"
const std::string& gcWindowTypeSimple();     // "G_WINDOW_SIMPLE"
const std::string& gcWindowTypeTrophyGet();  // "GG_WINDOW_TROPHY_GET"
const std::string& gcWindowTypeBarMoney();   // "GG_WINDOW_SUNIME"
const std::string& gcWindowTypeShop();       // "GG_WINDOW_SHOP"
const std::string& gcWindowTypeBarHealth();  // "GG_WINDOW_HEALTH"
const std::string& gcWindowTypeOfferwall();  // "GG_WINDOW_OFFERWALL"

// A new window for the document's root element (loaded and placed), or null when it has no
// "_type" or "_name" or its type is not one of the factory's. Owned by the caller.
KCWindow* gcCreateWindow(pugi::xml_document* document);

// Every wide label of the tree, depth first, gets the localized text of the key it holds; a text
// that is no key stays. Uses the application's string table.
void gcLocalizeGuiTree(KES::KC_GUI_OBJECT* object);
void gcLocalizeGuiTree(KES::KC_GUI_OBJECT* object, const KES::KC_LOCALIZATION& strings);
