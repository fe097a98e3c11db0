/*
 * Runs timed actions over the board: effect animations played on cells together, in a diagonal
 * sweep or one by one in random order, as well as scripted selections and delayed commands. Setup
 * happens in the constructor or in OnStart, Tick counts the time, and an action that ends does so
 * by returning RESULT_FINISHED. The factory at the end turns the board's requests into these
 * objects and returns them as raw pointers made with new. Cells are held as plain pointers, so
 * they must outlive the action that uses them.
 */
#include "game/gameplay/board_effects.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// 24 frames at 12 per second last 2 seconds. A rate of 0 gives length 0 instead of a division by
// zero.
float AnimationLength(const KES::G_ANIMATION& animation) {
    return animation.fps > 0.0f ? static_cast<float>(animation.frameCount) / animation.fps : 0.0f;
}

// Twice the signed area of the triangle u, v, w: the sign tells on which side of the line u-v the
// point w lies, and 0 means it is on the line.
float Cross(const KES::KS_VECTOR2& u, const KES::KS_VECTOR2& v, const KES::KS_VECTOR2& w) {
    return (w.y - u.y) * (v.x - u.x) - (w.x - u.x) * (v.y - u.y);
}

// Shuffles with a source of its own, apart from the engine's seeded generator.
std::mt19937& ShuffleSource() {
    // Seeded once, at the first call, then shared by all random effects.
    static std::mt19937 source{std::random_device{}()};
    return source;
}

// Stops whatever effect a cell is playing, even one that another action has started there since.
void StopEffects(const std::vector<gcElement*>& cells) {
    for (gcElement* cell : cells) cell->animEffect.playing = 0;
}

}  // namespace

template <typename Value>
int KCBot_LerpT<Value>::Tick(float dt) {
    elapsed += dt;
    // Capped at 1 so a long tick does not overshoot: 2.5 seconds into a duration of 2 gives 1, not
    // 1.25. A duration of 0 jumps to the end on the first tick.
    const float t = duration > 0.0f ? std::min(1.0f, elapsed / duration) : 1.0f;
    target->x = start.x + (end.x - start.x) * t;
    target->y = start.y + (end.y - start.y) * t;
    return t >= 1.0f ? KES::RESULT_FINISHED : 0;
}

// Tick is defined in this file and not in the header, so a value type used elsewhere needs its
// instantiation here.
template class KCBot_LerpT<KES::KS_VECTOR2>;

// --- Cell ---

gcBot_ElementsEffect_Cell::gcBot_ElementsEffect_Cell(std::vector<gcElement*> cellList,
                                                     const KES::G_ANIMATION& effect, float mode, float delay,
                                                     float pause)
    : KCBot(delay), animation(effect), length(AnimationLength(effect)), cells(std::move(cellList)) {
    // A mode of 0 or less repeats: 12 frames at 24 per second with a pause of 1.5 give a period of
    // 0.5 + 1.5 = 2 seconds.
    repeat = mode <= 0.0f;
    if (repeat) period = length + pause;
}

void gcBot_ElementsEffect_Cell::OnStart() {
    for (gcElement* cell : cells) cell->PlayEffect(animation);
    elapsed = 0.0f;
}

int gcBot_ElementsEffect_Cell::Tick(float dt) {
    elapsed += dt;
    if (repeat) {
        // OnStart doubles as the restart and sets elapsed to 0, so time beyond the period is
        // dropped. This branch does not report an end.
        if (elapsed >= period) OnStart();
        return 0;
    }
    if (elapsed < length) return 0;
    Finish();
    return KES::RESULT_FINISHED;
}

void gcBot_ElementsEffect_Cell::Finish() {
    // Stopped before the callback, so effects which the callback starts on the same cells are not
    // cut off.
    StopEffects(cells);
    finishCallback();
}

// --- Line ---

gcBot_ElementsEffect_Line::gcBot_ElementsEffect_Line(std::vector<gcElement*> cells,
                                                     const KES::G_ANIMATION* effect, float speed, float delay)
    : KCBot(delay), animation(effect), sweepTime(speed > 0.0f ? speed : 5.0f), remaining(std::move(cells)) {
    // front() below needs a cell. With an empty list the sweep still runs its full time, then
    // finishes.
    if (remaining.empty()) return;
    // The whole area of the cells, not just the box of the first and last: a list in row order
    // whose last cell is not its lowest-rightmost would otherwise leave cells unswept.
    float x0 = remaining.front()->transform.position.x, y0 = remaining.front()->transform.position.y;
    float x1 = x0, y1 = y0;
    for (const gcElement* cell : remaining) {
        x0 = std::min(x0, cell->transform.position.x);
        y0 = std::min(y0, cell->transform.position.y);
        x1 = std::max(x1, cell->transform.position.x);
        y1 = std::max(y1, cell->transform.position.y);
    }
    // The larger side makes the segment reach the far corner. Cells from (0, 0) to (80, 40) give d
    // = 80: the segment runs from (-80, 80) to (80, -80) at first and from (0, 160) to (160, 0) at
    // the end.
    const float d = std::max(x1 - x0, y1 - y0);
    endA = {x0 - d, y0 + d};
    endB = {x0 + d, y0 - d};
    m_endA = {x0, y0 + 2.0f * d};
    m_endB = {x0 + 2.0f * d, y0};
}

void gcBot_ElementsEffect_Line::OnStart() {
    // Both ends move by (d, d) in the same time, so the segment keeps its slope and length. The
    // children write straight into endA and endB, which must outlive them.
    children.objects.push_back(new KCBot_LerpT<KES::KS_VECTOR2>(&endA, endA, m_endA, sweepTime, 0.0f));
    children.objects.push_back(new KCBot_LerpT<KES::KS_VECTOR2>(&endB, endB, m_endB, sweepTime, 0.0f));
}

bool gcBot_ElementsEffect_Line::Crosses(const KES::KS_VECTOR2& a, const KES::KS_VECTOR2& b,
                                        const KES::KS_VECTOR2& p, const KES::KS_VECTOR2& q) {
    // A product is negative only when the two points lie on opposite sides of the other line; both
    // products must be, or the segments would meet only if extended.
    return Cross(p, q, b) * Cross(p, q, a) < 0.0f && Cross(a, b, p) * Cross(a, b, q) < 0.0f;
}

int gcBot_ElementsEffect_Line::Tick(float) {
    // The children keep the time, so the tick's own is ignored; an empty list means the sweep is
    // over.
    if (children.Empty()) {
        finishCallback();
        return KES::RESULT_FINISHED;
    }
    for (auto it = remaining.begin(); it != remaining.end();) {
        gcElement* cell = *it;
        const KES::KS_VECTOR2 p{cell->left, cell->top};
        const KES::KS_VECTOR2 q{cell->left + static_cast<float>(cell->width),
                                cell->top + static_cast<float>(cell->height)};
        if (Crosses(endA, endB, p, q)) {
            if (animation) cell->PlayEffect(*animation);
            // Erased on the first crossing, so a cell cannot start again on later ticks; erase
            // returns the next iterator.
            it = remaining.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

// --- Random ---

gcBot_ElementsEffect_Random::gcBot_ElementsEffect_Random(std::vector<gcElement*> cellList,
                                                         const KES::G_ANIMATION* effect, float time,
                                                         float delay, float step)
    : KCBot(delay),
      animation(effect),
      cells(std::move(cellList)),
      endless(time <= 0.0f),
      duration(time),
      interval(step) {
    Refill();
}

// Starts a new pass from the full list; Tick then consumes the shuffled copy from its back.
void gcBot_ElementsEffect_Random::Refill() {
    working = cells;
    std::shuffle(working.begin(), working.end(), ShuffleSource());
}

int gcBot_ElementsEffect_Random::Tick(float dt) {
    // Nothing to visit: a pass would never end.
    if (cells.empty()) {
        Finish();
        return KES::RESULT_FINISHED;
    }
    timer += dt;
    // One cell at most per tick, however long the tick. The whole timer goes into elapsed: with an
    // interval of 0.1, a tick of 0.35 plays one cell and adds 0.35.
    if (timer >= interval && !working.empty()) {
        elapsed += timer;
        timer = 0.0f;
        if (animation) working.back()->PlayEffect(*animation);
        working.pop_back();
    }
    if (working.empty()) {
        // Tested only between passes: 10 cells at 0.1 seconds with a duration of 1.5 finish after
        // the second pass, at about 2 seconds.
        if (!endless && elapsed > duration) {
            Finish();
            return KES::RESULT_FINISHED;
        }
        Refill();
    }
    return 0;
}

void gcBot_ElementsEffect_Random::Finish() {
    StopEffects(cells);
    finishCallback();
}

// --- Selection and fill ---

gcBot_ElementsSelection::gcBot_ElementsSelection(KES::KS_POINT start, KES::KS_POINT target, float delay,
                                                 gcProcess* owner, GEElement::Type selectionTool, float time)
    : KCBot(delay), tool(selectionTool), current(start), end(target), step{0, 0}, board(owner) {
    const int dx = target.x - start.x;
    const int dy = target.y - start.y;
    int distance = 0;
    // Ties go to the horizontal axis, and the other coordinate of the end is pulled onto the
    // start's line. From (2, 5) to (6, 3) the step is (1, 0), the end (6, 5), and a time of 2
    // gives 0.5 per cell.
    if (std::abs(dx) >= std::abs(dy)) {
        step = {dx > 0 ? 1 : dx < 0 ? -1 : 0, 0};
        end.y = start.y;
        distance = std::abs(dx);
    } else {
        // dy cannot be 0 here, since its absolute value is larger than that of dx.
        step = {0, dy > 0 ? 1 : -1};
        end.x = start.x;
        distance = std::abs(dy);
    }
    stepInterval = distance > 0 ? time / static_cast<float>(distance) : time;
}

void gcBot_ElementsSelection::OnStart() {
    board->BeginSelection(tool, current, true);
}

int gcBot_ElementsSelection::Tick(float dt) {
    timer += dt;
    if (timer < stepInterval) return 0;
    timer = 0.0f;
    current.x += step.x;
    current.y += step.y;
    // Finishes one step past the end, so the end cell is held for one more interval: from x = 2 to
    // 6 it extends to 3, 4, 5 and 6, then finishes at 7. With start equal to end the step is (0,
    // 0) and the first interval finishes.
    if (current.x == end.x + step.x && current.y == end.y + step.y) {
        Finish();
        return KES::RESULT_FINISHED;
    }
    board->ExtendSelection(tool, current, true);
    return 0;
}

void gcBot_ElementsSelection::Finish() {
    // Goes straight to the end cell, so the selection is complete even if the steps did not get
    // there.
    board->ExtendSelection(tool, end, true);
    finishCallback();
}

// Tick reaches this through the virtual call. The selection must be extended to the end before it
// is opened, and the callback comes after both.
void gcBot_ElementsFill::Finish() {
    board->ExtendSelection(tool, end, true);
    board->OpenSelection(tool, true);
    finishCallback();
}

// --- Message ---

Closure<void(const std::string&)> gcBot_Message::sink;

gcBot_Message::gcBot_Message(std::string command, float delay) : KCBot(delay), text(std::move(command)) {}

void gcBot_Message::OnStart() {
    // A message finished early was posted then; the late start must not post it again.
    if (m_posted) return;
    // Set before the sink runs, so a command that leads back to this object cannot post twice.
    m_posted = true;
    sink(text);
}

void gcBot_Message::Finish() {
    // Finishing before the delay is over still posts the command, so it is not lost.
    if (!m_posted) {
        m_posted = true;
        sink(text);
    }
    finishCallback();
}

// --- The board's factory ---

KES::KC_BASE* gcBoardEffects::CreateEffect(gcProcess&, int kind, std::vector<gcElement*> cells,
                                           const KES::G_ANIMATION* animation, float first, float second,
                                           float third) {
    // Checked for all kinds, as kind 2 dereferences it. The numbers differ in meaning: kind 0
    // takes speed and delay and ignores the third, kind 1 duration, delay and interval, kind 2
    // mode, delay and pause.
    if (animation == nullptr) return nullptr;
    switch (kind) {
        case 0:
            return new gcBot_ElementsEffect_Line(std::move(cells), animation, first, second);
        case 1:
            return new gcBot_ElementsEffect_Random(std::move(cells), animation, first, second, third);
        case 2:
            return new gcBot_ElementsEffect_Cell(std::move(cells), *animation, first, second, third);
        default:
            return nullptr;
    }
}

KES::KC_BASE* gcBoardEffects::CreateFill(gcProcess& board, bool selection, KES::KS_POINT from,
                                         KES::KS_POINT to, float delay, GEElement::Type tool, float time) {
    if (selection) return new gcBot_ElementsSelection(from, to, delay, &board, tool, time);
    return new gcBot_ElementsFill(from, to, delay, &board, tool, time);
}
