/*
 * Walks a queue of object pointers front to back to tick them and back to front to draw them,
 * deleting those whose tick reports the end. Each message goes through Deliver, which notes the
 * object as busy so that DeleteAll, called from inside a handler, can put off deleting it. Slots
 * emptied during a pass become null and are swept by EndPass when the outermost pass closes, so
 * slot numbers stay valid in nested passes. Two free functions at the end run and clear a plain
 * queue whose front object alone is active.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KES {

KC_BASE::~KC_BASE() = default;

bool KS_GROUP_FILTER::Passes(std::uint8_t group) const {
    switch (mode) {
        case AT_MOST:
            return group <= threshold;
        case EQUAL:
            return group == threshold;
        case AT_LEAST:
            return group >= threshold;
        case NOT_EQUAL:
            return group != threshold;
        default:
            return true;
    }
}

namespace {

// A NaN key would break the sort's ordering; it sorts after every number.
float SortKey(const KC_BASE* object) {
    const float key = object->orderKey;
    return std::isnan(key) ? -std::numeric_limits<float>::infinity() : key;
}

}  // namespace

KC_BASE_MANAGER::KC_BASE_MANAGER(const KC_BASE_MANAGER& other)
    : tickFilter(other.tickFilter), drawFilter(other.drawFilter), objects(other.objects) {
    // The source may be in the middle of a pass and hold null slots. This copy starts with no
    // holes recorded, so nothing would sweep them later.
    std::erase(objects, nullptr);
}

KC_BASE_MANAGER& KC_BASE_MANAGER::operator=(const KC_BASE_MANAGER& other) {
    if (this == &other) return *this;
    tickFilter = other.tickFilter;
    drawFilter = other.drawFilter;
    objects = other.objects;
    std::erase(objects, nullptr);
    m_holes = false;
    return *this;
}

KC_BASE_MANAGER::~KC_BASE_MANAGER() = default;

bool KC_BASE_MANAGER::IsBefore(const KC_BASE* a, const KC_BASE* b) {
    // Equal keys come before each other in neither direction, so the stable sort keeps their queue
    // order.
    return a && b && SortKey(a) > SortKey(b);
}

bool KC_BASE_MANAGER::Empty() const {
    return std::all_of(objects.begin(), objects.end(), [](const KC_BASE* o) { return o == nullptr; });
}

void KC_BASE_MANAGER::Vacate(std::size_t slot) {
    // Erasing here would shift later objects under the index of a running pass, which would then
    // skip one.
    objects[slot] = nullptr;
    m_holes = true;
}

bool KC_BASE_MANAGER::Deliver(std::size_t slot, int code, float a, float b, float c, void* data,
                              int& result) {
    KC_BASE* object = objects[slot];
    current = object;
    // Works as a stack: a handler that sends through the manager again can put the same object on
    // it twice.
    m_inCall.push_back(object);
    result = object->HandleMessage(code, a, b, c, data);
    m_inCall.pop_back();
    current = nullptr;
    auto doomed = std::find(m_deleteAfterCall.begin(), m_deleteAfterCall.end(), object);
    if (doomed != m_deleteAfterCall.end()) {
        // Still inside an outer call of the same object: that call deletes it when it returns.
        if (std::find(m_inCall.begin(), m_inCall.end(), object) == m_inCall.end()) {
            // Taken off the list before the delete, so a later object allocated at the same
            // address is not mistaken for a doomed one.
            m_deleteAfterCall.erase(doomed);
            delete object;
        }
        // The pointer may be dead by now; callers that get false must not touch the object.
        return false;
    }
    // Appending never moves a slot, and leaving the queue during a pass leaves a null slot.
    return slot < objects.size() && objects[slot] == object;
}

void KC_BASE_MANAGER::EndPass() {
    // Only the outermost pass sweeps, because outer loops still index into the queue.
    if (--m_passDepth > 0) return;
    if (m_holes) {
        std::erase(objects, nullptr);
        m_holes = false;
    }
}

void KC_BASE_MANAGER::Tick() {
    if (objects.empty() || paused) return;
    drawPass = false;
    ++m_passDepth;
    bool stopped = false;
    bool havePrevious = false;
    float previousKey = 0.0f;
    // The size is read again on every step, which is how objects appended by a handler get their
    // tick in this same pass.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        KC_BASE* object = objects[i];
        if (!object) continue;
        const float key = SortKey(object);
        // Keys 5, 3, 4 set the flag at the 4. Filtered objects are compared too, since the check
        // comes before the filter.
        if (havePrevious && key > previousKey) inversion = true;
        havePrevious = true;
        previousKey = key;
        if (!tickFilter.Passes(object->tickGroup)) continue;
        int result = 0;
        if (!Deliver(i, MSG_TICK, 0.0f, 0.0f, 0.0f, nullptr, result)) continue;
        if (result == RESULT_FINISHED) {
            // The slot is emptied first, so nothing run by the destructor can find the dying
            // object in the queue.
            Vacate(i);
            delete object;
        } else if (result == RESULT_STOP) {
            stopped = true;
            break;
        }
    }
    EndPass();
    // A stopped or nested pass leaves the flag set, and a later full tick at the outermost level
    // sorts.
    if (!stopped && inversion && m_passDepth == 0) {
        std::stable_sort(objects.begin(), objects.end(), IsBefore);
        inversion = false;
    }
}

void KC_BASE_MANAGER::Draw() {
    // Running backwards draws the lowest keys first, so in a sorted queue higher keys land on top.
    // A finished result does not delete anything here.
    drawPass = true;
    ++m_passDepth;
    // Objects appended while drawing wait for the next pass.
    for (std::size_t i = objects.size(); i-- > 0;) {
        if (i >= objects.size()) continue;
        KC_BASE* object = objects[i];
        if (!object || !drawFilter.Passes(object->drawGroup)) continue;
        int result = 0;
        if (!Deliver(i, MSG_DRAW, 0.0f, 0.0f, 0.0f, nullptr, result)) continue;
        if (result == RESULT_STOP) break;
    }
    EndPass();
}

int KC_BASE_MANAGER::Send(int code, float a, float b, float c, void* data, std::uint32_t id) {
    int last = 0;
    ++m_passDepth;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        KC_BASE* object = objects[i];
        if (!object || (id != 0 && object->id != id)) continue;
        int result = 0;
        // The return value is ignored on purpose of the loop: a result counts even if the object
        // left its slot, and RESULT_STOP does not end the sending.
        Deliver(i, code, a, b, c, data, result);
        last = result;
    }
    EndPass();
    return last;
}

bool KC_BASE_MANAGER::Remove(KC_BASE* object) {
    if (!object) return false;
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end()) return false;
    if (m_passDepth > 0)
        Vacate(static_cast<std::size_t>(it - objects.begin()));
    else
        objects.erase(it);
    return true;
}

void KC_BASE_MANAGER::DeleteAll() {
    std::deque<KC_BASE*> doomed;
    // Detached before any delete, so destructors that reach back into the manager do not meet the
    // doomed objects in its queue.
    doomed.swap(objects);
    if (m_passDepth > 0) {
        // The running pass keeps its slot numbers: the queue keeps its length, all slots empty.
        objects.assign(doomed.size(), nullptr);
        m_holes = true;
    }
    for (KC_BASE* object : doomed) {
        if (!object) continue;
        // An object whose HandleMessage is running is deleted once that call returns.
        if (std::find(m_inCall.begin(), m_inCall.end(), object) != m_inCall.end()) {
            if (std::find(m_deleteAfterCall.begin(), m_deleteAfterCall.end(), object) ==
                m_deleteAfterCall.end())
                m_deleteAfterCall.push_back(object);
        } else {
            delete object;
        }
    }
}

bool TickBotQueue(std::deque<KC_BASE*>& queue) {
    if (queue.empty()) return false;
    while (!queue.empty()) {
        KC_BASE* front = queue.front();
        if (!front) {
            queue.pop_front();
            continue;
        }
        // Any other result ends the turn, so at most one unfinished object is ticked per call.
        if (front->HandleMessage(MSG_TICK, 0.0f, 0.0f, 0.0f, nullptr) != RESULT_FINISHED) break;
        // A callback may have taken the object out of the queue; then it is no longer ours.
        if (queue.empty() || queue.front() != front) break;
        queue.pop_front();
        delete front;
    }
    // True even when the last object has just finished and the queue is now empty; the next call
    // then gives false.
    return true;
}

void DeleteBotQueue(std::deque<KC_BASE*>& queue) {
    std::deque<KC_BASE*> doomed;
    doomed.swap(queue);
    for (KC_BASE* object : doomed) delete object;
}

}  // namespace KES
