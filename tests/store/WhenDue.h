#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

// What `read` sees when a timer due `delay` from now fires. Timers fire in the order they fall due,
// however late the event loop gets to them, so this sees the state just after every timer due earlier
// has run, and before any due later, whatever the machine's load.
template <typename Read>
auto whenDue(std::chrono::milliseconds delay, Read read) -> decltype(read())
{
    decltype(read()) seen{};
    QEventLoop loop;
    QTimer::singleShot(delay, Qt::PreciseTimer, &loop, [&] {
        seen = read();
        loop.quit();
    });
    loop.exec();
    return seen;
}
