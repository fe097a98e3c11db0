#include "engine/platform/localization.h"

#include <filesystem>

#include <pugixml.hpp>

#include "engine/core/string_utils.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "engine/platform/resource.h"

namespace KES {

namespace {

constexpr const char* STRINGS_FILE = "strings.xml";

// The first text or CDATA child of the cell's first child (its Data element); "" when there is none.
std::string CellText(const pugi::xml_node& cell) {
    const pugi::xml_node data = cell.first_child();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return n.value();
    return {};
}

}  // namespace

bool KC_LOCALIZATION::Load(const pugi::xml_document& document) {
    Clear();
    const pugi::xml_node firstRow = document.child("Workbook").child("Worksheet").child("Table").child("Row");
    m_keyColumn = 1;
    m_textColumn = 2;
    if (!firstRow) return false;
    ReadRows(firstRow);
    return true;
}

void KC_LOCALIZATION::ReadRows(const pugi::xml_node& firstRow) {
    std::int32_t number = 0;
    for (pugi::xml_node row = firstRow; row; row = row.next_sibling()) {
        KS_LOCALED record;
        record.row = ++number;
        std::uint32_t column = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            ++column;
            if (column == m_keyColumn) record.key = CellText(cell);
            if (column == m_textColumn) record.text = CellText(cell);
        }
        m_firstRow.emplace(record.key, m_rows.size());  // an earlier row of the same key stays
        m_rows.push_back(std::move(record));
    }
}

std::string KC_LOCALIZATION::Get(std::string_view key) const {
    const auto it = m_firstRow.find(std::string(key));
    return it != m_firstRow.end() ? m_rows[it->second].text : std::string(key);
}

std::wstring KC_LOCALIZATION::GetWide(std::string_view key) const {
    return ToWide(Get(key));
}

void KC_LOCALIZATION::Clear() {
    m_rows.clear();
    m_firstRow.clear();
}

}  // namespace KES

using namespace KES;

void KCLanguage::Init(const std::string& defaultLanguage, const std::string& rootFolder,
                      const std::string& identifier) {
    Unload();
    m_root = rootFolder;
    m_identifier = identifier;
    m_fallback = defaultLanguage;
    m_default = defaultLanguage;
}

pugi::xml_document* KCLanguage::SetLanguage(const std::string& language) {
    const std::string wanted = language.empty() ? m_default : language;
    if (wanted != m_current) {
        Unload();
        SelectFolder(wanted);
    }
    if (!m_document && g_Repository) {
        // The mounted language folder's own file first, so that a file of that name in another
        // group cannot stand in for the chosen language.
        if (!m_current.empty())
            m_document = AcquireXmlResource(MakeFolderPath(m_current) + " " + STRINGS_FILE);
        if (!m_document) m_document = AcquireXmlResource(STRINGS_FILE);
    }
    return m_document;
}

void KCLanguage::SelectFolder(const std::string& language) {
    if (TryFolder(language)) return;
    if (TryFolder(m_default)) return;
    TryFolder(m_fallback);
}

bool KCLanguage::TryFolder(const std::string& language) {
    if (language.empty()) return false;
    const std::string path = MakeFolderPath(language);
    // The language comes from a configuration file: it may only name something below Resources.
    if (!IsPathInsideResources(path)) return false;
    std::error_code error;
    if (!std::filesystem::exists(KC_FILE_SYSTEM::Instance().ResourcesFolder() + path, error)) return false;
    LoadResources(path.c_str());
    m_current = language;
    return true;
}

void KCLanguage::Unload() {
    if (m_current.empty() && !m_document) return;
    // A document found outside any language folder is given back as well.
    if (m_document) ReleaseXmlResource(m_document);
    m_document = nullptr;
    if (g_Repository) g_Repository->FreeUnreferenced();
    if (!m_current.empty()) UnloadResources(MakeFolderPath(m_current).c_str());
    m_current.clear();
}
