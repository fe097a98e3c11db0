/*
 * Runs the player profile page, where profiles are chosen, created and deleted, and the confirm
 * box that shows the name about to be deleted. The player manager holds the profiles; the list box
 * holds only their names, so each creation or removal refills it and then updates the buttons. New
 * and Delete open another window and go on in a callback when it answers. Every change ends with
 * the players being saved.
 */
#include "game/shell/window_players.h"

#include "engine/graphics/font.h"
#include "engine/gui/button.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/line_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "engine/platform/localization.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

// Constructed during static initialisation, these tie the two window type names to their Create
// functions.
const KSWindowRegistration kConfirmExRegistration("GG_WINDOW_CONFIRM_EX", &gcWindow_ConfirmEx::Create);
const KSWindowRegistration kPlayersRegistration("GG_WINDOW_PLAYERS", &gcWindow_Players::Create);

// Null while the application has no game data, so callers test the result before use.
KCPlayerManager* Players() {
    gcGameData* data = gcApplication::Instance().GameData();
    return data ? &data->players : nullptr;
}

gcGame* Game() {
    return gcApplication::Instance().Game();
}

// A null button is ignored, which lets a GUI layout do without it.
void SetLook(KES::KC_GUI_BUTTON5* button, bool enabled) {
    if (button) button->SetState(enabled ? KES::KC_GUI_BUTTON5::NORMAL : KES::KC_GUI_BUTTON5::DISABLED);
}

// The player manager tells nobody when the current profile goes: the packs, greeting, bars and
// options would keep showing the removed one. Back to the default-settings player's values.
void ShowNoProfile() {
    gcGame* game = Game();
    gcGameData* data = gcApplication::Instance().GameData();
    if (game == nullptr || data == nullptr) return;
    // The packs get the default player's progress before RefreshAll, so the windows redraw from
    // the values already put back.
    data->packs.ApplyProgress(game->DefaultPlayer());
    game->OnSoundVolumeChanged();
    game->OnMusicVolumeChanged();
    game->OnCursorChanged();
    data->windows.RefreshAll();
}

void SavePlayers() {
    if (gcGame* game = Game()) game->SavePlayers();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

KCWindow* gcWindow_ConfirmEx::Create() {
    return new gcWindow_ConfirmEx();
}

// A missing attribute reads as an empty font name or a width of 0.
void gcWindow_ConfirmEx::OnLoadSettings(pugi::xml_node node) {
    fontName = node.attribute("font_extra_text").as_string();
    extraTextWidth = node.attribute("extra_text_width").as_int();
}

// The font is looked up again at each opening. With no name, no game data or no match it is null,
// and Draw then leaves the extra text out.
void gcWindow_ConfirmEx::OnOpen() {
    gcGameData* data = gcApplication::Instance().GameData();
    font = data && !fontName.empty() ? data->fonts.Find(fontName) : nullptr;
}

// The text is fitted to the width only when there is a font to measure it with; otherwise it is
// returned whole.
std::wstring gcWindow_ConfirmEx::ShownExtraText() const {
    return font ? gcFitName(*font, L"%s", extraText, extraTextWidth) : extraText;
}

void gcWindow_ConfirmEx::Draw() {
    KCWindow_Confirm::Draw();
    if (font == nullptr || extraText.empty()) return;
    // The font comes from the shared collection, so its anchor is kept and put back after drawing.
    // Without that, other text in this font would be drawn from the middle too.
    const KES::KE_HOT_SPOT anchor = font->hotSpot;
    font->hotSpot = KES::HS_MID;
    // The name is data, never a format.
    font->Draw(liveTransform->position.x, liveTransform->position.y, L"%s", ShownExtraText());
    font->hotSpot = anchor;
}

// ---------------------------------------------------------------------------------------------

KCWindow* gcWindow_Players::Create() {
    return new gcWindow_Players();
}

// A widget that is missing or of another type becomes null here, and the methods below test for
// that.
void gcWindow_Players::OnLoadGui(pugi::xml_node) {
    list = dynamic_cast<KES::KC_GUI_LISTBOX*>(gui->root->FindById(ID_LIST));
    newButton = dynamic_cast<KES::KC_GUI_BUTTON5*>(gui->root->FindById(ID_NEW));
    deleteButton = dynamic_cast<KES::KC_GUI_BUTTON5*>(gui->root->FindById(ID_DELETE));
    selectButton = dynamic_cast<KES::KC_GUI_BUTTON5*>(gui->root->FindById(ID_SELECT));
    // A long name is cut with an ellipsis in its row rather than running past the list.
    if (list)
        list->fitRow = [](const KES::KC_LETTER_FONT& font, const std::wstring& name, int room) {
            return gcFitName(font, L"%s", name, room);
        };
}

// The order matters: the rows must exist before one is selected, and the buttons read that
// selection and the row count.
void gcWindow_Players::OnShowStarted() {
    FillList();
    SelectCurrent();
    UpdateButtons();
    UpdateNewButton();
}

// The title comes back whenever this page has gone, whichever button closed it.
void gcWindow_Players::OnHidden() {
    if (manager) manager->ShowWindow("Title", false);
}

void gcWindow_Players::OnClick(int id) {
    switch (id) {
        case ID_NEW:
            NewPlayer();
            break;
        case ID_DELETE:
            AskDelete();
            break;
        case ID_SELECT:
            SelectPlayer();
            break;
        default:
            break;
    }
}

// The base class handles the click first, so the selection read afterwards is the new one.
KES::KS_GUI_EVENT* gcWindow_Players::OnMouseUp(int button) {
    KES::KS_GUI_EVENT* event = KCWindow::OnMouseUp(button);
    // A click beside the rows of a short list leaves no row selected: the buttons follow.
    if (list && !busy) UpdateButtons();
    return event;
}

// The list is cleared first, so refilling does not double the names. Without a player manager it
// stays empty.
void gcWindow_Players::FillList() {
    if (list == nullptr) return;
    list->Clear();
    if (KCPlayerManager* players = Players())
        for (const std::wstring& name : players->GetPlayerNames()) list->AddItem(name);
}

// With profiles but no current one, the first row is selected. The test for an empty collection
// keeps that fallback from running without rows.
void gcWindow_Players::SelectCurrent() {
    KCPlayerManager* players = Players();
    if (list == nullptr || players == nullptr || players->GetPlayers().empty()) return;
    if (const KCPlayer* current = players->GetCurrentPlayer())
        list->SelectByText(current->name);
    else
        list->SelectByText(list->GetFirstItemText());
}

void gcWindow_Players::UpdateButtons() {
    const bool selected = list && list->GetSelectedText() != nullptr;
    SetLook(deleteButton, selected);
    SetLook(selectButton, selected);
}

// New is disabled once the list is full: with a limit of 10, 9 rows leave it enabled and 10 do
// not.
void gcWindow_Players::UpdateNewButton() {
    if (list == nullptr) return;
    SetLook(newButton, list->items.size() < list->maxItemCount);
}

void gcWindow_Players::NewPlayer() {
    if (list == nullptr || manager == nullptr) return;
    auto* edit = dynamic_cast<KCWindow_Editbox*>(manager->FindWindow("Players_EditBox"));
    if (edit == nullptr) return;
    manager->ShowWindow("Players_EditBox", false);
    // Both closures hold this window's address; the validator judges the text and the answer
    // creates the profile.
    edit->answer = Closure<void(bool, std::wstring)>(this, &gcWindow_Players::OnNameAnswer);
    edit->validator = Closure<bool(std::wstring)>(this, &gcWindow_Players::ValidateName);
    if (edit->textBox) edit->textBox->maxLength = kMaxNameLength;

    // The text key itself serves as the name when there is no string table.
    std::wstring name = L"title_txt_hello_default_name";
    if (manager->strings) name = manager->strings->GetWide("title_txt_hello_default_name");
    edit->SetText(name);
    const KCPlayerManager* players = Players();
    const bool taken = players && players->FindPlayer(name) != nullptr;
    // OK starts disabled if the suggested name is in use. With no profiles at all Cancel is
    // disabled, and with one or more it is enabled.
    edit->SetOkEnabled(!taken);
    // Only the very first profile must be made; beside others a new one can be given up at once.
    edit->SetCancelEnabled(taken || (players && !players->GetPlayers().empty()));
}

void gcWindow_Players::AskDelete() {
    if (list == nullptr || manager == nullptr) return;
    const std::wstring* name = list->GetSelectedText();
    if (name == nullptr) return;
    auto* confirm = dynamic_cast<gcWindow_ConfirmEx*>(manager->FindWindow("Players_Confirm_Del"));
    if (confirm == nullptr) return;
    manager->ShowWindow("Players_Confirm_Del", false);
    confirm->answer = Closure<void(bool)>(this, &gcWindow_Players::OnDeleteAnswer);
    // The name is passed as extra text, so the box can cut it to its own width when drawing.
    confirm->SetExtraText(*name);
}

void gcWindow_Players::SelectPlayer() {
    if (manager) manager->HideWindow("Players", false);
    const std::wstring* name = list ? list->GetSelectedText() : nullptr;
    KCPlayerManager* players = Players();
    if (name == nullptr || players == nullptr) return;
    // The name is copied so that saving and switching do not depend on the list's selection any
    // longer.
    const std::wstring chosen = *name;
    if (players->FindPlayer(chosen) == nullptr) return;
    // The packs hold the outgoing profile's latest progress: into its records before they change.
    SavePlayers();
    players->SetCurrentPlayer(chosen);
    SavePlayers();  // the choice survives a crash
}

// The name is tested again here, so a direct call obeys the same rules as the edit box. On failure
// the list and the saved data stay as they were.
bool gcWindow_Players::AddPlayer(const std::wstring& name) {
    gcGame* game = Game();
    if (game == nullptr || !IsNameFree(name) || game->CreatePlayer(name) == nullptr) return false;
    FillList();
    if (list) list->SelectByText(name);
    UpdateButtons();
    UpdateNewButton();
    SavePlayers();
    return true;
}

bool gcWindow_Players::RemovePlayer(const std::wstring& name) {
    KCPlayerManager* players = Players();
    if (players == nullptr) return false;
    // Whether this is the current profile must be settled before the removal, because the pointer
    // may lead to the very object that goes.
    const KCPlayer* current = players->GetCurrentPlayer();
    const bool wasCurrent = current && current->name == name;
    if (!players->RemovePlayer(name)) return false;
    if (wasCurrent) ShowNoProfile();
    FillList();
    SelectCurrent();
    UpdateButtons();
    UpdateNewButton();
    SavePlayers();
    return true;
}

// Accepts 1 to kMaxNameLength units. Control characters are refused, so a tab (0x09) fails while a
// space (0x20) passes. Surrogates are refused too: where wchar_t has 16 bits, U+1F600 is stored as
// D83D DE00 and fails. Names already in use fail last.
bool gcWindow_Players::IsNameFree(const std::wstring& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (const wchar_t c : name)
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    const KCPlayerManager* players = Players();
    return players == nullptr || players->FindPlayer(name) == nullptr;
}

bool gcWindow_Players::ValidateName(void*, std::wstring text) {
    return IsNameFree(text);
}

void gcWindow_Players::OnNameAnswer(void* window, bool ok, std::wstring text) {
    if (ok) static_cast<gcWindow_Players*>(window)->AddPlayer(text);
}

// The name is read from the selection when the answer comes, not when the question was asked. No,
// or no selected row, changes nothing.
void gcWindow_Players::OnDeleteAnswer(void* window, bool yes) {
    auto* self = static_cast<gcWindow_Players*>(window);
    const std::wstring* name = self->list ? self->list->GetSelectedText() : nullptr;
    if (!yes || name == nullptr) return;
    // A copy is needed because RemovePlayer clears and refills the list this pointer came from.
    const std::wstring chosen = *name;
    self->RemovePlayer(chosen);
}
