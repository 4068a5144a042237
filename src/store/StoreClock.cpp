#include "StoreClock.h"

#include "Timestamp.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One armed timer. Its call goes through the event loop rather than the timer's own signal, so the
// call may drop the wake (and delete the timer) safely.
struct Pending {
    QTimer timer;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    ~Pending() { *cancelled = true; }
};

class SystemClock final : public StoreClock {
public:
    double now() const override { return Timestamp::now(); }

    Wake after(double seconds, std::function<void()> fire) override
    {
        auto pending = std::make_shared<Pending>();
        pending->timer.setSingleShot(true);
        QObject::connect(&pending->timer, &QTimer::timeout, &pending->timer,
                         [cancelled = pending->cancelled, fire = std::move(fire)] {
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [cancelled, fire] {
                                     if (!*cancelled)
                                         fire();
                                 },
                                 Qt::QueuedConnection);
                         });
        // QTimer holds an int of milliseconds; callers re-arm longer waits in slices.
        const double ms = std::isnan(seconds)
                              ? 0.0
                              : std::clamp(std::ceil(seconds * 1000), 0.0, double(std::numeric_limits<int>::max()));
        pending->timer.start(int(ms));
        return pending;
    }
};

} // namespace

std::shared_ptr<StoreClock> StoreClock::system()
{
    static const std::shared_ptr<StoreClock> clock = std::make_shared<SystemClock>();
    return clock;
}
