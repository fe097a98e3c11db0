// The game object's profiles, options, hearts, trophies, leaderboards, ads and game service.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/message_box.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/localization.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/sound_bank.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/data/user_file.h"
#include "game/shell/game.h"
#include "game/shell/game_links.h"

namespace {

// A pack named "forest" has the trophy "achievements_txt_forest_name", so renaming a pack also
// changes the trophy it looks for.
std::string PackTrophyName(const KCPack& pack) {
    return "achievements_txt_" + pack.Name() + "_name";
}

const char* const kStarTrophies[] = {"achievements_txt_stars01_name", "achievements_txt_stars02_name",
                                     "achievements_txt_stars03_name"};
const char* const kMoneyTrophies[] = {"achievements_txt_currency01_name", "achievements_txt_currency02_name",
                                      "achievements_txt_currency03_name"};

unsigned Statistic(const gcPlayer& player, const char* name) {
    return player.statistics.GetConst(name).GetUnsigned();
}

}  // namespace

gcPlayer* gcGame::CurrentPlayer() {
    return static_cast<gcPlayer*>(m_data->players.GetCurrentPlayer());
}

// Without a current profile the default player's volume applies, as it does for the music.
float gcGame::SoundVolume() const {
    const KCPlayer* player = m_data->players.GetCurrentPlayer();
    return player ? player->soundVolume : m_defaultPlayer.soundVolume;
}

float gcGame::MusicVolume() const {
    const KCPlayer* player = m_data->players.GetCurrentPlayer();
    return player ? player->musicVolume : m_defaultPlayer.musicVolume;
}

void gcGame::SetGroupVolume(const std::string& group, float volume) {
    if (KES::cSoundGroup* sounds = m_data->sounds.GetGroup(group)) sounds->SetVolume(volume);
}

// --- Profiles ---

void gcGame::SavePlayers() {
    gcApplication& app = gcApplication::Instance();
    const std::string folder = app.GetUserFolder();
    // Pack progress goes into the current profile first, so that the file written next includes
    // it.
    m_data->packs.StoreProgress(m_data->players.GetCurrentPlayer());
    std::string notice;
    // Cleared so that an old error from some earlier call is not taken for the reason of this
    // save's failure. The value is read right after the save, before another call can change it.
    errno = 0;
    std::string playersFailed;
    const bool playersSaved = m_data->players.Save(folder, &playersFailed);
    const int playersError = playersSaved ? 0 : errno;
    // A refusal by design was told at start-up.
    bool folderInTheWay = true;
    if (m_data->players.MaySave(folder) &&
        NoteSave(playersSaved, playersError, m_playersSaveFailing, folder + KCPlayerManager::kFileName,
                 "save_txt_progress_failed", notice, playersFailed))
        folderInTheWay = playersError == EISDIR;
    errno = 0;
    std::string settingsFailed;
    const bool settingsSaved = app.SaveUserConfig(&settingsFailed);
    const int settingsError = settingsSaved ? 0 : errno;
    // The folder advice is given only when each failure reported in this call was EISDIR. If the
    // profiles fail with EISDIR and the settings with ENOSPC, the flag goes from true to false and
    // the general advice is shown.
    if (app.MaySaveUserConfig() &&
        NoteSave(settingsSaved, settingsError, m_settingsSaveFailing, app.UserConfigPath(),
                 "save_txt_settings_failed", notice, settingsFailed))
        folderInTheWay = folderInTheWay && settingsError == EISDIR;
    // Empty when both saves worked, when a failure had been told before, or when saving is not
    // permitted.
    if (notice.empty()) return;
    const std::string caption = m_strings->Get("windowname_txt_premium");
    // Free space and permissions are no help against a folder standing where a file must go.
    const std::string text =
        notice + m_strings->Get(folderInTheWay ? "save_txt_folder_advice" : "save_txt_failed_advice");
    // The texts are captured by value, because the box may open after this function has returned.
    KES::RunOnMainThread(nullptr, [caption, text] { KES::ShowMessageBox(caption, text); });
}

// Tells a failure once per run of failures: the failing flag is set by the first one, silences the
// following ones and is cleared by the next success. True means that text was added to the notice.
// Both saves append to the same notice, so the player gets one box for two failures.
bool gcGame::NoteSave(bool saved, int error, bool& failing, const std::string& path, const char* textKey,
                      std::string& notice, const std::string& failedFile) const {
    if (saved) {
        failing = false;
        return false;
    }
    if (failing) return false;
    failing = true;
    // The reason belongs to the file that failed: the backup beside path, say.
    const std::string culprit = failedFile.empty() || failedFile == path ? "" : "\"" + failedFile + "\": ";
    std::fprintf(stderr, "Saving \"%s\" failed: %s%s\n", path.c_str(), culprit.c_str(),
                 error != 0 ? std::strerror(error) : "not written");
    const std::string failed = failedFile.empty() ? path : failedFile;
    notice += m_strings->Get(textKey) + "\n" + path + "\n";
    // The second file is named only when it differs from the path already in the notice.
    if (failed != path) notice += failed + "\n";
    notice += FileErrorText(m_strings, error) + "\n\n";
    return true;
}

// New profiles start as a copy of the default player's options. The result is null when the name
// is taken; otherwise the player manager owns the profile and the returned pointer is only a view
// of it.
gcPlayer* gcGame::CreatePlayer(const std::wstring& name) {
    auto player = std::make_unique<gcPlayer>(m_defaultPlayer);
    player->name = name;
    if (m_data->players.FindPlayer(name)) return nullptr;
    // The new profile may take the address of a deleted one the trophies still remember.
    ForgetRemovedTrophyPlayer();
    auto* added = static_cast<gcPlayer*>(m_data->players.AddPlayer(std::move(player)));
    // The first profile becomes current by itself, so OnPlayersLoaded finds a current player after
    // creating the default one.
    if (m_data->players.GetPlayers().size() == 1) m_data->players.SetCurrentPlayer(added->name);
    return added;
}

// The remembered pointer may be dangling, so it is only compared with the addresses of living
// profiles and not followed.
void gcGame::ForgetRemovedTrophyPlayer() {
    if (!m_lastTrophyPlayer) return;
    for (const auto& player : m_data->players.GetPlayers())
        if (player.get() == m_lastTrophyPlayer) return;
    m_lastTrophyPlayer = nullptr;
}

// With a current profile there is nothing left to do, since its options come through
// OnCurrentPlayerChanged. Otherwise the default player's cursor and volumes apply until a profile
// is chosen.
void gcGame::OnPlayersLoaded(KCPlayerManager* manager) {
    if (EditionInt("default_player") != 0 && manager->GetPlayers().empty()) CreatePlayer(m_strings->GetWide("title_txt_default_player"));
    if (manager->GetCurrentPlayer()) return;
    if (IsDesktop()) {
        SetSystemCursor(!m_defaultPlayer.gameCursor);
        m_cursor.visible = m_defaultPlayer.gameCursor;
    }
    SetGroupVolume("music", m_defaultPlayer.musicVolume);
    SetGroupVolume("sounds", m_defaultPlayer.soundVolume);
}

// The system pointer and the game's cursor are set as opposites, so that exactly one of them is
// meant to show. Platforms other than desktop leave both alone.
void gcGame::ApplyPlayerOptions(const gcPlayer& player) {
    if (IsDesktop()) {
        SetSystemCursor(!player.gameCursor);
        m_cursor.visible = player.gameCursor;
    }
    gcApplication::Instance().ApplyFullscreen();
    SetGroupVolume("music", player.musicVolume);
    SetGroupVolume("sounds", player.soundVolume);
}

// The order matters: the packs take the profile's progress before the trophies are checked,
// because CheckAllTrophies reads pack completion and star counts. The windows are refreshed last,
// when all of that is up to date.
void gcGame::OnCurrentPlayerChanged(KCPlayerManager* /*manager*/, KCPlayer* player) {
    if (!player) return;
    auto* profile = static_cast<gcPlayer*>(player);
    ApplyPlayerOptions(*profile);
    m_data->packs.ApplyProgress(*profile);
    CheckAllTrophies(profile);
    // The lambda captures nothing, so the game object travels beside it in listenerObject and
    // comes back as self.
    profile->statistics.listenerObject = this;
    profile->statistics.listenerFunction = [](void* self, const std::string& name,
                                              const KCProperty& property) {
        static_cast<gcGame*>(self)->NotifyPlayerPropertyChanged(name, property);
    };
    Windows().RefreshAll();
}

void gcGame::NotifyPlayerPropertyChanged(const std::string& name, const KCProperty& property) {
    m_data->dispatcher.BroadcastPropertyChange(name, property);
}

// --- Options ---

void gcGame::OnSoundVolumeChanged() {
    SetGroupVolume("sounds", SoundVolume());
}

void gcGame::OnMusicVolumeChanged() {
    SetGroupVolume("music", MusicVolume());
}

void gcGame::OnFullscreenChanged() {
    gcApplication::Instance().ApplyFullscreen();
}

void gcGame::OnCursorChanged() {
    if (!IsDesktop()) return;
    const KCPlayer* player = m_data->players.GetCurrentPlayer();
    // Without a profile this is false, and the game's own cursor is shown.
    const bool systemCursor = player && !player->gameCursor;
    SetSystemCursor(systemCursor);
    m_cursor.visible = !systemCursor;
}

void gcGame::SetSystemCursor(bool show) {
    // The window shows or hides the pointer on the main thread.
    if (KES::g_Window) KES::g_Window->ShowSystemCursor(show);
}

// --- Hearts ---

void gcGame::LoseHeart() {
    gcPlayer* player = CurrentPlayer();
    // Hearts are lost only in editions that use them, only with a profile, and not while a
    // tutorial pack is current.
    if (EditionInt("heart") == 0 || !player || TutorialPackCurrent()) return;
    // The file is written only when LoseHeart reports true.
    if (player->health.LoseHeart()) SavePlayers();
}

// --- Trophies ---

bool gcGame::CheckTrophy(const std::string& name, const KES::G_TROPHY::VALUE& value, TrophyAwards* awards) {
    // An unknown trophy, one already unlocked and one whose value does not suffice all give false.
    // With awards the bonus is paid and a card collected; with null the trophy is unlocked
    // silently, which is how CheckAllTrophies restores a profile.
    const KES::G_TROPHY* trophy = m_data->trophies.FindTrophy(name);
    if (!trophy || trophy->unlocked) return false;
    if (!m_data->trophies.UpdateTrophy(name, value)) return false;
    if (awards) PayTrophy(name, *awards);
    return true;
}

// No value is tested and the unlocked flag is not looked at, so the caller must have settled that
// the trophy is earned; a second call pays a second time.
void gcGame::AwardTrophy(const std::string& name) {
    TrophyAwards awards;
    PayTrophy(name, awards);
    DeliverAwards(awards);
}

// Pays the bonus at once but leaves saving and showing to the caller, through awards. That way
// several trophies won together share one save.
void gcGame::PayTrophy(const std::string& name, TrophyAwards& awards) {
    KES::G_TROPHY* trophy = m_data->trophies.FindTrophy(name);
    gcPlayer* player = CurrentPlayer();
    // The bonus belongs to a profile; without one there is nobody to pay.
    if (!trophy || !player) return;
    player->AddStatistic("money", trophy->bonus);
    // Set before the pop-up is looked for, so the bonus is saved even when there is no card to
    // show.
    awards.save = true;
    SubmitLeaderboards();
    if (!gcIsTrophyPopup(Windows().FindWindow("Trophy_Get"))) return;
    awards.cards.push_back(trophy);
    const KES::G_TROPHY* all = m_data->trophies.FindTrophy(kTrophyAll);
    // The last missing trophy also earns the one for holding all the others. Its payment runs
    // through this same method, and the unlocked test keeps that nested call from awarding it
    // again.
    if (all && !all->unlocked) {
        KES::G_TROPHY::VALUE value;
        value.b = AllOtherTrophiesHeld();
        if (m_data->trophies.UpdateTrophy(kTrophyAll, value)) PayTrophy(kTrophyAll, awards);
    }
}

void gcGame::CheckMoneyTrophies(KES::G_TROPHY::VALUE& value, TrophyAwards& awards) {
    const gcPlayer* player = CurrentPlayer();
    if (!player) return;
    // Read before each check: a money trophy's own bonus may reach the next one.
    for (const char* name : kMoneyTrophies) {
        value.u = Statistic(*player, "money_max");
        CheckTrophy(name, value, &awards);
    }
}

// Does nothing unless PayTrophy has paid something. Money trophies are checked first because they
// can add bonuses and cards, then everything is saved, and the cards are queued last.
void gcGame::DeliverAwards(TrophyAwards& awards) {
    if (!awards.save) return;
    // Otherwise the next start would find a money trophy held that was never paid.
    KES::G_TROPHY::VALUE value;
    CheckMoneyTrophies(value, awards);
    SavePlayers();
    QueueTrophyCards(awards.cards);
}

// A missing pop-up is passed on as null, which gcAddTrophyToShow answers with false, so nothing is
// queued.
void gcGame::QueueTrophyCards(const std::vector<KES::G_TROPHY*>& cards) {
    KCWindow* popup = Windows().FindWindow("Trophy_Get");
    for (KES::G_TROPHY* trophy : cards) {
        // One entry per card: the pop-up takes the newest trophy each time it shows.
        if (!gcAddTrophyToShow(popup, trophy)) return;
        Windows().QueueWindow("Trophy_Get");
    }
}

bool gcGame::AllOtherTrophiesHeld() const {
    // The trophy for holding all others is left out, since otherwise it would wait for itself and
    // could not be won.
    for (const auto& trophy : m_data->trophies.Trophies())
        if (trophy->name != kTrophyAll && !trophy->unlocked) return false;
    return true;
}

// Runs after a win, once the packs hold the new result. Bonuses are paid here, but the cards are
// put aside in m_levelTrophyCards until ShowTrophyCards is called.
void gcGame::CheckLevelTrophies() {
    gcPlayer* player = CurrentPlayer();
    if (!player) return;
    KCPackStore& packs = m_data->packs;
    KES::G_TROPHY::VALUE value;
    TrophyAwards awards;

    // One pack below full completion is enough to clear this: completions of 1.0 and 0.9 give
    // false. With no tutorial packs it stays true.
    bool tutorialsDone = true;
    for (const KCPack& pack : packs.GetPacks(KEPack::TUTORIAL))
        if (pack.GetCompletion() < 1.0f) tutorialsDone = false;
    if (tutorialsDone) {
        value.b = true;
        CheckTrophy(kTrophyTraining, value, &awards);
        // Kept in the profile, because CheckAllTrophies takes the training trophy from this flag
        // and not from the packs.
        player->passedTutorial = true;
    }
    for (const KCPack& pack : packs.GetPacks(KEPack::ORDINARY)) {
        value.f = pack.GetCompletion();
        CheckTrophy(PackTrophyName(pack), value, &awards);
    }
    value.u = Statistic(*player, "without_hint_in_row_max");
    CheckTrophy(kTrophyNoHints, value, &awards);
    value.u = Statistic(*player, "without_error_in_row_max");
    CheckTrophy(kTrophyNoErrors, value, &awards);
    value.f = player->statistics.GetConst("level_time_min").GetFloat();
    CheckTrophy(kTrophyInTime, value, &awards);
    value.u = packs.GetPerfectCount();
    // The same count is tried on each star trophy, so one win can unlock several.
    for (const char* name : kStarTrophies) CheckTrophy(name, value, &awards);
    // Checked after the others, so that the bonuses paid above can count towards the money
    // trophies.
    CheckMoneyTrophies(value, awards);
    SubmitLeaderboards();
    // The win saves next; the cards wait for its finish card.
    m_levelTrophyCards.insert(m_levelTrophyCards.end(), awards.cards.begin(), awards.cards.end());
}

void gcGame::ShowTrophyCards() {
    QueueTrophyCards(m_levelTrophyCards);
    // Emptied so that the same cards are not queued again after the next level.
    m_levelTrophyCards.clear();
}

// Rebuilds the unlocked state from what the profile holds. The checks pass null for awards, so
// trophies won in earlier sessions are neither paid nor shown again. A repeated call for the same
// profile returns early, which leaves the state as the game has since changed it.
void gcGame::CheckAllTrophies(KCPlayer* player) {
    ForgetRemovedTrophyPlayer();
    if (!player || player == m_lastTrophyPlayer) return;
    m_lastTrophyPlayer = player;
    const auto& profile = static_cast<const gcPlayer&>(*player);
    KCPackStore& packs = m_data->packs;
    // The trophy list is shared by the profiles, so the former player's trophies must be cleared
    // before this one's are set.
    m_data->trophies.ResetAll();
    KES::G_TROPHY::VALUE value;

    for (const KCPack& pack : packs.GetPacks(KEPack::ORDINARY)) {
        value.f = pack.GetCompletion();
        CheckTrophy(PackTrophyName(pack), value, nullptr);
    }
    value.b = profile.passedTutorial;
    CheckTrophy(kTrophyTraining, value, nullptr);
    value.u = Statistic(profile, "without_hint_in_row_max");
    CheckTrophy(kTrophyNoHints, value, nullptr);
    value.u = Statistic(profile, "without_error_in_row_max");
    CheckTrophy(kTrophyNoErrors, value, nullptr);
    value.u = Statistic(profile, "hint_use");
    CheckTrophy(kTrophyHints, value, nullptr);
    value.f = profile.statistics.GetConst("level_time_min").GetFloat();
    CheckTrophy(kTrophyInTime, value, nullptr);
    value.i = profile.GetItemCount("life");
    CheckTrophy(kTrophyLives, value, nullptr);
    value.u = packs.GetPerfectCount();
    for (const char* name : kStarTrophies) CheckTrophy(name, value, nullptr);
    value.u = Statistic(profile, "money_max");
    for (const char* name : kMoneyTrophies) CheckTrophy(name, value, nullptr);
    // Has to come last, as it reads the unlocked flags that the checks above have just set.
    value.b = AllOtherTrophiesHeld();
    CheckTrophy(kTrophyAll, value, nullptr);
}

void gcGame::CheckLivesTrophy() {
    const gcPlayer* player = CurrentPlayer();
    if (!player) return;
    KES::G_TROPHY::VALUE value;
    value.i = player->GetItemCount("life");
    TrophyAwards awards;
    CheckTrophy(kTrophyLives, value, &awards);
    DeliverAwards(awards);
}

// The caller hands in the count, which is tested as given and not read from the profile's
// statistics.
void gcGame::UpdateHintTrophy(unsigned hintUseCount) {
    if (!CurrentPlayer()) return;
    KES::G_TROPHY::VALUE value;
    value.u = hintUseCount;
    TrophyAwards awards;
    CheckTrophy(kTrophyHints, value, &awards);
    DeliverAwards(awards);
}

// Only a bought life can change a trophy here; other items are ignored.
void gcGame::OnItemBought(void* self, std::string item) {
    if (item == "life") static_cast<gcGame*>(self)->CheckLivesTrophy();
}

void gcGame::SubmitLeaderboards() {
    const gcPlayer* player = CurrentPlayer();
    if (!player) return;
    KCGameCenter& service = KCGameCenter::Instance();
    // The score sent is the money_max statistic, not the current money.
    service.SubmitScore(m_data->leaderboards.GetId("Score"), Statistic(*player, "money_max"));
    service.SubmitScore(m_data->leaderboards.GetId("Stars"), m_data->packs.GetStars());
}

// --- Ads and the game service ---

void gcGame::ShowAd(const std::string& placement) {
    // No ad is asked for before the game service has answered, and "start_game" is the only
    // placement served. This only requests the ad; OnAdStateChanged shows it later.
    if (!m_gameCenterAnswered || placement != "start_game") return;
    if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(AD_CHARTBOOST))
        wrapper->RequestAd(AD_TYPE_FULLSCREEN, "start_game");
}

void gcGame::HideBannerAds() {
    // A provider without a wrapper is skipped.
    for (KEAdProvider provider : {AD_ADMOB, AD_IAD})
        if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(provider))
            wrapper->HideAd(AD_TYPE_BANNER, "");
}

void gcGame::RequestOffers() {
    if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(AD_ADCOLONY)) wrapper->RequestOffer("");
}

// Without a current profile the reward is dropped; otherwise it is saved at once.
void gcGame::OnAdReward(int amount, int) {
    gcPlayer* player = CurrentPlayer();
    if (!player) return;
    player->AddStatistic("money", amount);
    SavePlayers();
}

// The groups are muted directly and the profile's volumes stay unchanged, so OnAdClosed can bring
// the sound back through RestoreAudio.
void gcGame::OnAdOpened(KEAdProvider) {
    HideBannerAds();
    SetGroupVolume("music", 0.0f);
    SetGroupVolume("sounds", 0.0f);
}

void gcGame::OnAdHideBanners(KEAdProvider) {
    HideBannerAds();
}

void gcGame::OnAdClosed(KEAdProvider provider) {
    // Only a level that is running and paused is resumed; the flag is cleared before the event is
    // posted, so listeners see the game as running.
    if (m_gameplay.running && m_gameplay.paused) {
        m_gameplay.paused = false;
        m_data->dispatcher.Post(EV_GAMEPLAY_RESUMED, true);
    }
    // The provider is reset after its ad, and offers are then requested anew.
    if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(provider)) wrapper->ResetAd();
    RequestOffers();
    gcApplication::Instance().RestoreAudio();
}

void gcGame::OnAdStateChanged(KEAdProvider provider, int state, int) {
    // Reports from other providers, and states other than 2, are ignored.
    if (provider != AD_CHARTBOOST || state != 2) return;
    if (KIAdWrapper* wrapper = KCAdManager::Instance().GetWrapper(provider))
        wrapper->ShowAd(AD_TYPE_FULLSCREEN, "");
}

void gcGame::OnOfferWallAvailable(KEAdProvider provider, int) {
    if (KCWindow* window = Windows().FindWindow("Offerwall")) gcAddOfferProvider(window, provider);
}

// The flag must be set before ShowAd, which returns at once without it.
void gcGame::OnGameCenterSucceeded() {
    m_gameCenterAnswered = true;
    ShowAd("start_game");
}

// A failure counts as an answer too, so the start ad does not depend on the player being signed
// in.
void gcGame::OnGameCenterFailed() {
    m_gameCenterAnswered = true;
    ShowAd("start_game");
}
