#pragma once
// The help screens: paged windows whose pages (pictures and localized texts) turn with a
// page-number control. The extended one adds buttons between the help windows and, in the solving
// help, leads from a page into the tutorial list.
#include "engine/core/property_map.h"
#include "engine/gui/pages.h"
#include "engine/gui/window.h"

class gcWindow_Help : public KCWindow, public KIPagesDelegate {
public:
    KCPages pages;

    gcWindow_Help();
    ~gcWindow_Help() override;

    static KCWindow* Create();

    KCPagesItem* CreateItem(const pugi::xml_node& node, int index) override;

    void OnLoad(pugi::xml_node node) override;
    void OnLoadGui(pugi::xml_node node) override;
    void OnClick(int id) override;

protected:
    int m_pageNumberId = -1;  // the "pages" element's "gui"
};

class gcWindow_HelpEx : public gcWindow_Help {
public:
    KCPropertyMap settings;

    static KCWindow* Create();

    void OnItemClick(KCPagesItem* item) override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnClick(int id) override;

    // The fade has covered the screen: on to the tutorial list.
    static void StartTutorial(void* window);

private:
    // The answer to the leave question a page click asks over a level in play.
    static void OnLeaveAnswer(void* self, bool yes);
};
