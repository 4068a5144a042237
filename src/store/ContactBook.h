#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

// The people met in the mail and the address suggestions made from them.
//
// Invariants:
// - one contact per address ignoring case; the user's own addresses never appear;
// - the contacts are ordered by count, most frequent first, equal counts by their newest message;
// - the list handed out always belongs to the stamp asked with: a stamp unlike the last one gathers again,
//   an equal one gathers nothing, and one the list was carried to (`carry`) by a change that left everyone's
//   people as they were gathers nothing either.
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

    // The state of the mail the contacts are drawn from: any change of it raises one of the two.
    struct Stamp {
        std::int64_t data = -1;
        std::int64_t lookups = -1;

        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    // What a gathering reads of the mail.
    struct Source {
        const MessageTable &messages;
        // Whether the message's people count (mail outside Spam).
        std::function<bool(const MessageSummary &)> counted;
        // The user's own addresses, lower-cased.
        QSet<QString> own;
    };

    // Everyone in the sender, To and Cc fields of the counted mail, in the contacts' order.
    static QList<Contact> gather(const Source &source);

    // The contacts of the mail at `stamp`; `source` is asked only when the stamp moved since the last call.
    // Suggestions read them on every keystroke.
    QList<Contact> contacts(Stamp stamp, const std::function<Source()> &source) const;

    // Whether a change of one message leaves the contacts as they were: the same people, date and counting.
    static bool samePeople(const MessageSummary &before, const MessageSummary &after, bool countedBefore,
                           bool countedAfter);
    // The contacts gathered at `was` stand for `is`: a click, a flag or a label moves the stamp, not the people.
    void carry(Stamp was, Stamp is) const;

    // At most `limit` addresses for typed text: those whose address or name contains it, the ones where
    // it starts the address or a word of the name first, each group in the contacts' order.
    static QList<MailAddress> suggestions(const QList<Contact> &contacts, const QString &text, int limit);

private:
    mutable Stamp m_stamp;
    mutable QList<Contact> m_contacts;
};
