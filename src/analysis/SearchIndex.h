#pragma once

#include "MailStoreView.h"
#include "MessageTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Which messages a search may match, found from the header words of every message rather than by reading each
// one, so that a key typed into a search costs what matches, not the mailbox. The answer holds every message
// that `SearchMatcher::exactMatches` or `naturalMatches` accepts, and usually few others: the matchers still
// decide each one. Bodies are not indexed, so a message with a body held is always among them.
//
// The index follows the store's table by its changes: a copy of the table seen last tells which records
// differ, and only those whose words differ are indexed again.
class SearchIndex
{
public:
    // The index of the calling thread, shared by every store searched on it.
    static SearchIndex &ofThisThread();

    // The messages of `messages` that may match `query` in `store`, in no particular order; nothing when any
    // message may. The table is the store's own or a copy of it.
    std::optional<QList<const MessageSummary *>> candidates(QStringView query, const MessageTable &messages,
                                                            const MailStoreView &store);

    // Brings the index to `table`'s messages, reading only the records that differ from those it saw last: a
    // worker can index a copy of the store's table before anyone searches.
    void follow(const MessageTable &table);

    // Messages indexed.
    qsizetype size() const { return m_slotOf.size(); }

private:
    // A set of holders, one bit each; absent for every message.
    using Slots = std::optional<std::vector<quint64>>;

    struct Word {
        QByteArray utf8;
        QList<int> holders;
    };

    void add(const QString &id, const MessageSummary &message);
    void remove(const QString &id);
    int wordID(const QString &word);
    // Words whose bytes hold `bytes`; with `atStart`, begin with them.
    QList<int> wordsWith(const QByteArray &bytes, bool atStart) const;
    // The messages holding any of the words.
    std::vector<quint64> holding(const QList<int> &words) const;
    std::vector<quint64> holding(const QSet<int> &holders) const;
    Slots exactSide(QStringView query) const;
    Slots naturalSide(QStringView query, const MailStoreView &store) const;
    // The words `SearchMatcher::like` accepts for `option`.
    QList<int> likeWords(const QString &option) const;

    MessageTable m_table;
    QHash<QString, int> m_slotOf;
    // By slot: the message id (empty while free) and its words.
    QList<QString> m_ids;
    QList<QList<int>> m_wordsOf;
    QList<int> m_free;
    QHash<QByteArray, int> m_wordIDs;
    QList<Word> m_words;
    // "\n" before each word, in id order, so that one search over the bytes finds every word holding a piece.
    QByteArray m_joined;
    // Where each word's bytes begin in `m_joined`, by word id.
    QList<qsizetype> m_starts;
    QSet<int> m_withCode;
    QSet<int> m_newsletters;
};
