#pragma once
// The five controls beside the board: the tool switch, the hint button with its count, the pause
// button, the reset-selection button and the store button that takes the hint button's place when
// no hints are left. Each reads its own gameplay document; the manager fans loading, frames, input,
// commands and texture handling out to them in key order.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/events.h"
#include "engine/core/scheduler.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_builder.h"

class gcGameplayHost;

enum GEControl : int {
    CONTROL_CHECK_MODE = 0,
    CONTROL_HINT = 1,
    CONTROL_PAUSE = 2,
    CONTROL_STORE = 3,
    CONTROL_RESET_SELECTION = 4,
};

class gcControl_Delegate {
public:
    virtual ~gcControl_Delegate() = default;
    virtual void OnControl(GEControl control) = 0;
};

// Input operations return CONTROL_CONSUMED when they took the input, 0 otherwise.
constexpr int CONTROL_CONSUMED = -109;

using Tokens = std::deque<std::string>;

class gcControl_Base : public KES::gListener {
public:
    std::string name;
    bool blocked = false;
    KES::KS_TRANSFORM3_AUTO transform;
    std::unique_ptr<KES::G_SPRITE> background;
    bool shown = false;
    bool visible = true;
    std::vector<gcControl_Delegate*> delegates;

    // Registers for the level start with the dispatcher (when given): Reset, then unblocked.
    gcControl_Base(std::string controlName, KES::gDispatcher* dispatcher, gcGameplayHost* host);
    virtual ~gcControl_Base();
    gcControl_Base(const gcControl_Base&) = delete;
    gcControl_Base& operator=(const gcControl_Base&) = delete;

    // The document element of the control's gameplay document.
    virtual bool Load(const pugi::xml_node& element) = 0;
    virtual void SetBlocked(bool value) { blocked = value; }
    virtual void Draw();
    virtual int Update() { return 0; }
    virtual int OnMouseMove() { return 0; }
    virtual int OnMouseUp(int button) {
        (void)button;
        return 0;
    }
    virtual int OnMouseDown(int button) {
        (void)button;
        return 0;
    }
    virtual void Layout();
    virtual void Show();
    virtual void Hide();
    virtual void OnMessage(const Tokens& tokens);
    virtual void PostMessage(const std::string& text);
    virtual void Reset() {}

    void AddDelegate(gcControl_Delegate* delegate);
    void NotifyDelegates(GEControl control);

protected:
    // "background" and "TRANSFORM" of the element.
    void LoadCommon(const pugi::xml_node& element);

    KES::gDispatcher* m_dispatcher;
    gcGameplayHost* m_host;

private:
    static void OnLevelStarted(void* self);
};

class gcControl_CheckMode : public gcControl_Base {
public:
    bool loaded = false;
    bool treeShown = false;
    KES::KC_GUI gui;
    KES::KC_GUI_CHECKBOX_INTERFACE* checkBox = nullptr;  // borrowed from the tree; set = square tool

    gcControl_CheckMode(KES::gDispatcher* dispatcher, gcGameplayHost* host);

    bool Load(const pugi::xml_node& element) override;
    int Update() override;
    void Draw() override;
    void Show() override;
    void Hide() override;
    int OnMouseDown(int button) override;
    void OnMessage(const Tokens& tokens) override;
    void PostMessage(const std::string&) override {}
    void Reset() override { SetMode(true, true); }

    void SetMode(bool squareTool, bool immediate);
    bool IsSquareTool() const { return checkBox == nullptr || checkBox->IsChecked(); }
};

class gcControl_ButtonHint : public gcControl_Base {
public:
    std::function<void()> hintCallback;  // the owner's: a hint was taken
    KES::KS_CALLBACK slideOutDone;
    int count = 0;
    float speed = 1.0f;
    float delay = 2.0f;  // read, not used
    int sheetRows = 1;   // rows of five counts each in the button's sheet
    int capCell = -1;    // the cell shown for this count and any larger one; -1: none
    float shownX = 0.0f, shownY = 0.0f;
    float hiddenX = 0.0f, hiddenY = 0.0f;
    KES::G_SPRITE button;
    KES::G_ANIMATION hint;
    KES::KC_BASE_MANAGER actions;

    gcControl_ButtonHint(KES::gDispatcher* dispatcher, gcGameplayHost* host);
    // Moves and fades still running belong to this control.
    ~gcControl_ButtonHint() override { actions.DeleteAll(); }

    bool Load(const pugi::xml_node& element) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    int Update() override;
    int OnMouseDown(int button) override;

    void SetCount(int n);
    void SlideIn();
    void SlideOut(bool notify);

private:
    // The count's cell of the five-column sheet; rows hold the counts 5 apart.
    void ShowCountCell();
    static int OnSlideOutDone(void* self);
};

class gcControl_ButtonPause : public gcControl_Base {
public:
    std::unique_ptr<KES::KC_GUI_BUTTON5> widget;

    gcControl_ButtonPause(KES::gDispatcher* dispatcher, gcGameplayHost* host);

    bool Load(const pugi::xml_node& element) override;
    void Draw() override;
    int Update() override;
    int OnMouseMove() override;
    int OnMouseDown(int button) override;
    int OnMouseUp(int button) override;
    void Show() override;
    void Hide() override;
};

class gcControl_ButtonResetSelection : public gcControl_Base {
public:
    bool enabled = true;
    bool active = false;
    bool focus = false;
    KES::G_ANIMATION sprite;
    float time = 0.0f;
    KES::KS_COLOR32 beginColor{0xFFFFFFFF};
    KES::KS_COLOR32 midColor{0xFFFFFFFF};
    KES::KS_COLOR32 endColor{0xFFFFFFFF};
    KES::KC_BASE_MANAGER actions;

    gcControl_ButtonResetSelection(KES::gDispatcher* dispatcher, gcGameplayHost* host);
    // Moves and fades still running belong to this control.
    ~gcControl_ButtonResetSelection() override { actions.DeleteAll(); }

    bool Load(const pugi::xml_node& element) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    int Update() override;
    int OnMouseMove() override;
    int OnMouseUp(int button) override;
    void OnMessage(const Tokens& tokens) override;
    void PostMessage(const std::string&) override {}
    // Back to inactive without telling anyone: a new level has no selection.
    void Reset() override;

    void Activate();
    void SetFocus(bool value);
    void DoReset();
    // The feedback window's close callback.
    void CloseFeedback();

private:
    void FadeTo(KES::KS_COLOR32 color);
    bool PointerOverSprite() const;
    static void OnSelectionStarted(void* self);
    static void OnSelectionReset(void* self);
};

class gcControl_ButtonStore : public gcControl_Base {
public:
    int count = 0;
    float speed = 1.0f;
    float delay = 2.0f;  // read, not used
    float shownX = 0.0f, shownY = 0.0f;
    float hiddenX = 0.0f, hiddenY = 0.0f;
    std::unique_ptr<KES::KC_GUI_BUTTON5> widget;
    KES::KC_BASE_MANAGER actions;

    gcControl_ButtonStore(KES::gDispatcher* dispatcher, gcGameplayHost* host);
    // Moves and fades still running belong to this control.
    ~gcControl_ButtonStore() override { actions.DeleteAll(); }

    bool Load(const pugi::xml_node& element) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    int Update() override;
    int OnMouseMove() override;
    int OnMouseDown(int button) override;
    int OnMouseUp(int button) override;

    void SlideIn();
    void SlideOut();
};

class gcControl_Manager {
public:
    // The gameplay document of a key ("check_mode", "hint_button", ...): its document element is
    // given to the control; the loader itself deals with a missing or broken document.
    using DocumentLoader = std::function<bool(const std::string& key, pugi::xml_document& document)>;

    std::map<GEControl, std::unique_ptr<gcControl_Base>> controls;

    gcControl_Manager(KES::gDispatcher* dispatcher, gcGameplayHost* host, std::function<void()> hintCallback);

    bool LoadAll(const DocumentLoader& loader);
    int Update();
    int OnMouseDown(int button);
    int OnMouseUp(int button);
    void OnMouseMove();
    void OnMessage(const Tokens& tokens);
    void ShowAll();
    void HideAll();
    void DrawAll();
    bool IsSquareTool() const;
    // With atOnce the hint and store buttons stand where their slides end at once: a paused level
    // does not tick its controls.
    void SetHintCount(int n, bool atOnce = false);
    void AddDelegate(gcControl_Delegate* delegate);

    gcControl_CheckMode& CheckMode() const;
    gcControl_ButtonHint& Hint() const;
    gcControl_ButtonPause& Pause() const;
    gcControl_ButtonStore& Store() const;
    gcControl_ButtonResetSelection& ResetSelection() const;

    // The document key of each control.
    static const char* DocumentKey(GEControl control);
};
