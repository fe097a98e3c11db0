/*
 * Sends timeGetTime and Sleep to whichever source an atomic pointer names; it starts at the steady
 * clock.
 */
#include "engine/core/time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace KES {

namespace {

class RealTimeSource final : public KI_TIME_SOURCE {
public:
    std::uint32_t Now() override {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; unsigned
        // subtraction still gives correct shorter intervals.
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RealTimeSource g_RealTime;
std::atomic<KI_TIME_SOURCE*> g_TimeSource{&g_RealTime};

}  // namespace

std::uint32_t timeGetTime() { return g_TimeSource.load()->Now(); }

void Sleep(std::uint32_t ms) { g_TimeSource.load()->Sleep(ms); }

void SetTimeSource(KI_TIME_SOURCE* source) { g_TimeSource = source ? source : &g_RealTime; }

}  // namespace KES
