#pragma once
// Runs a test binary in a fresh temporary working folder, removed at the end, so that the file
// system finds (creates) its Resources folder there on first use. Register it once per binary:
//   ::testing::AddGlobalTestEnvironment(new kes_test::TempWorkingFolder("kes_name"));
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/platform/file_system.h"

namespace kes_test {

class TempWorkingFolder : public ::testing::Environment {
public:
    explicit TempWorkingFolder(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / (m_prefix + "_XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::current_path(m_root);
        KES::KC_FILE_SYSTEM::Instance();  // first use: creates Resources and moves into it
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::string m_prefix;
    std::string m_root;
};

}  // namespace kes_test
