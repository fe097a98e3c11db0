/*
 * Fills and updates two small status bars. The hearts bar polls: on show and then about once a
 * second it copies the current player's heart count and countdown into its labels. The money bar
 * is driven by events: showing it writes both labels, and later changes to the "money" property
 * arrive through the game data dispatcher, while the star count is read again only at the next
 * show. Both look up their labels when the GUI loads, and a missing label is skipped.
 */
#include "game/shell/window_bars.h"

#include "engine/core/format.h"
#include "engine/core/string_utils.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/core/app.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/shell/window_helpers.h"

KCWindow* gcWindow_BarHealth::Create() {
    return new gcWindow_BarHealth();
}

void gcWindow_BarHealth::OnLoadGui(pugi::xml_node) {
    heartsLabel = gcFindLabel(this, ID_HEARTS);
    refillLabel = gcFindLabel(this, ID_REFILL);
    // The label holds the key of the idle text in the window file.
    if (refillLabel != nullptr) idleText = gcLocalized(KES::ToUtf8(refillLabel->text));
}

// Without a player the labels keep their last texts. A countdown of zero or less means no heart is
// on its way, so the idle text replaces the time.
void gcWindow_BarHealth::Refresh() {
    const gcPlayer* player = gcCurrentPlayer();
    if (player == nullptr) return;
    if (heartsLabel != nullptr) heartsLabel->SetText(KES::ToWString(player->health.count));
    if (refillLabel == nullptr) return;
    const double countdown = player->health.countdown;
    refillLabel->SetText(countdown <= 0.0 ? idleText : KES::FormatTime(static_cast<float>(countdown)));
}

void gcWindow_BarHealth::OnShowBegin() {
    Refresh();
}

void gcWindow_BarHealth::OnUpdate() {
    secondTimer += KES::g_DeltaTime;
    if (secondTimer < 1.0f) return;
    // Restarts from zero instead of subtracting a second, so the overshoot is dropped: 0.98 plus a
    // frame of 0.05 gives 1.03, one refresh, then 0. A long frame also causes one refresh, not
    // several.
    secondTimer = 0.0f;
    Refresh();
}

void gcWindow_BarHealth::OnClick(int) {
    KCWindowManager* windows = gcWindows();
    KCWindow* card = windows ? windows->ShowWindow("FeedBack_Heart", false) : nullptr;
    if (card != nullptr) card->shownClosure = Closure<void()>(card, &gcWindow_BarHealth::OnFeedbackShown);
}

// The card leaves on its own once it is in place; its hide delay decides how long it stays.
void gcWindow_BarHealth::OnFeedbackShown(void* card) {
    auto* window = static_cast<KCWindow*>(card);
    // Cleared before hiding so the hook serves one showing; left in place, it would also close the
    // card when something else shows it.
    window->shownClosure = {};
    window->Hide(false);
}

gcWindow_BarMoney::gcWindow_BarMoney() {
    // Subscribed before any label has been looked up, so the handler has to cope with a null money
    // label.
    SubscribePropertyChange(EV_PLAYER_PROPERTY_CHANGED, this, &gcWindow_BarMoney::PropertyChangedThunk);
    if (gcGameData* data = gcData()) data->dispatcher.AddListener(this);
}

// The listener base leaves every dispatcher it is on, also one that went first.
gcWindow_BarMoney::~gcWindow_BarMoney() = default;

KCWindow* gcWindow_BarMoney::Create() {
    return new gcWindow_BarMoney();
}

void gcWindow_BarMoney::OnLoadGui(pugi::xml_node) {
    moneyLabel = gcFindLabel(this, ID_MONEY);
    starsLabel = gcFindLabel(this, ID_STARS);
}

void gcWindow_BarMoney::OnShowBegin() {
    gcGameData* data = gcData();
    if (starsLabel != nullptr && data != nullptr)
        starsLabel->SetText(KES::ToWStringUnsigned(data->packs.GetStars()));
    const gcPlayer* player = gcCurrentPlayer();
    if (moneyLabel != nullptr && player != nullptr)
        moneyLabel->SetText(player->statistics.GetConst("money").GetString());
}

void gcWindow_BarMoney::OnPlayerPropertyChanged(const std::string& name, const KCProperty& property) {
    if (name == "money" && moneyLabel != nullptr) moneyLabel->SetText(property.GetString());
}

void gcWindow_BarMoney::PropertyChangedThunk(void* self, std::string name, const KCProperty& property) {
    static_cast<gcWindow_BarMoney*>(self)->OnPlayerPropertyChanged(name, property);
}
