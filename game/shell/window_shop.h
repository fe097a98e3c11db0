#pragma once
// The shop ("Shop"): a paged list of rows, one per item sold for in-game money; the store
// catalogue decides each row's tier, price and picture from the current player's count of the
// item. A running level is paused while the shop is up. The offer wall ("Offerwall") lists the ad
// networks that reported an offer wall; no network registers on this platform.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "game/data/ads.h"

class KCStoreItem;

namespace KES {
class KC_LOCALIZATION;
}

// One row. Widgets: 1 buy button, 2 item name, 3 description, 4 price, 5 picture, 6 the
// not-available marker.
class gcPagesItem_Shop : public KCPagesItem {
public:
    std::wstring defaultAnnotation;
    std::string defaultImage;
    std::string type;
    int price = 0;
    std::string priceText;
    std::wstring annotation;
    std::string image;
    bool opened = false;
    bool gameplayOnly = false;
    bool available = true;

    gcPagesItem_Shop(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table);
    ~gcPagesItem_Shop() override;

    void LoadFromStore();
    // The buy button's normal look when the row can be bought now, else its disabled look.
    void UpdateBuyButton(bool affordable);
    // Whether the item can be used now: a gameplay-only row needs a running level, and a few items
    // need their moment (no hints left, hearts missing, errors made).
    bool CanUseNow() const;

    void OnOpen() override;
    void OnClose() override;
    int OnMouseUp(int button) override;
    void Refresh() override;

private:
    void FillWidgets();

    const KES::KC_LOCALIZATION* m_table;
};

class gcWindow_Shop : public KCWindow, public KIPagesDelegate, public KES::gListener {
public:
    KCPages pages;

    gcWindow_Shop();
    ~gcWindow_Shop() override;

    void OnLoad(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHidden() override;
    void OnRefresh() override;
    void OnClick(int id) override;

    KCPagesItem* CreateItem(const pugi::xml_node& node, int index) override;
    void OnItemClick(KCPagesItem* item) override;

    void Refresh();
    // Buys the entry for the row's item; false when nothing was bought.
    bool Buy(const KCStoreItem* entry, const gcPagesItem_Shop* row);

private:
    static void OnPropertyChanged(void* self, std::string key, const KCProperty& property);
};

class gcWindow_Offerwall : public KCWindow {
public:
    std::vector<KEAdProvider> providers;

    gcWindow_Offerwall() = default;
    ~gcWindow_Offerwall() override = default;

    void AddProvider(KEAdProvider provider);

    void OnShowBegin() override;
    void OnClick(int id) override;

private:
    void UpdateOfferButton();
};
