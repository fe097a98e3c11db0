// The profile, options, help and credits windows driven through pushed SDL input on the real game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/slider.h"
#include "engine/platform/sound_bank.h"
#include "engine/platform/window.h"
#include "game/data/pack.h"
#include "game/shell/window_options.h"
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
        const KES::KC_GUI_OBJECT* widget = Widget(window, id);
        if (widget == nullptr) return false;
        const KES::KS_VECTOR3 centre = widget->transform->GetWorld().position;  // widgets sit centred
        PointAndClick(static_cast<int>(centre.x), static_cast<int>(centre.y));
        return true;
    }
    void PointAndClick(int x, int y) {
        MoveMouse(x - 3, y - 3);
        MoveMouse(x, y);
        RunFrames(8);
        PressMouse();
        ReleaseMouse();
    }

    // The pager's arrows are not tree widgets: they are found through the pager.
    bool PressArrow(const std::string& window, bool next) {
        auto* pager = dynamic_cast<KES::KCGUI_PageNumber*>(Widget(window, 20));
        KES::KC_GUI_BUTTON5* arrow =
            pager ? (next ? pager->state->nextButton : pager->state->previousButton) : nullptr;
        if (arrow == nullptr) return false;
        const KES::KS_VECTOR3 p = arrow->transform->GetWorld().position;
        PointAndClick(static_cast<int>(p.x), static_cast<int>(p.y));
        return true;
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
        ASSERT_NO_FATAL_FAILURE(ClearName());
        TypeText(utf8);
        ASSERT_NO_FATAL_FAILURE(ClickNameBox());
    }
    void ClearName() {
        KCWindow_Editbox* edit = EditBox();
        ASSERT_NE(edit, nullptr);
        for (std::size_t n = edit->GetText().size(); n > 0; --n) PressKey(SDLK_BACKSPACE);
    }
    void ClickNameBox() {
        KCWindow_Editbox* edit = EditBox();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->textBox, nullptr);
        const KES::KS_TRANSFORM3 box = edit->textBox->transform->GetWorld();
        PointAndClick(static_cast<int>(box.position.x), static_cast<int>(box.position.y));
    }

    // From the title, New in the players list: the name box, or null when it does not come.
    KCWindow_Editbox* OpenNewNameBox() {
        if (!ClickProfileLink() || !Shows("Players")) return nullptr;
        if (!Press("Players", gcWindow_Players::ID_NEW) || !Shows("Players_EditBox")) return nullptr;
        return EditBox();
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
        const KES::KS_VECTOR3 centre = list->transform->GetWorld().position;
        const float top = centre.y - 120.0f;  // the list's panel is 240 high
        PointAndClick(static_cast<int>(centre.x), static_cast<int>(top + list->rowHeight * (row + 0.5f)));
    }

    // Makes the named profile current through the list and Play.
    void ChooseProfile(const std::wstring& name) {
        OpenPlayers();
        ClickRow(name);
        ASSERT_TRUE(Press("Players", gcWindow_Players::ID_SELECT));
        ASSERT_TRUE(Goes("Players"));
    }

    gcPlayer* Current() const { return static_cast<gcPlayer*>(Manager().GetCurrentPlayer()); }
    int Money(const std::wstring& name) const {
        const auto* player = static_cast<const gcPlayer*>(Manager().FindPlayer(name));
        return player ? player->statistics.GetConst("money").GetInt() : -1;
    }
    unsigned Stars() const { return Data()->packs.GetStars(); }
    // Progress the current profile makes, not saved yet: stars on the first level, and coins.
    void EarnProgress(unsigned stars, int money) {
        KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
        pack.LevelAt(0).properties.SetUnsigned("stars", stars);
        Current()->statistics.SetInt("money", money);
    }

    std::string PlayersFile() const {
        std::ifstream in(UserFolder() + "players.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    KES::KS_VECTOR3 RunnerPosition(int id) const {
        auto* slider = dynamic_cast<KES::KC_GUI_SIMPLE_SLIDER*>(Widget("Options", id));
        return slider ? slider->runnerTransform.GetWorld().position : KES::KS_VECTOR3{};
    }
    // Drags an options slider's runner dx pixels sideways and lets go.
    void DragRunner(int id, int dx) {
        const KES::KS_VECTOR3 runner = RunnerPosition(id);
        MoveMouse(static_cast<int>(runner.x), static_cast<int>(runner.y));
        PressMouse();
        MoveMouse(static_cast<int>(runner.x) + dx, static_cast<int>(runner.y));
        ReleaseMouse();
    }
    float GroupVolume(const std::string& group) const {
        const KES::cSoundGroup* sounds = Data()->sounds.GetGroup(group);
        return sounds ? sounds->volume : -1.0f;
    }
    bool Checked(int id) const {
        auto* box = dynamic_cast<KES::KC_GUI_CHECKBOX5*>(Widget("Options", id));
        return box && box->IsChecked();
    }
    void OpenOptions() {
        ASSERT_TRUE(Press("Title", 2));
        ASSERT_TRUE(Shows("Options"));
    }
};

std::wstring W(const char* utf8) {
    return KES::ToWide(utf8);
}

TEST_F(Profiles, ProfilesKeepTheirOwnProgressAndSurviveARestart) {
    ASSERT_TRUE(ToTitle());
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"player"});  // the edition's default profile
    OpenPlayers();
    NewProfile("Anna");
    NewProfile("Борис");
    NewProfile("Chen");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"player", L"Anna", W("Борис"), L"Chen"}));
    // A new profile is selected in the list, not made current.
    ASSERT_NE(List()->GetSelectedText(), nullptr);
    EXPECT_EQ(*List()->GetSelectedText(), L"Chen");
    EXPECT_EQ(CurrentName(), L"player");

    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_SELECT));
    ASSERT_TRUE(Goes("Players"));
    EXPECT_EQ(CurrentName(), L"Chen");
    EarnProgress(2, 40);
    // Chen turns the sounds off through the options.
    OpenOptions();
    DragRunner(gcWindow_Options::ID_SOUND, -1000);
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_OK));
    ASSERT_TRUE(Goes("Options"));
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), 0.0f);

    ChooseProfile(W("Борис"));
    EXPECT_EQ(CurrentName(), W("Борис"));
    EXPECT_EQ(Stars(), 0u);                  // Chen's stars stay with Chen
    EXPECT_GT(GroupVolume("sounds"), 0.0f);  // and so does Chen's silence
    EarnProgress(3, 75);
    const int hearts = Current()->health.count;
    ASSERT_GT(hearts, 0);
    Current()->health.count = hearts - 1;
    auto* top = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->playerName, W("Борис"));

    ChooseProfile(L"Chen");
    EXPECT_EQ(Stars(), 2u);
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), 0.0f);
    EXPECT_EQ(Current()->health.count, hearts);
    EXPECT_EQ(Money(L"Chen"), 40);
    EXPECT_EQ(Money(W("Борис")), 75);
    EXPECT_EQ(Money(L"Anna"), Money(L"player"));  // untouched profiles start alike

    // The saved file holds every name exactly as typed, and parses.
    const std::string saved = PlayersFile();
    EXPECT_NE(saved.find("Борис"), std::string::npos);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(saved.c_str()));
    EXPECT_STREQ(document.document_element().attribute("current").value(), "Chen");

    // A second start-up reads what the first one saved.
    EXPECT_EQ(Quit(), 100500);
    ASSERT_TRUE(ToTitle());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"player", L"Anna", W("Борис"), L"Chen"}));
    EXPECT_EQ(CurrentName(), L"Chen");
    EXPECT_EQ(Stars(), 2u);
    EXPECT_EQ(Money(W("Борис")), 75);
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), 0.0f);
    ChooseProfile(W("Борис"));
    EXPECT_EQ(Stars(), 3u);
    EXPECT_EQ(Current()->health.count, hearts - 1);
    EXPECT_GT(GroupVolume("sounds"), 0.0f);
}

TEST_F(Profiles, NameBoxOffersTheDefaultRefusesTakenNamesAndStopsAtTwentyCharacters) {
    ASSERT_TRUE(ToTitle());
    KCWindow_Editbox* edit = OpenNewNameBox();
    ASSERT_NE(edit, nullptr);
    // "Player" is free beside the default profile "player": names differ by case.
    EXPECT_EQ(edit->GetText(), L"Player");
    EXPECT_EQ(edit->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(edit->cancelButton->state, KES::KC_GUI_BUTTON5::NORMAL);  // other profiles exist

    TypeName("player");
    EXPECT_EQ(edit->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    EXPECT_TRUE(edit->errorLabel->visible);
    EXPECT_EQ(edit->textBox->textColor.ToU32(), edit->errorTextColor.ToU32());
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));  // refused: nothing happens
    EXPECT_TRUE(IsShown("Players_EditBox"));
    EXPECT_EQ(Names().size(), 1u);

    TypeName("Ёлка.Ива-22");  // the full stop and the hyphen are refused as they are typed
    EXPECT_EQ(edit->GetText(), W("ЁлкаИва22"));
    TypeName("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(edit->GetText(), L"abcdefghijklmnopqrst");
    EXPECT_EQ(edit->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));
    ASSERT_TRUE(Goes("Players_EditBox"));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"player", L"abcdefghijklmnopqrst"}));

    // The list holds five rows; with five profiles New is greyed out and does nothing.
    NewProfile("Три");
    NewProfile("Four");
    NewProfile("Five");
    EXPECT_EQ(Names().size(), 5u);
    auto* newButton = dynamic_cast<KES::KC_GUI_BUTTON5*>(Widget("Players", gcWindow_Players::ID_NEW));
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_NEW));
    RunFrames(20);
    EXPECT_FALSE(IsOpen("Players_EditBox"));
}

// An input method or a remapped layout sends text with no key down before it: the name box takes
// all of it, once, between the text of ordinary key presses.
TEST_F(Profiles, NameBoxTakesTextThatCameWithoutAKeyPress) {
    ASSERT_TRUE(ToTitle());
    KCWindow_Editbox* edit = OpenNewNameBox();
    ASSERT_NE(edit, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClearName());
    ASSERT_EQ(edit->GetText(), L"");

    SendText("Ёж");  // an input method's word, committed at once
    // A key that types nothing, then text that is not its own, in one step.
    SDL_Event shift{};
    shift.type = SDL_KEYDOWN;
    shift.key.keysym.sym = SDLK_LSHIFT;
    shift.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    shift.key.keysym.mod = KMOD_LSHIFT;
    Push(shift);
    Push(TextEvent("и"));
    shift.type = SDL_KEYUP;
    Push(shift);
    RunFrames(1);
    TypeText("k2");  // key presses with their own text
    SendText("у");
    EXPECT_EQ(edit->GetText(), W("Ёжиk2у"));
    ASSERT_NO_FATAL_FAILURE(ClickNameBox());
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));
    ASSERT_TRUE(Goes("Players_EditBox"));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"player", W("Ёжиk2у")}));
}

TEST_F(Profiles, ValidationKeepsNamesAProfileFileCanHold) {
    // Names come back from players.xml and the list: control characters and lone surrogates never
    // get that far, and neither does a taken or an over-long name.
    ASSERT_TRUE(ToTitle());
    EXPECT_TRUE(gcWindow_Players::IsNameFree(W("Борис")));
    EXPECT_TRUE(gcWindow_Players::IsNameFree(L"Player"));
    EXPECT_FALSE(gcWindow_Players::IsNameFree(L"player"));
    EXPECT_FALSE(gcWindow_Players::IsNameFree(L""));
    EXPECT_FALSE(gcWindow_Players::IsNameFree(std::wstring(21, L'a')));
    EXPECT_TRUE(gcWindow_Players::IsNameFree(std::wstring(20, L'a')));
    for (const wchar_t bad : {L'\n', L'\t', L'\x7f', static_cast<wchar_t>(0xD800)})
        EXPECT_FALSE(gcWindow_Players::IsNameFree(std::wstring(L"ab") + bad)) << static_cast<int>(bad);
}

TEST_F(Profiles, DeletingTheCurrentProfileLeavesNoneAndRefreshesTheTitle) {
    ASSERT_TRUE(ToTitle());
    OpenPlayers();
    NewProfile("Anna");
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_SELECT));
    ASSERT_TRUE(Goes("Players"));
    ASSERT_EQ(CurrentName(), L"Anna");
    EarnProgress(3, 10);
    Current()->soundVolume = 0.1f;
    Game()->OnSoundVolumeChanged();
    ASSERT_FLOAT_EQ(GroupVolume("sounds"), 0.1f);

    OpenPlayers();
    ClickRow(L"Anna");
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    auto* confirm = dynamic_cast<gcWindow_ConfirmEx*>(Window("Players_Confirm_Del"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->extraText, L"Anna");
    EXPECT_NE(confirm->font, nullptr);
    // "Keep" changes nothing.
    ASSERT_TRUE(Press("Players_Confirm_Del", KCWindow_Confirm::ID_NO));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    EXPECT_EQ(Names().size(), 2u);

    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    ASSERT_TRUE(Press("Players_Confirm_Del", KCWindow_Confirm::ID_YES));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"player"});
    EXPECT_EQ(Manager().GetCurrentPlayer(), nullptr);
    ASSERT_NE(List()->GetSelectedText(), nullptr);
    EXPECT_EQ(*List()->GetSelectedText(), L"player");
    // The screens let go of the removed profile at once.
    auto* top = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->playerName, L"");
    EXPECT_EQ(Stars(), 0u);
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), Game()->DefaultPlayer().soundVolume);
    EXPECT_EQ(PlayersFile().find("Anna"), std::string::npos);

    // Deleting the last one leaves the buttons but New greyed out; Play only goes back.
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    ASSERT_TRUE(Press("Players_Confirm_Del", KCWindow_Confirm::ID_YES));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(List()->GetSelectedText(), nullptr);
    auto* select = dynamic_cast<KES::KC_GUI_BUTTON5*>(Widget("Players", gcWindow_Players::ID_SELECT));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->state, KES::KC_GUI_BUTTON5::DISABLED);
    gcWindow_Players* players = dynamic_cast<gcWindow_Players*>(Window("Players"));
    ASSERT_NE(players, nullptr);
    // With no profile left, New offers the default name and Cancel is greyed out until a click.
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_NEW));
    ASSERT_TRUE(Shows("Players_EditBox"));
    EXPECT_EQ(EditBox()->GetText(), L"Player");
    EXPECT_EQ(EditBox()->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(EditBox()->cancelButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_OK));
    ASSERT_TRUE(Goes("Players_EditBox"));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Player"});
    EXPECT_EQ(CurrentName(), L"Player");  // the first profile becomes current
    ASSERT_NE(List()->GetSelectedText(), nullptr);
    EXPECT_EQ(*List()->GetSelectedText(), L"Player");
    ClickRow(L"Player");
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    ASSERT_TRUE(Press("Players_Confirm_Del", KCWindow_Confirm::ID_YES));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    ASSERT_TRUE(Names().empty());

    players->SelectPlayer();  // the greyed button takes no clicks; the operation alone only hides
    ASSERT_TRUE(Goes("Players"));
    EXPECT_TRUE(IsShown("Title"));
    EXPECT_EQ(Manager().GetCurrentPlayer(), nullptr);
}

TEST_F(Profiles, OptionsActWhileChangedAndCancelPutsBackWhatWasInForce) {
    ASSERT_TRUE(ToTitle());
    gcPlayer* player = Current();
    ASSERT_NE(player, nullptr);
    const float sound = player->soundVolume;
    const float music = player->musicVolume;
    OpenOptions();
    ASSERT_TRUE(KES::g_DesktopWidth >= 1024 && KES::g_DesktopHeight >= 768);
    EXPECT_TRUE(Widget("Options", gcWindow_Options::ID_FULLSCREEN)->visible);
    EXPECT_EQ(Checked(gcWindow_Options::ID_CURSOR), player->gameCursor);

    // Drag the sound runner left in steps: the volume follows before the button is released.
    const KES::KS_VECTOR3 runner = RunnerPosition(gcWindow_Options::ID_SOUND);
    MoveMouse(static_cast<int>(runner.x), static_cast<int>(runner.y));
    PressMouse();
    std::vector<float> heard;
    for (int step = 1; step <= 4; ++step) {
        MoveMouse(static_cast<int>(runner.x) - 40 * step, static_cast<int>(runner.y));
        heard.push_back(GroupVolume("sounds"));
    }
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_LT(heard[i], heard[i - 1]);
    EXPECT_LT(heard.front(), sound);
    ReleaseMouse();
    EXPECT_FLOAT_EQ(player->soundVolume, GroupVolume("sounds"));

    const KES::KS_VECTOR3 musicRunner = RunnerPosition(gcWindow_Options::ID_MUSIC);
    MoveMouse(static_cast<int>(musicRunner.x), static_cast<int>(musicRunner.y));
    PressMouse();
    MoveMouse(static_cast<int>(musicRunner.x) + 300, static_cast<int>(musicRunner.y));
    EXPECT_FLOAT_EQ(GroupVolume("music"), 1.0f);
    ReleaseMouse();

    const bool cursor = player->gameCursor;
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CURSOR));
    EXPECT_EQ(player->gameCursor, !cursor);
    EXPECT_EQ(Game()->Cursor().visible != 0, !cursor);
    EXPECT_EQ(KES::g_Window->systemCursorShown, cursor);

    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_FULLSCREEN));
    EXPECT_TRUE(App().Config().GetConst("fullscreen").GetInt() != 0);
    EXPECT_TRUE(KES::g_Window->fullscreen);

    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CANCEL));
    ASSERT_TRUE(Goes("Options"));
    // The stored values and the ones in force are the old ones again.
    EXPECT_FLOAT_EQ(player->soundVolume, sound);
    EXPECT_FLOAT_EQ(player->musicVolume, music);
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), sound);
    EXPECT_FLOAT_EQ(GroupVolume("music"), music);
    EXPECT_EQ(player->gameCursor, cursor);
    EXPECT_EQ(Game()->Cursor().visible != 0, cursor);
    EXPECT_EQ(KES::g_Window->systemCursorShown, !cursor);
    EXPECT_EQ(App().Config().GetConst("fullscreen").GetInt(), 0);
    EXPECT_FALSE(KES::g_Window->fullscreen);

    // The next show starts from the restored values.
    OpenOptions();
    auto* slider = dynamic_cast<KES::KC_GUI_SIMPLE_SLIDER*>(Widget("Options", gcWindow_Options::ID_SOUND));
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->value, sound, 0.01f);
    EXPECT_FALSE(Checked(gcWindow_Options::ID_FULLSCREEN));
}

TEST_F(Profiles, OptionsOnASmallDesktopAndWithoutAProfile) {
    ASSERT_TRUE(ToTitle());
    auto* options = dynamic_cast<gcWindow_Options*>(Window("Options"));
    ASSERT_NE(options, nullptr);
    // An 800 by 600 desktop always runs full screen: no box to switch it.
    const int width = KES::g_DesktopWidth, height = KES::g_DesktopHeight;
    KES::g_DesktopWidth = 800;
    KES::g_DesktopHeight = 600;
    OpenOptions();
    KES::g_DesktopWidth = width;
    KES::g_DesktopHeight = height;
    EXPECT_FALSE(Widget("Options", gcWindow_Options::ID_FULLSCREEN)->visible);
    EXPECT_FALSE(Widget("Options", gcWindow_Options::ID_FULLSCREEN_CAPTION)->visible);
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CANCEL));
    ASSERT_TRUE(Goes("Options"));

    // Without a current profile the controls change nothing.
    Manager().RemovePlayer(L"player");
    options->OnShow();
    EXPECT_EQ(options->player, nullptr);
    const float sounds = GroupVolume("sounds");
    const float defaultSound = Game()->DefaultPlayer().soundVolume;
    auto* slider = dynamic_cast<KES::KC_GUI_SIMPLE_SLIDER*>(Widget("Options", gcWindow_Options::ID_SOUND));
    ASSERT_NE(slider, nullptr);
    slider->SetValue(0.05f);
    options->ApplyControl(gcWindow_Options::SOUND);
    options->Cancel();
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), sounds);
    EXPECT_FLOAT_EQ(Game()->DefaultPlayer().soundVolume, defaultSound);
}

TEST_F(Profiles, OkKeepsTheOptionsAndFullScreenComesBackAfterARestart) {
    ASSERT_TRUE(ToTitle());
    EXPECT_FALSE(KES::g_Window->fullscreen);
    OpenOptions();
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_FULLSCREEN));
    DragRunner(gcWindow_Options::ID_MUSIC, -1000);
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_OK));
    ASSERT_TRUE(Goes("Options"));
    EXPECT_TRUE(KES::g_Window->fullscreen);
    EXPECT_FLOAT_EQ(Current()->musicVolume, 0.0f);
    // OK wrote both files at once.
    std::ifstream config(UserFolder() + "game.xml");
    std::stringstream text;
    text << config.rdbuf();
    EXPECT_NE(text.str().find("<param key=\"fullscreen\" value=\"1\""), std::string::npos) << text.str();

    EXPECT_EQ(Quit(), 100500);
    // This process keeps the entry's application record; a new process starts from a windowed one.
    if (KES::g_App) KES::g_App->fullscreen = false;
    ASSERT_TRUE(ToTitle());
    EXPECT_TRUE(App().Config().GetConst("fullscreen").GetInt() != 0);
    EXPECT_TRUE(KES::g_Window->fullscreen);
    EXPECT_FLOAT_EQ(Current()->musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 0.0f);
    OpenOptions();
    EXPECT_TRUE(Checked(gcWindow_Options::ID_FULLSCREEN));
}

TEST_F(Profiles, OptionsHelpAndCreditsOpenAboveThePauseMenu) {
    ASSERT_TRUE(ToTitle());
    // Into the first level of the first pack; a played lesson keeps the tutorial question away.
    ASSERT_TRUE(Press("Title", 1));
    ASSERT_TRUE(Shows("Packs"));
    ASSERT_TRUE(Goes("Fade_Transition"));
    auto& packs = Data()->packs.GetPacks(KEPack::ORDINARY);
    ASSERT_FALSE(packs.empty());
    const KES::KS_VECTOR3 pack = packs[0].transform.GetWorld().position;
    PointAndClick(static_cast<int>(pack.x), static_cast<int>(pack.y));
    ASSERT_TRUE(Shows("Levels"));
    Data()->packs.GetPacks(KEPack::TUTORIAL).front().LevelAt(0).GetPropertyMutable("stars").SetInt(1);
    // The level items slide in after the list has shown: the click goes where the item rests.
    ASSERT_TRUE(WaitForStill([&] {
        const KES::KS_VECTOR3 p = packs[0].LevelAt(0).transform.GetWorld().position;
        return std::pair{p.x, p.y};
    }));
    const KES::KS_VECTOR3 level = packs[0].LevelAt(0).transform.GetWorld().position;
    PointAndClick(static_cast<int>(level.x), static_cast<int>(level.y));
    ASSERT_TRUE(RunUntil([this] { return IsShown("GP_Start"); }, 600));
    RunFrames(40);
    ASSERT_TRUE(Press("GP_Start", 1));
    ASSERT_TRUE(Goes("GP_Start"));
    LoseFocus();
    GainFocus();
    ASSERT_TRUE(Shows("GP_Menu"));

    RunFrames(10);
    ASSERT_TRUE(Press("GP_Menu", 4));
    ASSERT_TRUE(Shows("Options"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CREDITS));
    ASSERT_TRUE(Shows("Credits"));
    PointAndClick(20, 740);
    ASSERT_TRUE(Goes("Credits"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_HELP));
    ASSERT_TRUE(Shows("Help"));
    ASSERT_TRUE(Press("Help", 6));
    ASSERT_TRUE(Shows("Options"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CANCEL));
    ASSERT_TRUE(Goes("Options"));
    EXPECT_TRUE(IsShown("GP_Menu"));
    EXPECT_TRUE(Game()->Gameplay().paused);
}

TEST_F(Profiles, CreditsOpenFromTheOptionsAndAnyClickClosesThem) {
    ASSERT_TRUE(ToTitle());
    OpenOptions();
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CREDITS));
    ASSERT_TRUE(Shows("Credits"));
    PointAndClick(20, 740);  // a corner, far from any text
    ASSERT_TRUE(Goes("Credits"));
    EXPECT_TRUE(IsShown("Options"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CREDITS));
    ASSERT_TRUE(Shows("Credits"));
    PointAndClick(512, 384);  // the middle of the text
    ASSERT_TRUE(Goes("Credits"));
}

TEST_F(Profiles, HelpPagesTurnWithTheArrowsAndSolvingLeadsToTheTutorialList) {
    ASSERT_TRUE(ToTitle());
    OpenOptions();
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_HELP));
    ASSERT_TRUE(Shows("Help"));
    EXPECT_FALSE(IsOpen("Options"));
    auto* hub = dynamic_cast<gcWindow_HelpEx*>(Window("Help"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->pages.pageCount, 1);
    ASSERT_NE(Widget("Help", 20), nullptr);
    EXPECT_FALSE(Widget("Help", 20)->visible);  // one page: no pager

    // A page of the gameplay help is only a page, and on the desktop a drag does not turn it.
    ASSERT_TRUE(Press("Help", 4));
    ASSERT_TRUE(Shows("Help_Gameplay"));
    auto* gameplay = dynamic_cast<gcWindow_HelpEx*>(Window("Help_Gameplay"));
    ASSERT_NE(gameplay, nullptr);
    const float start = gameplay->pages.transform.position.x;
    MoveMouse(600, 420);
    PressMouse();
    for (int x = 560; x >= 300; x -= 40) MoveMouse(x, 420);
    EXPECT_FLOAT_EQ(gameplay->pages.transform.position.x, start);
    ReleaseMouse();
    PointAndClick(330, 420);
    RunFrames(30);
    EXPECT_EQ(gameplay->pages.currentPage, 0u);
    EXPECT_TRUE(IsShown("Help_Gameplay"));
    EXPECT_FALSE(IsOpen("Tutorial"));

    ASSERT_TRUE(Press("Help_Gameplay", 3));
    ASSERT_TRUE(Shows("Help_Solving"));
    auto* solving = dynamic_cast<gcWindow_HelpEx*>(Window("Help_Solving"));
    ASSERT_NE(solving, nullptr);
    ASSERT_EQ(solving->pages.pageCount, 3);
    ASSERT_NE(Widget("Help_Solving", 20), nullptr);
    EXPECT_TRUE(Widget("Help_Solving", 20)->visible);
    EXPECT_EQ(solving->pages.currentPage, 0u);

    // A page turn clicks like every other button.
    std::vector<std::string> heard;
    const Closure<void(std::string)> playing = solving->clickSoundClosure;
    solving->clickSoundClosure = Closure<void(std::string)>(&heard, [](void* list, std::string sound) {
        if (!sound.empty()) static_cast<std::vector<std::string>*>(list)->push_back(sound);
    });
    ASSERT_TRUE(PressArrow("Help_Solving", true));
    ASSERT_TRUE(RunUntil([&] { return solving->pages.currentPage == 1u; }, 120));
    solving->clickSoundClosure = playing;
    EXPECT_EQ(heard, std::vector<std::string>{"btnclick"});
    ASSERT_TRUE(PressArrow("Help_Solving", true));
    ASSERT_TRUE(RunUntil([&] { return solving->pages.currentPage == 2u; }, 120));
    PressArrow("Help_Solving", true);  // the last page: the arrow is greyed out
    RunFrames(60);
    EXPECT_EQ(solving->pages.currentPage, 2u);
    ASSERT_TRUE(PressArrow("Help_Solving", false));
    ASSERT_TRUE(RunUntil([&] { return solving->pages.currentPage == 1u; }, 120));

    // Back to the hub, and the close button back to the options.
    ASSERT_TRUE(Press("Help_Solving", 7));
    ASSERT_TRUE(Shows("Help"));
    ASSERT_TRUE(Press("Help", 6));
    ASSERT_TRUE(Shows("Options"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_HELP));
    ASSERT_TRUE(Shows("Help"));
    ASSERT_TRUE(Press("Help", 3));
    ASSERT_TRUE(Shows("Help_Solving"));

    // A click on a solving page fades into the tutorial list over a cleared menu.
    PointAndClick(330, 420);
    ASSERT_TRUE(Shows("Tutorial"));
    ASSERT_TRUE(Goes("Help_Solving"));
    ASSERT_TRUE(Goes("Fade_Transition"));
    EXPECT_FALSE(IsOpen("Title"));
    EXPECT_FALSE(IsOpen("Options"));
}

}  // namespace

namespace {

class ProfileScreens : public Profiles, public ::testing::WithParamInterface<const char*> {
protected:
    // A window that has just finished hiding is dropped from the screen at the next update.
    void Shot(const std::string& name) {
        RunFrames(4);
        Screenshot(name);
    }
};

// One picture of every window of this area, in each language, for a look by eye.
TEST_P(ProfileScreens, EveryWindow) {
    SetLanguage(GetParam());
    ASSERT_TRUE(ToTitle());
    OpenPlayers();
    NewProfile("Анна-Мария");
    NewProfile("Chen");
    ClickRow(L"Chen");
    Shot("40-players");
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_NEW));
    ASSERT_TRUE(Shows("Players_EditBox"));
    Shot("41-players-new");
    TypeName("Chen");
    Shot("42-players-name-taken");
    ASSERT_TRUE(Press("Players_EditBox", KCWindow_Editbox::ID_CANCEL));
    ASSERT_TRUE(Goes("Players_EditBox"));
    ClickRow(W("АннаМария"));
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    Shot("43-players-delete");
    ASSERT_TRUE(Press("Players_Confirm_Del", KCWindow_Confirm::ID_NO));
    ASSERT_TRUE(Goes("Players_Confirm_Del"));
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_SELECT));
    ASSERT_TRUE(Goes("Players"));

    OpenOptions();
    Shot("44-options");
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_CREDITS));
    ASSERT_TRUE(Shows("Credits"));
    Shot("45-credits");
    PointAndClick(20, 740);
    ASSERT_TRUE(Goes("Credits"));
    ASSERT_TRUE(Press("Options", gcWindow_Options::ID_HELP));
    ASSERT_TRUE(Shows("Help"));
    Shot("46-help");
    const std::tuple<int, const char*, const char*> topics[] = {{3, "Help_Solving", "help-solving"},
                                                                {4, "Help_Gameplay", "help-gameplay"},
                                                                {5, "Help_TipsTricks", "help-tips"}};
    int number = 47;
    std::string from = "Help";
    for (const auto& [id, window, picture] : topics) {
        ASSERT_TRUE(Press(from, id));
        ASSERT_TRUE(Shows(window));
        auto* help = dynamic_cast<gcWindow_HelpEx*>(Window(window));
        ASSERT_NE(help, nullptr);
        for (int page = 0; page < help->pages.pageCount; ++page) {
            if (page > 0) {
                ASSERT_TRUE(PressArrow(window, true));
                ASSERT_TRUE(
                    RunUntil([&] { return help->pages.currentPage == static_cast<unsigned>(page); }, 120));
            }
            Shot(std::to_string(number++) + "-" + picture + "-" + std::to_string(page + 1));
        }
        from = window;
    }
}

// Names as long as a profile may have, in wide letters of both alphabets, are cut with an ellipsis
// inside their rows: nothing of them is drawn past the list box. A short name is whole. (The name
// box stops at its own width, but players.xml can hold any name a profile may have.)
TEST_P(ProfileScreens, LongNamesAreCutWithAnEllipsisInTheListAndTheDeleteQuestion) {
    SetLanguage(GetParam());
    ASSERT_TRUE(ToTitle());
    std::wstring widestCyrillic, widestLatin, mixed;
    for (int i = 0; i < static_cast<int>(gcWindow_Players::kMaxNameLength); ++i) {
        widestCyrillic += W("Щ");
        widestLatin += L'W';
        mixed += i % 2 == 0 ? W("Ж") : L"M";
    }
    for (const std::wstring& name : {widestCyrillic, widestLatin, mixed, std::wstring(L"Ann")}) {
        ASSERT_TRUE(gcWindow_Players::IsNameFree(name));
        ASSERT_NE(Game()->CreatePlayer(name), nullptr);
    }
    OpenPlayers();
    KES::KC_GUI_LISTBOX* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 5u);
    ASSERT_NE(list->font, nullptr);
    const std::optional<shell_test::Rect> box = WidgetRect("Players", gcWindow_Players::ID_LIST);
    ASSERT_TRUE(box.has_value());
    Shot("39-players-long-names");

    for (std::size_t i = 0; i < list->items.size(); ++i) {
        const std::wstring& name = list->items[i];
        const std::wstring shown = list->ShownText(i);
        SCOPED_TRACE(KES::ToUtf8(name));
        EXPECT_LE(list->font->GetLineWidth(shown), list->TextRoom());
        if (list->font->GetLineWidth(name) <= list->TextRoom()) {
            EXPECT_EQ(shown, name);
        } else {
            ASSERT_GT(shown.size(), 1u);
            const std::wstring kept = shown.substr(0, shown.size() - 1);
            EXPECT_EQ(shown.back(), L'\u2026');
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << "not the name's beginning";
        }
    }
    EXPECT_EQ(list->ShownText(4), L"Ann");
    EXPECT_LT(list->TextRoom(), static_cast<int>(box->width));

    // What is drawn right of the list box is what short names leave there.
    const shell_test::Image drawn = CaptureFrame();
    const std::vector<std::wstring> names = list->items;
    list->items.assign(names.size(), L"A");
    const shell_test::Image plain = CaptureFrame();
    list->items = names;
    int differing = 0;
    for (int y = static_cast<int>(box->y); y < static_cast<int>(box->y + box->height); ++y)
        for (int x = static_cast<int>(box->x + box->width); x < drawn.width; ++x) {
            const shell_test::Pixel a = drawn.At(x, y), b = plain.At(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0) << "pixels of the names right of the list box";

    // The delete question names the profile on a line of its own, cut the same way inside its box.
    ClickRow(widestCyrillic);
    ASSERT_TRUE(Press("Players", gcWindow_Players::ID_DELETE));
    ASSERT_TRUE(Shows("Players_Confirm_Del"));
    auto* confirm = dynamic_cast<gcWindow_ConfirmEx*>(Window("Players_Confirm_Del"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->font, nullptr);
    EXPECT_EQ(confirm->extraText, widestCyrillic);
    const std::wstring shown = confirm->ShownExtraText();
    ASSERT_GT(shown.size(), 1u);
    EXPECT_EQ(shown.back(), L'\u2026');
    EXPECT_EQ(widestCyrillic.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0);
    const KES::KC_GUI_OBJECT* question = Widget("Players_Confirm_Del", KCWindow_Confirm::ID_MESSAGE);
    ASSERT_NE(question, nullptr);
    const std::optional<shell_test::Rect> panel = WidgetRect(question->parent);
    ASSERT_TRUE(panel.has_value());
    EXPECT_LE(confirm->font->GetLineWidth(shown), confirm->extraTextWidth);
    EXPECT_LT(confirm->extraTextWidth, static_cast<int>(panel->width));
    RunFrames(4);
    Screenshot("43-players-delete-long-name");
    const shell_test::Image named = CaptureFrame();
    confirm->SetExtraText(L"A");
    const shell_test::Image short_ = CaptureFrame();
    confirm->SetExtraText(widestCyrillic);
    differing = 0;
    for (int y = 0; y < named.height; ++y)
        for (int x = 0; x < named.width; ++x) {
            if (x >= panel->x && x < panel->x + panel->width) continue;
            const shell_test::Pixel a = named.At(x, y), b = short_.At(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0) << "pixels of the name beside the question's box";
}

INSTANTIATE_TEST_SUITE_P(Languages, ProfileScreens, ::testing::Values("en", "ru"));

}  // namespace
