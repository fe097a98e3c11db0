/*
 * Picks the folder that holds the game's resources and makes it the working directory of the
 * process. ChangeToResourcesHome gathers the current directory and the executable's folder, has
 * FindResourcesHome test them in order, then moves there or prints the folders tried. A failed
 * lookup of either starting folder becomes an empty string, which skips that candidate.
 */
#include "engine/platform/resources_home.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace KES {

namespace {

// A folder named Resources is the game's only with the game's own file in it: an empty one (left
// by an old failed start, say) would end the start with a load error and no word of where the
// game looked.
bool HoldsResources(const fs::path& folder, const std::string& mark) {
    std::error_code ec;
    return fs::is_regular_file(folder / "Resources" / mark, ec);
}

}  // namespace

std::string FindResourcesHome(const std::string& working, const std::string& executableFolder, int levels,
                              const std::string& mark, std::vector<std::string>* looked) {
    std::vector<std::string> seen;
    auto tried = [&](const fs::path& folder) {
        const std::string name = folder.string();
        // A repeated folder has already failed, or the search would have ended there.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;
        seen.push_back(name);
        if (looked != nullptr) looked->push_back(name);
        return HoldsResources(folder, mark);
    };
    if (!working.empty() && tried(working)) return working;
    if (executableFolder.empty()) return {};
    fs::path folder = fs::path(executableFolder).lexically_normal();
    // The bound is inclusive: with levels 1, /opt/game/bin is tried and then /opt/game.
    for (int level = 0; level <= levels; ++level) {
        // Left in place, the slash would use up a level, as the parent of "/opt/game/bin/" is
        // "/opt/game/bin".
        if (folder.filename().empty()) folder = folder.parent_path();  // a trailing "/"
        if (tried(folder)) return folder.string();
        // The root is its own parent, and a relative path runs out of parents; both end the climb
        // early.
        if (!folder.has_parent_path() || folder.parent_path() == folder) break;
        folder = folder.parent_path();
    }
    return {};
}

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool ChangeToResourcesHome(const std::string& mark, int levels) {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    const std::string working = ec ? std::string() : current.string();
    std::vector<std::string> looked;
    const std::string home = FindResourcesHome(working, ExecutableFolder(), levels, mark, &looked);
    if (home.empty()) {
        std::fprintf(stderr, "No \"Resources\" folder holding %s found; looked in:\n", mark.c_str());
        for (const std::string& folder : looked) std::fprintf(stderr, "  %s\n", folder.c_str());
        return false;
    }
    if (home != working && chdir(home.c_str()) != 0) {
        std::fprintf(stderr, "Cannot move into %s, where \"Resources\" is\n", home.c_str());
        return false;
    }
    return true;
}

}  // namespace KES
