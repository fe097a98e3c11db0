// Level-screen benchmark: the real game on a 20x20 level and on the title screen, beside a bare
// SDL2 + OpenGL window on the same driver.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" level_bench [folder holding Resources [program args...]]
//
// Run it in a real X window (Xvfb where there is no display), where every swap draws; SDL's
// offscreen driver also works, as each side flushes once per frame there.
//
// Prints the CPU time of the whole process per frame on a 20x20 level (median and 99th percentile
// over 600 frames) and its share of one core, once with the board standing still and once with the
// pointer crossing a cell every frame (every frame a new picture), the process's CPU use while the
// title screen sits idle (percent of one core over 10 s), and the resident memory of the game while
// playing. The level is reached as a player reaches it: the title leaves, then the level starts and
// the menus close. A bare SDL2 + OpenGL window drawing one full-screen textured quad at 60 frames a
// second is the reference; a program named after the folder (a puzzle that redraws on events only,
// for instance) is measured standing idle as a further one. Each measurement is a child process of
// this program (the same binary with --level, --title or --bare) with a fresh user folder; the game
// runs at its own pace (60 frames a second, sleeping when ahead), as a player would see it.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/engine.h"
#include "game/data/application.h"
#include "game/shell/app_entry.h"
#include "game/shell/game.h"
#include "bench_child.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = "pack08.lvl01";  // 20x20

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

void Quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool TitleShown() {
    gcGameData* data = gcApplication::Instance().GameData();
    if (data == nullptr) return false;
    KCWindow* title = data->windows.FindOpenWindow("Title");
    return title != nullptr && title->shown && !title->busy;
}

// --- the children ---

enum class Mode { Level, Title };
Mode g_Mode = Mode::Level;
int g_Stage = 0;
int g_Frames = 0;
double g_LastCpu = 0.0;
double g_StartCpu = 0.0;
double g_StartWall = 0.0;
std::vector<double> g_FrameCpu;
double g_Resident = 0.0;
double g_IdlePercent = 0.0;
std::vector<double> g_MovingCpu;
double g_MovingPercent = 0.0;

// Median and 99th percentile of per-frame figures.
std::pair<double, double> Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[values.size() * 99 / 100]};
}

void RunLevelFrame() {
    gcGame* game = gcGetGame();
    KCWindowManager& windows = gcApplication::Instance().GameData()->windows;
    if (g_Stage == 0) {
        // The way a player comes: the title leaves (taking its greeting along), then the level list
        // starts the level and closes the menus.
        if (!TitleShown()) return;
        windows.FindOpenWindow("Title")->Hide(true);
        g_Stage = 1;
        return;
    }
    if (g_Stage == 1) {
        if (windows.FindOpenWindow("Title") != nullptr || windows.FindOpenWindow("Title_Top") != nullptr)
            return;
        if (!game->StartLevel(kLevel)) {
            std::fprintf(stderr, "level %s did not start\n", kLevel);
            Quit();
            return;
        }
        windows.CloseAllWindows(false);
        g_Stage = 2;
        return;
    }
    // The start card goes at once: the board alone is measured.
    if (KCWindow* start = windows.FindOpenWindow("GP_Start")) start->Hide(true);
    if (game->Gameplay().paused) game->ProcessCommand("gameplay::resume");
    // Frames 120 to 720: the board standing still. Frames 720 to 1320: the pointer crosses a cell
    // every frame, so the row and column highlights follow it and every frame is a new picture.
    if (g_Frames >= 720) {
        const int step = g_Frames - 720;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 445 + (step % 20) * 26;
        motion.motion.y = 215 + (step / 20 % 20) * 26;
        SDL_PushEvent(&motion);
    }
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = Seconds(CLOCK_MONOTONIC);
    ++g_Frames;
    if (g_Frames == 120 || g_Frames == 720) {
        if (g_Frames == 720) {
            g_Resident = ResidentMb();
            g_IdlePercent = 100.0 * (cpu - g_StartCpu) / (wall - g_StartWall);
        }
        g_StartCpu = cpu;
        g_StartWall = wall;
    }
    if (g_Frames > 120 && g_Frames <= 720) g_FrameCpu.push_back((cpu - g_LastCpu) * 1000.0);
    if (g_Frames > 720 && g_Frames <= 1320) g_MovingCpu.push_back((cpu - g_LastCpu) * 1000.0);
    g_LastCpu = cpu;
    if (g_Frames == 1320) {
        g_MovingPercent = 100.0 * (cpu - g_StartCpu) / (wall - g_StartWall);
        Quit();
    }
}

void RunTitleFrame() {
    if (g_Stage == 0) {
        if (!TitleShown()) return;
        g_Stage = 1;
        g_StartWall = Seconds(CLOCK_MONOTONIC);
        return;
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - g_StartWall;
    if (g_Stage == 1 && wall >= 2.0) {  // settled: music started, title shown
        g_Stage = 2;
        g_StartWall = Seconds(CLOCK_MONOTONIC);
        g_StartCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    } else if (g_Stage == 2 && wall >= 10.0) {
        g_IdlePercent = 100.0 * (Seconds(CLOCK_PROCESS_CPUTIME_ID) - g_StartCpu) / wall;
        Quit();
    }
}

int MeasuredRender(void* argument) {
    const int result = gcOnRender(argument);
    if (gcGetGame() != nullptr) g_Mode == Mode::Level ? RunLevelFrame() : RunTitleFrame();
    return result;
}

int RunGame(Mode mode) {
    g_Mode = mode;
    KES::InitApplication();
    gcInstallHooks();
    KES::OnRender->function = &MeasuredRender;
    if (!gcCreateEngine()) return 1;
    KES::EngineRun();
    if (mode == Mode::Level) {
        if (g_FrameCpu.size() < 600 || g_MovingCpu.size() < 600) return 1;
        const auto [median, p99] = Spread(g_FrameCpu);
        const auto [movingMedian, movingP99] = Spread(g_MovingCpu);
        std::printf("%.3f %.3f %.1f %.2f %.3f %.3f %.2f\n", median, p99, g_Resident, g_IdlePercent,
                    movingMedian, movingP99, g_MovingPercent);
    } else {
        std::printf("%.2f\n", g_IdlePercent);
    }
    return 0;
}

// The reference: a bare SDL2 + OpenGL window on the same driver and context settings as the game,
// drawing one full-screen textured, blended quad at 60 frames a second. Prints its CPU use (percent
// of one core over 8 s, after 2 s to settle) and its resident memory.
GLuint CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

int RunBare() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                          SDL_WINDOW_OPENGL);
    if (window == nullptr) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 1;
    SDL_GL_SetSwapInterval(1);

    const GLuint program = glCreateProgram();
    glAttachShader(
        program,
        CompileShader(GL_VERTEX_SHADER,
                      "#version 330 core\n"
                      "layout(location = 0) in vec2 aPos;\n"
                      "out vec2 vUv;\n"
                      "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }\n"));
    glAttachShader(program, CompileShader(GL_FRAGMENT_SHADER,
                                          "#version 330 core\n"
                                          "in vec2 vUv;\n"
                                          "uniform sampler2D uTexture;\n"
                                          "out vec4 oColor;\n"
                                          "void main() { oColor = texture(uTexture, vUv); }\n"));
    glLinkProgram(program);
    glUseProgram(program);
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    GLuint vao = 0, buffer = 0, texture = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    std::vector<std::uint8_t> pixels(std::size_t{1024} * 768 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    pixels = {};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const bool offscreen = std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    const double start = Seconds(CLOCK_MONOTONIC);
    double startCpu = 0.0;
    int frame = 0;
    for (double wall = 0.0; wall < 10.0; wall = Seconds(CLOCK_MONOTONIC) - start) {
        if (startCpu == 0.0 && wall >= 2.0) startCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glClearColor(0.27f, 0.27f, 0.27f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(window);
        if (offscreen) glFlush();  // a pbuffer swap does not flush: draw each frame as the game does
        // Paced to 60 frames a second by the clock, as the offscreen driver does not wait for a vertical
        // sync.
        ++frame;
        const double next = start + frame / 60.0;
        const double now = Seconds(CLOCK_MONOTONIC);
        if (next > now) {
            const timespec pause{0, static_cast<long>((next - now) * 1e9)};
            nanosleep(&pause, nullptr);
        }
    }
    const double percent =
        100.0 * (Seconds(CLOCK_PROCESS_CPUTIME_ID) - startCpu) / (Seconds(CLOCK_MONOTONIC) - start - 2.0);
    std::printf("%.2f %.1f\n", percent, ResidentMb());
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Another program as a further reference (a puzzle that redraws on events only, say): started with
// the same environment, measured like the title (share of one core over 8 s after 2 s to settle)
// and ended. Returns false when it could not be started or ended early.
bool MeasureProgram(char** command, double& percent, double& resident) {
    pid_t child = 0;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) return false;
    const long ticks = sysconf(_SC_CLK_TCK);
    auto cpuSeconds = [child, ticks]() -> double {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos) return -1.0;
        std::vector<std::string> fields;
        std::size_t at = end + 2;
        while (at < text.size()) {
            const std::size_t next = text.find(' ', at);
            fields.push_back(text.substr(at, next - at));
            if (next == std::string::npos) break;
            at = next + 1;
        }
        if (fields.size() < 13) return -1.0;
        return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / static_cast<double>(ticks);
    };
    const timespec settle{2, 0}, measure{8, 0};
    nanosleep(&settle, nullptr);
    const double cpu0 = cpuSeconds(), wall0 = Seconds(CLOCK_MONOTONIC);
    nanosleep(&measure, nullptr);
    const double cpu1 = cpuSeconds(), wall1 = Seconds(CLOCK_MONOTONIC);
    resident = 0.0;
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) resident = std::atof(line.c_str() + 6) / 1024.0;
    kill(child, SIGTERM);
    int code = 0;
    waitpid(child, &code, 0);
    percent = 100.0 * (cpu1 - cpu0) / (wall1 - wall0);
    return cpu0 >= 0.0 && cpu1 >= 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--level") == 0) return RunGame(Mode::Level);
    if (argc > 1 && std::strcmp(argv[1], "--title") == 0) return RunGame(Mode::Title);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return RunBare();

    const std::string folder = argc > 1 ? argv[1] : KES_SOURCE_DIR;
    char** reference = argc > 2 ? argv + 2 : nullptr;
    using kes_bench::RunChild;
    const std::string self = fs::canonical("/proc/self/exe").string();
    double median = 0.0, p99 = 0.0, playing = 0.0, board = 0.0, idle = 0.0, bareIdle = 0.0, bare = 0.0;
    double movingMedian = 0.0, movingP99 = 0.0, moving = 0.0;
    if (std::sscanf(RunChild(self, folder, "--level").c_str(), "%lf %lf %lf %lf %lf %lf %lf", &median, &p99,
                    &playing, &board, &movingMedian, &movingP99, &moving) != 7 ||
        std::sscanf(RunChild(self, folder, "--title").c_str(), "%lf", &idle) != 1 ||
        std::sscanf(RunChild(self, folder, "--bare").c_str(), "%lf %lf", &bareIdle, &bare) != 2) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }
    std::printf(
        "level %s standing still, CPU per frame (whole process): median %.2f ms, p99 %.2f ms; %.1f %% "
        "of one core\n",
        kLevel, median, p99, board);
    std::printf(
        "level %s, pointer crossing a cell every frame: median %.2f ms, p99 %.2f ms; %.1f %% of one core\n",
        kLevel, movingMedian, movingP99, moving);
    std::printf("title screen idle: %.1f %% of one core; bare window with one full-screen quad: %.1f %%\n",
                idle, bareIdle);
    std::printf("resident memory: game playing %.1f MB, bare window %.1f MB, game's own share %.1f MB\n",
                playing, bare, playing - bare);
    double referenceIdle = 0.0, referenceResident = 0.0;
    if (reference != nullptr) {
        if (!MeasureProgram(reference, referenceIdle, referenceResident)) {
            std::fprintf(stderr, "%s could not be measured\n", reference[0]);
            return 1;
        }
        std::printf("%s standing idle: %.1f %% of one core, %.1f MB resident\n", reference[0], referenceIdle,
                    referenceResident);
    }
    return 0;
}
