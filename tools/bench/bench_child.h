#pragma once
// Benchmarks that measure a fresh game process run themselves again as a child: the same binary
// with a flag, in the folder that holds Resources, with a fresh temporary user folder, its standard
// output read back whole.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace kes_bench {

// Milliseconds on the monotonic clock, which the child and the parent share.
inline double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `self flag` in folder and returns what it printed ("" when it could not start). spawnedAt,
// when given, receives the moment just before the child was started.
inline std::string RunChild(const std::string& self, const std::string& folder, const char* flag,
                            double* spawnedAt = nullptr) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("kes_bench_home_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("XDG_DATA_HOME=", 0) != 0 && variable.rfind("KES_NO_DIALOGS=", 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back("XDG_DATA_HOME=" + home.string());
    // A message box (no sound device, say) would wait for a click no one gives; the text goes to
    // standard error instead.
    variables.push_back("KES_NO_DIALOGS=1");
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = self;
    std::string argument = flag;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (spawnedAt) *spawnedAt = NowMs();
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (error == 0) {
        char buffer[256];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(pipeFds[0]);
    fs::remove_all(home);
    return output;
}

}  // namespace kes_bench
