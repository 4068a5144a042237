#pragma once

#include <QSemaphore>

// Holds the global pool's one thread while it lives, until release() or for a minute at most, so that work
// started on the pool meanwhile stays queued: a call that waits for it returns only once it is over. A test
// tells that nothing waited from the work still being unfinished.
class HeldPool {
public:
    HeldPool();
    ~HeldPool();
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;
    void release();

private:
    int m_threads;
    QSemaphore m_held;
    bool m_released = false;
};
