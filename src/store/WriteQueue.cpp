/*
 * A single worker thread takes jobs from a locked deque and runs each outside the lock. drain and
 * pending read the same deque plus a running count, so a job taken but not finished still counts.
 */
#include "WriteQueue.h"

#include <QtGlobal>

// m_thread is the last member, so the lock, the conditions and the deque exist before run starts.
WriteQueue::WriteQueue()
    : m_thread([this] { run(); })
{
}

WriteQueue::~WriteQueue()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WriteQueue::submit(std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WriteQueue::drain()
{
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [this] { return m_jobs.empty() && m_running == 0; });
}

qsizetype WriteQueue::pending() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_jobs.size()) + m_running;
}

void WriteQueue::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set before unlocking, so drain never sees an empty deque while a job still runs.
        m_running = 1;
        guard.unlock();
        job();
        guard.lock();
        m_running = 0;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
