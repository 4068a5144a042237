#include "HeldPool.h"

#include <QThreadPool>

#include <utility>

HeldPool::HeldPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Let go after a while in any case: a store that waits for the work then fails its test instead of hanging.
    // A minute, since a store's load alone can take several seconds in the sanitizer tree on a busy machine.
    QThreadPool::globalInstance()->start([this] { m_held.tryAcquire(1, 60'000); });
}

HeldPool::~HeldPool()
{
    release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
}

void HeldPool::release()
{
    if (!std::exchange(m_released, true))
        m_held.release();
}
