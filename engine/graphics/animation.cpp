/*
 * Turns elapsed time into texture coordinates: Update adds fps times the frame time to the
 * accumulator and, once that passes 1, shows currentFrame through SetFrame and then moves
 * currentFrame on by step. After such an update currentFrame is therefore the frame due next, not
 * the one on screen. SetFrame works from the cell size, frame count and flip, so Reset and LoadXml
 * settle those before calling it.
 */
#include "engine/graphics/animation.h"

#include <cstdint>
#include <utility>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"

namespace KES {

G_ANIMATION::G_ANIMATION() {
    Reset();
}

G_ANIMATION::G_ANIMATION(pugi::xml_node node) {
    Reset();
    // The result is ignored: without an ANIMATION child the Reset values stay.
    G_ANIMATION::LoadXml(node);
}

G_ANIMATION::G_ANIMATION(const G_ANIMATION& other) : G_SPRITE(other) {
    CopyAnimationFields(other);
}

G_ANIMATION& G_ANIMATION::operator=(const G_ANIMATION& other) {
    if (this == &other) return *this;
    G_SPRITE::operator=(other);
    CopyAnimationFields(other);
    return *this;
}

G_ANIMATION::~G_ANIMATION() = default;

void G_ANIMATION::CopyAnimationFields(const G_ANIMATION& other) {
    direction = other.direction;
    pingPong = other.pingPong;
    loop = other.loop;
    flip = other.flip;
    playing = other.playing;
    gridColumns = other.gridColumns;
    gridRows = other.gridRows;
    currentFrame = other.currentFrame;
    frameCount = other.frameCount;
    step = other.step;
    fps = other.fps;
    accumulator = other.accumulator;
    startDelay = other.startDelay;
    cellWidth = other.cellWidth;
    cellHeight = other.cellHeight;
}

void G_ANIMATION::Reset() {
    SetGrid(1, 1);
    renderState &= ~RS_ADDRESS_MASK;
    frameCount = 1;
    fps = 1.0f;
    step = 1;
    currentFrame = 0;
    direction = 1;
    pingPong = 0;
    loop = 1;
    flip = 0;
    accumulator = 0.0f;
    playing = 0;
    SetFrame(0);
    startDelay = 0.0f;
}

void G_ANIMATION::SetGrid(int columns, int rows) {
    // A grid without columns or rows would divide by zero: it counts as one cell across or down.
    gridColumns = columns < 1 ? 1 : columns;
    gridRows = rows < 1 ? 1 : rows;
    cellWidth = 1.0f / static_cast<float>(gridColumns);
    cellHeight = 1.0f / static_cast<float>(gridRows);
    if (gridColumns == 1 && gridRows == 1) return;
    // Without a usable texture only the grid is stored; AcquireTexture calls again to size the
    // quad.
    if (!texture || texture->width == 0 || texture->height == 0) return;
    // Integer division drops the remainder: a texture 100 wide with 3 columns gives a quad 33
    // wide, while cellWidth stays a third of the texture.
    SetSize(static_cast<float>(texture->width / static_cast<std::uint32_t>(gridColumns)),
            static_cast<float>(texture->height / static_cast<std::uint32_t>(gridRows)));
}

void G_ANIMATION::SetFrame(int n) {
    if (frameCount < 1) frameCount = 1;
    currentFrame = n % frameCount;
    accumulator = 0.0f;
    // The remainder keeps the sign of n, so only this local index is made positive. With 8 frames
    // on a 4 by 2 grid, n = -3 stays -3 in currentFrame and shows frame 5, at column 1, row 1.
    const int frame = currentFrame < 0 ? currentFrame + frameCount : currentFrame;
    const int columns = gridColumns < 1 ? 1 : gridColumns;
    const int c = frame % columns;
    const int r = frame / columns;
    float left = static_cast<float>(c) * cellWidth;
    float right = static_cast<float>(c + 1) * cellWidth;
    if (flip) std::swap(left, right);
    SetTexel(left, static_cast<float>(r) * cellHeight, right, static_cast<float>(r + 1) * cellHeight);
}

int G_ANIMATION::Update() {
    const float dt = g_DeltaTime;
    if (!playing || dt == 0.0f) return 0;
    if (startDelay > 0.0f) {
        startDelay -= dt;
        if (startDelay > 0.0f) return 0;
    }
    accumulator += fps * dt;
    // SetFrame zeroes the accumulator, so the excess is not carried over: fps 10 with ticks of
    // 0.04 gives 0.4, 0.8, 1.2, one frame every third tick.
    if (!(accumulator > 1.0f)) return 0;

    SetFrame(currentFrame);
    currentFrame += step;
    const std::int64_t last = frameCount - 1;
    const std::int64_t current = currentFrame;
    // Squared in 64 bits so that large frame counts cannot overflow. With 4 frames, 4 passes (16 >
    // 9) and -1 does not (1 > 9), so -1 is left to the check below.
    if (current * current > last * last) {  // ran past the last frame
        if (loop && pingPong) {
            step = -step;
            // Two steps back from one past the end avoid showing the last frame twice: with 4
            // frames, 4 becomes 2.
            currentFrame += 2 * step;
        } else if (loop) {
            if (direction) currentFrame = 0;
        } else if (pingPong) {
            // Without loop, a forward ping-pong turns here and stops below frame 0; a reversed one
            // turns at frame 0 and stops here. Either way it runs out and back once.
            if (direction) {
                step = -step;
                currentFrame += 2 * step;
            } else {
                playing = 0;
            }
        } else if (direction) {
            // The last frame stays on screen while currentFrame rests one past it, until Play or
            // SetFrame.
            playing = 0;
        }
    }
    if (currentFrame < 0) {  // ran below frame 0
        if (loop && pingPong) {
            step = -step;
            currentFrame = 1;
        } else if (loop) {
            if (!direction) currentFrame = frameCount - 1;
        } else if (pingPong) {
            if (direction) {
                if (step == -1) playing = 0;
            } else {
                step = -step;
                currentFrame += 2 * step;
            }
        } else if (!direction) {
            playing = 0;
        }
    }
    return 1;
}

void G_ANIMATION::Play() {
    playing = 1;
    // A reversed animation steps downward from its last frame, so that its end rules (wrap or stop
    // below frame 0) apply.
    step = direction ? 1 : -1;
    startDelay = 0.0f;
    // currentFrame stays on the frame shown here, so the first due Update shows it again before
    // stepping on.
    SetFrame(direction ? 0 : frameCount - 1);
}

bool G_ANIMATION::LoadXml(pugi::xml_node node) {
    if (!G_SPRITE::LoadXml(node)) return false;
    pugi::xml_node animation = node.child("ANIMATION");
    if (!animation) return false;
    auto flag = [&](const char* attributeName, std::uint8_t& field) {
        if (pugi::xml_attribute a = animation.attribute(attributeName))
            field = ParseXmlBool(a.value()) ? 1 : 0;
    };
    flag("loop", loop);
    flag("flip", flip);
    flag("ping_pong", pingPong);
    flag("reverese", direction);
    if (pugi::xml_attribute grid = animation.attribute("grid")) {
        const KS_POINT cells(grid.value());
        SetGrid(cells.x, cells.y);
    }
    if (pugi::xml_attribute frames = animation.attribute("frames")) {
        // No frames at all would divide by zero: one frame is the least an animation shows.
        const int count = ToInt(frames.value());
        frameCount = count < 1 ? 1 : count;
    }
    if (pugi::xml_attribute rate = animation.attribute("fps")) FromStringFloat(fps, rate.value());
    // Comes last because the new flip, grid and frame count all change the coordinates it writes.
    SetFrame(currentFrame);
    return true;
}

void G_ANIMATION::AcquireTexture() {
    G_SPRITE::AcquireTexture();
    SetGrid(gridColumns, gridRows);
}

}  // namespace KES
