// One libFuzzer target per reader: the build names the reader in KES_FUZZ_READER. Each target works
// in a temporary folder of its own, whose Resources folder receives the inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/file_system.h"
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "kes_fuzz_XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    std::filesystem::current_path(folder);
    KES::KC_FILE_SYSTEM::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KES_FUZZ_READER(data, size);
    return 0;
}
