/*
 * Runs the paged help window and the extended help windows with their navigation buttons. The
 * paged one loads its pages from a file named in the window's XML and ties them to a page-number
 * control once the GUI exists. The extended one maps button ids from its settings to other
 * windows, and a click on an item of "Help_Solving" leads to the tutorial list, after a
 * confirmation if a level is in play.
 */
#include "game/shell/window_help.h"

#include "engine/gui/page_number.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"
#include "game/shell/window_ingame.h"

namespace {

// Registers the extended help by type name during static initialisation; the plain help window is
// made by the game's fallback factory instead.
const KSWindowRegistration kHelpExRegistration("TWindow_HelpEx", &gcWindow_HelpEx::Create);

// Navigation buttons of the extended help and the window each one leads to.
struct HelpLink {
    // The settings key under which a window stores the id of its button for this link.
    const char* key;
    const char* window;
};
constexpr HelpLink kLinks[] = {
    {"gui_solving", "Help_Solving"},
    {"gui_gameplay", "Help_Gameplay"},
    {"gui_tips", "Help_TipsTricks"},
    {"gui_close", "Options"},
    {"gui_back", "Help"},
};

}  // namespace

gcWindow_Help::gcWindow_Help() {
    // The list gets the address of a member, not of a heap object, which is why the destructor has
    // to take it out again before that member is destroyed.
    children.objects.push_back(&pages);
    pages.delegate = this;
    pages.transform.parent = liveTransform;  // the pages move with the show and hide animations
}

gcWindow_Help::~gcWindow_Help() {
    children.Remove(&pages);
}

KCWindow* gcWindow_Help::Create() {
    return new gcWindow_Help();
}

KCPagesItem* gcWindow_Help::CreateItem(const pugi::xml_node& node, int index) {
    gcGameData* data = gcApplication::Instance().GameData();
    return new KCPagesItem(node, index, data ? &data->strings : nullptr);
}

void gcWindow_Help::OnLoad(pugi::xml_node node) {
    if (pugi::xml_node list = node.child("pages")) {
        // Kept for OnLoadGui, which looks the control up by this id, so OnLoad has to run first.
        // It is -1 when the attribute is missing.
        m_pageNumberId = list.attribute("gui").as_int(-1);
        pages.LoadFile(list.attribute("file").as_string());
    }
    // On the desktop pages turn only through the page-number control.
    pages.slideEffect.dragEnabled = gcApplication::Instance().IsMobilePlatform() && pages.pageNumberEnabled;
}

void gcWindow_Help::OnLoadGui(pugi::xml_node) {
    // The cast gives null when no object has the id or the object is of another kind, so the pages
    // may be bound to no control.
    pages.BindPageNumber(dynamic_cast<KES::KCGUI_PageNumber*>(gui->root->FindById(m_pageNumberId)));
}

void gcWindow_Help::OnClick(int id) {
    if (id == 2 && manager) manager->HideWindow(_name, false);
}

// ---------------------------------------------------------------------------------------------

KCWindow* gcWindow_HelpEx::Create() {
    return new gcWindow_HelpEx();
}

void gcWindow_HelpEx::OnLoadSettings(pugi::xml_node node) {
    settings.LoadXml(node);
}

void gcWindow_HelpEx::OnClick(int id) {
    if (manager == nullptr) return;
    for (const HelpLink& link : kLinks) {
        // A link whose key the window's settings lack is skipped, and the first match wins. With
        // "gui_tips" set to 5, a click on 5 hides this window and shows "Help_TipsTricks".
        if (!settings.Has(link.key) || settings.GetConst(link.key).GetInt() != id) continue;
        manager->HideWindow(_name, false);
        manager->ShowWindow(link.window, false);
        return;
    }
}

void gcWindow_HelpEx::OnItemClick(KCPagesItem*) {
    if (_name != "Help_Solving") return;
    // The tutorial closes the level under the help: it is left as "Leave level" leaves it.
    if (gcLevelInPlay())
        gcWindow_GameMenu::AskLeave(this, &gcWindow_HelpEx::OnLeaveAnswer);
    else
        gcStartFade(this, &gcWindow_HelpEx::StartTutorial);
}

void gcWindow_HelpEx::OnLeaveAnswer(void* self, bool yes) {
    // Answering no changes nothing: the help stays open and the level goes on.
    if (yes) gcWindow_GameMenu::Leave(self, &gcWindow_HelpEx::StartTutorial);
}

// Reached by two ways, from the fade when no level is in play and from leaving the level
// otherwise. Both pass the window as an untyped pointer, which must be a gcWindow_HelpEx.
void gcWindow_HelpEx::StartTutorial(void* object) {
    auto* self = static_cast<gcWindow_HelpEx*>(object);
    KCWindowManager* windows = self->manager;
    if (windows == nullptr) return;
    windows->HideWindow("GP_Menu", true);
    windows->HideWindow("Title", true);
    windows->HideWindow(self->_name, false);
    // The other menu pages are hidden and the menus entered before the tutorial list is shown.
    if (gcGame* game = gcApplication::Instance().Game()) {
        game->HideOtherMenuPages("Tutorial");
        game->EnterMenus();
    }
    windows->ShowWindow("Tutorial", false);
    gcEndFade();  // fades out over the tutorial list
}
