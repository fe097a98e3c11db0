#pragma once
// A file's whole bytes, read and written as tests set up and check user files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kes_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the folders on the way.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kes_test
