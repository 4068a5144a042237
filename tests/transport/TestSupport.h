#pragma once

#include "MailError.h"
#include "NetworkError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <optional>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// Runs the event loop until the task ends and returns its result or rethrows its error
// (QCoro::waitFor never returns when the task throws).
template <typename T>
T waitTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto runner = [&]() -> QCoro::Task<void> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        auto running = runner();
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto runner = [&]() -> QCoro::Task<void> {
            try {
                result = co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        auto running = runner();
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// The user text of whatever a task threw, or an empty text when it succeeded.
QString describe(std::exception_ptr error);

template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()> &condition, int milliseconds = 3000);

// "server: text" style short form of a MailError, for table columns.
QString kindAndText(std::exception_ptr error);
