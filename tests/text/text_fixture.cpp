#include "text_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/platform/file_system.h"
#include "engine/platform/image.h"
#include "engine/platform/render.h"
#include "engine/platform/resource.h"
#include "support/temp_working_folder.h"

namespace fs = std::filesystem;

namespace text_test {

namespace {

// Registered during static initialisation, before the tests run. Googletest owns the environment
// and deletes it.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new kes_test::TempWorkingFolder("kes_text"));

KES::KS_TEXTURE g_Default{0, 16, 16};
// Textures made by loadTexture and not yet released; the default texture is never among them.
std::set<KES::KS_TEXTURE*> g_Live;

void InstallStandIns() {
    KES::KS_RESOURCE_SERVICES s;
    s.defaultTexture = [] { return &g_Default; };
    s.loadTexture = [](const void* data, std::size_t size) {
        int width = 0, height = 0;
        if (!KES::ReadImageSize(data, size, width, height)) return &g_Default;
        auto* texture =
            new KES::KS_TEXTURE{0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        g_Live.insert(texture);
        return texture;
    };
    s.releaseTexture = [](KES::KS_TEXTURE* texture) {
        // erase() returns 0 for the default texture or one already released, so neither is deleted
        // here.
        if (!g_Live.erase(texture)) return -1;
        delete texture;
        return 1;
    };
    KES::g_ResourceServices = s;
}

}  // namespace

const std::string& Resources() {
    return KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
}

std::string ShippedResources() {
    return std::string(KES_SOURCE_DIR) + "/Resources/";
}

void WriteResource(const std::string& path, const std::string& bytes) {
    const fs::path file = fs::path(Resources()) / path;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

void CopyShippedResources(const std::string& path) {
    const fs::path to = fs::path(Resources()) / path;
    fs::create_directories(to);
    fs::copy(fs::path(ShippedResources()) / path, to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Workbook(const std::vector<std::string>& rows) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        " <Worksheet ss:Name=\"one\"><Table>\n";
    for (const std::string& row : rows) s += "  <Row>" + row + "</Row>\n";
    s += " </Table></Worksheet>\n <Worksheet "
         "ss:Name=\"two\"><Table><Row><Cell><Data>second_sheet</Data></Cell>"
         "<Cell><Data>unused</Data></Cell></Row></Table></Worksheet>\n</Workbook>\n";
    return s;
}

// Key and text go in as raw XML, so callers escape them; this is what lets a test pass "&#10;" for
// a line break.
std::string Row(const std::string& key, const std::string& text) {
    return "<Cell><Data ss:Type=\"String\">" + key + "</Data></Cell><Cell><Data ss:Type=\"String\">" + text +
           "</Data></Cell>";
}

KES::KS_TEXTURE* StandInDefaultTexture() {
    return &g_Default;
}
int LiveStandInTextures() {
    return static_cast<int>(g_Live.size());
}

void ResourceFixture::SetUp() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Resources())) fs::remove_all(entry.path(), ec);
    repo = new KES::KC_REPOSITORY;
    KES::g_Repository = repo;
    if (!useRendererTextures) InstallStandIns();
}

void ResourceFixture::TearDown() {
    // The repository goes first, while the release callback and its textures still exist. Only
    // then are leftover textures deleted; the other way round it could release one already freed.
    delete repo;
    KES::g_Repository = nullptr;
    for (KES::KS_TEXTURE* t : g_Live) delete t;
    g_Live.clear();
    if (!useRendererTextures) KES::g_ResourceServices = {};
}

}  // namespace text_test
