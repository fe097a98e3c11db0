/*
 * Fills trophy rows from the trophy list and runs the room and the pop-up that show them. The room
 * reads its pages file on loading and hands out rows as the pages' delegate; a row finds its
 * trophy by name, fills its widgets on opening, and afterwards just swaps its two pictures on a
 * refresh or a dispatcher event. The pop-up takes one waiting trophy per showing, keeps its texts
 * for OnDraw, and pauses the level by command until it is hidden. Game, game data and widgets may
 * each be absent, and the code then leaves out the part that needs them.
 */
#include "game/shell/window_trophy.h"

#include "engine/core/format.h"
#include "engine/core/string_utils.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/localization.h"
#include "game/data/application.h"
#include "game/data/trophy.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

// A row without a gui answers null just like a gui without the id, so callers need a single test.
KES::KC_GUI_OBJECT* RowWidget(const KCPagesItem& row, int id) {
    return row.gui ? row.gui->root->FindById(id) : nullptr;
}

// dynamic_cast passes null through, so an absent widget and one of another type are both skipped.
void SetRowLabel(const KCPagesItem& row, int id, const std::wstring& text) {
    if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(RowWidget(row, id))) label->SetText(text);
}

// Gives the image the picture: a bound image gives its texture back, takes the name and binds it.
void SetRowPicture(const KCPagesItem& row, int id, const std::string& texture) {
    auto* image = dynamic_cast<KES::KC_GUI_IMAGE*>(RowWidget(row, id));
    if (image == nullptr) return;
    image->SetTexture(texture);
    image->AcquireResources();
}

// A true result also proves that gcTheGame() is not null; OnShowBegin of the pop-up relies on that
// when it reads Gameplay() straight after.
bool LevelRunning() {
    const gcGame* game = gcTheGame();
    return game != nullptr && game->Gameplay().running;
}

void SendCommand(const std::string& command) {
    if (gcGame* game = gcTheGame()) game->ProcessCommand(command);
}

}  // namespace

// --- Row ---

gcPagesItem_Trophy::gcPagesItem_Trophy(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table,
                                       KCTrophyManager* trophies, KES::gDispatcher* dispatcher)
    : KCPagesItem(node, index, table), m_table(table), m_trophies(trophies), m_dispatcher(dispatcher) {
    // A pointer the caller passed is kept and null ones are filled from the game data. Without
    // game data they stay null, which is why later uses test them.
    gcGameData* data = gcData();
    if (m_trophies == nullptr && data != nullptr) m_trophies = &data->trophies;
    if (m_dispatcher == nullptr && data != nullptr) m_dispatcher = &data->dispatcher;
    if (m_table == nullptr && data != nullptr) m_table = &data->strings;
    if (!FindHandler(EV_TROPHY_UPDATED))
        SubscribeTrophy<KES::G_TROPHY>(EV_TROPHY_UPDATED, this, [](void* self, KES::G_TROPHY* trophy) {
            // The cast back from void* holds just for the gcPagesItem_Trophy pointer handed over
            // above; with two base classes, a gListener pointer to the same row may have another
            // address.
            static_cast<gcPagesItem_Trophy*>(self)->OnTrophyUnlocked(trophy);
        });
    // Joined last, once the pointers and the handler are in place for the first event.
    if (m_dispatcher != nullptr) m_dispatcher->AddListener(this);
}

// Takes the row off the dispatcher's list before it dies, or an event would reach a destroyed
// listener. The dispatcher therefore has to outlive its rows.
gcPagesItem_Trophy::~gcPagesItem_Trophy() {
    if (m_dispatcher != nullptr) m_dispatcher->RemoveListener(this);
}

// Searches by name on each call and caches nothing, so a change of the property or of the list
// takes effect at the next call.
KES::G_TROPHY* gcPagesItem_Trophy::Trophy() const {
    if (m_trophies == nullptr) return nullptr;
    return m_trophies->FindTrophy(properties.GetConst("trophy").GetString());
}

void gcPagesItem_Trophy::OnOpen() {
    KCPagesItem::OnOpen();
    const KES::G_TROPHY* trophy = Trophy();
    if (trophy == nullptr) return;  // a row naming no trophy keeps its widgets
    // Without a string table the key itself is shown, widened.
    const auto localized = [this](const std::string& key) {
        return m_table != nullptr ? m_table->GetWide(key) : KES::ToWide(key);
    };
    SetRowLabel(*this, 2, localized(trophy->name));
    SetRowLabel(*this, 3, localized(trophy->desc));
    SetRowLabel(*this, 4, KES::ToWide(std::to_string(trophy->bonus)));
    // Both pictures are loaded here whatever the state, so that a later unlock needs no more than
    // a change of visibility.
    SetRowPicture(*this, 1, trophy->image_open.textureName);
    SetRowPicture(*this, 0, trophy->image_close.textureName);
    ShowUnlocked(trophy->unlocked);
}

void gcPagesItem_Trophy::Refresh() {
    if (const KES::G_TROPHY* trophy = Trophy()) ShowUnlocked(trophy->unlocked);
}

// The event may concern another row's trophy, hence the comparison by name. The state is read from
// the trophy, not taken as unlocked because an event came.
void gcPagesItem_Trophy::OnTrophyUnlocked(KES::G_TROPHY* trophy) {
    if (trophy == nullptr || trophy->name != properties.GetConst("trophy").GetString()) return;
    ShowUnlocked(trophy->unlocked);
}

void gcPagesItem_Trophy::ShowUnlocked(bool unlocked) {
    if (KES::KC_GUI_OBJECT* open = RowWidget(*this, 1)) open->SetVisible(unlocked);
    if (KES::KC_GUI_OBJECT* closed = RowWidget(*this, 0)) closed->SetVisible(!unlocked);
}

// --- Trophy room ---

gcWindow_Trophy::gcWindow_Trophy() {
    // Set before OnLoad reads the pages file, so that CreateItem can be reached from then on.
    pages.delegate = this;
}

gcWindow_Trophy::~gcWindow_Trophy() {
    // The list holds the address of a member, which is destroyed before the base class part; it
    // has to leave the list while it still exists.
    children.Remove(&pages);
}

void gcWindow_Trophy::OnLoad(pugi::xml_node node) {
    const pugi::xml_node pagesNode = node.child("pages");
    if (!pagesNode) return;
    // Kept for OnLoadGui, which looks the pager up by this id; -1 stands for no gui attribute.
    m_pageNumberId = pagesNode.attribute("gui").as_int(-1);
    pages.LoadFile(pagesNode.attribute("file").value());
    pages.transform.parent = liveTransform;
    // Dragging the pages is a touch-screen gesture.
    pages.slideEffect.dragEnabled = gcApp().IsMobilePlatform() && pages.pageNumberEnabled;
    children.objects.push_back(&pages);
}

// Needs the id and the page count from OnLoad, so it has to run after it. Without a pager widget
// the pages stay unconnected to one.
void gcWindow_Trophy::OnLoadGui(pugi::xml_node) {
    auto* pager = dynamic_cast<KES::KCGUI_PageNumber*>(gcFindWidget(this, m_pageNumberId));
    if (pager == nullptr) return;
    pages.pageNumber = pager;
    pager->state->pageCount = static_cast<unsigned>(pages.pageCount);
    pager->state->UpdateButtons();
    // With 0 or 1 pages there is nothing to turn to, so the pager is hidden; it shows from 2 pages
    // on.
    pager->SetVisible(pages.pageCount >= 2);
    pager->state->pageRequest = Closure<void()>(&pages, &KCPages::OnPageNumberClick);
}

// While the window moves in or out currentPageOnly is on, and at rest it is off. Each of the four
// callbacks sets the flag first and then rebuilds, so the rebuild works with the new value.
void gcWindow_Trophy::OnShowBegin() {
    if (KCWindowManager* windows = gcWindows()) windows->ShowWindow("Trophy_Title", false);
    pages.currentPageOnly = true;
    pages.RebuildVisibleGui();
}

void gcWindow_Trophy::OnShown() {
    pages.currentPageOnly = false;
    pages.RebuildVisibleGui();
}

void gcWindow_Trophy::OnHideBegin() {
    pages.currentPageOnly = true;
    pages.RebuildVisibleGui();
}

void gcWindow_Trophy::OnHidden() {
    pages.currentPageOnly = false;
    pages.RebuildVisibleGui();
}

void gcWindow_Trophy::OnRefresh() {
    pages.Refresh();
}

// Page turning does not come through here: the pager calls the pages through its closure.
void gcWindow_Trophy::OnClick(int) {}

// Leaves out trophies and dispatcher, so the row's constructor takes them from the game data.
KCPagesItem* gcWindow_Trophy::CreateItem(const pugi::xml_node& node, int index) {
    gcGameData* data = gcData();
    return new gcPagesItem_Trophy(node, index, data ? &data->strings : nullptr);
}

// --- Trophy pop-up ---

void gcWindow_TrophyGet::OnLoadGui(pugi::xml_node) {
    picture = gcFindImage(this, 2);
    countLabel = gcFindLabel(this, 3);
}

// A font node that is absent leaves its style and shift as they were.
void gcWindow_TrophyGet::OnLoadSettings(pugi::xml_node node) {
    gcGameData* data = gcData();
    const KCFontLibrary* fonts = data ? &data->fonts : nullptr;
    if (const pugi::xml_node title = node.child("fontTitle")) {
        titleStyle.LoadXml(title, fonts);
        titleShift.Parse(title.attribute("shift").value());
    }
    if (const pugi::xml_node description = node.child("fontDescription")) {
        descriptionStyle.LoadXml(description, fonts);
        descriptionShift.Parse(description.attribute("shift").value());
    }
}

void gcWindow_TrophyGet::OnShowBegin() {
    // An empty showing leaves before the pause, so m_pausedLevel stays false and OnHidden resumes
    // nothing.
    if (trophies.empty()) return;
    // Taken from the back: after awards A and then B, the first showing presents B and the next
    // one A.
    const KES::G_TROPHY* trophy = trophies.back();
    trophies.pop_back();
    titleText = gcLocalized(trophy->name);
    descriptionText = gcLocalized(trophy->desc);
    if (picture != nullptr) picture->SetTexture(trophy->image_open.textureName);
    if (countLabel != nullptr) {
        // The label's loaded text is the format, and SetText below overwrites it. It is therefore
        // copied once; a second copy would find the previous bonus where the placeholder was.
        if (!m_formatTaken) {
            countFormat = countLabel->text;
            m_formatTaken = true;
        }
        countLabel->SetText(KES::FormatWideString(200, countFormat.c_str(), trophy->bonus));
    }
    // Read before the pause command goes out, because afterwards our own pause could not be told
    // from one that was already there.
    m_pausedLevel = LevelRunning() && !gcTheGame()->Gameplay().paused;
    SendCommand("gameplay::pause");
}

void gcWindow_TrophyGet::OnHidden() {
    // Asked again because the level may have ended while the pop-up was up.
    if (m_pausedLevel && LevelRunning()) SendCommand("gameplay::resume");
    m_pausedLevel = false;
}

void gcWindow_TrophyGet::OnDraw() {
    const float x = liveTransform->position.x;
    const float y = liveTransform->position.y;
    // Colour and hot spot are set on the font right before each draw, since both styles may point
    // to the same font. The text goes in as an argument, so a percent sign in a translation is not
    // read as a format.
    const auto draw = [](const KCFontStyle& style, const KES::KS_VECTOR2& shift, float x, float y,
                         const std::wstring& text) {
        if (style.font == nullptr || text.empty()) return;
        style.font->color = style.color;
        style.font->hotSpot = style.hotSpot;
        style.font->Draw(x + shift.x, y + shift.y, L"%s", text);
    };
    draw(titleStyle, titleShift, x, y, titleText);
    draw(descriptionStyle, descriptionShift, x, y, descriptionText);
}

void gcWindow_TrophyGet::OnClick(int id) {
    if (id == 1) HideIfOpen();
}
