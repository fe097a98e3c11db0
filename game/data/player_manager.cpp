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

// Joins sentences of a notice.
void Add(std::string& notice, const std::string& sentence) {
    if (!notice.empty()) notice += " ";
    notice += sentence;
}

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
    const std::string backupPath = path + ".bak";
    pugi::xml_document document;
    bool usable = false;
    // What the player is told once loading is over; restored is set when the profiles come from the
    // backup, which is then written back as the file before anything else.
    std::string notice;
    bool restored = false;
    bool maySave = true;

    // A backup that cannot be used is kept aside before a save could replace it; NotMovable when it
    // could not be, and nothing may then be saved.
    auto checkBackup = [&](pugi::xml_document& into) {
        const gsUserFileRead backup = ReadUserBackup(backupPath, into, kRootName);
        const std::string told = UserBackupNotice(m_strings, backupPath, backup);
        if (!told.empty()) Add(notice, told);
        return backup.status;
    };

    if (folder.empty()) {
        m_loadState = LoadState::NotLoaded;
        notice = Text("userfiles_txt_players_no_folder");
    } else {
        const gsUserFileRead read = ReadUserFile(path, document, kRootName);
        switch (read.status) {
            case KEUserFile::Missing:
            case KEUserFile::MovedAside: {
                m_loadState = LoadState::FirstRun;
                if (read.status == KEUserFile::MovedAside) {
                    m_movedAside = read.movedAside;
                    notice = Text("userfiles_txt_players_kept_aside", {path, m_movedAside});
                }
                // Only a backup beside a missing file: the file was lost after the backup was kept
                // (a start closed before the restored profiles were written, a hand removal).
                const std::string missing =
                    read.status == KEUserFile::Missing ? Text("userfiles_txt_players_missing", {path}) : "";
                const KEUserFile backup = checkBackup(document);
                if (backup == KEUserFile::Read) {
                    usable = restored = true;
                    Add(notice, Text("userfiles_txt_backup_restored", {backupPath}));
                } else if (backup != KEUserFile::Missing || !notice.empty()) {
                    if (backup == KEUserFile::NotMovable) m_loadState = LoadState::NotLoaded;
                    Add(notice, Text("userfiles_txt_players_none"));
                }
                if (!missing.empty() && !notice.empty()) notice = missing + " " + notice;
                break;
            }
            case KEUserFile::Read: {
                usable = true;
                pugi::xml_document backup;
                maySave = checkBackup(backup) != KEUserFile::NotMovable;
                break;
            }
            case KEUserFile::Unreadable:
            case KEUserFile::TooLarge:
            case KEUserFile::TooMuchMarkup:
                // There but unusable now, maybe intact: it must not be replaced.
                m_loadState = LoadState::NotLoaded;
                notice = Text("userfiles_txt_players_unusable", {path, UserFileProblem(m_strings, read)});
                break;
            case KEUserFile::Damaged:
            case KEUserFile::NotMovable:
                m_loadState = LoadState::NotLoaded;
                notice = Text("userfiles_txt_players_not_movable", {path});
                break;
        }
    }

    if (!usable) {
        if (!notice.empty()) Notify(notice);
        if (m_delegate) m_delegate->OnPlayersLoaded(this);
        return false;
    }

    // A save asked for by the delegate while the list is still filling would drop profiles.
    m_loadState = LoadState::NotLoaded;
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
    const std::wstring current = ReadProfiles(document.document_element(), renamed);
    // Beside a backup that could not be moved aside, a save would replace it.
    m_loadState = maySave ? LoadState::Loaded : LoadState::NotLoaded;
    document.reset();
    for (const auto& [was, now] : renamed)
        Add(notice, Text("userfiles_txt_players_renamed", {KES::ToUtf8(was), KES::ToUtf8(now)}));
    if (m_delegate) m_delegate->OnPlayersLoaded(this);
    if (!current.empty()) SetCurrentPlayer(current);

    if (restored) {
        // Until the file is there again, the backup is the only copy: a start closed or killed
        // before the next save point would otherwise lose it to the first save.
        errno = 0;
        std::string failed;
        if (!Save(folder, &failed))
            Add(notice, Text("userfiles_txt_backup_not_written", {failed, FileErrorText(m_strings, errno)}));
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
