#pragma once
// The string table every text the user reads comes from, and the selector of the language folder
// that holds its "strings.xml".
//
// "strings.xml" is a SpreadsheetML workbook: Workbook / Worksheet / Table / Row, the first cell of
// a row is the key, the second its text. Rows keep document order and the header row is a row like
// the others. A key the table lacks looks up as itself, so a missing translation shows its key.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace KES {

// What a row holds for a cell the row does not have.
inline constexpr const char* VALUE_NOT_LOADED = "Value not loaded";

// One row of the table.
struct KS_LOCALED {
    std::int32_t row = 0;  // counted from 1 in document order
    std::string key = VALUE_NOT_LOADED;
    std::string text = VALUE_NOT_LOADED;
};

class KC_LOCALIZATION {
public:
    KC_LOCALIZATION() = default;
    KC_LOCALIZATION(const KC_LOCALIZATION&) = delete;
    KC_LOCALIZATION& operator=(const KC_LOCALIZATION&) = delete;
    KC_LOCALIZATION(KC_LOCALIZATION&&) = default;
    KC_LOCALIZATION& operator=(KC_LOCALIZATION&&) = default;
    ~KC_LOCALIZATION() { Clear(); }

    // Reads the workbook's rows in place of what the table held, so that loading another language's
    // document leaves none of the previous language's texts. False (and an empty table) when the
    // document has no Workbook / Worksheet / Table / Row.
    bool Load(const pugi::xml_document& document);

    // The text of the first row whose key equals key exactly; the key itself when no row has it.
    std::string Get(std::string_view key) const;
    std::wstring GetWide(std::string_view key) const;
    std::wstring GetWideByString(const std::string& key) const { return GetWide(key); }

    void Clear();

    const std::vector<KS_LOCALED>& Rows() const { return m_rows; }
    std::uint32_t RowCount() const { return static_cast<std::uint32_t>(m_rows.size()); }
    std::uint32_t KeyColumn() const { return m_keyColumn; }
    std::uint32_t TextColumn() const { return m_textColumn; }

private:
    void ReadRows(const pugi::xml_node& firstRow);

    std::vector<KS_LOCALED> m_rows;
    // Key -> index of its first row, so a lookup does not walk the table.
    std::unordered_map<std::string, std::size_t> m_firstRow;
    std::uint32_t m_keyColumn = 0;
    std::uint32_t m_textColumn = 0;
};

}  // namespace KES

// Chooses the language folder (root + language, "data/en") and mounts it as a resource group,
// falling back to the default language; keeps a reference on the folder's "strings.xml" while
// that language is current.
class KCLanguage {
public:
    KCLanguage() = default;
    KCLanguage(const KCLanguage&) = delete;
    KCLanguage& operator=(const KCLanguage&) = delete;
    ~KCLanguage() = default;  // the repository may be gone by now: callers Unload at shutdown

    // Unloads the current language; root := rootFolder; default and fallback := defaultLanguage.
    void Init(const std::string& defaultLanguage, const std::string& rootFolder,
              const std::string& identifier);

    // "" means the default language. Mounts the language's folder (or the default's) when it is not
    // the current one, then returns the "strings.xml" document the repository finds, referenced
    // once by the selector; null when there is none.
    pugi::xml_document* SetLanguage(const std::string& language);

    // Mounts the first folder of language, default, fallback that exists.
    void SelectFolder(const std::string& language);
    // Mounts root + language when it exists (a folder or an archive below the Resources folder).
    bool TryFolder(const std::string& language);
    std::string MakeFolderPath(const std::string& language) const { return m_root + language; }

    // Gives back the document, frees what nothing references, unmounts the folder.
    void Unload();

    const std::string& DefaultLanguage() const { return m_default; }
    const std::string& FallbackLanguage() const { return m_fallback; }
    const std::string& CurrentLanguage() const { return m_current; }
    const std::string& RootFolder() const { return m_root; }
    pugi::xml_document* Document() const { return m_document; }

private:
    std::string m_default;
    std::string m_fallback;
    std::string m_current;
    std::string m_root;
    std::string m_identifier;  // kept for the callers; nothing here reads it
    pugi::xml_document* m_document = nullptr;
};
