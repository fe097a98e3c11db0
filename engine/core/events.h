#pragma once
// Events between game objects: closures, the event ids, listeners holding one closure per id, and
// the dispatcher that delivers ids at once or queued until the next frame.
//
// The board's cell, its tool and the trophy are types of the game layers; the typed subscriptions
// and deliveries are templates over them, and the closure's signature stored under an id must match
// the one the delivery uses (a mismatch throws boost::bad_any_cast).
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "engine/core/property_map.h"

// An object and a function that receives it first, then the call's arguments. Calling a closure
// without a function does nothing (and gives a default result).
template <typename Signature>
struct Closure;

template <typename Result, typename... Args>
struct Closure<Result(Args...)> {
    using Function = Result (*)(void* object, Args... args);

    void* object = nullptr;
    Function function = nullptr;

    Closure() = default;
    Closure(void* object, Function function) : object(object), function(function) {}

    Result operator()(Args... args) const {
        if (function == nullptr) return Result();
        return function(object, std::forward<Args>(args)...);
    }
};

// Event ids. Each id has one argument kind, so one closure signature:
//   none                      Subscribe / Call / gDispatcher::Post
//   cell                      SubscribeElement / CallElement / BroadcastElement
//   cell list                 SubscribeElementList / CallElementList / BroadcastElementList
//   cell and tool             SubscribeElementType / CallElementType / BroadcastElementType
//   text                      SubscribeText / CallText / BroadcastText
//   (key, property)           SubscribePropertyChange / CallPropertyChange / BroadcastPropertyChange
//   trophy                    SubscribeTrophy / CallTrophy / BroadcastTrophy
enum GEEvent : int {
    EV_TROPHY_UPDATED = -1,  // trophy
    EV_SOUNDS_VOLUME_CHANGED = 0,
    EV_MUSIC_VOLUME_CHANGED = 1,
    EV_FULLSCREEN_CHANGED = 2,
    EV_CURSOR_CHANGED = 3,
    EV_LEVEL_STARTED = 4,
    EV_LEVEL_FINISHED = 5,
    EV_LEVEL_COMPLETED = 6,
    EV_GAMEPLAY_PAUSED = 7,   // queued
    EV_GAMEPLAY_RESUMED = 8,  // queued
    EV_CURSOR_ENTERED_BOARD = 9,
    EV_CURSOR_LEFT_BOARD = 10,
    EV_ITEM_BOUGHT = 11,         // text: item name
    EV_SELECTION_STARTING = 12,  // cell, tool
    EV_SELECTION_STARTED = 13,   // cell, tool
    EV_SELECTION_CHANGING = 14,  // cell, tool
    EV_SELECTION_CHANGED = 15,   // cell, tool
    EV_SELECTION_RESETTING = 16,
    EV_SELECTION_RESET = 17,
    EV_CELL_OPENED_RIGHT = 18,  // cell
    EV_CELL_OPENED_WRONG = 19,  // cell
    EV_OPEN_ALL_RIGHT = 20,     // cell list
    EV_OPEN_SOME_WRONG = 21,    // cell list
    EV_OPEN_UNDONE = 22,        // cell list
    EV_HINT_STARTED = 23,
    EV_HINT_USED = 24,  // queued
    EV_SHOP_OPENING = 25,
    EV_SHOP_SHOWN = 26,               // queued
    EV_SHOP_CLOSED = 27,              // queued
    EV_PLAYER_PROPERTY_CHANGED = 28,  // key, property
};

namespace KES {

class gDispatcher;

// Receives events: one closure per id, the first registration of an id wins. A listener that is
// destroyed leaves every dispatcher it is on, also in the middle of a delivery.
class gListener {
public:
    gListener() = default;
    // Copies the handlers; the copy is on no dispatcher.
    gListener(const gListener& other) : m_handlers(other.m_handlers) {}
    gListener& operator=(const gListener& other);
    ~gListener();

    void Subscribe(int id, void* object, void (*function)(void*));
    template <typename Cell>
    void SubscribeElement(int id, void* object, void (*function)(void*, Cell*)) {
        Store(id, Closure<void(Cell*)>(object, function));
    }
    template <typename Cell>
    void SubscribeElementList(int id, void* object, void (*function)(void*, const std::vector<Cell*>*)) {
        Store(id, Closure<void(const std::vector<Cell*>*)>(object, function));
    }
    template <typename Cell, typename Tool>
    void SubscribeElementType(int id, void* object, void (*function)(void*, Cell*, Tool)) {
        Store(id, Closure<void(Cell*, Tool)>(object, function));
    }
    void SubscribeText(int id, void* object, void (*function)(void*, std::string));
    void SubscribePropertyChange(int id, void* object,
                                 void (*function)(void*, std::string, const KCProperty&));
    template <typename Trophy>
    void SubscribeTrophy(int id, void* object, void (*function)(void*, Trophy*)) {
        Store(id, Closure<void(Trophy*)>(object, function));
    }

    bool FindHandler(int id) const { return m_handlers.count(id) != 0; }

    void Call(int id) { Invoke<void()>(id); }
    template <typename Cell>
    void CallElement(int id, Cell* cell) {
        Invoke<void(Cell*)>(id, cell);
    }
    template <typename Cell>
    void CallElementList(int id, const std::vector<Cell*>* cells) {
        Invoke<void(const std::vector<Cell*>*)>(id, cells);
    }
    template <typename Cell, typename Tool>
    void CallElementType(int id, Cell* cell, Tool tool) {
        Invoke<void(Cell*, Tool)>(id, cell, tool);
    }
    void CallText(int id, const std::string& text) { Invoke<void(std::string)>(id, text); }
    void CallPropertyChange(const std::string& key, const KCProperty& property) {
        Invoke<void(std::string, const KCProperty&)>(EV_PLAYER_PROPERTY_CHANGED, key, property);
    }
    template <typename Trophy>
    void CallTrophy(Trophy* trophy) {
        Invoke<void(Trophy*)>(EV_TROPHY_UPDATED, trophy);
    }

private:
    friend class gDispatcher;

    void Store(int id, boost::any closure);

    template <typename Signature, typename... Args>
    void Invoke(int id, Args&&... args) {
        const auto it = m_handlers.find(id);
        if (it == m_handlers.end()) return;
        // A copy: the handler may destroy this listener while it runs.
        const Closure<Signature> closure = boost::any_cast<Closure<Signature>>(it->second);
        closure(std::forward<Args>(args)...);
    }

    std::map<int, boost::any> m_handlers;
    std::vector<gDispatcher*> m_dispatchers;  // the dispatchers this listener is on
};

// Delivers event ids to its listeners (not owned), in the order they were added. Listeners added
// or removed while a delivery runs, however deeply nested, join or leave when the outermost
// delivery has ended.
class gDispatcher {
public:
    gDispatcher() = default;
    ~gDispatcher();

    gDispatcher(const gDispatcher&) = delete;
    gDispatcher& operator=(const gDispatcher&) = delete;

    void AddListener(gListener* listener);
    void RemoveListener(gListener* listener);
    // The listener's position on the list, -1 when it is not on it.
    int FindListener(const gListener* listener) const;

    // Queued: delivered by the next ProcessQueue. Otherwise delivered at once.
    void Post(int id, bool queued);
    // Delivers the queued ids in posting order, also those queued by handlers during this pass.
    void ProcessQueue();
    // Applies the additions and removals asked for during a delivery; nothing while one runs.
    void ApplyPending();

    // Typed deliveries, always at once.
    template <typename Cell>
    void BroadcastElement(int id, Cell* cell) {
        Deliver([&](gListener& listener) { listener.CallElement(id, cell); });
    }
    template <typename Cell>
    void BroadcastElementList(int id, const std::vector<Cell*>* cells) {
        Deliver([&](gListener& listener) { listener.CallElementList(id, cells); });
    }
    template <typename Cell, typename Tool>
    void BroadcastElementType(int id, Cell* cell, Tool tool) {
        Deliver([&](gListener& listener) { listener.CallElementType(id, cell, tool); });
    }
    void BroadcastText(int id, const std::string& text);
    void BroadcastPropertyChange(const std::string& key, const KCProperty& property);
    template <typename Trophy>
    void BroadcastTrophy(Trophy* trophy) {
        Deliver([&](gListener& listener) { listener.CallTrophy(trophy); });
    }

private:
    friend class gListener;

    // Counts nested deliveries; the outermost one applies the pending changes when it ends, also
    // when a handler throws.
    class DeliveryScope {
    public:
        explicit DeliveryScope(gDispatcher& dispatcher) : m_dispatcher(dispatcher) { ++m_dispatcher.m_depth; }
        ~DeliveryScope() {
            if (--m_dispatcher.m_depth == 0) m_dispatcher.ApplyPending();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        gDispatcher& m_dispatcher;
    };

    template <typename Call>
    void Deliver(Call&& call) {
        DeliveryScope scope(*this);
        // The list neither grows nor shrinks during a delivery; a destroyed listener leaves a null.
        for (std::size_t i = 0; i < m_listeners.size(); ++i) {
            if (gListener* listener = m_listeners[i]) call(*listener);
        }
    }

    void DeliverId(int id);
    void Track(gListener* listener);
    void Untrack(gListener* listener);
    // The listener is being destroyed: it must never be called again.
    void Forget(gListener* listener);

    std::vector<int> m_queue;
    std::vector<gListener*> m_listeners;
    int m_depth = 0;  // nesting depth of the deliveries running now
    bool m_processingQueue = false;
    std::vector<gListener*> m_pendingAdditions;
    std::vector<gListener*> m_pendingRemovals;
};

}  // namespace KES
