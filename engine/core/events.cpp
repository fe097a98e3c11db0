/*
 * Delivers events to listeners and keeps listeners and dispatchers linked both ways, so that
 * either side may be destroyed first. A dispatcher's deliveries go through Deliver, which raises
 * m_depth; while it is above zero, additions and removals wait in two pending lists and a
 * destroyed listener leaves a null in the main list. When the outermost delivery ends,
 * ApplyPending settles all of this. Queued ids wait for ProcessQueue, which sends them down the
 * same path.
 */
#include "engine/core/events.h"

#include <algorithm>

namespace KES {

namespace {

template <typename T>
bool Contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Erases the first occurrence; true when there was one.
template <typename T>
bool EraseFirst(std::vector<T*>& list, const T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// --- gListener ---

gListener& gListener::operator=(const gListener& other) {
    // Only the handlers change hands: this listener stays on its own dispatchers and joins none of
    // the other's.
    if (this != &other) m_handlers = other.m_handlers;
    return *this;
}

gListener::~gListener() {
    const std::vector<gDispatcher*> dispatchers = m_dispatchers;
    for (gDispatcher* dispatcher : dispatchers) dispatcher->Forget(this);
}

void gListener::Store(int id, boost::any closure) {
    m_handlers.emplace(id, std::move(closure));
}

void gListener::Subscribe(int id, void* object, void (*function)(void*)) {
    Store(id, Closure<void()>(object, function));
}

void gListener::SubscribeText(int id, void* object, void (*function)(void*, std::string)) {
    Store(id, Closure<void(std::string)>(object, function));
}

void gListener::SubscribePropertyChange(int id, void* object,
                                        void (*function)(void*, std::string, const KCProperty&)) {
    Store(id, Closure<void(std::string, const KCProperty&)>(object, function));
}

// --- gDispatcher ---

gDispatcher::~gDispatcher() {
    // A listener destroyed during a delivery leaves a null here until ApplyPending compacts the
    // list.
    for (gListener* listener : m_listeners) {
        if (listener != nullptr) Untrack(listener);
    }
    for (gListener* listener : m_pendingAdditions) Untrack(listener);
}

void gDispatcher::Track(gListener* listener) {
    if (!Contains(listener->m_dispatchers, this)) listener->m_dispatchers.push_back(this);
}

void gDispatcher::Untrack(gListener* listener) {
    EraseFirst(listener->m_dispatchers, this);
}

void gDispatcher::AddListener(gListener* listener) {
    if (listener == nullptr) return;
    if (m_depth > 0) {
        // Adding back a listener whose removal is pending keeps it; asking twice adds it once.
        if (EraseFirst(m_pendingRemovals, listener)) return;
        if (Contains(m_listeners, listener) || Contains(m_pendingAdditions, listener)) return;
        m_pendingAdditions.push_back(listener);
    } else {
        if (Contains(m_listeners, listener)) return;
        m_listeners.push_back(listener);
    }
    // Tracked even while the addition is pending, so that a listener destroyed before the delivery
    // ends can still be taken off m_pendingAdditions by Forget.
    Track(listener);
}

void gDispatcher::RemoveListener(gListener* listener) {
    if (listener == nullptr) return;
    if (m_depth > 0) {
        // A listener added during this delivery never joins: it may be gone before the delivery ends.
        if (EraseFirst(m_pendingAdditions, listener)) {
            Untrack(listener);
            return;
        }
        // The listener keeps its place and can still be called until the outermost delivery ends.
        // The second test stores a repeated request once.
        if (Contains(m_listeners, listener) && !Contains(m_pendingRemovals, listener)) {
            m_pendingRemovals.push_back(listener);
        }
        return;
    }
    if (EraseFirst(m_listeners, listener)) Untrack(listener);
}

void gDispatcher::Forget(gListener* listener) {
    // The pending lists must drop the pointer too, or ApplyPending would put a destroyed listener
    // on the main list.
    EraseFirst(m_pendingAdditions, listener);
    EraseFirst(m_pendingRemovals, listener);
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    if (m_depth > 0) {
        *it = nullptr;  // the running delivery walks this list; compacted when it ends
    } else {
        m_listeners.erase(it);
    }
}

int gDispatcher::FindListener(const gListener* listener) const {
    // During a delivery a pending addition is not found, a pending removal still is, and nulls
    // count as positions, so an index may shift once the list is compacted.
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    return it == m_listeners.end() ? -1 : static_cast<int>(it - m_listeners.begin());
}

void gDispatcher::ApplyPending() {
    if (m_depth > 0) return;
    // The order of the two loops does not matter: adding cancels a pending removal and removing
    // cancels a pending addition, so no listener is on both lists.
    for (gListener* listener : m_pendingAdditions) m_listeners.push_back(listener);
    m_pendingAdditions.clear();
    for (gListener* listener : m_pendingRemovals) {
        if (EraseFirst(m_listeners, listener)) Untrack(listener);
    }
    m_pendingRemovals.clear();
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

void gDispatcher::Post(int id, bool queued) {
    if (queued) {
        m_queue.push_back(id);
        return;
    }
    DeliverId(id);
}

void gDispatcher::DeliverId(int id) {
    Deliver([id](gListener& listener) { listener.Call(id); });
}

void gDispatcher::ProcessQueue() {
    // A pass started from a handler of the running pass would deliver its ids again; the running
    // pass reaches every id queued meanwhile.
    if (m_queue.empty() || m_processingQueue) return;

    // Ends the pass also when a handler throws: the ids delivered so far leave the queue.
    struct PassEnd {
        gDispatcher& dispatcher;
        // Raised before the id is delivered, so an id whose handler throws is dropped as well:
        // with three ids queued and a throw on the second, one remains.
        std::size_t delivered = 0;
        ~PassEnd() {
            dispatcher.m_queue.erase(dispatcher.m_queue.begin(),
                                     dispatcher.m_queue.begin() + static_cast<std::ptrdiff_t>(delivered));
            dispatcher.m_processingQueue = false;
        }
    } passEnd{*this};

    m_processingQueue = true;
    // Holds the depth above zero between ids, so listener changes wait for the whole pass. Being
    // declared after passEnd it is destroyed first: the changes are applied while
    // m_processingQueue is still set.
    DeliveryScope scope(*this);
    while (passEnd.delivered < m_queue.size()) DeliverId(m_queue[passEnd.delivered++]);
}

void gDispatcher::BroadcastText(int id, const std::string& text) {
    Deliver([&](gListener& listener) { listener.CallText(id, text); });
}

void gDispatcher::BroadcastPropertyChange(const std::string& key, const KCProperty& property) {
    Deliver([&](gListener& listener) { listener.CallPropertyChange(key, property); });
}

}  // namespace KES
