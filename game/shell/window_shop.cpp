/*
 * Fills the shop's rows from the store catalogue and sells what they offer to the current player.
 * A row finds its entry by item type and the player's count of that item, and falls back to its
 * layout's own text and picture when there is none. A click on a row leads through OnItemClick to
 * Buy, which looks at the live entry, takes the money, applies the item, saves and refreshes the
 * rows. The player's money and item counts are the state shared by all of this. The offer wall at
 * the end keeps its own list of providers.
 */
#include "game/shell/window_shop.h"

#include "engine/core/string_utils.h"
#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/localization.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/store.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

// Null when the row has no gui or no such widget. A dynamic_cast of null is null too, so callers
// can cast the result directly and test once.
KES::KC_GUI_OBJECT* RowWidget(const KCPagesItem& row, int id) {
    return row.gui ? row.gui->root->FindById(id) : nullptr;
}

void SetRowVisible(const KCPagesItem& row, int id, bool visible) {
    if (KES::KC_GUI_OBJECT* widget = RowWidget(row, id)) widget->SetVisible(visible);
}

int Money(const gcPlayer& player) {
    return player.statistics.GetConst("money").GetInt();
}

// Null stands both for no game and for a level that is not running, so callers need one test. The
// pointer leads into the game object.
const gcGameplay* RunningLevel() {
    const gcGame* game = gcTheGame();
    return game != nullptr && game->Gameplay().running ? &game->Gameplay() : nullptr;
}

void SendCommand(const std::string& command) {
    if (gcGame* game = gcTheGame()) game->ProcessCommand(command);
}

// The count picks the tier: a player who owns 2 of an item gets the entry the store has for count
// 2. Null means there is nothing to offer.
const KCStoreItem* FindEntry(const std::string& type, const gcPlayer& player) {
    const gcGameData* data = gcData();
    return data ? data->store.FindItem(type, player.GetItemCount(type)) : nullptr;
}

}  // namespace

// --- Row ---

gcPagesItem_Shop::gcPagesItem_Shop(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table)
    : KCPagesItem(node, index, table), m_table(table) {
    type = node.attribute("type").value();
    gameplayOnly = KES::ParseXmlBool(node.attribute("gameplayonly").value());
    // The layout's own description and picture must be read here, before LoadFromStore writes over
    // the widgets. They are what the row shows when the store has no entry.
    if (gui != nullptr) {
        if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(RowWidget(*this, 3)))
            defaultAnnotation = label->text;
        if (auto* picture = dynamic_cast<KES::KC_GUI_IMAGE*>(RowWidget(*this, 5)))
            defaultImage = picture->animation->textureName;
    }
    // Needs type and both defaults, so it stays last.
    LoadFromStore();
}

gcPagesItem_Shop::~gcPagesItem_Shop() = default;

// Can be called again at any time: both branches set every store-derived field, so nothing of an
// earlier tier stays behind in them.
void gcPagesItem_Shop::LoadFromStore() {
    const gcPlayer* player = gcCurrentPlayer();
    const KCStoreItem* entry = player ? FindEntry(type, *player) : nullptr;
    if (entry != nullptr) {
        // The entry holds a text key, not the text. It is looked up in the row's own table when
        // there is one.
        const std::string key = entry->GetConst("annotation").GetString();
        annotation = m_table != nullptr ? m_table->GetWide(key) : gcLocalized(key);
        price = entry->GetConst("price").GetInt();
        priceText = std::to_string(price);
        image = entry->GetConst("image").GetString();
        available = true;
    } else {
        annotation = defaultAnnotation;
        price = 0;
        priceText.clear();
        image = defaultImage;
        available = false;
    }
    FillWidgets();
    // The marker and the buy button exclude each other, while the picture shows in both cases.
    SetRowVisible(*this, 6, !available);
    SetRowVisible(*this, 5, true);
    SetRowVisible(*this, 1, available);
    // An unavailable row has price 0, which any player with no debt could pay, so the price test
    // alone is not enough.
    UpdateBuyButton(available && player != nullptr && price <= Money(*player));
}

void gcPagesItem_Shop::FillWidgets() {
    if (gui == nullptr) return;
    const std::wstring name = m_table != nullptr ? m_table->GetWide(type) : gcLocalized(type);
    if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(RowWidget(*this, 2))) label->SetText(name);
    // An empty description or picture name leaves the widget as it is. The price is written even
    // when empty, which clears the old number once nothing is left to buy.
    if (!annotation.empty())
        if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(RowWidget(*this, 3))) label->SetText(annotation);
    if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(RowWidget(*this, 4))) label->SetText(priceText);
    if (!image.empty())
        if (auto* picture = dynamic_cast<KES::KC_GUI_IMAGE*>(RowWidget(*this, 5))) picture->SetTexture(image);
}

// Buy asks this again at the moment of sale, so a rule added here governs both the button and the
// purchase.
bool gcPagesItem_Shop::CanUseNow() const {
    const gcPlayer* player = gcCurrentPlayer();
    if (player == nullptr) return false;
    const gcGameplay* level = RunningLevel();
    if (gameplayOnly && level == nullptr) return false;
    // The refill is for a level that has run out: with 1 hint left it is refused, and so it is for
    // a player who owns no "hint_start".
    if (type == "refill_hint")
        return level != nullptr && level->result.hintsAvailable == 0 &&
               player->GetItemCount("hint_start") >= 1;
    // With 3 of 5 hearts the refill can be bought, with 5 of 5 it cannot. No running level is
    // needed for this test.
    if (type == "life_refill") return player->health.count < player->health.GetMaximum();
    // A second chance clears the errors of a level that is still being played.
    if (type == "secondchance") return level != nullptr && level->result.errorsMade > 0;
    return true;
}

// The caller judges only the money; availability and the item's moment are added here. Without a
// player the button keeps its present state.
void gcPagesItem_Shop::UpdateBuyButton(bool affordable) {
    if (gui == nullptr || gcCurrentPlayer() == nullptr) return;
    auto* button = dynamic_cast<KES::KC_GUI_BUTTON5*>(RowWidget(*this, 1));
    if (button == nullptr) return;
    if (affordable && available && CanUseNow())
        button->ResetState();
    else
        button->SetState(KES::KC_GUI_BUTTON5::DISABLED);
}

// The flag pairs the base class calls: a second OnOpen without an OnClose between them does
// nothing, and OnClose mirrors this.
void gcPagesItem_Shop::OnOpen() {
    if (opened) return;
    FillWidgets();
    KCPagesItem::OnOpen();
    opened = true;
}

void gcPagesItem_Shop::OnClose() {
    if (!opened) return;
    KCPagesItem::OnClose();
    opened = false;
}

// Only a click on widget 1, the buy button, yields RESULT_STOP; any other event gives 0. The sound
// answers the click, as the sale itself is decided in Buy.
int gcPagesItem_Shop::OnMouseUp(int) {
    if (gui == nullptr) return 0;
    gui->lastEvent = gui->root->DispatchMouseUp();
    const KES::KS_GUI_EVENT* event = gui->lastEvent;
    if (event == nullptr || event->id != 1 || event->code != KES::GUI_CLICK) return 0;
    gcPlaySound("buyclick");
    return KES::RESULT_STOP;
}

void gcPagesItem_Shop::Refresh() {
    LoadFromStore();
    // An open row is closed and opened again so that the base class also goes through its opening
    // with the new contents. A closed row only takes the data.
    if (opened) {
        OnClose();
        OnOpen();
    }
}

// --- Shop ---

gcWindow_Shop::gcWindow_Shop() {
    // The pages reach CreateItem and OnItemClick through this pointer, so it is set before OnLoad
    // reads the page file.
    pages.delegate = this;
    SubscribePropertyChange(EV_PLAYER_PROPERTY_CHANGED, this, &gcWindow_Shop::OnPropertyChanged);
    if (gcGameData* data = gcData()) data->dispatcher.AddListener(this);
}

// The listener base leaves the dispatcher, which may already be gone when the windows go.
gcWindow_Shop::~gcWindow_Shop() {
    // The list holds the address of a member, which is destroyed before the base class and its
    // list. Left in, it would dangle there.
    children.Remove(&pages);
}

void gcWindow_Shop::OnLoad(pugi::xml_node node) {
    const pugi::xml_node pagesNode = node.child("gPages");
    if (!pagesNode) return;
    pages.LoadFile(pagesNode.attribute("file").value());
    // Ties the pages to the window's live transform, so they move with it.
    pages.transform.parent = liveTransform;
    pages.slideEffect.dragEnabled = false;
    children.objects.push_back(&pages);
}

void gcWindow_Shop::OnShowBegin() {
    SendCommand("gameplay::pause");
    // Money and item counts may have changed while the shop was hidden.
    Refresh();
    if (gcGameData* data = gcData()) data->dispatcher.Post(EV_SHOP_OPENING, false);
}

void gcWindow_Shop::OnShown() {
    if (gcGameData* data = gcData()) data->dispatcher.Post(EV_SHOP_SHOWN, true);
}

void gcWindow_Shop::OnHidden() {
    // With the level's menu still open the level stays paused and EV_SHOP_CLOSED is not posted.
    // Without a window manager no menu is assumed.
    if (RunningLevel() != nullptr) {
        KCWindowManager* windows = gcWindows();
        if (windows == nullptr || windows->FindOpenWindow("GP_Menu") == nullptr) {
            SendCommand("gameplay::resume");
            if (gcGameData* data = gcData()) data->dispatcher.Post(EV_SHOP_CLOSED, true);
        }
    }
    // The refill counts for the level it was bought in only.
    if (gcPlayer* player = gcCurrentPlayer())
        if (player->GetItemCount("refill_hint") >= 1) player->SetItemCount("refill_hint", 0);
}

void gcWindow_Shop::OnRefresh() {
    Refresh();
}

void gcWindow_Shop::OnClick(int id) {
    if (id == 1) {
        HideIfOpen();
    } else if (id == 9) {
        if (KCWindowManager* windows = gcWindows()) windows->ShowWindow("Offerwall", false);
    }
}

// Static because the subscription takes a plain function; self is the window passed in the
// constructor. Money decides the balance label and what is affordable, so other keys are ignored.
void gcWindow_Shop::OnPropertyChanged(void* self, std::string key, const KCProperty&) {
    if (key == "money") static_cast<gcWindow_Shop*>(self)->Refresh();
}

void gcWindow_Shop::Refresh() {
    const gcPlayer* player = gcCurrentPlayer();
    if (player == nullptr) return;
    const int money = Money(*player);
    gcSetLabelText(this, 2, KES::ToWide(std::to_string(money)));
    for (KCPagesItem* item : pages.items) {
        item->HandleMessage(KES::MSG_RESET, 0.0f, 0.0f, 0.0f, nullptr);
        // Comes after the reset message, so it works with the price the row holds by then and has
        // the last word on the button. With 100 in hand, a price of 100 passes and 101 does not.
        if (auto* row = dynamic_cast<gcPagesItem_Shop*>(item)) row->UpdateBuyButton(row->price <= money);
    }
}

KCPagesItem* gcWindow_Shop::CreateItem(const pugi::xml_node& node, int index) {
    gcGameData* data = gcData();
    // The row keeps this pointer, so the string table must outlive it. With null the row uses
    // gcLocalized instead.
    return new gcPagesItem_Shop(node, index, data ? &data->strings : nullptr);
}

void gcWindow_Shop::OnItemClick(KCPagesItem* item) {
    auto* row = dynamic_cast<gcPagesItem_Shop*>(item);
    const gcPlayer* player = gcCurrentPlayer();
    if (row == nullptr || player == nullptr) return;
    // The entry is looked up anew from the player's present count, so the price charged is not
    // taken from the row's stored copy.
    Buy(FindEntry(row->type, *player), row);
}

// Every refusal returns before the first change, so false means that neither money nor items were
// touched. A null row skips the CanUseNow test.
bool gcWindow_Shop::Buy(const KCStoreItem* entry, const gcPagesItem_Shop* row) {
    gcPlayer* player = gcCurrentPlayer();
    if (entry == nullptr || player == nullptr) return false;
    const int price = entry->GetConst("price").GetInt();
    const int money = Money(*player);
    if (money < price) return false;
    // The button's look is only a look: an item that cannot take effect now is not sold.
    if (row != nullptr && !row->CanUseNow()) return false;
    const std::string name = entry->GetConst("name").GetString();
    const int value = entry->GetConst("value").GetInt();
    // Paid before it takes effect: a trophy the item earns saves its bonus with the purchase.
    player->statistics.Get("money").SetInt(money - price);
    // Read before the count changes, because a new "life" count can raise the maximum.
    // FillNewSlots needs the old number to tell which slots are new: 3 before and 4 after leaves
    // one to fill.
    const int heartSlots = player->health.GetMaximum();
    // The value is the new count, not an amount to add: value 3 turns a count of 2 into 3. A
    // negative value leaves the count alone.
    if (value >= 0) player->SetItemCount(name, value);
    // A heart jar comes with its heart.
    if (name == "life") player->health.FillNewSlots(heartSlots);
    // The refill is paid for hearts: every missing heart comes back at once.
    if (name == "life_refill")
        while (player->health.AddHeart()) {
        }
    SendCommand("gameplay::buy::" + name);
    // Saved after payment and effect, so the file holds both.
    if (gcGame* game = gcTheGame()) game->SavePlayers();
    // The rows show the next offer of what was bought.
    Refresh();
    return true;
}

// --- Offer wall ---

void gcWindow_Offerwall::AddProvider(KEAdProvider provider) {
    // The same provider may be listed more than once; each entry stands for one offer.
    providers.push_back(provider);
    UpdateOfferButton();
}

// Button 3 follows the list of providers, button 2 the registered wrapper, so each can be disabled
// without the other.
void gcWindow_Offerwall::UpdateOfferButton() {
    if (auto* button = dynamic_cast<KES::KC_GUI_BUTTON5*>(gcFindWidget(this, 3))) {
        if (providers.empty())
            button->SetState(KES::KC_GUI_BUTTON5::DISABLED);
        else
            button->ResetState();
    }
    // Without a registered offer-wall network the button would do nothing.
    if (auto* button = dynamic_cast<KES::KC_GUI_BUTTON5*>(gcFindWidget(this, 2))) {
        if (KCAdManager::Instance().GetWrapper(AD_SPONSORPAY) == nullptr)
            button->SetState(KES::KC_GUI_BUTTON5::DISABLED);
        else
            button->ResetState();
    }
}

void gcWindow_Offerwall::OnShowBegin() {
    UpdateOfferButton();
}

void gcWindow_Offerwall::OnClick(int id) {
    if (id == 2) {
        if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(AD_SPONSORPAY))
            wrapper->ShowOfferwall();
    } else if (id == 3 && !providers.empty()) {
        // The newest provider is used first. Its entry is removed even when it has no wrapper, and
        // the next OnShowBegin updates the button.
        if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(providers.back()))
            wrapper->ShowOffer("");
        providers.pop_back();
    }
    // Reached for every id, so any click closes the window.
    HideIfOpen();
}
