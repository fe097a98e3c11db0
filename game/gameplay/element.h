#pragma once
// One square of the board: its place, its solution, the opening it is busy with and the drawables
// that show it. Opening waits a delay on the cell's own queue, then reveals the true kind and
// reports to its owner whether the tool matched.
#include <cstdint>
#include <deque>
#include <string_view>

#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/sprite.h"

struct gsProcess_Settings;

namespace GEElement {
// A cell's solution and, the same values, the two tools.
enum Type : std::int32_t {
    square = 100,  // a picture cell; the square tool
    cross = 101,   // an empty cell; the cross tool
};
// "cross" gives cross, any other text square.
Type FromString(std::string_view text);
}  // namespace GEElement

class gcElement {
public:
    // Column and row stand first: the cell reads as its KS_POINT (column, row).
    std::int32_t column = 0;
    std::int32_t row = 0;
    GEElement::Type type;
    KES::KS_TRANSFORM3 transform;            // position: the cell's centre on the screen
    Closure<void(gcElement*, bool)> report;  // the end of an opening: (cell, right)
    std::deque<KES::KC_BASE*> actions;       // the delay timer of an opening, ticked by the board
    std::uint8_t blocked = 0;
    std::uint8_t bonus = 0;
    std::uint8_t opened = 0;
    std::uint8_t right = 0;
    float left = 0.0f;
    float top = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    KES::G_SPRITE markSquare;
    KES::G_SPRITE markCross;
    KES::G_ANIMATION animSquare;
    KES::G_ANIMATION animCross;
    KES::G_ANIMATION animEffect;

    gcElement(GEElement::Type type, int row, int column);
    ~gcElement();
    gcElement(const gcElement&) = delete;
    gcElement& operator=(const gcElement&) = delete;

    KES::KS_POINT Point() const { return {column, row}; }

    // Refused (false, nothing changes) while the cell is opened or busy. Otherwise queues a timer
    // of `delay` seconds that reveals the cell and then calls report(target, this, right).
    bool Open(GEElement::Type tool, void* target, void (*function)(void*, gcElement*, bool), float delay);
    // The timer's end: opened, the animation of the true kind plays, the owner is told.
    void Reveal();
    // Copies the "square" and "cross" animations and the two selection marks from the settings and
    // hangs them on the cell's transform.
    void ApplySettings(const gsProcess_Settings& settings);
    void PlayEffect(const KES::G_ANIMATION& animation);
    void DrawSelection(GEElement::Type tool);
    // Gives back the textures of the two animations.
    void ReleaseGraphics();

    bool IsBusy() const { return !actions.empty(); }
    bool IsPicture() const { return type == GEElement::square; }

private:
    static void OnTimer(void* cell);
};
