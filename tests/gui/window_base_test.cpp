// The window base: loading a window file, placement, the show and hide animations over fake frame
// time, open and close, and input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/message_data.h"
#include "window_test_support.h"

using namespace window_test;
using ::testing::ElementsAre;

namespace {

// One root-attribute string and the values the loaded window should hold. The expectations include
// defaults, so a case also pins down what happens to attributes it leaves out.
struct LoadCase {
    const char* attributes;
    KEShowType open;
    KEShowType close;
    float showTime;
    float hideTime;
    unsigned layer;
    bool modal;
};

// Parameterised fixture: WindowFixture supplies the loader and the manager, and LoadCase supplies
// the row under test.
class WindowLoad : public WindowFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(WindowLoad, ReadsTheRootAttributes) {
    const LoadCase& c = GetParam();
    // The window is loaded but not shown, so the fields checked below come from loading alone.
    LogWindow* window = LoadLogWindow("w", c.attributes);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->_name, "w");
    EXPECT_EQ(window->openType, c.open);
    EXPECT_EQ(window->closeType, c.close);
    EXPECT_FLOAT_EQ(window->showTime, c.showTime);
    EXPECT_FLOAT_EQ(window->hideTime, c.hideTime);
    EXPECT_EQ(window->layer, c.layer);
    EXPECT_EQ(window->modal, c.modal);
}

// The rows fix how the attributes interact. Missing types mean SH_MOVE_DOWN with 0.5 second times.
// A time given for an SH_MOMENTAL side is ignored, so _timeShow 1 still reads 0.5. Without
// _timeHide a fade close takes the show time, giving 1.0 and 1.0, while an explicit 0.25 wins.
// Type names are case sensitive: "sh_fade" becomes SH_OTHER. When both layer spellings are
// present, _layer beats layer, so 5 and 3 give 5.
INSTANTIATE_TEST_SUITE_P(
    Attributes, WindowLoad,
    ::testing::Values(LoadCase{"", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, false},
                      LoadCase{"_typeOpen=\"SH_MOMENTAL\" _timeShow=\"1\"", SH_MOMENTAL, SH_MOVE_DOWN, 0.5f,
                               0.5f, 0, false},
                      LoadCase{"_typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\" _timeShow=\"1\"", SH_FADE,
                               SH_FADE, 1.0f, 1.0f, 0, false},
                      LoadCase{"_typeOpen=\"SH_FADE\" _timeShow=\"1\" _timeHide=\"0.25\"", SH_FADE,
                               SH_MOVE_DOWN, 1.0f, 0.25f, 0, false},
                      LoadCase{"_typeClose=\"SH_MOMENTAL\" _timeHide=\"2\"", SH_MOVE_DOWN, SH_MOMENTAL, 0.5f,
                               0.5f, 0, false},
                      LoadCase{"_typeOpen=\"sh_fade\" _typeClose=\"SH_MOVE_LEFT\"", SH_OTHER, SH_MOVE_LEFT,
                               0.5f, 0.5f, 0, false},
                      LoadCase{"layer=\"3\"", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 3, false},
                      LoadCase{"_layer=\"5\" layer=\"3\" _modal=\"true\"", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f,
                               0.5f, 5, true}));

// Expected end points for a window resting in the middle of a 1024 by 768 screen, at (512, 384). A
// move type names the direction of travel, so the same type starts on one side when opening and
// ends on the opposite side when closing.
struct PlaceCase {
    KEShowType type;
    float startX, startY;  // open-start for the type as open type
    float endX, endY;      // close-end for the type as close type
};

// Turns the enum back into the text the window file uses. The spelling must match exactly, because
// the loader compares case. Values without a case of their own come out as SH_MOMENTAL, which is
// how the SH_MOMENTAL row gets its name.
const char* ShowTypeName(KEShowType type) {
    switch (type) {
        case SH_MOVE_UP:
            return "SH_MOVE_UP";
        case SH_MOVE_DOWN:
            return "SH_MOVE_DOWN";
        case SH_MOVE_LEFT:
            return "SH_MOVE_LEFT";
        case SH_MOVE_RIGHT:
            return "SH_MOVE_RIGHT";
        case SH_FADE:
            return "SH_FADE";
        default:
            return "SH_MOMENTAL";
    }
}

class WindowPlace : public WindowFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WindowPlace, MiddleScreenWindowComesAndGoesOverTheEdges) {
    const PlaceCase& c = GetParam();
    const std::string type = ShowTypeName(c.type);
    // The same type goes in as open and close type, so one load yields both the entry start and
    // the exit end.
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"" + type + "\" _typeClose=\"" + type + "\"");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->onScreen.position.x, 512.0f);
    EXPECT_FLOAT_EQ(window->onScreen.position.y, 384.0f);
    EXPECT_FLOAT_EQ(window->openStart.position.x, c.startX);
    EXPECT_FLOAT_EQ(window->openStart.position.y, c.startY);
    EXPECT_FLOAT_EQ(window->closeEnd.position.x, c.endX);
    EXPECT_FLOAT_EQ(window->closeEnd.position.y, c.endY);
    // Loading already puts the live transform at the open-start, so the first drawn frame of a
    // show does not flash the window at its resting place.
    EXPECT_FLOAT_EQ(window->liveTransform->position.x, c.startX);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, c.startY);
}

// The off-screen points mirror the resting point across a screen edge. SH_MOVE_UP starts at 768 +
// 384 = 1152 and ends at -384; SH_MOVE_LEFT starts at 1024 + 512 = 1536 and ends at -512. Fade and
// momental do not travel, so start and end equal the resting point.
INSTANTIATE_TEST_SUITE_P(Types, WindowPlace,
                         ::testing::Values(PlaceCase{SH_MOVE_UP, 512, 1152, 512, -384},
                                           PlaceCase{SH_MOVE_DOWN, 512, -384, 512, 1152},
                                           PlaceCase{SH_MOVE_LEFT, 1536, 384, -512, 384},
                                           PlaceCase{SH_MOVE_RIGHT, -512, 384, 1536, 384},
                                           PlaceCase{SH_FADE, 512, 384, 512, 384},
                                           PlaceCase{SH_MOMENTAL, 512, 384, 512, 384}));

TEST_F(WindowFixture, FractionPlacementAndPixelPlacement) {
    LogWindow* fractions =
        LoadLogWindow("f", "_typePos=\"AUTO\" _position=\"0.25 0.5\" _typeOpen=\"SH_MOVE_RIGHT\"");
    ASSERT_NE(fractions, nullptr);
    // Fractions scale with the screen: 0.25 of 1024 is 256 and 0.5 of 768 is 384.
    EXPECT_FLOAT_EQ(fractions->onScreen.position.x, 256.0f);
    EXPECT_FLOAT_EQ(fractions->onScreen.position.y, 384.0f);
    // The start is the resting x mirrored over the left edge, 256 to -256. Moving it a whole
    // screen width would give -768 instead; the centred cases cannot tell the two rules apart.
    EXPECT_FLOAT_EQ(fractions->openStart.position.x, -256.0f);

    // A pixel-placed window keeps its pixels on screen and still enters from beside the screen,
    // not from its corner.
    LogWindow* pixels =
        LoadLogWindow("p", "_typePos=\"POS_IN_PIX\" _position=\"256 192\" _typeOpen=\"SH_FADE\"");
    ASSERT_NE(pixels, nullptr);
    EXPECT_FLOAT_EQ(pixels->onScreen.position.x, 256.0f);
    EXPECT_FLOAT_EQ(pixels->onScreen.position.y, 192.0f);
    // A fade has no travel, so the live position equals the pixel position straight after loading.
    EXPECT_FLOAT_EQ(pixels->liveTransform->position.x, 256.0f);
    EXPECT_FLOAT_EQ(pixels->liveTransform->position.y, 192.0f);
}

// Feeds the loader each kind of child element together, with a repeated sound id and bot elements
// of different names to show how those are resolved.
TEST_F(WindowFixture, ChildrenBackgroundSoundsAndSettings) {
    LogWindow* window = LoadLogWindow(
        "w", "",
        "<background START_COLOR=\"0 0 0 0\" END_COLOR=\"128 0 0 0\" SIZE=\"1024 768\">white.png</background>"
        "<sounds><item id=\"3\" sound=\"click\"/><item id=\"3\" sound=\"clack\"/><item id=\"4\" "
        "sound=\"x\"/></sounds>"
        "<bots><bot><param key=\"type\" value=\"show\"/><param key=\"gui\" value=\"1|2\"/></bot><b2/></bots>"
        "<SETTINGS/>");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->background, nullptr);
    EXPECT_EQ(window->backgroundStart.ToU32(), 0x00000000u);
    // The first colour component is alpha: "128 0 0 0" becomes 0x80000000, half-transparent black.
    EXPECT_EQ(window->backgroundEnd.ToU32(), 0x80000000u);
    EXPECT_FLOAT_EQ(window->background->width, 1024.0f);
    EXPECT_FLOAT_EQ(window->background->transform->position.x, 512.0f);
    EXPECT_FLOAT_EQ(window->background->transform->position.y, 384.0f);
    // The sprite's vertices start at the start colour, so a background meant to fade in is
    // invisible before the tween begins.
    EXPECT_EQ(window->background->Quad()[0].color, 0x00000000u);
    // For a repeated id the later item wins, so 3 gives "clack". An id with no entry gives an
    // empty string rather than an error.
    EXPECT_EQ(window->GetClickSound(3), "clack");
    EXPECT_EQ(window->GetClickSound(4), "x");
    EXPECT_EQ(window->GetClickSound(5), "");
    // Both children of the bots element count, whatever their tag name and even without
    // parameters; a description is kept at load and judged later, when the window is shown.
    ASSERT_EQ(window->botDescriptions.size(), 2u);
    EXPECT_EQ(window->botDescriptions[0].Get("gui").GetString(), "1|2");
    EXPECT_EQ(window->settingsName, "SETTINGS");

    // Either spelling is recognised and the later element wins; the name is stored as written in
    // the file.
    LogWindow* both = LoadLogWindow("b", "", "<SETTINGS/><settings/>");
    EXPECT_EQ(both->settingsName, "settings");
}

// Walks one full show and hide, checking hook order, flags and position at each stage. A hook
// comes before the closure for the same event, so a subclass has reacted before outside code hears
// of it.
TEST_F(WindowFixture, ShowAndHideRunTheirHooksAndClosuresInOrderOverFrameTime) {
    LogWindow* window = LoadLogWindow("w", "_timeShow=\"0.5\"");
    ASSERT_NE(window, nullptr);
    std::vector<std::string>& log = window->log;
    // The closures write into the window's own log through a void pointer, which puts hooks and
    // closures in one sequence that can be compared directly.
    window->showBeginClosure = {
        &log, [](void* l) { static_cast<std::vector<std::string>*>(l)->push_back("c:begin"); }};
    window->shownClosure = {&log,
                            [](void* l) { static_cast<std::vector<std::string>*>(l)->push_back("c:shown"); }};
    window->hiddenClosure = {
        &log, [](void* l) { static_cast<std::vector<std::string>*>(l)->push_back("c:hidden"); }};

    // Opening, the begin hook and the started hook run inside this call, before a frame passes;
    // what remains for later frames is the movement and the completion.
    ASSERT_EQ(manager->ShowWindow("w", false), window);
    EXPECT_TRUE(window->opened);
    EXPECT_TRUE(window->shown);
    EXPECT_TRUE(window->busy);
    EXPECT_THAT(log, ElementsAre("OnOpen", "OnShowBegin", "c:begin", "OnShowStarted"));
    EXPECT_EQ(manager->openWindows.size(), 1u);

    // After 0.2 of 0.5 seconds the window must be strictly between its start at -384 and its rest
    // at 384.
    Frames(2, 0.1f);
    EXPECT_LT(window->liveTransform->position.y, 384.0f);
    EXPECT_GT(window->liveTransform->position.y, -384.0f);
    // Brings the total to 0.6 seconds. The spare 0.1 keeps the check clear of rounding at exactly
    // 0.5.
    Frames(4, 0.1f);
    EXPECT_FALSE(window->busy);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, 384.0f);
    EXPECT_THAT(log, ElementsAre("OnOpen", "OnShowBegin", "c:begin", "OnShowStarted", "OnShown", "c:shown"));

    log.clear();
    ASSERT_EQ(manager->HideWindow("w", false), window);
    EXPECT_TRUE(window->busy);
    Frames(6, 0.1f);
    // The test has now run about 1.2 seconds of frame time, so the once-per-second hook can land
    // among the hide entries. It is dropped because its place is not part of the order under test.
    log.erase(std::remove(log.begin(), log.end(), "OnSecond"), log.end());
    EXPECT_THAT(log, ElementsAre("OnHideBegin", "OnHideStarted", "OnHidden", "c:hidden"));
    EXPECT_TRUE(window->hidden);
    EXPECT_FALSE(window->shown);
    EXPECT_TRUE(manager->openWindows.empty());
    // Back at the open-start, ready for the next show; still opened.
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, -384.0f);
    // Hiding and closing are separate: a hidden window leaves the open list but stays opened until
    // Close is called.
    EXPECT_TRUE(window->opened);
}

// With the second argument true the window skips its animation, yet the show delay still applies.
// Until it runs out the window is parked at (-1000, -1000) and counts as busy.
TEST_F(WindowFixture, ImmediateShowWaitsOffScreenForTheDelay) {
    LogWindow* window = LoadLogWindow("w", "_delayShow=\"0.3\"");
    manager->ShowWindow("w", true);
    EXPECT_FLOAT_EQ(window->liveTransform->position.x, -1000.0f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, -1000.0f);
    Frame(0.2f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.x, -1000.0f);
    EXPECT_TRUE(window->busy);
    // Total time is now 0.4 against a delay of 0.3, so the window jumps to its resting place and
    // becomes ready in the same frame, with no slide in between.
    Frame(0.2f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.x, 512.0f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, 384.0f);
    EXPECT_FALSE(window->busy);
}

// A zero duration must complete on the first frame instead of dividing by it. The later
// half-second frame checks that a finished move leaves the position alone.
TEST_F(WindowFixture, MoveOfNoTimeShowsInPlaceAtOnce) {
    LogWindow* window = LoadLogWindow("w", "_timeShow=\"0\"");
    manager->ShowWindow("w", false);
    Frame(0.01f);
    EXPECT_FALSE(window->busy);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, 384.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, 384.0f);
}

// An unrecognised open type has no movement, so the window stands in place from the start, but the
// completion still waits out the show time and input stays blocked until then.
TEST_F(WindowFixture, UnknownOpenTypeIsInPlaceAndBusyForTheShowTime) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SPIN\" _timeShow=\"0.4\"");
    manager->ShowWindow("w", false);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, 384.0f);
    EXPECT_TRUE(window->busy);
    Frames(3, 0.1f);
    // The total is 0.45 seconds against 0.4. Four steps of 0.1 alone would sit right on the limit,
    // where rounding could decide the result.
    Frame(0.05f);
    EXPECT_FALSE(window->busy);
}

TEST_F(WindowFixture, FadeTweensTheTreeAlphaAndAMoveShowBringsItBack) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\" _timeShow=\"0.4\"");
    ScriptedWidget* widget = window->AddWidget(1);
    manager->ShowWindow("w", false);
    // The alpha is zero before a frame has run, so a fading window is not seen opaque for an
    // instant.
    EXPECT_FLOAT_EQ(widget->alpha, 0.0f);
    Frames(3, 0.1f);
    EXPECT_GT(widget->alpha, 0.0f);
    EXPECT_LT(widget->alpha, 1.0f);
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(widget->alpha, 1.0f);
    EXPECT_FALSE(window->busy);

    manager->HideWindow("w", false);
    // No _timeHide is given, so the fade out uses the show's 0.4 seconds and 0.7 is ample.
    Frames(7, 0.1f);
    EXPECT_FLOAT_EQ(widget->alpha, 0.0f);
    EXPECT_TRUE(manager->openWindows.empty());

    // Shown again without a fade, the tree must not stay invisible.
    manager->ShowWindow("w", true);
    EXPECT_FLOAT_EQ(widget->alpha, 1.0f);
}

// Interrupts a one second show after 0.3 seconds. The pending completion of the show has to be
// cancelled with it, or it would mark the window ready in the middle of the hide.
TEST_F(WindowFixture, HideDuringShowStopsTheShow) {
    LogWindow* window = LoadLogWindow("w", "_timeShow=\"1\"");
    manager->ShowWindow("w", false);
    Frames(3, 0.1f);
    manager->HideWindow("w", false);
    // This reaches 1.1 seconds after the show began, past the moment it would have finished, yet
    // just 0.8 seconds into a hide that also takes one second. So the window must still be busy,
    // and it finishes with the next four frames.
    Frames(8, 0.1f);
    // The show's completion never comes in the middle of the hide.
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnShown"), 0);
    EXPECT_TRUE(window->busy);
    Frames(4, 0.1f);
    EXPECT_TRUE(window->hidden);
    EXPECT_FLOAT_EQ(window->liveTransform->position.y, -384.0f);
    EXPECT_TRUE(manager->openWindows.empty());
}

// Checks the pairing of widget resources: acquired once per opening, released once per closing,
// however the close is reached.
TEST_F(WindowFixture, CloseWaitsForTheHideUnlessForced) {
    LogWindow* window = LoadLogWindow("w", "");
    ScriptedWidget* widget = window->AddWidget(1);
    manager->ShowWindow("w", false);
    EXPECT_EQ(widget->acquired, 1);
    Frames(6);
    manager->HideWindow("w", false);
    // An unforced close during a hide is merely noted in closePending. Releasing now would take
    // the widgets' resources away while they are still being drawn.
    window->Close(false);
    EXPECT_TRUE(window->opened);
    EXPECT_TRUE(window->closePending);
    Frames(6);
    EXPECT_FALSE(window->opened);
    EXPECT_EQ(widget->released, 1);

    // Showing a closed window opens it again, which is why the widgets acquire a second time.
    manager->ShowWindow("w", false);
    EXPECT_EQ(widget->acquired, 2);
    // A forced close does not wait, even with the show still running. Repeating it on a closed
    // window does nothing, so the release count stays at 2.
    window->Close(true);
    EXPECT_FALSE(window->opened);
    EXPECT_EQ(widget->released, 2);
    window->Close(true);
    EXPECT_EQ(widget->released, 2);
}

// While a window animates, input must not reach its widgets. The widget is set to react to every
// kind of input tried, so a zero count proves the window stopped it.
TEST_F(WindowFixture, BusyWindowRefusesInput) {
    LogWindow* window = LoadLogWindow("w", "");
    ScriptedWidget* widget = window->AddWidget(3);
    widget->mouseUpCode = KES::GUI_CLICK;
    widget->keyDownCode = KES::GUI_CLICK;
    widget->moveCode = KES::GUI_ENTER;
    manager->ShowWindow("w", false);
    const KS_WINDOW_KEY_RESULT key = window->OnKeyDown(1);
    EXPECT_TRUE(key.busy);
    // A busy window reports the key as taken, so the caller can tell a blocked key from one nobody
    // wanted. The mouse calls just return null.
    EXPECT_TRUE(key.Taken());
    EXPECT_EQ(window->OnMouseUp(1), nullptr);
    EXPECT_EQ(window->OnMouseMove(), nullptr);
    EXPECT_EQ(widget->mouseUps + widget->keyDowns + widget->moves, 0);

    Frames(6);
    const KS_WINDOW_KEY_RESULT ready = window->OnKeyDown(1);
    EXPECT_FALSE(ready.busy);
    ASSERT_NE(ready.event, nullptr);
    EXPECT_EQ(ready.event->id, 3);
    EXPECT_THAT(window->clicks, ElementsAre(3));
}

// A plain holder for a list of text entries.
struct SoundLog {
    std::vector<std::string> entries;
};

TEST_F(WindowFixture, ReleaseClickPlaysTheSoundThenClicksThenCallsTheClosure) {
    LogWindow* window =
        LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"", "<sounds><item id=\"3\" sound=\"pop\"/></sounds>");
    ScriptedWidget* button = window->AddWidget(3);
    ScriptedWidget* arrow = window->AddWidget(7);
    manager->ShowWindow("w", false);
    Frame();
    // The lambdas capture nothing and get the log through the context pointer, since the closure
    // stores a function together with a void pointer.
    window->clickSoundClosure = {
        &window->log, [](void* l, std::string sound) {
            static_cast<std::vector<std::string>*>(l)->push_back("sound '" + sound + "'");
        }};
    window->onClickClosure = {
        &window->log, [](void* l, int id) {
            static_cast<std::vector<std::string>*>(l)->push_back("closure " + std::to_string(id));
        }};
    window->log.clear();

    button->mouseUpCode = KES::GUI_CLICK;
    EXPECT_NE(window->OnMouseUp(1), nullptr);
    EXPECT_THAT(window->log, ElementsAre("sound 'pop'", "click 3", "closure 3"));

    // Handled without a click (code 0): only the sound, empty for an id without one.
    window->log.clear();
    // Code -1 means the button did not handle the release, so the window goes on to the arrow,
    // whose code 0 means handled but not a click.
    button->mouseUpCode = -1;
    arrow->mouseUpCode = 0;
    EXPECT_NE(window->OnMouseUp(1), nullptr);
    EXPECT_THAT(window->log, ElementsAre("sound ''"));

    // A press report is neither.
    window->log.clear();
    // A press still returns an event to the caller, but plays no sound and raises no click.
    arrow->mouseUpCode = KES::GUI_PRESS;
    EXPECT_NE(window->OnMouseUp(1), nullptr);
    EXPECT_TRUE(window->log.empty());
}

TEST_F(WindowFixture, SecondHookComesOncePerSecondOfFrameTime) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"");
    manager->ShowWindow("w", false);
    window->log.clear();
    // 2.5 seconds give two calls; the odd half second keeps the count away from a whole-second
    // boundary.
    Frames(25, 0.1f);
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnSecond"), 2);
}

// Equal start and end colours need no tween, so the list is one entry shorter. The windows are
// shown directly and updated by hand, without the manager.
TEST_F(WindowFixture, BackgroundColourTweensOnlyWhenTheColoursDiffer) {
    LogWindow* same =
        LoadLogWindow("same", "", "<background START_COLOR=\"255 1 2 3\" END_COLOR=\"255 1 2 3\"/>");
    LogWindow* dim =
        LoadLogWindow("dim", "", "<background START_COLOR=\"0 0 0 0\" END_COLOR=\"200 0 0 0\"/>");
    same->Show(false);
    dim->Show(false);
    // Animation list: the move and the completion wait, plus the colour tween when there is one.
    EXPECT_EQ(same->animations.objects.size(), 2u);
    EXPECT_EQ(dim->animations.objects.size(), 3u);
    // One step of 0.6 seconds exceeds the default 0.5 second show time, so the colour must stop at
    // its end value: alpha 200 is 0xC8.
    KES::g_DeltaTime = 0.6f;
    dim->Update();
    dim->Update();
    EXPECT_EQ(dim->background->Quad()[0].color, 0xC8000000u);
}

}  // namespace

namespace {

// Bots are built from the stored descriptions when the window is shown, looking widgets up by id.
// That is why widgets added after loading are still found, and why ids or types that do not fit
// are skipped without failing the show.
TEST_F(WindowFixture, BotsAreMadeAtEveryShowForTheWidgetsTheyName) {
    LogWindow* window =
        LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"",
                      "<bots>"
                      "<b><param key=\"type\" value=\"show\"/><param key=\"gui\" value=\"1|2|99\"/>"
                      "<param key=\"delay\" value=\"0.5\"/><param key=\"time\" value=\"0.2\"/></b>"
                      "<b><param key=\"type\" value=\"hide\"/><param key=\"gui\" value=\"3\"/>"
                      "<param key=\"delay\" value=\"0\"/><param key=\"time\" value=\"0\"/></b>"
                      "<b><param key=\"type\" value=\"move\"/><param key=\"gui\" value=\"1\"/><param "
                      "key=\"delay\" value=\"0\"/>"
                      "<param key=\"time\" value=\"1\"/><param key=\"position_begin\" value=\"10 20 0\"/>"
                      "<param key=\"position_end\" value=\"30 20 0\"/></b>"
                      "<b><param key=\"type\" value=\"move\"/><param key=\"gui\" value=\"42\"/></b>"
                      "<b><param key=\"type\" value=\"animation\"/><param key=\"gui\" value=\"2\"/></b>"
                      "<b><param key=\"type\" value=\"spin\"/><param key=\"gui\" value=\"1\"/></b>"
                      "</bots>");
    ScriptedWidget* one = window->AddWidget(1);
    ScriptedWidget* two = window->AddWidget(2);
    ScriptedWidget* three = window->AddWidget(3);
    manager->ShowWindow("w", false);
    // show 1 and 2 (99 is absent), hide 3, move 1; no move for 42, no animation on a non-image.
    EXPECT_EQ(window->showBots.objects.size(), 4u);
    // A show bot hides its widget first and reveals it after its delay, and a move bot puts its
    // widget at the begin position at once. Widget 1 has both, and they run side by side.
    EXPECT_FALSE(one->visible);
    EXPECT_FALSE(two->visible);
    EXPECT_FLOAT_EQ(one->transform->position.x, 10.0f);
    // 1.2 seconds cover the longest bots: the reveal ends at 0.5 + 0.2 = 0.7 seconds and the move
    // at 1.0.
    Frames(12, 0.1f);
    EXPECT_TRUE(one->visible);
    EXPECT_FLOAT_EQ(one->alpha, 1.0f);
    EXPECT_FALSE(three->visible);
    EXPECT_FLOAT_EQ(one->transform->position.x, 30.0f);

    // A second show starts the bots again.
    manager->HideWindow("w", true);
    // Lets the hide finish, so the next show starts from a hidden window.
    Frames(2);
    manager->ShowWindow("w", false);
    EXPECT_FALSE(one->visible);
    EXPECT_FLOAT_EQ(one->transform->position.x, 10.0f);
}

}  // namespace

namespace {

// Records the messages a window sends to its child list.
class ChildRecorder : public KES::KC_BASE {
public:
    explicit ChildRecorder(std::vector<std::string>* log) : m_log(log) {}
    int HandleMessage(int code, float, float, float, void* data) override {
        // Ticks are left out, since they depend on the number of frames and would bury the
        // messages under test.
        if (code == KES::MSG_TICK) return 0;
        std::string entry = std::to_string(code);
        // The data pointer carries a key for these two messages, so it is decoded for them alone.
        if (code == KES::MSG_MOUSE_DOWN || code == KES::MSG_MOUSE_UP)
            entry += ":" + std::to_string(KES::MessageDataToKey(data));
        m_log->push_back(entry);
        return 0;
    }

private:
    std::vector<std::string>* m_log;
};

// Children added straight to the list hear of opening, input and closing in call order.
// OnKeyDown(2) arrives as the mouse-down message with key 2, and OnMouseUp(4) as the mouse-up
// message with key 4; the move has no key.
TEST_F(WindowFixture, ChildListGetsOpenCloseAndInputWithTheKey) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"");
    std::vector<std::string> messages;
    auto* child = new ChildRecorder(&messages);
    window->children.objects.push_back(child);
    manager->ShowWindow("w", false);
    // One frame completes the momental show; before that the window is busy and would refuse the
    // input.
    Frame();
    window->OnKeyDown(2);
    window->OnMouseUp(4);
    window->OnMouseMove();
    window->Close(true);
    EXPECT_THAT(messages, ElementsAre("50", "47:2", "48:4", "49", "51"));
}

}  // namespace

// Hides its window the moment the window reports it has finished appearing, noting the tree's
// alpha then.
struct HideWhenShown {
    KCWindowManager* manager = nullptr;
    ScriptedWidget* widget = nullptr;
    std::string name;
    // Negative means not yet recorded. A real alpha is zero or more, so the field doubles as the
    // flag that makes OnShown act once.
    float alphaWhenShown = -1.0f;
    static void OnShown(void* self) {
        auto* hider = static_cast<HideWhenShown*>(self);
        if (hider->alphaWhenShown >= 0.0f) return;
        // The alpha is read before the hide is requested, so the hide cannot influence the
        // recorded value.
        hider->alphaWhenShown = hider->widget->alpha;
        hider->manager->HideWindow(hider->name, false);
    }
};

// Requests a hide from inside the shown callback, the tightest point between the two animations.
// If completion were reported before the fade had written its last value, the window would sit
// slightly transparent through the whole delay. Three close types are tried because they treat
// alpha differently.
TEST_F(WindowFixture, FadeHiddenTheMomentItIsShownStaysOpaqueThroughTheHideDelay) {
    for (const char* close : {"SH_FADE", "SH_MOVE_UP", "SH_MOMENTAL"}) {
        SCOPED_TRACE(close);
        const std::string name = std::string("w_") + close;
        LogWindow* window = LoadLogWindow(name, std::string("_typeOpen=\"SH_FADE\" _typeClose=\"") + close +
                                                    "\" _timeShow=\"0.4\" _delayHide=\"1\"");
        // The closure keeps the address of this local, so it is cleared further down, before the
        // loop body ends and the object goes away.
        HideWhenShown hider{manager, window->AddWidget(1), name};
        window->shownClosure = Closure<void()>(&hider, &HideWhenShown::OnShown);
        manager->ShowWindow(name, false);
        // The frame limit makes a show that never completes fail the check below instead of
        // hanging the test. Ten frames are one second, against a 0.4 second fade.
        for (int i = 0; i < 10 && hider.alphaWhenShown < 0.0f; ++i) Frame(0.1f);
        // Finished appearing means fully there, and it stays so until the delayed hide starts.
        EXPECT_FLOAT_EQ(hider.alphaWhenShown, 1.0f);
        // Half a second into the one second delay: the window already counts as hiding, but its
        // alpha must not have moved.
        Frames(5, 0.1f);
        EXPECT_FLOAT_EQ(hider.widget->alpha, 1.0f);
        EXPECT_TRUE(window->IsHiding());
        for (int i = 0; i < 30 && !window->hidden; ++i) Frame(0.1f);
        ASSERT_TRUE(window->hidden);

        // The next show ends fully opaque too.
        window->shownClosure = {};
        manager->ShowWindow(name, false);
        for (int i = 0; i < 30 && window->busy; ++i) Frame(0.1f);
        ASSERT_FALSE(window->busy);
        EXPECT_FLOAT_EQ(hider.widget->alpha, 1.0f);
        // Hides the window and runs 1.2 seconds, longer than its one second delay, so it is out of
        // the way before the next close type is tried.
        manager->HideWindow(name, true);
        Frames(12, 0.1f);
    }
}
