/*
 * Gives the game data tests an emptied Resources folder, a new repository and writers for small
 * pack files. PackFixture::SetUp clears the folder and installs the repository before a test body
 * runs, so a body writes its files first and loads them afterwards. The XML writers build their
 * text and pass it to WriteResource, which makes the missing folders. Message boxes and fatal exit
 * codes arrive through callbacks without captures, so both are kept in storage outside the test
 * objects.
 */
#include "pack_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/platform/file_system.h"
#include "support/file_bytes.h"
#include "support/temp_working_folder.h"

namespace fs = std::filesystem;

namespace gamedata_test {

namespace {

// Registered during static initialization, before the tests run; the test framework takes
// ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new kes_test::TempWorkingFolder("kes_gamedata"));

int g_ExitCode = 0;

}  // namespace

const std::string& Resources() {
    return KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
}

void WriteResource(const std::string& path, const std::string& bytes) {
    const fs::path file = fs::path(Resources()) / path;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const fs::path& path) {
    return kes_test::ReadFile(path.string());
}

void CaptureBoxes() {
    CapturedBoxes().clear();
    KES::SetMessageBoxObserver(
        [](const std::string&, const std::string& text) { CapturedBoxes().push_back(text); });
}

std::vector<std::string>& CapturedBoxes() {
    // Built on the first call, so a reference to it can be bound at namespace scope in another
    // test source without depending on initialization order.
    static std::vector<std::string> boxes;
    return boxes;
}

void WriteDescription(const std::string& folder, const std::string& params) {
    WriteResource(folder + "/main/pack.xml",
                  "<pack size=\"240 300\"><property>" + params + "</property></pack>");
}

void WritePages(const std::string& folder, int items, const std::string& params) {
    std::string xml = "<pages cols=\"4\" rows=\"3\">";
    for (int i = 0; i < items; ++i)
        xml += "<level size=\"128 128\"><property>" + params + "</property></level>";
    WriteResource(folder + "/main/pages.xml", xml + "</pages>");
}

void WriteLevel(const std::string& path) {
    WriteResource(path,
                  "<level><settings elSize=\"26 26\" grid=\"2 1\" block=\"5 5\" shiftBlock=\"-4 -4\" "
                  "position=\"512 384\" bonuses=\"0\"><block/><selection_yes/><selection_no/></settings>"
                  "<gElements><c type=\"100\"/><c type=\"101\"/></gElements></level>");
}

void WritePack(const std::string& folder, int levels, const std::string& params) {
    WriteDescription(folder, params);
    WritePages(folder, levels);
    // The zero keeps name order equal to number order up to 99: 9 gives lvl09.xml and 12 gives
    // lvl12.xml.
    for (int i = levels; i >= 1; --i)
        WriteLevel(folder + (i < 10 ? "/lvl0" : "/lvl") + std::to_string(i) + ".xml");
}

KCPropertyMap MakeRecord(const std::vector<std::pair<std::string, std::string>>& entries) {
    KCPropertyMap record;
    for (const auto& [key, value] : entries) record.SetString(key, value);
    return record;
}

void PackFixture::SetUp() {
    std::error_code ec;
    // Only the contents go; the folder itself stays. A failed removal is put into ec and does not
    // stop the test.
    for (const auto& entry : fs::directory_iterator(Resources())) fs::remove_all(entry.path(), ec);
    repo = new KES::KC_REPOSITORY;
    KES::g_Repository = repo;
}

void PackFixture::TearDown() {
    // Members of derived fixtures, such as a pack or a store, are destroyed after TearDown, so
    // their destructors run with g_Repository already null.
    delete repo;
    KES::g_Repository = nullptr;
}

FatalErrorCatcher::FatalErrorCatcher() {
    // The code is shared by all catchers, so a new one starts from 0 and a result of 0 means no
    // fatal exit since then.
    g_ExitCode = 0;
    m_previous = KES::SetFatalExitFunction([](int code) { g_ExitCode = code; });
}

FatalErrorCatcher::~FatalErrorCatcher() {
    KES::SetFatalExitFunction(m_previous);
}

int FatalErrorCatcher::ExitCode() const {
    return g_ExitCode;
}

}  // namespace gamedata_test
