#include "game/data/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/regular_file.h"
#include "engine/core/string_utils.h"
#include "engine/platform/localization.h"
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
// error is the reason for Unreadable.
KEUserFile ReadBytes(const std::string& path, std::vector<char>& bytes, int& error) {
    error = 0;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        error = errno;
        return error == ENOENT ? KEUserFile::Missing : KEUserFile::Unreadable;
    }
    // A pipe in the file's place must not hang the start: it is refused before any read.
    const int fd = KES::OpenRegularFile(path);
    if (fd < 0) {
        error = errno == EINVAL ? kNotARegularFile : errno;  // EINVAL: no regular file, no folder
        return KEUserFile::Unreadable;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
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
            if (n <= 0) {
                if (n == 0) errno = EIO;  // the file shrank while read
                ok = false;
            } else {
                done += static_cast<std::size_t>(n);
            }
        }
    }
    if (!ok) error = errno;
    close(fd);
    return ok ? KEUserFile::Read : KEUserFile::Unreadable;
}

// Read, Missing, Unreadable (with its errno), TooLarge, TooMuchMarkup or Damaged.
gsUserFileRead Parse(const std::string& path, pugi::xml_document& document, const char* root) {
    document.reset();
    std::vector<char> bytes;
    gsUserFileRead result;
    int error = 0;
    result.status = ReadBytes(path, bytes, error);
    result.error = result.status == KEUserFile::Unreadable ? error : 0;
    if (result.status != KEUserFile::Read) return result;
    // The size was bounded by the read: what the cost check refuses is the markup.
    if (!KES::XmlCostAcceptable(bytes.data(), bytes.size())) {
        result.status = KEUserFile::TooMuchMarkup;
        return result;
    }
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (parsed && (!root || std::strcmp(document.document_element().name(), root) == 0)) return result;
    document.reset();
    // Out of memory says nothing about the file: keep it where it is.
    if (!parsed && parsed.status == pugi::status_out_of_memory) {
        result.status = KEUserFile::Unreadable;
        result.error = ENOMEM;
        return result;
    }
    result.status = KEUserFile::Damaged;
    return result;
}

// Keeps the unusable file of result under a free name beside it.
void MoveAside(const std::string& path, gsUserFileRead& result) {
    result.found = result.status;
    const std::string aside = BrokenFileName(path);
    if (aside.empty() || std::rename(path.c_str(), aside.c_str()) != 0) {
        result.status = KEUserFile::NotMovable;
        return;
    }
    result.status = KEUserFile::MovedAside;
    result.movedAside = aside;
}

}  // namespace

gsUserFileRead ReadUserBackup(const std::string& path, pugi::xml_document& document, const char* root) {
    gsUserFileRead result = Parse(path, document, root);
    if (result.status != KEUserFile::Read && result.status != KEUserFile::Missing) MoveAside(path, result);
    return result;
}

gsUserFileRead ReadUserFile(const std::string& path, pugi::xml_document& document, const char* root) {
    gsUserFileRead result = Parse(path, document, root);
    if (result.status == KEUserFile::Damaged) MoveAside(path, result);
    return result;
}

void AddSentence(std::string& notice, const std::string& sentence) {
    if (!notice.empty()) notice += " ";
    notice += sentence;
}

std::string UserFileText(const KES::KC_LOCALIZATION* strings, std::string_view key,
                         std::initializer_list<std::string> args) {
    const std::string format = strings ? strings->Get(key) : std::string(key);
    if (format == key) {
        std::string text(key);
        for (const std::string& arg : args) text += " \"" + arg + "\"";
        return text;
    }
    const std::wstring wideFormat = KES::ToWide(format);
    std::vector<std::wstring> wideArgs;
    std::size_t capacity = wideFormat.size() + 1;
    for (const std::string& arg : args) {
        wideArgs.push_back(KES::ToWide(arg));
        capacity += wideArgs.back().size();
    }
    const std::vector<KES::FormatArg> list(wideArgs.begin(), wideArgs.end());
    std::wstring out(capacity, L'\0');
    KES::FormatWideV(out.data(), capacity, wideFormat.c_str(), list);
    out.resize(std::wstring_view(out.c_str()).size());
    return KES::ToUtf8(out);
}

std::string FileErrorText(const KES::KC_LOCALIZATION* strings, int error) {
    static constexpr std::pair<int, const char*> kReasons[] = {
        {0, "userfiles_txt_why_unknown"},
        {kNotARegularFile, "userfiles_txt_why_not_a_file"},
        {ENOENT, "userfiles_txt_why_missing"},
        {ELOOP, "userfiles_txt_why_link_loop"},
        {EACCES, "userfiles_txt_why_permission"},
        {EPERM, "userfiles_txt_why_permission"},
        {EROFS, "userfiles_txt_why_read_only"},
        {ENOSPC, "userfiles_txt_why_no_space"},
        {EDQUOT, "userfiles_txt_why_quota"},
        {EISDIR, "userfiles_txt_why_folder"},
        {ENOTDIR, "userfiles_txt_why_not_folder"},
        {ENAMETOOLONG, "userfiles_txt_why_name_too_long"},
        {EMFILE, "userfiles_txt_why_too_many_open"},
        {ENFILE, "userfiles_txt_why_too_many_open"},
        {EIO, "userfiles_txt_why_io"},
        {ENOMEM, "userfiles_txt_why_no_memory"},
    };
    for (const auto& [known, key] : kReasons)
        if (known == error) return UserFileText(strings, key);
    // The system's own words would be English in any game.
    return UserFileText(strings, "userfiles_txt_why_error_number", {std::to_string(error)});
}

std::string UserFileProblem(const KES::KC_LOCALIZATION* strings, const gsUserFileRead& read) {
    const KEUserFile what = read.status == KEUserFile::MovedAside || read.status == KEUserFile::NotMovable
                                ? read.found
                                : read.status;
    switch (what) {
        case KEUserFile::TooLarge:
            return UserFileText(strings, "userfiles_txt_why_too_large",
                                {std::to_string(kMaxUserFileSize >> 20)});
        case KEUserFile::TooMuchMarkup:
            return UserFileText(strings, "userfiles_txt_why_too_much_markup",
                                {std::to_string(KES::MAX_XML_MARKS)});
        case KEUserFile::Unreadable:
            return FileErrorText(strings, read.error);
        default:
            return UserFileText(strings, "userfiles_txt_why_damaged");
    }
}

std::string UserBackupNotice(const KES::KC_LOCALIZATION* strings, const std::string& path,
                             const gsUserFileRead& backup) {
    if (backup.status == KEUserFile::MovedAside)
        return UserFileText(strings, "userfiles_txt_backup_kept_aside",
                            {path, UserFileProblem(strings, backup), backup.movedAside});
    if (backup.status == KEUserFile::NotMovable)
        return UserFileText(strings, "userfiles_txt_backup_not_movable",
                            {path, UserFileProblem(strings, backup)});
    return {};
}

gsUserFilePair ReadUserFileAndBackup(const std::string& path, pugi::xml_document& document, const char* root,
                                     const KES::KC_LOCALIZATION* strings, const gsUserFileTexts& texts) {
    const std::string backupPath = path + ".bak";
    gsUserFilePair pair;
    std::string& notice = pair.notice;
    // A backup that cannot be used is kept aside before a save could replace it; NotMovable when it
    // could not be, and nothing may then be saved.
    const auto checkBackup = [&](pugi::xml_document& into) {
        const gsUserFileRead backup = ReadUserBackup(backupPath, into, root);
        const std::string told = UserBackupNotice(strings, backupPath, backup);
        if (!told.empty()) AddSentence(notice, told);
        return backup.status;
    };

    pair.file = ReadUserFile(path, document, root);
    switch (pair.file.status) {
        case KEUserFile::Missing:
        case KEUserFile::MovedAside: {
            if (pair.file.status == KEUserFile::MovedAside)
                notice = UserFileText(strings, texts.keptAside, {path, pair.file.movedAside});
            const KEUserFile backup = checkBackup(document);
            pair.maySave = backup != KEUserFile::NotMovable;
            if (backup == KEUserFile::Read) {
                pair.usable = pair.restored = true;
                AddSentence(notice, UserFileText(strings, "userfiles_txt_backup_restored", {backupPath}));
            } else if (backup != KEUserFile::Missing || !notice.empty()) {
                AddSentence(notice, UserFileText(strings, texts.none));
            }
            // Only a backup beside a missing file: the file was lost after the backup was kept (a
            // start closed before the restored file was written, a hand removal).
            if (pair.file.status == KEUserFile::Missing && !notice.empty())
                notice = UserFileText(strings, texts.missing, {path}) + " " + notice;
            break;
        }
        case KEUserFile::Read: {
            pair.usable = true;
            pugi::xml_document backup;
            pair.maySave = checkBackup(backup) != KEUserFile::NotMovable;
            break;
        }
        case KEUserFile::Unreadable:
        case KEUserFile::TooLarge:
        case KEUserFile::TooMuchMarkup:
            // There but unusable now, maybe intact: it must not be replaced, nor its backup, which
            // only a save replaces.
            notice = UserFileText(strings, texts.unusable, {path, UserFileProblem(strings, pair.file)});
            break;
        case KEUserFile::Damaged:
        case KEUserFile::NotMovable:
            notice = UserFileText(strings, texts.notMovable, {path});
            break;
    }
    return pair;
}

std::string RestoredNotWrittenText(const KES::KC_LOCALIZATION* strings, const std::string& failedFile,
                                   int error) {
    return UserFileText(strings, "userfiles_txt_backup_not_written",
                        {failedFile, FileErrorText(strings, error)});
}
