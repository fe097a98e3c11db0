// The profile, options, help and credits windows driven through pushed SDL input on the real game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/string_utils.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/line_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/shell/game.h"
#include "game/shell/window_help.h"
#include "game/shell/window_players.h"
#include "game/shell/window_title.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

class Profiles : public ShellFixture {
protected:
    static constexpr int kWait = 240;  // frames; every window here shows within a fraction of that

    bool Shows(const std::string& name) { return WaitForWindow(name, kWait); }
    bool Goes(const std::string& name) { return WaitForWindowGone(name, kWait); }

    // The title, once the fade that brought it has gone.
    bool ToTitle() { return StartToTitle() && Goes("Fade_Transition") && IsShown("Title"); }

    // A click as a player makes it: the pointer rests on the widget a moment before the press (a
    // button that lost its hover to a neighbour picks the pointer up at its next hover check).
    bool Press(const std::string& window, int id) {
        const auto rect = WidgetRect(window, id);
        if (!rect) return false;
        PointAndClick(rect->CenterX(), rect->CenterY());
        return true;
    }
    void PointAndClick(int x, int y) {
        MoveMouse(x, y);
        RunFrames(8);
        PressMouse();
        ReleaseMouse();
    }

    KCPlayerManager& Manager() const { return Data()->players; }

    std::vector<std::wstring> Names() const { return Manager().GetPlayerNames(); }

    std::wstring CurrentName() const {
        const KCPlayer* player = Manager().GetCurrentPlayer();
        return player ? player->name : L"";
    }

    KES::KC_GUI_LISTBOX* List() const {
        return dynamic_cast<KES::KC_GUI_LISTBOX*>(Widget("Players", gcWindow_Players::ID_LIST));
    }

    KCWindow_Editbox* EditBox() const { return dynamic_cast<KCWindow_Editbox*>(Window("Players_EditBox")); }

    // A point on the greeting's "change player" line, found from the window's own hit test.
    bool ClickProfileLink() {
        auto* top = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
        if (top == nullptr) return false;
        for (int y = 0; y < 400; y += 2)
            for (int x = 0; x < 1024; x += 4)
                if (top->IsOverLink(x, y)) {
                    PointAndClick(x, y);
                    return true;
                }
        return false;
    }

    // Replaces the name box's text by typing, then releases the mouse over the box so the window
    // checks the name, as a player's click into the box does.
    void TypeName(const std::string& utf8) {
        KCWindow_Editbox* edit = EditBox();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->textBox, nullptr);
        for (std::size_t n = edit->GetText().size(); n > 0; --n) PressKey(SDLK_BACKSPACE);
        TypeText(utf8);
        const KES::KS_TRANSFORM3 box = edit->textBox->transform->GetWorld();
        PointAndClick(static_cast<int>(box.position.x), static_cast<int>(box.position.y));
    }

    // From a title without profiles: Options asks for the first name.
    void CreateFirstProfile(const std::string& name) {
        ASSERT_TRUE(Press("Title", 2));
        ASSERT_TRUE(Shows("Players_EditBox"));
        TypeName(name);
        ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));
        ASSERT_TRUE(Shows("Options"));
        ASSERT_TRUE(Press("Options", 4));
        ASSERT_TRUE(Goes("Options"));
    }

    void OpenPlayers() {
        ASSERT_TRUE(ClickProfileLink());
        ASSERT_TRUE(Shows("Players"));
    }

    void NewProfile(const std::string& name) {
        ASSERT_TRUE(Press("Players", gcWindow_Players::ID_NEW));
        ASSERT_TRUE(Shows("Players_EditBox"));
        TypeName(name);
        ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));
        ASSERT_TRUE(Goes("Players_EditBox"));
    }

    // Clicks the list row that shows the name.
    void ClickRow(const std::wstring& name) {
        KES::KC_GUI_LISTBOX* list = List();
        ASSERT_NE(list, nullptr);
        int row = -1;
        for (std::size_t i = 0; i < list->items.size(); ++i)
            if (list->items[i] == name) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        const auto rect = WidgetRect("Players", gcWindow_Players::ID_LIST);
        ASSERT_TRUE(rect);
        const float top = rect->y + rect->height / 2.0f - 120.0f;  // the panel is 240 high
        PointAndClick(rect->CenterX(), static_cast<int>(top + list->rowHeight * (row + 0.5f)));
    }
};

TEST_F(Profiles, ScreensOfEveryWindow) {
    ASSERT_TRUE(ToTitle());
    OpenPlayers();
    NewProfile("Борис");
    Screenshot("40-players");
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_NEW));
    ASSERT_TRUE(Shows("Players_EditBox"));
    Screenshot("41-players-new");
    TypeName("Anna");
    Screenshot("42-players-name-taken");
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_CANCEL));
    ASSERT_TRUE(Goes("Players_EditBox"));
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    Screenshot("43-players-delete");
    ASSERT_TRUE(Press("Players_Confirm_Del", 5));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_SELECT));
    ASSERT_TRUE(Goes("Players"));

    ASSERT_TRUE(Press("Title", 2));
    ASSERT_TRUE(Shows("Options"));
    Screenshot("44-options");
    ASSERT_TRUE(Press("Options", 6));
    ASSERT_TRUE(Shows("Credits"));
    Screenshot("45-credits");
    Click(100, 100);
    ASSERT_TRUE(Goes("Credits"));
    ASSERT_TRUE(Press("Options", 5));
    ASSERT_TRUE(Shows("Help"));
    Screenshot("46-help");
    ASSERT_TRUE(Press("Help", 3));
    ASSERT_TRUE(Shows("Help_Solving"));
    Screenshot("47-help-solving");
    ASSERT_TRUE(Press("Help_Solving", 4));
    ASSERT_TRUE(Shows("Help_Gameplay"));
    Screenshot("48-help-gameplay");
    ASSERT_TRUE(Press("Help_Gameplay", 5));
    ASSERT_TRUE(Shows("Help_TipsTricks"));
    Screenshot("49-help-tips");
}

}  // namespace
