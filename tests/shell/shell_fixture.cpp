#include "shell_fixture.h"

#include <epoxy/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/core/time.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/gui.h"
#include "engine/gui/list_box.h"
#include "engine/gui/panel.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/engine.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/shell/app_entry.h"
#include "game/shell/game.h"
#include "game/shell/loading_screen.h"
#include "support/png_implementation.h"

namespace fs = std::filesystem;

namespace shell_test {

namespace {

constexpr double kFrameUs = 1e6 / 60.0;
// The engine draws at least every other update step; a second of game time with nothing drawn is a
// fault of its pacing, whatever the machine's load.
constexpr std::uint64_t kNoFrameUs = 1'000'000;
// The loading worker runs on real time: how long a wait on it may take before it is called hung.
constexpr std::chrono::seconds kWorkerWait{240};

// Game time moves only when the loop sleeps or a frame is run; any thread may read it.
class FakeClock : public KES::KI_TIME_SOURCE {
public:
    std::uint32_t Now() override { return static_cast<std::uint32_t>(m_us.load() / 1000); }
    void Sleep(std::uint32_t ms) override { m_us += static_cast<std::uint64_t>(ms) * 1000; }
    void AdvanceUs(double us) { m_us += static_cast<std::uint64_t>(us); }
    std::uint64_t Us() const { return m_us.load(); }

private:
    std::atomic<std::uint64_t> m_us{1'000'000};
};

FakeClock g_Clock;
int g_Drawn = 0;
bool g_CaptureRequested = false;
bool g_DrawWhole = false;
Image g_Captured;
std::vector<std::string> g_Boxes;
std::vector<std::string> g_BoxWindowCaptions;

void RecordBox(const std::string& caption, const std::string& text) {
    g_Boxes.push_back(caption + "|" + text);
    auto* window = KES::g_Window ? static_cast<SDL_Window*>(KES::g_Window->Handle()) : nullptr;
    g_BoxWindowCaptions.push_back(window ? SDL_GetWindowTitle(window) : "");
}

// The drawn picture before it is presented, top row first.
Image ReadBack() {
    Image image;
    KES::KC_RENDER* render = KES::g_Render;
    if (!render) return image;
    render->Flush();
    image.width = render->BackBufferWidth();
    image.height = render->BackBufferHeight();
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(image.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(image.height - 1 - y) * row], row,
                    &image.rgba[static_cast<std::size_t>(y) * row]);
    return image;
}

// The software rasteriser needs tens of milliseconds to fill a frame: frames nobody looks at are
// drawn in full but clipped to one pixel, and captured frames whole.
void DrawOnlyWhenCaptured() {
    if (g_CaptureRequested || g_DrawWhole) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
}

// The game's render hook, then the count and the capture of the frame it drew.
int RenderAndCount(void* argument) {
    const int result = gcOnRender(argument);
    ++g_Drawn;
    if (g_CaptureRequested) {
        g_Captured = ReadBack();
        g_CaptureRequested = false;
    }
    return result;
}

struct Root {
    std::string path;
    ~Root() {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
};

Root& TheRoot() {
    static Root root;
    return root;
}

// Removes the copied tree when the tests are over.
class RootCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code error;
        fs::current_path(fs::temp_directory_path(), error);
        if (!TheRoot().path.empty()) fs::remove_all(TheRoot().path, error);
        TheRoot().path.clear();
    }
};
[[maybe_unused]] ::testing::Environment* const g_Cleanup =
    ::testing::AddGlobalTestEnvironment(new RootCleanup);

void WriteConfiguration(const std::string& language) {
    pugi::xml_document document;
    const std::string source = std::string(KES_SOURCE_DIR) + "/Resources/game.xml";
    ASSERT_TRUE(document.load_file(source.c_str())) << source;
    for (pugi::xml_node param : document.document_element().children("param")) {
        if (std::string(param.attribute("key").value()) == "lang")
            param.attribute("value").set_value(language.c_str());
    }
    ASSERT_TRUE(document.save_file((TestRoot() + "/Resources/game.xml").c_str(), "\t"));
}

std::string ConfigValue(const std::string& key) {
    pugi::xml_document document;
    document.load_file((TestRoot() + "/Resources/game.xml").c_str());
    for (pugi::xml_node param : document.document_element().children("param")) {
        if (key == param.attribute("key").value()) return param.attribute("value").value();
    }
    return "";
}

SDL_Window* SdlWindow() {
    return KES::g_Window ? static_cast<SDL_Window*>(KES::g_Window->Handle()) : nullptr;
}

Uint32 WindowId() {
    return SdlWindow() ? SDL_GetWindowID(SdlWindow()) : 0;
}

void PushButton(Uint32 type, int button) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = WindowId();
    event.button.button = static_cast<Uint8>(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&event);
}

// The rectangle a pointer-test shape covers: centred on its transform for a circle, placed by the
// transform's pivot for a rectangle.
std::optional<Rect> ShapeRect(const KES::KS_HIT_SHAPE* shape) {
    if (!shape || !shape->transform) return std::nullopt;
    const KES::KS_TRANSFORM3 world = shape->transform->GetWorld();
    if (shape->type == KES::KS_HIT_SHAPE::CIRCLE)
        return Rect{world.position.x - shape->width, world.position.y - shape->width, 2.0f * shape->width,
                    2.0f * shape->width};
    if (shape->type != KES::KS_HIT_SHAPE::RECTANGLE) return std::nullopt;
    return Rect{world.position.x - world.pivot.x * world.scale.x,
                world.position.y - world.pivot.y * world.scale.y, shape->width * world.scale.x,
                shape->height * world.scale.y};
}

// The hit shape of the widgets that test the pointer through one (check boxes and panels; a
// panel's shape has a centred transform of its own), else null.
const KES::KS_HIT_SHAPE* HitShapeOf(const KES::KC_GUI_OBJECT* widget) {
    if (const auto* box = dynamic_cast<const KES::KC_GUI_CHECKBOX5*>(widget)) return box->hitShape;
    if (const auto* ios = dynamic_cast<const KES::KC_GUI_CHECKBOX_IOS*>(widget)) return ios->hitShape;
    if (const auto* panel = dynamic_cast<const KES::KC_GUI_PANEL_BASE*>(widget)) return panel->hitShape;
    if (const auto* list = dynamic_cast<const KES::KC_GUI_LISTBOX*>(widget)) return list->listArea;
    return nullptr;
}

// The widget's size on its own transform (a button's sprite frame, else its own size).
void WidgetSize(const KES::KC_GUI_OBJECT* widget, float& width, float& height) {
    width = widget->GetWidth();
    height = widget->GetHeight();
    if (const auto* button = dynamic_cast<const KES::KC_GUI_BUTTON5*>(widget); button && button->sprite) {
        width = button->sprite->Width();
        height = button->sprite->Height();
    }
}

}  // namespace

std::optional<Rect> ShellFixture::WidgetRect(const KES::KC_GUI_OBJECT* widget) {
    if (!widget) return std::nullopt;
    if (const std::optional<Rect> shape = ShapeRect(HitShapeOf(widget)); shape && shape->width > 0.0f)
        return shape;
    float width = 0.0f, height = 0.0f;
    WidgetSize(widget, width, height);
    if (width > 0.0f && height > 0.0f) {
        // The pivot is the hot spot: a centred sprite has its middle there.
        const KES::KS_TRANSFORM3 world = widget->transform->GetWorld();
        return Rect{world.position.x - world.pivot.x * world.scale.x,
                    world.position.y - world.pivot.y * world.scale.y, width * world.scale.x,
                    height * world.scale.y};
    }
    // A widget without a size of its own covers its children.
    std::optional<Rect> all;
    for (const KES::KC_GUI_OBJECT* child : widget->children) {
        const std::optional<Rect> rect = WidgetRect(child);
        if (!rect) continue;
        if (!all) {
            all = rect;
            continue;
        }
        const float right = std::max(all->x + all->width, rect->x + rect->width);
        const float bottom = std::max(all->y + all->height, rect->y + rect->height);
        all->x = std::min(all->x, rect->x);
        all->y = std::min(all->y, rect->y);
        all->width = right - all->x;
        all->height = bottom - all->y;
    }
    return all;
}

Pixel Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
}

std::string TestRoot() {
    Root& root = TheRoot();
    if (!root.path.empty()) return root.path;
    std::string pattern = (fs::temp_directory_path() / "kes_shell_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "";
    root.path = pattern;
    fs::copy(std::string(KES_SOURCE_DIR) + "/Resources", root.path + "/Resources",
             fs::copy_options::recursive);
    // The file system takes the Resources folder below the working folder at its first use.
    fs::current_path(root.path);
    KES::KC_FILE_SYSTEM::Instance();
    return root.path;
}

void ShellFixture::SetUp() {
    static int counter = 0;
    const std::string root = TestRoot();
    ASSERT_FALSE(root.empty());
    const std::string home = root + "/user" + std::to_string(++counter);
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    g_Boxes.clear();
    g_BoxWindowCaptions.clear();
    KES::SetMessageBoxObserver(&RecordBox);
}

void ShellFixture::TearDown() {
    if (m_started && !m_ended) Quit();
    KES::SetMessageBoxObserver(nullptr);
    KES::SetTimeSource(nullptr);
    for (const std::string& path : m_replaced) {
        const fs::path shipped = fs::path(KES_SOURCE_DIR) / "Resources" / path;
        const fs::path copy = fs::path(TestRoot()) / "Resources" / path;
        std::error_code error;
        if (fs::exists(shipped))
            fs::copy_file(shipped, copy, fs::copy_options::overwrite_existing, error);
        else
            fs::remove(copy, error);
    }
    m_replaced.clear();
}

void ShellFixture::ReplaceResource(const std::string& path, const std::string& content) {
    m_replaced.push_back(path);
    const fs::path file = fs::path(TestRoot()) / "Resources" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void ShellFixture::SetLanguage(const std::string& language) {
    m_language = language;
}

bool ShellFixture::StartUp() {
    WriteConfiguration(m_language);
    m_userFolder = KES::UserDataFolder(ConfigValue("company"), ConfigValue("product"));
    KES::KC_FILE_SYSTEM::MakeDirectories(m_userFolder);

    KES::SetTimeSource(&g_Clock);
    KES::MarkMainThread();
    g_Drawn = 0;
    m_frames = 0;
    m_started = true;
    m_ended = false;
    gcInstallHooks();
    KES::OnRender->function = &RenderAndCount;
    if (!gcCreateEngine()) {
        m_result = KES::APP_EXIT_FAILED;
        m_ended = true;
        return false;
    }
    return KES::EngineBeginRun();
}

bool ShellFixture::StartToTitle() {
    if (!StartUp()) return false;
    return RunUntil([this] {
        // Every splash is skipped as a player would, with a key.
        gcLoaderScreen* loader = LoaderScreen();
        if (Loading() && loader && loader->splashIndex < static_cast<int>(loader->splashes.size())) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_SPACE;
            event.key.keysym.scancode = SDL_SCANCODE_SPACE;
            Push(event);
            event.type = SDL_KEYUP;
            Push(event);
        }
        return IsShown("Title");
    });
}

bool ShellFixture::Running() const {
    return m_started && !m_ended && KES::g_App && KES::g_App->running;
}

bool ShellFixture::Loading() const {
    return Running() && g_AppState == 0;
}

gcLoaderScreen* ShellFixture::LoaderScreen() const {
    return static_cast<gcLoaderScreen*>(KES::g_Loader);
}

bool ShellFixture::WorkerLoading() const {
    gcLoaderScreen* loader = LoaderScreen();
    return Loading() && loader && loader->progress.load() < 100;
}

// Update and render steps until the engine has drawn a frame: its rate gate holds back a step that
// comes early, and its frame gate draws only after an update. Game time bounds the wait, so that
// no load on the machine can end it early.
bool ShellFixture::RunFrame() {
    if (!Running()) return false;
    const int before = g_Drawn;
    const std::uint64_t since = g_Clock.Us();
    while (g_Drawn == before) {
        if (g_Clock.Us() - since > kNoFrameUs) {
            ADD_FAILURE() << "the engine drew nothing in a second of game time (after " << m_frames
                          << " frames" << (Loading() ? ", loading" : "") << ")";
            return false;
        }
        // While the worker loads, frames would only race ahead of it: give it the machine.
        if (WorkerLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_Clock.AdvanceUs(kFrameUs);
        KES::EngineUpdateStep();
        if (!KES::g_App->running) return false;
        DrawOnlyWhenCaptured();
        KES::EngineRenderStep();
    }
    ++m_frames;
    return true;
}

void ShellFixture::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        if (!RunFrame()) return;
}

// Frames drawn while the loading worker still works wait for the machine, not for the game: they
// are not counted against the budget, and that wait is bounded by the wall clock instead.
bool ShellFixture::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    const auto workerDeadline = std::chrono::steady_clock::now() + kWorkerWait;
    for (int counted = 0; counted < maxFrames;) {
        if (condition()) return true;
        const bool worker = WorkerLoading();
        if (worker && std::chrono::steady_clock::now() > workerDeadline) {
            ADD_FAILURE() << "the loading worker did not finish in " << kWorkerWait.count() << " s";
            return false;
        }
        if (!RunFrame()) break;
        if (!worker) ++counted;
    }
    if (condition()) return true;
    ReportWait(maxFrames);
    return false;
}

// What the screen held when a wait gave up, for the log of a failure that is hard to repeat.
void ShellFixture::ReportWait(int maxFrames) const {
    std::string open;
    if (KCWindowManager* windows = Running() && !Loading() ? Windows() : nullptr)
        for (const KCWindow* window : windows->openWindows)
            open += " " + window->_name + (window->busy ? "(busy)" : window->shown ? "" : "(hidden)");
    const std::string end =
        Running() ? "after " + std::to_string(maxFrames) + " frames" : "the loop ended first";
    std::fprintf(stderr, "[ wait     ] gave up: %s, %d drawn in all%s; open:%s\n", end.c_str(), m_frames,
                 Loading() ? ", still loading" : "", open.empty() ? " none" : open.c_str());
}

bool ShellFixture::WaitForWindow(const std::string& name, int maxFrames) {
    return RunUntil([&] { return IsShown(name); }, maxFrames);
}

bool ShellFixture::WaitForWindowGone(const std::string& name, int maxFrames) {
    return RunUntil([&] { return !IsOpen(name); }, maxFrames);
}

bool ShellFixture::WaitForStill(const std::function<std::pair<float, float>()>& position, int maxFrames) {
    std::pair<float, float> last = position();
    int still = 0;
    return RunUntil(
        [&] {
            const std::pair<float, float> now = position();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 3;
        },
        maxFrames);
}

bool ShellFixture::WaitForLoaded(int maxFrames) {
    return RunUntil([&] { return !Loading(); }, maxFrames);
}

int ShellFixture::RunToEnd(int maxFrames) {
    if (Running()) RunUntil([this] { return !Running(); }, maxFrames);
    if (!m_started || m_ended) return m_result;
    if (Running()) {
        ADD_FAILURE() << "the main loop did not end";
        KES::g_App->running = false;
    }
    KES::EngineEndRun();
    m_result = gcRunResult();
    m_ended = true;
    return m_result;
}

int ShellFixture::Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
    return RunToEnd();
}

void ShellFixture::Push(const SDL_Event& event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

void ShellFixture::PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

void ShellFixture::MoveMouse(int x, int y) {
    PushMotion(x, y);
    RunFrames(1);
}

void ShellFixture::PressMouse(int button) {
    PushButton(SDL_MOUSEBUTTONDOWN, button);
    RunFrames(1);
}

void ShellFixture::ReleaseMouse(int button) {
    PushButton(SDL_MOUSEBUTTONUP, button);
    RunFrames(1);
}

void ShellFixture::Click(int x, int y, int button) {
    // As a hand does: the pointer comes to rest on the target before the press. A single move can
    // be taken by the window the pointer leaves, so a second one reaches the widgets below it.
    MoveMouse(x - 1, y);
    RunFrames(6);
    MoveMouse(x, y);
    PressMouse(button);
    ReleaseMouse(button);
}

bool ShellFixture::ClickWidget(const std::string& window, int id) {
    const std::optional<Rect> rect = WidgetRect(window, id);
    if (!rect) return false;
    Click(rect->CenterX(), rect->CenterY());
    return true;
}

void ShellFixture::PressKey(SDL_Keycode key, const std::string& text) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = WindowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(event);
    // The text of a key comes right after its key-down, as SDL delivers it.
    if (!text.empty()) Push(TextEvent(text));
    RunFrames(1);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    Push(event);
    RunFrames(1);
}

void ShellFixture::TypeText(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = utf8.substr(i, length);
        i += length;
        SDL_Keycode key = SDLK_a;  // a letter key carries characters the keymap does not name
        if (length == 1) {
            const char c = static_cast<char>(std::tolower(lead));
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' ||
                c == '_')
                key = static_cast<SDL_Keycode>(c);
        }
        PressKey(key, character);
    }
}

SDL_Event ShellFixture::TextEvent(const std::string& utf8) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = WindowId();
    SDL_strlcpy(typed.text.text, utf8.c_str(), sizeof(typed.text.text));
    return typed;
}

void ShellFixture::SendText(const std::string& utf8) {
    Push(TextEvent(utf8));
    RunFrames(1);
}

void ShellFixture::LoseFocus() {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    RunFrames(1);
}

void ShellFixture::GainFocus() {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    RunFrames(1);
}

gcApplication& ShellFixture::App() const {
    return gcApplication::Instance();
}

gcGameData* ShellFixture::Data() const {
    return App().GameData();
}

gcGame* ShellFixture::Game() const {
    return gcGetGame();
}

KCWindowManager* ShellFixture::Windows() const {
    gcGameData* data = Data();
    return data ? &data->windows : nullptr;
}

KCWindow* ShellFixture::Window(const std::string& name) const {
    KCWindowManager* windows = Windows();
    // While the worker loads, the window manager is its alone.
    if (!windows || (Loading() && (!LoaderScreen() || !LoaderScreen()->WorkerJoined()))) return nullptr;
    return windows->FindWindow(name);
}

bool ShellFixture::IsOpen(const std::string& name) const {
    KCWindow* window = Window(name);
    return window && Windows()->IsOpen(window);
}

bool ShellFixture::IsShown(const std::string& name) const {
    KCWindow* window = Window(name);
    return window && Windows()->IsOpen(window) && window->shown && !window->busy;
}

KES::KC_GUI_OBJECT* ShellFixture::Widget(const std::string& window, int id) const {
    KCWindow* found = Window(window);
    if (!found || !found->gui || !found->gui->root) return nullptr;
    return found->gui->root->FindById(id);
}

std::optional<Rect> ShellFixture::WidgetRect(const std::string& window, int id) const {
    return WidgetRect(Widget(window, id));
}

std::string ShellFixture::Caption() const {
    SDL_Window* window = SdlWindow();
    return window ? SDL_GetWindowTitle(window) : "";
}

const std::vector<std::string>& ShellFixture::Boxes() const {
    return g_Boxes;
}

const std::vector<std::string>& ShellFixture::BoxWindowCaptions() const {
    return g_BoxWindowCaptions;
}

Image ShellFixture::ReadBackBuffer() {
    return ReadBack();
}

void ShellFixture::DrawEveryFrameWhole(bool whole) {
    g_DrawWhole = whole;
}

Image ShellFixture::CaptureFrame() {
    g_Captured = Image{};
    g_CaptureRequested = true;
    RunFrames(1);
    g_CaptureRequested = false;
    return g_Captured;
}

Image ShellFixture::DrawAlone(const std::function<void()>& draw) {
    KES::KC_RENDER* render = KES::g_Render;
    if (!render) return {};
    glDisable(GL_SCISSOR_TEST);
    if (render->BeginFrame() != KES::FRAME_BEGUN) return {};
    draw();
    Image image = ReadBack();
    render->EndFrame();
    return image;
}

std::string ShellFixture::Screenshot(const std::string& name) {
    const Image image = CaptureFrame();
    EXPECT_FALSE(image.Empty()) << "no frame was drawn for " << name;
    if (image.Empty()) return "";
    const std::string folder = std::string(KES_BUILD_DIR) + "/screens";
    fs::create_directories(folder);
    const std::string path = folder + "/" + name + "-" + m_language + ".png";
    EXPECT_TRUE(kes_test::WritePng(path, image.width, image.height, image.rgba.data())) << path;
    return path;
}

}  // namespace shell_test
