#include "engine/platform/xml_document.h"

namespace KES {

namespace {

int Depth(const pugi::xml_node& root) {
    pugi::xml_node node = root.first_child();
    int depth = 1;
    int deepest = node ? 1 : 0;
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > deepest) deepest = depth;
            if (deepest > MAX_XML_DEPTH) return deepest;
            continue;
        }
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == root) return deepest;
        }
        node = node.next_sibling();
    }
    return deepest;
}

}  // namespace

bool XmlCostAcceptable(const void* data, std::size_t size) {
    if (size > MAX_XML_SIZE + 1) return false;  // a 0 may follow the bytes
    // Counted on the bytes: in UTF-16 or UTF-32 other characters may count too, which only errs
    // on the safe side.
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t marks = 0;
    for (std::size_t i = 0; i < size; ++i) marks += (bytes[i] == '<') | (bytes[i] == '=');
    return marks <= MAX_XML_MARKS;
}

std::unique_ptr<pugi::xml_document> LoadXmlDocument(const void* data, std::size_t size) {
    if (!data || !XmlCostAcceptable(data, size)) return nullptr;
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return nullptr;
    if (Depth(*document) > MAX_XML_DEPTH) return nullptr;
    return document;
}

}  // namespace KES
