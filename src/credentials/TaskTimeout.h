#pragma once

#include "Completion.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace TaskTimeoutDetail {
template <typename T>
struct Race {
    explicit Race(QCoro::Task<T> awaited) : task(std::move(awaited)) {}

    // Held here rather than as a parameter of the coroutine below: g++ 12 does not destroy a
    // coroutine's by-value task parameter, which leaked the awaited operation's frame.
    QCoro::Task<T> task;
    Completion completion;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> runInto(std::shared_ptr<Race<T>> race)
{
    try {
        race->value = co_await std::move(race->task);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->completion.finish();
}
}

// Awaits `task` for at most `timeout`. Nothing when time ran out; the task itself cannot be
// stopped and runs on to its end unobserved (its result is dropped). Errors of the task pass on.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout)
{
    auto race = std::make_shared<TaskTimeoutDetail::Race<T>>(std::move(task));
    TaskTimeoutDetail::runInto(race);
    if (!race->completion.isDone())
        co_await qCoro(&race->completion, &Completion::done, timeout);
    if (race->error)
        std::rethrow_exception(race->error);
    co_return race->value;
}
