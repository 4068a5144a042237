#pragma once

#include "ServerConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// SMTP submission (RFC 6409) of one message over a fresh connection: greeting, EHLO, STARTTLS,
// AUTH (PLAIN, LOGIN or XOAUTH2), envelope, DATA, QUIT. Without a message it only proves that the
// server takes the sign-in.
namespace SMTPClient {

// How far a message got. From the moment the final "." goes out the server may hold the message,
// whatever becomes of the connection; once it answers 250 it certainly does.
enum class Stage { endingData, accepted };
// Awaited at each stage before the dialogue goes on, so the caller can record it for good first;
// an exception from `endingData` ends the connection without the "." and the server drops the message.
using StageHook = std::function<QCoro::Task<void>(Stage)>;

// Every error is a MailError, or a NetworkError from the connection.
QCoro::Task<void> send(ServerConfig config, QString username, QString secret, bool oauth, QString from,
                       QStringList recipients, std::optional<QByteArray> message, double timeout = 60,
                       StageHook stage = {});

// RFC 5321 section 4.5.2 transparency, with a bare CR or LF turned into CR LF and a final CR LF
// ensured.
QByteArray dotStuffed(const QByteArray &data);

// The address as it goes into MAIL FROM or RCPT TO: trimmed, and nothing when it is not a valid
// address or holds anything that could break out of the angle brackets or the command line.
std::optional<QString> envelopeAddress(const QString &address);

} // namespace SMTPClient
