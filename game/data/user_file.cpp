#include "game/data/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/data/game_player.h"

namespace {

// A free name beside path for a file that must be kept: path + ".broken-<UTC time>" (+ "-n");
// "" when none can be found.
std::string BrokenFileName(const std::string& path) {
    const std::time_t now = static_cast<std::time_t>(KES::WallClockSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; n < 1000; ++n) {
        struct stat taken {};
        if (lstat(name.c_str(), &taken) != 0 && errno == ENOENT) return name;
        name = base + "-" + std::to_string(n);
    }
    return {};
}

// Missing only when nothing at all stands at path: a link to nowhere is still somebody's file.
KEUserFile ReadBytes(const std::string& path, std::vector<char>& bytes) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0)
        return errno == ENOENT ? KEUserFile::Missing : KEUserFile::Unreadable;
    // Not blocking: a pipe in the file's place must not hang the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return KEUserFile::Unreadable;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && static_cast<std::uintmax_t>(info.st_size) > kMaxUserFileSize) {
        close(fd);
        return KEUserFile::TooLarge;
    }
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;  // an error, or the file shrank while read
            else
                done += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return ok ? KEUserFile::Read : KEUserFile::Unreadable;
}

// Read, Missing, Unreadable, TooLarge, or NotMovable standing for "did not parse" (or has another
// root than the one asked for).
KEUserFile Parse(const std::string& path, pugi::xml_document& document, const char* root) {
    document.reset();
    std::vector<char> bytes;
    const KEUserFile status = ReadBytes(path, bytes);
    if (status != KEUserFile::Read) return status;
    if (!KES::XmlCostAcceptable(bytes.data(), bytes.size())) return KEUserFile::TooLarge;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (parsed && (!root || std::strcmp(document.document_element().name(), root) == 0))
        return KEUserFile::Read;
    document.reset();
    if (parsed) return KEUserFile::NotMovable;
    // Out of memory says nothing about the file: keep it where it is.
    return parsed.status == pugi::status_out_of_memory ? KEUserFile::Unreadable : KEUserFile::NotMovable;
}

}  // namespace

bool ReadIntactUserFile(const std::string& path, pugi::xml_document& document, const char* root) {
    return Parse(path, document, root) == KEUserFile::Read;
}

gsUserFileRead ReadUserFile(const std::string& path, pugi::xml_document& document, const char* root) {
    gsUserFileRead result;
    result.status = Parse(path, document, root);
    if (result.status != KEUserFile::NotMovable) return result;
    const std::string aside = BrokenFileName(path);
    if (aside.empty() || std::rename(path.c_str(), aside.c_str()) != 0) {
        result.status = KEUserFile::NotMovable;
        return result;
    }
    result.status = KEUserFile::MovedAside;
    result.movedAside = aside;
    return result;
}
