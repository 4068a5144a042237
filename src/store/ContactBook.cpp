#include "ContactBook.h"

#include "FieldText.h"
#include "UnicodeText.h"

#include <algorithm>

QList<ContactBook::Contact> ContactBook::gather(const Source &source)
{
    QHash<QString, Contact> byAddress;
    for (const MessageSummary &message : source.messages) {
        if (!source.counted(message))
            continue;
        const auto count = [&](const MailAddress &person) {
            if (person.email.isEmpty())
                return;
            QString key = UnicodeText::qtLowered(person.email);
            if (source.own.contains(key))
                return;
            const auto found = byAddress.find(key);
            if (found == byAddress.end()) {
                byAddress.insert(std::move(key), Contact{person, 1, message.date});
                return;
            }
            ++found->count;
            found->last = std::max(found->last, message.date);
            // The first name met wins; an address first seen bare takes the first name that comes.
            if (found->address.name.isEmpty() && !person.name.isEmpty())
                found->address = person;
        };
        count(message.from);
        for (const MailAddress &person : message.to)
            count(person);
        for (const MailAddress &person : message.cc)
            count(person);
    }
    QList<Contact> list = byAddress.values();
    std::sort(list.begin(), list.end(), [](const Contact &a, const Contact &b) {
        return a.count != b.count ? a.count > b.count : a.last > b.last;
    });
    return list;
}

QList<ContactBook::Contact> ContactBook::contacts(Stamp stamp, const std::function<Source()> &source) const
{
    if (m_stamp == stamp)
        return m_contacts;
    m_contacts = gather(source());
    m_stamp = stamp;
    return m_contacts;
}

bool ContactBook::samePeople(const MessageSummary &before, const MessageSummary &after, bool countedBefore,
                             bool countedAfter)
{
    if (countedBefore != countedAfter)
        return false;
    return !countedBefore
        || (before.date == after.date && before.from == after.from && before.to == after.to && before.cc == after.cc);
}

void ContactBook::carry(Stamp was, Stamp is) const
{
    if (m_stamp == was)
        m_stamp = is;
}

QList<MailAddress> ContactBook::suggestions(const QList<Contact> &contacts, const QString &text, int limit)
{
    // Spaces and tabs only: a line break typed into the field is part of the text.
    const QString q = FieldText::trimmed(text).toString().toLower();
    if (q.isEmpty() || limit <= 0)
        return {};

    QList<MailAddress> leading, inside;
    QSet<QString> kept;
    for (const Contact &contact : contacts) {
        const QString email = UnicodeText::qtLowered(contact.address.email);
        const QString name = contact.address.name.toLower();
        if (!email.contains(q) && !name.contains(q))
            continue;
        if (kept.contains(email))
            continue;
        kept.insert(email);
        const QList<QStringView> words = QStringView(name).split(u' ', Qt::SkipEmptyParts);
        const bool wordStart = email.startsWith(q)
            || std::any_of(words.cbegin(), words.cend(), [&q](QStringView word) { return word.startsWith(q); });
        (wordStart ? leading : inside).append(contact.address);
    }
    leading += inside;
    return leading.mid(0, limit);
}
