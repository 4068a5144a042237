/*
 * Passes wake-ups to the system store clock while `now` stays fixed.
 */
#include "FixedClock.h"

StoreClock::Wake FixedClock::after(double seconds, std::function<void()> fire)
{
    return StoreClock::system()->after(seconds, std::move(fire));
}
