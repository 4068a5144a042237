#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <stop_token>

class MailStore;

// The pieces every AI feature that writes about mail builds its prompt from: a message as a header
// block and the start of its body, a message with its two previous messages, who writes to whom, and
// the user's writing style. Nothing here calls a model.
namespace AIMaterial {

// Body limits in characters; the on-device model's context is small.
inline constexpr int questionLimit = 4000;
inline constexpr int replyLimit = 4000;
inline constexpr int appleReplyLimit = 2200;
inline constexpr int suggestionLimit = 3500;
inline constexpr int appleSuggestionLimit = 2200;

// One message; its body (or preview) is cut to `limit` characters.
QString messageText(const MessageSummary &message, const MailStore &store, int limit);
// The message to answer and up to two earlier messages of its conversation, each cut to a quarter of
// `limit`; their bodies are loaded first. Throws AICancelled when stopped.
QCoro::Task<QString> threadText(MessageSummary message, MailStore &store, int limit, std::stop_token stop = {});
// Who writes to whom, how to greet and how to sign.
QString roles(const MessageSummary &message, const MailStore &store);
// The user's writing instructions and samples of their sent mail; empty when there is nothing to say.
QString styleNote(const MailStore &store);
// Makes each message's body available in memory or on disk, downloading one at a time where needed.
// Throws AICancelled when stopped.
QCoro::Task<void> loadContext(QList<MessageSummary> messages, MailStore &store, std::stop_token stop = {});

// The current moment for a system text: the user's full date style and short time style.
QString todayLine(double now);
// The assistant's numbered candidates, one line each: "[index] date | sender <address> | subject |
// read or unread | tab | preview", the preview cut to `previewCharacters`.
QString candidateList(const QList<MessageSummary> &candidates, qsizetype previewCharacters);

// The first word of a text split at white space; empty when it holds none.
QString firstWord(QStringView text);
// Whether the address is one of the user's accounts or aliases, ignoring case.
bool isMine(const MailAddress &address, const MailStore &store);

} // namespace AIMaterial
