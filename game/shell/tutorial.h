#pragma once
// The tutorial: each level of a tutorial pack is played with a sequence of step windows over the
// board. A step shows a hint, sends its command strings, and waits for the player to open certain
// cells, use a control, buy something, win the level or press its button; a wrong move is taken
// back and answered with a blinking error image. The manager knows each level's steps and shows
// them one at a time.
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/color.h"
#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/property_map.h"
#include "engine/core/scheduler.h"
#include "engine/gui/window.h"

class KCPackStore;
class KCWindowManager;
class gcElement;

namespace KES {
class KC_GUI_IMAGE;
}

class gcTutorialManager {
public:
    static gcTutorialManager& Instance();

    // Loads the step windows of every level of every tutorial pack (the files this edition's
    // postfix selects) into the window manager and records their names per level. A file that
    // does not load as a step window is left out. Always true.
    bool Build(KCPackStore& packs, KCWindowManager& windows, const std::string& postfix);

    // The ids of this edition: an id without '_' belongs to every edition; otherwise the part from
    // its first '_' to its first '.' after it (or to the end) must equal the postfix.
    static std::vector<std::string> SelectStepNames(const std::vector<std::string>& ids,
                                                    const std::string& postfix);

    // Shows step `index` of the level (full name). Past the last step, or for a level without
    // steps, the current step is hidden and nothing is shown. The current step shown again
    // restarts its messages.
    void ShowStep(const std::string& level, unsigned index);
    void ShowNextStep() { ShowStep(m_level, m_index + 1); }
    void ShowFirstStep() { ShowStep(m_level, 0); }
    // The level closed: the current step goes at once without sending its end messages to a board
    // that is gone, and the current level is forgotten.
    void CloseLevel();
    // The tutorial ended in the first ordinary level: the step goes at once.
    void Finish();

    KCWindow* CurrentStep() const { return m_current; }
    const std::string& CurrentLevel() const { return m_level; }
    unsigned CurrentIndex() const { return m_index; }
    // Step names per level full name.
    const std::map<std::string, std::vector<std::string>>& Steps() const { return m_steps; }

    // Forgets everything (a new start-up, or a test).
    void Reset();

private:
    gcTutorialManager() = default;
    void HideCurrent(bool sendEndMessages);

    KCWindowManager* m_windows = nullptr;
    KCWindow* m_current = nullptr;
    std::map<std::string, std::vector<std::string>> m_steps;
    std::string m_level;
    unsigned m_index = 0;
};

// One step window ("TWindow_TutorialStep").
class gcWindow_TutorialStep : public KCWindow, public KES::gListener {
public:
    struct Message {
        std::string command;
        float delay = 0.0f;
    };

    KCPropertyMap settings;
    KES::KC_BASE_MANAGER messageBots;
    std::vector<Message> startMessages;
    std::vector<Message> endMessages;
    bool hasElements = false;
    std::vector<KES::KS_POINT> elements;
    std::vector<KES::KS_POINT> remainingElements;
    std::vector<std::string> actions;
    KES::KC_GUI_IMAGE* errorImage = nullptr;
    float errorTime = 0.0f;
    KES::KS_COLORf errorColorStart;
    KES::KS_COLORf errorColorEnd;

    gcWindow_TutorialStep();
    ~gcWindow_TutorialStep() override;

    static KCWindow* Create();

    void OnLoad(pugi::xml_node node) override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void OnHidden() override;
    void OnUpdate() override;
    void OnClick(int id) override;

    void LoadFinish(pugi::xml_node finish);
    bool MatchAction(const std::string& action) const;
    void OnWrongMove();
    // Drops the delayed messages, sends the end messages, then the start messages again.
    void SendMessages();
    void StartGame();

    // Hides the step at once without its end messages (the level is gone).
    void HideSilently();

    // Whether the last wrong move is still waiting to be taken back.
    bool UndoPending() const { return m_undoPending; }

private:
    static void OnOpenAllRight(void* self, const std::vector<gcElement*>* cells);
    static void OnOpenSomeWrong(void* self, const std::vector<gcElement*>* cells);
    static void OnSelectionReset(void* self);
    static void OnHintStarted(void* self);
    static void OnHintUsed(void* self);
    static void OnShopOpening(void* self);
    static void OnShopClosed(void* self);
    static void OnItemBought(void* self, std::string item);
    static void OnPaused(void* self);
    static void OnResumed(void* self);
    static void OnLevelCompleted(void* self);
    static void OnFadeCovered(void* self);
    static void SetErrorColor(void* image, const KES::KS_COLORf* color);
    static void OnBlinkHalf(void* self);

    void OnAction(const std::string& action);
    void SendStartMessages();
    void SendEndMessages();
    void Advance();

    bool m_onDispatcher = false;
    bool m_active = false;  // shown and not on its way out
    // The hint opens its cell after it has been reported as used, when the next step may already
    // be up: that open is the hint's, not a move of the player's.
    static bool s_hintOpening;
    bool m_undoPending = false;
    bool m_silentHide = false;
};
