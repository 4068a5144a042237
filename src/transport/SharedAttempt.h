#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

// The outcome of one piece of work that many callers await: each waiter gets the same result
// (the same error rethrown). Waiters are resumed from the application's event loop; one whose
// frame is destroyed before its turn is skipped.
class SharedAttempt {
public:

    void finish(std::exception_ptr error = nullptr);
    bool finished() const { return finished_; }

    class Wait {
    public:
        explicit Wait(std::shared_ptr<SharedAttempt> attempt) : attempt_(std::move(attempt)) {}
        // Moved only before it is awaited.
        Wait(Wait &&other) noexcept : attempt_(other.attempt_) {}
        Wait(const Wait &) = delete;
        ~Wait();
        bool await_ready() const noexcept { return attempt_->finished_; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const
        {
            if (attempt_->error_)
                std::rethrow_exception(attempt_->error_);
        }

    private:
        friend class SharedAttempt;
        std::shared_ptr<SharedAttempt> attempt_;
        std::coroutine_handle<> handle_;
    };

private:
    bool finished_ = false;
    std::exception_ptr error_;
    std::vector<Wait *> waiters_;
    std::vector<Wait *> resuming_;
};

inline SharedAttempt::Wait wait(std::shared_ptr<SharedAttempt> attempt)
{
    return SharedAttempt::Wait(std::move(attempt));
}
