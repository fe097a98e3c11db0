#pragma once
// A test environment that runs the test binary in a fresh temporary working folder, whose Resources
// folder the file system finds (and creates) on first use; removed again at the end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/file_system.h"

namespace kes_test {

class TemporaryWorkingFolder : public ::testing::Environment {
public:
    explicit TemporaryWorkingFolder(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / (m_prefix + "_XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::current_path(m_root);
        KES::KC_FILE_SYSTEM::Instance();  // first use: creates Resources and moves into it
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(m_root, ec);
    }

private:
    std::string m_prefix;
    std::string m_root;
};

}  // namespace kes_test
