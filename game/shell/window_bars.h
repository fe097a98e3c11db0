#pragma once
// The two small bars of the menu screens: the hearts bar ("Heart") with the time until the next
// heart comes back, and the money bar ("Sumie") with the player's money and the stars of the
// ordinary packs.
#include <string>

#include "engine/core/events.h"
#include "engine/gui/window.h"

class KCProperty;
namespace KES {
class KC_GUI_WLABEL;
}

class gcWindow_BarHealth : public KCWindow {
public:
    enum : int { ID_HEARTS = 1, ID_REFILL = 2 };

    float secondTimer = 0.0f;
    std::wstring idleText;  // shown while no heart is coming back
    KES::KC_GUI_WLABEL* refillLabel = nullptr;
    KES::KC_GUI_WLABEL* heartsLabel = nullptr;

    static KCWindow* Create();

    // The current player's hearts and the countdown; nothing without a player.
    void Refresh();

    void OnLoadGui(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnUpdate() override;
    void OnClick(int id) override;

private:
    static void OnFeedbackShown(void* self);
};

class gcWindow_BarMoney : public KCWindow, public KES::gListener {
public:
    enum : int { ID_STARS = 1, ID_MONEY = 2 };

    KES::KC_GUI_WLABEL* moneyLabel = nullptr;
    KES::KC_GUI_WLABEL* starsLabel = nullptr;

    gcWindow_BarMoney();
    ~gcWindow_BarMoney() override;

    static KCWindow* Create();

    void OnLoadGui(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnClick(int) override {}

    void OnPlayerPropertyChanged(const std::string& name, const KCProperty& property);

private:
    static void PropertyChangedThunk(void* self, std::string name, const KCProperty& property);
};
