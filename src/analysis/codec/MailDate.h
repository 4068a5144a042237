#pragma once

#include <QString>

#include <optional>

// RFC 5322 dates as mail writes them, and the form outgoing mail uses.
namespace MailDate {

// Seconds since 1970, or nothing when no known form reads the text. A null text and an empty one
// both give nothing.
std::optional<double> parse(const QString &text);

// "Sun, 6 Dec 2026 12:18:00 +0530", in the system's current time zone.
QString rfc2822(double date);

} // namespace MailDate
