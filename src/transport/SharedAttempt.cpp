/*
 * Records one outcome and resumes every suspended waiter later, through the application's event
 * loop, not inside finish. A waiter sits in waiters_ while suspended and moves to resuming_ when
 * finish runs. Its destructor removes it from both lists, so a queued resume for a destroyed frame
 * finds nothing and returns.
 */
#include "SharedAttempt.h"

#include <QCoreApplication>

#include <algorithm>

void SharedAttempt::finish(std::exception_ptr error)
{
    finished_ = true;
    error_ = std::move(error);
    for (Wait *w : waiters_)
        resuming_.push_back(w);
    std::vector<Wait *> waiting;
    waiting.swap(waiters_);
    auto *app = QCoreApplication::instance();
    for (Wait *w : waiting) {
        // With no application instance, the waiters stay in resuming_ and are never resumed.
        if (!app)
            continue;
        QMetaObject::invokeMethod(
            app,
            [self = w->attempt_, w] {
                // A waiter whose frame was destroyed meanwhile has taken itself off the list.
                auto it = std::find(self->resuming_.begin(), self->resuming_.end(), w);
                if (it == self->resuming_.end())
                    return;
                self->resuming_.erase(it);
                w->handle_.resume();
            },
            Qt::QueuedConnection);
    }
}

void SharedAttempt::Wait::await_suspend(std::coroutine_handle<> handle)
{
    handle_ = handle;
    attempt_->waiters_.push_back(this);
}

SharedAttempt::Wait::~Wait()
{
    for (auto *list : {&attempt_->waiters_, &attempt_->resuming_})
        list->erase(std::remove(list->begin(), list->end(), this), list->end());
}
