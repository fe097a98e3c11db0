/*
 * Drives one cell through its opening. Open takes a tool, a callback with its target and a delay
 * in seconds, and leaves the work on the cell's own action queue; Tick sets the global frame time
 * and then runs that queue. When the delay is over the cell opens, plays the animation of its own
 * kind and reports whether the tool matched. Until then it counts as busy and refuses another
 * Open.
 */
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "game/gameplay/element.h"

namespace {

struct Report {
    int calls = 0;
    bool right = false;
    static void Fn(void* self, gcElement*, bool right) {
        auto* r = static_cast<Report*>(self);
        ++r->calls;
        r->right = right;
    }
};

void Tick(gcElement& cell, float dt) {
    KES::g_DeltaTime = dt;
    KES::TickBotQueue(cell.actions);
}

TEST(Element, OpensAfterItsDelayAndReportsWhetherTheToolMatched) {
    gcElement cell(GEElement::square, 2, 3);
    // The row goes in first: 2, 3 in the constructor comes back as x 3, y 2.
    EXPECT_EQ(cell.Point(), KES::KS_POINT(3, 2));
    Report report;
    ASSERT_TRUE(cell.Open(GEElement::cross, &report, &Report::Fn, 0.25f));
    EXPECT_FALSE(cell.opened);
    Tick(cell, 0.125f);
    EXPECT_EQ(report.calls, 0);
    // 0.125 + 0.125 is exactly 0.25 in binary, so the second tick reaches the delay without
    // rounding.
    Tick(cell, 0.125f);
    EXPECT_TRUE(cell.opened);
    EXPECT_EQ(report.calls, 1);
    EXPECT_FALSE(report.right);
    // The true kind shows whatever the tool.
    EXPECT_TRUE(cell.animSquare.IsPlaying());
    EXPECT_FALSE(cell.animCross.IsPlaying());
    EXPECT_FALSE(cell.IsBusy());
}

TEST(Element, ADelayOfZeroOpensAtTheFirstTick) {
    gcElement cell(GEElement::cross, 0, 0);
    Report report;
    ASSERT_TRUE(cell.Open(GEElement::cross, &report, &Report::Fn, 0.0f));
    Tick(cell, 1.0f / 60.0f);
    EXPECT_TRUE(cell.opened);
    EXPECT_TRUE(report.right);
    EXPECT_TRUE(cell.animCross.IsPlaying());
}

TEST(Element, RefusesWhileOpenedOrBusy) {
    gcElement cell(GEElement::square, 0, 0);
    Report report;
    ASSERT_TRUE(cell.Open(GEElement::square, &report, &Report::Fn, 1.0f));
    EXPECT_FALSE(cell.Open(GEElement::cross, &report, &Report::Fn, 0.0f));
    EXPECT_TRUE(cell.right);  // unchanged by the refused call
    Tick(cell, 1.0f);
    ASSERT_TRUE(cell.opened);
    EXPECT_FALSE(cell.Open(GEElement::square, &report, &Report::Fn, 0.0f));
    EXPECT_EQ(report.calls, 1);
}

TEST(Element, ACellWithoutATypeIsNeverRightAndPlaysNothing) {
    gcElement cell(static_cast<GEElement::Type>(0), 0, 0);
    Report report;
    for (GEElement::Type tool : {GEElement::square, GEElement::cross}) {
        // An opened cell refuses Open, so the flag is cleared before the second tool has its turn.
        cell.opened = 0;
        ASSERT_TRUE(cell.Open(tool, &report, &Report::Fn, 0.0f));
        Tick(cell, 0.1f);
        EXPECT_FALSE(report.right);
    }
    EXPECT_FALSE(cell.animSquare.IsPlaying());
    EXPECT_FALSE(cell.animCross.IsPlaying());
}

TEST(Element, DeletingABusyCellDeletesItsTimer) {
    auto* cell = new gcElement(GEElement::square, 0, 0);
    Report report;
    ASSERT_TRUE(cell->Open(GEElement::square, &report, &Report::Fn, 5.0f));
    delete cell;  // the sanitizer build finds a leaked timer
    // Deletion drops the pending opening without reporting it.
    EXPECT_EQ(report.calls, 0);
}

}  // namespace
