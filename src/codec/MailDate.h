#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// RFC 5322 dates as mail writes them, and the form outgoing mail uses.
namespace MailDate {

// Seconds since 1970, or nothing when no known form reads the text. A null text and an empty one
// both give nothing.
std::optional<double> parse(const QString &text);

// The form nearly all mail writes, "[Www, ]d Mmm yyyy HH:mm[:ss] zone" with a numeric zone, GMT,
// UT or UTC (RFC 5322 3.3, 4.3), read without ICU. Nothing whenever the text strays from that form
// or holds a value ICU treats in its own way; parse() then leaves the text to the patterns.
std::optional<double> readCommonForm(QStringView text);

// The same reading as parse(), through ICU's patterns alone.
std::optional<double> readWithPatterns(const QString &text);

// "Sun, 6 Dec 2026 12:18:00 +0530", in the system's current time zone.
QString rfc2822(double date);

} // namespace MailDate
