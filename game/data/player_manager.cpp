#include "game/data/player_manager.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <utility>

#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/platform/file_system.h"
#include "engine/platform/main_thread.h"
#include "game/data/game_player.h"
#include "game/data/user_file.h"

namespace {

constexpr const char* kNoticeCaption = "userfiles_txt_players_caption";

// "name (2)", "name (3)" ... : the first the list does not hold.
std::wstring FreeName(const KCPlayerManager& manager, const std::wstring& name) {
    for (int n = 2;; ++n) {
        std::wstring candidate = name + L" (" + std::to_wstring(n) + L")";
        if (!manager.FindPlayer(candidate)) return candidate;
    }
}

}  // namespace

bool KCPlayerManager::Load(const std::string& folder) {
    const std::string path = folder + kFileName;
    pugi::xml_document document;
    gsUserFilePair read;
    if (folder.empty()) {
        read.notice = Text("userfiles_txt_players_no_folder");
    } else {
        static constexpr gsUserFileTexts kTexts = {
            "userfiles_txt_players_missing", "userfiles_txt_players_kept_aside",
            "userfiles_txt_players_not_movable", "userfiles_txt_players_unusable",
            "userfiles_txt_players_none"};
        read = ReadUserFileAndBackup(path, document, kRootName, m_strings, kTexts);
        m_movedAside = read.file.movedAside;
    }
    std::string notice = std::move(read.notice);

    if (!read.usable) {
        m_loadState = read.maySave ? LoadState::FirstRun : LoadState::NotLoaded;
        if (!notice.empty()) Notify(notice);
        if (m_delegate) m_delegate->OnPlayersLoaded(this);
        return false;
    }

    // A save asked for by the delegate while the list is still filling would drop profiles.
    m_loadState = LoadState::NotLoaded;
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
    const std::wstring current = ReadProfiles(document.document_element(), renamed);
    // Beside a backup that could not be moved aside, a save would replace it.
    m_loadState = read.maySave ? LoadState::Loaded : LoadState::NotLoaded;
    document.reset();
    for (const auto& [was, now] : renamed)
        AddSentence(notice, Text("userfiles_txt_players_renamed", {KES::ToUtf8(was), KES::ToUtf8(now)}));
    if (m_delegate) m_delegate->OnPlayersLoaded(this);
    if (!current.empty()) SetCurrentPlayer(current);

    if (read.restored) {
        // Until the file is there again, the backup is the only copy: a start closed or killed
        // before the next save point would otherwise lose it to the first save.
        errno = 0;
        std::string failed;
        if (!Save(folder, &failed)) AddSentence(notice, RestoredNotWrittenText(m_strings, failed, errno));
    }
    if (!notice.empty()) Notify(notice);
    return true;
}

std::wstring KCPlayerManager::ReadProfiles(const pugi::xml_node& root,
                                           std::vector<std::pair<std::wstring, std::wstring>>& renamed) {
    // Names as the file spells them, one per profile kept: two that differ only in bytes that are
    // not UTF-8 read as one.
    std::vector<std::string> fileNames;
    const std::size_t first = m_players.size();
    const std::string current = root.attribute("current").as_string();
    for (pugi::xml_node node = root.child("player"); node; node = node.next_sibling("player")) {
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
        const std::string fileName = node.attribute("name").as_string();
        if (FindPlayer(player->name)) {
            // The first profile of a name wins; one whose name only reads the same is another profile.
            if (std::find(fileNames.begin(), fileNames.end(), fileName) != fileNames.end()) continue;
            const std::wstring name = FreeName(*this, player->name);
            renamed.emplace_back(player->name, name);
            player->name = name;
        }
        fileNames.push_back(fileName);
        KCPlayer* added = AddPlayer(std::move(player));
        if (m_players.size() == 1) SetCurrentPlayer(added->name);
    }
    // "current" names the profile spelt as it is, under the name it now has.
    const auto named = std::find(fileNames.begin(), fileNames.end(), current);
    if (named != fileNames.end())
        return m_players[first + static_cast<std::size_t>(named - fileNames.begin())]->name;
    return KES::ToWide(current);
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

std::string KCPlayerManager::Text(const char* key, std::initializer_list<std::string> args) const {
    return UserFileText(m_strings, key, args);
}

void KCPlayerManager::Notify(const std::string& text) const {
    const std::string caption = Text(kNoticeCaption);
    // Load runs on the loading worker; the box belongs to the main thread.
    KES::RunOnMainThread(nullptr, [caption, text] { KES::ShowMessageBox(caption, text); });
}
