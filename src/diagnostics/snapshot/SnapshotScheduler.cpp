/*
 * Runs snapshot delays on the main event loop, with one shared scheduler whose clock starts when
 * it is first asked for.
 */
#include "SnapshotScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace {

class MainLoopScheduler final : public SnapshotScheduler {
public:
    MainLoopScheduler() { m_clock.start(); }

    void after(double seconds, std::function<void()> step) override
    {
        // Delays are rounded to whole milliseconds, so 0.8 s fires after 800 ms; the application
        // object is the timer's context.
        QTimer::singleShot(int(std::lround(seconds * 1000)), QCoreApplication::instance(), std::move(step));
    }

    double now() const override { return double(m_clock.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_clock;
};

} // namespace

SnapshotScheduler &SnapshotScheduler::mainLoop()
{
    static MainLoopScheduler scheduler;
    return scheduler;
}
