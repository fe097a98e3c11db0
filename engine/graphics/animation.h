#pragma once
// A frame animation: a grid of equal cells on one texture shown one after another at a frame rate,
// with loop, ping-pong, mirror and direction rules. Described by the sprite XML plus an ANIMATION
// child (loop, flip, ping_pong, reverese, grid, frames, fps).
#include <cstdint>

#include "engine/graphics/sprite.h"

namespace KES {

class G_ANIMATION : public G_SPRITE {
public:
    std::uint8_t direction = 1;  // 1 plays from frame 0 upward, 0 from the last frame downward
    std::uint8_t pingPong = 0;
    std::uint8_t loop = 1;
    std::uint8_t flip = 0;  // cells mirrored left to right
    std::uint8_t playing = 0;
    std::int32_t gridColumns = 1;
    std::int32_t gridRows = 1;
    std::int32_t currentFrame = 0;
    std::int32_t frameCount = 1;
    std::int32_t step = 1;
    float fps = 1.0f;
    float accumulator = 0.0f;
    float startDelay = 0.0f;
    float cellWidth = 1.0f;  // in texture coordinates
    float cellHeight = 1.0f;

    // In the Reset state.
    G_ANIMATION();
    explicit G_ANIMATION(pugi::xml_node node);
    G_ANIMATION(const G_ANIMATION& other);
    G_ANIMATION& operator=(const G_ANIMATION& other);
    ~G_ANIMATION() override;

    // The sprite XML, then the ANIMATION child; false without it. Shows the current frame.
    bool LoadXml(pugi::xml_node node) override;
    // The sprite's, then the grid again: the quad takes the size of one cell of the new texture.
    void AcquireTexture() override;

    // Grid 1 by 1, address mode bits cleared, 1 frame at 1 per second, step +1, frame 0 shown,
    // forward, looping, not mirrored, not playing, no start delay.
    void Reset();
    // Stores the grid (at least 1 by 1) and its cell size; other than 1 by 1, the quad becomes one
    // cell of the texture in whole pixels.
    void SetGrid(int columns, int rows);
    // Shows frame n modulo the frame count and zeroes the accumulator.
    void SetFrame(int n);
    // One frame's worth of play: 1 when a frame was shown, else 0. At most one frame per call.
    int Update();
    // Starts from the first frame (forward) or the last (reversed, stepping downward) and shows it.
    void Play();
    bool IsPlaying() const { return playing != 0; }

private:
    void CopyAnimationFields(const G_ANIMATION& other);
};

}  // namespace KES
