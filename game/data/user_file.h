#pragma once
// Reading the files the game keeps in the user folder ("players.xml", the user's "game.xml").
// They are user data: a file that is there but cannot be read is never taken for a missing one,
// and a file that does not parse is moved aside under a name of its own before anything is saved.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/platform/xml_document.h"

namespace KES {
class KC_LOCALIZATION;
}

enum class KEUserFile {
    Missing,        // no file: a first run
    Read,           // parsed into the document
    Unreadable,     // there, but not a readable file (a folder, no permission, a read error)
    TooLarge,       // there, but more bytes than the game reads (kMaxUserFileSize)
    TooMuchMarkup,  // there, but more markup than the game reads (KES::MAX_XML_MARKS)
    Damaged,        // does not parse, or has another root than the one asked for
    MovedAside,     // unusable (see found); now kept under movedAside
    NotMovable,     // unusable (see found) and could not be moved aside
};

// gsUserFileRead::error when a pipe, a device or a socket stands in the file's place: no errno
// names that, and FileErrorText tells it in words of its own.
constexpr int kNotARegularFile = -1;

struct gsUserFileRead {
    KEUserFile status = KEUserFile::Missing;
    KEUserFile found = KEUserFile::Missing;  // what was wrong with a file moved aside or not movable
    int error = 0;                           // errno (or kNotARegularFile) for Unreadable
    std::string movedAside;                  // set for MovedAside
};

// Far above any real profile list; a bigger file is kept, not parsed.
constexpr std::size_t kMaxUserFileSize = KES::MAX_XML_SIZE;

// Reads path into document. With root given, a document whose root element has another name is
// damaged like one that does not parse. Only Missing and MovedAside leave the path free to be
// written.
gsUserFileRead ReadUserFile(const std::string& path, pugi::xml_document& document,
                            const char* root = nullptr);

// Reads a backup ("players.xml.bak"). One that is there but cannot be used, for whatever reason, is
// moved aside like a damaged file: the next save would otherwise replace it. Read, Missing,
// MovedAside or NotMovable.
gsUserFileRead ReadUserBackup(const std::string& path, pugi::xml_document& document,
                              const char* root = nullptr);

// The keys of what the player is told about one kind of user file ("players.xml", "game.xml").
struct gsUserFileTexts {
    const char* missing;     // "%s" the file: gone while its backup is there
    const char* keptAside;   // "%s" the file, "%s" the name it is now kept under
    const char* notMovable;  // "%s" the file: damaged and still in its place
    const char* unusable;    // "%s" the file, "%s" why: there but not readable now
    const char* none;        // what the game starts with when nothing could be used
};

// A user file read beside its backup, as the game keeps both.
struct gsUserFilePair {
    gsUserFileRead file;
    bool usable = false;    // the document holds the file's contents, or the backup's when restored
    bool restored = false;  // from the backup: until it is written back as the file, the only copy
    bool maySave = false;   // saving may replace the file and the backup
    std::string notice;     // what the player is told; "" when all was well
};

// Reads path (with root, see ReadUserFile) and its ".bak". A damaged file is moved aside, and a
// missing or moved one is restored from a good backup; a backup that cannot be used is moved aside
// (ReadUserBackup). A file that is there but cannot be read now is left alone with its backup, and
// nothing may be saved over them.
gsUserFilePair ReadUserFileAndBackup(const std::string& path, pugi::xml_document& document, const char* root,
                                     const KES::KC_LOCALIZATION* strings, const gsUserFileTexts& texts);
// What the player is told when a restored file could not be written back to failedFile for errno
// error.
std::string RestoredNotWrittenText(const KES::KC_LOCALIZATION* strings, const std::string& failedFile,
                                   int error);

// Adds a sentence to what the player is told, a blank after the ones before it.
void AddSentence(std::string& notice, const std::string& sentence);

// The text of key in strings with args for its "%s" conversions, in order. Without a table or a
// row for the key, the key followed by the arguments in quotes, so that nothing told is lost.
std::string UserFileText(const KES::KC_LOCALIZATION* strings, std::string_view key,
                         std::initializer_list<std::string> args = {});
// Why the file of that read cannot be used, in the table's language.
std::string UserFileProblem(const KES::KC_LOCALIZATION* strings, const gsUserFileRead& read);
// What the player is told of a backup that ReadUserBackup moved aside or could not move; "" for
// one that was read or missing.
std::string UserBackupNotice(const KES::KC_LOCALIZATION* strings, const std::string& path,
                             const gsUserFileRead& backup);
// Why a file operation failed with errno error (or kNotARegularFile), in the table's language: every
// reason has its own words, and one without gives its number, never the system's own (English) text.
std::string FileErrorText(const KES::KC_LOCALIZATION* strings, int error);
