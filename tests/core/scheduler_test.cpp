/*
 * Runs KC_BASE_MANAGER's tick, draw and send passes over scripted Probe objects, and a short bot
 * queue at the end. Each Probe writes to a shared log when it receives a message and when it is
 * destroyed, so one comparison shows both the order of calls and the moment of deletion. A tick
 * goes from front to back, deletes objects that answer RESULT_FINISHED and sorts the queue
 * afterwards; a draw goes from back to front and deletes nothing because of an answer. Several
 * tests change the queue from inside a pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/scheduler.h"
#include "engine/core/timed_actions.h"

namespace {

using KES::KC_BASE;
using KES::KC_BASE_MANAGER;

// Shared by all probes, including temporary ones, since destructors write here as well; SetUp
// empties it before each test of the fixture.
std::vector<std::string> g_Log;
int g_Destroyed = 0;

// An object whose answers the test scripts.
class Probe : public KC_BASE {
public:
    // When set, this answers every message and m_tickResult is ignored. It receives the probe, so
    // a script can act on the very object being called.
    std::function<int(Probe&, int code)> onMessage;

    Probe(const std::string& label, float key, int tickResult = 0)
        : m_label(label), m_tickResult(tickResult) {
        name = label;
        orderKey = key;
    }
    ~Probe() override {
        ++g_Destroyed;
        g_Log.push_back("~" + m_label);
    }
    int HandleMessage(int code, float, float, float, void*) override {
        // Logged before the script runs, so whatever the script destroys appears after this entry.
        g_Log.push_back((code == KES::MSG_DRAW   ? "draw "
                         : code == KES::MSG_TICK ? "tick "
                                                 : "msg ") +
                        m_label);
        if (onMessage) return onMessage(*this, code);
        // The scripted result answers ticks alone; other messages get 0.
        return code == KES::MSG_TICK ? m_tickResult : 0;
    }

private:
    std::string m_label;
    int m_tickResult;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log.clear();
        g_Destroyed = 0;
    }
    // Deletes what is still queued. A test that takes an object out with Remove must delete it
    // itself.
    void TearDown() override { manager.DeleteAll(); }

    // The manager owns the new object; the returned pointer is for setting it up and is valid
    // until the manager deletes it.
    Probe* Add(const std::string& label, float key, int tickResult = 0) {
        auto* p = new Probe(label, key, tickResult);
        manager.objects.push_back(p);
        return p;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // An emptied slot left behind in the queue would show up as "<null>" and fail the
        // comparison.
        for (const KC_BASE* o : manager.objects) names.push_back(o ? o->name : "<null>");
        return names;
    }

    KC_BASE_MANAGER manager;
};

TEST_F(SchedulerTest, TicksInQueueOrderThenSortsOnceByDescendingKey) {
    Add("5", 5);
    Add("3", 3);
    Add("9", 9);
    manager.Tick();
    // The first pass still follows the order of insertion, 5, 3, 9. Sorting comes after it, so the
    // second pass is the first to run as 9, 5, 3.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick 5", "tick 3", "tick 9"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"9", "5", "3"}));
    EXPECT_FALSE(manager.inversion);
    EXPECT_FALSE(manager.drawPass);

    g_Log.clear();
    manager.Tick();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick 9", "tick 5", "tick 3"}));
    EXPECT_FALSE(manager.inversion);
}

TEST_F(SchedulerTest, FinishedObjectIsDeletedAndTheNextIsStillTicked) {
    Add("a", 3);
    Add("done", 2, KES::RESULT_FINISHED);
    Add("c", 1);
    manager.Tick();
    // "done" is destroyed straight after its own tick and before "c" is called. Closing the gap
    // must not make the pass step over "c".
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick a", "tick done", "~done", "tick c"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(SchedulerTest, StopEndsThePassWithoutSorting) {
    Add("1", 1);
    Add("stop", 2, KES::RESULT_STOP);
    Add("9", 9);
    manager.Tick();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick 1", "tick stop"}));
    // With a sort the order would be 9, stop, 1; the unchanged order shows that a stopped pass
    // leaves the queue alone.
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "stop", "9"}));
}

TEST_F(SchedulerTest, DrawPassRunsBackToFrontAndSkipsGroupZero) {
    Add("9", 9);
    Add("5", 5)->drawGroup = 0;
    Add("3", 3);
    manager.Draw();
    // The queue is in descending key order, so walking it from the back draws the lowest key
    // first.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"draw 3", "draw 9"}));
    EXPECT_TRUE(manager.drawPass);
}

TEST_F(SchedulerTest, DrawPassStopsAtStopAndDeletesNothing) {
    Add("9", 9);
    Probe* stop = Add("5", 5);
    stop->onMessage = [](Probe&, int) { return KES::RESULT_STOP; };
    Add("3", 3)->onMessage = [](Probe&, int) { return KES::RESULT_FINISHED; };
    manager.Draw();
    // "3" is drawn first, and its RESULT_FINISHED is ignored. "5" then stops the pass before "9"
    // is reached.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"draw 3", "draw 5"}));
    EXPECT_EQ(manager.objects.size(), 3u);
}

TEST_F(SchedulerTest, TickGroupZeroIsSkippedByDefault) {
    Add("a", 1)->tickGroup = 0;
    Add("b", 0);
    manager.Tick();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick b"}));
}

TEST_F(SchedulerTest, PausedManagerDoesNotTick) {
    Add("a", 1);
    manager.paused = true;
    manager.Tick();
    EXPECT_TRUE(g_Log.empty());
}

TEST(GroupFilter, ComparisonModes) {
    struct Case {
        int mode;
        std::uint8_t threshold, group;
        bool passes;
    } cases[] = {
        {2, 3, 3, true}, {2, 3, 4, false}, {3, 3, 3, true},  {3, 3, 2, false}, {5, 1, 0, false},
        {5, 1, 1, true}, {5, 1, 7, true},  {6, 1, 1, false}, {6, 1, 2, true},  {0, 9, 0, true},
    };
    for (const Case& c : cases) {
        KES::KS_GROUP_FILTER f;
        f.mode = c.mode;
        f.threshold = c.threshold;
        // The casts print the bytes as numbers; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(f.Passes(c.group), c.passes) << c.mode << " " << int(c.threshold) << " " << int(c.group);
    }
}

TEST_F(SchedulerTest, SendByIdReachesOnlyMatchingObjects) {
    Probe* a = Add("a", 1);
    Probe* b = Add("b", 1);
    Add("c", 1);
    a->id = KES::MakeObjectId("item");
    b->id = KES::MakeObjectId("item");
    b->onMessage = [](Probe&, int) { return 7; };
    // The result is the answer of the last object reached: here b's 7 after a's 0. With id 0 below
    // every object is reached, and c's 0 replaces that 7.
    EXPECT_EQ(manager.Send(KES::MSG_OPEN, 0, 0, 0, nullptr, KES::MakeObjectId("item")), 7);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"msg a", "msg b"}));
    g_Log.clear();
    EXPECT_EQ(manager.Send(KES::MSG_OPEN, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"msg a", "msg b", "msg c"}));
    // An object that was given no id carries the id made from "noid".
    EXPECT_EQ(KES::MakeObjectId("noid"), Probe("x", 0).id);
}

TEST_F(SchedulerTest, SendDeletesNothing) {
    Add("a", 1, KES::RESULT_FINISHED);
    // Even a tick message sent this way has its RESULT_FINISHED ignored; deletion belongs to Tick.
    manager.Send(KES::MSG_TICK, 0, 0, 0, nullptr);
    EXPECT_EQ(manager.objects.size(), 1u);
    EXPECT_EQ(g_Destroyed, 0);
}

TEST_F(SchedulerTest, RemoveTakesOutWithoutDeleting) {
    Probe* a = Add("a", 1);
    Add("b", 1);
    EXPECT_TRUE(manager.Remove(a));
    // A second Remove finds nothing and says so. From the first one on, the caller owns the
    // object.
    EXPECT_FALSE(manager.Remove(a));
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(g_Destroyed, 0);
    delete a;
}

TEST_F(SchedulerTest, ObjectAppendedDuringAPassIsTickedInThatPass) {
    Add("a", 1)->onMessage = [this](Probe&, int) {
        // The size check adds "late" just once. The pass has to notice that the queue grew while
        // it was running.
        if (manager.objects.size() == 1) manager.objects.push_back(new Probe("late", 1));
        return 0;
    };
    manager.Tick();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick a", "tick late"}));
}

TEST_F(SchedulerTest, ObjectRemovedDuringAPassIsNotTickedAndNotDeleted) {
    Probe* victim = nullptr;
    // Captured by reference because victim is filled in after this script is set, though before
    // Tick runs it.
    Add("a", 3)->onMessage = [&](Probe&, int) {
        manager.Remove(victim);
        return 0;
    };
    victim = Add("victim", 2);
    Add("c", 1);
    manager.Tick();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick a", "tick c"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(g_Destroyed, 0);
    delete victim;
}

TEST_F(SchedulerTest, ObjectThatRemovesItselfAndFinishesStaysAlive) {
    Probe* self = Add("self", 2);
    self->onMessage = [this](Probe& me, int) {
        manager.Remove(&me);
        return KES::RESULT_FINISHED;
    };
    Add("b", 1);
    manager.Tick();
    // The object left the queue before it answered RESULT_FINISHED, so it is no longer the
    // manager's to delete.
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    delete self;
}

TEST_F(SchedulerTest, DeleteAllFromInsideAPassDeletesEachObjectOnce) {
    Add("a", 3);
    Add("killer", 2)->onMessage = [this](Probe&, int) {
        manager.DeleteAll();
        return KES::RESULT_FINISHED;  // must not delete it a second time
    };
    Add("c", 1);
    manager.Tick();
    EXPECT_EQ(g_Destroyed, 3);
    EXPECT_TRUE(manager.objects.empty());
    // "c" is destroyed without being ticked, and the object whose message is being handled goes
    // last, once.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick a", "tick killer", "~a", "~c", "~killer"}));
}

TEST_F(SchedulerTest, DeleteAllFromADrawPass) {
    Add("a", 3);
    // "b" is at the back, so it is drawn first and empties the queue while "a" is still waiting
    // for its turn.
    Add("b", 1)->onMessage = [this](Probe&, int) {
        manager.DeleteAll();
        return 0;
    };
    manager.Draw();
    EXPECT_EQ(g_Destroyed, 2);
    EXPECT_TRUE(manager.objects.empty());
}

TEST_F(SchedulerTest, NanOrderKeySortsLast) {
    Add("nan", std::nanf(""));
    Add("1", 1);
    Add("2", 2);
    manager.Tick();
    // Every comparison with NaN is false, which breaks the consistent order a sort relies on, so
    // the key needs a fixed place: the end.
    EXPECT_EQ(Names(), (std::vector<std::string>{"2", "1", "nan"}));
}

TEST_F(SchedulerTest, CopyCopiesFiltersAndPointersOnly) {
    Add("a", 1);
    manager.drawFilter.threshold = 4;
    KC_BASE_MANAGER copy(manager);
    EXPECT_EQ(copy.objects, manager.objects);
    EXPECT_EQ(copy.drawFilter.threshold, 4);
    // Both managers hold the same pointers, so the copy lets go of them and TearDown deletes each
    // object once.
    copy.objects.clear();  // the original owns them
}

TEST(BotQueue, NextObjectStartsInTheTickWhereTheWaitEnds) {
    std::uint32_t color = 0xFF000000;
    std::deque<KES::KC_BASE*> queue;
    queue.push_back(new KES::KC_BOT_SLEEP(nullptr, 0.5f));
    queue.push_back(new KES::KC_BOT_COLOR_KS(&color, 0xFFFFFFFF, 0.0f, 1.0f));
    KES::g_DeltaTime = 0.25f;
    // Two ticks of 0.25 use up the 0.5 wait. The second one also removes the sleep object and
    // starts the next, without losing a tick between them.
    EXPECT_TRUE(KES::TickBotQueue(queue));  // wait 0.25 left
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_TRUE(KES::TickBotQueue(queue));  // wait ends; the fade writes its first colour at once
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front()->name, "bot_color");
    EXPECT_EQ(color, 0xFF000000u);
    EXPECT_TRUE(KES::TickBotQueue(queue));
    // A quarter of the way from 0 to 255 is 63.75, cut to 63 or 0x3F in each colour channel; alpha
    // is FF at both ends.
    EXPECT_EQ(color, 0xFF3F3F3Fu);  // 255 * 0.25 truncated
    KES::DeleteBotQueue(queue);
    EXPECT_TRUE(queue.empty());
    // An empty queue answers false, which tells the caller that nothing is left to run.
    EXPECT_FALSE(KES::TickBotQueue(queue));
}

}  // namespace
