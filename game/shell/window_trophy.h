#pragma once
// The trophy room ("Trophy"), a paged list with one row per trophy that follows unlocks at once,
// and the pop-up ("Trophy_Get") that shows each newly earned trophy with its bonus, one showing per
// award, pausing a running level while it is up.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/graphics/font.h"
#include "engine/gui/pages.h"
#include "engine/gui/window.h"

class KCTrophyManager;

namespace KES {
class G_TROPHY;
class KC_GUI_IMAGE;
class KC_GUI_WLABEL;
class KC_LOCALIZATION;
}  // namespace KES

// One row: the trophy named by its "trophy" property. Widgets: 0 locked picture, 1 unlocked
// picture, 2 name, 3 description, 4 bonus.
class gcPagesItem_Trophy : public KCPagesItem, public KES::gListener {
public:
    // Trophies and dispatcher default to the game data's.
    gcPagesItem_Trophy(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table,
                       KCTrophyManager* trophies = nullptr, KES::gDispatcher* dispatcher = nullptr);
    ~gcPagesItem_Trophy() override;

    void OnOpen() override;
    void Refresh() override;
    void OnTrophyUnlocked(KES::G_TROPHY* trophy);

    // Null when the row names no trophy of the list.
    KES::G_TROPHY* Trophy() const;

private:
    void ShowUnlocked(bool unlocked);

    const KES::KC_LOCALIZATION* m_table;
    KCTrophyManager* m_trophies;
    KES::gDispatcher* m_dispatcher;
};

class gcWindow_Trophy : public KCWindow, public KIPagesDelegate {
public:
    KCPages pages;

    gcWindow_Trophy();
    ~gcWindow_Trophy() override;

    void OnLoad(pugi::xml_node node) override;
    void OnLoadGui(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHideBegin() override;
    void OnHidden() override;
    void OnRefresh() override;
    void OnClick(int id) override;

    KCPagesItem* CreateItem(const pugi::xml_node& node, int index) override;

private:
    int m_pageNumberId = -1;
};

class gcWindow_TrophyGet : public KCWindow {
public:
    std::wstring titleText;
    std::wstring descriptionText;
    std::wstring countFormat;
    KCFontStyle titleStyle;
    KCFontStyle descriptionStyle;
    KES::KS_VECTOR2 titleShift;
    KES::KS_VECTOR2 descriptionShift;
    KES::KC_GUI_WLABEL* countLabel = nullptr;
    KES::KC_GUI_IMAGE* picture = nullptr;
    // Trophies waiting for their showing, not owned; the most recently appended shows first.
    std::vector<KES::G_TROPHY*> trophies;

    gcWindow_TrophyGet() = default;
    ~gcWindow_TrophyGet() override = default;

    // The award's part: one more trophy to show (the caller queues the window once per award).
    void AddTrophy(KES::G_TROPHY* trophy) { trophies.push_back(trophy); }

    void OnLoadGui(pugi::xml_node node) override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnHidden() override;
    void OnDraw() override;
    void OnClick(int id) override;

private:
    // Only a showing that paused the level resumes it: an empty showing pauses nothing, and a level
    // paused by the pause menu stays paused.
    bool m_pausedLevel = false;
    bool m_formatTaken = false;
};
