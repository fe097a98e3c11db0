#pragma once
// Where the game finds its "Resources" folder when it is started from another folder (a build
// folder, a desktop launcher): beside the executable or a few folders above it.
#include <string>
#include <vector>

namespace KES {

// The folder to run in: `working` when it holds a "Resources" folder with the file `mark` in it
// (the game's own, so that a stray folder of that name is not taken), otherwise the first of the
// executable's folder and up to `levels` folders above it that holds one. Empty when none does;
// every folder tried is appended to `looked` (when given), in order and once.
std::string FindResourcesHome(const std::string& working, const std::string& executableFolder, int levels,
                              const std::string& mark, std::vector<std::string>* looked = nullptr);

// The folder of the running executable; empty when the system does not say.
std::string ExecutableFolder();

// Before the file system's first use: moves into the folder FindResourcesHome gives. When none
// holds "Resources", says on standard error where it looked and returns false: the game cannot
// start, and the file system must not be used (it would make an empty "Resources" folder).
bool ChangeToResourcesHome(const std::string& mark, int levels = 4);

}  // namespace KES
