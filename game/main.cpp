#include "engine/core/app.h"
#include "engine/core/results.h"
#include "engine/platform/resources_home.h"
#include "game/shell/app_entry.h"

namespace {
// The entry is registered before main runs, as the engine expects.
const bool g_Registered = (KES::RegisterApplication(&gcOnAppEntry), true);
}  // namespace

int main(int argc, char** argv) {
    (void)g_Registered;
    // Started from another folder, the game still finds the Resources beside or above itself.
    // A Resources folder is the game's when it holds game.xml, the first file the start reads.
    // Without one nothing runs: a failed start leaves the working folder as it was.
    if (!KES::ChangeToResourcesHome("game.xml")) return KES::ExitStatus(KES::APP_EXIT_FAILED);
    return KES::ExitStatus(KES::RunMain(argc, argv));
}
