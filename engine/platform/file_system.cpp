#include "engine/platform/file_system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/regular_file.h"
#include "engine/platform/byte_buffer.h"
#include "engine/platform/packed_file.h"
#include "engine/platform/resource.h"
#include "engine/platform/zip_archive.h"

namespace fs = std::filesystem;

namespace KES {

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool HasExtension(const std::string& name, const std::string& extension) {
    if (extension == "*") return true;
    const std::string suffix = "." + extension;
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int ReadFolderFile(const std::string& path, KS_RESOURCE* record, std::size_t maxSize) {
    KC_PACKED_FILE file;
    if (!file.Open(path.c_str())) return RESOURCE_NOT_OPENED;
    const std::uint64_t payload = file.PayloadSize();
    if (payload > MAX_RESOURCE_SIZE || payload > maxSize) return RESOURCE_READ_FAILED;
    ByteBuffer bytes = AllocateBytes(payload + 1);
    if (!bytes || !file.Read(bytes.get())) return RESOURCE_READ_FAILED;
    bytes[payload] = 0;
    KS_RESOURCE::FreeData(record);
    record->data = bytes.release();
    record->size = static_cast<std::uint32_t>(payload + 1);
    record->kind = RESOURCE_RAW;
    return 1;
}

int ReadArchiveEntry(const std::string& path, KS_RESOURCE* record, std::size_t maxSize) {
    ByteBuffer bytes;
    std::size_t size = 0;
    const int result = ReadZipEntry(path, record->name, record->password, bytes, size, maxSize);
    if (result != 1) return result;
    KS_RESOURCE::FreeData(record);
    record->data = bytes.release();
    record->size = static_cast<std::uint32_t>(size);
    record->kind = RESOURCE_RAW;
    return 1;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// unlink that leaves errno telling why the step before it failed.
void RemoveQuietly(const std::string& path) {
    const int error = errno;
    unlink(path.c_str());
    errno = error;
}

// A new file next to path holding data, synced; its name is returned in temp.
bool WriteTempFile(const std::string& path, const void* data, std::size_t size, mode_t mode,
                   std::string& temp) {
    temp = path + ".tmpXXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data, size) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !ok) {
        if (!ok) errno = error;
        RemoveQuietly(temp);
        return false;
    }
    return true;
}

// name + ".bak" := the current contents of file (name itself, or the file its link points to),
// replaced in one step. A hard link costs nothing; file systems without links get a copy.
bool KeepBackup(const std::string& file, const std::string& name, mode_t mode) {
    const std::string backup = name + ".bak";
    // A write killed after keeping its backup leaves the file and the backup one file: the backup
    // already holds it (and rename would leave the temporary link behind).
    struct stat current {}, kept {};
    if (stat(file.c_str(), &current) == 0 && lstat(backup.c_str(), &kept) == 0 &&
        current.st_dev == kept.st_dev && current.st_ino == kept.st_ino)
        return true;
    std::string temp = name + ".baktmpXXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    unlink(temp.c_str());
    if (link(file.c_str(), temp.c_str()) != 0) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (ec || size > MAX_RESOURCE_SIZE) {
            errno = ec ? ec.value() : EFBIG;
            return false;
        }
        ByteBuffer bytes = AllocateBytes(size);
        std::FILE* in = std::fopen(file.c_str(), "rb");
        const bool read = bytes && in && std::fread(bytes.get(), 1, size, in) == size;
        if (in) std::fclose(in);
        if (!read || !WriteTempFile(backup, bytes.get(), size, mode, temp)) return false;
    }
    if (rename(temp.c_str(), backup.c_str()) != 0) {
        RemoveQuietly(temp);
        return false;
    }
    return true;
}

// The file a write of path lands in: path, or the end of its chain of symbolic links (which need
// not exist yet). "" when the chain does not end.
std::string FollowLinks(const std::string& path) {
    fs::path file(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat entry {};
        if (lstat(file.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return file.string();
        std::error_code ec;
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) return {};
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    errno = ELOOP;
    return {};
}

std::string FolderOf(const std::string& path) {
    const fs::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : ".";
}

// True for the name of a temporary file that an atomic write of `file` makes: file + ".tmp",
// ".baktmp" or ".bak.tmp" + the six characters mkostemp puts in place of "XXXXXX".
bool IsOwnTemporary(const std::string& name, const std::string& file) {
    if (name.compare(0, file.size(), file) != 0) return false;
    const std::string rest = name.substr(file.size());
    for (const char* tag : {".tmp", ".baktmp", ".bak.tmp"}) {
        const std::string prefix = tag;
        if (rest.size() != prefix.size() + 6 || rest.compare(0, prefix.size(), prefix) != 0) continue;
        return std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(prefix.size()), rest.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0; });
    }
    return false;
}

// A write killed half-way leaves its temporary file behind: the next write of the file clears
// them, so that they cannot pile up.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string file = target.filename().string();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (IsOwnTemporary(it->path().filename().string(), file)) unlink(it->path().c_str());
    }
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

KC_FILE_SYSTEM& KC_FILE_SYSTEM::Instance() {
    static KC_FILE_SYSTEM instance;
    return instance;
}

KC_FILE_SYSTEM::KC_FILE_SYSTEM() {
    const std::string working = ReadCurrentDirectory();
    m_baseFolder = WithSlash(working);
    m_resourcesFolder = m_baseFolder + "Resources/";
    std::error_code ec;
    if (!fs::is_directory(m_resourcesFolder, ec)) {
        if (!MakeDirectories(m_resourcesFolder)) g_StatusText = "Cant create \"Resources\"directory";
        CallHook(OnResourcesLoaded);
    }
    m_currentFolder = m_baseFolder;
    ChangeDirectory(m_resourcesFolder);
}

std::string KC_FILE_SYSTEM::ReadCurrentDirectory() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    m_currentFolder = ec ? std::string() : current.string();
    return m_currentFolder;
}

bool KC_FILE_SYSTEM::ChangeDirectory(const std::string& path) {
    if (chdir(path.c_str()) != 0) return false;
    m_currentFolder = path;
    return true;
}

bool KC_FILE_SYSTEM::MakeDirectories(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::error_code made;
    fs::create_directories(path, made);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // The reason is the one the making gave: the check after it only finds that nothing is there.
    int error = made ? made.value() : ec ? ec.value() : ENOTDIR;
    // What stands in the way of a level that already "exists" is no folder (a file, a link to
    // nowhere).
    if (error == EEXIST) error = ENOTDIR;
    errno = error;
    return false;
}

std::uint32_t KC_FILE_SYSTEM::ProbeSignature(const std::string& fileName) {
    std::FILE* file = OpenRegularFileStream(fileName);
    if (!file) return SIGNATURE_UNREADABLE;
    unsigned char head[3] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == 3 && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 ? SIGNATURE_ZIP : 0;
}

void KC_FILE_SYSTEM::ListDirectory(const std::string& folder, std::vector<std::string>& out, int mode,
                                   const std::string& extension) {
    if (mode != LIST_FILES && mode != LIST_FOLDERS) return;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        if (isFolder != (mode == LIST_FOLDERS)) continue;
        std::string name = it->path().filename().string();
        if (HasExtension(name, extension)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
}

std::vector<std::string> KC_FILE_SYSTEM::ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    ListDirectory(folder, names, LIST_FILES, "*");
    return names;
}

void KC_FILE_SYSTEM::ListArchive(const std::string& path, std::vector<std::string>& out) {
    if (ProbeSignature(path) != SIGNATURE_ZIP) return;
    std::vector<std::string> names;
    ListZipEntries(path, names);
    std::stable_sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
}

int KC_FILE_SYSTEM::LoadResource(KS_RESOURCE* record, std::size_t maxSize) const {
    if (!record || !IsPathInsideResources(record->group)) return RESOURCE_GROUP_MISSING;
    const std::string path = m_resourcesFolder + record->group;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return RESOURCE_GROUP_MISSING;
    if (fs::is_directory(status)) {
        if (!IsPlainName(record->name)) return RESOURCE_NOT_OPENED;
        return ReadFolderFile(WithSlash(path) + record->name, record, maxSize);
    }
    // Entry names never reach the disk, so any name is safe; "" names no entry.
    if (record->name.empty()) return RESOURCE_NOT_OPENED;
    return ReadArchiveEntry(path, record, maxSize);
}

bool IsPathInsideResources(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return false;
    if (!path.empty() && path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string UserDataFolder(const std::string& company, const std::string& product) {
    if (!IsPlainName(company) || !IsPlainName(product)) return {};
    std::string base;
    // The base directory specification ignores relative values.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = WithSlash(home) + ".local/share";
    }
    return WithSlash(base) + company + "/" + product + "/";
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size, std::string* failedFile) {
    if (failedFile) *failedFile = path;
    if (path.empty() || path.back() == '/' || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    // A link stays a link: its target gets the new contents, replaced in the target's folder.
    // The backup stays next to the name the file is read by.
    const std::string file = FollowLinks(path);
    if (file.empty()) return false;

    struct stat old {};
    const bool hadFile = stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The owner must always be able to read the new file back and write it again.
    const mode_t mode = hadFile ? ((old.st_mode & 07777) | S_IRUSR | S_IWUSR) : 0644;

    RemoveStaleTemporaries(file);
    if (file != path) RemoveStaleTemporaries(path);

    std::string temp;
    if (!WriteTempFile(file, data, size, mode, temp)) return false;
    if (hadFile && !KeepBackup(file, path, mode)) {
        if (failedFile) *failedFile = path + ".bak";
        RemoveQuietly(temp);
        return false;
    }
    if (rename(temp.c_str(), file.c_str()) != 0) {
        RemoveQuietly(temp);
        return false;
    }
    SyncFolder(FolderOf(file));
    if (file != path) SyncFolder(FolderOf(path));
    return true;
}

}  // namespace KES
