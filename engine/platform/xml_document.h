#pragma once
// XML documents parsed from bytes in memory.
#include <cstddef>
#include <memory>

#include <pugixml.hpp>

namespace KES {

// Deeper documents are refused: code that reads them walks the tree recursively.
constexpr int MAX_XML_DEPTH = 256;

// What one document may cost. A parsed tree takes some tens of bytes per node and attribute, so a
// small zip entry that inflates to a huge document would take gigabytes: documents are refused
// beyond MAX_XML_SIZE bytes or MAX_XML_MARKS markup characters ("<" starts every node but text,
// "=" every attribute), which bounds the tree to a little over a hundred megabytes. Our largest
// file is under 100 KB and 7000 marks.
constexpr std::size_t MAX_XML_SIZE = std::size_t{8} << 20;
constexpr std::size_t MAX_XML_MARKS = 500'000;

// True when bytes of that size and markup are within the bounds above.
bool XmlCostAcceptable(const void* data, std::size_t size);

// Parses bytes whose encoding is detected from their first bytes (UTF-8 with or without a byte
// order mark, UTF-16, UTF-32). Null for a syntax error, a tree deeper than MAX_XML_DEPTH or bytes
// beyond the cost bounds.
std::unique_ptr<pugi::xml_document> LoadXmlDocument(const void* data, std::size_t size);

}  // namespace KES
