// The window manager: loading through the registry and the fallback factory, layer order, modal
// windows, input from the top down, deferred shows, the one-at-a-time queue and focus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/load_error.h"
#include "engine/gui/window_registry.h"
#include "window_test_support.h"

using namespace window_test;
using ::testing::ElementsAre;

namespace {

// Adds nothing to LogWindow. The separate type lets a dynamic_cast tell which creator made a
// window; a cast to LogWindow would succeed for both.
class FactoryWindow : public LogWindow {};

// Creates just the GAME_ONLY type. The nullptr for other types tells the loader that the factory
// does not know them either, which is how window C ends up unloaded.
KCWindow* GameFactory(pugi::xml_document* document) {
    const std::string type = document->document_element().attribute("_type").value();
    if (type != "GAME_ONLY") return nullptr;
    auto* window = new FactoryWindow();
    window->Load(document->document_element());
    window->SetupPositions();
    return window;
}

// Keeps the order of the open list, which runs from the top window to the bottom one, so the
// expected names below read top first.
std::vector<std::string> OpenNames(const KCWindowManager& manager) {
    std::vector<std::string> names;
    for (const KCWindow* window : manager.openWindows) names.push_back(window->_name);
    return names;
}

TEST_F(WindowFixture, RegistryCreatesByTypeAndReplacesOnReRegistration) {
    EXPECT_EQ(KCWindowRegistry::Instance().Create("NO_SUCH_TYPE"), nullptr);
    KCWindow* window = KCWindowRegistry::Instance().Create("TEST_WINDOW");
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<LogWindow*>(window), nullptr);
    // Create hands over a new window that the manager has not heard of, so the test has to delete
    // it.
    delete window;

    // The registry is one shared instance and the entry outlives this test, so a type name of its
    // own is used. The second registration must win: a LogWindow would fail the cast below.
    KCWindowRegistry::Instance().Register("TEST_REPLACED", []() -> KCWindow* { return new LogWindow(); });
    KCWindowRegistry::Instance().Register("TEST_REPLACED", []() -> KCWindow* { return new FactoryWindow(); });
    window = KCWindowRegistry::Instance().Create("TEST_REPLACED");
    EXPECT_NE(dynamic_cast<FactoryWindow*>(window), nullptr);
    delete window;
}

TEST_F(WindowFixture, WindowListLoadsThroughRegistryThenFactory) {
    WriteResource("a.xml", WindowXml("_type=\"TEST_WINDOW\" _name=\"A\""));
    WriteResource("b.xml", WindowXml("_type=\"GAME_ONLY\" _name=\"B\""));
    WriteResource("c.xml", WindowXml("_type=\"UNKNOWN\" _name=\"C\""));
    // The list mixes three cases: files for the registry and the factory, an entry without a file
    // that is passed over, and a type neither creator knows. Two windows remain.
    WriteResource("windows.xml",
                  "<windows><w file=\"a.xml\"/><note/><w file=\"b.xml\"/><w file=\"c.xml\"/></windows>");

    // Without a fallback factory nothing is loaded.
    EXPECT_FALSE(manager->LoadWindows("windows.xml"));
    EXPECT_TRUE(manager->loadedWindows.empty());

    manager->fallbackFactory = &GameFactory;
    // Set before the load because the manager passes it on to the windows it loads. The loop at
    // the end checks this for a registry window and a factory window alike.
    manager->clickSoundClosure = {this, [](void*, std::string) {}};
    // The result is true although c.xml produced no window, so one unknown type does not make the
    // whole list fail.
    EXPECT_TRUE(manager->LoadWindows("windows.xml"));
    ASSERT_EQ(manager->loadedWindows.size(), 2u);
    EXPECT_NE(dynamic_cast<LogWindow*>(manager->FindWindow("A")), nullptr);
    EXPECT_NE(dynamic_cast<FactoryWindow*>(manager->FindWindow("B")), nullptr);
    EXPECT_EQ(manager->FindWindow("C"), nullptr);
    for (KCWindow* window : manager->loadedWindows) {
        EXPECT_EQ(window->manager, manager);
        EXPECT_EQ(window->clickSoundClosure.object, this);
    }
}

// A global counter, because the handler below captures nothing and has no other place to count.
int g_FatalExits = 0;

TEST_F(WindowFixture, MissingWindowFileIsTheFatalLoadError) {
    g_FatalExits = 0;
    // This handler returns instead of ending the process. LoadWindow therefore runs on after the
    // fatal error and has to return nullptr without adding a window.
    const KES::FatalExitFunction previous = KES::SetFatalExitFunction([](int code) {
        EXPECT_EQ(code, -1);
        ++g_FatalExits;
    });
    EXPECT_EQ(manager->LoadWindow("missing.xml"), nullptr);
    // Put back before the checks, so a later test does not run with this handler.
    KES::SetFatalExitFunction(previous);
    EXPECT_EQ(g_FatalExits, 1);
    EXPECT_TRUE(manager->loadedWindows.empty());
}

TEST_F(WindowFixture, UnknownNamesDoNothing) {
    EXPECT_EQ(manager->ShowWindow("nope", false), nullptr);
    EXPECT_EQ(manager->HideWindow("nope", false), nullptr);
    EXPECT_EQ(manager->QueueWindow("nope"), nullptr);
    EXPECT_TRUE(manager->queue.empty());
    LoadLogWindow("closed", "");
    // The window is loaded but not shown, and hiding it gives the same nullptr as an unknown name.
    EXPECT_EQ(manager->HideWindow("closed", false), nullptr);
}

TEST_F(WindowFixture, OpenListIsSortedByLayerNewestOnTopWithinALayer) {
    LoadLogWindow("low", "layer=\"1\"");
    LoadLogWindow("high", "layer=\"5\"");
    LoadLogWindow("low2", "layer=\"1\"");
    LoadLogWindow("mid", "layer=\"3\"");
    manager->ShowWindow("low", false);
    manager->ShowWindow("high", false);
    manager->ShowWindow("low2", false);
    manager->ShowWindow("mid", false);
    // The list grows as low; high, low; high, low2, low; high, mid, low2, low. low2 goes above low
    // because it is the newer one in layer 1, and mid with layer 3 fits between 5 and 1.
    EXPECT_THAT(OpenNames(*manager), ElementsAre("high", "mid", "low2", "low"));
    // Showing a shown window changes nothing.
    EXPECT_EQ(manager->ShowWindow("low", false), manager->FindWindow("low"));
    EXPECT_THAT(OpenNames(*manager), ElementsAre("high", "mid", "low2", "low"));
}

TEST_F(WindowFixture, InputGoesFromTheTopAndStopsAtTheTakerOrAModalWindow) {
    LogWindow* top = LoadLogWindow("top", "layer=\"3\" _typeOpen=\"SH_MOMENTAL\"");
    LogWindow* modal = LoadLogWindow("modal", "layer=\"2\" _modal=\"1\" _typeOpen=\"SH_MOMENTAL\"");
    LogWindow* bottom = LoadLogWindow("bottom", "layer=\"1\" _typeOpen=\"SH_MOMENTAL\"");
    ScriptedWidget* topWidget = top->AddWidget(1);
    ScriptedWidget* modalWidget = modal->AddWidget(2);
    ScriptedWidget* bottomWidget = bottom->AddWidget(3);
    // The scripted widget answers a mouse release with this code, and the window then records a
    // click with the widget's id, here 3.
    bottomWidget->mouseUpCode = KES::GUI_CLICK;
    manager->ShowWindow("bottom", false);
    Frame();
    // Alone, the bottom window takes the click.
    EXPECT_TRUE(manager->OnMouseUp(1));
    EXPECT_THAT(bottom->clicks, ElementsAre(3));

    manager->ShowWindow("modal", false);
    manager->ShowWindow("top", false);
    Frame();
    // The modal window reacts to nothing and still keeps the click from the window below.
    EXPECT_TRUE(manager->OnMouseUp(1));
    EXPECT_TRUE(manager->OnKeyDown(1));
    EXPECT_TRUE(manager->OnMouseMove());
    EXPECT_EQ(topWidget->mouseUps, 1);
    EXPECT_EQ(modalWidget->mouseUps, 1);
    // Still 1 from the click it took while alone. The modal window kept the second release away
    // from it.
    EXPECT_EQ(bottomWidget->mouseUps, 1);
    EXPECT_EQ(bottomWidget->keyDowns, 0);
    EXPECT_THAT(bottom->clicks, ElementsAre(3));

    // The top window takes the click: the modal one is not asked.
    topWidget->mouseUpCode = KES::GUI_CLICK;
    EXPECT_TRUE(manager->OnMouseUp(1));
    EXPECT_EQ(modalWidget->mouseUps, 1);
    EXPECT_THAT(top->clicks, ElementsAre(1));
}

TEST_F(WindowFixture, InputPassesThroughWhenNoWindowTakesIt) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"");
    window->AddWidget(1);
    manager->ShowWindow("w", false);
    Frame();
    // The window is neither modal nor busy, and its widget reacts to nothing. False tells the
    // caller that the input is still free to use.
    EXPECT_FALSE(manager->OnMouseUp(1));
    EXPECT_FALSE(manager->OnKeyDown(1));
    EXPECT_FALSE(manager->OnMouseMove());
}

TEST_F(WindowFixture, BusyWindowStopsAKeyPressForTheWindowsBelow) {
    LogWindow* bottom = LoadLogWindow("bottom", "layer=\"1\" _typeOpen=\"SH_MOMENTAL\"");
    ScriptedWidget* widget = bottom->AddWidget(3);
    LoadLogWindow("top", "layer=\"2\"");
    manager->ShowWindow("bottom", false);
    Frame();
    manager->ShowWindow("top", false);
    // The top window has no momentary opening and no frame has run since its show, so it is still
    // busy. It stops the key although it is not modal and has no widget to take it.
    EXPECT_TRUE(manager->OnKeyDown(1));
    EXPECT_EQ(widget->keyDowns, 0);
}

TEST_F(WindowFixture, ShowsAskedForDuringAnInputPassJoinWhenItEnds) {
    LogWindow* window = LoadLogWindow("w", "_typeOpen=\"SH_MOMENTAL\"");
    LoadLogWindow("first", "");
    LoadLogWindow("second", "");
    window->AddWidget(4)->mouseUpCode = KES::GUI_CLICK;
    manager->ShowWindow("w", false);
    Frame();
    struct Probe {
        KCWindowManager* manager;
        std::size_t seenDuringPass = 0;
    } probe{manager};
    // A closure passes a single pointer, so the probe bundles the manager with the place for the
    // result. Both shows are asked for while the manager is still walking its open list.
    window->onClickClosure = {&probe, [](void* p, int) {
                                  auto* probe = static_cast<Probe*>(p);
                                  probe->manager->ShowWindow("first", false);
                                  probe->manager->ShowWindow("second", false);
                                  probe->seenDuringPass = probe->manager->openWindows.size();
                              }};
    EXPECT_TRUE(manager->OnMouseUp(1));
    // Only "w" is in the list during the pass. Inserting windows at once would change the list
    // under the loop that is walking it.
    EXPECT_EQ(probe.seenDuringPass, 1u);
    // The waiting shows are carried out in the order they were asked for. The three windows share
    // a layer, so the later one lies on top.
    EXPECT_THAT(OpenNames(*manager), ElementsAre("second", "first", "w"));
}

TEST_F(WindowFixture, TwoWindowsHidingInOneFrameLeaveInConsecutiveFrames) {
    LoadLogWindow("a", "_typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"");
    LoadLogWindow("b", "_typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"");
    manager->ShowWindow("a", false);
    manager->ShowWindow("b", false);
    Frame();
    manager->HideWindow("a", false);
    manager->HideWindow("b", false);
    // The top one leaves; the pass ends there, so the other is not even updated this frame.
    Frame();
    EXPECT_THAT(OpenNames(*manager), ElementsAre("a"));
    // The window was not updated in that frame, so its hide has not completed yet. It takes the
    // next frame to finish and leave.
    EXPECT_FALSE(manager->FindWindow("a")->hidden);
    Frame();
    EXPECT_TRUE(manager->openWindows.empty());
}

TEST_F(WindowFixture, ShowDuringAHideShowsAgainOnceTheHideHasEnded) {
    LogWindow* window =
        LoadLogWindow("fade", "_typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\" _timeShow=\"0.3\"");
    manager->ShowWindow("fade", false);
    Frames(4);
    manager->HideWindow("fade", false);
    Frame();
    // The window is still hiding, so the show cannot begin now. The call returns the window all
    // the same, and the request is kept until the hide is over.
    EXPECT_EQ(manager->ShowWindow("fade", false), window);
    EXPECT_TRUE(window->IsHiding());
    Frames(3);
    // The hide ended, the window left the list and came back in the same frame.
    EXPECT_THAT(OpenNames(*manager), ElementsAre("fade"));
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnHidden"), 1);
    // One begin belongs to the first show and one to the kept request. The hide ran to its end
    // exactly once and was not broken off.
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnShowBegin"), 2);
    Frames(4);
    EXPECT_FALSE(window->busy);
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnShown"), 2);
}

TEST_F(WindowFixture, QueuedWindowsShowOneAtATime) {
    for (const char* name : {"q1", "q2", "q3"})
        LoadLogWindow(name, "_typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"");
    // Nothing is queued or open yet, so q1 shows at once, while q2 and q3 wait for their turn.
    manager->QueueWindow("q1");
    manager->QueueWindow("q2");
    manager->QueueWindow("q3");
    EXPECT_THAT(OpenNames(*manager), ElementsAre("q1"));
    // A frame without a hide must not move the queue on; the next window waits until the current
    // one has left.
    Frame();
    EXPECT_THAT(OpenNames(*manager), ElementsAre("q1"));

    manager->HideWindow("q1", false);
    Frame();  // the hide ends; q1 leaves and q2 shows in this frame
    EXPECT_THAT(OpenNames(*manager), ElementsAre("q2"));
    manager->HideWindow("q2", false);
    Frame();
    EXPECT_THAT(OpenNames(*manager), ElementsAre("q3"));
    manager->HideWindow("q3", false);
    Frame();
    EXPECT_TRUE(manager->openWindows.empty());
    EXPECT_TRUE(manager->queue.empty());
}

TEST_F(WindowFixture, FocusGoesToTheWindowsDownToTheFirstModalOne) {
    LogWindow* top = LoadLogWindow("top", "layer=\"3\"");
    LogWindow* modal = LoadLogWindow("modal", "layer=\"2\" _modal=\"true\"");
    LogWindow* bottom = LoadLogWindow("bottom", "layer=\"1\"");
    manager->ShowWindow("bottom", false);
    manager->ShowWindow("top", false);
    // The earlier shows have already logged focus changes. Clearing the logs makes the counts
    // below belong to the modal show alone.
    for (LogWindow* window : {top, modal, bottom}) window->log.clear();
    manager->ShowWindow("modal", false);
    // The open list is now top, modal, bottom. Focus runs from the top down to and including the
    // modal window, and bottom lies beneath it and loses focus.
    EXPECT_EQ(std::count(top->log.begin(), top->log.end(), "OnFocusGained"), 1);
    EXPECT_EQ(std::count(modal->log.begin(), modal->log.end(), "OnFocusGained"), 1);
    EXPECT_EQ(std::count(bottom->log.begin(), bottom->log.end(), "OnFocusLost"), 1);

    // When the modal window leaves, every window is told again.
    manager->HideWindow("modal", true);
    // Cleared after the hide was asked for but before the frame in which the window leaves, so the
    // count shows what its leaving causes.
    for (LogWindow* window : {top, modal, bottom}) window->log.clear();
    Frame();
    EXPECT_THAT(OpenNames(*manager), ElementsAre("top", "bottom"));
    EXPECT_EQ(std::count(bottom->log.begin(), bottom->log.end(), "OnFocusGained"), 1);
}

TEST_F(WindowFixture, CloseAllRefreshAllAndDeleteAll) {
    LogWindow* a = LoadLogWindow("a", "");
    LogWindow* b = LoadLogWindow("b", "");
    manager->ShowWindow("a", false);
    manager->CloseAllWindows(true);
    EXPECT_FALSE(a->opened);
    // b was loaded but not opened, so closing all windows must not send it a close.
    EXPECT_EQ(std::count(b->log.begin(), b->log.end(), "OnClose"), 0);
    manager->QueueWindow("b");
    // Empties the loaded, open and waiting lists together, since the last two refer to loaded
    // windows. The pointers a and b must not be used after this call.
    manager->DeleteAllWindows();
    EXPECT_TRUE(manager->loadedWindows.empty());
    EXPECT_TRUE(manager->openWindows.empty());
    EXPECT_TRUE(manager->queue.empty());
}

}  // namespace

namespace {

TEST_F(WindowFixture, WindowShownFromAFocusClosureOrAMoveJoinsSafely) {
    LoadLogWindow("modal", "layer=\"2\" _modal=\"1\" _typeOpen=\"SH_MOMENTAL\"");
    LogWindow* below = LoadLogWindow("below", "layer=\"1\" _typeOpen=\"SH_MOMENTAL\"");
    LoadLogWindow("extra", "layer=\"0\"");
    manager->ShowWindow("below", false);
    // Showing the modal window takes the focus from this one, so the closure asks for another show
    // while the manager is still handing out focus.
    below->focusLostClosure = {manager,
                               [](void* m) { static_cast<KCWindowManager*>(m)->ShowWindow("extra", false); }};
    manager->ShowWindow("modal", false);
    // No frame runs in between, so "extra" must have joined before ShowWindow returned. Its layer
    // 0 puts it at the bottom.
    EXPECT_THAT(OpenNames(*manager), ElementsAre("modal", "below", "extra"));
}

TEST_F(WindowFixture, WindowHiddenFromItsShownClosureHides) {
    LogWindow* window =
        LoadLogWindow("fade", "_typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\" _timeShow=\"0.2\"");
    // The hide is asked for while the show is just ending. Whatever the window does after this
    // call to finish its show must not cancel the hide that has begun.
    window->shownClosure = {manager,
                            [](void* m) { static_cast<KCWindowManager*>(m)->HideWindow("fade", false); }};
    manager->ShowWindow("fade", false);
    // Enough frames for the fade in and the fade out of 0.2 each.
    Frames(6);
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OnHidden"), 1);
    EXPECT_TRUE(manager->openWindows.empty());
}

}  // namespace

namespace {

// The screen change of the game: the fade window covers the screen, its shown closure switches the
// windows behind it and hides it again.
struct ScreenChange {
    // Passed to the shown closure as its object. The closure keeps just the address, so the struct
    // has to live until the fade has been shown.
    KCWindowManager* manager;
    std::string from;
    std::string to;
};

// Swaps the two screens while the fade still covers them, and lets the fade go last. The closure
// belongs to the fade itself, so this hide begins from inside its own shown notice.
void SwitchScreens(void* change) {
    auto* c = static_cast<ScreenChange*>(change);
    c->manager->HideWindow(c->from, true);
    c->manager->ShowWindow(c->to, true);
    c->manager->HideWindow("Fade_Transition", false);
}

TEST_F(WindowFixture, SecondScreenChangeDuringTheFadeOutIsNotLost) {
    LogWindow* fade = LoadLogWindow(
        "Fade_Transition", "layer=\"9\" _typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\" _timeShow=\"0.2\"");
    for (const char* name : {"A", "B", "C"})
        LoadLogWindow(name, "_typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"");
    manager->ShowWindow("A", false);
    Frame();

    ScreenChange first{manager, "A", "B"};
    fade->shownClosure = {&first, &SwitchScreens};
    manager->ShowWindow("Fade_Transition", false);
    // The fade finishes opening within these two frames and its closure runs at once: A is gone, B
    // is shown, and the fade has started to clear.
    Frames(2);
    ASSERT_TRUE(fade->IsHiding());
    ASSERT_THAT(OpenNames(*manager), ElementsAre("Fade_Transition", "B"));

    // The player asks for the next screen while the fade still clears.
    ScreenChange second{manager, "B", "C"};
    fade->shownClosure = {&second, &SwitchScreens};
    // The fade is still hiding, so this show is kept until the hide ends. Then the fade covers the
    // screen again, and its closure, now pointing at the second change, replaces B with C.
    manager->ShowWindow("Fade_Transition", false);
    Frames(12);
    // A lost request would leave B here, and a fade that did not hide again would still be in the
    // list.
    EXPECT_THAT(OpenNames(*manager), ElementsAre("C"));
}

}  // namespace

namespace {

TEST_F(WindowFixture, WindowsDrawFromTheLowestLayerUp) {
    std::vector<int> drawn;
    int id = 1;
    for (const char* layer : {"2", "0", "1"}) {
        LogWindow* window = LoadLogWindow(std::string("w") + layer, std::string("layer=\"") + layer + "\"");
        // The ids follow the loading order: layer 2 gets id 1, layer 0 gets id 2 and layer 1 gets
        // id 3. Each widget notes its id in the shared vector when it is drawn.
        window->AddWidget(id++)->drawLog = &drawn;
        manager->ShowWindow(window->_name, false);
    }
    manager->Draw();
    // Layers 0, 1 and 2 carry the ids 2, 3 and 1. Drawing runs against the order of the open list,
    // so a higher window paints over those below it.
    EXPECT_THAT(drawn, ElementsAre(2, 3, 1));
}

}  // namespace
