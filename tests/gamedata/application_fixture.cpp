/*
 * Prepares application tests with a fresh KES application, a known desktop size, a user data
 * folder of their own and, on request, a small resource tree. PackFixture::SetUp has to run first
 * because the user folder is placed relative to Resources(). Files and desktop size must be set
 * before gcApplication::Init reads them.
 */
#include "application_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/platform/file_system.h"

namespace fs = std::filesystem;

namespace gamedata_test {

// The first row holds the column titles and the second the entry. Both arguments go in unescaped,
// so they must not contain XML markup.
std::string StringsXml(const std::string& key, const std::string& text) {
    return "<Workbook><Worksheet><Table>"
           "<Row><Cell><Data>key</Data></Cell><Cell><Data>text</Data></Cell></Row>"
           "<Row><Cell><Data>" +
           key + "</Data></Cell><Cell><Data>" + text +
           "</Data></Cell></Row>"
           "</Table></Worksheet></Workbook>";
}

void ApplicationFixture::SetUp() {
    PackFixture::SetUp();
    userHome = (fs::path(Resources()).parent_path().parent_path() / "user_data").string();
    std::error_code ec;
    fs::remove_all(userHome, ec);
    // Must be set before a gcApplication works out its user folder, or tests would touch the real
    // one.
    setenv("XDG_DATA_HOME", userHome.c_str(), 1);
    app = KES::InitApplication();
    KES::g_App = app;
    app->fullscreen = false;
    app->useDesktopSize = false;
    SetDesktop(1024, 768);
}

void ApplicationFixture::TearDown() {
    // The hooks are static and would otherwise carry over into the next test.
    gcApplication::gameHooks = {};
    unsetenv("XDG_DATA_HOME");
    PackFixture::TearDown();
}

void ApplicationFixture::SetDesktop(int width, int height) {
    app->desktopWidth = width;
    app->desktopHeight = height;
}

std::string ApplicationFixture::UserFolder() const {
    // Must agree with the company and product in WriteMinimalTree. The closing slash lets callers
    // append a file name.
    return userHome + "/Tester/Puzzle/";
}

// The files form a chain: the edition "desk" in game.xml selects the row, which names the gameplay
// file.
void ApplicationFixture::WriteMinimalTree(const std::string& fullscreen, const std::string& platform) {
    WriteResource("game.xml",
                  "<game><param key=\"lang\" value=\"en\"/>"
                  "<param key=\"company\" value=\"Tester\"/>"
                  "<param key=\"product\" value=\"Puzzle\"/>"
                  "<param key=\"fullscreen\" value=\"" +
                      fullscreen +
                      "\"/>"
                      "<param key=\"edition\" value=\"desk\"/></game>");
    WriteResource("data/share/main/other/editions.xml",
                  "<editions><edition><param key=\"type\" value=\"desk\"/>"
                  "<param key=\"platform\" value=\"" +
                      platform +
                      "\"/>"
                      "<param key=\"gameplay\" value=\"data/share/main/other gameplay.xml\"/>"
                      "</edition></editions>");
    WriteResource(
        "data/share/main/other/gameplay.xml",
        "<gameplay><param key=\"settings\" value=\"data/share/gameplay settings.xml\"/></gameplay>");
    WriteResource("data/en/strings.xml", StringsXml("hello", "Hello"));
    WriteResource("data/data.xml",
                  "<ear><ear_tile TEXTURE=\"data/share/main/other tile.png\"/>"
                  "<ear_line TEXTURE=\"data/share/main/other line.png\"/></ear>");
}

}  // namespace gamedata_test
