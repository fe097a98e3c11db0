#pragma once
// Reading the files the game keeps in the user folder ("players.xml", the user's "game.xml").
// They are user data: a file that is there but cannot be read is never taken for a missing one,
// and a file that does not parse is moved aside under a name of its own before anything is saved.
#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "engine/platform/xml_document.h"

enum class KEUserFile {
    Missing,     // no file: a first run
    Read,        // parsed into the document
    Unreadable,  // there, but not a readable file (a folder, no permission, a read error)
    TooLarge,    // there, but more than the game reads (kMaxUserFileSize, or too much markup)
    MovedAside,  // did not parse; now kept under movedAside
    NotMovable,  // did not parse and could not be moved aside
};

struct gsUserFileRead {
    KEUserFile status = KEUserFile::Missing;
    std::string movedAside;  // set for MovedAside
};

// Far above any real profile list; a bigger file is kept, not parsed.
constexpr std::size_t kMaxUserFileSize = KES::MAX_XML_SIZE;

// Reads path into document. With root given, a document whose root element has another name is
// damaged like one that does not parse. Only Missing and MovedAside leave the path free to be
// written.
gsUserFileRead ReadUserFile(const std::string& path, pugi::xml_document& document, const char* root = nullptr);

// Reads and parses path, leaving it where it is whatever it holds (a backup); false unless Read.
bool ReadIntactUserFile(const std::string& path, pugi::xml_document& document, const char* root = nullptr);

// True when saving over path may go ahead after that read.
inline bool MayWriteAfter(KEUserFile status) {
    return status == KEUserFile::Missing || status == KEUserFile::Read || status == KEUserFile::MovedAside;
}
