/*
 * Drives the program between loading and shutdown. LoadResources fills the shared game data in
 * fixed steps, OpenStartWindows holds the menu windows' resources, and then Update and Draw run
 * the level screen and the windows frame by frame. Command strings come in through ProcessCommand
 * and go on to the level, the windows or the ads; StartLevel and LeaveToLevels switch between a
 * running level and the menu pages. UnloadResources undoes the loading in turn and must run before
 * the object is destroyed, because the destructor only detaches callbacks and frees nothing it
 * loaded.
 */
#include "game/shell/game.h"

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/font.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/input.h"
#include "engine/platform/repository.h"
#include "engine/platform/sound_bank.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/shell/game_links.h"

namespace {

const char* const kSoundList = "data/share/main/other sound.xml";
const char* const kFontList = "data/share/font fonts.xml";
const char* const kCursorFile = "data/share/main/other gCursor.xml";

// Why a document the game needs could not be used, after "<file> ".
std::string DocumentProblem(const std::string& id) {
    // Held until the function returns, so the lookup and the parse below see the repository in the
    // same state.
    auto lock = KES::KC_REPOSITORY::Lock();
    if (!KES::g_Repository || !KES::g_Repository->Find(id)) return "was not found";
    pugi::xml_document* document = KES::AcquireXmlResource(id);
    if (!document) return "is not well-formed XML";
    // The document was taken only to learn whether it parses, so the reference goes straight back.
    // Getting this far means the XML is sound and the caller's loader rejected its content.
    KES::ReleaseXmlResource(document);
    return "does not hold what the game reads from it";
}

// The windows opened (resources held) at start, after "Title" and "Title_Top" on a desktop.
const char* const kStartWindows[] = {"Options", "Confirm_Exit", "Players", "Packs",
                                     "Sidebar", "Trophy",       "Levels"};

// Menu pages with their title windows; the title goes before its page.
struct MenuPage {
    const char* page;
    const char* title;
};
const MenuPage kMenuPages[] = {{"Packs", "Pack_Title"},
                               {"Levels", "Level_Title"},
                               {"Tutorial", "Tutorial_Title"},
                               {"Trophy", "Trophy_Title"}};

// The bars around the menu pages, in the order the frame's hidden callback looks for one.
const char* const kMenuBars[] = {"Sumie", "Stars", "Heart", "Sidebar"};

// Hands out a reference into the edition's properties, not a copy, so it is good only while that
// property keeps its value.
const std::string& EditionText(const char* key) {
    return gcApplication::Instance().Edition().GetConst(key).GetString();
}

}  // namespace

KCGameCenter& KCGameCenter::Instance() {
    // Built on the first call and shared by all callers from then on.
    static KCGameCenter service;
    return service;
}

gcGame::gcGame() : gcGame(gcApplication::Instance().GameData()) {}

// Members are built in the order the class declares them: the board comes before the panel and the
// level screen, which take references to it. The font library is passed from data because m_fonts
// is declared later and is not set yet at that point.
gcGame::gcGame(gcGameData* data)
    : m_data(data),
      m_parts(gcApplication::Instance().GameplaySettings().GetConst("numbers").GetString(), &data->fonts),
      m_board(&data->dispatcher, &data->fonts),
      m_panel(&m_board.settings, &data->dispatcher, &data->fonts),
      m_gameplay(*this, m_board, data->dispatcher),
      m_fonts(&data->fonts),
      m_strings(&data->strings) {
    m_board.board.SetParts(&m_parts);
    m_board.SetPanel(&m_panel);
    // The lambdas capture nothing, so each works as a plain function, and the object comes back to
    // it as self.
    Subscribe(EV_CURSOR_CHANGED, this, [](void* self) { static_cast<gcGame*>(self)->OnCursorChanged(); });
    Subscribe(EV_FULLSCREEN_CHANGED, this,
              [](void* self) { static_cast<gcGame*>(self)->OnFullscreenChanged(); });
    Subscribe(EV_MUSIC_VOLUME_CHANGED, this,
              [](void* self) { static_cast<gcGame*>(self)->OnMusicVolumeChanged(); });
    Subscribe(EV_SOUNDS_VOLUME_CHANGED, this,
              [](void* self) { static_cast<gcGame*>(self)->OnSoundVolumeChanged(); });
    // A bought life may unlock the lives trophy, which pays its bonus like any other.
    SubscribeText(EV_ITEM_BOUGHT, this, &gcGame::OnItemBought);
    m_data->dispatcher.AddListener(this);
}

gcGame::~gcGame() {
    // Nothing may call back into a game object that is gone.
    if (m_data->players.GetCurrentPlayer()) {
        // The profile belongs to the player manager and can outlive this object, so its listener
        // is cleared, but only while it still points here. The cast relies on the manager's
        // profiles being gcPlayer objects.
        KCPropertyMap& statistics = static_cast<gcPlayer*>(m_data->players.GetCurrentPlayer())->statistics;
        if (statistics.listenerObject == this) {
            statistics.listenerObject = nullptr;
            statistics.listenerFunction = nullptr;
        }
    }
    // The delegate is this object and the template is its member m_defaultPlayer; both pointers
    // would dangle in the manager, which lives on in the game data.
    m_data->players.SetDelegate(nullptr);
    m_data->players.SetProfileTemplate(nullptr);
    if (KCAdManager::Instance().GetDelegate() == this) KCAdManager::Instance().SetDelegate(nullptr);
    if (KCGameCenter::Instance().GetDelegate() == this) KCGameCenter::Instance().SetDelegate(nullptr);
    // The hooks die with m_closeHooks. Windows are looked up again by name, so one that is gone is
    // skipped, and a closure that now belongs to someone else is left alone.
    for (auto& [name, hook] : m_closeHooks)
        if (KCWindow* window = Windows().FindWindow(name))
            if (window->onClickClosure.object == hook.get()) window->onClickClosure = {};
}

KCWindowManager& gcGame::Windows() const {
    return m_data->windows;
}

bool gcGame::IsDesktop() const {
    const int platform = KES::ParsePlatform(EditionText("platform"));
    return platform == 0 || platform == 1;
}

// --- Resources ---

bool gcGame::LoadResources() {
    gcApplication& app = gcApplication::Instance();
    // Cleared first, so a load that stops at any step leaves UnloadResources unable to save the
    // profiles.
    m_loaded = false;
    m_loadFailure.clear();
    // A step that fails on a file names it: the player is told which file to look at.
    auto fail = [this](const std::string& file) {
        // Gives a text such as: "data/share/main/other gCursor.xml" was not found. Only steps that
        // end through fail leave a text here; a plain return false leaves it empty.
        m_loadFailure = "\"" + file + "\" " + DocumentProblem(file) + ".";
        return false;
    };

    // 1. The default-settings player.
    {
        const std::string& id = EditionText("player");
        pugi::xml_document* document = KES::AcquireXmlResource(id);
        KES::CheckResourceLoaded(document, id);
        if (document == nullptr) return false;
        // This has to come before the players are loaded, since they get m_defaultPlayer as their
        // template.
        m_defaultPlayer.LoadXml(document->document_element());
        KES::ReleaseXmlResource(document);
    }
    // 2. The packs.
    if (!m_data->packs.LoadAll(m_strings, EditionText("pack_item"))) return false;
    // 3. The sounds.
    {
        pugi::xml_document* document = KES::AcquireXmlResource(kSoundList);
        KES::CheckResourceLoaded(document, kSoundList);
        if (document == nullptr) return false;
        m_data->sounds.Load(document->child("sound"));
        // A group the sound list does not define is skipped and does not fail the load.
        if (KES::cSoundGroup* music = m_data->sounds.GetGroup("music")) music->Load();
        if (KES::cSoundGroup* sounds = m_data->sounds.GetGroup("sounds")) sounds->Load();
        KES::ReleaseXmlResource(document);
    }
    // 4. The trophies.
    m_data->trophies.dispatcher = &m_data->dispatcher;
    if (!m_data->trophies.Load(EditionText("trophies"))) return fail(EditionText("trophies"));
    // 5. The fonts.
    if (!m_fonts->LoadFile(kFontList)) return fail(kFontList);
    // 6. The players; the manager calls back OnPlayersLoaded and OnCurrentPlayerChanged.
    m_data->players.SetProfileTemplate(&m_defaultPlayer);
    m_data->players.SetStrings(&m_data->strings);
    // Set before Load, because the callbacks arrive while Load is running and would otherwise
    // reach nobody.
    m_data->players.SetDelegate(this);
    m_data->players.Load(app.GetUserFolder());
    // 7. The ads.
    if (const std::string& id = EditionText("ad"); !id.empty()) {
        // An edition without an "ad" text skips this step and still loads; one that names a
        // document needs it to be readable.
        pugi::xml_document* document = KES::AcquireXmlResource(id);
        KES::CheckResourceLoaded(document, id);
        if (document == nullptr) return false;
        KCAdManager::Instance().SetDelegate(this);
        KCAdManager::Instance().Load(document->child("ad"));
        RequestOffers();
        // The document stays referenced for the providers.
    }
    KCGameCenter::Instance().SetDelegate(this);
    // 8. The tutorials.
    gcBuildTutorials(m_data->packs, Windows(), EditionText("tutorial_postfix"));
    // 9. The store.
    {
        const std::string& id = EditionText("store");
        pugi::xml_document* document = KES::AcquireXmlResource(id);
        KES::CheckResourceLoaded(document, id);
        if (document == nullptr) return false;
        m_data->store.Load(document->document_element());
        KES::ReleaseXmlResource(document);
    }
    // 10. The leaderboards.
    if (const std::string& id = EditionText("leaderboard"); !id.empty()) m_data->leaderboards.Load(id);
    // 11. The cursor.
    if (!app.IsMobilePlatform() && !m_cursor.LoadFile(kCursorFile)) return fail(kCursorFile);
    // 12. The windows.
    if (!Windows().LoadWindows(EditionText("scenes"))) return false;
    // 13. The level screen; a broken document has already stopped the game.
    {
        pugi::xml_document settings;
        if (LoadGameplayDocument("settings", settings)) m_gameplay.LoadSettings(settings.document_element());
        // The controls ask for their documents by key, and each request fills the document that
        // the controls pass in.
        m_gameplay.controls.LoadAll([this](const std::string& key, pugi::xml_document& document) {
            return LoadGameplayDocument(key, document);
        });
        pugi::xml_document effects;
        if (LoadGameplayDocument("effects", effects))
            m_gameplay.LoadEffects(effects.document_element(), m_fonts, m_strings);
    }
    // Set only after the last step, as UnloadResources takes it as proof that the profiles were
    // read.
    m_loaded = true;
    return true;
}

// An empty setting counts as a missing document. For key "effects" the error is reported under
// "gameplay.effects", so it names the setting and not the path.
bool gcGame::LoadGameplayDocument(const std::string& key, pugi::xml_document& document) {
    const std::string& id = gcApplication::Instance().GameplaySettings().GetConst(key).GetString();
    pugi::xml_document* resource = id.empty() ? nullptr : KES::AcquireXmlResource(id);
    KES::CheckResourceLoaded(resource, "gameplay." + key);
    if (resource == nullptr) return false;
    // Copies the whole tree, so the shared resource can be released here while the caller goes on
    // reading its own document.
    document.reset(*resource);
    KES::ReleaseXmlResource(resource);
    return true;
}

bool gcGame::OpenStartWindows() {
    Windows().CloseAllWindows(false);
    auto open = [this](const char* name) {
        // A window that the loaded scenes do not contain is passed over, so the fixed name lists
        // suit editions with fewer windows.
        if (KCWindow* window = Windows().FindWindow(name)) window->Open();
    };
    if (IsDesktop()) {
        // The matching ReleaseTexture is in UnloadResources, under the same desktop test.
        if (m_cursor.sprite) m_cursor.sprite->AcquireTexture();
        open("Title");
        open("Title_Top");
    }
    for (const char* name : kStartWindows) open(name);
    return true;
}

// Goes through the same names under the same desktop test as OpenStartWindows; a window added to
// one must be added to the other, or its resources stay held.
bool gcGame::CloseStartWindows() {
    auto close = [this](const char* name) {
        if (KCWindow* window = Windows().FindWindow(name)) window->Close(false);
    };
    if (IsDesktop()) {
        close("Title");
        close("Title_Top");
    }
    for (const char* name : kStartWindows) close(name);
    return true;
}

void gcGame::UnloadResources() {
    if (IsDesktop() && m_cursor.sprite) m_cursor.sprite->ReleaseTexture();
    // The level is closed before its graphics are released, as in EnterMenus; the windows close
    // before the font textures are released.
    m_gameplay.Close();
    m_gameplay.ReleaseGraphics();
    CloseStartWindows();
    Windows().CloseAllWindows(true);
    m_fonts->ReleaseTextures();
    for (const char* group : {"music", "sounds"})
        if (KES::cSoundGroup* sounds = m_data->sounds.GetGroup(group)) sounds->Release();
    for (const char* group : {"music", "sounds"})
        if (KES::cSoundGroup* sounds = m_data->sounds.GetGroup(group)) sounds->Clear();
    // A load that stopped half way has profiles that were never read: saving would wipe the file.
    if (m_loaded) SavePlayers();
    // A second unload without a new load therefore does not save again.
    m_loaded = false;
}

// --- Commands ---

void gcGame::ProcessCommand(const std::string& command) {
    // "windows::open::Packs" gives the root "windows" and leaves "open" and "Packs" for
    // WindowCommand. An empty command or an unknown root does nothing.
    if (command.empty()) return;
    std::deque<std::string> tokens = KES::SplitByString(command, "::");
    if (tokens.empty()) return;
    const std::string root = tokens.front();
    tokens.pop_front();
    if (root == "gameplay") {
        m_gameplay.OnMessage(std::move(tokens));
    } else if (root == "windows") {
        WindowCommand(std::move(tokens));
    } else if (root == "focus_lost") {
        ShowAd("focus_lost");
    }
}

void gcGame::WindowCommand(std::deque<std::string> tokens) {
    // A verb without a window name names nothing.
    if (tokens.size() < 2) return;
    // These refer into the by-value token list, which must stay unchanged while they are in use.
    // Tokens after the name are ignored, and so is a verb other than "open" or "close".
    const std::string& verb = tokens[0];
    const std::string& name = tokens[1];
    if (verb == "open") {
        // An open window stays as it is.
        Windows().ShowWindow(name, false);
    } else if (verb == "close") {
        Windows().HideWindow(name, false);
    }
}

// --- Frame ---

int gcGame::Update() {
    if (m_leaveToLevelsPending) {
        // Cleared before the call, so a new request made during LeaveToLevels is kept for the next
        // update.
        m_leaveToLevelsPending = false;
        LeaveToLevels();
    }
    ForgetRemovedTrophyPlayer();
    m_gameplay.Update();
    Windows().Update();
    if (gcPlayer* player = CurrentPlayer()) player->UpdateHearts();
    // Runs last, so events queued on this dispatcher by the level, the windows or the hearts are
    // delivered within the same update.
    m_data->dispatcher.ProcessQueue();
    return 1;
}

void gcGame::Draw() {
    // The level is drawn first, beneath the windows, and the cursor last, above everything.
    if (m_gameplay.running) m_gameplay.Draw();
    // Bottom layer first: the window manager keeps the top window at index 0.
    const std::vector<KCWindow*>& open = Windows().openWindows;
    // With openWindows holding A, B, C, the loop draws C, then B, then A, which ends up on top.
    for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->Draw();
    if (IsDesktop() && m_cursor.visible && m_cursor.sprite && KES::g_Input) {
        const KES::KS_MOUSE_POINTER& mouse = KES::g_Input->mouse;
        m_cursor.sprite->DrawAt(static_cast<float>(mouse.x), static_cast<float>(mouse.y), 0.0f, 1.0f, 1.0f);
    }
}

int gcGame::OnMouseUp(int key) {
    // The windows go first, and the level's state is read only afterwards, so a click that pauses
    // or closes the level in a window does not reach the board as well.
    Windows().OnMouseUp(key);
    if (m_gameplay.running && !m_gameplay.paused && !m_gameplay.finished) {
        m_gameplay.controls.OnMouseUp(key);
        m_board.board.OpenSelection(static_cast<GEElement::Type>(m_gameplay.GetModeForButton(key)), false);
    }
    return 1;
}

// --- Level start ---

bool gcGame::TutorialPackCurrent() const {
    const KCPack* pack = m_data->packs.CurrentPack();
    return pack && pack->type == KEPack::TUTORIAL;
}

bool gcGame::StartLevel(const std::string& fullLevelName) {
    KCPackStore& packs = m_data->packs;
    // Noted before Start, which can close the level that is running now.
    const bool levelWasRunning = m_gameplay.running;
    const bool selected = packs.SelectLevel(fullLevelName);
    const KCPack* pack = packs.CurrentPack();
    const KCLevel* level = pack ? pack->currentLevel : nullptr;
    // The tests stop at the first failure, so Start is not reached when the selection fails. An
    // older level then keeps running with its graphics until LeaveToLevels closes it at the next
    // update through EnterMenus.
    if (!selected || !level || !m_gameplay.Start(level->properties.GetConst("path").GetString())) {
        // A level played before this one has been closed by the failed start; its graphics go too.
        if (levelWasRunning && !m_gameplay.running) m_gameplay.ReleaseGraphics();
        // The caller goes on to close its windows and the fade; the level list comes back once it
        // has, instead of an empty screen.
        m_leaveToLevelsPending = true;
        return false;
    }
    // Paired with the ReleaseGraphics in EnterMenus, or in UnloadResources when the program ends
    // during a level.
    m_gameplay.AcquireGraphics();
    if (EditionInt("gameplay_ad") == 0) HideBannerAds();
    // Windows and trophy cards still waiting from an earlier level must not appear over this one.
    Windows().queue.clear();
    m_levelTrophyCards.clear();
    // Only a question window can answer; anything else under that name would leave the level
    // paused with nothing to resume it.
    if (ShouldAskTutorial() &&
        dynamic_cast<KCWindow_Confirm*>(Windows().FindWindow("GP_Tutorial_Question"))) {
        ProcessCommand("gameplay::pause");
        Windows().ShowConfirmChoice("GP_Tutorial_Question", this, [](void* self, int answer) {
            static_cast<gcGame*>(self)->OnTutorialQuestionAnswer(answer);
        });
        // The start card and the "levelshow" sound are left to OnTutorialQuestionAnswer, so they
        // do not come up behind the question.
        return true;
    }
    if (!TutorialPackCurrent()) {
        if (Windows().FindWindow("GP_Start")) Windows().QueueWindow("GP_Start");
    } else {
        gcShowTutorialStep(level->properties.GetConst("name").GetString(), 0);
    }
    PlaySound("levelshow");
    return true;
}

// True only for the first level of the first ordinary pack, and only while no tutorial has been
// touched: one tutorial pack with a completion of 0.25 is enough to stop the question.
bool gcGame::ShouldAskTutorial() const {
    const KCPackStore& packs = m_data->packs;
    if (TutorialPackCurrent()) return false;
    const KCPack* pack = packs.CurrentPack();
    if (!pack || !pack->currentLevel) return false;
    const KCPackStore::PackList& ordinary = packs.GetPacks(KEPack::ORDINARY);
    // Packs and levels are compared by address, which works because both sides refer to objects
    // inside the pack store; a copy would never match.
    if (ordinary.empty() || &ordinary.front() != pack) return false;
    if (pack->LevelCount() == 0 || &pack->LevelAt(0) != pack->currentLevel) return false;
    for (const KCPack& tutorial : packs.GetPacks(KEPack::TUTORIAL))
        if (tutorial.GetCompletion() != 0.0f) return false;
    return true;
}

void gcGame::OnTutorialQuestionAnswer(int answer) {
    // Answer 1 leaves for the tutorials, and EnterMenus on that path closes the level that has
    // just started. Any other answer goes on with the level as StartLevel would have done.
    if (answer == 1) {
        ShowTutorialList();
        return;
    }
    if (Windows().FindWindow("GP_Start")) Windows().QueueWindow("GP_Start");
    PlaySound("levelshow");
}

void gcGame::LeaveToLevels() {
    // The other pages go first and the level is closed before the list appears. The fade is hidden
    // last, so it covers the change until the list has been asked for.
    HideOtherMenuPages("Levels");
    EnterMenus();
    ShowMenuWindow("Level_Title", true);
    ShowMenuWindow("Levels", true);
    HideOpenWindow("Fade_Transition", false);
}

// --- Menu pages ---

void gcGame::ShowMenuWindow(const std::string& name, bool immediate) {
    // The lookup lets callers name windows that an edition may not have.
    if (Windows().FindWindow(name)) Windows().ShowWindow(name, immediate);
}

void gcGame::HideOpenWindow(const std::string& name, bool immediate) {
    Windows().HideWindow(name, immediate);
}

void gcGame::EnterMenus() {
    // Moving from one menu page to another finds no running level and only shows the frame again.
    if (m_gameplay.running) {
        ProcessCommand("gameplay::close");
        m_gameplay.ReleaseGraphics();
    }
    ShowMenuWindow("Back", true);
    ShowMenuWindow("Sidebar", true);
    for (const char* bar : {"Sumie", "Stars", "Heart"}) ShowMenuWindow(bar, true);
}

void gcGame::HideOtherMenuPages(const std::string& page) {
    for (const MenuPage& pair : kMenuPages) {
        // The requested page and its title are left untouched, so a page already open is not
        // hidden and shown again. A name that is not in the table hides all the pages.
        if (page == pair.page) continue;
        HideOpenWindow(pair.title, false);
        HideOpenWindow(pair.page, false);
    }
}

void gcGame::ShowPackList() {
    ShowAd("start_game");
    HideOtherMenuPages("Packs");
    EnterMenus();
    ShowMenuWindow("Pack_Title", true);
    ShowMenuWindow("Packs", true);
}

void gcGame::ShowTutorialList() {
    HideOtherMenuPages("Tutorial");
    EnterMenus();
    ShowMenuWindow("Tutorial", false);
}

void gcGame::HideMenuFrame() {
    // The same five windows that EnterMenus shows; keep the two lists in step.
    for (const char* name : {"Back", "Sumie", "Stars", "Heart", "Sidebar"}) HideOpenWindow(name, true);
}

void gcGame::HideMenusForLevel(void* object, void (*function)(void*)) {
    for (const char* name : {"Back", "Level_Title", "Levels", "Sumie", "Stars", "Heart", "Sidebar"})
        HideOpenWindow(name, true);
    // The callback goes to a single window, so it is not called once per bar. If "Sumie" is not
    // open but "Stars" is, "Stars" carries it; with none of the bars open, it is attached to
    // nothing.
    for (const char* bar : kMenuBars) {
        if (KCWindow* window = Windows().FindOpenWindow(bar)) {
            window->hiddenClosure = Closure<void()>(object, function);
            break;
        }
    }
}

// --- Hooks of the application object ---

void gcInstallGameHooks() {
    gcApplication::gameHooks.create = []() -> gcGame* { return new gcGame(); };
    gcApplication::gameHooks.unloadResources = [](gcGame* game) { game->UnloadResources(); };
    // The destructor still reaches into the game data, the players and the windows, so this hook
    // has to run before the application frees them.
    gcApplication::gameHooks.destroy = [](gcGame* game) { delete game; };
}

gcGame* gcGetGame() {
    return gcApplication::Instance().Game();
}
