#pragma once
// A clock that only moves when the code under test sleeps or the test says so.
#include <cstdint>

#include "engine/core/time.h"

namespace kes_test {

class FakeTime : public KES::KI_TIME_SOURCE {
public:
    explicit FakeTime(double startMs = 1000.0) : m_us(startMs * 1000.0) { KES::SetTimeSource(this); }
    ~FakeTime() override { KES::SetTimeSource(nullptr); }

    std::uint32_t Now() override { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_us / 1000.0)); }
    void Sleep(std::uint32_t ms) override {
        ++sleeps;
        sleptMs += ms;
        // Real sleeps overshoot a little.
        m_us += ms * 1000.0 + oversleepUs;
    }
    void AdvanceUs(double us) { m_us += us; }
    void AdvanceMs(double ms) { m_us += ms * 1000.0; }
    double NowUs() const { return m_us; }
    // Waits for the next multiple of the given period, like a present with vertical sync.
    void WaitForVsync(double hz) {
        const double period = 1e6 / hz;
        const double n = static_cast<double>(static_cast<std::uint64_t>(m_us / period)) + 1.0;
        m_us = n * period;
    }

    int sleeps = 0;
    std::uint64_t sleptMs = 0;
    double oversleepUs = 80.0;

private:
    double m_us;
};

}  // namespace kes_test
