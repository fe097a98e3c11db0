#pragma once
// The menu pages beside the side bar: the pack list with opening and buying of packs, the tutorial
// list, the level list of the current pack with the start of a level, and the side bar that moves
// between them. Packs and levels are the pack store's own page items.
#include <string>

#include "engine/core/property_map.h"
#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "game/data/pack.h"

namespace KES {
class KCGUI_PageNumber;
}

class gcWindow_Sidebar : public KCWindow {
public:
    enum : int {
        ID_PACKS = 2,
        ID_TROPHIES = 3,
        ID_OPTIONS = 4,
        ID_BACK = 5,
        ID_SHOP = 6,
        ID_TUTORIAL = 8,
        ID_OFFERWALL = 9
    };

    gcWindow_Sidebar();
    static KCWindow* Create();

    // Hooks the level list's show and hide; needs "Levels" loaded (the window list puts it first).
    void HookLevels();

    void OnShowStarted() override;
    void OnClick(int id) override;

private:
    void SetBackVisible(bool visible);
    static void OnLevelsShowStarted(void* self);
    static void OnLevelsHideStarted(void* self);
    static void OnBackCovered(void* self);
};

// The pack list and the tutorial list differ in the pack type they show and in what a click does.
class gcWindow_PackList : public KCWindow, public KIPagesDelegate {
public:
    KCPages list;
    KES::KCGUI_PageNumber* pageNumber = nullptr;

    explicit gcWindow_PackList(KEPack::Type type);
    ~gcWindow_PackList() override;

    KEPack::Type PackType() const { return m_type; }

    KCPagesItem* CreateItem(const pugi::xml_node&, int) override { return nullptr; }

    // Open and closed looks of every pack of the list: scores of open packs, required stars of
    // closed ones, and the marker on the last open pack before the first closed one.
    void Refresh();

    void OnLoad(pugi::xml_node node) override;
    void OnLoadGui(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHideBegin() override;
    void OnRefresh() override;
    void OnClick(int) override {}

protected:
    // The title window shown and hidden with the page.
    virtual const char* TitleName() const = 0;
    void ShowTitle();
    void HideTitle();

private:
    KEPack::Type m_type;
};

class gcWindow_Pack : public gcWindow_PackList {
public:
    std::string chosenPack;

    gcWindow_Pack() : gcWindow_PackList(KEPack::ORDINARY) {}
    static KCWindow* Create();

    // Buy-confirm answer: 1 yes (buy), -1 the third button (offer wall), 0 no.
    void OnBuyAnswer(int answer);

    void OnItemClick(KCPagesItem* item) override;

protected:
    const char* TitleName() const override { return "Pack_Title"; }

private:
    KCPack* ChosenPack();
    static void BuyAnswerThunk(void* self, int answer);
};

class gcWindow_PackTutorial : public gcWindow_PackList {
public:
    gcWindow_PackTutorial() : gcWindow_PackList(KEPack::TUTORIAL) {}
    static KCWindow* Create();

    void OnItemClick(KCPagesItem* item) override;

protected:
    const char* TitleName() const override { return "Tutorial_Title"; }
};

class gcWindow_Level : public KCWindow, public KIPagesDelegate {
public:
    KCPropertyMap settings;
    std::string chosenLevel;
    KCPages* list = nullptr;  // the current pack's, borrowed from show to hidden

    ~gcWindow_Level() override;
    static KCWindow* Create();

    void Refresh();
    // The two steps of a level start behind the fade.
    void StartLevel();

    KCPagesItem* CreateItem(const pugi::xml_node&, int) override { return nullptr; }
    void OnItemClick(KCPagesItem* item) override;

    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHideBegin() override;
    void OnHidden() override;
    void OnRefresh() override;
    void OnClick(int) override {}

private:
    KCWindow* m_frameWindow = nullptr;  // the bar whose hidden closure starts the level

    static void OnHealthAnswer(void* self, bool yes);
    static void OnFadeCovered(void* self);
    static void OnFrameHidden(void* self);
};
