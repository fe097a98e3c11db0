/*
 * Runs the tutorial as a chain of windows. The manager loads the step windows of the tutorial
 * levels and keeps their names in playing order; ShowStep replaces the current window with the one
 * at an index. An open step listens to gameplay events, and its static handlers either advance the
 * chain, when its finish rules are met, or mark a move wrong, which OnUpdate later undoes. Steps
 * act on the game through text commands sent as they open and close. Build has to run before
 * ShowStep can show anything.
 */
#include "game/shell/tutorial.h"

#include <algorithm>

#include "engine/core/bot.h"
#include "engine/core/string_utils.h"
#include "engine/gui/image.h"
#include "engine/gui/window_manager.h"
#include "engine/gui/window_registry.h"
#include "game/data/application.h"
#include "game/data/pack_store.h"
#include "game/gameplay/board_effects.h"
#include "game/gameplay/element.h"
#include "game/shell/game.h"
#include "game/shell/window_helpers.h"

namespace {

const KSWindowRegistration kStepRegistration("TWindow_TutorialStep", &gcWindow_TutorialStep::Create);

void SendCommand(const std::string& command) {
    if (gcGame* game = gcTheGame()) game->ProcessCommand(command);
}

std::vector<gcWindow_TutorialStep::Message> ReadMessages(const pugi::xml_node& list) {
    std::vector<gcWindow_TutorialStep::Message> messages;
    for (const pugi::xml_node child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        gcWindow_TutorialStep::Message message;
        message.command = child.attribute("value").value();
        KES::FromStringFloat(message.delay, child.attribute("delay").value());
        messages.push_back(message);
    }
    return messages;
}

// Bytes become floats from 0 to 1 for the blink to blend: 0x80FF0000 gives alpha 128 / 255, about
// 0.5, and red 1.0.
KES::KS_COLORf ColorFromHex(const std::string& text) {
    const std::uint32_t argb = KES::ParseHexColor(text).ToU32();
    KES::KS_COLORf color;
    color.a = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
    color.r = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    color.g = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    color.b = static_cast<float>(argb & 0xFFu) / 255.0f;
    return color;
}

}  // namespace

// --- Manager ---

gcTutorialManager& gcTutorialManager::Instance() {
    static gcTutorialManager instance;
    return instance;
}

// Only forgets: no window is hidden or deleted, which suits the step destructor that calls this.
// The names go too, so Build must run again before a step can be shown.
void gcTutorialManager::Reset() {
    m_windows = nullptr;
    m_current = nullptr;
    m_steps.clear();
    m_level.clear();
    m_index = 0;
}

bool gcTutorialManager::Build(KCPackStore& packs, KCWindowManager& windows, const std::string& postfix) {
    m_windows = &windows;
    for (KCPack& pack : packs.GetPacks(KEPack::TUTORIAL)) {
        for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
            const KCLevel& level = pack.LevelAt(i);
            std::vector<std::string> ids = SelectStepNames(level.TutorialFiles(), postfix);
            // The steps play in the order of their file names, whatever the folder listing gave.
            std::sort(ids.begin(), ids.end());
            std::vector<std::string> names;
            for (const std::string& id : ids) {
                // ShowStep looks windows up by name, so the window's own _name is stored, not the
                // file id. The cast also drops ids whose window did not load or is of another
                // type.
                KCWindow* window = windows.LoadWindow(id);
                if (dynamic_cast<gcWindow_TutorialStep*>(window) != nullptr) names.push_back(window->_name);
            }
            if (!names.empty()) m_steps[level.properties.GetConst("name").GetString()] = names;
        }
    }
    return true;
}

// An id without an underscore suits any postfix; otherwise the part from the first underscore up
// to the point must equal the postfix, underscore included. For the postfix _b, step1.xml and
// step1_b.xml are taken and step1_c.xml is not; step_1_b.xml is not either, as its part is _1_b.
std::vector<std::string> gcTutorialManager::SelectStepNames(const std::vector<std::string>& ids,
                                                            const std::string& postfix) {
    std::vector<std::string> selected;
    for (const std::string& id : ids) {
        const std::size_t underscore = id.find('_');
        if (underscore == std::string::npos) {
            selected.push_back(id);
            continue;
        }
        const std::size_t point = id.find('.');
        const std::string part = point == std::string::npos || point < underscore
                                     ? id.substr(underscore)
                                     : id.substr(underscore, point - underscore);
        if (part == postfix) selected.push_back(id);
    }
    return selected;
}

// Leaves m_current as it is; the callers replace or clear it. A window that is current but not
// open, such as a queued one still waiting, is not hidden.
void gcTutorialManager::HideCurrent(bool sendEndMessages) {
    if (m_current == nullptr || m_windows == nullptr) return;
    if (m_windows->IsOpen(m_current)) {
        auto* step = dynamic_cast<gcWindow_TutorialStep*>(m_current);
        if (step != nullptr && !sendEndMessages)
            step->HideSilently();
        else
            m_current->Hide(true);
    }
}

void gcTutorialManager::ShowStep(const std::string& level, unsigned index) {
    const auto found = m_steps.find(level);
    // An index past the last step is how a level's tutorial ends: the last window closes with its
    // end messages and no step is current.
    if (m_windows == nullptr || found == m_steps.end() || index >= found->second.size()) {
        HideCurrent(true);
        m_current = nullptr;
        return;
    }
    const std::string& name = found->second[index];
    KCWindow* window = m_windows->FindWindow(name);
    if (window != nullptr && window == m_current) {
        if (auto* step = dynamic_cast<gcWindow_TutorialStep*>(window)) step->SendMessages();
    } else {
        HideCurrent(true);
        auto* step = dynamic_cast<gcWindow_TutorialStep*>(window);
        if (step != nullptr && step->settings.Has("is_in_stack") && step->settings.GetConst("is_in_stack").GetInt() != 0)
            m_windows->QueueWindow(name);
        else
            m_windows->ShowWindow(name, false);
    }
    m_current = window;
    m_level = level;
    m_index = index;
}

// Silent, so the step's end commands are not sent. m_steps stays, and the level's steps can be
// shown again.
void gcTutorialManager::CloseLevel() {
    HideCurrent(false);
    m_current = nullptr;
    m_level.clear();
}

// StartGame calls this after StartLevel; the silent hide keeps the old step's end commands from
// reaching the new level.
void gcTutorialManager::Finish() {
    HideCurrent(false);
    m_current = nullptr;
    m_level.clear();
}

// --- Step window ---

bool gcWindow_TutorialStep::s_hintOpening = false;

gcWindow_TutorialStep::gcWindow_TutorialStep() {
    SubscribeElementList<gcElement>(EV_OPEN_ALL_RIGHT, this, &gcWindow_TutorialStep::OnOpenAllRight);
    SubscribeElementList<gcElement>(EV_OPEN_SOME_WRONG, this, &gcWindow_TutorialStep::OnOpenSomeWrong);
    Subscribe(EV_SELECTION_RESET, this, &gcWindow_TutorialStep::OnSelectionReset);
    Subscribe(EV_HINT_STARTED, this, &gcWindow_TutorialStep::OnHintStarted);
    Subscribe(EV_HINT_USED, this, &gcWindow_TutorialStep::OnHintUsed);
    Subscribe(EV_SHOP_OPENING, this, &gcWindow_TutorialStep::OnShopOpening);
    Subscribe(EV_SHOP_CLOSED, this, &gcWindow_TutorialStep::OnShopClosed);
    SubscribeText(EV_ITEM_BOUGHT, this, &gcWindow_TutorialStep::OnItemBought);
    Subscribe(EV_GAMEPLAY_PAUSED, this, &gcWindow_TutorialStep::OnPaused);
    Subscribe(EV_GAMEPLAY_RESUMED, this, &gcWindow_TutorialStep::OnResumed);
    Subscribe(EV_LEVEL_COMPLETED, this, &gcWindow_TutorialStep::OnLevelCompleted);
}

gcWindow_TutorialStep::~gcWindow_TutorialStep() {
    messageBots.DeleteAll();
    // The manager holds a bare pointer to the current step, so it must let go before that step is
    // gone.
    if (gcTutorialManager::Instance().CurrentStep() == this) gcTutorialManager::Instance().Reset();
}

KCWindow* gcWindow_TutorialStep::Create() {
    return new gcWindow_TutorialStep();
}

void gcWindow_TutorialStep::OnLoad(pugi::xml_node node) {
    startMessages = ReadMessages(node.child("messages_start"));
    endMessages = ReadMessages(node.child("messages_end"));
    LoadFinish(node.child("finish"));
}

void gcWindow_TutorialStep::LoadFinish(pugi::xml_node finish) {
    hasElements = false;
    elements.clear();
    actions.clear();
    if (!finish) return;
    if (const pugi::xml_node list = finish.child("elements")) {
        // Set even for an empty list: OnOpenSomeWrong then still takes wrong moves back, while
        // OnOpenAllRight never ends such a step.
        hasElements = true;
        elements = KES::ParsePointList(list.attribute("value").value());
    }
    // From the first action on, any later element is read as an action whatever its tag, so the
    // elements list belongs before them.
    for (pugi::xml_node action = finish.child("action"); action; action = action.next_sibling()) {
        if (action.type() != pugi::node_element) continue;
        actions.push_back(action.attribute("value").value());
    }
}

void gcWindow_TutorialStep::OnLoadSettings(pugi::xml_node node) {
    settings.LoadXml(node);
    // The presence of error_time switches the whole error display on; the colours and the image id
    // are then read without a check of their own. Wrong moves are undone with or without it.
    if (!settings.Has("error_time")) return;
    errorTime = settings.GetConst("error_time").GetFloat();
    errorColorStart = ColorFromHex(settings.GetConst("error_color_start").GetString());
    errorColorEnd = ColorFromHex(settings.GetConst("error_color_end").GetString());
    errorImage = gcFindImage(this, settings.GetConst("error_id").GetInt());
    if (errorImage != nullptr) errorImage->SetVisible(false);
}

void gcWindow_TutorialStep::OnShowBegin() {
    if (gcGameData* data = gcData(); data != nullptr && !m_onDispatcher) {
        data->dispatcher.AddListener(this);
        m_onDispatcher = true;
    }
    m_active = true;
    m_silentHide = false;
    m_undoPending = false;
    remainingElements = elements;
    if (errorImage != nullptr) errorImage->SetVisible(false);
    SendStartMessages();
}

void gcWindow_TutorialStep::OnHideBegin() {
    // A step on its way out takes no more moves: the next step (or nothing) answers them.
    m_active = false;
    // A pause in force now could otherwise still hold the timed messages at the next showing.
    messageBots.paused = false;
    if (!m_silentHide) SendEndMessages();
}

void gcWindow_TutorialStep::OnHidden() {
    if (gcGameData* data = gcData(); data != nullptr && m_onDispatcher) data->dispatcher.RemoveListener(this);
    m_onDispatcher = false;
    messageBots.DeleteAll();
    m_undoPending = false;
}

void gcWindow_TutorialStep::HideSilently() {
    m_silentHide = true;
    Hide(true);
}

void gcWindow_TutorialStep::OnUpdate() {
    // Taken back here, after the open command has finished reporting the move.
    if (m_undoPending) {
        m_undoPending = false;
        SendCommand("gameplay::process::undo");
    }
    messageBots.Tick();
}

void gcWindow_TutorialStep::OnClick(int id) {
    if (settings.Has("button_next") && settings.GetConst("button_next").GetInt() == id) {
        Advance();
    } else if (settings.Has("button_start_game") && settings.GetConst("button_start_game").GetInt() == id) {
        gcStartFade(this, &gcWindow_TutorialStep::OnFadeCovered);
    }
}

void gcWindow_TutorialStep::OnFadeCovered(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->StartGame();
}

void gcWindow_TutorialStep::StartGame() {
    gcGameData* data = gcData();
    gcGame* game = gcTheGame();
    if (data != nullptr && game != nullptr) {
        const KCPackStore::PackList& packs = data->packs.GetPacks(KEPack::ORDINARY);
        if (!packs.empty() && packs.front().LevelCount() > 0)
            game->StartLevel(packs.front().LevelAt(0).properties.GetConst("name").GetString());
    }
    // Reached even when there is no level to start: the tutorial closes and the fade is ended, or
    // the screen would stay covered.
    gcTutorialManager::Instance().Finish();
    gcEndFade();
}

bool gcWindow_TutorialStep::MatchAction(const std::string& action) const {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

void gcWindow_TutorialStep::Advance() {
    gcTutorialManager::Instance().ShowNextStep();
}

void gcWindow_TutorialStep::OnAction(const std::string& action) {
    // An inactive step ignores actions, so one on its way out does not skip the step that follows.
    if (m_active && MatchAction(action)) Advance();
}

void gcWindow_TutorialStep::OnWrongMove() {
    // The open command is still reporting this move: deleting it now would pull it from under
    // its own report, so the move is taken back at the step's next update.
    m_undoPending = true;
    if (errorImage == nullptr) return;
    errorImage->SetVisible(true);
    SetErrorColor(errorImage, &errorColorStart);
    // Runs from the start to the end colour; its finish callback adds the way back, so an
    // error_time of 0.5 makes a blink of 1.0 in all.
    auto* first = new KCBot_LerpTick<KES::KS_COLORf>(errorColorStart, errorColorEnd, 0.0f, errorImage,
                                                     &gcWindow_TutorialStep::SetErrorColor, errorTime);
    first->finishCallback = Closure<void()>(this, &gcWindow_TutorialStep::OnBlinkHalf);
    showBots.objects.push_back(first);
}

void gcWindow_TutorialStep::OnBlinkHalf(void* self) {
    auto* step = static_cast<gcWindow_TutorialStep*>(self);
    if (step->errorImage == nullptr) return;
    step->showBots.objects.push_back(new KCBot_LerpTick<KES::KS_COLORf>(
        step->errorColorEnd, step->errorColorStart, 0.0f, step->errorImage, &gcWindow_TutorialStep::SetErrorColor,
        step->errorTime));
}

void gcWindow_TutorialStep::SetErrorColor(void* image, const KES::KS_COLORf* color) {
    static_cast<KES::KC_GUI_IMAGE*>(image)->animation->SetColor(color->ToARGB());
}

void gcWindow_TutorialStep::SendStartMessages() {
    for (const Message& message : startMessages) {
        // No delay means now. Other messages wait as bots that OnUpdate ticks, that OnPaused holds
        // and that OnHidden deletes.
        if (message.delay == 0.0f)
            SendCommand(message.command);
        else
            messageBots.objects.push_back(new gcBot_Message(message.command, message.delay));
    }
}

void gcWindow_TutorialStep::SendEndMessages() {
    // A level that is gone takes no more commands.
    const gcGame* game = gcTheGame();
    if (game == nullptr || !game->Gameplay().running) return;
    // Delays are ignored: OnHidden deletes waiting messages, so a timed one could be lost.
    for (const Message& message : endMessages) SendCommand(message.command);
}

void gcWindow_TutorialStep::SendMessages() {
    // Replays leaving and entering the step, dropping start messages still waiting so they do not
    // arrive twice. remainingElements is untouched: cells already opened stay counted.
    messageBots.DeleteAll();
    SendEndMessages();
    SendStartMessages();
}

// --- Events ---

void gcWindow_TutorialStep::OnOpenAllRight(void* self, const std::vector<gcElement*>* cells) {
    auto* step = static_cast<gcWindow_TutorialStep*>(self);
    if (!step->m_active) return;
    // The hint's opening is not the player's move, so the first right opening after a hint began
    // is let pass. The flag is static: it still holds if another step is active by then.
    if (s_hintOpening) {
        s_hintOpening = false;
        return;
    }
    // Such a step lets right moves stand; a step waiting for anything else, say use_hint, has even
    // a right move taken back below.
    if (step->MatchAction("level_did_complete")) return;
    if (!step->actions.empty()) {
        step->OnWrongMove();
        return;
    }
    // An empty cell list in the file is a slip of the content, not a step that any move ends.
    if (!step->hasElements || step->elements.empty() || cells == nullptr) return;
    // Several moves may share the work: of (2,3) and (4,3), opening (2,3) leaves one, and opening
    // (4,3) later ends the step. Cells not listed are ignored.
    for (const gcElement* cell : *cells) {
        const auto found = std::find_if(step->remainingElements.begin(), step->remainingElements.end(),
                                        [cell](const KES::KS_POINT& p) { return p.x == cell->column && p.y == cell->row; });
        if (found != step->remainingElements.end()) step->remainingElements.erase(found);
    }
    if (step->remainingElements.empty()) step->Advance();
}

void gcWindow_TutorialStep::OnOpenSomeWrong(void* self, const std::vector<gcElement*>*) {
    auto* step = static_cast<gcWindow_TutorialStep*>(self);
    // A step with no finish rules, such as one left by its button alone, does not answer wrong
    // moves.
    if (!step->m_active || (!step->hasElements && step->actions.empty())) return;
    step->OnWrongMove();
}

void gcWindow_TutorialStep::OnSelectionReset(void* self) {
    // The names passed to OnAction, here and below, must match the values of the finish actions in
    // the step's file letter for letter.
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("use_reset");
}

void gcWindow_TutorialStep::OnHintStarted(void* self) {
    // Only an active step sets the flag, as only an active step's OnOpenAllRight clears it.
    if (static_cast<gcWindow_TutorialStep*>(self)->m_active) s_hintOpening = true;
}

void gcWindow_TutorialStep::OnHintUsed(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("use_hint");
}

void gcWindow_TutorialStep::OnShopOpening(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("use_store");
}

void gcWindow_TutorialStep::OnShopClosed(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("close_store");
}

void gcWindow_TutorialStep::OnItemBought(void* self, std::string item) {
    // Buying an item named hammer ends a step whose action is buy::hammer.
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("buy::" + item);
}

void gcWindow_TutorialStep::OnPaused(void* self) {
    // Holds only the timed messages; the step goes on taking events.
    static_cast<gcWindow_TutorialStep*>(self)->messageBots.paused = true;
}

void gcWindow_TutorialStep::OnResumed(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->messageBots.paused = false;
}

void gcWindow_TutorialStep::OnLevelCompleted(void* self) {
    static_cast<gcWindow_TutorialStep*>(self)->OnAction("level_did_complete");
}
