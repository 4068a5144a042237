#include "AsyncLock.h"

#include <algorithm>

bool AsyncLock::Acquire::await_ready() noexcept
{
    if (lock_->busy_)
        return false;
    lock_->busy_ = true;
    state_ = State::holding;
    return true;
}

void AsyncLock::Acquire::await_suspend(std::coroutine_handle<> handle) noexcept
{
    handle_ = handle;
    state_ = State::queued;
    lock_->waiters_.push_back(this);
}

AsyncLock::Acquire::~Acquire()
{
    if (state_ == State::queued) {
        auto &w = lock_->waiters_;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    } else if (state_ == State::granted && lock_->handedTo_ == this) {
        lock_->handedTo_ = nullptr;
        lock_->release();
    }
}

void AsyncLock::release()
{
    if (waiters_.empty()) {
        busy_ = false;
        return;
    }
    Acquire *next = waiters_.front();
    waiters_.pop_front();
    next->state_ = Acquire::State::granted;
    handedTo_ = next;
    if (!context_) {
        handedTo_ = nullptr;
        next->handle_.resume();
        return;
    }
    QMetaObject::invokeMethod(
        context_.data(),
        [this, next] {
            if (handedTo_ != next)
                return;
            handedTo_ = nullptr;
            next->handle_.resume();
        },
        Qt::QueuedConnection);
}
