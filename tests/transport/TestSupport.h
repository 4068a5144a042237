#pragma once

#include "MailError.h"
#include "NetworkError.h"
#include "RunTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// The user text of whatever a task threw, or an empty text when it succeeded.
QString describe(std::exception_ptr error);

template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 60'000)
{
    try {
        TestSupport::run(std::move(task), timeoutMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()> &condition, int milliseconds = 3000);

// "server: text" style short form of a MailError, for table columns.
QString kindAndText(std::exception_ptr error);
