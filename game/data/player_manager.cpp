#include "game/data/player_manager.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/platform/file_system.h"
#include "engine/platform/main_thread.h"
#include "game/data/game_player.h"
#include "game/data/user_file.h"

namespace {

constexpr const char* kNoticeCaption = "Players";

}  // namespace

bool KCPlayerManager::Load(const std::string& folder) {
    const std::string path = folder + kFileName;
    pugi::xml_document document;
    bool usable = false;
    // Set when the profiles come from the backup: written back as the file before anything else.
    std::string restoredNotice;

    if (folder.empty()) {
        m_loadState = LoadState::NotLoaded;
        Notify("The folder for saved players could not be found. Progress will not be saved.");
    } else {
        const gsUserFileRead read = ReadUserFile(path, document, kRootName);
        switch (read.status) {
            case KEUserFile::Missing:
                m_loadState = LoadState::FirstRun;
                // Only a backup beside it: the file was lost after the backup was kept (a start
                // closed before the restored profiles were written, a hand removal).
                if (ReadIntactUserFile(path + ".bak", document, kRootName)) {
                    usable = true;
                    restoredNotice = "The saved players in \"" + path + "\" were missing. The previous save \"" +
                                     path + ".bak\" was restored.";
                }
                break;
            case KEUserFile::Read:
                usable = true;
                break;
            case KEUserFile::Unreadable:
                // There but unreadable now, maybe intact: it must not be replaced.
                m_loadState = LoadState::NotLoaded;
                Notify("The saved players in \"" + path +
                       "\" could not be read. Progress will not be saved until the file can be read.");
                break;
            case KEUserFile::TooLarge:
                m_loadState = LoadState::NotLoaded;
                Notify("The saved players in \"" + path + "\" are too large to be read (the game reads up to " +
                       std::to_string(kMaxUserFileSize >> 20) +
                       " MB). The file is kept as it is, and progress will not be saved.");
                break;
            case KEUserFile::NotMovable:
                m_loadState = LoadState::NotLoaded;
                Notify("The saved players in \"" + path +
                       "\" are damaged and could not be moved aside. Progress will not be saved.");
                break;
            case KEUserFile::MovedAside:
                m_movedAside = read.movedAside;
                m_loadState = LoadState::FirstRun;
                if (ReadIntactUserFile(path + ".bak", document, kRootName)) {
                    usable = true;
                    restoredNotice = "The saved players were damaged and have been kept as \"" + m_movedAside +
                                     "\". The previous save was restored.";
                } else {
                    Notify("The saved players were damaged and have been kept as \"" + m_movedAside +
                           "\". The game starts without players.");
                }
                break;
        }
    }

    if (!usable) {
        if (m_delegate) m_delegate->OnPlayersLoaded(this);
        return false;
    }

    // A save asked for by the delegate while the list is still filling would drop profiles.
    m_loadState = LoadState::NotLoaded;
    const std::wstring current = ReadProfiles(document.document_element());
    m_loadState = LoadState::Loaded;
    document.reset();
    if (m_delegate) m_delegate->OnPlayersLoaded(this);
    if (!current.empty()) SetCurrentPlayer(current);

    if (!restoredNotice.empty()) {
        // Until the file is there again, the backup is the only copy: a start closed or killed
        // before the next save point would otherwise lose it to the first save.
        errno = 0;
        std::string failed;
        if (!Save(folder, &failed)) {
            const int error = errno;
            restoredNotice += " It could not be written to \"" + failed +
                              "\" yet: " + (error != 0 ? std::strerror(error) : "not written") + ".";
        }
        Notify(restoredNotice);
    }
    return true;
}

std::wstring KCPlayerManager::ReadProfiles(const pugi::xml_node& root) {
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        auto player = std::make_unique<gcPlayer>();
        if (m_template) {
            player->TakeDefaultsFrom(*m_template);
            // Items the file names replace the template's; those it lacks (hearts, hints) are
            // the template's, so that the hearts read below have their maximum.
            player->items = m_template->items;
        }
        player->LoadXml(node);
        if (m_template) {
            // Records the file lacks start as a new profile's do: the first pack and level open.
            player->packRecords.insert(m_template->packRecords.begin(), m_template->packRecords.end());
            player->levelRecords.insert(m_template->levelRecords.begin(), m_template->levelRecords.end());
        }
        // The first profile of a name wins.
        if (FindPlayer(player->name)) continue;
        KCPlayer* added = AddPlayer(std::move(player));
        if (m_players.size() == 1) SetCurrentPlayer(added->name);
    }
    return KES::ToWide(root.attribute("current").as_string());
}

bool KCPlayerManager::Save(const std::string& folder, std::string* failedFile) const {
    if (failedFile) *failedFile = folder + kFileName;
    if (!MaySave(folder)) return false;
    if (!KES::KC_FILE_SYSTEM::MakeDirectories(folder)) return false;

    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRootName);
    root.append_attribute("current") = m_current ? m_current->GetNameUtf8().c_str() : "";
    for (const auto& player : m_players) player->SaveXml(root.append_child("player"));

    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return KES::WriteFileAtomic(folder + kFileName, bytes.data(), bytes.size(), failedFile);
}

KCPlayer* KCPlayerManager::FindPlayer(const std::wstring& name) const {
    for (const auto& player : m_players) {
        if (player->name == name) return player.get();
    }
    return nullptr;
}

bool KCPlayerManager::SetCurrentPlayer(const std::wstring& name) {
    KCPlayer* player = FindPlayer(name);
    if (!player) return false;
    m_current = player;
    if (m_delegate) m_delegate->OnCurrentPlayerChanged(this, player);
    return true;
}

bool KCPlayerManager::RemovePlayer(const std::wstring& name) {
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if ((*it)->name != name) continue;
        if (m_current == it->get()) m_current = nullptr;
        m_players.erase(it);
        return true;
    }
    return false;
}

std::vector<std::wstring> KCPlayerManager::GetPlayerNames() const {
    std::vector<std::wstring> names;
    names.reserve(m_players.size());
    for (const auto& player : m_players) names.push_back(player->name);
    return names;
}

KCPlayer* KCPlayerManager::AddPlayer(std::unique_ptr<KCPlayer> player) {
    m_players.push_back(std::move(player));
    return m_players.back().get();
}

void KCPlayerManager::Notify(const std::string& text) const {
    // Load runs on the loading worker; the box belongs to the main thread.
    KES::RunOnMainThread(nullptr, [text] { KES::ShowMessageBox(kNoticeCaption, text); });
}
