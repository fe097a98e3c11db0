#pragma once
// The base of every screen and dialog: loaded from a window file, opened (resources held) and
// closed independently of being shown and hidden (its show and hide animations), with a widget
// tree, an optional coloured background, decorative bots restarted at each show, click sounds per
// widget and a settings hook for derived windows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/core/scheduler.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/gui_object.h"

class KCWindowManager;

namespace KES {
class G_SPRITE;

// Waits, then copies a stored screen-relative transform into its target (every field, the parent
// and both fractions) and calls its completion callback.
template <class Transform>
class KT_BOT_SLEEP : public KC_BASE {
public:
    KT_BOT_SLEEP(Transform* target, const Transform& stored, float delay) : m_target(target), m_delay(delay) {
        m_stored = stored;  // assigned: the screen-relative transform declares only its assignment
        name = "bot_sleep_template";
        orderKey = 3.4e38f;
    }

    int HandleMessage(int code, float, float, float, void* data) override;

private:
    Transform* m_target;
    Transform m_stored;
    float m_delay;
    KS_CALLBACK m_callback;
    bool m_hasCallback = false;
};

extern template class KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>;
}  // namespace KES

enum KEShowType : int {
    SH_MOMENTAL = 0,
    SH_FADE = 1,
    SH_MOVE_UP = 2,
    SH_MOVE_DOWN = 3,
    SH_MOVE_LEFT = 4,
    SH_MOVE_RIGHT = 5,
    SH_OTHER = 6,  // unknown text: seen in place at once, busy for the show time
};

enum KEPosType : int {
    POS_MIDDLE_SCREEN = 0,
    POS_IN_PIX = 1,
    POS_FRACTIONS = 2,
};

KEShowType ParseShowType(const char* text);
KEPosType ParsePosType(const char* text);

// What a key press did to a window: stopped (the window is animating and keeps the key from the
// windows below) and the event its widgets reported.
struct KS_WINDOW_KEY_RESULT {
    bool busy = false;
    KES::KS_GUI_EVENT* event = nullptr;

    bool Taken() const { return busy || event != nullptr; }
};

class KCWindow {
public:
    KCWindowManager* manager = nullptr;
    KES::KC_GUI* gui;
    KES::KS_GUI_EVENT* lastEvent = nullptr;
    KES::G_SPRITE* background = nullptr;
    std::string _name = "gWidnow";
    KES::KS_TRANSFORM3_AUTO* liveTransform;
    KES::KS_TRANSFORM3_AUTO openStart;
    KES::KS_TRANSFORM3_AUTO onScreen;
    KES::KS_TRANSFORM3_AUTO closeEnd;
    KES::KC_BASE_MANAGER showBots;
    KES::KC_BASE_MANAGER children;
    KEShowType openType = SH_MOVE_DOWN;
    KEShowType closeType = SH_MOVE_DOWN;
    KEPosType posType = POS_MIDDLE_SCREEN;
    bool hidden = false;
    bool modal = false;
    bool shown = false;
    bool opened = false;
    bool busy = false;
    bool closePending = false;
    unsigned layer = 0;
    float showTime = 0.5f;
    float hideTime = 0.5f;
    float showDelay = 0.0f;
    float hideDelay = 0.0f;
    KES::KS_COLOR32 backgroundStart{0xFFFFFFFFu};
    KES::KS_COLOR32 backgroundEnd{0xFFFFFFFFu};
    std::vector<KCPropertyMap> botDescriptions;
    KES::KC_BASE_MANAGER animations;
    KES::KS_CALLBACK hideCompletion;
    KES::KS_CALLBACK showCompletion;
    std::map<int, std::string> clickSounds;
    float secondTimer = 0.0f;

    Closure<void(int)> onClickClosure;
    Closure<void()> showBeginClosure;
    Closure<void()> showStartedClosure;
    Closure<void()> shownClosure;
    Closure<void()> hideBeginClosure;
    Closure<void()> hideStartedClosure;
    Closure<void()> hiddenClosure;
    Closure<void()> focusLostClosure;
    Closure<void()> focusGainedClosure;
    Closure<void(std::string)> clickSoundClosure;

    // A hiding window asked to show again; the manager shows it once the hide has ended.
    bool reshowPending = false;

    KCWindow();
    KCWindow(const KCWindow&) = delete;
    KCWindow& operator=(const KCWindow&) = delete;
    virtual ~KCWindow();

    virtual void Draw();
    virtual KS_WINDOW_KEY_RESULT OnKeyDown(int key);
    virtual KES::KS_GUI_EVENT* OnMouseUp(int button);
    virtual KES::KS_GUI_EVENT* OnMouseMove();
    // A pointer move that a window above took (or that a modal one kept from this one): the
    // widgets and lists the pointer left get their leaves, nothing else.
    virtual void OnMoveElsewhere();

    virtual void OnLoad(pugi::xml_node) {}
    virtual void OnLoadGui(pugi::xml_node) {}
    virtual void OnLoadSettings(pugi::xml_node) {}
    virtual void OnShowBegin() {}
    virtual void OnShowStarted() {}
    virtual void OnShown() {}
    virtual void OnHideBegin() {}
    virtual void OnHideStarted() {}
    virtual void OnHidden() {}
    virtual void OnFocusLost() {}
    virtual void OnFocusGained() {}
    virtual void OnRefresh() {}
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnDraw() {}
    virtual void OnUpdate() {}
    virtual void OnSecond() {}
    virtual void OnClick(int id) = 0;
    // 0 once the window has finished hiding, otherwise 2.
    virtual int Update();

    void Load(pugi::xml_node node);
    void SetupPositions();
    void Show(bool immediate);
    void Hide(bool immediate);
    void Open();
    void Close(bool force);
    std::string GetClickSound(int id) const;
    void RunBots();

    // Shown and animating its hide.
    bool IsHiding() const { return shown && busy && m_hiding; }

    // Hides the window (not immediately) when it is in its manager's open list.
    void HideIfOpen();

    static int OnShowFinished(void* window);
    static int OnHideFinished(void* window);

private:
    void SetLiveFromFractions(const KES::KS_TRANSFORM3_AUTO& source);
    void ColorBackground(std::uint32_t argb);
    void StartBackgroundTween(std::uint32_t from, std::uint32_t to, float delay, float time);

    bool m_hiding = false;
};
