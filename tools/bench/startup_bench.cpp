// Start-up benchmark: runs the game as a fresh process several times and prints, for the warm runs,
// the time from the process start to the first drawn frame and to the end of the loading worker.
//
//   startup_bench [runs] [folder holding Resources]
//
// Each run is a child process of this program (the same binary with --child) that starts the real
// game, notes the two moments on the monotonic clock and closes the window. The first run warms the
// caches and is not counted. The user folder is a fresh temporary one for every run.
#include <epoxy/gl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/thread.h"
#include "engine/platform/engine.h"
#include "game/shell/app_entry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// --- the child: the game with two stopwatches ---

double g_Main = 0.0;
double g_InitBegin = 0.0;
double g_InitEnd = 0.0;
double g_FirstFrame = 0.0;
std::atomic<double> g_WorkerEnd{0.0};
std::thread g_Watcher;
bool g_Watching = false;

int TimedInit(void* argument) {
    g_InitBegin = NowMs();
    const int result = gcOnInit(argument);
    g_InitEnd = NowMs();
    if (result == 1 && KES::g_Loader) {
        // The worker's end is its progress reaching 100; watched closely, not only once per frame.
        KES::KC_LOADER* loader = KES::g_Loader;
        g_Watching = true;
        g_Watcher = std::thread([loader] {
            while (loader->progress.load() < 100) std::this_thread::sleep_for(std::chrono::microseconds(200));
            g_WorkerEnd = NowMs();
        });
    }
    return result;
}

int TimedRender(void* argument) {
    // The loading screen is deleted only after progress 100: stop watching before it can go.
    if (g_Watching && KES::g_Loader && KES::g_Loader->progress.load() >= 100) {
        g_Watcher.join();
        g_Watching = false;
    }
    const int result = gcOnRender(argument);
    if (g_FirstFrame == 0.0) {
        glFinish();  // drawn, not only queued
        g_FirstFrame = NowMs();
    }
    if (g_WorkerEnd.load() > 0.0 && !g_Watching) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return result;
}

int RunChild() {
    g_Main = NowMs();
    KES::InitApplication();
    gcInstallHooks();
    KES::OnInit->function = &TimedInit;
    KES::OnRender->function = &TimedRender;
    if (!gcCreateEngine()) return 1;
    KES::EngineRun();
    if (g_Watching) g_Watcher.join();
    std::printf("%.3f %.3f %.3f %.3f %.3f\n", g_FirstFrame, g_WorkerEnd.load(), g_Main, g_InitBegin, g_InitEnd);
    return 0;
}

// --- the parent ---

struct Run {
    double firstFrame = 0.0;
    double workerEnd = 0.0;
    double main = 0.0;       // the child's main entered
    double initBegin = 0.0;  // window, renderer and audio made: the game's initialisation begins
    double initEnd = 0.0;    // configuration, loading screen and worker started
};

bool RunOnce(const std::string& self, const std::string& folder, Run& run) {
    const fs::path home = fs::temp_directory_path() / ("kes_startup_bench_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0) variables.emplace_back(*entry);
    }
    variables.push_back("XDG_DATA_HOME=" + home.string());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = self;
    std::string flag = "--child";
    char* argv[] = {program.data(), flag.data(), nullptr};
    pid_t child = 0;
    const double start = NowMs();
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(home);

    double t[5] = {};
    if (std::sscanf(output.c_str(), "%lf %lf %lf %lf %lf", &t[0], &t[1], &t[2], &t[3], &t[4]) != 5 || t[0] == 0.0 ||
        t[1] == 0.0)
        return false;
    run.firstFrame = t[0] - start;
    run.workerEnd = t[1] - start;
    run.main = t[2] - start;
    run.initBegin = t[3] - start;
    run.initEnd = t[4] - start;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--child") return RunChild();

    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const std::string folder = argc > 2 ? argv[2] : KES_SOURCE_DIR;
    if (!fs::is_directory(folder + "/Resources")) {
        std::fprintf(stderr, "no Resources folder in %s\n", folder.c_str());
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<double> firstFrames, workerEnds;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!RunOnce(self, folder, run)) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        std::printf("run %d%s: first frame %.1f ms, data loaded %.1f ms (main %.1f, engine made %.1f, init done %.1f)\n",
                    i + 1, i == 0 ? " (cold, not counted)" : "", run.firstFrame, run.workerEnd, run.main, run.initBegin,
                    run.initEnd);
        if (i == 0) continue;
        firstFrames.push_back(run.firstFrame);
        workerEnds.push_back(run.workerEnd);
    }
    std::printf("warm median of %zu runs: first frame %.1f ms, data loaded %.1f ms\n", firstFrames.size(),
                Median(firstFrames), Median(workerEnds));
    return 0;
}
