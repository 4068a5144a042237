/*
 * Sleeps on a single-shot precise timer that a stop request ends early; the timer and the stop
 * callback both finish one shared Completion. The callback queues its finish onto the Completion's
 * thread, because a stop may be requested from another thread.
 */
#include "StoppableSleep.h"

#include "Completion.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

QCoro::Task<bool> StoppableSleep::wait(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;
    auto done = std::make_shared<Completion>();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, done.get(), [done] { done->finish(); });
    // The result is read after waking, so a stop that arrives after the timer has fired still
    // gives false.
    std::stop_callback onStop(stop, [done] {
        QMetaObject::invokeMethod(done.get(), [done] { done->finish(); }, Qt::QueuedConnection);
    });
    timer.start(duration);
    co_await qCoro(done.get(), &Completion::done);
    co_return !stop.stop_requested();
}
