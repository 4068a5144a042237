#pragma once

#include "StoreClock.h"

// A store clock that always reads one moment and leaves wake-ups to the machine's clock. Menus whose
// rows name days and times (the snooze choices) are as wide on every run of a picture.
class FixedClock : public StoreClock {
public:
    explicit FixedClock(double now) : m_now(now) {}

    double now() const override { return m_now; }
    Wake after(double seconds, std::function<void()> fire) override;

private:
    double m_now;
};
