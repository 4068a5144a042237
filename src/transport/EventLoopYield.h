#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>

// Resumes from the event loop after everything already queued there. Response loops await it when
// their slice of time is used up: one that finds its data already buffered never suspends on its
// own, and a large FETCH would otherwise stall the interface until its end. The awaiter owns its
// timer, so a frame destroyed while suspended here is never resumed. Await it as a default-made
// temporary: g++ 12 copies awaiters it is given otherwise.
struct EventLoopYield {
    std::unique_ptr<QTimer> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [handle] { handle.resume(); });
        timer->start(0);
    }
    void await_resume() const noexcept {}
};
