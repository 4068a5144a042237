#pragma once

#include "StoreClock.h"

#include <memory>
#include <vector>

// A store clock that moves only when the test says so. Wake-ups fire in time order, each at its own
// time, so a loop that re-arms itself runs as often as it would on the wall clock.
class ManualClock final : public StoreClock {
public:
    explicit ManualClock(double start) : m_now(start) {}

    double now() const override { return m_now; }
    Wake after(double seconds, std::function<void()> fire) override;

    // Moves the clock forward, firing every wake-up whose time comes on the way.
    void advance(double seconds);
    // Moves the clock forward without firing anything, as the wall clock moves while the machine
    // sleeps and its timers stand still; the next advance fires what fell due.
    void jump(double seconds) { m_now += seconds; }
    // Moves the clock forward as a suspended machine does: every armed wake-up is put off by as long, so
    // only code that looks at the clock again notices the time that passed.
    void suspend(double seconds);
    // Wake-ups armed and not dropped.
    int pending() const;

private:
    struct Entry {
        double at;
        std::uint64_t order;
        std::function<void()> fire;
    };
    double m_now;
    std::uint64_t m_order = 0;
    std::vector<std::weak_ptr<Entry>> m_entries;
};
