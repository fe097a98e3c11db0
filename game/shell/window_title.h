#pragma once
// The title screen: the window with Play, Options and Exit, and the banner above it that greets the
// current profile by name and offers a line to change the profile. Without a profile, Play, Options
// and the line first ask for the name of a new one.
#include <string>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/graphics/font.h"
#include "engine/gui/window.h"

class gcWindow_Title : public KCWindow {
public:
    enum : int { ID_PLAY = 1, ID_OPTIONS = 2, ID_EXIT = 3 };
    static constexpr std::uint32_t kMaxNameLength = 20;

    // What follows the creation of a first profile.
    enum class Continuation { Play, Options, Players };

    static KCWindow* Create();

    // The new-profile edit box with the default name; its OK creates the profile, makes it current,
    // saves and goes on. False when there is no edit box.
    bool AskNewProfile(Continuation next);
    void Continue(Continuation next);

    void OnShowBegin() override;
    void OnHideBegin() override;
    void OnClick(int id) override;

private:
    Continuation m_next = Continuation::Play;

    static bool ValidateName(void* self, std::wstring name);
    static void OnNameAnswer(void* self, bool ok, std::wstring name);
    static void OnPlayCovered(void* self);
    static void OnExitAnswer(void* self, bool yes);
};

class gcWindow_TitleTop : public KCWindow {
public:
    enum : int { ID_ANCHOR = 1, ID_LINK = 2 };

    KCFontStyle mediumStyle;
    KCFontStyle bigStyle;
    KES::KS_COLOR32 highlightColor{0xFFFFFFFFu};
    KES::KS_COLOR32 normalColor{0xFFFFFFFFu};
    KES::KS_VECTOR2 shift;
    KES::KS_TRANSFORM3* anchor = nullptr;
    std::wstring greeting;
    std::wstring playerName;
    std::wstring linkText;
    KES::KS_COLOR32 linkColor{0xFFFFFFFFu};
    float linkHalfWidth = 0.0f;
    float linkHalfHeight = 0.0f;
    // The greeting's widest line ("text_max_width"); a longer name is cut to fit. 0: no limit.
    int textMaxWidth = 0;

    static KCWindow* Create();

    // Whether a pointer position lies on the link line.
    bool IsOverLink(int x, int y) const;
    bool LinkHighlighted() const { return linkColor.ToU32() == highlightColor.ToU32(); }

    void Draw() override;
    KES::KS_GUI_EVENT* OnMouseUp(int button) override;
    KES::KS_GUI_EVENT* OnMouseMove() override;
    void OnLoadGui(pugi::xml_node node) override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnFocusLost() override;
    void OnRefresh() override;
    void OnOpen() override;
    void OnClick(int id) override;

private:
    // The greeting's anchor point: the anchor widget's world position plus the shift.
    KES::KS_VECTOR2 TextOrigin() const;
};
