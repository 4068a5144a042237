#include "StopToken.h"

#include "NextSignal.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    auto fired = nextSignal(&token->m_timer, &QTimer::timeout);
    co_await fired;
}
