/*
 * Gives each window test a fresh repository and window manager over an emptied Resources folder,
 * with fake texture services instead of real pictures. SetUp installs the services before it
 * creates the repository and then the manager, and TearDown takes them down in the opposite order.
 * In between, a test writes window files, loads them as LogWindow objects and moves the manager on
 * by frames of a chosen length.
 */
#include "window_test_support.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <fstream>

#include "engine/core/app.h"
#include "engine/gui/window_registry.h"
#include "engine/platform/file_system.h"
#include "engine/platform/resource.h"

namespace fs = std::filesystem;

namespace window_test {

namespace {

// The suite's temporary working folder (and so its Resources folder) comes from gui_test_support.
KES::KS_TEXTURE g_Default{0, 16, 16};
// Textures made by loadTexture and not yet released. The shared default never enters the set, so
// releasing it returns -1 and deletes nothing.
std::set<KES::KS_TEXTURE*> g_Textures;

const KSWindowRegistration kLogWindow("TEST_WINDOW", []() -> KCWindow* { return new LogWindow(); });

}  // namespace

ScriptedWidget* LogWindow::AddWidget(int id) {
    auto* widget = new ScriptedWidget(id);
    gui->root->AttachChild(widget);
    gui->Rebuild();
    return widget;
}

std::string WindowXml(const std::string& attributes, const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<window " + attributes + ">" + inner + "</window>\n";
}

void WindowFixture::SetUp() {
    const std::string& resources = KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(resources)) fs::remove_all(entry.path(), ec);
    KES::KS_RESOURCE_SERVICES services;
    services.defaultTexture = [] { return &g_Default; };
    // "TEX <width> <height>" files are pictures of that size; anything else is the default.
    services.loadTexture = [](const void* data, std::size_t size) {
        // The data has a size but no promised terminator, so it is copied into a string before
        // sscanf reads it; "TEX 32 8" gives a 32 by 8 texture.
        unsigned w = 0, h = 0;
        const std::string text(static_cast<const char*>(data), size);
        if (std::sscanf(text.c_str(), "TEX %u %u", &w, &h) != 2) return &g_Default;
        auto* texture = new KES::KS_TEXTURE{0, w, h};
        g_Textures.insert(texture);
        return texture;
    };
    services.releaseTexture = [](KES::KS_TEXTURE* texture) {
        if (g_Textures.erase(texture) == 0) return -1;
        delete texture;
        return 1;
    };
    KES::g_ResourceServices = services;
    repository = new KES::KC_REPOSITORY;
    KES::g_Repository = repository;
    manager = new KCWindowManager(&strings);
    KES::g_DeltaTime = 0.0f;
}

// The services stay installed until the manager and repository are gone, so textures released by
// their destructors still reach releaseTexture; whatever remains in the set is deleted afterwards.
void WindowFixture::TearDown() {
    delete manager;
    delete repository;
    KES::g_Repository = nullptr;
    KES::g_ResourceServices = {};
    for (KES::KS_TEXTURE* texture : g_Textures) delete texture;
    g_Textures.clear();
    KES::g_DeltaTime = 0.0f;
}

// The name may contain subfolders. The temporary stream closes at the end of its statement, so the
// bytes are written out before LoadMain reads the folder.
void WindowFixture::WriteResource(const std::string& name, const std::string& bytes) {
    const fs::path file = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    repository->LoadMain();
}

// Returns null when the manager gives no window or one that is not a LogWindow.
LogWindow* WindowFixture::LoadLogWindow(const std::string& name, const std::string& attributes,
                                        const std::string& inner) {
    WriteResource(name + ".xml",
                  WindowXml("_type=\"TEST_WINDOW\" _name=\"" + name + "\" " + attributes, inner));
    return dynamic_cast<LogWindow*>(manager->LoadWindow(name + ".xml"));
}

void WindowFixture::Frame(float dt) {
    KES::g_DeltaTime = dt;
    manager->Update();
}

void WindowFixture::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) Frame(dt);
}

}  // namespace window_test
