#pragma once

#include <QString>

#include <functional>
#include <optional>

// The system's reminders list. This desktop has no reminders application, so every request is
// answered as one refused access without an error text, the way a system without the service
// answers; the caller's own sentence for that case follows.
namespace RemindersBridge {

// `done` runs later on the main thread with the outcome and, on failure, the system's error text.
void add(const QString &title, const QString &notes,
         std::function<void(bool added, const std::optional<QString> &error)> done);

} // namespace RemindersBridge
