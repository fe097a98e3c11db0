/*
 * Builds game windows from XML by comparing the root element's "_type" with a table of type names
 * and makers; the first match is created, loaded and placed. A static initialiser in the same code
 * installs this function as the window managers' default factory, so nothing has to call a set-up
 * routine. The localisation pass at the end is separate from window creation and forwards to the
 * engine with either the given string table or the application's.
 */
#include "game/shell/window_factory.h"

#include "engine/gui/confirm_window.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/shell/window_bars.h"
#include "game/shell/window_help.h"
#include "game/shell/window_options.h"
#include "game/shell/window_packs.h"
#include "game/shell/window_shop.h"
#include "game/shell/window_trophy.h"

namespace {

// Each name is a function-local static, built on the first call. A caller running during static
// initialisation therefore gets a constructed string, whatever order the source files are
// initialised in.
#define GC_WINDOW_TYPE(function, text)       \
    const std::string& function() {          \
        static const std::string type(text); \
        return type;                         \
    }

}  // namespace

// These stand outside the unnamed namespace because the header declares them for other files;
// inside it they would be different functions with internal linkage.
GC_WINDOW_TYPE(gcWindowTypeOptions, "GG_WINDOW_OPTIONS")
GC_WINDOW_TYPE(gcWindowTypeSidebar, "WindowSidebar")
GC_WINDOW_TYPE(gcWindowTypeEditbox, "G_WINDOW_EDITBOX")
GC_WINDOW_TYPE(gcWindowTypeLevel, "GG_WINDOW_LEVEL")
GC_WINDOW_TYPE(gcWindowTypeHelp, "GG_WINDOW_HELP")
GC_WINDOW_TYPE(gcWindowTypeTrophy, "GG_WINDOW_TROPHY")
GC_WINDOW_TYPE(gcWindowTypeSimple, "G_WINDOW_SIMPLE")
GC_WINDOW_TYPE(gcWindowTypeTrophyGet, "GG_WINDOW_TROPHY_GET")
GC_WINDOW_TYPE(gcWindowTypeBarMoney, "GG_WINDOW_SUNIME")
GC_WINDOW_TYPE(gcWindowTypeShop, "GG_WINDOW_SHOP")
GC_WINDOW_TYPE(gcWindowTypeBarHealth, "GG_WINDOW_HEALTH")
GC_WINDOW_TYPE(gcWindowTypeOfferwall, "GG_WINDOW_OFFERWALL")

#undef GC_WINDOW_TYPE

namespace {

// Turns a constructor into a plain function pointer for the table. The type must derive from
// KCWindow and be default constructible.
template <class Window>
KCWindow* Make() {
    return new Window();
}

// Holds the getter, not the string, so the table consists of function addresses only and does not
// depend on strings being constructed before it.
struct FactoryEntry {
    const std::string& (*type)();
    KCWindow* (*make)();
};

// In the order the types are compared.
const FactoryEntry kFactory[] = {
    {&gcWindowTypeOptions, &gcWindow_Options::Create},
    {&gcWindowTypeSidebar, &gcWindow_Sidebar::Create},
    {&gcWindowTypeEditbox, &Make<KCWindow_Editbox>},
    {&gcWindowTypeLevel, &gcWindow_Level::Create},
    {&gcWindowTypeHelp, &gcWindow_Help::Create},
    {&gcWindowTypeTrophy, &Make<gcWindow_Trophy>},
    {&gcWindowTypeSimple, &Make<KCWindow_Simple>},
    {&gcWindowTypeTrophyGet, &Make<gcWindow_TrophyGet>},
    {&gcWindowTypeBarMoney, &gcWindow_BarMoney::Create},
    {&gcWindowTypeShop, &Make<gcWindow_Shop>},
    {&gcWindowTypeBarHealth, &gcWindow_BarHealth::Create},
    {&gcWindowTypeOfferwall, &Make<gcWindow_Offerwall>},
};

// Every window manager made from now on falls back to the game's factory.
[[maybe_unused]] const bool kFactoryInstalled = (KCWindowManager::defaultFactory = &gcCreateWindow, true);

}  // namespace

KCWindow* gcCreateWindow(pugi::xml_document* document) {
    if (document == nullptr) return nullptr;
    const pugi::xml_node element = document->document_element();
    const pugi::xml_attribute type = element.attribute("_type");
    // Tests presence, not content: an empty "_name" passes. A document without a root also ends
    // here, since pugixml gives null attributes for a null node.
    if (!type || !element.attribute("_name")) return nullptr;
    for (const FactoryEntry& entry : kFactory) {
        if (entry.type() != type.value()) continue;
        KCWindow* window = entry.make();
        // Loading comes first, so that positions are set up on a window that already has its
        // content.
        window->Load(element);
        window->SetupPositions();
        return window;
    }
    return nullptr;
}

void gcLocalizeGuiTree(KES::KC_GUI_OBJECT* object, const KES::KC_LOCALIZATION& strings) {
    KES::LocalizeGuiTree(object, &strings);
}

void gcLocalizeGuiTree(KES::KC_GUI_OBJECT* object) {
    // Without game data there is no string table, and the labels keep the keys they hold.
    gcGameData* data = gcApplication::Instance().GameData();
    if (data) KES::LocalizeGuiTree(object, &data->strings);
}
