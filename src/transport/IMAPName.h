#pragma once

#include <QString>

// Mailbox names in modified UTF-7 (RFC 3501, section 5.1.3).
namespace IMAPName {

QString encode(const QString &name);
// Tolerant: a malformed run stays in its encoded form.
QString decode(const QString &name);

} // namespace IMAPName
