#pragma once
// Messages 47 and 48 (MSG_MOUSE_DOWN, MSG_MOUSE_UP) carry the key or button code in the data
// pointer itself, not through a pointer to it, so a sender needs no storage that outlives the call.
#include <cstdint>

namespace KES {

inline void* KeyToMessageData(int key) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(key));
}

inline int MessageDataToKey(const void* data) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data));
}

}  // namespace KES
