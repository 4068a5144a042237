#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The people met in the mail and the address suggestions made from them.
//
// The contacts follow each change of a message (`follow`): only the people the change takes away or brings are
// counted again, so a read after a batch of new mail costs what the batch touched, not the mailbox.
//
// Invariants:
// - one contact per address ignoring case; the user's own addresses never appear;
// - the contacts are ordered by count, most frequent first, equal counts by their newest message, then by
//   address, so that the order does not depend on the table's;
// - a contact is written as in the best of its occurrences: one with a name before a bare one, then the newest,
//   then the smallest text; the outcome is the same whichever order the messages are met in;
// - once read, the list handed out is always the one a whole gathering of the mail as it is would give.
class ContactBook {
public:
    // A person met in the mail: an address as written in one message, how often it occurs and the date
    // of the newest message it occurs in.
    struct Contact {
        MailAddress address;
        int count = 0;
        double last = 0;

        QString id() const { return address.email.toLower(); }
        friend bool operator==(const Contact &, const Contact &) = default;
    };

    // What decides whose people count besides the mail: the user's own addresses (lower-cased) and the
    // Spam folders, as (account id, folder path).
    struct Lookups {
        QSet<QString> own;
        QSet<std::pair<QString, QString>> spam;

        bool counted(const MessageSummary &message) const
        {
            return !spam.contains({message.accountID, message.folderRawPath});
        }
        friend bool operator==(const Lookups &, const Lookups &) = default;
    };

    // What a gathering reads of the mail.
    struct Source {
        const MessageTable &messages;
        Lookups lookups;
    };

    // Everyone in the sender, To and Cc fields of the counted mail, in the contacts' order.
    static QList<Contact> gather(const Source &source);

    // The contacts of the mail in `source`: gathered whole on the first read or after the lookups changed,
    // otherwise the changes followed since the last read are put into the list.
    QList<Contact> contacts(const Source &source) const;
    // The contact under a lower-cased address, as the contacts would list it.
    std::optional<Contact> contact(const QString &key, const Source &source) const;

    // One message changes from `before` to `after` (either absent when it comes or goes). Nothing is done
    // before the first read; lookups unlike those of the last read leave the next read to gather whole.
    void follow(const MessageSummary *before, const MessageSummary *after, const Lookups &lookups);
    // The whole table was replaced: the next read gathers whole.
    void forget();
    // Whether `follow` does anything: callers skip working out its inputs otherwise.
    bool following() const { return m_built; }

    // Whether a change of one message leaves the contacts as they were: the same people, date and counting.
    static bool samePeople(const MessageSummary &before, const MessageSummary &after, bool countedBefore,
                           bool countedAfter);

    // At most `limit` addresses for typed text: those whose address or name contains it, the ones where
    // it starts the address or a word of the name first, each group in the contacts' order.
    static QList<MailAddress> suggestions(const QList<Contact> &contacts, const QString &text, int limit);

private:
    // One person's tally: the contact as listed, and how many occurrences hold its newest date and its
    // written form, so that a removal knows whether another one still does.
    struct Tally {
        Contact contact;
        int atLast = 0;
        double writtenDate = 0;
        int atWritten = 0;
    };
    using Tallies = QHash<QString, Tally>;

    // Calls `each(key, person)` for every counted person of a counted message.
    template <typename Each>
    static void people(const MessageSummary &message, const Lookups &lookups, Each &&each);
    static void add(Tallies &tallies, const QString &key, const MailAddress &person, double date);
    static Tallies tally(const Source &source);
    // Counts one occurrence out; returns whether the tally's date or written form must be found again.
    bool take(const QString &key, const MailAddress &person, double date);
    void touch(const QString &key) const;
    // Finds the date and written form of the tallies whose holder left, in one pass over the mail.
    void refresh(const Source &source) const;
    // Puts the touched tallies into the sorted list.
    void resort() const;
    void build(const Source &source) const;

    mutable bool m_built = false;
    mutable Lookups m_lookups;
    mutable Tallies m_tallies;
    mutable QList<Contact> m_contacts;
    // The people changed since the list was sorted, each with the contact the list holds for it, if any.
    mutable QHash<QString, std::optional<Contact>> m_touched;
    mutable QSet<QString> m_stale;
};
