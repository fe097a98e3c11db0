#pragma once
// A pack: a folder below Resources with its level files, its description ("main/<pack item>"), its
// level list ("main/pages.xml"), its pictures ("image") and optional tutorial material. The pack is
// a page item of the pack list and owns its levels through its own paged list.
#include <string>

#include "engine/gui/pages.h"
#include "game/data/level.h"

namespace KEPack {
enum Type { ORDINARY = 0, TUTORIAL = 1 };
}

class KCPack : public KCPagesItem {
public:
    // The shared pack with the defaults and no levels.
    static const KCPack Empty;

    KEPack::Type type = KEPack::ORDINARY;
    KCLevel* currentLevel = nullptr;  // set by the pack store; one of this pack's levels or null
    KCPages levels;                   // owns the KCLevel items
    KCPropertyMap defaults;           // the properties as loaded, before any player's progress
    bool priceRefused = false;        // the description's price is none the game can charge

    KCPack();
    // Levels are owned by one pack: a copy would delete them twice.
    KCPack(const KCPack&) = delete;
    KCPack& operator=(const KCPack&) = delete;
    ~KCPack() override;

    // Mounts the folder and its "main" and "image" groups, reads the description (fatal when
    // missing or broken) and the level list, and binds the folder's level files, in name order, to
    // the list's items. context localizes the description's labels. What the pack cannot use (a
    // refused level, a price the game cannot charge, an empty list grid) is told in one box.
    void Load(const std::string& folder, const KES::KC_LOCALIZATION* context, KEPack::Type packType,
              const std::string& packFileName);
    // Unloads the levels' tutorial groups and the pack's own groups.
    void Unload() override;

    // "key": the pack's own property. "level.key": that property of the level whose name is
    // everything before the last "." (level names hold a "." themselves). Missing keys give a
    // default property; writes to a missing level land in a scratch property, never in a level.
    const KCProperty& GetProperty(const std::string& key) const override;
    KCProperty& GetPropertyMutable(const std::string& key) override;

    // The level whose "name" is exactly the text: FindLevel gives KCLevel::Empty when none,
    // FindLevelMutable null, so that no write can land in the shared empty level.
    const KCLevel& FindLevel(const std::string& name) const;
    KCLevel* FindLevelMutable(const std::string& name);

    std::size_t LevelCount() const { return levels.items.size(); }
    KCLevel& LevelAt(std::size_t i) { return *static_cast<KCLevel*>(levels.items[i]); }
    const KCLevel& LevelAt(std::size_t i) const { return *static_cast<const KCLevel*>(levels.items[i]); }

    // Share of the levels with stars; 0 for a pack without levels.
    float GetCompletion() const;
    unsigned GetStars() const;
    unsigned GetPerfectCount() const;

    const std::string& Name() const { return properties.GetConst("name").GetString(); }

    // Back to the properties as loaded (message 56).
    void Refresh() override;
};
