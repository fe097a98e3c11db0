#pragma once
// The engine's access to files: the Resources folder below the working folder, folder and zip
// listings, reading the bytes of one resource, the user's data folder and atomic file writes.
// Every path uses "/" as its only separator; file names are case-sensitive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/byte_buffer.h"

namespace KES {

struct KS_RESOURCE;

// Results of KC_FILE_SYSTEM::LoadResource besides 1 (read).
constexpr int RESOURCE_GROUP_MISSING = -1;  // group path missing, unsafe, or archive not usable
constexpr int RESOURCE_NOT_OPENED = -108;   // file or archive entry not there or not openable
constexpr int RESOURCE_READ_FAILED = -109;  // short read, corrupt data, wrong CRC, oversize

// ProbeSignature results.
constexpr std::uint32_t SIGNATURE_ZIP = 0x00034B50;
constexpr std::uint32_t SIGNATURE_UNREADABLE = 0xFFFFFFFF;

// ListDirectory modes.
constexpr int LIST_FILES = 0;
constexpr int LIST_FOLDERS = 1;

class KC_FILE_SYSTEM {
public:
    // Built on first use, from the working folder of that moment.
    static KC_FILE_SYSTEM& Instance();

    // Finds the Resources folder below the working folder, or creates it, and makes it the current
    // folder. Tests build their own instances; the engine uses Instance().
    KC_FILE_SYSTEM();

    const std::string& BaseFolder() const { return m_baseFolder; }            // working folder + "/"
    const std::string& ResourcesFolder() const { return m_resourcesFolder; }  // ... + "/Resources/"
    const std::string& CurrentFolder() const { return m_currentFolder; }

    // The process's working folder, which also becomes the current folder.
    std::string ReadCurrentDirectory();
    bool ChangeDirectory(const std::string& path);

    // Creates every missing level; true when the whole path exists afterwards. On false, errno says
    // why the making failed (ENOTDIR when something that is not a folder stands in the way).
    static bool MakeDirectories(const std::string& path);

    // SIGNATURE_ZIP when the file begins with "PK" 3, 0 otherwise, SIGNATURE_UNREADABLE when it
    // cannot be opened.
    static std::uint32_t ProbeSignature(const std::string& fileName);

    // Appends the files (LIST_FILES) or sub-folders (LIST_FOLDERS) of folder whose names end in
    // "." + extension ("*" for every name), sorted by bytes. Nothing when the folder cannot be read.
    static void ListDirectory(const std::string& folder, std::vector<std::string>& out, int mode,
                              const std::string& extension);
    static std::vector<std::string> ListFiles(const std::string& folder);

    // Appends every entry name of a zip archive, sorted by bytes (entries of equal names keep their
    // archive order). Nothing for a file that is not a zip archive.
    static void ListArchive(const std::string& path, std::vector<std::string>& out);

    // Reads the bytes of the record's file into it (kind raw bytes). Folder files may be packed;
    // their size counts a 0 added after the bytes. Archive entries are read with the record's
    // password when they are encrypted; a 0 follows their bytes too but is not counted. Files and
    // entries whose bytes would exceed maxSize are refused (RESOURCE_READ_FAILED) before they are
    // read or inflated.
    int LoadResource(KS_RESOURCE* record, std::size_t maxSize = MAX_RESOURCE_SIZE) const;

private:
    std::string m_baseFolder;
    std::string m_resourcesFolder;
    std::string m_currentFolder;
};

// True for a path relative to the Resources folder that stays inside it: not absolute, no ".."
// segment, no 0 byte. "" (the Resources folder itself) is inside.
bool IsPathInsideResources(std::string_view path);

// The user's data folder for this game: $XDG_DATA_HOME/<company>/<product>/, else
// ~/.local/share/<company>/<product>/. "" when no home folder is known or company or product is not
// a plain folder name. Nothing is created.
std::string UserDataFolder(const std::string& company, const std::string& product);

// Replaces the file at path so that a crash leaves either the old or the new contents: a temporary
// file in the same folder is written and synced, the previous file is kept as path + ".bak", the
// temporary file is renamed over path and the folder is synced. False on any failure (the old file
// is then untouched). The new file keeps the old one's mode, but its owner can always read and
// write it. Temporary files that earlier writes of path left behind (killed half-way) are removed
// first: one writer per file is assumed. A symbolic link at path stays in place: the file it points
// to is replaced in its own folder, and the backup is kept as path + ".bak". On failure errno tells
// why and failedFile (when given) names the file that could not be written: path, or its backup.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                     std::string* failedFile = nullptr);

}  // namespace KES
