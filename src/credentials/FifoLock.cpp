/*
 * A free lock is taken at once in await_ready, and a held one queues the coroutine. Releasing
 * either frees the lock or hands it, still held, to the oldest waiter on a later event-loop turn.
 */
#include "FifoLock.h"

#include <QCoreApplication>
#include <QTimer>

FifoLock::Guard &FifoLock::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        m_lock = other.m_lock;
        other.m_lock = nullptr;
    }
    return *this;
}

void FifoLock::Guard::release()
{
    if (m_lock) {
        FifoLock *lock = m_lock;
        // Cleared before unlocking, so a second release, or the destructor afterwards, does
        // nothing.
        m_lock = nullptr;
        lock->unlock();
    }
}

bool FifoLock::Awaiter::await_ready() noexcept
{
    if (lock.m_locked)
        return false;
    lock.m_locked = true;
    return true;
}

void FifoLock::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // Stays locked: ownership goes to the first waiter.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, QCoreApplication::instance(), [next] { next.resume(); });
}
