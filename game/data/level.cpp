/*
 * Gives a level its default properties and ties its tutorial folder to a resource group:
 * ScanTutorial loads the group and remembers the folder, and Unload releases what was remembered.
 */
#include "game/data/level.h"

#include <filesystem>

#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"

const KCLevel KCLevel::Empty;

KCLevel::KCLevel() {
    SetDefaults();
}

KCLevel::KCLevel(const pugi::xml_node& node, int index) : KCPagesItem(node, index, nullptr) {
    SetDefaults();
}

KCLevel::~KCLevel() = default;

KCPagesItem* KCLevel::Create(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION*) {
    return new KCLevel(node, index);
}

void KCLevel::SetDefaults() {
    properties.SetString("name", "empty");
    properties.SetString("path", "");
    properties.SetBool("is_open", false);
    properties.SetUnsigned("score", 0);
    properties.SetUnsigned("stars", 0);
    properties.SetInt("number", 0);
    properties.SetFloat("time", NO_TIME);
    properties.SetUnsigned("play_count", 0);
}

void KCLevel::ScanTutorial(const std::string& folder) {
    const std::string path = KES::KC_FILE_SYSTEM::Instance().ResourcesFolder() + folder;
    // The error_code overload answers false for a missing folder instead of throwing, so a level
    // without a tutorial is normal.
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return;
    const std::vector<std::string> files = KES::KC_FILE_SYSTEM::ListFiles(path);
    // Ids carry the folder as passed in, not the full path used for listing.
    for (const std::string& file : files) m_tutorialFiles.push_back(folder + " " + file);
    if (files.empty()) return;
    KES::LoadResources(folder.c_str());
    m_tutorialFolder = folder;
}

void KCLevel::Unload() {
    if (m_tutorialFolder.empty()) return;
    KES::UnloadResources(m_tutorialFolder.c_str());
    // Clearing the name makes a second Unload do nothing; the tutorial ids stay.
    m_tutorialFolder.clear();
}
