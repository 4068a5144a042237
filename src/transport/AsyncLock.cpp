/*
 * Implements the shared state and awaiter behind AsyncLock. An awaiter that finds the lock free
 * takes it at once in await_ready; otherwise await_suspend queues it. State::release hands the
 * lock to the front waiter, marks it granted, records it in handedTo and schedules its resumption.
 * await_resume turns the grant into a Hold, or throws cancelled when the lock's destructor
 * orphaned the waiter. The Acquire destructor undoes a queued or granted-but-unrun stage so the
 * queue and the busy flag stay consistent.
 */
#include "AsyncLock.h"

#include "MailError.h"

#include <QCoreApplication>

#include <algorithm>

// Shared by the lock, its holds and its awaiters; busy stays true across a hand-over, and handedTo
// names the awaiter that was granted the lock but has not yet resumed.
struct AsyncLock::State {
    bool busy = false;
    bool gone = false;
    std::deque<Acquire *> waiters;
    Acquire *handedTo = nullptr;

    void release();
};

void AsyncLock::State::release()
{
    // Once the lock is gone its waiters are already orphaned, so a late release from a Hold
    // changes nothing.
    if (gone)
        return;
    if (waiters.empty()) {
        busy = false;
        return;
    }
    // busy is left true, so the lock passes directly to the oldest waiter and never looks free in
    // between.
    Acquire *next = waiters.front();
    waiters.pop_front();
    next->stage_ = Acquire::Stage::granted;
    handedTo = next;
    next->resumeLater();
}

AsyncLock::AsyncLock() : state_(std::make_shared<State>()) {}

AsyncLock::~AsyncLock()
{
    state_->gone = true;
    // Its resumption is queued already; it wakes to the error like the rest.
    if (Acquire *granted = std::exchange(state_->handedTo, nullptr))
        granted->stage_ = Acquire::Stage::orphaned;
    // The queue is swapped out first, so the loop walks a private copy that nothing a resumption
    // runs can change.
    std::deque<Acquire *> waiters;
    waiters.swap(state_->waiters);
    for (Acquire *w : waiters) {
        w->stage_ = Acquire::Stage::orphaned;
        w->resumeLater();
    }
}

bool AsyncLock::busy() const
{
    return state_->busy;
}

qsizetype AsyncLock::waiting() const
{
    return qsizetype(state_->waiters.size());
}

AsyncLock::Hold &AsyncLock::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}

void AsyncLock::Hold::release()
{
    if (const auto state = std::exchange(state_, nullptr))
        state->release();
}

// Fast path: a free, living lock is taken without suspending, and the stage becomes holding so the
// destructor leaves the queue alone.
bool AsyncLock::Acquire::await_ready() noexcept
{
    if (state_->gone || state_->busy)
        return false;
    state_->busy = true;
    stage_ = Stage::holding;
    return true;
}

void AsyncLock::Acquire::await_suspend(std::coroutine_handle<> handle) noexcept
{
    handle_ = handle;
    // The lock is already destroyed, so the awaiter is woken at once to receive the cancelled
    // error.
    if (state_->gone) {
        stage_ = Stage::orphaned;
        resumeLater();
        return;
    }
    stage_ = Stage::queued;
    state_->waiters.push_back(this);
}

AsyncLock::Hold AsyncLock::Acquire::await_resume()
{
    if (stage_ == Stage::orphaned)
        throw MailError::cancelled();
    // Clearing handedTo keeps this awaiter's destructor from passing the lock on a second time.
    if (state_->handedTo == this)
        state_->handedTo = nullptr;
    stage_ = Stage::holding;
    return Hold(state_);
}

void AsyncLock::Acquire::resumeLater()
{
    // The queued lambda keeps only a weak pointer to self_, so resetting self_ in the destructor
    // cancels a resumption that has not run yet.
    self_ = std::make_shared<Acquire *>(this);
    auto *app = QCoreApplication::instance();
    // Without an application object there is no event loop, so the coroutine resumes on the
    // current stack.
    if (!app) {
        handle_.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [self = std::weak_ptr<Acquire *>(self_)] {
            if (const auto alive = self.lock())
                (*alive)->handle_.resume();
        },
        Qt::QueuedConnection);
}

AsyncLock::Acquire::~Acquire()
{
    self_.reset();
    // A queued awaiter leaves the queue. One that was granted the lock but never ran passes it to
    // the next waiter, because otherwise busy would stay true with no holder.
    if (stage_ == Stage::queued) {
        auto &w = state_->waiters;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    } else if (stage_ == Stage::granted && state_->handedTo == this) {
        state_->handedTo = nullptr;
        state_->release();
    }
}
