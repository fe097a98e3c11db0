#pragma once
// What the player sees while the game loads: a background, a logo and an animation, with a row of
// splash pictures over them, each shown for a while and then faded out (a key or click skips one).
// It is the game's loader: it owns the worker that loads the game and reads its progress. Once the
// worker is done and every splash was shown it shows "Fade_Transition" and reports done when that
// window's show has completed. Windows are drawn over the background, logo and animation and under
// the splashes.
//
// The window manager belongs to the worker while it loads: the loading screen updates, draws and
// shows windows only after the worker has been joined.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/core/thread.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/sprite.h"

class KCWindowManager;

namespace KES {
class KC_SPRITE;
struct KS_TEXTURE;
}  // namespace KES

class gcLoaderScreen : public KES::KC_LOADER {
public:
    static constexpr const char* kDescriptionId = "data/share/main/other screen_loading.xml";
    static constexpr const char* kFadeWindow = "Fade_Transition";

    KES::G_SPRITE background;
    KES::G_SPRITE logo;
    KES::G_ANIMATION animation;
    float fadeTime = 0.2f;
    float timePerSplash = 2.0f;
    // Stands behind each splash in the back colour, at the splash's alpha; covers the logical screen.
    std::unique_ptr<KES::G_SPRITE> backQuad;
    std::vector<KES::KC_SPRITE*> splashes;  // owned, each with its transform and texture
    bool done = false;
    int splashIndex = 0;  // may grow past the number of splashes
    float splashTimer = 0.0f;
    KES::KC_BASE_MANAGER fades;

    // Reads the description through the repository; the window manager is the application's.
    gcLoaderScreen();
    // The same with another description and window manager (null: none).
    gcLoaderScreen(const std::string& descriptionId, KCWindowManager* windows);
    gcLoaderScreen(const gcLoaderScreen&) = delete;
    gcLoaderScreen& operator=(const gcLoaderScreen&) = delete;
    // Stops and joins a worker that still runs.
    ~gcLoaderScreen() override;

    // Starts the worker, then the animation.
    void Start() override;
    void Update() override;
    void Draw() override;
    bool IsDone() override;

    // Starts the fade-out of the splash at the index; false when there is none. The index stays.
    bool NextSplash();
    // A key or button press: the current splash ends now.
    void Skip();
    // The shown closure of "Fade_Transition".
    static void OnFadeShown(void* loader);

    // True once the worker has reported 100 and has been joined; joins it on the first call that
    // sees 100.
    bool WorkerJoined();
    // Asks a running worker to stop between its steps and waits for it. A fatal error the worker
    // raised meanwhile is shown (and ends the process) rather than waited on for ever.
    void StopWorker();

    // The three textures the init hook takes and the render hook gives back.
    void AcquireTextures();
    void ReleaseTextures();

    bool HasBackColor() const { return m_backTexture != nullptr; }
    KCWindowManager* Windows() const { return m_windows; }

private:
    void Load(const std::string& descriptionId);
    void MakeBackQuad(const char* colorText);
    void AddSplash(const pugi::xml_node& element, const KES::KS_TEXTURE* texture);

    KCWindowManager* m_windows = nullptr;
    KES::KS_TEXTURE* m_backTexture = nullptr;
    std::uint32_t m_backColor = 0;
    bool m_joined = false;
};
