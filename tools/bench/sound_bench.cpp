// Whole-file sound loading: the time to open and decode every shipped sound as the sound bank does
// at start-up, and the time and peak memory of a sound whose last page claims 60,000,000 frames
// (the shipped "levelwin" with its last granule position rewritten).
//
//   ALSOFT_DRIVERS=null ./sound_bench [rounds] [folder holding Resources]
//
// Each measurement runs in a child process of its own, so that its peak resident size is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/platform/sound.h"
#include "tools/sounds/ogg_encoder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Opens each sound as a whole file `rounds` times; prints the milliseconds per round.
int LoadAll(const std::vector<std::vector<std::uint8_t>>& sounds, int rounds) {
    KES::KC_AUDIO audio;
    KES::g_Audio = &audio;
    if (audio.Init() != 1) {
        std::fprintf(stderr, "no audio device (run with ALSOFT_DRIVERS=null)\n");
        return 1;
    }
    // Processor time of this thread as well as wall time: on a busy machine it is the steadier
    // figure, and the decoding runs here.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMs();
    for (int round = 0; round < rounds; ++round) {
        for (const auto& bytes : sounds) {
            KES::KC_SOUND* sound = KES::KC_AUDIO::CreateSound(bytes.data(), bytes.size(), 1, true);
            if (!sound) {
                std::fprintf(stderr, "a sound was refused\n");
                return 1;
            }
            KES::KC_AUDIO::RemoveSound(sound);
        }
    }
    std::printf("%8.2f ms a round (%7.2f ms processor)", Seconds(start) * 1e3 / rounds,
                (ThreadCpuMs() - cpuStart) / rounds);
    KES::g_Audio = nullptr;
    return 0;
}

// Runs LoadAll in a child; prints its time and peak resident size.
void Measure(const char* what, const std::vector<std::vector<std::uint8_t>>& sounds, int rounds) {
    std::fflush(stdout);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        const int result = LoadAll(sounds, rounds);
        std::fflush(stdout);
        std::_Exit(result);
    }
    close(pipeEnds[1]);
    char text[128] = {};
    const ssize_t got = read(pipeEnds[0], text, sizeof text - 1);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-44s failed\n", what);
        return;
    }
    std::printf("%-42s %s   peak %6.1f MB\n", what, text, usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path root = argc > 2 ? fs::path(argv[2]) : fs::path(KES_SOURCE_DIR);
    const fs::path folder = root / "Resources/data/share/sound";

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".ogg" && entry.path().filename().string().rfind("music", 0) != 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::uint8_t>> shipped;
    std::size_t bytes = 0;
    for (const fs::path& file : files) {
        shipped.push_back(ReadBytes(file));
        bytes += shipped.back().size();
    }
    if (shipped.empty()) {
        std::fprintf(stderr, "no sounds in %s\n", folder.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> lying =
        sounds::WithClaimedLength(ReadBytes(folder / "levelwin.ogg"), 60'000'000);

    std::printf("%zu shipped whole-file sounds (%zu KB), %d rounds\n", shipped.size(), bytes / 1024, rounds);
    Measure("shipped sounds, each opened whole", shipped, rounds);
    Measure("levelwin.ogg claiming 60,000,000 frames", {lying}, std::min(rounds, 5));
    return 0;
}
