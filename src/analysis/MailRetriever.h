#pragma once

#include "MailStoreView.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "SearchCalendar.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Answers the assistant's questions from local mail without a model: the time span and state limits of a
// question, its meaningful words, the candidate messages, the priority list, ranked search, simple counts
// and excerpts. Reads the store, never writes it; main thread only.
namespace MailRetriever {

// The limits of one question. `start` is inclusive, `end` exclusive; both are set together.
struct Scope {
    std::optional<double> start;
    std::optional<double> end;
    bool unreadOnly = false;
    bool needsReplyOnly = false;
    std::optional<bool> hasAttachments;
    bool starredOnly = false;
    bool readOnly = false;
};

// English and romanised Hindi time spans and states in `text`, read against `now` and `calendar`.
Scope scope(QStringView text, double now, const SearchCalendar &calendar);

// Question and filler words, English and romanised Hindi.
const QSet<QString> &stopwords();

// Words of a question: lower-case, split at everything but letters, numbers and "@.$₹€", with full stops
// trimmed from both ends.
QStringList words(QStringView text);

// The concept groups of a question: meaningful words, widened by the synonym table, first occurrence only.
QList<QStringList> concepts(QStringView question);

// The readable text of a body: its text part when that holds more than white space, else its HTML as text.
std::optional<QString> text(const std::optional<MessageBody> &body);
std::optional<QString> text(const MessageBody *body);

// The message's body from memory, else from disk; a body marked with a load error counts as absent.
std::optional<MessageBody> cachedBody(const MessageSummary &message, const MailStoreView &store);

// Candidates: messages within the scope, of the account when one is given, lying in the inbox (or, without
// `inboxOnly`, in the inbox, sent or archive folders). Unordered.
QList<MessageSummary> pool(const Scope &scope, const MailStoreView &store, const std::optional<QString> &accountID,
                           bool inboxOnly);

// At most `limit` messages with copies of one mail (same account and Message-ID) folded to the first.
QList<MessageSummary> unique(const QList<MessageSummary> &messages, qsizetype limit);

// The mailbox command a request asks for: "archive", "mark_read", "star", "trash", "draft" or "search".
std::optional<QString> command(QStringView request);

struct PriorityEntry {
    MessageSummary message;
    QString reason;
};

// Whether a question asks for the important or urgent mail of the inbox.
bool priorityRequest(QStringView question);

// The inbox ranked by fixed rules, one entry per conversation, best first.
QList<PriorityEntry> priorityInbox(QStringView question, const MailStoreView &store,
                                   const std::optional<QString> &accountID);

// Candidates ranked against the question's concept groups; at most `limit`, best first. `fields` is an
// operator query ("from:anna -is:read") that every candidate must pass.
QList<MessageSummary> relevant(QStringView question, const MailStoreView &store,
                               const std::optional<QString> &accountID, qsizetype limit,
                               const std::optional<Scope> &scope, bool requireAll, const QStringList &preferredIDs,
                               QStringView fields);

// A typed search request: operators, a "from" phrase, time words and keywords, every keyword required.
QList<MessageSummary> search(QStringView query, const MailStoreView &store, const std::optional<QString> &accountID,
                             qsizetype limit);

// The answer to a plain "how many" question, or nothing when the question is not one.
std::optional<qsizetype> simpleCount(QStringView question, const MailStoreView &store,
                                     const std::optional<QString> &accountID);

// The block of text the model gets for one message: sender, optional time stamp, subject and an excerpt of
// at most about `chars` characters around the question's words.
QString excerpt(const MessageSummary &message, const std::optional<MessageBody> &body, QStringView question,
                qsizetype chars, const SearchCalendar &calendar = SearchCalendar::current());

} // namespace MailRetriever
