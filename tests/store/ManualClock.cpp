/*
 * A test clock that holds its wake-ups as weak references, so a wake-up lives only while the
 * caller keeps the handle after() returns. advance fires the due wake-ups one at a time in time
 * order, and suspend shifts the live ones along with the clock.
 */
#include "ManualClock.h"

#include <cmath>

StoreClock::Wake ManualClock::after(double seconds, std::function<void()> fire)
{
    // A NaN or negative delay means now; order breaks ties, so wake-ups armed for the same time
    // fire in the order they were armed.
    const double delay = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    auto entry = std::make_shared<Entry>(Entry{m_now + delay, m_order++, std::move(fire)});
    m_entries.push_back(entry);
    return entry;
}

void ManualClock::advance(double seconds)
{
    const double target = m_now + seconds;
    for (;;) {
        std::shared_ptr<Entry> next;
        std::size_t nextIndex = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            std::shared_ptr<Entry> entry = m_entries[i].lock();
            if (!entry || entry->at > target)
                continue;
            // The list is searched afresh after each firing, because a call may arm a new wake-up
            // that falls due before target.
            if (!next || entry->at < next->at || (entry->at == next->at && entry->order < next->order)) {
                next = entry;
                nextIndex = i;
            }
        }
        if (!next)
            break;
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(nextIndex));
        // max keeps the clock from going back when an entry is already overdue.
        m_now = std::max(m_now, next->at);
        // Held here: the call may drop its own wake.
        next->fire();
    }
    m_now = target;
}

int ManualClock::pending() const
{
    int alive = 0;
    for (const std::weak_ptr<Entry> &entry : m_entries)
        alive += entry.expired() ? 0 : 1;
    return alive;
}

void ManualClock::suspend(double seconds)
{
    // Each live entry moves with m_now, so it keeps its remaining delay.
    for (const std::weak_ptr<Entry> &weak : m_entries) {
        if (const std::shared_ptr<Entry> entry = weak.lock())
            entry->at += seconds;
    }
    m_now += seconds;
}
