/*
 * Drives the scripted board actions one frame at a time by setting the global frame time and
 * sending MSG_TICK until an action reports RESULT_FINISHED. The line, random and cell effects run
 * on free-standing cells and are observed through each cell's playing flag, while the drag and
 * fill actions work on a real board from BoardFixture. An action's first tick only starts it, so
 * the expected times are the action's own length plus one frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "engine/core/app.h"
#include "game/gameplay/board_effects.h"

namespace {

using KES::KS_VECTOR2;

// A grid of free-standing cells 26 px apart, their rectangles around their centres.
class Cells {
public:
    // Cells are stored row by row, so the index is row * columns + column. The elements live in
    // owned, and list holds plain pointers to them, so a Cells object has to outlive the actions
    // given its list.
    Cells(int columns, int rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                owned.push_back(std::make_unique<gcElement>(GEElement::square, r, c));
                gcElement* cell = owned.back().get();
                cell->width = 26;
                cell->height = 26;
                // Column 2 of row 1 gets left 152 and top 226, which puts its centre at 165, 239.
                cell->left = 100.0f + 26.0f * static_cast<float>(c);
                cell->top = 200.0f + 26.0f * static_cast<float>(r);
                cell->transform.position = {cell->left + 13.0f, cell->top + 13.0f, 0.0f};
                list.push_back(cell);
            }
    }
    // The cells whose effect started since the last call.
    std::vector<gcElement*> TakePlayed() {
        std::vector<gcElement*> out;
        for (gcElement* cell : list)
            if (cell->animEffect.playing) {
                out.push_back(cell);
                // Clearing the flag is what lets a later start of the same cell be told from one
                // already counted.
                cell->animEffect.playing = 0;
            }
        return out;
    }
    std::vector<std::unique_ptr<gcElement>> owned;
    std::vector<gcElement*> list;
};

// One run lasts frames / fps seconds, so 5 frames at 10 fps take 0.5 s.
KES::G_ANIMATION Effect(int frames, float fps) {
    KES::G_ANIMATION animation;
    animation.frameCount = frames;
    animation.fps = fps;
    animation.loop = 0;
    return animation;
}

// Ticks until the action ends; the seconds of frame time that took (the start frame included).
float RunToEnd(KES::KC_BASE* action, float dt, float limit, const std::function<void()>& each = {}) {
    // The frame time is global and keeps this value after the return, so a test that ticks by hand
    // afterwards sets its own.
    KES::g_DeltaTime = dt;
    float t = 0.0f;
    while (t < limit) {
        t += dt;
        if (action->HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr) == KES::RESULT_FINISHED) return t;
        // Not reached on the finishing tick, so whatever starts in that very frame is not seen by
        // the callback.
        if (each) each();
    }
    // A negative time means the limit ran out first, which is why a plain check for more than zero
    // proves that the action ended.
    return -1.0f;
}

TEST(BoardEffectLine, CrossingNeedsBothSegmentsToStraddleStrictly) {
    const struct {
        KS_VECTOR2 a, b, p, q;
        bool crosses;
    } cases[] = {
        {{0, 10}, {10, 0}, {0, 0}, {10, 10}, true},   // an X
        {{0, 10}, {4, 6}, {0, 0}, {10, 10}, false},   // stops short
        {{0, 10}, {5, 5}, {0, 0}, {10, 10}, false},   // ends on the diagonal
        {{0, 0}, {20, 20}, {5, 5}, {10, 10}, false},  // collinear
        {{5, 5}, {5, 5}, {0, 0}, {10, 10}, false},    // a point
        {{0, 20}, {20, 0}, {0, 0}, {10, 10}, false},  // touches the diagonal's end
    };
    // For the diagonal the side of a point is the sign of y - x. The segment that stops short has
    // 10 and 2, both on one side, and the one ending at 5, 5 has 10 and 0, where zero does not
    // count as the other side.
    for (const auto& c : cases)
        EXPECT_EQ(gcBot_ElementsEffect_Line::Crosses(c.a, c.b, c.p, c.q), c.crosses)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
}

TEST(BoardEffectLine, SingleCellTriggersNothingAndEndsAfterTheSweep) {
    Cells cells(1, 1);
    const KES::G_ANIMATION effect = Effect(2, 10.0f);
    gcBot_ElementsEffect_Line line(cells.list, &effect, 2.0f, 0.0f);
    // The start frame, then the sweep's frames; the last of them sees both movements ended.
    EXPECT_NEAR(RunToEnd(&line, 0.1f, 10.0f), 2.1f, 0.051f);
    EXPECT_TRUE(cells.TakePlayed().empty());

    // A sweep time of zero is replaced by 5 s.
    gcBot_ElementsEffect_Line slow(cells.list, &effect, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(slow.sweepTime, 5.0f);
    // With no cells there is nothing to sweep, yet the action must still finish or a script
    // waiting on it would hang.
    gcBot_ElementsEffect_Line none({}, &effect, 1.0f, 0.0f);
    EXPECT_GT(RunToEnd(&none, 0.1f, 10.0f), 0.0f);
}

TEST(BoardEffectLine, SweepReachesEveryCellOnceInDiagonalOrder) {
    // A wide board whose first and last cells share a column: the whole area must be swept.
    Cells cells(6, 2);
    std::vector<gcElement*> list = cells.list;
    std::swap(list[1], list.back());  // the last cell of the list is not the lowest-rightmost
    std::swap(list[1], list[6]);      // first (0,0), last (0,1)
    const KES::G_ANIMATION effect = Effect(2, 10.0f);
    // The lowest-rightmost cell, row 1 column 5, now stands at index 6, so the ends of the list do
    // not bound the area.
    gcBot_ElementsEffect_Line line(list, &effect, 1.0f, 0.0f);
    std::vector<int> order;
    std::set<gcElement*> seen;
    // The step is fine on purpose: TakePlayed lists cells row by row, so diagonals that started
    // within one coarse frame could come out in the wrong order.
    ASSERT_GT(RunToEnd(&line, 0.01f, 5.0f,
                       [&] {
                           for (gcElement* cell : cells.TakePlayed()) {
                               EXPECT_TRUE(seen.insert(cell).second);
                               // Column plus row numbers the diagonal. Cells on the same diagonal
                               // share a number, and the sortedness check allows such equals.
                               order.push_back(cell->column + cell->row);
                           }
                       }),
              0.0f);
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(BoardEffectRandom, EndlessPassesVisitEveryCellOncePerPass) {
    Cells cells(2, 2);
    const KES::G_ANIMATION effect = Effect(1, 1.0f);
    gcBot_ElementsEffect_Random random(cells.list, &effect, 0.0f, 0.0f, 0.5f);
    KES::g_DeltaTime = 0.25f;
    random.HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr);  // the start
    std::vector<gcElement*> played;
    for (int frame = 0; frame < 40; ++frame) {  // 10 s
        EXPECT_NE(random.HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr), KES::RESULT_FINISHED);
        for (gcElement* cell : cells.TakePlayed()) played.push_back(cell);
    }
    // One cell starts every 0.5 s, so 40 frames of 0.25 s give 20 starts, or five passes over the
    // four cells.
    ASSERT_EQ(played.size(), 20u);
    for (std::size_t pass = 0; pass < 5; ++pass) {
        const std::set<gcElement*> distinct(played.begin() + static_cast<long>(pass * 4),
                                            played.begin() + static_cast<long>(pass * 4 + 4));
        EXPECT_EQ(distinct.size(), 4u) << pass;
    }
}

TEST(BoardEffectRandom, DurationEndsWithTheFirstPassThatFinishesAfterIt) {
    Cells cells(2, 2);
    const KES::G_ANIMATION effect = Effect(1, 1.0f);
    gcBot_ElementsEffect_Random random(cells.list, &effect, 1.0f, 0.0f, 0.5f);
    int finished = 0;
    random.finishCallback = Closure<void()>(&finished, [](void* n) { ++*static_cast<int*>(n); });
    // The duration of 1 s runs out in the middle of a pass, which still completes: four cells at
    // 0.5 s take 2 s, and the start frame adds 0.25.
    EXPECT_NEAR(RunToEnd(&random, 0.25f, 10.0f), 2.25f, 1e-4f);
    EXPECT_EQ(finished, 1);

    // A zero duration means endless passes, but an empty list ends even so.
    gcBot_ElementsEffect_Random empty({}, &effect, 0.0f, 0.0f, 0.5f);
    EXPECT_GT(RunToEnd(&empty, 0.25f, 10.0f), 0.0f);
}

TEST(BoardEffectCell, OnceEndsAfterTheAnimationAndRepeatingReplaysEveryPeriod) {
    Cells cells(2, 1);
    const KES::G_ANIMATION effect = Effect(5, 10.0f);  // half a second
    gcBot_ElementsEffect_Cell once(cells.list, effect, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(RunToEnd(&once, 0.1f, 5.0f), 0.6f, 1e-4f);
    EXPECT_FALSE(cells.list[0]->animEffect.playing);

    gcBot_ElementsEffect_Cell repeating(cells.list, effect, 0.0f, 0.0f, 1.0f);
    // The period is the animation's 0.5 s plus the pause of 1 s.
    EXPECT_FLOAT_EQ(repeating.period, 1.5f);
    KES::g_DeltaTime = 0.25f;
    std::vector<int> starts;
    for (int frame = 0; frame < 14; ++frame) {
        EXPECT_EQ(repeating.HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr), 0);
        // Both cells must start in the same frame to be noted. At 0.25 s a frame the period of 1.5
        // s is 6 frames, hence starts at 0, 6 and 12.
        if (cells.TakePlayed().size() == 2) starts.push_back(frame);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 6, 12}));
    repeating.HandleMessage(KES::MSG_FINISH, 0, 0, 0, nullptr);
}

TEST(BotMessage, PostsOnceAlsoWhenFinishedBeforeItsStart) {
    std::vector<std::string> posted;
    // The sink is static and keeps a pointer to the local list, so it has to be reset before this
    // test returns.
    gcBot_Message::sink = Closure<void(const std::string&)>(&posted, [](void* list, const std::string& text) {
        static_cast<std::vector<std::string>*>(list)->push_back(text);
    });
    {
        gcBot_Message message("gameplay::pause", 0.5f);
        EXPECT_GT(RunToEnd(&message, 0.25f, 5.0f), 0.0f);
        EXPECT_EQ(posted, (std::vector<std::string>{"gameplay::pause"}));
    }
    {
        gcBot_Message early("windows::open::Help", 1.0f);
        // The finish arrives before any tick. The total of 2 afterwards shows that the message was
        // posted once and that the later ticks did not repeat it.
        early.HandleMessage(KES::MSG_FINISH, 0, 0, 0, nullptr);
        EXPECT_GT(RunToEnd(&early, 0.25f, 5.0f), 0.0f);
        EXPECT_EQ(posted.size(), 2u);
    }
    gcBot_Message::sink = {};
}

class BoardDrag : public gameplay_test::BoardFixture {};

TEST_F(BoardDrag, SelectionMovesAlongTheDominantAxisAndEndsOneStepAfterTheEnd) {
    ASSERT_TRUE(LoadLevel(gameplay_test::LevelXml(std::vector<std::string>(10, "##########"), "5 5")));
    // The drag covers 4 columns but only 2 rows, so it keeps to the x axis and its end moves from
    // 6, 7 to 6, 5. Four steps in 1 s give 0.25 s a step.
    gcBot_ElementsSelection drag({2, 5}, {6, 7}, 0.0f, &board, GEElement::square, 1.0f);
    EXPECT_EQ(drag.end.x, 6);
    EXPECT_EQ(drag.end.y, 5);
    EXPECT_EQ(drag.step.x, 1);
    EXPECT_EQ(drag.step.y, 0);
    EXPECT_FLOAT_EQ(drag.stepInterval, 0.25f);
    // The start frame, four steps to (6, 5) and one more that ends it.
    EXPECT_NEAR(RunToEnd(&drag, 0.25f, 5.0f), 1.5f, 1e-4f);
    // Both ends count: columns 2 to 6 are five cells.
    EXPECT_EQ(gameplay_test::Points(board.List(GEElementList::selected)).size(), 5u);
    EXPECT_EQ(board.List(GEElementList::selected).back()->Point().x, 6);

    // With equal ends there are no steps to divide by, so the interval is the whole 0.75 s; the
    // start frame brings the total to 1 s.
    gcBot_ElementsSelection still({3, 3}, {3, 3}, 0.0f, &board, GEElement::square, 0.75f);
    EXPECT_FLOAT_EQ(still.stepInterval, 0.75f);
    EXPECT_NEAR(RunToEnd(&still, 0.25f, 5.0f), 1.0f, 1e-4f);
}

TEST_F(BoardDrag, FillOpensWhatItSelected) {
    ASSERT_TRUE(LoadLevel(gameplay_test::LevelXml(std::vector<std::string>(10, "##########"), "5 5")));
    gcBot_ElementsFill fill({0, 0}, {0, 2}, 0.0f, &board, GEElement::square, 0.5f);
    ASSERT_GT(RunToEnd(&fill, 0.25f, 5.0f), 0.0f);
    // RunToEnd ticks only the action, so the board needs its own updates before the selected cells
    // finish opening. Four seconds is far beyond the fixture's open delay of 0.125 s.
    for (int frame = 0; frame < 40; ++frame) Step(0.1f);
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(At(0, row)->opened) << row;
    EXPECT_FALSE(At(0, 3)->opened);
}

}  // namespace
