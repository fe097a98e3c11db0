#pragma once
// One level of a pack: a page item whose properties carry its identity (name, path, number) and
// the progress the screens show, plus the tutorial material found for it.
#include <string>
#include <vector>

#include "engine/gui/pages_item.h"

class KCLevel : public KCPagesItem {
public:
    static constexpr float NO_TIME = 9999.0f;  // best time of a level never won
    static constexpr unsigned MAX_STARS = 3;

    // The shared level that lookups give when no level has the name; holds the defaults only.
    static const KCLevel Empty;

    // Defaults only (no size, no GUI).
    KCLevel();
    // The item part from the node without a string table, then the defaults of the level keys,
    // which replace whatever the node's "property" gave for them.
    KCLevel(const pugi::xml_node& node, int index);
    ~KCLevel() override;

    // The level item factory of a pack's level list.
    static KCPagesItem* Create(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table);

    // Every file of the folder becomes a tutorial id (folder, blank, file name) in name order; a
    // folder with at least one file is loaded as a resource group and remembered.
    void ScanTutorial(const std::string& folder);
    // Unloads the remembered tutorial group.
    void Unload() override;

    const std::string& TutorialFolder() const { return m_tutorialFolder; }
    const std::vector<std::string>& TutorialFiles() const { return m_tutorialFiles; }

private:
    void SetDefaults();

    std::string m_tutorialFolder;
    std::vector<std::string> m_tutorialFiles;
};
