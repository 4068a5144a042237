#pragma once

#include "SnapshotScheduler.h"

#include <map>

// A scheduler whose time moves only when the test says so. Steps due at the same moment run in
// the order they were scheduled.
class ManualClock final : public SnapshotScheduler {
public:
    void after(double seconds, std::function<void()> step) override;
    double now() const override { return m_now; }

    // Runs every step due up to `seconds`, each at its own time, then stands at `seconds`.
    void advanceTo(double seconds);
    bool idle() const { return m_pending.empty(); }

private:
    double m_now = 0;
    std::multimap<double, std::function<void()>> m_pending;
};
