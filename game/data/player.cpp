/*
 * Reads a profile from its XML element and writes it back, and looks up or replaces its progress
 * records by name. LoadXml works on top of what the profile already holds: items named in the file
 * overwrite held counts, while records already held win over those read. Defaults for items
 * therefore go in before the call, and defaults for records after it. SaveXml writes the same
 * attributes and lists that LoadXml looks for.
 */
#include "game/data/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/string_utils.h"

namespace {

void LoadRecords(const pugi::xml_node& list, KCPlayer::Records& records) {
    for (pugi::xml_node record = list.first_child(); record; record = record.next_sibling()) {
        if (record.type() != pugi::node_element) continue;
        // The first record of a name stays.
        const std::string key = record.attribute("name").as_string();
        // Tested before indexing, because operator[] would itself create an empty record.
        if (records.count(key) != 0) continue;
        records[key].LoadXml(record);
    }
}

void SaveRecords(pugi::xml_node list, const char* elementName, const KCPlayer::Records& records) {
    for (const auto& [key, record] : records) {
        pugi::xml_node element = list.append_child(elementName);
        element.append_attribute("name") = key.c_str();
        record.SaveXml(element);
    }
}

// A volume the file cannot mean (not a number, infinite) keeps the one the profile holds; others
// are held to the gain scale.
float ReadVolume(const pugi::xml_attribute& attribute, float current) {
    if (!attribute) return current;
    const float value = attribute.as_float();
    if (!std::isfinite(value)) return current;
    // "1.7" becomes 1 and "-0.2" becomes 0. NaN has to be gone by here, since clamp would pass it
    // through.
    return std::clamp(value, 0.0f, 1.0f);
}

std::string FormatVolume(float value) {
    char text[32];
    // %g keeps six significant digits, so 0.8f is written as "0.8" and not with the digits a float
    // gains as a double.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void KCPlayer::LoadXml(const pugi::xml_node& node) {
    name = KES::ToWide(node.attribute("name").as_string());
    soundVolume = ReadVolume(node.attribute("sound_volume"), soundVolume);
    musicVolume = ReadVolume(node.attribute("music_volume"), musicVolume);
    passedTutorial = KES::ParseXmlBool(node.attribute("passed_tutorial").as_string());
    gameCursor = KES::ParseXmlBool(node.attribute("game_cursor").as_string());

    // From the first "item" on, every following element is an item.
    for (pugi::xml_node item = node.child("playeritems").child("item"); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        // A count of "-3" is stored as 0 and "120000" as 99999. When an item is listed twice the
        // last count stays, unlike with records.
        items[item.attribute("name").as_string()] =
            std::clamp(item.attribute("count").as_int(), 0, kMaxItemCount);
    }
    LoadRecords(node.child("levels"), levelRecords);
    LoadRecords(node.child("packs"), packRecords);
}

// Expects a fresh element: everything is appended, so a second call on the same node would double
// its attributes and lists.
void KCPlayer::SaveXml(pugi::xml_node node) const {
    node.append_attribute("name") = GetNameUtf8().c_str();
    node.append_attribute("sound_volume") = FormatVolume(soundVolume).c_str();
    node.append_attribute("music_volume") = FormatVolume(musicVolume).c_str();
    node.append_attribute("passed_tutorial") = passedTutorial ? "true" : "false";
    node.append_attribute("game_cursor") = gameCursor ? "true" : "false";

    pugi::xml_node list = node.append_child("playeritems");
    for (const auto& [item, count] : items) {
        pugi::xml_node element = list.append_child("item");
        element.append_attribute("name") = item.c_str();
        element.append_attribute("count") = count;
    }
    SaveRecords(node.append_child("levels"), "level", levelRecords);
    SaveRecords(node.append_child("packs"), "pack", packRecords);
}

int KCPlayer::GetItemCount(const std::string& item) const {
    const auto it = items.find(item);
    return it == items.end() ? 0 : it->second;
}

std::string KCPlayer::GetNameUtf8() const {
    return KES::ToUtf8(name);
}

// The pointer leads into the map. It stays valid while other records are added, and after
// SetPackRecord for the same pack it shows the new content.
const KCPropertyMap* KCPlayer::GetPackRecord(const std::string& pack) const {
    const auto it = packRecords.find(pack);
    return it == packRecords.end() ? nullptr : &it->second;
}

const KCPropertyMap* KCPlayer::GetLevelRecord(const std::string& level) const {
    const auto it = levelRecords.find(level);
    return it == levelRecords.end() ? nullptr : &it->second;
}

void KCPlayer::SetPackRecord(const std::string& pack, const KCPropertyMap& record) {
    packRecords.insert_or_assign(pack, record);
}

void KCPlayer::SetLevelRecord(const std::string& level, const KCPropertyMap& record) {
    levelRecords.insert_or_assign(level, record);
}
