// Replays the fuzzers' seeds and every input they ever found to crash or misbehave
// (tests/data/fuzz_regressions, kept by tools/run_fuzzers.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "resource_tree.h"

namespace fs = std::filesystem;

namespace {

using Reader = bool (*)(const std::uint8_t*, std::size_t);

// A missing or unreadable folder gives an empty list rather than an exception, because both the
// constructor and increment() take the error code. Subfolders are skipped.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().string());
    return files;
}

// The folder name is looked up below both fuzz_seeds and fuzz_regressions, so one entry here ties
// a reader to its two sets of inputs.
struct Kind {
    const char* folder;
    Reader read;
};

const Kind kKinds[] = {
    {"packed", fuzz::ReadFolderFile}, {"zip", fuzz::ReadZipArchive}, {"xml", fuzz::LoadXml}};

using FuzzInputs = test::ResourceTree;

TEST_F(FuzzInputs, SeedsAreReadAsValid) {
    for (const Kind& kind : kKinds) {
        const auto files = FilesIn(std::string(KES_TEST_DATA_DIR) + "/fuzz_seeds/" + kind.folder);
        // Without this check a missing or renamed seed folder would let the test pass having read
        // nothing.
        EXPECT_FALSE(files.empty()) << kind.folder;
        for (const std::string& file : files) {
            const std::string bytes = test::ReadFile(file);
            EXPECT_TRUE(kind.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << file;
        }
    }
}

TEST_F(FuzzInputs, FoundInputsFailCleanly) {
    // Counted over all kinds: one kind without kept inputs is fine, and only when no kind has any
    // is the test reported as skipped instead of passed.
    std::size_t replayed = 0;
    for (const Kind& kind : kKinds) {
        for (const std::string& file :
             FilesIn(std::string(KES_TEST_DATA_DIR) + "/fuzz_regressions/" + kind.folder)) {
            SCOPED_TRACE(file);
            const std::string bytes = test::ReadFile(file);
            // Reaching the next input is the test: the readers abort on anything inconsistent.
            kind.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0) GTEST_SKIP() << "the fuzzers have found nothing to keep";
}

}  // namespace
