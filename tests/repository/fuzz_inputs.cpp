/*
 * Hands arbitrary bytes to the folder, zip and XML readers and reports whether they could be read.
 * Bad input is an ordinary false; a reader that breaks its promises about the result aborts the
 * process. The folder and zip paths go through real files under fixed names in Resources, so two
 * runs must not share one Resources folder at the same time.
 */
#include "fuzz_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/platform/file_system.h"
#include "engine/platform/resource.h"
#include "engine/platform/xml_document.h"

namespace fuzz {

namespace {

const char* const kGroup = "fuzz_input";

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Going on after a failed write would test the bytes of an earlier input.
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// A successful read must hold exactly what it says, followed by a 0.
bool CheckRead(int result, const KES::KS_RESOURCE& record, bool sizeCountsTerminator) {
    if (result != 1) {
        // A failed read must not leave data behind.
        if (record.data) std::abort();
        return false;
    }
    if (!record.data || record.kind != KES::RESOURCE_RAW) std::abort();
    const auto* bytes = static_cast<const std::uint8_t*>(record.data);
    // Folder reads count the added 0 and zip reads do not: "abc" has size 4 from a folder and 3
    // from an archive, and bytes[3] must be 0 either way.
    const std::size_t size = record.size - (sizeCountsTerminator ? 1 : 0);
    // Volatile keeps the compiler from dropping the loop, so each byte is really touched.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum = sum + bytes[i];
    if (bytes[size] != 0) std::abort();
    return true;
}

}  // namespace

bool ReadFolderFile(const std::uint8_t* data, std::size_t size) {
    const KES::KC_FILE_SYSTEM& files = KES::KC_FILE_SYSTEM::Instance();
    KES::KC_FILE_SYSTEM::MakeDirectories(files.ResourcesFolder() + kGroup);
    WriteInput(files.ResourcesFolder() + kGroup + "/input", data, size);
    KES::KS_RESOURCE record("input");
    record.group = kGroup;
    return CheckRead(files.LoadResource(&record), record, true);
}

bool ReadZipArchive(const std::uint8_t* data, std::size_t size) {
    const KES::KC_FILE_SYSTEM& files = KES::KC_FILE_SYSTEM::Instance();
    const std::string name = std::string(kGroup) + ".zip";
    WriteInput(files.ResourcesFolder() + name, data, size);
    std::vector<std::string> entries;
    KES::KC_FILE_SYSTEM::ListArchive(files.ResourcesFolder() + name, entries);
    entries.push_back("not-an-entry");
    // Limits the work for archives with many entries. The made-up name is last, so it is cut off
    // once 16 or more entries are listed.
    if (entries.size() > 16) entries.resize(16);
    bool read = false;
    for (const std::string& entry : entries) {
        for (const char* password : {"pw", ""}) {
            KES::KS_RESOURCE record(entry);
            record.group = name;
            record.password = password;
            // CheckRead stands first so that it runs even after an earlier success; the other
            // order would skip it.
            read = CheckRead(files.LoadResource(&record), record, false) || read;
        }
    }
    return read;
}

bool LoadXml(const std::uint8_t* data, std::size_t size) {
    auto document = KES::LoadXmlDocument(data, size);
    if (!document) return false;
    // Read the whole tree the way loaders do: names, attributes and texts as wide text.
    struct Reader : pugi::xml_tree_walker {
        std::size_t characters = 0;
        bool for_each(pugi::xml_node& node) override {
            characters += std::wstring(pugi::as_wide(node.name())).size();
            characters += std::wstring(pugi::as_wide(node.value())).size();
            for (const pugi::xml_attribute& attribute : node.attributes())
                characters += std::wstring(pugi::as_wide(attribute.value())).size() + attribute.as_int();
            // Returning true keeps the walk going through the remaining nodes.
            return true;
        }
    } reader;
    document->traverse(reader);
    return true;
}

}  // namespace fuzz
