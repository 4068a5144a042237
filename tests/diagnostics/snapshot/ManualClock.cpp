#include "ManualClock.h"

// Sums of tenths of a second are not exact in binary.
static constexpr double slack = 1e-9;

void ManualClock::after(double seconds, std::function<void()> step)
{
    m_pending.emplace(m_now + seconds, std::move(step));
}

void ManualClock::advanceTo(double seconds)
{
    while (!m_pending.empty() && m_pending.begin()->first <= seconds + slack) {
        const auto next = m_pending.begin();
        m_now = next->first;
        std::function<void()> step = std::move(next->second);
        m_pending.erase(next);
        step();
    }
    m_now = seconds;
}
