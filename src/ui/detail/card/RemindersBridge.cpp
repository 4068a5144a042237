#include "RemindersBridge.h"

#include <QCoreApplication>
#include <QTimer>

void RemindersBridge::add(const QString &, const QString &,
                          std::function<void(bool added, const std::optional<QString> &error)> done)
{
    // Answered from the event loop, as a system service answers: never inside the caller.
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] { done(false, std::nullopt); });
}
