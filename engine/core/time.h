#pragma once
// Millisecond clock and sleeping. Everything that paces the game reads time through here, so a
// test can substitute a fake source and run minutes of game time in milliseconds.
#include <cstdint>

namespace KES {

class KI_TIME_SOURCE {
public:
    virtual ~KI_TIME_SOURCE() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the system counter.
    virtual std::uint32_t Now() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

std::uint32_t timeGetTime();
void Sleep(std::uint32_t ms);

// Null restores the real clock. The source is not owned.
void SetTimeSource(KI_TIME_SOURCE* source);

}  // namespace KES
