#include "game/data/application.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/gui_builder.h"
#include "engine/platform/engine.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "game/data/game_settings.h"
#include "game/data/user_file.h"

namespace {

const char* const kGameFile = "game.xml";
const char* const kUserConfigRoot = "game";
const char* const kEditionsId = "data/share/main/other editions.xml";
const char* const kDataId = "data data.xml";
const char* const kDataShare = "data/share";
const char* const kSettingsCaption = "userfiles_txt_settings_caption";
const char* const kAlreadyRunning = "startup_txt_already_running";
const char* const kRequiredKeys[] = {"lang", "company", "product", "fullscreen", "edition"};

// The children of the document's first element as key/value entries; false without a document.
bool ReadDocumentInto(pugi::xml_document* document, KCPropertyMap& map) {
    if (!document) return false;
    map.LoadXml(document->document_element());
    return true;
}

// Acquires the resource, reads its first element into map and gives it back; the fatal load error
// under name when it is missing or broken.
bool ReadRequiredDocument(const std::string& id, const std::string& name, KCPropertyMap& map) {
    pugi::xml_document* document = KES::AcquireXmlResource(id);
    KES::CheckResourceLoaded(document, name);
    const bool read = ReadDocumentInto(document, map);
    if (document) KES::ReleaseXmlResource(document);
    return read;
}

bool IsTrue(const KCPropertyMap& map, const char* key) {
    return map.GetConst(key).GetInt() != 0;
}

}  // namespace

gcGameData::gcGameData() : windows(&strings) {
    trophies.dispatcher = &dispatcher;
}

gsGameHooks gcApplication::gameHooks;

gcApplication& gcApplication::Instance() {
    static gcApplication application;
    return application;
}

gcApplication::gcApplication() : m_data(new gcGameData) {
    m_data->windows.clickSoundClosure = Closure<void(std::string)>(this, &gcPlayWindowSound);
}

bool gcApplication::CheckConfig() const {
    for (const char* key : kRequiredKeys) {
        if (!m_config.Has(key)) return false;
    }
    return true;
}

bool gcApplication::Init() {
    if (!m_data) {  // started again after a shutdown
        m_data = new gcGameData;
        m_data->windows.clickSoundClosure = Closure<void(std::string)>(this, &gcPlayWindowSound);
    }
    if (KES::g_App) KES::g_App->useDesktopSize = true;

    KES::LoadResources("");
    KES::LoadResources("data");
    m_dataFolders.clear();
    CollectDataFolders(kDataShare);
    for (const std::string& path : m_dataFolders) KES::LoadResources(path.c_str());

    if (!ReadRequiredDocument(kGameFile, kGameFile, m_config)) return false;
    // Every later step reads these; a file without them is as unusable as a broken one.
    if (!CheckConfig()) {
        KES::RaiseFatalLoadError(kGameFile);
        return false;
    }

    if (!LoadEditions()) return false;
    if (!LoadLanguage()) return false;
    if (!LockUserFolder()) return false;
    if (!LoadLetterboxSprites()) return false;
    LoadUserConfig();
    ApplyFullscreen();

    if (gameHooks.create) m_data->game = gameHooks.create();
    return true;
}

void gcApplication::CollectDataFolders(const std::string& folder) {
    std::vector<std::string> names;
    KES::KC_FILE_SYSTEM::ListDirectory(folder, names, KES::LIST_FILES, "*");
    KES::KC_FILE_SYSTEM::ListDirectory(folder, names, KES::LIST_FOLDERS, "*");
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(folder + "/" + name);
        CollectDataFolders(paths.back());
    }
    m_dataFolders.insert(m_dataFolders.end(), paths.begin(), paths.end());
}

bool gcApplication::LoadEditions() {
    pugi::xml_document* editions = KES::AcquireXmlResource(kEditionsId);
    KES::CheckResourceLoaded(editions, kEditionsId);
    if (!editions) return false;

    bool matched = false;
    const std::string wanted = m_config.GetConst("edition").GetString();
    for (pugi::xml_node row = editions->document_element().first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element) continue;
        // Not cleared between rows: a row keeps every key of the rows before it that it lacks.
        m_edition.LoadXml(row);
        if (m_edition.GetConst("type").GetString() == wanted) {
            matched = true;
            break;
        }
    }
    KES::ReleaseXmlResource(editions);

    // Without a match the last row's gameplay file would be read (or, without one, the load error
    // would blame it) and start-up would end with no word: say what is wrong instead.
    if (!matched) {
        KES::ShowMessageBox(kEditionsId, "No edition \"" + wanted + "\" in " + kEditionsId + ".");
        return false;
    }
    return ReadRequiredDocument(m_edition.GetConst("gameplay").GetString(), "edition.gameplay", m_gameplay);
}

bool gcApplication::LoadLanguage() {
    KCLanguage& language = m_data->language;
    language.Init(m_config.GetConst("lang").GetString(), "data/", kArchivePassword);
    pugi::xml_document* strings = language.SetLanguage("");
    KES::CheckResourceLoaded(strings, "strings.xml");
    if (!strings) return false;
    m_data->strings.Load(*strings);
    // The window manager names the window by its caption, also while a box of the start waits.
    if (KES::g_Window)
        KES::g_Window->SetTitle(KES::ToUtf8(m_data->strings.GetWide("windowname_txt_premium")));
    return true;
}

bool gcApplication::LoadLetterboxSprites() {
    pugi::xml_document* data = KES::AcquireXmlResource(kDataId);
    if (!data) {
        // Start-up ends here: say which file stopped it.
        KES::ShowMessageBox(kDataId, KES::LoadErrorText(kDataId));
        return false;
    }
    const pugi::xml_node ear = data->child("ear");
    m_tile = std::make_unique<KES::G_SPRITE>(ear.child("ear_tile"));
    m_line = std::make_unique<KES::G_SPRITE>(ear.child("ear_line"));
    for (KES::G_SPRITE* sprite : {m_tile.get(), m_line.get()}) {
        sprite->renderState |= KES::RS_ADDRESS_MASK;  // the bands repeat their pictures
        sprite->AcquireTexture();
    }
    KES::ReleaseXmlResource(data);
    return true;
}

std::string gcApplication::GetUserFolder() const {
    return KES::UserDataFolder(m_config.GetConst("company").GetString(),
                               m_config.GetConst("product").GetString());
}

std::string gcApplication::UserConfigPath() const {
    const std::string folder = GetUserFolder();
    return folder.empty() ? folder : folder + kGameFile;
}

bool gcApplication::LoadUserConfig() {
    m_userConfigKept = false;
    const std::string path = UserConfigPath();
    if (path.empty()) return false;
    const KES::KC_LOCALIZATION* strings = m_data ? &m_data->strings : nullptr;
    static constexpr gsUserFileTexts kTexts = {
        "userfiles_txt_settings_missing", "userfiles_txt_settings_kept_aside",
        "userfiles_txt_settings_not_movable", "userfiles_txt_settings_unusable",
        "userfiles_txt_settings_none"};
    pugi::xml_document document;
    const gsUserFilePair read = ReadUserFileAndBackup(path, document, kUserConfigRoot, strings, kTexts);
    m_userConfigKept = !read.maySave;
    std::string notice = read.notice;
    bool taken = false;
    if (read.usable) {
        KCPropertyMap user;
        user.LoadXml(document.document_element());
        // A file without the entry keeps the data's value rather than turning the game windowed.
        taken = user.Has("fullscreen");
        if (taken) m_config.Get("fullscreen").SetString(user.GetConst("fullscreen").GetString());
    }
    if (read.restored) {
        // Until the file is there again, the backup is the only copy: the first save would
        // otherwise keep the game's own settings as the backup in its place.
        errno = 0;
        std::string failed;
        if (!SaveUserConfig(&failed)) AddSentence(notice, RestoredNotWrittenText(strings, failed, errno));
    }
    if (!notice.empty()) KES::ShowMessageBox(UserFileText(strings, kSettingsCaption), notice);
    return taken;
}

bool gcApplication::SaveUserConfig(std::string* failedFile) const {
    // Never fall back to a folder at the root of the file system.
    const std::string folder = GetUserFolder();
    if (failedFile) *failedFile = UserConfigPath();
    if (m_userConfigKept || folder.empty() || !KES::KC_FILE_SYSTEM::MakeDirectories(folder)) return false;
    pugi::xml_document document;
    m_config.SaveXml(document.append_child(kUserConfigRoot));
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return KES::WriteFileAtomic(folder + kGameFile, bytes.data(), bytes.size(), failedFile);
}

void gcApplication::ApplyFullscreen() {
    // Nothing is written when nothing changes: the loading worker applies a profile's options while
    // the main thread draws the bands from these values. The window and renderer take their part of
    // a change on the main thread.
    KES::KS_APP_DESC* app = KES::g_App;
    const int desktopWidth = app ? app->desktopWidth : 0;
    const int desktopHeight = app ? app->desktopHeight : 0;
    const bool known = desktopWidth > 0 && desktopHeight > 0;

    KES::SetScreenMode(IsFullscreen());
    if (app) {
        if (KES::g_ScreenWidth != app->windowWidth) KES::g_ScreenWidth = app->windowWidth;
        if (KES::g_ScreenHeight != app->windowHeight) KES::g_ScreenHeight = app->windowHeight;
    }

    bool sideBars = false;
    bool topBottomBars = false;
    if (known) {
        if (static_cast<float>(desktopHeight) / kLogicalHeight >
            static_cast<float>(desktopWidth) / kLogicalWidth)
            topBottomBars = true;
        else
            sideBars = true;
    }
    if (m_sideBars != sideBars) m_sideBars = sideBars;
    if (m_topBottomBars != topBottomBars) m_topBottomBars = topBottomBars;
}

bool gcApplication::IsFullscreen() const {
    const KES::KS_APP_DESC* app = KES::g_App;
    // An unknown desktop (no display measured) is not a small one.
    const bool small = app && app->desktopWidth > 0 && app->desktopHeight > 0 &&
                       (app->desktopWidth < kLogicalWidth || app->desktopHeight < kLogicalHeight);
    return small || IsTrue(m_config, "fullscreen");
}

int gcApplication::Platform() const {
    return KES::ParsePlatform(m_edition.GetConst("platform").GetString());
}

bool gcApplication::IsMobilePlatform() const {
    const int platform = Platform();
    return platform == 2 || platform == 3;
}

std::vector<gsLetterboxPiece> gcApplication::LetterboxPieces() const {
    std::vector<gsLetterboxPiece> pieces;
    if (!m_tile || !m_line || !KES::g_App) return pieces;
    if (!IsFullscreen() && !IsMobilePlatform()) return pieces;

    const float W = kLogicalWidth;
    const float H = kLogicalHeight;
    const int dW = KES::g_App->desktopWidth;
    const int dH = KES::g_App->desktopHeight;
    if (dW <= 0 || dH <= 0) return pieces;
    const float lineWidth = m_line->texture ? static_cast<float>(m_line->texture->width) : 0.0f;
    const float lineHeight = m_line->texture ? static_cast<float>(m_line->texture->height) : 0.0f;

    using P = gsLetterboxPiece;
    if (m_sideBars) {
        const int margin =
            static_cast<int>(static_cast<float>(dW) / static_cast<float>(dH) * H) - kLogicalWidth;
        const float tileWidth = static_cast<float>((margin / 2) * 3);
        pieces = {{P::TILE, tileWidth, H, KES::HS_UL, W, 0.0f},
                  {P::TILE, tileWidth, H, KES::HS_UR, 0.0f, 0.0f},
                  {P::LINE, lineWidth, H, KES::HS_UL, W, 0.0f},
                  {P::LINE, lineWidth, H, KES::HS_UR, 0.0f, 0.0f}};
    } else if (m_topBottomBars) {
        // The band in pixels falls short of the logical band on a desktop narrower than the
        // logical screen: take whichever covers more.
        const int logicalMargin =
            static_cast<int>(static_cast<float>(dH) / static_cast<float>(dW) * W) - kLogicalHeight;
        const float tileHeight = static_cast<float>(std::max((dH - kLogicalHeight) / 2, logicalMargin / 2));
        const float bandWidth = static_cast<float>(std::max(dW, kLogicalWidth));
        pieces = {{P::TILE, W, tileHeight, KES::HS_UL, 0.0f, H},
                  {P::TILE, W, tileHeight, KES::HS_DL, 0.0f, 0.0f},
                  {P::LINE, bandWidth, lineHeight, KES::HS_UL, 0.0f, H},
                  {P::LINE, bandWidth, lineHeight, KES::HS_DL, 0.0f, 0.0f}};
    }
    return pieces;
}

void gcApplication::DrawLetterbox() {
    for (const gsLetterboxPiece& piece : LetterboxPieces()) {
        KES::G_SPRITE* sprite = piece.sprite == gsLetterboxPiece::TILE ? m_tile.get() : m_line.get();
        sprite->SetSize(piece.width, piece.height);
        sprite->SetHotSpot(piece.hotSpot, 0.0f, 0.0f);
        sprite->TileTexture();
        sprite->DrawAt(piece.x, piece.y, 0.0f, 1.0f, 1.0f);
    }
}

void gcApplication::MuteAudio() {
    m_audioMuted = true;
    if (!m_data) return;
    for (const char* group : {"music", "sounds"}) {
        if (KES::cSoundGroup* sounds = m_data->sounds.GetGroup(group)) sounds->SetVolume(0.0f);
    }
}

void gcApplication::RestoreAudio() {
    m_audioMuted = false;
    if (!m_data) return;
    const KCPlayer* player = m_data->players.GetCurrentPlayer();
    const float sounds = player ? player->soundVolume : KCPlayer::kDefaultVolume;
    if (KES::cSoundGroup* group = m_data->sounds.GetGroup("music")) group->SetVolume(MusicVolume());
    if (KES::cSoundGroup* group = m_data->sounds.GetGroup("sounds")) group->SetVolume(sounds);
}

void gcApplication::SetMusicCeiling(float ceiling) {
    m_musicCeiling = ceiling;
    if (!m_data) return;
    if (KES::cSoundGroup* group = m_data->sounds.GetGroup("music")) group->SetVolume(MusicVolume());
}

float gcApplication::MusicVolume() const {
    if (m_audioMuted) return 0.0f;
    const KCPlayer* player = m_data ? m_data->players.GetCurrentPlayer() : nullptr;
    return std::min(player ? player->musicVolume : KCPlayer::kDefaultVolume, m_musicCeiling);
}

int gcApplication::PlaySound(const std::string& name) {
    return m_data ? m_data->sounds.Play(name) : -1;
}

void gcApplication::Shutdown() {
    // A next start begins active, with no jingle over the music.
    m_audioMuted = false;
    m_musicCeiling = kNoMusicCeiling;
    m_tile.reset();
    m_line.reset();
    if (!m_data) return;
    if (m_data->game && gameHooks.unloadResources) gameHooks.unloadResources(m_data->game);
    m_data->windows.DeleteAllWindows();
    m_data->packs.UnloadAll();
    m_data->language.Unload();
    if (KES::g_Repository) KES::g_Repository->FreeUnreferenced();
    for (const std::string& path : m_dataFolders) KES::UnloadResources(path.c_str());
    m_dataFolders.clear();
    KES::UnloadResources("data");
    KES::UnloadResources("");
    if (KES::g_Repository) KES::g_Repository->FreeUnreferenced();
    // The game object is made through the hooks, so it goes through them too rather than being
    // left for process exit.
    if (m_data->game && gameHooks.destroy) gameHooks.destroy(m_data->game);
    m_data->game = nullptr;
    delete m_data;
    m_data = nullptr;
    // Every save is behind: the next game may have the folder.
    m_userFolderLock.Release();
}

bool gcApplication::LockUserFolder() {
    m_userFolderLock.Release();
    // Without a user folder nothing is saved, so there is nothing to share.
    const std::string folder = GetUserFolder();
    if (folder.empty()) return true;
    // A folder that cannot be made is told at the first save, a lock the file system does not keep
    // only here: neither is a game already running.
    if (!KES::KC_FILE_SYSTEM::MakeDirectories(folder)) return true;
    const KES::KEFolderLock lock = m_userFolderLock.Take(folder);
    if (lock == KES::KEFolderLock::Held) return true;
    if (lock == KES::KEFolderLock::Unavailable) {
        std::fprintf(
            stderr,
            "The user folder %s cannot be locked (%s): another game started on it will not be stopped\n",
            folder.c_str(), std::strerror(errno));
        return true;
    }
    KES::ShowMessageBox(m_data->strings.Get("windowname_txt_premium"), m_data->strings.Get(kAlreadyRunning));
    return false;
}

void gcPlayWindowSound(void* context, std::string name) {
    static_cast<gcApplication*>(context)->PlaySound(name);
}
