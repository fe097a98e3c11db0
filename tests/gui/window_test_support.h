#pragma once
// Windows made from window files written into the test's Resources folder, a manager with an
// empty string table, frames of fake frame time, and stand-in widgets that report what a test
// tells them to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_object.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/localization.h"
#include "engine/platform/repository.h"

namespace window_test {

// Reports the code it is told to from the input handler the test names; counts the calls.
class ScriptedWidget : public KES::KC_GUI_OBJECT {
public:
    explicit ScriptedWidget(int id) : KC_GUI_OBJECT(id) {}

    int mouseUpCode = -1;  // -1: report nothing
    int keyDownCode = -1;
    int moveCode = -1;
    int mouseUps = 0;
    int keyDowns = 0;
    int moves = 0;
    int acquired = 0;
    int released = 0;
    std::vector<int>* drawLog = nullptr;  // ids in drawing order

    KES::KS_GUI_EVENT* OnMouseUp() override { return Answer(mouseUpCode, mouseUps); }
    KES::KS_GUI_EVENT* OnKeyDown() override { return Answer(keyDownCode, keyDowns); }
    KES::KS_GUI_EVENT* OnMouseMove() override { return Answer(moveCode, moves); }
    void Draw() override {
        if (drawLog != nullptr) drawLog->push_back(event.id);
    }
    void AcquireResources() override { ++acquired; }
    void ReleaseResources() override { ++released; }

private:
    KES::KS_GUI_EVENT* Answer(int code, int& count) {
        ++count;
        if (code < 0) return nullptr;
        event.code = code;
        return &event;
    }
};

// A window of the type "TEST_WINDOW" that records its hooks and clicks in one log.
class LogWindow : public KCWindow {
public:
    std::vector<std::string> log;
    std::vector<int> clicks;

    void OnClick(int id) override {
        clicks.push_back(id);
        log.push_back("click " + std::to_string(id));
    }
    void OnShowBegin() override { log.push_back("OnShowBegin"); }
    void OnShowStarted() override { log.push_back("OnShowStarted"); }
    void OnShown() override { log.push_back("OnShown"); }
    void OnHideBegin() override { log.push_back("OnHideBegin"); }
    void OnHideStarted() override { log.push_back("OnHideStarted"); }
    void OnHidden() override { log.push_back("OnHidden"); }
    void OnOpen() override { log.push_back("OnOpen"); }
    void OnClose() override { log.push_back("OnClose"); }
    void OnFocusLost() override { log.push_back("OnFocusLost"); }
    void OnFocusGained() override { log.push_back("OnFocusGained"); }
    void OnSecond() override { log.push_back("OnSecond"); }
    void OnLoadSettings(pugi::xml_node node) override { settingsName = node.name(); }

    // Adds a scripted widget to the tree.
    ScriptedWidget* AddWidget(int id);

    std::string settingsName;
};

// A window file: the root element "window" with the given attributes and inner XML.
std::string WindowXml(const std::string& attributes, const std::string& inner = "");

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the Resources folder and reloads the repository's main group.
    void WriteResource(const std::string& name, const std::string& bytes);
    // Writes "<name>.xml" as a "TEST_WINDOW" window named name and loads it.
    LogWindow* LoadLogWindow(const std::string& name, const std::string& attributes,
                             const std::string& inner = "");
    // One frame of the manager with the given frame time.
    void Frame(float dt = 0.1f);
    void Frames(int count, float dt = 0.1f);

    KES::KC_REPOSITORY* repository = nullptr;
    KES::KC_LOCALIZATION strings;
    KCWindowManager* manager = nullptr;
};

}  // namespace window_test
