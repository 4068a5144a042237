#pragma once

#include <functional>

// The one source of delays of the snapshot mode. The application's runs on the main event loop;
// tests put a manual clock in its place and read the timetable off it.
class SnapshotScheduler {
public:
    virtual ~SnapshotScheduler() = default;

    // Runs `step` on the main thread `seconds` from now.
    virtual void after(double seconds, std::function<void()> step) = 0;
    // Seconds since the scheduler started; only differences mean anything.
    virtual double now() const = 0;

    // The event loop's scheduler, for the running application.
    static SnapshotScheduler &mainLoop();
};
