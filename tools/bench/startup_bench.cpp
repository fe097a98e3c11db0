// Start-up benchmark: runs the game as a fresh process several times and prints, for the warm runs,
// the time from the process start to the first drawn frame and to the end of the loading worker.
//
//   startup_bench [runs] [folder holding Resources]
//
// Each run is a child process of this program (the same binary with --child) that starts the real
// game, notes the two moments on the monotonic clock and closes the window. The first run warms the
// caches and is not counted. The user folder is a fresh temporary one for every run.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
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
#include "bench_child.h"

namespace {

namespace fs = std::filesystem;

using kes_bench::NowMs;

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
    double start = 0.0;
    const std::string output = kes_bench::RunChild(self, folder, "--child", &start);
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
