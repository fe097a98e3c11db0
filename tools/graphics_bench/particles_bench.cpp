// Measures the 2D drawables on the real renderer: a particle system holding 5,000 (and 20,000) live
// additive point sprites, 2,000 sprites drawn through their transform chains, 2,000 animations
// stepped and drawn, 200 nine-slice panels, and a scheduler ticking 10,000 timed actions.
//
//   SDL_VIDEODRIVER=offscreen ./particles_bench     (headless; llvmpipe rasterises on the CPU)
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/core/timed_actions.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite9.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"

namespace {

// Counts only the time the calling thread spends running, so waiting and work done on other
// threads stay out of the figures. The nanosecond part is scaled by 1e-9 to give seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Steady clock readings never go backwards, so the difference of two is a valid duration; a single
// value means nothing by itself.
double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Fills the whole texture with one colour. The width is widened before the multiplication, so the
// pixel count is computed in size_t.
KES::KS_TEXTURE* MakeTexture(KES::KC_RENDER& render, std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
    KES::KS_TEXTURE* texture = render.CreateTexture(w, h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
    render.WriteTexture(texture, pixels.data());
    return texture;
}

// Runs `frames` frames (after 5 warm-up frames): update() and draw() timed on the CPU, the whole
// frame on the wall clock with the rasteriser finished.
void Measure(const char* label, KES::KC_RENDER& render, int frames, const std::function<void()>& update,
             const std::function<void()>& draw) {
    double updateCpu = 0.0, drawCpu = 0.0, frameWall = 0.0;
    std::uint64_t draws = 0;
    // Warm-up frames run exactly like measured ones, callbacks included, so anything that update()
    // advances has moved five steps before the first frame is counted.
    for (int f = 0; f < frames + 5; ++f) {
        const double wall0 = Wall();
        render.BeginFrame();
        // Read after BeginFrame, so the cost of starting a frame shows up in the wall time but not
        // in the update time.
        const double cpu0 = ThreadCpu();
        update();
        const double cpu1 = ThreadCpu();
        draw();
        // Flushing inside the timed span charges the submission of queued geometry to the draw
        // figure.
        render.Flush();
        const double cpu2 = ThreadCpu();
        const std::uint32_t frameDraws = render.DrawsIssued();
        // Blocks until OpenGL has finished its commands. It comes after the last CPU reading, so
        // the wait counts only towards the frame time.
        glFinish();
        render.EndFrame();
        if (f < 5) continue;
        updateCpu += cpu1 - cpu0;
        drawCpu += cpu2 - cpu1;
        frameWall += Wall() - wall0;
        draws += frameDraws;
    }
    // The sums cover only the measured frames, so dividing by `frames` is right; 0.3 s over 60
    // frames prints as 5.000 ms.
    std::printf("%-44s update %7.3f ms  draw submit %7.3f ms  frame %7.3f ms  draws %5.1f\n", label,
                updateCpu / frames * 1e3, drawCpu / frames * 1e3, frameWall / frames * 1e3,
                static_cast<double>(draws) / frames);
}

void Particles(KES::KC_RENDER& render, KES::KS_TEXTURE* spark, int count) {
    KES::KC_PARTICLE_SYSTEM_EX system(spark);
    system.maxCount = count;
    system.renderState = KES::RS_PARTICLES;
    system.areaLeft = 112;
    system.areaTop = 84;
    system.areaRight = 912;
    system.areaBottom = 684;
    system.spreadAngle = 2.0f * std::numbers::pi_v<float>;
    system.velocity = {0, 40, 0};
    system.gravity = {0, 5, 0};
    // Measure runs 65 frames of 1/60 s, little more than one second, far below this lifetime.
    system.particleTemplate.lifetime = 1.0e6f;  // they live through the whole measurement
    system.startSize = system.endSize = 12;
    system.startColor = system.averageColor = system.endColor = {0.3f, 0.5f, 1.0f, 0.5f};
    system.emitting = 1;
    for (int i = 0; i < count; ++i) {
        // Setting the timer to the full interval before each call makes an emission due at once,
        // so the system is filled without simulating any time.
        system.emitTimer = system.emitInterval;
        system.Emit();
    }
    char label[64];
    // Prints the live count the system reports, not the count asked for, so a shortfall would be
    // visible in the results.
    std::snprintf(label, sizeof label, "%d live particles", system.liveCount);
    // A fixed step replaces measured time, so slow and fast machines are given the same simulated
    // step.
    KES::g_DeltaTime = 1.0f / 60.0f;
    Measure(
        label, render, 60, [&] { system.Update(); }, [&] { system.Draw(); });
}

void Sprites(KES::KC_RENDER& render, KES::KS_TEXTURE* texture) {
    // Declared before the sprites that point to it, so it is destroyed after them.
    KES::KS_TRANSFORM3 layer;
    layer.position = {10, 10, 0};
    std::vector<std::unique_ptr<KES::G_SPRITE>> sprites;
    // The fixed seed gives the same arrangement on each run, which keeps results comparable.
    std::uint32_t seed = 7;
    // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly; dividing by
    // 2^24 gives a value from 0 up to but not including 1.
    auto next = [&seed] { return static_cast<float>((seed = KES::RandomStep(seed)) >> 8) / 16777216.0f; };
    for (int i = 0; i < 2000; ++i) {
        auto s = std::make_unique<KES::G_SPRITE>();
        s->SetTexture(texture);
        s->transform->parent = &layer;
        s->transform->position = {next() * 1000, next() * 740, 0};
        s->transform->rotation.z = next() * 6.28f;
        sprites.push_back(std::move(s));
    }
    Measure(
        "2000 sprites under a parent transform", render, 120,
        [&] {
            // Turning each sprite every frame means that the draw pass works with a changed
            // transform each time.
            for (auto& s : sprites) s->transform->rotation.z += 0.01f;
        },
        [&] {
            for (auto& s : sprites) s->Draw();
        });
}

void Animations(KES::KC_RENDER& render, KES::KS_TEXTURE* strip) {
    std::vector<std::unique_ptr<KES::G_ANIMATION>> animations;
    for (int i = 0; i < 2000; ++i) {
        auto a = std::make_unique<KES::G_ANIMATION>();
        a->SetTexture(strip);
        // The strip made in main is 128x16, so eight columns and one row give frames of 16x16
        // pixels.
        a->SetGrid(8, 1);
        a->frameCount = 8;
        // Rates from 30 to 36 frames per second keep the animations from all changing frame
        // together.
        a->fps = 30.0f + static_cast<float>(i % 7);
        // Fifty per row in 40 rows; the last, number 1999, lands at x = 49 * 20 + 10 = 990 and y =
        // 39 * 19 + 10 = 751.
        a->transform->position = {static_cast<float>(i % 50) * 20.0f + 10,
                                  static_cast<float>(i / 50) * 19.0f + 10, 0};
        a->Play();
        animations.push_back(std::move(a));
    }
    KES::g_DeltaTime = 1.0f / 60.0f;
    Measure(
        "2000 animations", render, 120,
        [&] {
            for (auto& a : animations) a->Update();
        },
        [&] {
            for (auto& a : animations) a->Draw();
        });
}

void Panels(KES::KC_RENDER& render, KES::KS_TEXTURE* corner, KES::KS_TEXTURE* edge) {
    std::vector<std::unique_ptr<KES::G_SPRITE9>> panels;
    for (int i = 0; i < 200; ++i) {
        auto p = std::make_unique<KES::G_SPRITE9>();
        for (int k = 0; k < KES::G_SPRITE9::PIECE_COUNT; ++k) {
            // The four corners share one texture; the remaining pieces, the centre among them, use
            // the other.
            const bool isCorner = k == KES::G_SPRITE9::TOP_LEFT || k == KES::G_SPRITE9::TOP_RIGHT ||
                                  k == KES::G_SPRITE9::BOTTOM_LEFT || k == KES::G_SPRITE9::BOTTOM_RIGHT;
            p->pieces[k].SetTexture(isCorner ? corner : edge);
        }
        p->width = 120.0f + static_cast<float>(i % 5) * 20.0f;
        p->height = 80.0f;
        // The integer division picks the row. Rows are 38 apart while panels are 80 high, so
        // neighbouring rows overlap.
        p->transform.position = {static_cast<float>(i % 10) * 100 + 50, static_cast<float>(i / 10) * 38 + 40,
                                 0};
        p->Layout();
        panels.push_back(std::move(p));
    }
    Measure(
        "200 nine-slice panels, laid out every frame", render, 120,
        [&] {
            // Repeats the layout although no size has changed, so the update figure is the cost of
            // laying out 200 panels.
            for (auto& p : panels) p->Layout();
        },
        [&] {
            for (auto& p : panels) p->Draw();
        });
}

void TimedActions() {
    KES::KC_BASE_MANAGER manager;
    // Both vectors get their full size here and must not grow afterwards, because the actions keep
    // pointers to their elements.
    std::vector<KES::KS_TRANSFORM3> targets(10000);
    std::vector<std::uint32_t> colors(10000, 0xFF000000);
    for (int i = 0; i < 10000; ++i) {
        if (i % 2)
            manager.objects.push_back(new KES::KC_BOT_MOVE(&targets[i], 100, 200, 0, 0.0f, 1000.0f));
        else
            manager.objects.push_back(new KES::KC_BOT_COLOR_KS(&colors[i], 0xFFFFFFFF, 0.0f, 1000.0f));
    }
    KES::g_DeltaTime = 1.0f / 60.0f;
    // 600 passes of 1/60 s simulate ten seconds.
    const int passes = 600;
    const double cpu0 = ThreadCpu();
    for (int i = 0; i < passes; ++i) manager.Tick();
    const double cpu = ThreadCpu() - cpu0;
    std::printf("%-44s tick pass %7.3f ms\n", "10000 timed actions (moves and fades)", cpu / passes * 1e3);
    // Must come before the function ends: the vectors are destroyed before the manager, which was
    // declared first, and its actions point into them.
    manager.DeleteAll();
}

}  // namespace

int main() {
    KES::KC_APP_WINDOW window;
    KES::KC_RENDER render;
    // Init needs the window's handle, so it is tried only after Create has succeeded.
    if (window.Create("particles_bench") != 1 || render.Init(window.Handle(), 0.1f, 0.0f) != 1) {
        std::fprintf(stderr, "no window or no OpenGL\n");
        return 1;
    }
    // These strings can be queried only while an OpenGL context is current, so this has to follow
    // Init.
    std::printf("%s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    KES::KS_TEXTURE* spark = MakeTexture(render, 16, 16, 0xFFFFFFFF);
    // The alpha byte 0xC0 is 192 of 255, about three quarters opaque, so these sprites have
    // translucent pixels.
    KES::KS_TEXTURE* sprite = MakeTexture(render, 32, 32, 0xC0FFFFFF);
    KES::KS_TEXTURE* strip = MakeTexture(render, 128, 16, 0xFF80C0FF);
    KES::KS_TEXTURE* corner = MakeTexture(render, 16, 16, 0xFF3E8EDE);
    KES::KS_TEXTURE* edge = MakeTexture(render, 16, 16, 0xFFF6F1E7);
    Particles(render, spark, 5000);
    Particles(render, spark, 20000);
    Sprites(render, sprite);
    Animations(render, strip);
    Panels(render, corner, edge);
    TimedActions();
    return 0;
}
