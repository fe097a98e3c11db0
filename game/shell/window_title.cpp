/*
 * Runs the title screen and the banner that greets the current profile. With a profile, a choice
 * on the title goes straight to Continue. Without one, AskNewProfile stores the choice in m_next
 * and opens the name box, and OnNameAnswer creates the profile before it continues there. The
 * banner's link joins the same path through the title window. In the banner, linkColor is both
 * what is drawn and the record of whether the pointer is on the link.
 */
#include "game/shell/window_title.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/line_box.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "engine/platform/input.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"
#include "game/shell/window_players.h"

namespace {

// Static objects, so both names are tied to their Create functions during start-up, without a call
// from elsewhere.
const KSWindowRegistration g_titleRegistration("GG_WINDOW_TITLE", &gcWindow_Title::Create);
const KSWindowRegistration g_titleTopRegistration("GG_WINDOW_TITLE_TOP", &gcWindow_TitleTop::Create);

// Also false while there is no game data.
bool HasCurrentPlayer() {
    gcGameData* data = gcData();
    return data != nullptr && data->players.GetCurrentPlayer() != nullptr;
}

void ShowWindow(const char* name) {
    if (KCWindowManager* windows = gcWindows()) windows->ShowWindow(name, false);
}

}  // namespace

// --- title window ---

KCWindow* gcWindow_Title::Create() {
    return new gcWindow_Title();
}

// The banner is a separate window that comes and goes with this one, so OnHideBegin must take it
// down again.
void gcWindow_Title::OnShowBegin() {
    ShowWindow("Title_Top");
}

void gcWindow_Title::OnHideBegin() {
    KCWindowManager* windows = gcWindows();
    if (windows == nullptr) return;
    if (KCWindow* top = windows->FindOpenWindow("Title_Top")) top->Hide(true);
}

void gcWindow_Title::OnClick(int id) {
    switch (id) {
        case ID_PLAY:
            if (HasCurrentPlayer())
                Continue(Continuation::Play);
            else
                AskNewProfile(Continuation::Play);
            break;
        case ID_OPTIONS:
            if (HasCurrentPlayer())
                Continue(Continuation::Options);
            else
                AskNewProfile(Continuation::Options);
            break;
        case ID_EXIT:
            gcAskYesNo("Confirm_Exit", this, &gcWindow_Title::OnExitAnswer);
            break;
        default:
            break;
    }
}

// Options and Players are opened with the title left in place. Play alone hides it, and does so in
// OnPlayCovered.
void gcWindow_Title::Continue(Continuation next) {
    switch (next) {
        case Continuation::Play:
            // Without the fade the pack list comes at once.
            if (!gcStartFade(this, &gcWindow_Title::OnPlayCovered)) OnPlayCovered(this);
            break;
        case Continuation::Options:
            ShowWindow("Options");
            break;
        case Continuation::Players:
            ShowWindow("Players");
            break;
    }
}

// Everything that can be missing is checked before the box is shown, so false means nothing was
// opened or stored.
bool gcWindow_Title::AskNewProfile(Continuation next) {
    KCWindowManager* windows = gcWindows();
    gcGameData* data = gcData();
    if (windows == nullptr || data == nullptr) return false;
    auto* edit = dynamic_cast<KCWindow_Editbox*>(windows->FindWindow("Players_EditBox"));
    if (edit == nullptr) return false;
    windows->ShowWindow("Players_EditBox", false);
    // The answer comes after this call has returned, so the goal is kept in the window. There is
    // one slot: a later call replaces it.
    m_next = next;
    edit->answer = Closure<void(bool, std::wstring)>(this, &gcWindow_Title::OnNameAnswer);
    edit->validator = Closure<bool(std::wstring)>(this, &gcWindow_Title::ValidateName);
    if (edit->textBox != nullptr) edit->textBox->maxLength = kMaxNameLength;
    const std::wstring name = gcLocalized("title_txt_hello_default_name");
    edit->SetText(name);
    // The default name gets the same care as a typed one. If it is free, OK is on and Cancel off;
    // if a profile already has it, OK is off and Cancel on.
    const bool taken = data->players.FindPlayer(name) != nullptr;
    edit->SetOkEnabled(!taken);
    edit->SetCancelEnabled(taken);
    return true;
}

// Uses the players window's test, so both places accept the same names.
bool gcWindow_Title::ValidateName(void*, std::wstring name) {
    return gcWindow_Players::IsNameFree(name);
}

// A cancelled box changes nothing; the stored goal is simply replaced by the next AskNewProfile.
void gcWindow_Title::OnNameAnswer(void* self, bool ok, std::wstring name) {
    if (!ok) return;
    gcGame* game = gcTheGame();
    gcGameData* data = gcData();
    if (game == nullptr || data == nullptr) return;
    gcPlayer* player = game->CreatePlayer(name);
    if (player == nullptr) return;  // the name is taken: nothing was made
    // Takes the name from the created profile, not from the typed text. The profile is made
    // current before the save and before Continue.
    data->players.SetCurrentPlayer(player->name);
    game->SavePlayers();
    auto* title = static_cast<gcWindow_Title*>(self);
    title->Continue(title->m_next);
}

// The title goes and the pack list comes before the fade is ended, so the change happens behind
// the cover. Continue also calls this directly when no fade started.
void gcWindow_Title::OnPlayCovered(void* self) {
    static_cast<gcWindow_Title*>(self)->Hide(true);
    if (gcGame* game = gcTheGame()) game->ShowPackList();
    gcEndFade();
}

void gcWindow_Title::OnExitAnswer(void*, bool yes) {
    // Only lowers the flag; nothing is shut down from inside the callback.
    if (yes && KES::g_App != nullptr) KES::g_App->running = false;
}

// --- banner ---

KCWindow* gcWindow_TitleTop::Create() {
    return new gcWindow_TitleTop();
}

// Keeps a pointer to the widget's transform, not a copy, so the text follows the widget when it
// moves. Without the widget it is null, and then no text is drawn and no link can be hit.
void gcWindow_TitleTop::OnLoadGui(pugi::xml_node) {
    KES::KC_GUI_OBJECT* widget = gcFindWidget(this, ID_ANCHOR);
    anchor = widget ? widget->transform : nullptr;
}

void gcWindow_TitleTop::OnLoadSettings(pugi::xml_node node) {
    // LinkHighlighted compares colours and nothing else, so the highlight has to differ from the
    // medium font's colour for hovering to be told apart.
    if (pugi::xml_attribute a = node.attribute("text_color_highlight"))
        highlightColor = KES::ParseHexColor(a.value());
    if (pugi::xml_attribute a = node.attribute("shift")) shift.Parse(a.value());
    // A missing attribute gives 0, which sets no limit.
    textMaxWidth = node.attribute("text_max_width").as_int(0);
    gcGameData* data = gcData();
    const KCFontLibrary* fonts = data ? &data->fonts : nullptr;
    // The hover box is centred on the line: a style without its own anchor is centred too.
    mediumStyle.hotSpot = KES::HS_MID;
    bigStyle.hotSpot = KES::HS_MID;
    mediumStyle.LoadXml(node.child("font_med"), fonts);
    bigStyle.LoadXml(node.child("font_big"), fonts);
    // Must be read here, after the style is loaded: Draw later writes the link's current colour
    // into mediumStyle.color.
    normalColor = mediumStyle.color;
    linkColor = normalColor;
}

void gcWindow_TitleTop::OnOpen() {
    linkText = gcLocalized("title_txt_profile_change");
    if (mediumStyle.font == nullptr) return;
    // The width is halved as a whole number, the height as a float: a width of 101 gives 50, a
    // line height of 25 gives 12.5.
    linkHalfWidth = static_cast<float>(static_cast<unsigned>(mediumStyle.font->GetLineWidth(linkText)) / 2u);
    linkHalfHeight = static_cast<float>(mediumStyle.font->lineHeight) / 2.0f;
}

// Without a profile a different greeting is used and the name is emptied, so a deleted profile's
// name does not linger.
void gcWindow_TitleTop::OnRefresh() {
    gcGameData* data = gcData();
    const KCPlayer* player = data ? data->players.GetCurrentPlayer() : nullptr;
    if (player != nullptr) {
        greeting = gcLocalized("title_txt_hello_profile");
        playerName = player->name;
    } else {
        greeting = gcLocalized("title_txt_hello");
        playerName.clear();
    }
}

// Ends the hover as well, since the colour is what OnMouseUp and OnClick test.
void gcWindow_TitleTop::OnFocusLost() {
    linkColor = normalColor;
}

// Without an anchor this is the shift alone.
KES::KS_VECTOR2 gcWindow_TitleTop::TextOrigin() const {
    KES::KS_VECTOR2 p = shift;
    if (anchor != nullptr) {
        const KES::KS_TRANSFORM3 world = anchor->GetWorld();
        p.x += world.position.x;
        p.y += world.position.y;
    }
    return p;
}

void gcWindow_TitleTop::Draw() {
    // The widgets are drawn first, so the text lies on top of them.
    KCWindow::Draw();
    // The fonts belong to the game's library and stay loaded: a closed banner draws no text.
    if (!opened || anchor == nullptr || bigStyle.font == nullptr || mediumStyle.font == nullptr) return;
    const KES::KS_VECTOR2 p = TextOrigin();
    KCFont& big = *bigStyle.font;
    // The font object is shared, so its colour and hot spot are set before each use rather than
    // relied on.
    big.color = bigStyle.color;
    big.hotSpot = bigStyle.hotSpot;
    // The greeting is data: its one %s takes the name, nothing else is read from the arguments.
    big.Draw(p.x, p.y, greeting.c_str(), gcFitName(big, greeting, playerName, textMaxWidth));
    KCFont& medium = *mediumStyle.font;
    mediumStyle.color = linkColor;
    medium.color = linkColor;
    medium.hotSpot = mediumStyle.hotSpot;
    // The link sits one line of the big font below the greeting. It is passed as an argument, so a
    // percent sign in a translation is not read as a format.
    medium.Draw(p.x, p.y + static_cast<float>(big.lineHeight), L"%s", linkText);
}

// The box starts near the greeting and reaches down over the link. With the origin at (400, 100),
// half sizes 50 and 10 and a big line height of 30, the middle is y 107, so x 351 to 449 and y 98
// to 146 hit. The edges themselves do not count. Until OnOpen has measured the text, the half
// width is 0 and nothing hits.
bool gcWindow_TitleTop::IsOverLink(int x, int y) const {
    if (anchor == nullptr || bigStyle.font == nullptr) return false;
    const KES::KS_VECTOR2 p = TextOrigin();
    const double cx = p.x;
    const double cy = p.y + 0.7 * static_cast<double>(linkHalfHeight);
    const double w = linkHalfWidth;
    const double h = linkHalfHeight;
    const double lineHeight = bigStyle.font->lineHeight;
    return std::trunc(cx - w) < x && x < std::trunc(cx + w) && std::trunc(cy - h) < y &&
           y < std::trunc(cy + h + lineHeight);
}

KES::KS_GUI_EVENT* gcWindow_TitleTop::OnMouseMove() {
    // While busy, the widgets get no moves, but the link's colour is still updated below.
    if (!busy) {
        children.Send(KES::MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr);
        lastEvent = gui->root->DispatchMouseMove();
    }
    if (KES::g_Input != nullptr)
        linkColor = IsOverLink(KES::g_Input->mouse.x, KES::g_Input->mouse.y) ? highlightColor : normalColor;
    return nullptr;  // the move also reaches the windows below
}

KES::KS_GUI_EVENT* gcWindow_TitleTop::OnMouseUp(int button) {
    KES::KS_GUI_EVENT* event = KCWindow::OnMouseUp(button);
    // The last move's hover decides, not the place of release. The link is plain drawn text, so
    // the base class cannot report a click on it.
    if (button == 1 && LinkHighlighted()) OnClick(ID_LINK);
    return event;
}

void gcWindow_TitleTop::OnClick(int id) {
    // The hover is tested here again because this method can also be called for an ordinary widget
    // click.
    if (id != ID_LINK || !LinkHighlighted()) return;
    if (HasCurrentPlayer()) {
        ShowWindow("Players");
        return;
    }
    KCWindowManager* windows = gcWindows();
    auto* title = windows ? dynamic_cast<gcWindow_Title*>(windows->FindWindow("Title")) : nullptr;
    // The title window owns the name box's callbacks, so it is asked to run the box and then open
    // the players list.
    if (title != nullptr) title->AskNewProfile(gcWindow_Title::Continuation::Players);
}
