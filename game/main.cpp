#include "engine/core/app.h"
#include "engine/platform/resources_home.h"
#include "game/shell/app_entry.h"

namespace {
// The entry is registered before main runs, as the engine expects.
const bool g_Registered = (KES::RegisterApplication(&gcOnAppEntry), true);
}  // namespace

int main(int argc, char** argv) {
    (void)g_Registered;
    // Started from another folder, the game still finds the Resources beside or above itself.
    KES::ChangeToResourcesHome();
    return KES::ExitStatus(KES::RunMain(argc, argv));
}
