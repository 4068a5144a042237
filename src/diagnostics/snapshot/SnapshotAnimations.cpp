/*
 * Advances animations on its own precise 16 ms timer, which starts and stops with the driver.
 * `installed` creates and installs one driver on its first call and never deletes it.
 */
#include "SnapshotAnimations.h"

#include <QTimerEvent>

namespace {

// Qt's own driver ticks at this interval.
constexpr int tickMs = 16;

} // namespace

SnapshotAnimations &SnapshotAnimations::installed()
{
    static SnapshotAnimations *driver = [] {
        auto *made = new SnapshotAnimations;
        made->install();
        return made;
    }();
    return *driver;
}

void SnapshotAnimations::start()
{
    QAnimationDriver::start();
    m_tick.start(tickMs, Qt::PreciseTimer, this);
}

void SnapshotAnimations::stop()
{
    m_tick.stop();
    QAnimationDriver::stop();
}

void SnapshotAnimations::timerEvent(QTimerEvent *event)
{
    // Any other timer goes to the base class.
    if (event->timerId() == m_tick.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}
