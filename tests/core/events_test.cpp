/*
 * Exercises gDispatcher and gListener: events posted at once or queued for ProcessQueue, and typed
 * broadcasts that carry data. Listeners append to a shared log, so who was called, and in which
 * order, is compared as a list of strings. Many tests let a handler add, remove or destroy
 * listeners, or start another delivery, while one is running. The rule they check is that
 * additions and removals wait until the outermost delivery ends, while a destroyed listener is
 * dropped immediately.
 */
#include "engine/core/events.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using KES::gDispatcher;
using KES::gListener;
using Log = std::vector<std::string>;

// A listener that logs "<name><id>" for each plain id it listens to, then runs that id's action.
struct Probe : gListener {
    std::string name;
    Log* log;
    // Filled in by the tests after construction; an id without an action is only logged.
    std::map<int, std::function<void()>> actions;

    Probe(std::string probeName, Log* probeLog) : name(std::move(probeName)), log(probeLog) {}

    template <int Id>
    void Listen() {
        // A handler is not told which id it was called for, so each id gets its own instance of
        // Handle with the number built in.
        Subscribe(Id, this, &Probe::Handle<Id>);
    }

    template <int Id>
    static void Handle(void* self) {
        // self is the object passed to Subscribe, which need not be the listener that holds the
        // subscription.
        auto* probe = static_cast<Probe*>(self);
        // Logged before the action runs, so entries from deliveries nested in the action come
        // after this one.
        probe->log->push_back(probe->name + std::to_string(Id));
        const auto it = probe->actions.find(Id);
        if (it == probe->actions.end()) return;
        // A copy: the action may destroy this probe.
        const std::function<void()> action = it->second;
        // Must stay the last statement, since the probe may no longer exist when the action
        // returns.
        action();
    }
};

class Dispatcher : public ::testing::Test {
protected:
    Log log;
    gDispatcher dispatcher;

    // Probes listening to ids 1, 2, 7 and 8, added to the dispatcher in order.
    std::unique_ptr<Probe> MakeProbe(const std::string& name, bool add = true) {
        // The test owns the probe and the dispatcher only points to it. Probes are locals of the
        // test body, so they are destroyed before the fixture's dispatcher and log.
        auto probe = std::make_unique<Probe>(name, &log);
        probe->Listen<1>();
        probe->Listen<2>();
        probe->Listen<7>();
        probe->Listen<8>();
        // Without this step the probe has its subscriptions but hears nothing, which suits tests
        // that add it from a handler.
        if (add) dispatcher.AddListener(probe.get());
        return probe;
    }

    Log Take() { return std::exchange(log, {}); }
};

// --- closures and listeners ---

TEST(Closure, CallsTheFunctionWithTheObjectFirst) {
    int target = 0;
    Closure<void(int)> add(&target, [](void* object, int amount) { *static_cast<int*>(object) += amount; });
    add(3);
    add(4);
    EXPECT_EQ(target, 7);

    Closure<bool(int)> empty;
    EXPECT_FALSE(empty(1));  // no function: nothing, default result
    Closure<void()> none;
    none();
}

TEST(Listener, FirstRegistrationOfAnIdWins) {
    Log log;
    Probe first("A", &log), second("B", &log);
    gListener listener;
    listener.Subscribe(7, &first, &Probe::Handle<7>);
    // The second registration is ignored; it neither replaces the first nor joins it, so the log
    // holds "A7" once and no "B7".
    listener.Subscribe(7, &second, &Probe::Handle<7>);
    EXPECT_TRUE(listener.FindHandler(7));
    EXPECT_FALSE(listener.FindHandler(8));
    listener.Call(7);
    // Calling an id without a handler does nothing.
    listener.Call(8);
    EXPECT_EQ(log, (Log{"A7"}));
}

// --- delivery order ---

TEST_F(Dispatcher, QueuedIdsArriveAtProcessingInPostingOrder) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    dispatcher.Post(7, true);
    // true queues the id and false delivers it before Post returns, so this 8 overtakes the 7
    // queued ahead of it.
    dispatcher.Post(8, false);
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    EXPECT_EQ(Take(), (Log{"A8", "B8"}));
    dispatcher.ProcessQueue();
    // The two queued 7s are not merged, and each id reaches all listeners before the next one
    // starts.
    EXPECT_EQ(Take(), (Log{"A7", "B7", "A7", "B7", "A8", "B8"}));
    dispatcher.ProcessQueue();
    EXPECT_TRUE(Take().empty());
    dispatcher.Post(99, false);  // nobody handles it
    EXPECT_TRUE(Take().empty());
}

TEST_F(Dispatcher, IdQueuedDuringProcessingIsDeliveredInThatPass) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    // The 8 goes to the end of the queue, so B still gets 7 first. The pass runs until the queue
    // is empty, including ids added on the way.
    a->actions[7] = [&] { dispatcher.Post(8, true); };
    dispatcher.Post(7, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "B7", "A8", "B8"}));
    dispatcher.ProcessQueue();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Dispatcher, ProcessingStartedFromAHandlerDeliversNothingTwice) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    // The inner call has to leave the queue to the outer one. If it delivered the waiting 8
    // itself, the log would read A7, A8, B8, B7.
    a->actions[7] = [&] { dispatcher.ProcessQueue(); };
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "B7", "A8", "B8"}));
}

// --- joining and leaving during a delivery ---

TEST_F(Dispatcher, ListenerRemovingItselfGetsTheRestOfThePassOnly) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    // The removal waits for the end of the whole pass, not just of this event, so A still receives
    // the queued 8.
    a->actions[7] = [&] { dispatcher.RemoveListener(a.get()); };
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "B7", "A8", "B8"}));
    EXPECT_EQ(dispatcher.FindListener(a.get()), -1);
    dispatcher.Post(8, false);
    EXPECT_EQ(Take(), (Log{"B8"}));
}

TEST_F(Dispatcher, ListenerAddedInAHandlerGetsOnlyLaterEvents) {
    auto a = MakeProbe("A");
    auto c = MakeProbe("C", false);
    // C misses even the 8, which is delivered after this request, because both ids belong to one
    // pass. It joins at index 1 when the pass ends.
    a->actions[7] = [&] { dispatcher.AddListener(c.get()); };
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "A8"}));
    EXPECT_EQ(dispatcher.FindListener(c.get()), 1);
    dispatcher.Post(7, false);
    EXPECT_EQ(Take(), (Log{"A7", "C7"}));
}

TEST_F(Dispatcher, AddingAndRemovingOutsideADelivery) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C", false);
    // Neither request may change the list: removing a stranger must not disturb the others, and
    // adding A again must not make it hear events twice.
    dispatcher.RemoveListener(c.get());  // not on the list
    dispatcher.AddListener(a.get());     // already on it
    EXPECT_EQ(dispatcher.FindListener(a.get()), 0);
    EXPECT_EQ(dispatcher.FindListener(b.get()), 1);
    EXPECT_EQ(dispatcher.FindListener(c.get()), -1);
    dispatcher.Post(7, false);
    EXPECT_EQ(Take(), (Log{"A7", "B7"}));
}

// Requests made in a handler of the first listener, then one later event.
struct PendingCase {
    const char* what;
    // b is on the dispatcher's list and c is not, so each request can be either a real change or a
    // redundant one.
    std::function<void(gDispatcher&, Probe& b, Probe& c)> requests;
    // The log expected from an 8 posted after the requests have been applied.
    Log later;
};

// GoogleTest finds this by its name and argument type and uses it to show a readable case in
// failure messages.
void PrintTo(const PendingCase& c, std::ostream* os) {
    *os << c.what;
}

class DispatcherPending : public Dispatcher, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(DispatcherPending, LastRequestWinsAndNobodyIsListedTwice) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C", false);
    // Making the requests inside a handler is what leaves them pending; outside a delivery they
    // would apply at once.
    a->actions[7] = [&] { GetParam().requests(dispatcher, *b, *c); };
    dispatcher.Post(7, false);
    a->actions.clear();
    // The first delivery only serves to make and apply the requests, so its log is thrown away.
    Take();
    dispatcher.Post(8, false);
    EXPECT_EQ(Take(), GetParam().later) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Requests, DispatcherPending,
                         ::testing::Values(PendingCase{"added then removed: never joins",
                                                       [](gDispatcher& d, Probe&, Probe& c) {
                                                           d.AddListener(&c);
                                                           d.RemoveListener(&c);
                                                       },
                                                       {"A8", "B8"}},
                                           PendingCase{"added twice: joins once",
                                                       [](gDispatcher& d, Probe&, Probe& c) {
                                                           d.AddListener(&c);
                                                           d.AddListener(&c);
                                                       },
                                                       {"A8", "B8", "C8"}},
                                           PendingCase{"removed then added back: stays",
                                                       [](gDispatcher& d, Probe& b, Probe&) {
                                                           d.RemoveListener(&b);
                                                           d.AddListener(&b);
                                                       },
                                                       {"A8", "B8"}},
                                           PendingCase{"removed twice: leaves once",
                                                       [](gDispatcher& d, Probe& b, Probe&) {
                                                           d.RemoveListener(&b);
                                                           d.RemoveListener(&b);
                                                       },
                                                       {"A8"}},
                                           PendingCase{"applying from a handler waits for the delivery's end",
                                                       [](gDispatcher& d, Probe& b, Probe& c) {
                                                           d.RemoveListener(&b);
                                                           d.AddListener(&c);
                                                           // Applying here would change the list while it is
                                                           // being walked, so the call has no effect until the
                                                           // delivery is over.
                                                           d.ApplyPending();
                                                       },
                                                       {"A8", "C8"}}));

TEST_F(Dispatcher, NestedDeliveryKeepsChangesPendingUntilTheOutermostEnds) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C");
    auto d = MakeProbe("D", false);
    a->actions[1] = [&] { dispatcher.Post(2, false); };
    b->actions[2] = [&] {
        // Applied at the end of the inner delivery, this would move B from index 1 to 0 while the
        // outer one is still at A, and the step to index 1 would skip B.
        dispatcher.RemoveListener(a.get());
        dispatcher.AddListener(d.get());
    };
    dispatcher.Post(1, false);
    // The inner delivery of 2 runs inside A's handler of 1; B and C still get 1 afterwards.
    EXPECT_EQ(Take(), (Log{"A1", "A2", "B2", "C2", "B1", "C1"}));
    EXPECT_EQ(dispatcher.FindListener(a.get()), -1);
    // A, B, C without A and with D at the end gives B, C, D, so D is at index 2.
    EXPECT_EQ(dispatcher.FindListener(d.get()), 2);
}

TEST_F(Dispatcher, NestedDeliveryInsideQueueProcessing) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C", false);
    a->actions[7] = [&] { dispatcher.Post(1, false); };
    // These requests come from a delivery inside a handler inside a queue pass. The pass is the
    // outermost of the three, so B still gets both the rest of 7 and the queued 8.
    b->actions[1] = [&] {
        dispatcher.RemoveListener(b.get());
        dispatcher.AddListener(c.get());
    };
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "A1", "B1", "B7", "A8", "B8"}));
    dispatcher.Post(8, false);
    // Once the pass is over, C has taken B's place.
    EXPECT_EQ(Take(), (Log{"A8", "C8"}));
}

// --- listeners destroyed during a delivery ---

TEST_F(Dispatcher, ListenersDestroyedByAHandlerAreNotCalled) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C");
    auto d = MakeProbe("D");
    // One handler destroys a listener on each side of its own position. C must not be called
    // through a dangling pointer, and D must be neither skipped nor called twice as the list loses
    // entries.
    b->actions[7] = [&] {
        a.reset();  // already called
        c.reset();  // not yet called
    };
    dispatcher.Post(7, false);
    EXPECT_EQ(Take(), (Log{"A7", "B7", "D7"}));
    // The gaps are closed once the delivery is over: B moves from 1 to 0 and D from 3 to 1.
    EXPECT_EQ(dispatcher.FindListener(b.get()), 0);
    EXPECT_EQ(dispatcher.FindListener(d.get()), 1);
}

TEST_F(Dispatcher, ListenerDestroyingItselfInItsHandler) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    a->actions[7] = [&] {
        // Removal alone would still let A hear the queued 8. Destroying it as well ends that at
        // once, so only B gets the 8.
        dispatcher.RemoveListener(a.get());
        a.reset();
    };
    dispatcher.Post(7, true);
    dispatcher.Post(8, true);
    dispatcher.ProcessQueue();
    EXPECT_EQ(Take(), (Log{"A7", "B7", "B8"}));
    dispatcher.Post(8, false);
    EXPECT_EQ(Take(), (Log{"B8"}));
}

TEST_F(Dispatcher, ListenerDestroyedWhilePendingIsForgotten) {
    auto a = MakeProbe("A");
    auto b = MakeProbe("B");
    auto c = MakeProbe("C", false);
    a->actions[7] = [&] {
        // One request of each kind is left pending, then both listeners are destroyed. The
        // requests have to vanish with them, or applying them would use freed objects.
        dispatcher.RemoveListener(b.get());
        dispatcher.AddListener(c.get());
        b.reset();
        c.reset();
    };
    dispatcher.Post(7, false);
    a->actions.clear();
    // A new listener may take a freed address; it must not inherit a pending request.
    auto e = MakeProbe("E");
    dispatcher.Post(8, false);
    // B is missing even for 7, because it was destroyed before its turn came.
    EXPECT_EQ(Take(), (Log{"A7", "A8", "E8"}));
}

TEST_F(Dispatcher, ListenerAndDispatcherMayDieInEitherOrder) {
    auto a = MakeProbe("A");
    // The copy takes the subscriptions but not the place on the dispatcher, so the Post below logs
    // A7 once. Its handlers still point to A, which is why calling the copy logs A7 too.
    auto copy = std::make_unique<gListener>(*a);  // handlers only, on no dispatcher
    dispatcher.Post(7, false);
    EXPECT_EQ(Take(), (Log{"A7"}));
    copy->Call(7);
    EXPECT_EQ(Take(), (Log{"A7"}));

    auto other = std::make_unique<gDispatcher>();
    // A is now on two dispatchers at once.
    other->AddListener(a.get());
    other->AddListener(copy.get());
    // This dispatcher dies with both listeners still on it. They must forget it, or their own
    // destruction would reach into freed memory.
    other.reset();
    copy.reset();
    a.reset();
    auto b = MakeProbe("B");
    // Index 0 shows that A also left the dispatcher that is still alive.
    EXPECT_EQ(dispatcher.FindListener(b.get()), 0);
}

// --- wrong signatures ---

TEST_F(Dispatcher, WrongSignatureThrowsAndLeavesTheDispatcherUsable) {
    auto a = MakeProbe("A");
    auto c = MakeProbe("C", false);
    a->Listen<EV_PLAYER_PROPERTY_CHANGED>();
    a->actions[EV_PLAYER_PROPERTY_CHANGED] = [&] { dispatcher.AddListener(c.get()); };
    Probe wrong("W", &log);
    // This handler takes a key and a property, while Post calls handlers that take no data. The
    // stored type does not match the one asked for, so the cast throws.
    wrong.SubscribePropertyChange(EV_PLAYER_PROPERTY_CHANGED, &wrong,
                                  [](void*, std::string, const KCProperty&) {});
    dispatcher.AddListener(&wrong);

    EXPECT_THROW(dispatcher.Post(EV_PLAYER_PROPERTY_CHANGED, false), boost::bad_any_cast);
    // The order is A, wrong, C. A's handler ran before the exception and asked for C to be added.
    EXPECT_EQ(dispatcher.FindListener(c.get()), 2);  // the pending addition was applied
    dispatcher.RemoveListener(c.get());
    // A removal that takes effect immediately proves that the exception did not leave the
    // dispatcher in its delivering state.
    EXPECT_EQ(dispatcher.FindListener(c.get()), -1);  // and the dispatcher is no longer delivering

    dispatcher.RemoveListener(a.get());
    Take();
    // A is off the list at this point, but that does not matter: a queued id goes to the listeners
    // present when it is processed.
    dispatcher.Post(EV_PLAYER_PROPERTY_CHANGED, true);
    dispatcher.Post(7, true);
    // Adding A again puts it behind the wrong listener, so the exception comes before A is reached
    // and the property event leaves no entry in the log.
    dispatcher.AddListener(a.get());
    EXPECT_THROW(dispatcher.ProcessQueue(), boost::bad_any_cast);
    dispatcher.ProcessQueue();  // the failed id is gone, the rest is still queued
    EXPECT_EQ(Take(), (Log{"A7"}));
}

// --- typed deliveries ---

struct Cell {
    int column;
};
// An unscoped enum converts to its number in std::to_string, so kCross shows up as 101 in the log.
enum Tool { kSquare = 100, kCross = 101 };
struct Trophy {
    std::string name;
};

struct TypedProbe : gListener {
    Log* log;
    // Each call pairs an id with the kind of data it carries. A broadcast has to use the same kind
    // as the subscription for its id.
    explicit TypedProbe(Log* typedLog) : log(typedLog) {
        SubscribeElement(EV_CELL_OPENED_RIGHT, this, &OnCell);
        SubscribeElementList(EV_OPEN_ALL_RIGHT, this, &OnCells);
        SubscribeElementType(EV_SELECTION_STARTED, this, &OnCellTool);
        SubscribeText(EV_ITEM_BOUGHT, this, &OnText);
        SubscribePropertyChange(EV_PLAYER_PROPERTY_CHANGED, this, &OnProperty);
        SubscribeTrophy(EV_TROPHY_UPDATED, this, &OnTrophy);
    }
    // Handlers are static and get their object as void*. The cast is valid because the constructor
    // passed this as a TypedProbe pointer.
    static TypedProbe& Self(void* self) { return *static_cast<TypedProbe*>(self); }
    static void OnCell(void* self, Cell* cell) {
        Self(self).log->push_back("cell " + std::to_string(cell->column));
    }
    static void OnCells(void* self, const std::vector<Cell*>* cells) {
        Self(self).log->push_back("cells " + std::to_string(cells->size()));
    }
    static void OnCellTool(void* self, Cell* cell, Tool tool) {
        Self(self).log->push_back("cell " + std::to_string(cell->column) + " tool " + std::to_string(tool));
    }
    static void OnText(void* self, std::string text) {
        Self(self).log->push_back("text " + text);
        text = "changed";  // a copy: the next listener still gets the original
    }
    static void OnProperty(void* self, std::string key, const KCProperty& property) {
        Self(self).log->push_back(key + "=" + std::to_string(property.GetInt()));
    }
    static void OnTrophy(void* self, Trophy* trophy) { Self(self).log->push_back("trophy " + trophy->name); }
};

TEST_F(Dispatcher, TypedDeliveriesReachTheHandlersOfTheirIdsAtOnce) {
    TypedProbe first(&log), second(&log);
    // First on the list, so each broadcast has to pass over a listener without a handler and go on
    // to the next.
    auto plain = MakeProbe("P");  // handles none of these ids
    dispatcher.AddListener(&first);
    dispatcher.AddListener(&second);

    Cell cell{3};
    // The same cell twice: the list is handed over as it is, so the handler counts 2.
    std::vector<Cell*> cells{&cell, &cell};
    Trophy trophy{"first_win"};
    KCPropertyMap stats;
    stats.SetInt("money", 250);

    // Broadcasts are not queued. Both listeners have been called when each one returns, so every
    // handled event adds two entries without ProcessQueue.
    dispatcher.BroadcastElement(EV_CELL_OPENED_RIGHT, &cell);
    dispatcher.BroadcastElement(EV_CELL_OPENED_WRONG, &cell);  // nobody registered 19
    dispatcher.BroadcastElementList(EV_OPEN_ALL_RIGHT, &cells);
    dispatcher.BroadcastElementType(EV_SELECTION_STARTED, &cell, kCross);
    dispatcher.BroadcastText(EV_ITEM_BOUGHT, "hint");
    // No id is passed here or for the trophy: these two broadcasts reach the handlers of
    // EV_PLAYER_PROPERTY_CHANGED and EV_TROPHY_UPDATED by themselves.
    dispatcher.BroadcastPropertyChange("money", stats.GetConst("money"));
    dispatcher.BroadcastTrophy(&trophy);
    EXPECT_EQ(Take(), (Log{"cell 3", "cell 3", "cells 2", "cells 2", "cell 3 tool 101", "cell 3 tool 101",
                           "text hint", "text hint", "money=250", "money=250", "trophy first_win",
                           "trophy first_win"}));
}

}  // namespace
