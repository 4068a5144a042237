#pragma once

#include "MailRetriever.h"
#include "MailStoreView.h"
#include "MessageSummary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Search queries against messages: the word-for-word match of typed queries with field operators
// (`exactMatches`) and the natural-language match that forgives filler words, plurals, typos and synonyms
// (`naturalMatches`). The list shows a message when either accepts it.
//
// Natural search keeps two caches for the main thread: the last parsed query and a word index per message.
// Both are pure caches: they never change an answer (an index entry is rebuilt when its message or body
// changes). The index keeps the words of every message searched, and the lower-cased bodies within a byte
// budget: past it the entries with a body are made again when next searched.
namespace SearchMatcher {

struct Term {
    // One of "from", "to", "cc", "subject", "has", "is", "in", "label"; absent for a plain word.
    std::optional<QString> field;
    // Lower-case, trimmed, never empty.
    QString value;
    bool negated = false;
    bool quoted = false;
    bool operator==(const Term &) const = default;
};

struct Concept {
    QString word;
    // Any one of these satisfies the concept: the word's meaning group, or the word alone.
    QStringList options;
    bool isCode = false;
    bool isNewsletter = false;
    bool operator==(const Concept &) const = default;
};

struct NaturalQuery {
    QList<Concept> concepts;
    // Operator, negated and quoted terms: tested word for word.
    QList<Term> exact;
    MailRetriever::Scope scope;

    bool hasFilters() const;
};

// The terms of a query in the order written.
QList<Term> terms(QStringView query);

// Whether the message satisfies the term, ignoring `negated`.
bool hit(const Term &term, const MessageSummary &message, const MailStoreView &store);

// Whether the message satisfies every term of the query (true for a query without terms).
bool exactMatches(const MessageSummary &message, QStringView query, const MailStoreView &store);

// The parse of a natural query against the store's clock and calendar; the last parse is reused for the
// same text.
NaturalQuery natural(QStringView query, const MailStoreView &store);

bool naturalMatches(const MessageSummary &message, QStringView query, const MailStoreView &store);

// Lower-case words of a text, repeats kept; "2fa", "one-time" and "e-statement" stay whole.
QStringList words(QStringView text);

// The distinct words natural search reads in a message's header fields (sender, subject, preview, recipients,
// Gmail labels), in the order met.
QStringList headerWords(const MessageSummary &message);

// Whether the word is among the tokens, allowing plurals, prefixes and small typos.
bool like(QStringView word, const QStringList &tokens);

// Whether the edit distance of the UTF-8 bytes of `a` and `b` is at most `limit`.
bool distance(QStringView a, QStringView b, int limit);

// Forgets both caches (tests that change the clock, memory pressure).
void clearCaches();

// Entries and bytes the index holds now.
struct IndexStatistics {
    qsizetype entries = 0;
    qsizetype bodyBytes = 0;
};
IndexStatistics indexStatistics();

} // namespace SearchMatcher
