// Measures the renderer on a busy screen (2,000 and 20,000 alpha-blended textured quads from four
// textures, each placed through the model matrix like a sprite) and the CPU share of an idle loop
// at the game's 60 updates and frames a second.
//
//   SDL_VIDEODRIVER=offscreen ./render_bench        (headless; llvmpipe rasterises on the CPU)
//   ./render_bench                                  (on a desktop with a GPU)
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/platform/engine.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"

namespace {

// The choice of clock decides whose work counts: the process clock adds up every thread, including
// driver threads that rasterise, while the thread clock sees only the caller.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// texture is an index into the vector handed to RunScene, not a GL name; angle grows by 0.01 each
// frame, so the quads keep turning.
struct Sprite {
    float x, y, angle, scale;
    int texture;
};

// Needs a non-empty textures and non-zero run and frames, since all three end up as divisors.
void RunScene(KES::KC_RENDER& render, const std::vector<KES::KS_TEXTURE*>& textures, int count, int run,
              int frames) {
    std::vector<Sprite> sprites(count);
    // A fixed seed gives every call the same layout for the same count, so two texture runs differ
    // only in their texture order.
    std::uint32_t seed = 12345;
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1: at most
    // 16777215 / 16777216.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // With run 50 and four textures, sprites 0 to 49 take texture 0, 50 to 99 take texture 1, and
    // sprite 200 is back at 0. With run 1 neighbours always differ.
    for (int i = 0; i < count; ++i)
        sprites[i] = Sprite{next() * 1024.0f, next() * 768.0f, next() * 6.28f, 0.5f + next(),
                            (i / run) % static_cast<int>(textures.size())};
    static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    KES::KS_VERTEX3 quad[4];
    const float xs[4] = {-16, 16, 16, -16}, ys[4] = {-16, -16, 16, 16}, us[4] = {0, 1, 1, 0},
                vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].u = us[i];
        quad[i].v = vs[i];
        quad[i].color = 0xC0FFFFFF;
    }
    const KES::KS_RENDER_STATE state = KES::RS_SPRITE;

    double submit = 0.0, frameWall = 0.0, processCpu = 0.0;
    std::uint64_t draws = 0;
    // Five extra frames go unmeasured, so exactly `frames` of them reach the totals and the
    // averages can divide by it.
    for (int f = 0; f < frames + 5; ++f) {
        const bool measured = f >= 5;  // the first frames warm caches and the driver
        const double wall0 = WallSeconds(), cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        render.BeginFrame();
        const double submit0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (Sprite& s : sprites) {
            s.angle += 0.01f;
            // The matrix is shared by all sprites; without the reset each would inherit the
            // placement of the one before.
            render.model.SetIdentity();
            render.model.Translate(s.x, s.y, 0.0f);
            render.model.Rotate(0.0f, 0.0f, s.angle);
            render.model.Scale(s.scale, s.scale, 1.0f);
            KES::KC_RENDER::AddVertices(quad, textures[s.texture], &state, 4, indices, 6);
        }
        render.Flush();
        // Covers the matrix work, AddVertices and Flush on this thread only; BeginFrame, glFinish
        // and EndFrame show up in the frame figures instead.
        const double submitted = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - submit0;
        const std::uint32_t frameDraws = render.DrawsIssued();
        glFinish();  // the rasteriser's work belongs to the frame
        render.EndFrame();
        if (!measured) continue;
        submit += submitted;
        frameWall += WallSeconds() - wall0;
        processCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        draws += frameDraws;
    }
    std::printf(
        "%6d quads, texture runs of %-5d  submit %7.3f ms  frame %7.3f ms  process CPU %7.3f ms  "
        "draws %6.1f per frame\n",
        count, run, submit / frames * 1e3, frameWall / frames * 1e3, processCpu / frames * 1e3,
        static_cast<double>(draws) / frames);
}

// Window and renderer are locals, so both are destroyed on return, before IdleLoop has the engine
// create its own.
void BusyScreen() {
    KES::KC_APP_WINDOW window;
    KES::KC_RENDER render;
    if (window.Create("render_bench") != 1 || render.Init(window.Handle(), 0.1f, 0.0f) != 1) {
        std::fprintf(stderr, "no window or no OpenGL\n");
        std::exit(1);
    }
    std::printf("%s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::vector<KES::KS_TEXTURE*> textures;
    for (std::uint32_t t = 0; t < 4; ++t) {
        std::vector<std::uint32_t> pixels(64 * 64);
        // A checkerboard of 8x8 texel squares that differ in the top byte: texel 0 sums to 0 and
        // gets 0x80, texel 8 sums to 1 and gets 0xFF, texel 520 (row 8, column 8) sums to 2 and
        // gets 0x80 again.
        for (std::uint32_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (((i % 64) / 8 + (i / 64) / 8) % 2 ? 0xFF000000u : 0x80000000u) | (0x3F3F3Fu << t);
        KES::KS_TEXTURE* texture = render.CreateTexture(64, 64);
        render.WriteTexture(texture, pixels.data());
        textures.push_back(texture);
    }
    for (int count : {2000, 20000}) {
        const int frames = count > 5000 ? 60 : 200;
        RunScene(render, textures, count, 50, frames);  // sprites grouped by texture, as screens are
        RunScene(render, textures, count, 1, frames);   // worst case: the texture changes every quad
    }
}

int g_IdleFrames = 0;
double g_IdleStop = 0.0;

int IdleInit(void*) {
    KES::g_App->updateLimit = 60;
    KES::g_App->frameLimit = 60;
    KES::g_Clock->largestStep = 1.0f / 30.0f;
    return 1;
}

// The deadline is tested only when a frame is drawn, so the loop overruns it slightly; the rates
// therefore use the measured time, not the requested one.
int IdleRender(void*) {
    ++g_IdleFrames;
    if (WallSeconds() >= g_IdleStop) KES::g_App->running = false;
    return 0;
}

int IdleQuit(void*) {
    KES::g_App->running = false;
    return 0;
}

void IdleLoop(double seconds) {
    // The window and the renderer only: no sound, and no repository to move the working folder.
    KES::g_EngineFactory = KES::DefaultEngineFactory();
    KES::g_EngineFactory.createAudio = nullptr;
    KES::g_EngineFactory.createRepository = nullptr;
    KES::InitApplication();
    KES::OnInit = KES::CreateCallback(&IdleInit);
    KES::OnRender = KES::CreateCallback(&IdleRender);
    KES::OnQuit = KES::CreateCallback(&IdleQuit);
    if (KES::EngineCreate("render_bench idle") != 1) {
        std::fprintf(stderr, "engine creation failed\n");
        std::exit(1);
    }
    // Both clocks start after the engine exists, which keeps start-up cost out of the idle share.
    // g_IdleStop must be set before EngineRun, or the first frame would end the loop.
    const double wall0 = WallSeconds(), cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    g_IdleStop = wall0 + seconds;
    KES::EngineRun();
    const double wall = WallSeconds() - wall0, cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    // For example, 0.25 s of CPU over 5 s and 300 frames prints 5.0% and 0.833 ms per frame.
    std::printf("idle loop: %.1f s, %.1f frames/s, process CPU %.1f%% of one core (%.3f ms per frame)\n",
                wall, g_IdleFrames / wall, cpu / wall * 100.0, cpu / g_IdleFrames * 1e3);
    for (KES::KS_CALLBACK** slot : {&KES::OnInit, &KES::OnRender, &KES::OnQuit}) KES::FreeHook(*slot);
    KES::EngineDestroy();
}

}  // namespace

int main(int argc, char** argv) {
    // atof gives 0 for text that is not a number, so such an argument, like zero or a negative
    // one, falls back to 5 seconds below.
    const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    BusyScreen();
    IdleLoop(idleSeconds > 0.0 ? idleSeconds : 5.0);
    return 0;
}
