/*
 * Drives the menu from the side bar through the pack and tutorial lists to the level list and the
 * start of a level. The pages show packs and levels that belong to the pack store, so their lists
 * only borrow these objects and must let go of them in time. A click on a pack selects it in the
 * store, and the level page picks up the store's current pack when it begins to show; the
 * selection must therefore come first. Starting a level is a chain of callbacks: the fade covers
 * the screen, the menu frame hides, then the game starts the level. Where there is no fade or
 * frame to wait for, the next step is called directly.
 */
#include "game/shell/window_packs.h"

#include "engine/core/string_utils.h"
#include "engine/gui/button.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "game/data/ads.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

// These namespace-scope objects are constructed during static initialisation, and each pairs a
// window type name with the function that makes such a window.
const KSWindowRegistration g_packRegistration("TWindow_Pack", &gcWindow_Pack::Create);
const KSWindowRegistration g_tutorialRegistration("TWindow_PackTutorial", &gcWindow_PackTutorial::Create);

// The menu pages the side bar hides, each title before its page.
const char* const kPages[] = {"Pack_Title",     "Packs",    "Level_Title",  "Levels",
                              "Tutorial_Title", "Tutorial", "Trophy_Title", "Trophy"};

// Without a window manager this is false, the same answer as for a closed window.
bool IsOpen(const char* name) {
    KCWindowManager* windows = gcWindows();
    return windows != nullptr && windows->FindOpenWindow(name) != nullptr;
}

// Closed pages are skipped because only open windows are looked up. Side bar clicks pass false;
// the return to the title passes true.
void HideAllPages(bool immediate) {
    KCWindowManager* windows = gcWindows();
    if (windows == nullptr) return;
    for (const char* name : kPages)
        if (KCWindow* page = windows->FindOpenWindow(name)) page->Hide(immediate);
}

// Platforms 0 and 1 count as not mobile and any other number does, so 2 gives true. The result
// decides how the back button behaves and whether lists can be dragged.
bool IsMobile() {
    const int platform = gcApp().Platform();
    return platform != 0 && platform != 1;
}

// An item's widget named by one of its "gui_*" properties; null when the item has no such key or
// its GUI no such widget.
KES::KC_GUI_OBJECT* ItemWidget(KCPagesItem& item, const char* key) {
    // Both tests must come before the lookup: the GUI pointer is dereferenced below, and the
    // property's value is the widget id to search for.
    if (item.gui == nullptr || !item.properties.Has(key)) return nullptr;
    return item.gui->root->FindById(item.properties.GetConst(key).GetInt());
}

// A missing widget is passed over, so an item's layout may leave out any of these looks.
void SetItemVisible(KCPagesItem& item, const char* key, bool visible) {
    if (KES::KC_GUI_OBJECT* widget = ItemWidget(item, key)) widget->SetVisible(visible);
}

// The text is dropped when the widget is missing or is not a KC_GUI_WLABEL, since the cast then
// gives null.
void SetItemText(KCPagesItem& item, const char* key, const std::string& text) {
    if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(ItemWidget(item, key))) label->SetText(text);
}

// The page-number widget of a list: its count and buttons, shown only with two pages or more.
void BindPageNumber(KES::KCGUI_PageNumber* widget, KCPages& list) {
    if (widget == nullptr) return;
    // The count is stored before the buttons are updated, so the update works with the new number.
    // One page hides the widget, two show it.
    widget->state->pageCount = static_cast<std::uint32_t>(list.pageCount);
    widget->state->UpdateButtons();
    widget->SetVisible(list.pageCount >= 2);
    // The closure holds the list's address, so the list must still exist whenever the widget asks
    // for a page.
    widget->state->pageRequest = Closure<void()>(&list, &KCPages::OnPageNumberClick);
}

// Parenting the list to the window's live transform ties its position to the window. Dragging
// needs both a mobile platform and a list with page numbers enabled.
void PrepareList(KCPages& list, KCWindow& window) {
    list.transform.parent = window.liveTransform;
    list.slideEffect.dragEnabled = IsMobile() && list.pageNumberEnabled;
}

// The caller must have selected the pack already, because showing "Levels" makes that page read
// the store's current pack. Nothing happens when the game or the window manager is absent.
void EnterLevelList() {
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    if (game == nullptr || windows == nullptr) return;
    game->HideOtherMenuPages("Levels");
    game->EnterMenus();
    windows->ShowWindow("Level_Title", false);
    windows->ShowWindow("Levels", false);
}

}  // namespace

// --- side bar ---

gcWindow_Sidebar::gcWindow_Sidebar() {
    HookLevels();
}

KCWindow* gcWindow_Sidebar::Create() {
    return new gcWindow_Sidebar();
}

// Assigning the closures replaces those the level window had before. Both carry this bar's address
// back as their self argument.
void gcWindow_Sidebar::HookLevels() {
    KCWindowManager* windows = gcWindows();
    KCWindow* levels = windows ? windows->FindWindow("Levels") : nullptr;
    if (levels == nullptr) return;  // loaded later than this bar: the back button stays as it is
    levels->showStartedClosure = Closure<void()>(this, &gcWindow_Sidebar::OnLevelsShowStarted);
    levels->hideStartedClosure = Closure<void()>(this, &gcWindow_Sidebar::OnLevelsHideStarted);
}

// The two states change together, so a hidden back button is disabled as well.
void gcWindow_Sidebar::SetBackVisible(bool visible) {
    KES::KC_GUI_OBJECT* back = gcFindWidget(this, ID_BACK);
    if (back == nullptr) return;
    back->SetEnabled(visible);
    back->SetVisible(visible);
}

// On mobile the back button is there only while the level list is. Elsewhere these hooks leave it
// alone, because there it also leads back to the title.
void gcWindow_Sidebar::OnLevelsShowStarted(void* self) {
    if (IsMobile()) static_cast<gcWindow_Sidebar*>(self)->SetBackVisible(true);
}

void gcWindow_Sidebar::OnLevelsHideStarted(void* self) {
    if (IsMobile()) static_cast<gcWindow_Sidebar*>(self)->SetBackVisible(false);
}

// On mobile the bar starts without its back button; the level list's show hook brings it in.
void gcWindow_Sidebar::OnShowStarted() {
    if (IsMobile()) SetBackVisible(false);
}

void gcWindow_Sidebar::OnClick(int id) {
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    if (game == nullptr || windows == nullptr) return;
    switch (id) {
        case ID_PACKS:
            // A click for the page already open stops here, so that page is not hidden and shown
            // again.
            if (IsOpen("Packs")) return;
            // Whether "Levels" is open must be asked before HideAllPages begins closing it;
            // otherwise the ad for this move could be missed.
            if (gcEditionInt("free") != 0 && IsOpen("Levels")) game->ShowAd("from_levels_to_packs");
            HideAllPages(false);
            windows->ShowWindow("Packs", false);
            break;
        case ID_TROPHIES:
            if (IsOpen("Trophy")) return;
            HideAllPages(false);
            game->HideOtherMenuPages("Trophy");
            game->EnterMenus();
            windows->ShowWindow("Trophy", false);
            break;
        case ID_OPTIONS:
            windows->ShowWindow("Options", false);
            break;
        case ID_BACK:
            // Back from the levels goes to the list the current pack came from. With no level list
            // open, mobile does nothing and other platforms return to the title.
            if (IsOpen("Levels")) {
                windows->HideWindow("Levels", false);
                windows->ShowWindow(gcCurrentPackIsTutorial() ? "Tutorial" : "Packs", false);
            } else if (!IsMobile()) {
                // When no fade can start, the covered step is called at once, so the switch to the
                // title still takes place.
                if (!gcStartFade(this, &gcWindow_Sidebar::OnBackCovered)) OnBackCovered(this);
            }
            break;
        case ID_SHOP:
            windows->ShowWindow("Shop", false);
            break;
        case ID_TUTORIAL:
            if (IsOpen("Tutorial")) return;
            HideAllPages(false);
            game->ShowTutorialList();
            break;
        case ID_OFFERWALL:
            windows->ShowWindow("Offerwall", false);
            break;
        default:
            break;
    }
}

// Pages are hidden immediately here, and the fade is ended only after the title has been asked to
// show. The argument is unused because everything is reached through the global accessors.
void gcWindow_Sidebar::OnBackCovered(void*) {
    HideAllPages(true);
    if (gcGame* game = gcTheGame()) game->HideMenuFrame();
    if (KCWindowManager* windows = gcWindows()) windows->ShowWindow("Title", false);
    gcEndFade();
}

// --- pack lists ---

gcWindow_PackList::gcWindow_PackList(KEPack::Type type) : m_type(type) {
    // The list is a member of this window and the child collection gets only its address, which
    // the destructor has to take out again.
    list.delegate = this;
    children.objects.push_back(&list);
}

// The packs are removed from the list first, and the loop then drops whatever entries remain,
// which covers the case where the game data is already gone. The list must also leave the
// children, because the base class is destroyed after this member.
gcWindow_PackList::~gcWindow_PackList() {
    // The packs belong to the pack store.
    if (gcGameData* data = gcData())
        for (KCPack& pack : data->packs.GetPacks(m_type)) list.RemoveItem(&pack);
    while (!list.items.empty()) list.items.pop_back();
    children.Remove(&list);
}

// The list's own file is read and its transform tied to the window before packs are added. Without
// game data the list simply stays without packs.
void gcWindow_PackList::OnLoad(pugi::xml_node node) {
    list.LoadFile(node.child("pages").attribute("file").value());
    PrepareList(list, *this);
    gcGameData* data = gcData();
    if (data == nullptr) return;
    for (KCPack& pack : data->packs.GetPacks(m_type)) {
        // Each pack is placed relative to the list's transform, then the page count and the
        // visible GUI are brought up to date with the added item.
        pack.HandleMessage(KES::MSG_SET_PARENT, 0.0f, 0.0f, 0.0f, &list.transform);
        list.items.push_back(&pack);
        list.UpdatePageCount();
        list.RebuildVisibleGui();
    }
}

// A missing "gui" attribute gives id -1. The page count bound here is what the list has at this
// moment, so the packs must have been added before; a null widget is accepted.
void gcWindow_PackList::OnLoadGui(pugi::xml_node node) {
    const int id = node.child("pages").attribute("gui").as_int(-1);
    pageNumber = dynamic_cast<KES::KCGUI_PageNumber*>(gcFindWidget(this, id));
    BindPageNumber(pageNumber, list);
}

// The looks are worked out anew on each show, since stars, locks and open states may have changed
// while the page was hidden.
void gcWindow_PackList::OnShowBegin() {
    ShowTitle();
    Refresh();
}

// The current-page limit is lifted once the page has fully appeared and set again when hiding
// begins. The flag changes before the rebuild so that the rebuild uses the new value.
void gcWindow_PackList::OnShown() {
    list.currentPageOnly = false;
    list.RebuildVisibleGui();
}

void gcWindow_PackList::OnHideBegin() {
    list.currentPageOnly = true;
    list.RebuildVisibleGui();
    HideTitle();
}

void gcWindow_PackList::OnRefresh() {
    Refresh();
}

// The marker is cleared on each pack in its own turn and set on the previous one when the first
// closed pack turns up. With A and B open and C and D closed, reaching C marks B, and D changes
// nothing. When all packs are open, no marker is set.
void gcWindow_PackList::Refresh() {
    gcGameData* data = gcData();
    if (data == nullptr) return;
    KCPack* previous = nullptr;
    bool firstClosed = true;
    for (KCPack& pack : data->packs.GetPacks(m_type)) {
        // A tutorial pack is never closed: a click always opens its levels.
        const bool open = m_type == KEPack::TUTORIAL || pack.GetProperty("is_open").GetInt() != 0;
        if (!open && firstClosed && previous != nullptr) {
            firstClosed = false;
            SetItemVisible(*previous, "gui_active", true);
        }
        SetItemVisible(pack, "gui_open", open);
        SetItemVisible(pack, "gui_close", !open);
        SetItemVisible(pack, "gui_active", false);
        // The score allows three stars a level: 17 stars in a pack of 10 levels read "17/30". A
        // closed pack shows its pass condition instead.
        if (open)
            SetItemText(pack, "gui_score",
                        KES::ToString(static_cast<int>(pack.GetStars())) + "/" +
                            KES::ToString(3 * static_cast<int>(pack.LevelCount())));
        else
            SetItemText(pack, "gui_required", pack.GetProperty("condition_to_pass").GetString());
        previous = &pack;
    }
}

void gcWindow_PackList::ShowTitle() {
    if (KCWindowManager* windows = gcWindows()) windows->ShowWindow(TitleName(), false);
}

void gcWindow_PackList::HideTitle() {
    KCWindowManager* windows = gcWindows();
    if (KCWindow* title = windows ? windows->FindOpenWindow(TitleName()) : nullptr) title->Hide(false);
}

// --- ordinary packs ---

KCWindow* gcWindow_Pack::Create() {
    return new gcWindow_Pack();
}

// The pack is looked up by name each time, so the buy answer, which comes later, needs no stored
// pointer. A name found in both types gives the ordinary pack.
KCPack* gcWindow_Pack::ChosenPack() {
    gcGameData* data = gcData();
    if (data == nullptr) return nullptr;
    KCPack* pack = data->packs.FindPack(chosenPack, KEPack::ORDINARY);
    return pack ? pack : data->packs.FindPack(chosenPack, KEPack::TUTORIAL);
}

void gcWindow_Pack::OnItemClick(KCPagesItem* item) {
    gcPlaySound("btnclick");
    chosenPack = item->GetProperty("name").GetString();
    KCPack* pack = ChosenPack();
    KCWindowManager* windows = gcWindows();
    gcGameData* data = gcData();
    if (pack == nullptr || windows == nullptr || data == nullptr) return;
    const bool open = pack->GetProperty("is_open").GetInt() != 0;
    const bool locked = pack->GetProperty("is_lock").GetInt() != 0;
    // The lock is tested before the open state, so a locked pack leads to the purchase question
    // even when it is closed too.
    if (locked) {
        if (pack->priceRefused) return;  // not for sale: the pack's box at start said why
        if (KCWindow_Confirm* confirm = gcAskChoice("confirm_pack_buy", this, &gcWindow_Pack::BuyAnswerThunk))
            confirm->SetMessage(KES::ToWStringUnsigned(pack->GetProperty("price").GetUnsigned()));
        return;
    }
    if (!open) {
        windows->ShowWindow("confirm_pack_is_close", false);
        return;
    }
    Hide(false);
    // The selection must precede EnterLevelList, or the level page would open with the pack that
    // was current before.
    data->packs.SelectPack(chosenPack);
    EnterLevelList();
    if (gcEditionInt("free") != 0)
        if (gcGame* game = gcTheGame()) game->ShowAd("from_packs_to_levels");
}

void gcWindow_Pack::BuyAnswerThunk(void* self, int answer) {
    static_cast<gcWindow_Pack*>(self)->OnBuyAnswer(answer);
}

// The answer arrives after the click has returned, so the pack is found again and the refusal flag
// tested again before money is touched.
void gcWindow_Pack::OnBuyAnswer(int answer) {
    KCPack* pack = ChosenPack();
    KCWindowManager* windows = gcWindows();
    if (pack == nullptr || windows == nullptr) return;
    if (answer == -1) {
        // The confirm's third button; no offer wall provider registers on this platform.
        if (KIAdWrapper* wrapper =
                KCAdManager::Instance().GetWrapper(KCAdManager::ProviderFromName("sponsorpay")))
            wrapper->ShowOfferwall();
        return;
    }
    if (answer != 1 || pack->priceRefused) return;
    gcPlayer* player = gcCurrentPlayer();
    if (player == nullptr) return;
    const int price = pack->GetProperty("price").GetInt();
    KCProperty& money = player->statistics.Get("money");
    // A price equal to the balance is accepted: 300 from 300 leaves 0. With 250 against 300
    // nothing is taken and the shortage box appears.
    if (price > money.GetInt()) {
        windows->ShowWindow("confirm_pack_buy_dont_have_money", false);
        return;
    }
    money.SetInt(money.GetInt() - price);
    // Buying opens the pack as well as unlocking it, whatever its pass condition. The first level
    // is opened too, so there is one to play; the count test protects packs without levels.
    pack->GetPropertyMutable("is_lock").SetBool(false);
    pack->GetPropertyMutable("is_open").SetBool(true);
    if (pack->LevelCount() > 0) pack->LevelAt(0).GetPropertyMutable("is_open").SetBool(true);
    // The page is redrawn from the new states, and saving comes last so that the payment and the
    // unlocking are recorded together.
    OnRefresh();
    if (gcGame* game = gcTheGame()) game->SavePlayers();
}

// --- tutorial packs ---

KCWindow* gcWindow_PackTutorial::Create() {
    return new gcWindow_PackTutorial();
}

// Tutorial packs are entered without any lock, price or open test. As with ordinary packs, the
// selection comes before the level list is shown.
void gcWindow_PackTutorial::OnItemClick(KCPagesItem* item) {
    gcGameData* data = gcData();
    if (data == nullptr) return;
    Hide(false);
    const std::string name = item->GetProperty("name").GetString();
    data->packs.SelectPack(name);
    EnterLevelList();
    gcPlaySound("btnclick");
}

// --- levels ---

KCWindow* gcWindow_Level::Create() {
    return new gcWindow_Level();
}

// The list is still attached if the window is destroyed before it was fully hidden, and it belongs
// to the pack, so it is only detached.
gcWindow_Level::~gcWindow_Level() {
    if (list != nullptr) children.Remove(list);
}

void gcWindow_Level::OnLoadSettings(pugi::xml_node node) {
    settings.LoadXml(node);
}

void gcWindow_Level::OnShowBegin() {
    gcGameData* data = gcData();
    KCPack* pack = data ? data->packs.CurrentPack() : nullptr;
    // A list left from an earlier show is detached first, so showing again before OnHidden ran
    // does not leave it among the children twice.
    if (list != nullptr) children.Remove(list);
    list = pack ? &pack->levels : nullptr;
    if (list == nullptr) return;
    list->delegate = this;
    PrepareList(*list, *this);
    if (settings.Has("gui_pagination")) {
        auto* widget = dynamic_cast<KES::KCGUI_PageNumber*>(
            gcFindWidget(this, settings.GetConst("gui_pagination").GetInt()));
        if (widget != nullptr) {
            // The widget takes the list's page before BindPageNumber updates the buttons, so they
            // match the page the list is on.
            widget->state->currentPage = list->currentPage;
            BindPageNumber(widget, *list);
            list->pageNumber = widget;
        }
    }
    list->OnOpen();
    list->currentPageOnly = true;
    list->RebuildVisibleGui();
    Refresh();
    children.objects.push_back(list);
}

void gcWindow_Level::OnShown() {
    if (list == nullptr) return;
    list->currentPageOnly = false;
    list->RebuildVisibleGui();
}

void gcWindow_Level::OnHideBegin() {
    KCWindowManager* windows = gcWindows();
    if (KCWindow* title = windows ? windows->FindOpenWindow("Level_Title") : nullptr) title->Hide(false);
    if (list == nullptr) return;
    list->currentPageOnly = true;
    list->RebuildVisibleGui();
}

// The borrowed list is given back here. Until the next show the other handlers find null and
// return early.
void gcWindow_Level::OnHidden() {
    if (list == nullptr) return;
    children.Remove(list);
    list = nullptr;
}

void gcWindow_Level::OnRefresh() {
    Refresh();
}

void gcWindow_Level::Refresh() {
    if (list == nullptr) return;
    KCPagesItem* previous = nullptr;
    bool firstClosed = true;
    for (KCPagesItem* item : list->items) {
        const bool open = item->GetProperty("is_open").GetInt() != 0;
        const int stars = item->GetProperty("stars").GetInt();
        // As in the pack list, the level before the first closed one gets the marker. Its own turn
        // has already cleared that marker, so setting it here lasts.
        if (!open && firstClosed && previous != nullptr) {
            firstClosed = false;
            SetItemVisible(*previous, "gui_active", true);
        }
        SetItemVisible(*item, "gui_open", open);
        SetItemVisible(*item, "gui_close", !open);
        SetItemVisible(*item, "gui_active", false);
        SetItemVisible(*item, "gui_number", open);
        SetItemVisible(*item, "gui_completed", stars > 0);
        SetItemText(*item, "gui_number", item->GetProperty("number").GetString());
        if (item->gui != nullptr && item->properties.Has("gui_star")) {
            // The three star widgets must have consecutive ids. With "gui_star" 20 and 2 stars, 20
            // and 21 are passed true and 22 false.
            const int first = item->properties.GetConst("gui_star").GetInt();
            for (int i = 0; i < 3; ++i)
                gcShowStarHalf(dynamic_cast<KES::KC_GUI_IMAGE*>(item->gui->root->FindById(first + i)),
                               i < stars);
        }
        previous = item;
    }
}

void gcWindow_Level::OnItemClick(KCPagesItem* item) {
    const bool open = item->GetProperty("is_open").GetInt() != 0;
    if (open) gcPlaySound("btnclick");
    const gcPlayer* player = gcCurrentPlayer();
    // The health test comes before the open test, so with a count below 1 even a closed level
    // brings up the question. Tutorial levels are exempt.
    if (!gcCurrentPackIsTutorial() && player != nullptr && player->health.count < 1) {
        gcAskYesNo("confirm_health_is_empty", this, &gcWindow_Level::OnHealthAnswer);
        return;
    }
    if (!open) return;
    // Only the name is kept, because the start happens in later callbacks, when the item and its
    // list may no longer be attached to this window.
    chosenLevel = item->GetProperty("name").GetString();
    if (!gcStartFade(this, &gcWindow_Level::OnFadeCovered)) StartLevel();
}

void gcWindow_Level::OnHealthAnswer(void*, bool yes) {
    if (!yes) return;
    if (KCWindowManager* windows = gcWindows()) windows->ShowWindow("Shop", false);
}

// The fade's closure is cleared before going on, so a later use of the same fade window does not
// start this level again.
void gcWindow_Level::OnFadeCovered(void* self) {
    if (KCWindowManager* windows = gcWindows())
        if (KCWindow* fade = windows->FindWindow("Fade_Transition")) fade->shownClosure = {};
    static_cast<gcWindow_Level*>(self)->StartLevel();
}

void gcWindow_Level::StartLevel() {
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    if (game == nullptr || windows == nullptr) return;
    // The level starts once the frame has gone: the first open bar hears it, and the closure is
    // cleared on that same bar afterwards.
    m_frameWindow = nullptr;
    // The search ends at the first open bar; if none is open, the pointer stays null.
    for (const char* name : {"Sumie", "Stars", "Heart", "Sidebar"})
        if ((m_frameWindow = windows->FindOpenWindow(name)) != nullptr) break;
    game->HideMenusForLevel(this, &gcWindow_Level::OnFrameHidden);
    // With no bar open there is no hidden event to wait for, so the last step runs directly.
    if (m_frameWindow == nullptr) OnFrameHidden(this);
}

// The level is started before the fade is told to hide, so the change happens behind the cover.
// The bar's closure is cleared last, or its next hiding would start the level again.
void gcWindow_Level::OnFrameHidden(void* self) {
    auto* window = static_cast<gcWindow_Level*>(self);
    gcGame* game = gcTheGame();
    KCWindowManager* windows = gcWindows();
    if (game == nullptr || windows == nullptr) return;
    game->StartLevel(window->chosenLevel);
    if (KCWindow* fade = windows->FindOpenWindow("Fade_Transition")) fade->Hide(false);
    windows->CloseAllWindows(false);
    if (window->m_frameWindow != nullptr) window->m_frameWindow->hiddenClosure = {};
    window->m_frameWindow = nullptr;
}
