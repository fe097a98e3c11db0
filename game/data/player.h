#pragma once
// A named player profile: options, item counts and the progress records of packs and levels, read
// from and written to one "player" element of the players file.
#include <map>
#include <string>

#include <pugixml.hpp>

#include "engine/core/property_map.h"

class KCPlayer {
public:
    using Items = std::map<std::string, int>;
    using Records = std::map<std::string, KCPropertyMap>;

    // Volumes are gains on the sound bank's 0..1 scale.
    static constexpr float kDefaultVolume = 0.8f;
    // Item counts read from a file are held to 0..this: more than anyone can collect, and few
    // enough that a heart per missing "life" is cheap to queue.
    static constexpr int kMaxItemCount = 99999;

    KCPlayer() = default;
    KCPlayer(const KCPlayer& other) = default;
    KCPlayer& operator=(const KCPlayer& other) = default;
    virtual ~KCPlayer() = default;

    // A volume attribute that is absent (or not a finite number) keeps the value this profile
    // already holds, so an old or hand-edited profile does not fall silent; others are held to
    // 0..1. Item counts are held to 0..kMaxItemCount.
    virtual void LoadXml(const pugi::xml_node& node);
    virtual void SaveXml(pugi::xml_node node) const;

    // 0 when the item is absent.
    int GetItemCount(const std::string& item) const;
    void SetItemCount(const std::string& item, int count) { items[item] = count; }

    std::string GetNameUtf8() const;

    // Null when absent.
    const KCPropertyMap* GetPackRecord(const std::string& pack) const;
    const KCPropertyMap* GetLevelRecord(const std::string& level) const;
    // Inserts a copy, or replaces the whole record (earlier keys are gone).
    void SetPackRecord(const std::string& pack, const KCPropertyMap& record);
    void SetLevelRecord(const std::string& level, const KCPropertyMap& record);

    Items items;
    Records packRecords;
    Records levelRecords;
    std::wstring name;
    float soundVolume = kDefaultVolume;
    float musicVolume = kDefaultVolume;
    bool passedTutorial = false;
    bool gameCursor = true;
};
