#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One writer thread that runs the submitted jobs one at a time, in submission order. Jobs hold
// copies (implicitly shared snapshots) of what they write, so later changes on the main thread
// do not reach a write already queued.
class WriteQueue {
public:
    WriteQueue();
    // Runs every job already queued, then stops the thread.
    ~WriteQueue();

    WriteQueue(const WriteQueue &) = delete;
    WriteQueue &operator=(const WriteQueue &) = delete;

    void submit(std::function<void()> job);
    // Returns once every job submitted before the call has finished.
    void drain();
    // Jobs submitted and not yet finished.
    qsizetype pending() const;

private:
    void run();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    qsizetype m_running = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
