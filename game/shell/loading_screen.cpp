/*
 * Shows splash pictures over a background while a worker thread loads the game, then hands over to
 * the first windows through a fade. Load fills the sprites from an XML description, Update moves
 * splashIndex on by a timer, and Draw layers the pictures by their vertex alpha. Windows are left
 * alone until splashIndex has reached the number of splashes and WorkerJoined has returned true;
 * IsDone then shows the fade window, whose closure sets done.
 */
#include "game/shell/loading_screen.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/load_error.h"
#include "engine/core/results.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_color_action.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "game/data/application.h"

namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFadedWhite = 0x00FFFFFFu;

KCWindowManager* ApplicationWindows() {
    gcGameData* data = gcApplication::Instance().GameData();
    return data ? &data->windows : nullptr;
}

// The first text or character-data child, "" when none.
std::string ElementText(const pugi::xml_node& element) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child.value();
    }
    return "";
}

// The splash's picture file, "" when it is not there. A path on disk from a data file: only pictures
// inside the Resources folder are read.
std::string SplashPath(const pugi::xml_node& element) {
    const std::string path = ElementText(element.child("FILE"));
    std::error_code error;
    if (path.empty() || !KES::IsPathInsideResources(path) || !std::filesystem::is_regular_file(path, error))
        return "";
    return path;
}

void DestroyUnlessDefault(KES::KS_TEXTURE* texture) {
    KES::KC_RENDER* render = KES::g_Render;
    if (!render || !texture || texture == render->DefaultTexture()) return;
    render->DestroyTexture(texture);
}

}  // namespace

gcLoaderScreen::gcLoaderScreen() : gcLoaderScreen(kDescriptionId, ApplicationWindows()) {}

gcLoaderScreen::gcLoaderScreen(const std::string& descriptionId, KCWindowManager* windows)
    : backQuad(std::make_unique<KES::G_SPRITE>()), m_windows(windows) {
    Load(descriptionId);
}

void gcLoaderScreen::Load(const std::string& descriptionId) {
    pugi::xml_document* document = KES::AcquireXmlResource(descriptionId);
    if (!document) return;  // an empty loading screen: the game goes on without one
    const pugi::xml_node root = document->first_child();
    background.LoadXml(root.child("background"));
    logo.LoadXml(root.child("logo"));
    animation.LoadXml(root.child("animation"));

    // A missing attribute keeps the header's default, 2.0 a splash and 0.2 for the fade. With
    // time_per_splash at 0, one splash ends at each Update, since the timer's test is >=.
    const pugi::xml_node list = root.child("splashes");
    // An attribute that is present but empty reads as 0.
    if (const pugi::xml_attribute time = list.attribute("time_per_splash")) timePerSplash = time.as_float();
    if (const pugi::xml_attribute fade = list.attribute("time_fade")) fadeTime = fade.as_float();
    if (const pugi::xml_attribute color = list.attribute("back_color")) MakeBackQuad(color.value());
    // The pictures are decoded side by side: the first frame waits for them.
    std::vector<pugi::xml_node> elements;
    // Runs parallel to elements: textures[i] belongs to elements[i]. Taking the results in index
    // order keeps the splashes in file order, whichever picture is decoded first.
    std::vector<std::future<const KES::KS_TEXTURE*>> textures;
    for (pugi::xml_node element = list.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        const std::string path = SplashPath(element);
        if (path.empty()) continue;
        elements.push_back(element);
        // The path is captured by copy, as the loop's own string may be gone before the thread has
        // read it. The async policy starts the work now instead of deferring it to get().
        textures.push_back(std::async(std::launch::async, [path] {
            return static_cast<const KES::KS_TEXTURE*>(KES::KC_RENDER::LoadTexture(path));
        }));
    }
    for (std::size_t i = 0; i < elements.size(); ++i) AddSplash(elements[i], textures[i].get());
    // Released last: the nodes in elements point into this document, and AddSplash still reads
    // them.
    KES::ReleaseXmlResource(document);
}

// Stretches a 2 by 2 texture of one colour over the window. m_backTexture stays null when there is
// no renderer or no texture, and Draw and the destructor take null to mean no back colour.
void gcLoaderScreen::MakeBackQuad(const char* colorText) {
    KES::KS_COLOR32 color(kOpaqueWhite);
    color.Parse(colorText);  // fewer than four numbers leave opaque white
    KES::KC_RENDER* render = KES::g_Render;
    if (!render) return;
    m_backTexture = render->CreateTexture(2, 2);
    if (!m_backTexture) return;
    m_backColor = color.ToU32();
    const std::uint32_t pixels[4] = {m_backColor, m_backColor, m_backColor, m_backColor};
    render->WriteTexture(m_backTexture, pixels);

    backQuad->SwapTexture(m_backTexture);
    const int width = KES::g_App ? KES::g_App->windowWidth : gcApplication::kLogicalWidth;
    const int height = KES::g_App ? KES::g_App->windowHeight : gcApplication::kLogicalHeight;
    backQuad->SetSize(static_cast<float>(width), static_cast<float>(height));
    backQuad->SetHotSpot(backQuad->hotSpot, 0.0f, 0.0f);
    backQuad->transform->position = {static_cast<float>(width / 2), static_cast<float>(height / 2), 0.0f};
}

void gcLoaderScreen::AddSplash(const pugi::xml_node& element, const KES::KS_TEXTURE* texture) {
    auto* splash = new KES::KC_SPRITE(texture, nullptr);
    if (const pugi::xml_node pos = element.child("POS")) {
        KES::KS_VECTOR2 at;
        at.Parse(ElementText(pos));
        splash->transform->position = {at.x, at.y, 0.0f};
    }
    if (element.child("HOT_SPOT")) splash->SetHotSpot(KES::HS_MID, 0.0f, 0.0f);
    splashes.push_back(splash);
}

gcLoaderScreen::~gcLoaderScreen() {
    // Comes first, so that no worker is running while the members below are torn down.
    StopWorker();
    if (m_backTexture) {
        DestroyUnlessDefault(m_backTexture);
        // The quad is destroyed only after this body, so it must not go on pointing at the texture
        // just destroyed.
        backQuad->SwapTexture(KES::g_Render ? KES::g_Render->DefaultTexture() : nullptr);
        m_backTexture = nullptr;
    }
    for (KES::KC_SPRITE* splash : splashes) {
        DestroyUnlessDefault(const_cast<KES::KS_TEXTURE*>(splash->texture));
        delete splash;
    }
    splashes.clear();
    fades.DeleteAll();
}

void gcLoaderScreen::Start() {
    KC_LOADER::Start();
    animation.Play();
}

// Progress of 99 still answers false; 100 or more ends the thread once, and m_joined makes later
// calls return without touching it again.
bool gcLoaderScreen::WorkerJoined() {
    if (m_joined) return true;
    if (progress.load() < 100) return false;
    if (thread) KES::EndThread(thread, KES::RESULT_FINISHED);
    m_joined = true;
    return true;
}

// The wait below ends only when progress reaches 100, so a worker that stops early has to store
// 100 as well. Setting m_joined keeps WorkerJoined and a second call from ending the same thread
// twice.
void gcLoaderScreen::StopWorker() {
    if (!thread || m_joined) return;
    KES::RequestThreadStop(thread);
    // The worker may be waiting for its fatal error to be shown: show it rather than wait for ever.
    while (progress.load() < 100) {
        KES::ShowPendingFatalError();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    KES::EndThread(thread, KES::RESULT_FINISHED);
    m_joined = true;
}

void gcLoaderScreen::AcquireTextures() {
    background.AcquireTexture();
    logo.AcquireTexture();
    animation.AcquireTexture();
}

void gcLoaderScreen::ReleaseTextures() {
    background.ReleaseTexture();
    logo.ReleaseTexture();
    animation.ReleaseTexture();
}

bool gcLoaderScreen::NextSplash() {
    if (splashIndex < 0 || splashIndex >= static_cast<int>(splashes.size())) return false;
    fades.objects.push_back(new KES::KC_BOT_COLOR(splashes[splashIndex], kFadedWhite, 0.0f, fadeTime));
    return true;
}

void gcLoaderScreen::Skip() {
    splashTimer = 0.0f;
    NextSplash();
    ++splashIndex;
}

void gcLoaderScreen::Update() {
    animation.Update();
    fades.Tick();
    // The excess over timePerSplash is dropped: at 2.0, a timer of 1.9 plus a delta of 0.3 starts
    // the fade and goes back to 0, not 0.2. Windows wait for the last splash to start fading, not
    // for its fade to finish.
    if (splashIndex < static_cast<int>(splashes.size())) {
        splashTimer += KES::g_DeltaTime;
        if (splashTimer >= timePerSplash) {
            splashTimer = 0.0f;
            NextSplash();
            ++splashIndex;
        }
        return;
    }
    if (m_windows && WorkerJoined()) m_windows->Update();
}

void gcLoaderScreen::Draw() {
    // Beneath an opaque splash on an opaque back colour nothing shows: it is not drawn at all.
    std::size_t lowest = splashes.size();
    bool covered = false;
    if (m_backTexture && (m_backColor >> 24) == 0xFF) {
        // Splash 0 lies on top, so the search runs from the top down and stops at the first opaque
        // one. With splash 0 at alpha 0x80 and splash 1 at 0xFF, lowest becomes 2: splashes 1 and
        // 0 are drawn, the rest is skipped.
        for (std::size_t i = 0; i < splashes.size() && !covered; ++i) {
            if ((splashes[i]->vertices[0].color >> 24) != 0xFF) continue;
            lowest = i + 1;
            covered = true;
        }
    }
    if (!covered) {
        background.DrawLocal();
        logo.DrawLocal();
        animation.DrawLocal();
        // Over the background, or the fade into the first screen would play unseen behind it and
        // the loading picture would cut straight to the covered screen.
        if (splashIndex >= static_cast<int>(splashes.size()) && m_windows && WorkerJoined()) m_windows->Draw();
    }
    // Back to front, splash 0 last. Testing before the decrement lets the unsigned index stop at 0
    // without wrapping into the body.
    for (std::size_t i = lowest; i-- > 0;) {
        KES::KC_SPRITE* splash = splashes[i];
        if (m_backTexture) {
            // The quad takes the splash's alpha so both fade as one, and keeps its own colour
            // bytes: 0x80000000 with 0x00FFFFFF gives 0x80FFFFFF.
            const std::uint32_t alpha = splash->vertices[0].color & 0xFF000000u;
            const std::uint32_t rgb = backQuad->vertices[0].color & 0x00FFFFFFu;
            backQuad->SetColor(alpha | rgb);
            // The mesh's own draw: the quad keeps its 2 by 2 texture, bound through no resource.
            backQuad->KC_MESH::DrawLocal();
        }
        splash->DrawLocal();
    }
}

// The call that shows the fade still answers false; done turns true in OnFadeShown. Without a
// window manager or a fade window the answer is true at once.
bool gcLoaderScreen::IsDone() {
    if (progress.load() >= 100 && splashIndex >= static_cast<int>(splashes.size()) && !done && WorkerJoined()) {
        KCWindow* fade = m_windows ? m_windows->ShowWindow(kFadeWindow, false) : nullptr;
        if (!fade) return true;
        fade->shownClosure = Closure<void()>(this, &gcLoaderScreen::OnFadeShown);
    }
    return done;
}

void gcLoaderScreen::OnFadeShown(void* loader) {
    auto* screen = static_cast<gcLoaderScreen*>(loader);
    screen->done = true;
    KCWindow* fade = screen->m_windows ? screen->m_windows->FindOpenWindow(kFadeWindow) : nullptr;
    if (!fade) return;
    fade->Hide(false);
    // Cleared so that a later showing of the same window does not call back into a loader that may
    // be gone.
    fade->shownClosure = Closure<void()>();
}
