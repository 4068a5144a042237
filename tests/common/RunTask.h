#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a coroutine to its end on a local event loop and hands back its value or rethrows its error
// (QCoro's waitFor never returns when the task throws). A task that has not ended after `timeoutMs`
// fails the test with an exception; the frame that still awaits it owns everything it writes to,
// so finishing later touches no dead stack.
namespace TestSupport {

namespace detail {

template <typename T>
struct RunState {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    bool done = false;
    std::exception_ptr error;
    std::optional<Value> value;
    QPointer<QEventLoop> loop;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            state->value.emplace(std::move(value));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

template <typename T>
T run(QCoro::Task<T> task, int timeoutMs = 60'000)
{
    auto state = std::make_shared<detail::RunState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto running = detail::drive(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace TestSupport
