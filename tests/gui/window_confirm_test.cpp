// The confirm window: answers through its two closures by button id, the message format, and the
// manager's confirm setters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/confirm_window.h"
#include "engine/gui/label.h"
#include "window_test_support.h"

using namespace window_test;

namespace {

// Both closures get the address of one Answers as their object, and each callback appends to its
// own vector. An empty vector therefore means "not called", and comparing against a one-element
// vector also catches a second call.
struct Answers {
    std::vector<int> yesNo;  // 1 / 0
    std::vector<int> choice;
};

void OnYesNo(void* answers, bool yes) {
    static_cast<Answers*>(answers)->yesNo.push_back(yes ? 1 : 0);
}
void OnChoice(void* answers, int value) {
    static_cast<Answers*>(answers)->choice.push_back(value);
}

class ConfirmFixture : public WindowFixture {
protected:
    // Writes a small window file and loads it through the manager. The cast gives nullptr when the
    // loaded window is of another class, so callers check the result. Both momentary transitions
    // let a single Frame() finish a show or a hide.
    KCWindow_Confirm* LoadConfirm(const std::string& name) {
        WriteResource(name + ".xml",
                      WindowXml("_type=\"G_WINDOW_CONFIRM\" _name=\"" + name +
                                "\" _modal=\"1\" _typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\""));
        return dynamic_cast<KCWindow_Confirm*>(manager->LoadWindow(name + ".xml"));
    }
};

struct AnswerCase {
    int id;
    int yesNo;  // -1: not called
    // Compared only when yesNo is not negative. Here -1 is a real answer, the one button 4 gives,
    // while in yesNo it marks a button that answers nothing.
    int choice;
};

class ConfirmAnswers : public ConfirmFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmAnswers, ButtonIdGivesTheAnswerAndHidesTheWindow) {
    const AnswerCase& c = GetParam();
    KCWindow_Confirm* confirm = LoadConfirm("confirm");
    ASSERT_NE(confirm, nullptr);
    Answers answers;
    ASSERT_EQ(manager->ShowConfirm("confirm", &answers, &OnYesNo), confirm);
    // The second call finds the window already shown and still returns it, so one window now holds
    // both closures and a single click has to answer through each of them.
    ASSERT_EQ(manager->ShowConfirmChoice("confirm", &answers, &OnChoice), confirm);
    // Finishes the momentary opening. Without this frame busy could still stand for the show, and
    // the checks on busy after the click would not tell whether a hide began.
    Frame();
    confirm->OnClick(c.id);
    if (c.yesNo < 0) {
        EXPECT_TRUE(answers.yesNo.empty());
        EXPECT_TRUE(answers.choice.empty());
        EXPECT_FALSE(confirm->busy);
        return;
    }
    EXPECT_EQ(answers.yesNo, std::vector<int>{c.yesNo});
    EXPECT_EQ(answers.choice, std::vector<int>{c.choice});
    // The click only starts the hide. The window stays in the open list until the next frame
    // completes it, which is why the list is checked after another Frame().
    EXPECT_TRUE(confirm->busy);  // hiding
    Frame();
    EXPECT_TRUE(manager->openWindows.empty());
}

// Buttons 4 and 5 both answer false to the yes/no closure, and only the choice separates them: -1
// for id 4 and 0 for id 5. Ids 2 and 6 stand for clicks that neither answer nor hide.
INSTANTIATE_TEST_SUITE_P(Ids, ConfirmAnswers,
                         ::testing::Values(AnswerCase{3, 1, 1}, AnswerCase{4, 0, -1}, AnswerCase{5, 0, 0},
                                           AnswerCase{2, -1, 0}, AnswerCase{6, -1, 0}));

TEST_F(ConfirmFixture, AClosureWithoutAFunctionIsSkippedAndAClosedWindowIsNotHidden) {
    KCWindow_Confirm* confirm = LoadConfirm("confirm");
    Answers answers;
    // The field is set directly because the window has to stay closed here. The yes/no closure
    // keeps its default without a function, so the click must pass over it and still reach this
    // one.
    confirm->choice = Closure<void(int)>(&answers, &OnChoice);
    // Not shown: the answer is still given, and nothing is hidden.
    confirm->OnClick(3);
    EXPECT_EQ(answers.choice, std::vector<int>{1});
    EXPECT_FALSE(confirm->shown);
    EXPECT_FALSE(confirm->busy);
}

TEST_F(ConfirmFixture, ConfirmSettersRefuseAWindowOfAnotherClass) {
    LoadLogWindow("plain", "");
    Answers answers;
    // "plain" is found by name, but it is a LogWindow. The setter must refuse it before showing
    // anything, hence the empty open list below. An unknown name gives the same nullptr.
    EXPECT_EQ(manager->ShowConfirm("plain", &answers, &OnYesNo), nullptr);
    EXPECT_EQ(manager->ShowConfirmChoice("plain", &answers, &OnChoice), nullptr);
    EXPECT_TRUE(manager->openWindows.empty());
    EXPECT_EQ(manager->ShowConfirm("missing", &answers, &OnYesNo), nullptr);
}

TEST_F(ConfirmFixture, MessageFormatIsTakenOnceFromTheLabel) {
    KCWindow_Confirm* confirm = LoadConfirm("confirm");
    confirm->SetMessage(L"ignored");  // no label yet: nothing
    auto* label = new KES::KC_GUI_WLABEL(2, "", "", L"Delete %s? %d%% done");
    confirm->gui->root->AttachChild(label);
    // LoadConfirm writes a file without widgets, so the label is attached by hand and the binding
    // step is run again. It looks up id 2 and takes the label's text as the format.
    confirm->OnLoadGui(pugi::xml_node());
    ASSERT_EQ(confirm->messageLabel, label);

    // %s takes "Bob", %d takes 50 and %% becomes one percent sign, which gives "Delete Bob? 50%
    // done".
    confirm->SetMessage(L"Bob", 50);
    EXPECT_EQ(label->text, L"Delete Bob? 50% done");
    // The format stays; a percent sign in an argument is only text.
    confirm->SetMessage(L"100%s", 7);
    EXPECT_EQ(label->text, L"Delete 100%s? 7% done");
    // Formatting must start from this stored copy. After the first message the label reads "Delete
    // Bob? 50% done", which has no placeholders left for the next arguments.
    EXPECT_EQ(confirm->messageFormat, L"Delete %s? %d%% done");
}

TEST_F(ConfirmFixture, LongMessagesAreCutAtTheBuffer) {
    KCWindow_Confirm* confirm = LoadConfirm("confirm");
    auto* label = new KES::KC_GUI_WLABEL(2, "", "", L"%s");
    confirm->gui->root->AttachChild(label);
    confirm->OnLoadGui(pugi::xml_node());
    confirm->SetMessage(std::wstring(600, L'x'));
    // 600 characters do not fit the buffer, and its last place is kept for the terminator, so one
    // character less than the capacity reaches the label.
    EXPECT_EQ(label->text.size(), KCWindow_Confirm::MESSAGE_CAPACITY - 1);
}

TEST_F(ConfirmFixture, MessageLabelMustBeALabel) {
    KCWindow_Confirm* confirm = LoadConfirm("confirm");
    // This widget has the id the window looks for but the wrong class. The binding must end in
    // nullptr rather than a wrongly cast pointer, and SetMessage must then cope without a label.
    confirm->gui->root->AttachChild(new ScriptedWidget(2));
    confirm->OnLoadGui(pugi::xml_node());
    EXPECT_EQ(confirm->messageLabel, nullptr);
    confirm->SetMessage(L"x");  // does nothing
}

}  // namespace

namespace {

// Builds a spreadsheet table with a header row and one key/text row. Both arguments go into the
// XML unescaped, so they must not contain markup characters such as < or &.
std::string Workbook(const std::string& key, const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"s\"><Table>"
           "<Row><Cell><Data ss:Type=\"String\">key</Data></Cell><Cell><Data "
           "ss:Type=\"String\">text</Data></Cell></Row>"
           "<Row><Cell><Data ss:Type=\"String\">" +
           key + "</Data></Cell><Cell><Data ss:Type=\"String\">" + text +
           "</Data></Cell></Row></Table></Worksheet></Workbook>\n";
}

TEST_F(ConfirmFixture, WindowFileBuildsTheTreeAndTheManagerLocalizesItsLabels) {
    pugi::xml_document table;
    ASSERT_TRUE(table.load_string(Workbook("ask_delete", "Delete %s?").c_str()));
    // The strings have to be in place before LoadWindow, because the label texts are checked right
    // after it with no later step that could translate them.
    ASSERT_TRUE(strings.Load(table));
    WriteResource(
        "ask.xml",
        WindowXml("_type=\"G_WINDOW_CONFIRM\" _name=\"ask\"",
                  "<GUI><WLABEL ID=\"2\" FONT=\"f.xml\" FONT_TEXTURE=\"f.tex\" TEXT=\"ask_delete\"/>"
                  "<WLABEL ID=\"9\" FONT=\"f.xml\" FONT_TEXTURE=\"f.tex\" TEXT=\"not_a_key\"/>"
                  "<BUTTON5 ID=\"3\" TEXTURE=\"b.tex\"/><BUTTON5 ID=\"5\" TEXTURE=\"b.tex\"/></GUI>"));
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(manager->LoadWindow("ask.xml"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->messageLabel, nullptr);
    EXPECT_EQ(confirm->messageLabel->text, L"Delete %s?");
    auto* other = dynamic_cast<KES::KC_GUI_WLABEL*>(confirm->gui->root->FindById(9));
    ASSERT_NE(other, nullptr);
    // A text that is no key in the table stays as written, so a label may also hold plain text.
    EXPECT_EQ(other->text, L"not_a_key");
    // The widget tree hangs under the window's live transform.
    EXPECT_EQ(confirm->gui->root->transform->parent, confirm->liveTransform);

    // This works only if the format was taken after translation: the raw key "ask_delete" has no
    // %s for the name to go into.
    confirm->SetMessage(L"Ann");
    EXPECT_EQ(confirm->messageLabel->text, L"Delete Ann?");
}

}  // namespace
