#pragma once
// The store catalogue: what the shop sells for in-game money. Each entry applies while the player
// holds fewer of its item than its "value" (or always, when "endless"); nested entries are the
// further tiers of the same item.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/property_map.h"

// "" when a price written in a data file is one the game can charge: a whole number from 0 up,
// blanks around allowed, that an int holds. Otherwise why not, for a message ("price "-5" is not a
// whole number from 0 up"). The store's entries and the packs are priced by it.
std::string CheckPrice(const std::string& text);

// One entry: its attributes as properties (name, price, annotation, image, value as text with the
// number forms parsed; endless as a bool), and its nested tiers.
class KCStoreItem : public KCPropertyMap {
public:
    // Reads the element's attributes and its nested "item" entries.
    explicit KCStoreItem(const pugi::xml_node& node);

    // Depth first: this entry when its name matches and it is endless or amount is below its
    // "value"; otherwise the first nested entry that answers; null when none does.
    const KCStoreItem* FindItem(const std::string& name, int amount) const;

    const std::vector<std::unique_ptr<KCStoreItem>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<KCStoreItem>> m_items;
};

class KCStore {
public:
    // False for a null element. Otherwise appends one entry per element from its first "item"
    // child on (that one and every following sibling element) and returns true. An entry whose
    // price is negative, empty or not a number is left out with its tiers: the shop would pay the
    // player for it, or hand it out for nothing. An entry without a price is free.
    bool Load(const pugi::xml_node& element);

    // The first top-level entry, in file order, whose FindItem answers; null when none does.
    const KCStoreItem* FindItem(const std::string& name, int amount) const;

    const std::vector<std::unique_ptr<KCStoreItem>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<KCStoreItem>> m_items;
};
