#pragma once

#include <coroutine>
#include <functional>
#include <memory>

// The wall clock of the store's long-lived work (the outbox loop, deliveries, no-reply reminders):
// the time now and one-shot wake-ups. Tests install a clock they move by hand, so nothing waits on
// real time.
class StoreClock {
public:
    // Holds a wake-up; dropping it before the call cancels the call.
    using Wake = std::shared_ptr<void>;

    virtual ~StoreClock() = default;
    // Seconds since 1970.
    virtual double now() const = 0;
    // Calls `fire` once, on the main thread and never from inside `after`, once `seconds` have passed
    // (negative or not a number counts as 0). `fire` may drop its own wake.
    virtual Wake after(double seconds, std::function<void()> fire) = 0;

    // Resumes the awaiting coroutine after `seconds`. Await it by name (`auto pause = clock.sleep(s);
    // co_await pause;`): g++ 12 copies awaiters given as temporaries.
    struct Sleep {
        StoreClock *clock;
        double seconds;
        Wake wake;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { wake = clock->after(seconds, [handle] { handle.resume(); }); }
        void await_resume() const noexcept {}
    };
    Sleep sleep(double seconds) { return Sleep{this, seconds, {}}; }

    // The machine's clock with main-loop timers.
    static std::shared_ptr<StoreClock> system();
};
