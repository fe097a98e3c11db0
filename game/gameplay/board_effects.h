#pragma once
// Timed actions that run over the board: an effect animation played on a list of cells at once, by
// a diagonal sweep or in random order; scripted drag selections (one of which opens what it
// selected); a command posted after a delay. The board's verbs and the tutorial start them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/bot.h"
#include "engine/core/geometry.h"
#include "engine/graphics/animation.h"
#include "game/gameplay/element.h"
#include "game/gameplay/process.h"

// Moves a value from start to end over its duration.
template <typename Value>
class KCBot_LerpT : public KCBot {
public:
    Value start{};
    Value end{};
    float duration = 0.0f;
    Value* target = nullptr;
    float elapsed = 0.0f;

    KCBot_LerpT(Value* target, const Value& start, const Value& end, float duration, float delay)
        : KCBot(delay), start(start), end(end), duration(duration), target(target) {
        *target = start;
    }

protected:
    int Tick(float dt) override;
    void Finish() override { elapsed = duration; }
};

// Plays the animation on every cell once (mode above 0) or again every animation length plus the
// pause until stopped from outside.
class gcBot_ElementsEffect_Cell : public KCBot {
public:
    KES::G_ANIMATION animation;
    float length = 0.0f;  // frame count over frames per second
    float period = 0.0f;  // 0 unless repeating
    float elapsed = 0.0f;
    bool repeat = false;
    std::vector<gcElement*> cells;

    gcBot_ElementsEffect_Cell(std::vector<gcElement*> cells, const KES::G_ANIMATION& animation, float mode,
                              float delay, float pause);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override;
};

// A segment on the anti-diagonal sweeps across the cells' area over the sweep time; each cell plays
// the animation once when the segment properly crosses its main diagonal.
class gcBot_ElementsEffect_Line : public KCBot {
public:
    const KES::G_ANIMATION* animation;
    KES::KS_VECTOR2 endA;
    KES::KS_VECTOR2 endB;
    float sweepTime;
    std::vector<gcElement*> remaining;

    gcBot_ElementsEffect_Line(std::vector<gcElement*> cells, const KES::G_ANIMATION* animation, float speed,
                              float delay);

    // Whether segment a-b and the diagonal p-q cross strictly (touching or collinear is no crossing).
    static bool Crosses(const KES::KS_VECTOR2& a, const KES::KS_VECTOR2& b, const KES::KS_VECTOR2& p,
                        const KES::KS_VECTOR2& q);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override {}

private:
    KES::KS_VECTOR2 m_endA;  // where the two ends go
    KES::KS_VECTOR2 m_endB;
};

// One cell per interval, each pass visiting every cell once in a new random order; endless for a
// duration of 0 or less, else ending with the first pass that finishes after the duration.
class gcBot_ElementsEffect_Random : public KCBot {
public:
    const KES::G_ANIMATION* animation;
    std::vector<gcElement*> cells;  // a copy: the caller's list may be a temporary
    bool endless;
    float duration;
    float interval;
    float timer = 0.0f;
    float elapsed = 0.0f;
    std::vector<gcElement*> working;

    gcBot_ElementsEffect_Random(std::vector<gcElement*> cells, const KES::G_ANIMATION* animation,
                                float duration, float delay, float interval);

protected:
    int Tick(float dt) override;
    void Finish() override;

private:
    void Refill();
};

// A scripted drag from one cell along the dominant axis towards another.
class gcBot_ElementsSelection : public KCBot {
public:
    float stepInterval = 0.0f;
    float timer = 0.0f;
    GEElement::Type tool;
    KES::KS_POINT current;
    KES::KS_POINT end;
    KES::KS_POINT step;
    gcProcess* board;

    gcBot_ElementsSelection(KES::KS_POINT start, KES::KS_POINT end, float delay, gcProcess* board,
                            GEElement::Type tool, float time);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override;
};

// The same drag, then the selection opens as a move would.
class gcBot_ElementsFill : public gcBot_ElementsSelection {
public:
    using gcBot_ElementsSelection::gcBot_ElementsSelection;

protected:
    void Finish() override;
};

// Posts a command after its delay.
class gcBot_Message : public KCBot {
public:
    // Where commands go: the game object's command router, installed by the shell.
    static Closure<void(const std::string&)> sink;

    std::string text;

    gcBot_Message(std::string text, float delay);

protected:
    void OnStart() override;
    int Tick(float) override { return KES::RESULT_FINISHED; }
    void Finish() override;

private:
    bool m_posted = false;
};

// The board's clue panels and effects.
class gcNumbers;

class gcBoardEffects : public gcProcess_Parts {
public:
    KES::KC_BASE* CreateEffect(gcProcess& board, int kind, std::vector<gcElement*> cells,
                               const KES::G_ANIMATION* animation, float first, float second,
                               float third) override;
    KES::KC_BASE* CreateFill(gcProcess& board, bool selection, KES::KS_POINT from, KES::KS_POINT to,
                             float delay, GEElement::Type tool, float time) override;
};
