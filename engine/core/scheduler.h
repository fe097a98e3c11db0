#pragma once
// Objects that live for a while and change over frames (fades, moves, waits, paged lists, page
// items, slide effects, board effects), the messages they answer and the per-owner scheduler that
// ticks and draws them once per frame and deletes those that report they are done.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/results.h"

namespace KES {

enum KE_MESSAGE : int {
    MSG_TICK = 1,  // advance one frame by g_DeltaTime
    MSG_DRAW = 2,
    MSG_SET_POSITION = 12,  // a, b: the new position
    MSG_GET_WIDTH = 23,     // result: the width
    MSG_GET_HEIGHT = 24,    // result: the height
    MSG_SET_PARENT = 32,    // data: the parent KS_TRANSFORM3
    MSG_SET_CALLBACK = 38,  // data: a KS_CALLBACK copied as the completion callback (null ignored)
    MSG_FINISH = 45,        // jump to the end state at once
    MSG_MOUSE_DOWN = 47,
    MSG_MOUSE_UP = 48,
    MSG_MOUSE_MOVE = 49,
    MSG_OPEN = 50,   // the owning window opened
    MSG_CLOSE = 51,  // the owning window closed
    // A pointer move that a widget or window above took: only leaves follow (no enter, no drag).
    MSG_MOUSE_MOVE_ELSEWHERE = 52,
    MSG_RESET = 56,  // back to the default properties
};

// A four-character id packed as its bytes in memory order ("noid"); shorter texts are padded with 0.
constexpr std::uint32_t MakeObjectId(std::string_view text) {
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
        id |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return id;
}

// The root of every scheduled object. The scheduler keeps its objects in descending order of the
// order key and filters its passes by the tick and draw groups.
class KC_BASE {
public:
    std::string name = "nonamed";
    std::string lastName = "nolastname";
    std::uint32_t id =
        MakeObjectId("noid");  // senders address objects by it; derived classes may keep a number in it
    float orderKey = 0.0f;
    std::uint8_t tickGroup = 1;
    std::uint8_t drawGroup = 1;

    KC_BASE() = default;
    KC_BASE(const KC_BASE&) = default;
    KC_BASE& operator=(const KC_BASE&) = default;
    virtual ~KC_BASE();

    // Answers one message; RESULT_FINISHED makes the scheduler delete the object, RESULT_STOP ends
    // the running pass, anything else goes on. Unknown codes give 0.
    virtual int HandleMessage(int code, float a, float b, float c, void* data) = 0;
};

// Which groups a pass lets through.
struct KS_GROUP_FILTER {
    static constexpr int AT_MOST = 2;
    static constexpr int EQUAL = 3;
    static constexpr int AT_LEAST = 5;
    static constexpr int NOT_EQUAL = 6;

    int mode = AT_LEAST;  // any other mode lets every group through
    std::uint8_t threshold = 1;

    bool Passes(std::uint8_t group) const;
};

// Holds raw pointers; a tick pass deletes the objects that report RESULT_FINISHED, and owners
// delete the rest with DeleteAll before the manager goes (the destructor leaves them, since copies
// of a manager share its pointers).
//
// Objects may add, remove and delete objects of the same manager from inside a pass (completion
// callbacks do): objects appended during a tick pass are ticked in that pass; an object removed or
// deleted during a pass is never handled again by it. While a pass runs, the queue may hold null
// slots where objects left it; they are swept out when the outermost pass ends.
class KC_BASE_MANAGER {
public:
    KC_BASE* current = nullptr;  // the object being handled in the running pass
    bool inversion = false;      // an order key rose in the last tick pass: sort at its end
    KS_GROUP_FILTER tickFilter;
    KS_GROUP_FILTER drawFilter;
    bool drawPass = false;         // the last pass was a draw pass
    std::deque<KC_BASE*> objects;  // owners append to it directly
    bool paused = false;           // while set, Tick does nothing

    KC_BASE_MANAGER() = default;
    // Copies the filters and the pointers, not the objects.
    KC_BASE_MANAGER(const KC_BASE_MANAGER& other);
    KC_BASE_MANAGER& operator=(const KC_BASE_MANAGER& other);
    ~KC_BASE_MANAGER();

    void Tick();
    void Draw();
    // Sends the message to every object, or only to those whose id equals a non-zero id. No filter,
    // no deletion. The last object's result, 0 when none was sent to.
    int Send(int code, float a, float b, float c, void* data, std::uint32_t id = 0);
    // Takes the first occurrence out without deleting it; false when it is not there.
    bool Remove(KC_BASE* object);
    void DeleteAll();
    // The order of the queue: both present and a's key greater than b's (a NaN key sorts last).
    static bool IsBefore(const KC_BASE* a, const KC_BASE* b);

    bool Empty() const;

private:
    // Sends one message to the object at a slot; deletes it afterwards when DeleteAll asked for that
    // during the call. False when the object left the slot during the call.
    bool Deliver(std::size_t slot, int code, float a, float b, float c, void* data, int& result);
    void Vacate(std::size_t slot);
    void EndPass();

    int m_passDepth = 0;
    bool m_holes = false;
    std::vector<KC_BASE*> m_inCall;           // objects inside HandleMessage from a pass of this manager
    std::vector<KC_BASE*> m_deleteAfterCall;  // deleted by DeleteAll while inside HandleMessage
};

// Runs a queue of objects one after another: ticks the front; while the front reports
// RESULT_FINISHED it is deleted and the new front is ticked at once. False for an empty queue.
bool TickBotQueue(std::deque<KC_BASE*>& queue);
void DeleteBotQueue(std::deque<KC_BASE*>& queue);

}  // namespace KES
