// What the level screen asks of the game object, and the panel around its board.
#include <pugixml.hpp>

#include "engine/gui/confirm_window.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/repository.h"
#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/game_links.h"
#include "game/shell/window_helpers.h"

namespace {

// A confirmation the level rules show after the level has ended: it waits two seconds.
constexpr float kRulesConfirmDelay = 2.0f;

}  // namespace

// --- The panel ---

gcGamePanel::gcGamePanel(gsProcess_Settings* settings, KES::gDispatcher* dispatcher,
                         const KCFontLibrary* fonts)
    : ambient(settings, dispatcher, fonts) {}

// The counter is zeroed before the ambient settings are read, so money counted for a former level
// is gone even when the load fails. The result is the ambient's own.
bool gcGamePanel::Load() {
    ambient.counterValue = 0;
    return ambient.Load(gcApplication::Instance().GameplaySettings().GetConst("ambient").GetString());
}

void gcGamePanel::SetErrorsAllowed(int errors) {
    ambient.errors.allowedErrors = errors;
}

void gcGamePanel::ResetErrorDisplay() {
    ambient.errors.Clear();
}

// Only the panel's counter grows here; the profile's money statistic is not touched.
void gcGamePanel::AddMoney(int money) {
    ambient.counterValue += money;
}

// The ambient takes a vector, so the tokens are copied and the caller's deque stays as it was.
void gcGamePanel::OnMessage(std::deque<std::string>& tokens) {
    ambient.OnMessage(std::vector<std::string>(tokens.begin(), tokens.end()));
}

// --- The level screen's requests ---

KCPackStore* gcGame::PackStore() {
    return &m_data->packs;
}

int gcGame::EditionInt(const std::string& key) {
    return gcApplication::Instance().Edition().GetConst(key).GetInt();
}

// Copies the shared resource into the caller's document, so the resource can be released at once
// and the caller may change its copy freely. An empty path or a resource that cannot be acquired
// gives false and leaves the document as it was.
bool gcGame::LoadLevelDocument(const std::string& path, pugi::xml_document& document) {
    pugi::xml_document* resource = path.empty() ? nullptr : KES::AcquireXmlResource(path);
    if (resource == nullptr) return false;
    document.reset(*resource);
    KES::ReleaseXmlResource(resource);
    // A document without a root element counts as a failure too, although the caller's document
    // has been replaced by then.
    return static_cast<bool>(document.document_element());
}

void gcGame::PlaySound(const std::string& name) {
    m_data->sounds.Play(name);
}

// Zero stands for a missing group, an unknown name and an entry without a loaded sound alike, so a
// caller that waits for the sound does not wait at all.
float gcGame::SoundLength(const std::string& name) {
    KES::cSoundGroup* sounds = m_data->sounds.GetGroup("sounds");
    KES::cSoundGroup::SND_INFO* entry = sounds ? sounds->Find(name) : nullptr;
    return entry && entry->sound ? static_cast<float>(entry->sound->TotalTime()) : 0.0f;
}

void gcGame::LowerMusic(bool lowered) {
    gcApplication::Instance().SetMusicCeiling(lowered ? WIN_MUSIC_VOLUME : gcApplication::kNoMusicCeiling);
}

// False when the window is missing or is not a finish window; nothing has been filled in then.
bool gcGame::SetupFinishWindow(bool tutorial, const gsGameplay_Result& result) {
    KCWindow* window = Windows().FindWindow(tutorial ? "Tutorial_Finish" : "GP_Finish");
    return window && gcSetupFinishWindow(window, result);
}

void gcGame::QueueFinishWindow(bool tutorial) {
    Windows().QueueWindow(tutorial ? "Tutorial_Finish" : "GP_Finish");
}

// On false neither closure will run, so the caller has to carry on without an answer. The shown
// closure and the delay are set before the window is asked for, so they are in place when it
// appears.
bool gcGame::ShowSecondChance(Closure<void(int)> answer, Closure<void()> shown) {
    auto* window = dynamic_cast<KCWindow_Confirm*>(Windows().FindWindow("Confirm_SecondChance"));
    if (!window) return false;
    window->shownClosure = shown;
    window->showDelay = kRulesConfirmDelay;
    Windows().ShowConfirmChoice("Confirm_SecondChance", answer.object, answer.function);
    return true;
}

// Unlike the second chance, a missing window is not reported: the call returns and neither answer
// nor shown runs.
void gcGame::ShowConfirm(const std::string& name, Closure<void(bool)> answer, Closure<void()> shown) {
    auto* window = dynamic_cast<KCWindow_Confirm*>(Windows().FindWindow(name));
    if (!window) return;
    window->shownClosure = shown;
    window->showDelay = kRulesConfirmDelay;
    Windows().ShowConfirm(name, answer.object, answer.function);
}

void gcGame::ShowFade(Closure<void()> shown) {
    KCWindow* fade = Windows().FindWindow("Fade_Transition");
    if (!fade) {
        // Nothing covers the screen: the step behind the fade runs at once.
        shown();
        return;
    }
    fade->shownClosure = shown;
    Windows().ShowWindow("Fade_Transition", false);
}

// The hook is the CloseHook that ShowWindow bound to the window's click closure.
void gcGame::OnWindowClicked(void* hook, int /*id*/) {
    const auto* closeHook = static_cast<const CloseHook*>(hook);
    if (closeHook->function) closeHook->function();
}

// The window keeps a bare pointer to the hook, so m_closeHooks owns one for each window name.
// Showing the same window again reuses that hook and replaces its function, which keeps the
// pointer valid. Without onClose, the window's click closure stays as it is.
void gcGame::ShowWindow(const std::string& name, std::function<void()> onClose) {
    KCWindow* window = Windows().FindWindow(name);
    if (!window) return;
    if (onClose) {
        // A click on the window closes it through the caller, who may have its own clean-up.
        std::unique_ptr<CloseHook>& hook = m_closeHooks[name];
        if (!hook) hook = std::make_unique<CloseHook>();
        hook->function = std::move(onClose);
        window->onClickClosure = Closure<void(int)>(hook.get(), &gcGame::OnWindowClicked);
    }
    Windows().ShowWindow(name, false);
}

void gcGame::HideWindow(const std::string& name) {
    Windows().HideWindow(name, false);
}

// The tip is shown first and then set to leave by itself; onClose still answers a click.
void gcGame::ShowTip(const std::string& name, std::function<void()> onClose) {
    ShowWindow(name, std::move(onClose));
    if (KCWindow* tip = Windows().FindWindow(name)) gcLeaveOnItsOwn(*tip);
}

void gcGame::ShowFirstTutorialStep() {
    gcShowFirstTutorialStep();
}

void gcGame::ShowNextTutorialStep() {
    gcShowNextTutorialStep();
}

void gcGame::CloseTutorialStep() {
    gcCloseTutorialStep();
}
