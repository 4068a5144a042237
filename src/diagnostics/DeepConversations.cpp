/*
 * Checks conversation grouping and the list's date labels against a live MailStore.
 * threadsAndDates plants three messages in the first demo account, turns grouping on and reads
 * conversations back through conversationOf. It then switches grouping off and removes the
 * messages before any date check runs. The date checks feed ListDate::list and daySectionTitle
 * instants shifted by whole calendar days with addDays. threadMessage builds each fixture as a
 * read INBOX summary.
 */
#include "DeepTest.h"

#include "DaySection.h"
#include "ListDate.h"
#include "MailStore.h"
#include "Timestamp.h"

#include <unicode/smpdtfmt.h>

#include <algorithm>

namespace {

// With grouping off the result is just the one looked-up summary, so callers see threads only
// while the setting is on.
QList<MessageSummary> conversationOf(const MailStore &store, const QString &id)
{
    const MessageSummary message = store.messages().value(id);
    return store.settings().groupConversations ? store.mailLists().conversation(message)
                                               : QList<MessageSummary>{message};
}

// Shifts through a date-time so the step follows calendar days rather than a fixed count of
// seconds; addDays(now, -3) keeps the clock time and moves three days back.
double addDays(double date, int days)
{
    return Timestamp::fromDateTime(Timestamp::toDateTime(date).addDays(days));
}

} // namespace

// Builds a minimal summary that is enough for the store to list and thread it, already marked as
// seen.
MessageSummary DeepTest::threadMessage(const QString &accountID, const QString &id, const QString &messageID,
                                       const QString &sender, const QString &subject, double date)
{
    MessageSummary message;
    message.id = id;
    message.accountID = accountID;
    message.folderRawPath = u"INBOX"_qs;
    // The hash modulo 9000 gives 0 to 8999, so the uid falls in 90000 to 98999; it follows from
    // the id, and two ids can share one.
    message.uid = 90'000 + std::uint32_t(qHash(id) % 9'000);
    message.messageID = messageID;
    message.from = MailAddress{QString(), sender};
    message.subject = subject;
    message.date = date;
    message.seen = true;
    return message;
}

// A reply joins the message it answers, while another sender's mail with the same subject stays
// apart; the list writes today as a time, yesterday as "Yesterday", a recent day as its weekday, and
// never a future date as a weekday.
void DeepTest::threadsAndDates(MailStore &store)
{
    // Without a demo account the test stops after its header and checks nothing.
    header(u"\nConversations and dates"_qs);
    const auto sample = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                     [](const Account &account) { return account.isDemo; });
    if (sample == store.accounts().cend())
        return;

    // The fixtures fall thirty, twenty and ten minutes before this instant, so all lie in the past
    // and deep-t1 is the oldest.
    const double start = Timestamp::now();
    const QString m1 = u"<thread-1@deep.example>"_qs, m2 = u"<thread-2@deep.example>"_qs;
    MessageSummary reply = threadMessage(sample->id, u"deep-t2"_qs, m2, u"ben@deep.example"_qs, u"Re: Hello"_qs,
                                         start - 1'200);
    // Only these two fields tie the reply to deep-t1; deep-t3 shares the subject "Hello" but has
    // another sender and no such link.
    reply.inReplyTo = m1;
    reply.references = {m1};
    const QList<MessageSummary> fixtures{
        threadMessage(sample->id, u"deep-t1"_qs, m1, u"ada@deep.example"_qs, u"Hello"_qs, start - 1'800),
        reply,
        threadMessage(sample->id, u"deep-t3"_qs, u"<thread-3@deep.example>"_qs, u"cy@deep.example"_qs, u"Hello"_qs,
                      start - 600),
    };
    for (const MessageSummary &message : fixtures)
        store.setMessage(message);
    // Grouping must be on before conversationOf is called, or each lookup returns a single
    // message.
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = true; });

    QStringList replyThread;
    for (const MessageSummary &message : conversationOf(store, u"deep-t2"_qs))
        replyThread.append(message.id);
    // The expected list also fixes the order, so the conversation must come back oldest first.
    check(u"A reply joins the message it answers"_qs, replyThread == QStringList{u"deep-t1"_qs, u"deep-t2"_qs},
          [=] { return replyThread.join(u','); });
    const QList<MessageSummary> otherThread = conversationOf(store, u"deep-t3"_qs);
    check(u"Someone else's mail with the same subject stays apart"_qs,
          std::none_of(otherThread.cbegin(), otherThread.cend(),
                       [](const MessageSummary &message) { return message.id == u"deep-t1"; }));

    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    for (const MessageSummary &message : fixtures)
        store.removeMessage(message.id);

    // A fresh reading of the clock, taken after the store work above.
    const double now = Timestamp::now();
    const QStringList weekdays{u"Monday"_qs,   u"Tuesday"_qs,  u"Wednesday"_qs, u"Thursday"_qs,
                               u"Friday"_qs,   u"Saturday"_qs, u"Sunday"_qs};
    const QString tomorrow = ListDate::list(addDays(now, 1));
    check(u"A date ahead of today (wrong clock) isn't shown as a weekday"_qs, !weekdays.contains(tomorrow),
          [=] { return tomorrow; });
    check(u"Yesterday says Yesterday"_qs, ListDate::list(addDays(now, -1)) == u"Yesterday");
    const double threeAgo = addDays(now, -3);
    const LocaleCalendar &calendar = LocaleCalendar::current();
    // If no weekday formatter can be made for the locale, the check fails instead of being
    // skipped.
    const auto weekdayFormat = LocaleCalendar::patternFormat(calendar.localeID(), u"EEEE"_qs);
    const QString threeAgoText = ListDate::list(threeAgo);
    check(u"Three days ago is its weekday"_qs,
          weekdayFormat && threeAgoText == calendar.format(*weekdayFormat, threeAgo), [=] { return threeAgoText; });
    const QString todayText = ListDate::list(now);
    // In a 12-hour locale today's text must end in AM or PM as well as contain a colon.
    const bool clock24 = ListDate::uses24h();
    check(clock24 ? u"Today shows the time"_qs : u"Today shows the time with AM/PM"_qs,
          todayText.contains(u':') && (clock24 || todayText.endsWith(u"AM") || todayText.endsWith(u"PM")),
          [=] { return todayText; });
    check(u"Section headers: Today, Yesterday"_qs,
          daySectionTitle(now, Timestamp::now(), calendar) == u"Today"
              && daySectionTitle(addDays(now, -1), Timestamp::now(), calendar) == u"Yesterday");
    // Two days ahead of the reference instant, the header must hold a digit, meaning a written
    // date rather than a weekday, "Today" or "Yesterday".
    const QString inTwoDays = daySectionTitle(addDays(now, 2), now, calendar);
    check(u"A section header for a future date isn't a weekday"_qs,
          std::any_of(inTwoDays.cbegin(), inTwoDays.cend(), [](QChar c) { return c.isDigit(); }));
}
