#pragma once

#include "Attachment.h"
#include "MailAddress.h"
#include "OutgoingMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Renders outgoing messages as Internet messages (RFC 5322 with a MIME body): a text/plain and a text/html
// alternative and, when files come along, a multipart/mixed around them. Keeps no state and never fails.
namespace MIMEBuilder {

// Domain of Message-IDs made for a sender without one; ".local" is reserved for local networks (RFC 6762).
inline constexpr char16_t fallbackDomain[] = u"wrenfield.local";

// The message bytes, every line ending in CR LF. The Message-ID is the message's own `messageID` when it has a
// usable one, else `messageID`, else a fresh one at the sender's domain. `attachmentsData` gives the files in
// part order; the message's `attachments` field is not read. Bcc is written only with `includeBcc` (drafts).
// The Date is `date` (seconds since 1970) when given, else now. With a `date` the message is a stored one
// rebuilt, and the same message builds to the same bytes each time; else the part boundaries are random.
QByteArray build(const OutgoingMessage &message, const QString &messageID,
                 const QList<std::pair<Attachment, QByteArray>> &attachmentsData, bool includeBcc,
                 std::optional<double> date = std::nullopt);

// A new random id (lower-case UUID) at the sender's domain, without angle brackets.
QString newMessageID(const MailAddress &from);

// The Message-ID, without angle brackets, that build() writes for the same `message` and `messageID`,
// or nothing when neither is usable and build() makes a fresh one.
std::optional<QString> messageIDOf(const OutgoingMessage &message, const QString &messageID);

} // namespace MIMEBuilder
