#pragma once
// XML documents parsed from bytes in memory.
#include <cstddef>
#include <memory>

#include <pugixml.hpp>

namespace KES {

// Deeper documents are refused: code that reads them walks the tree recursively.
constexpr int MAX_XML_DEPTH = 256;

// Parses bytes whose encoding is detected from their first bytes (UTF-8 with or without a byte
// order mark, UTF-16, UTF-32). Null for a syntax error or a tree deeper than MAX_XML_DEPTH.
std::unique_ptr<pugi::xml_document> LoadXmlDocument(const void* data, std::size_t size);

}  // namespace KES
