#include "StopToken.h"

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <limits>

namespace {

// Resumes the sleeper from a plain connection to the timer. Awaiting QTimer::timeout through
// qCoro stores the signal's arguments, binding a reference to the private tag that Qt passes as
// a null pointer (UBSan reports it); a lambda taking no arguments never touches it.
struct TimerWait {
    QTimer *timer;

    bool await_ready() const noexcept { return !timer->isActive(); }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QObject::connect(timer, &QTimer::timeout, timer, [handle] { handle.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

StopToken::StopToken()
{
    m_timer.setSingleShot(true);
}

void StopToken::stop()
{
    m_stopped = true;
    if (m_timer.isActive())
        m_timer.start(0);
}

QCoro::Task<void> StopToken::sleep(std::shared_ptr<StopToken> token, double seconds)
{
    if (token->m_stopped)
        co_return;
    // QTimer holds an int of milliseconds; longer waits are not asked of it here.
    const double ms = std::clamp(std::ceil(seconds * 1000), 0.0, double(std::numeric_limits<int>::max()));
    token->m_timer.start(int(ms));
    TimerWait wait{&token->m_timer};
    co_await wait;
}
