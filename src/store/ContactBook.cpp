/*
 * Builds the address book from counted mail: every lower-cased address, other than the user's own,
 * gets a tally of how often it appears, its newest date and its best-written form. A build tallies
 * the whole table and sorts by count, newest date, then address; follow then patches the tallies
 * per changed message, remembering touched people and those whose newest date or written form may
 * be lost. contacts and contact rebuild when the lookups differ, otherwise re-scan only stale
 * people and re-place only touched ones, so the cache stays right only if follow sees each change
 * of the table.
 */
#include "ContactBook.h"

#include "FieldText.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

using Contact = ContactBook::Contact;

// The contacts' order; the address breaks ties so that no order of the table shows through.
bool listedBefore(const Contact &a, const Contact &b)
{
    // Most-met first, then most recently met: counts 5 and 3 put the 5 first whatever the dates.
    if (a.count != b.count)
        return a.count > b.count;
    if (a.last != b.last)
        return a.last > b.last;
    // A case-insensitive compare orders addresses; the exact compare then settles a tie that
    // differs only in case.
    const int folded = a.address.email.compare(b.address.email, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.address.email < b.address.email;
}

// Whether an occurrence written `a` on `aDate` is a better form of the contact than `b` on `bDate`.
bool betterWritten(const MailAddress &a, double aDate, const MailAddress &b, double bDate)
{
    // A form with a name beats one without, then the newer date wins; name and address order
    // settle equal dates, so the chosen form never depends on message order.
    if (a.name.isEmpty() != b.name.isEmpty())
        return !a.name.isEmpty();
    if (aDate != bDate)
        return aDate > bDate;
    if (a.name != b.name)
        return a.name < b.name;
    return a.email < b.email;
}

// A share of the contacts above which sorting them all costs less than moving each touched one.
constexpr qsizetype wholeSortShare = 8;

} // namespace

template <typename Each>
void ContactBook::people(const MessageSummary &message, const Lookups &lookups, Each &&each)
{
    // A message the lookups do not count adds nobody.
    if (!lookups.counted(message))
        return;
    const auto one = [&](const MailAddress &person) {
        // Empty addresses are skipped. A person listed twice in one message is reported, and
        // counted, twice.
        if (person.email.isEmpty())
            return;
        const QString key = UnicodeText::qtLowered(person.email);
        if (!lookups.own.contains(key))
            each(key, person);
    };
    one(message.from);
    for (const MailAddress &person : message.to)
        one(person);
    for (const MailAddress &person : message.cc)
        one(person);
}

void ContactBook::add(Tallies &tallies, const QString &key, const MailAddress &person, double date)
{
    const auto found = tallies.find(key);
    if (found == tallies.end()) {
        // A new person starts with count 1, this date as the newest, held once, and this
        // occurrence as the written form, held once.
        tallies.insert(key, Tally{Contact{person, 1, date}, 1, date, 1});
        return;
    }
    Tally &tally = *found;
    ++tally.contact.count;
    // atLast counts occurrences at the newest date, so take knows when its last one goes: dates 10
    // and 10 give atLast 2, and only removing both loses the date.
    if (date > tally.contact.last) {
        tally.contact.last = date;
        tally.atLast = 1;
    } else if (date == tally.contact.last) {
        ++tally.atLast;
    }
    // The held form on its date adds to atWritten; a better form replaces it and restarts at 1; a
    // worse form changes nothing.
    if (date == tally.writtenDate && person == tally.contact.address) {
        ++tally.atWritten;
    } else if (betterWritten(person, date, tally.contact.address, tally.writtenDate)) {
        tally.contact.address = person;
        tally.writtenDate = date;
        tally.atWritten = 1;
    }
}

ContactBook::Tallies ContactBook::tally(const Source &source)
{
    Tallies tallies;
    for (const MessageSummary &message : source.messages) {
        people(message, source.lookups,
               [&](const QString &key, const MailAddress &person) { add(tallies, key, person, message.date); });
    }
    return tallies;
}

QList<ContactBook::Contact> ContactBook::gather(const Source &source)
{
    const Tallies tallies = tally(source);
    QList<Contact> list;
    list.reserve(tallies.size());
    for (const Tally &each : tallies)
        list.append(each.contact);
    std::sort(list.begin(), list.end(), listedBefore);
    return list;
}

void ContactBook::build(const Source &source) const
{
    m_tallies = tally(source);
    m_contacts.clear();
    m_contacts.reserve(m_tallies.size());
    for (const Tally &each : std::as_const(m_tallies))
        m_contacts.append(each.contact);
    std::sort(m_contacts.begin(), m_contacts.end(), listedBefore);
    m_lookups = source.lookups;
    m_touched.clear();
    m_stale.clear();
    m_built = true;
}

QList<ContactBook::Contact> ContactBook::contacts(const Source &source) const
{
    // Different lookups change who is counted, so patching is useless and the whole book is
    // rebuilt.
    if (!m_built || !(m_lookups == source.lookups)) {
        build(source);
        return m_contacts;
    }
    // Stale tallies are fixed before resorting so touched people are placed by their true dates.
    refresh(source);
    resort();
    return m_contacts;
}

std::optional<ContactBook::Contact> ContactBook::contact(const QString &key, const Source &source) const
{
    // Only a stale key needs the re-scan; the other tallies are exact.
    if (!m_built || !(m_lookups == source.lookups))
        build(source);
    else if (m_stale.contains(key))
        refresh(source);
    const auto found = m_tallies.constFind(key);
    if (found == m_tallies.cend())
        return std::nullopt;
    return found->contact;
}

void ContactBook::touch(const QString &key) const
{
    // Only the first touch records the entry as the list holds it, because resort looks that old
    // entry up by value; nullopt means the list lacks the person.
    if (m_touched.contains(key))
        return;
    const auto found = m_tallies.constFind(key);
    m_touched.insert(key, found == m_tallies.cend() ? std::nullopt : std::optional<Contact>(found->contact));
}

bool ContactBook::take(const QString &key, const MailAddress &person, double date)
{
    const auto found = m_tallies.find(key);
    if (found == m_tallies.end())
        return false;
    Tally &tally = *found;
    // The last occurrence gone: the person leaves the book and has nothing left to refresh.
    if (--tally.contact.count == 0) {
        m_tallies.erase(found);
        m_stale.remove(key);
        return false;
    }
    bool lost = false;
    // True when the newest date or written form lost its last holder, which only a re-scan can
    // replace: atLast 1 at date 10, removed, leaves the count but no known newest date.
    if (date == tally.contact.last)
        lost = --tally.atLast == 0;
    if (date == tally.writtenDate && person == tally.contact.address)
        lost = --tally.atWritten == 0 || lost;
    return lost;
}

void ContactBook::follow(const MessageSummary *before, const MessageSummary *after, const Lookups &lookups)
{
    if (!m_built)
        return;
    if (!(lookups == m_lookups)) {
        // Cleared, so the next read rebuilds under the new lookups.
        forget();
        return;
    }
    // Same date, same people and same counting move no tally.
    if (before && after
        && samePeople(*before, *after, lookups.counted(*before), lookups.counted(*after)))
        return;
    // The new form first: a message that keeps a person's newest date or written form never makes them stale.
    if (after) {
        people(*after, lookups, [&](const QString &key, const MailAddress &person) {
            touch(key);
            add(m_tallies, key, person, after->date);
        });
    }
    if (before) {
        people(*before, lookups, [&](const QString &key, const MailAddress &person) {
            touch(key);
            if (take(key, person, before->date))
                m_stale.insert(key);
        });
    }
}

void ContactBook::forget()
{
    m_built = false;
    m_tallies.clear();
    m_contacts.clear();
    m_touched.clear();
    m_stale.clear();
}

void ContactBook::refresh(const Source &source) const
{
    if (m_stale.isEmpty())
        return;
    Tallies found;
    for (const MessageSummary &message : source.messages) {
        people(message, source.lookups, [&](const QString &key, const MailAddress &person) {
            if (m_stale.contains(key))
                add(found, key, person, message.date);
        });
    }
    for (const QString &key : std::as_const(m_stale)) {
        const auto again = found.constFind(key);
        const auto tally = m_tallies.find(key);
        // A stale person with no occurrence found or no tally left is skipped.
        if (again == found.cend() || tally == m_tallies.end())
            continue;
        // The count was kept exact; only the newest date and the written form were lost.
        Tally fresh = *again;
        fresh.contact.count = tally->contact.count;
        *tally = fresh;
    }
    m_stale.clear();
}

void ContactBook::resort() const
{
    if (m_touched.isEmpty())
        return;
    // Many touched: sorting everything is cheaper; 20 touched among 100 contacts gives 160 > 100,
    // so the whole list is resorted.
    if (m_touched.size() * wholeSortShare > m_contacts.size()) {
        m_contacts.clear();
        m_contacts.reserve(m_tallies.size());
        for (const Tally &each : std::as_const(m_tallies))
            m_contacts.append(each.contact);
        std::sort(m_contacts.begin(), m_contacts.end(), listedBefore);
        m_touched.clear();
        return;
    }
    // Out go the touched people where the list holds them, in one pass; in come their new tallies, merged.
    QList<qsizetype> gone;
    QList<Contact> fresh;
    for (auto each = m_touched.cbegin(); each != m_touched.cend(); ++each) {
        // The old entry is found by binary search on its recorded value, which the still-sorted
        // list holds; its index joins the removals.
        if (const std::optional<Contact> &listed = each.value()) {
            const auto at = std::lower_bound(m_contacts.cbegin(), m_contacts.cend(), *listed, listedBefore);
            Q_ASSERT(at != m_contacts.cend() && *at == *listed);
            gone.append(at - m_contacts.cbegin());
        }
        // A person still tallied joins the merge with the current contact; one who left adds
        // nothing.
        if (const auto tally = m_tallies.constFind(each.key()); tally != m_tallies.cend())
            fresh.append(tally->contact);
    }
    // Sorted removal indexes let the single pass below skip them in order.
    std::sort(gone.begin(), gone.end());
    std::sort(fresh.begin(), fresh.end(), listedBefore);
    QList<Contact> list;
    list.reserve(m_contacts.size() - gone.size() + fresh.size());
    auto next = fresh.cbegin();
    auto skip = gone.cbegin();
    // A merge of two sorted lists: before each kept entry go the fresh ones ordered before it.
    for (qsizetype i = 0; i < m_contacts.size(); ++i) {
        if (skip != gone.cend() && *skip == i) {
            ++skip;
            continue;
        }
        const Contact &kept = m_contacts.at(i);
        while (next != fresh.cend() && listedBefore(*next, kept))
            list.append(*next++);
        list.append(kept);
    }
    // Fresh entries ordered after every kept one go at the end.
    while (next != fresh.cend())
        list.append(*next++);
    m_contacts = std::move(list);
    m_touched.clear();
}

bool ContactBook::samePeople(const MessageSummary &before, const MessageSummary &after, bool countedBefore,
                             bool countedAfter)
{
    // Counted on one side only changes who is tallied.
    if (countedBefore != countedAfter)
        return false;
    // Counted on neither side adds and removes nobody.
    return !countedBefore
        || (before.date == after.date && before.from == after.from && before.to == after.to && before.cc == after.cc);
}

QList<MailAddress> ContactBook::suggestions(const QList<Contact> &contacts, const QString &text, int limit)
{
    // Spaces and tabs only: a line break typed into the field is part of the text.
    const QString q = FieldText::trimmed(text).toString().toLower();
    // An empty query or a limit of zero or less gives no suggestions.
    if (q.isEmpty() || limit <= 0)
        return {};

    QList<MailAddress> leading, inside;
    QSet<QString> kept;
    for (const Contact &contact : contacts) {
        const QString email = UnicodeText::qtLowered(contact.address.email);
        const QString name = contact.address.name.toLower();
        if (!email.contains(q) && !name.contains(q))
            continue;
        // Only the first contact in `contacts` for a lowered address is suggested.
        if (kept.contains(email))
            continue;
        kept.insert(email);
        const QList<QStringView> words = QStringView(name).split(u' ', Qt::SkipEmptyParts);
        // A match at the start of the address or of a name word ranks before a match inside: for
        // "an", "anna@…" comes before "joan@…".
        const bool wordStart = email.startsWith(q)
            || std::any_of(words.cbegin(), words.cend(), [&q](QStringView word) { return word.startsWith(q); });
        (wordStart ? leading : inside).append(contact.address);
    }
    // Leading matches then inner ones, each in the order of `contacts`, cut to `limit`.
    leading += inside;
    return leading.mid(0, limit);
}
