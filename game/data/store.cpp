#include "game/data/store.h"

#include <cctype>
#include <cstdio>

#include "engine/core/string_utils.h"

// Only whole numbers from 0 up, blanks around allowed. A written price that says nothing is a
// slip, not a gift: an entry without the attribute is free, one with an empty price is refused.
std::string CheckPrice(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    bool valid = begin != end && end - begin <= 9;  // nine digits keep the price inside an int
    for (std::size_t i = begin; valid && i < end; ++i)
        valid = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    return valid ? std::string() : "price \"" + text + "\" is not a whole number from 0 up";
}

namespace {

// The entry elements below parent: the first "item" child and every element after it.
template <typename Add>
void ForEachEntry(const pugi::xml_node& parent, Add&& add) {
    for (pugi::xml_node node = parent.child("item"); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const pugi::xml_attribute priceAttribute = node.attribute("price");
        if (const std::string refusal = priceAttribute ? CheckPrice(priceAttribute.value()) : std::string();
            !refusal.empty()) {
            std::fprintf(stderr, "Store: entry \"%s\" left out: %s\n", node.attribute("name").value(),
                         refusal.c_str());
            continue;
        }
        add(node);
    }
}

}  // namespace

KCStoreItem::KCStoreItem(const pugi::xml_node& node) {
    for (const char* key : {"name", "price", "annotation", "image", "value"})
        SetString(key, node.attribute(key).value());
    SetBool("endless", KES::ParseXmlBool(node.attribute("endless").value()));
    ForEachEntry(
        node, [&](const pugi::xml_node& child) { m_items.push_back(std::make_unique<KCStoreItem>(child)); });
}

const KCStoreItem* KCStoreItem::FindItem(const std::string& name, int amount) const {
    if (GetConst("name").GetString() == name &&
        (GetConst("endless").GetInt() != 0 || amount < GetConst("value").GetInt()))
        return this;
    for (const auto& item : m_items)
        if (const KCStoreItem* found = item->FindItem(name, amount)) return found;
    return nullptr;
}

bool KCStore::Load(const pugi::xml_node& element) {
    if (!element) return false;
    ForEachEntry(element,
                 [&](const pugi::xml_node& node) { m_items.push_back(std::make_unique<KCStoreItem>(node)); });
    return true;
}

const KCStoreItem* KCStore::FindItem(const std::string& name, int amount) const {
    for (const auto& item : m_items)
        if (const KCStoreItem* found = item->FindItem(name, amount)) return found;
    return nullptr;
}
