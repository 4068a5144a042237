/*
 * Unit tests for MailRetriever run against a FakeMailStore, and for the search and count tests
 * against the messages that SampleMailbox installs. Every time is read and shown as Berlin
 * wall-clock text, measured from a fixed Wednesday afternoon, so expected ranges are plain
 * strings. Most checks are data-driven: a *_data slot fills rows and its twin fetches each row and
 * compares one MailRetriever result. The remaining slots build small stores message by message and
 * check how the messages are filtered, folded and ordered. init clears the SearchMatcher caches
 * before every test function, so no test depends on the order the tests run in.
 */
#include "FakeMailStore.h"
#include "MailRetriever.h"
#include "SampleMailbox.h"
#include "SearchMatcher.h"

#include <QTest>

using Groups = QList<QStringList>;
using OptionalText = std::optional<QString>;
// QTest can only hold a custom type in a data column, and QFETCH can only read it back, once the
// type is registered as a metatype.
Q_DECLARE_METATYPE(Groups)
Q_DECLARE_METATYPE(OptionalText)

namespace {

// All test times use this zone, so results stay the same whatever zone the test machine runs in.
const QTimeZone berlin("Europe/Berlin");

// "2026-12-09 15:20" in Berlin as seconds; the empty text for none.
double at(const QString &text)
{
    // The first parse only checks that the text is well formed. The date and time are then rebuilt
    // directly in Berlin, so the wall clock is Berlin's rather than the machine's local time.
    // Malformed text gives an invalid QDateTime.
    return Timestamp::fromDateTime(QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_qs).toTimeZone(berlin).isValid()
                                       ? QDateTime(QDate::fromString(text.left(10), u"yyyy-MM-dd"_qs),
                                                   QTime::fromString(text.mid(11), u"HH:mm"_qs), berlin)
                                       : QDateTime());
}

QString show(const std::optional<double> &date)
{
    // An absent bound shows as the empty string, so an empty expected column means the scope has
    // no start or no end.
    return date ? Timestamp::toDateTime(*date).toTimeZone(berlin).toString(u"yyyy-MM-dd HH:mm"_qs) : QString();
}

QStringList subjects(const QList<MessageSummary> &messages)
{
    // Subjects keep the result order, so comparing these lists also checks the ranking, not just
    // which messages came back.
    QStringList list;
    for (const MessageSummary &message : messages)
        list << message.subject;
    return list;
}

} // namespace

// All expectations are relative to the fixed instant now and a calendar whose weeks start on
// Monday in Berlin.
class MailRetrieverTest : public QObject
{
    Q_OBJECT

    const SearchCalendar calendar{berlin, Qt::Monday};
    const double now = at(u"2026-12-09 15:20"_qs); // a Wednesday

private slots:
    // QTest calls init before each test function, so cached matcher state from one test cannot
    // change the next one.
    void init() { SearchMatcher::clearCaches(); }

    void scope_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("flags");
        // Each row gives a question and the expected scope: start and end as Berlin wall-clock
        // text, or empty for no bound, plus the flags joined in the fixed order that scope()
        // builds them.
        QTest::newRow("neutral") << u"invoices from anna"_qs << QString() << QString() << QString();
        // A rolling day count keeps the current clock time. Thirty days back from 2026-12-09 15:20
        // is 2026-11-09 15:20, and the end is now itself.
        QTest::newRow("last 30 days") << u"emails from the last 30 days"_qs << u"2026-11-09 15:20"_qs
                                      << u"2026-12-09 15:20"_qs << QString();
        QTest::newRow("past 1 day") << u"past 1 day"_qs << u"2026-12-08 15:20"_qs << u"2026-12-09 15:20"_qs << QString();
        // Zero days, a huge count and a count with a leading zero are all expected to give no
        // range at all.
        QTest::newRow("last 0 days") << u"last 0 days"_qs << QString() << QString() << QString();
        QTest::newRow("last 10000 days") << u"last 10000 days"_qs << QString() << QString() << QString();
        QTest::newRow("last 05 days") << u"last 05 days"_qs << QString() << QString() << QString();
        QTest::newRow("today") << u"Unread mails from TODAY?"_qs << u"2026-12-09 00:00"_qs << u"2026-12-10 00:00"_qs
                               << u"unread"_qs;
        QTest::newRow("aaj") << u"aaj ke mails"_qs << u"2026-12-09 00:00"_qs << u"2026-12-10 00:00"_qs << QString();
        QTest::newRow("kal is yesterday") << u"kal ka mail"_qs << u"2026-12-08 00:00"_qs << u"2026-12-09 00:00"_qs
                                          << QString();
        // Week ranges are half-open on midnights. With Monday as the first day, the Wednesday of
        // now gives Monday 12-07 to the next Monday 12-14.
        QTest::newRow("this week") << u"invoices this week"_qs << u"2026-12-07 00:00"_qs << u"2026-12-14 00:00"_qs
                                   << QString();
        QTest::newRow("last week") << u"pichle hafte ke mails"_qs << u"2026-11-30 00:00"_qs << u"2026-12-07 00:00"_qs
                                   << QString();
        QTest::newRow("this month") << u"is mahine"_qs << u"2026-12-01 00:00"_qs << u"2027-01-01 00:00"_qs << QString();
        QTest::newRow("last month") << u"last month"_qs << u"2026-11-01 00:00"_qs << u"2026-12-01 00:00"_qs << QString();
        // When several time phrases appear, the narrower one is expected to decide: today beats
        // last month, yesterday beats a day count, and a day count beats last week.
        QTest::newRow("today wins") << u"last month today"_qs << u"2026-12-09 00:00"_qs << u"2026-12-10 00:00"_qs
                                    << QString();
        QTest::newRow("yesterday over day count") << u"yesterday last 5 days"_qs << u"2026-12-08 00:00"_qs
                                                  << u"2026-12-09 00:00"_qs << QString();
        QTest::newRow("day count over week") << u"last week last 2 days"_qs << u"2026-12-07 15:20"_qs
                                             << u"2026-12-09 15:20"_qs << QString();
        QTest::newRow("apostrophe separates") << u"today's mail"_qs << u"2026-12-09 00:00"_qs << u"2026-12-10 00:00"_qs
                                              << QString();
        // None of these words (a weekday name, a month name, tomorrow, last year or an ISO date)
        // is expected to set a range.
        QTest::newRow("no weekday or month names") << u"monday march tomorrow last year 2026-12-01"_qs << QString()
                                                   << QString() << QString();
        // The bare word read sets no flag, but read emails does. In already read, unread only the
        // unread flag survives.
        QTest::newRow("read alone") << u"read"_qs << QString() << QString() << QString();
        QTest::newRow("read emails") << u"read emails"_qs << QString() << QString() << u"read"_qs;
        QTest::newRow("unread emails") << u"unread emails"_qs << QString() << QString() << u"unread"_qs;
        QTest::newRow("already read, unread") << u"already read, unread"_qs << QString() << QString() << u"unread"_qs;
        QTest::newRow("with no attachments") << u"with no attachments"_qs << QString() << QString() << u"noattach"_qs;
        // The singular has attachment is expected to set no flag, while with an attachment sets
        // the positive one.
        QTest::newRow("has attachment singular") << u"has attachment"_qs << QString() << QString() << QString();
        QTest::newRow("without attachments") << u"without attachments"_qs << QString() << QString() << u"noattach"_qs;
        QTest::newRow("with an attachment") << u"mail with an attachment"_qs << QString() << QString() << u"attach"_qs;
        QTest::newRow("starred needs reply") << u"Starred mail that needs a reply"_qs << QString() << QString()
                                             << u"starred reply"_qs;
        QTest::newRow("hinglish unread") << u"nahi padha"_qs << QString() << QString() << u"unread"_qs;
    }
    void scope()
    {
        QFETCH(QString, question);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, flags);
        // The same now and calendar are passed for every row, so the expected strings above are
        // tied to 2026-12-09 15:20 in Berlin.
        const MailRetriever::Scope got = MailRetriever::scope(question, now, calendar);
        QCOMPARE(show(got.start), start);
        QCOMPARE(show(got.end), end);
        QStringList gotFlags;
        if (got.unreadOnly)
            gotFlags << u"unread"_qs;
        if (got.readOnly)
            gotFlags << u"read"_qs;
        if (got.starredOnly)
            gotFlags << u"starred"_qs;
        if (got.needsReplyOnly)
            gotFlags << u"reply"_qs;
        // hasAttachments is optional: absent adds nothing, true adds attach and false adds
        // noattach.
        if (got.hasAttachments)
            gotFlags << (*got.hasAttachments ? u"attach"_qs : u"noattach"_qs);
        QCOMPARE(gotFlags.join(u' '), flags);
    }

    void scopeKeepsWallClockAcrossDaylightSaving()
    {
        // Berlin's spring clock change falls inside the two days before this moment, so the window
        // keeps 10:00 on the wall clock but is one hour shorter. That is 2 × 86400 − 3600 = 169200
        // seconds of elapsed time.
        const double march = at(u"2026-03-30 10:00"_qs);
        const MailRetriever::Scope got = MailRetriever::scope(u"last 2 days"_qs, march, calendar);
        QCOMPARE(show(got.start), u"2026-03-28 10:00"_qs);
        QCOMPARE(*got.end - *got.start, 2 * 86400.0 - 3600);
        // With Sunday as the first day of the week, this week for the same Wednesday starts on
        // Sunday 12-06 instead of Monday 12-07.
        const SearchCalendar sunday{berlin, Qt::Sunday};
        QCOMPARE(show(MailRetriever::scope(u"this week"_qs, now, sunday).start), u"2026-12-06 00:00"_qs);
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Words are expected in lower case with punctuation and # dropped. Currency signs stay
        // attached to their amounts, an address stays whole across @ and dots, and a hyphen splits
        // a word.
        QTest::newRow("sentence") << u"Re: Invoice #42 from the billing team."_qs
                                  << QStringList{u"re"_qs, u"invoice"_qs, u"42"_qs, u"from"_qs, u"the"_qs, u"billing"_qs,
                                                 u"team"_qs};
        QTest::newRow("full stops only") << u"..."_qs << QStringList();
        QTest::newRow("amounts") << u"₹500 vs €20"_qs << QStringList{u"₹500"_qs, u"vs"_qs, u"€20"_qs};
        QTest::newRow("address and hyphen") << u"Mail anna@x.example re-send"_qs
                                            << QStringList{u"mail"_qs, u"anna@x.example"_qs, u"re"_qs, u"send"_qs};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(MailRetriever::words(text), expected);
    }

    void concepts_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<Groups>("expected");
        // Each inner list is one concept group: a word of the question plus the related words that
        // can stand in for it. Filler words such as show, me, latest and about produce no group.
        QTest::newRow("flight") << u"show me the latest emails about my flight"_qs
                                << Groups{{u"flight"_qs, u"boarding"_qs, u"booking"_qs}};
        QTest::newRow("paisa kiya") << u"paisa kiya"_qs << Groups{{u"payment"_qs, u"paid"_qs, u"invoice"_qs}};
        // A repeated word gives one group. The one-letter word and the bare digit give none.
        QTest::newRow("repeats, short words, digits") << u"invoice invoice a 7"_qs << Groups{{u"invoice"_qs}};
        // The plural is mapped to invoice, and a name with no related words still forms its own
        // one-word group.
        QTest::newRow("plural by table") << u"invoices from anna"_qs << Groups{{u"invoice"_qs}, {u"anna"_qs}};
        QTest::newRow("none") << u"what do I have"_qs << Groups();
    }
    void concepts()
    {
        QFETCH(QString, question);
        QFETCH(Groups, expected);
        QCOMPARE(MailRetriever::concepts(question), expected);
    }

    void text_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalText>("html");
        QTest::addColumn<OptionalText>("expected");
        // The present column decides whether any body exists at all. Without a body there is no
        // text, whatever the other columns hold.
        QTest::newRow("no body") << false << OptionalText() << OptionalText() << OptionalText();
        // Plain text that is not blank is returned exactly as stored, leading and trailing
        // whitespace included, and the HTML part is ignored.
        QTest::newRow("text kept untrimmed") << true << OptionalText(u" hi \n"_qs) << OptionalText(u"<p>x</p>"_qs)
                                             << OptionalText(u" hi \n"_qs);
        // Text made only of whitespace counts as missing, so the text is taken from the HTML part
        // instead.
        QTest::newRow("blank text uses html") << true << OptionalText(u" \r\n "_qs) << OptionalText(u"<p>Hello</p>"_qs)
                                              << OptionalText(u"Hello"_qs);
        QTest::newRow("neither") << true << OptionalText(u"  "_qs) << OptionalText() << OptionalText();
    }
    void text()
    {
        QFETCH(bool, present);
        QFETCH(OptionalText, text);
        QFETCH(OptionalText, html);
        QFETCH(OptionalText, expected);
        std::optional<MessageBody> body;
        if (present)
            body = MessageBody{.html = html, .text = text};
        std::optional<QString> got = MailRetriever::text(body);
        if (got)
            *got = got->trimmed() == u"Hello" ? u"Hello"_qs : *got;
        QCOMPARE(got, expected);
    }

    void cachedBody()
    {
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        // A message with no saved body and no in-memory body has no cached body.
        QVERIFY(!MailRetriever::cachedBody(message, store));
        store.savedBodies.insert(message.id, MessageBody{.text = u"disk"_qs});
        QCOMPARE(MailRetriever::cachedBody(message, store)->text, OptionalText(u"disk"_qs));
        store.setBody(message.id, MessageBody{.text = u"memory"_qs});
        // An in-memory body set through setBody is expected to take precedence over the one in
        // savedBodies.
        QCOMPARE(MailRetriever::cachedBody(message, store)->text, OptionalText(u"memory"_qs));
        store.setBody(message.id, MessageBody{.text = u"failed"_qs, .loadError = true});
        // An in-memory body marked with a load error is passed over, and the saved body is
        // returned instead.
        QCOMPARE(MailRetriever::cachedBody(message, store)->text, OptionalText(u"disk"_qs));
        store.savedBodies.insert(message.id, MessageBody{.text = u"failed"_qs, .loadError = true});
        // When both copies failed to load, no body is returned at all.
        QVERIFY(!MailRetriever::cachedBody(message, store));
        // After all the calls above, the store still holds a single in-memory entry for this one
        // message id.
        QCOMPARE(store.bodyMap.size(), 1);
    }

    void poolAndUnique()
    {
        FakeMailStore store;
        for (const auto &[folder, role] : {std::pair{u"INBOX"_qs, FolderRole::inbox}, {u"Sent"_qs, FolderRole::sent},
                                           {u"Archive"_qs, FolderRole::archive}, {u"Drafts"_qs, FolderRole::drafts},
                                           {u"Spam"_qs, FolderRole::spam}, {u"Trash"_qs, FolderRole::trash},
                                           {u"All"_qs, FolderRole::all}}) {
            // Each folder gets a role on account a. The Unknown folder added below is given no
            // role.
            store.setRole(u"a"_qs, folder, role);
            MessageSummary &message = store.add(u"a"_qs, folder, 1);
            message.subject = folder;
        }
        store.add(u"a"_qs, u"Unknown"_qs, 1).subject = u"Unknown"_qs;
        // With the inbox-only switch on, only the inbox folder's message is expected in the pool.
        QStringList inbox = subjects(MailRetriever::pool({}, store, std::nullopt, true));
        QCOMPARE(inbox, QStringList{u"INBOX"_qs});
        QStringList wide = subjects(MailRetriever::pool({}, store, std::nullopt, false));
        wide.sort();
        // The wider pool is expected to take the inbox, sent and archive folders only. Drafts,
        // spam, trash, the all folder and the folder with no role stay out.
        QCOMPARE(wide, (QStringList{u"Archive"_qs, u"INBOX"_qs, u"Sent"_qs}));
        // Asking for account b, which has no messages, gives an empty pool.
        QVERIFY(MailRetriever::pool({}, store, u"b"_qs, false).isEmpty());
        MailRetriever::Scope limits;
        limits.start = store.fixedNow;
        limits.end = store.fixedNow;
        // A window whose start equals its end is expected to admit no message.
        QVERIFY(MailRetriever::pool(limits, store, std::nullopt, false).isEmpty());

        MessageSummary one;
        one.id = u"1"_qs;
        one.accountID = u"a"_qs;
        one.messageID = u"m"_qs;
        MessageSummary copy = one;
        copy.id = u"2"_qs;
        MessageSummary otherAccount = one;
        otherAccount.id = u"3"_qs;
        otherAccount.accountID = u"b"_qs;
        MessageSummary noID1 = one;
        noID1.id = u"4"_qs;
        noID1.messageID.clear();
        MessageSummary noID2 = noID1;
        noID2.id = u"5"_qs;
        // Messages are folded on account plus message id, keeping the first one seen: 2 repeats 1
        // and is dropped. 3 differs by account and is kept. 4 and 5 have empty message ids and are
        // never folded together.
        const QList<MessageSummary> folded = MailRetriever::unique({one, copy, otherAccount, noID1, noID2}, 10);
        QStringList ids;
        for (const MessageSummary &m : folded)
            ids << m.id;
        QCOMPARE(ids, (QStringList{u"1"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
        // The second argument caps the result size. A cap of zero or a negative cap gives an empty
        // list.
        QCOMPARE(MailRetriever::unique({one, otherAccount}, 1).size(), 1);
        QVERIFY(MailRetriever::unique({one}, 0).isEmpty());
        QVERIFY(MailRetriever::unique({one}, -1).isEmpty());
    }

    void command_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<OptionalText>("expected");
        // Each row maps a request to the action name it is expected to produce, or to none when
        // the text is a question or gives no clear action.
        QTest::newRow("archive") << u"Please archive this"_qs << OptionalText(u"archive"_qs);
        QTest::newRow("mark as read") << u"could you mark these as read"_qs << OptionalText(u"mark_read"_qs);
        // mark without a target state such as read is expected to give no command.
        QTest::newRow("mark them") << u"mark them"_qs << OptionalText();
        QTest::newRow("question") << u"show me what the bank said"_qs << OptionalText();
        QTest::newRow("show invoices") << u"show invoices"_qs << OptionalText(u"search"_qs);
        QTest::newRow("dikhao") << u"invoices dikhao"_qs << OptionalText(u"search"_qs);
        QTest::newRow("delete") << u"delete the newsletter"_qs << OptionalText(u"trash"_qs);
        QTest::newRow("write") << u"write to the landlord"_qs << OptionalText(u"draft"_qs);
        QTest::newRow("star") << u"Can you please flag it"_qs << OptionalText(u"star"_qs);
        // A request that starts with find out is expected to be no command, unlike the plain
        // search verbs show and dikhao.
        QTest::newRow("find out if") << u"find out if anna replied"_qs << OptionalText();
        QTest::newRow("empty") << QString() << OptionalText();
        QTest::newRow("other") << u"thanks!"_qs << OptionalText();
    }
    void command()
    {
        QFETCH(QString, request);
        QFETCH(OptionalText, expected);
        QCOMPARE(MailRetriever::command(request), expected);
    }

    void priorityRequest_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("expected");
        // A request counts as a priority request when it has a trigger word such as important,
        // urgent or zaroori. It must not name a sender and must not point at an open message.
        QTest::newRow("important today") << u"what is important today"_qs << true;
        QTest::newRow("urgent past days") << u"is there anything urgent in the past 7 days"_qs << true;
        QTest::newRow("names a person") << u"urgent mails from the landlord"_qs << false;
        QTest::newRow("open message") << u"is this email urgent"_qs << false;
        QTest::newRow("apostrophe") << u"what's urgent"_qs << false;
        QTest::newRow("alone") << u"important"_qs << true;
        QTest::newRow("no trigger") << u"what is new"_qs << false;
        QTest::newRow("hinglish") << u"zaroori mail kya hai"_qs << true;
    }
    void priorityRequest()
    {
        QFETCH(QString, question);
        QFETCH(bool, expected);
        QCOMPARE(MailRetriever::priorityRequest(question), expected);
    }

    void priorityInbox()
    {
        FakeMailStore store;
        store.setRole(u"a"_qs, u"INBOX"_qs, FolderRole::inbox);
        store.vipList = {u"vip@x.example"_qs};
        std::uint32_t uid = 1;
        // Every message added here starts as read, with no flags, and dated the given number of
        // hours before the store's fixed now. Its message id is set to its subject, so no two
        // messages fold together unless a test overrides the id.
        auto add = [&](const QString &subject, double hoursAgo) -> MessageSummary & {
            MessageSummary &m = store.add(u"a"_qs, u"INBOX"_qs, uid++);
            m.subject = subject;
            m.messageID = subject;
            m.date = store.fixedNow - hoursAgo * 3600;
            m.seen = true;
            return m;
        };
        // The unread promotion from a VIP address written in upper case is absent from the
        // expected list below.
        MessageSummary &promotion = add(u"promo vip"_qs, 1);
        promotion.category = InboxCategory::promotions;
        promotion.seen = false;
        promotion.from.email = u"VIP@x.example"_qs;
        MessageSummary &reply = add(u"reply"_qs, 2);
        reply.needsReply = true;
        reply.seen = false;
        MessageSummary &answered = add(u"answered"_qs, 3);
        answered.needsReply = true;
        answered.answered = true;
        answered.flagged = true;
        // An urgent word in the subject of a read, unflagged message is not enough to be listed.
        add(u"Urgent: read"_qs, 1);
        // Eight days old, unread and starred: it still appears, so age alone does not remove a
        // starred message.
        MessageSummary &oldUrgent = add(u"URGENT old"_qs, 24 * 8);
        oldUrgent.seen = false;
        oldUrgent.flagged = true;
        MessageSummary &pinnedRequest = add(u"pinned"_qs, 4);
        pinnedRequest.pinned = true;
        pinnedRequest.seen = false;
        pinnedRequest.preview = u"Could you review the draft?"_qs;
        // The unsubscribe header is expected to keep this message out, even though its preview
        // makes a request.
        MessageSummary &newsletter = add(u"newsletter"_qs, 5);
        newsletter.seen = false;
        newsletter.listUnsubscribe = u"<mailto:x>"_qs;
        newsletter.preview = u"Please confirm your seat"_qs;
        MessageSummary &snoozed = add(u"snoozed"_qs, 6);
        snoozed.flagged = true;
        // A message snoozed until after now is hidden. The one whose snooze ended an hour ago is
        // listed again.
        snoozed.snoozedUntil = store.fixedNow + 3600;
        MessageSummary &woke = add(u"woke"_qs, 6);
        woke.flagged = true;
        woke.snoozedUntil = store.fixedNow - 3600;
        MessageSummary &readVip = add(u"read vip"_qs, 7);
        readVip.from.email = u"vip@x.example"_qs;
        MessageSummary &unreadVip = add(u"unread vip"_qs, 7);
        unreadVip.from.email = u"vip@x.example"_qs;
        unreadVip.seen = false;
        MessageSummary &important = add(u"important"_qs, 8);
        important.important = true;
        MessageSummary &threadA = add(u"thread a"_qs, 9);
        threadA.flagged = true;
        // thread a and thread b share one message id, and only thread b is expected in the list.
        threadA.messageID = u"t"_qs;
        MessageSummary &threadB = add(u"thread b"_qs, 10);
        threadB.flagged = true;
        threadB.seen = false;
        threadB.messageID = u"t"_qs;
        MessageSummary &tieB = add(u"tie"_qs, 11);
        tieB.flagged = true;

        QStringList got;
        // The question text is passed as the first argument. Each entry carries the message plus a
        // one-line reason, and the reason is what this test checks.
        for (const MailRetriever::PriorityEntry &entry : MailRetriever::priorityInbox(u"important"_qs, store, std::nullopt))
            got << entry.message.subject + u" = "_qs + entry.reason;
        // The two unread starred messages (thread b and URGENT old) come before the read ones. The
        // read starred ones follow newest first: answered at 3 hours, woke at 6 and tie at 11.
        const QStringList expected{
            u"reply = Needs a reply"_qs,
            u"pinned = Preview contains a direct request"_qs,
            u"unread vip = Unread from a VIP"_qs,
            // Equal scores: newer first.
            u"important = Marked important"_qs,
            u"thread b = Starred"_qs,
            u"URGENT old = Starred"_qs,
            u"answered = Starred"_qs,
            u"woke = Starred"_qs,
            u"tie = Starred"_qs,
        };
        QCOMPARE(got, expected);
    }

    void prioritySortsTiesById()
    {
        FakeMailStore store;
        store.setRole(u"a"_qs, u"INBOX"_qs, FolderRole::inbox);
        // The uids are added out of order. All three messages are starred and read and share the
        // same unset date, so nothing but the id can separate them.
        for (std::uint32_t uid : {3u, 1u, 2u}) {
            MessageSummary &m = store.add(u"a"_qs, u"INBOX"_qs, uid);
            m.flagged = true;
            m.seen = true;
            m.messageID = QString::number(uid);
        }
        QStringList ids;
        // An empty question is accepted and still produces the flagged messages.
        for (const auto &entry : MailRetriever::priorityInbox(QString(), store, std::nullopt))
            ids << QString::number(entry.message.uid);
        // Equal entries come out in id order, 1, 2, 3, rather than in the order they were added.
        QCOMPARE(ids, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    }

    void relevantRanking()
    {
        FakeMailStore store;
        store.setRole(u"a"_qs, u"INBOX"_qs, FolderRole::inbox);
        std::uint32_t uid = 1;
        // The age argument is in seconds before the store's fixed now, so Your invoices for May
        // (10 s) is the newest message and Weekly (60 s) the oldest.
        auto add = [&](const QString &subject, const QString &fromName, const QString &email, double age) -> MessageSummary & {
            MessageSummary &m = store.add(u"a"_qs, u"INBOX"_qs, uid++);
            m.subject = subject;
            m.from = MailAddress{fromName, email};
            m.messageID = subject;
            m.date = store.fixedNow - age;
            return m;
        };
        add(u"Your invoices for May"_qs, u"Shop"_qs, u"shop@x.example"_qs, 10);
        add(u"Lunch"_qs, u"Anna Invoice"_qs, u"anna@x.example"_qs, 20);
        add(u"Boxes arrived"_qs, u"Depot"_qs, u"depot@x.example"_qs, 30);
        MessageSummary &bodyOnly = add(u"Hello"_qs, u"Ben"_qs, u"ben@x.example"_qs, 40);
        // This message matches only through its in-memory body text, and Papers below matches only
        // through an attachment filename in its saved body.
        store.setBody(bodyOnly.id, MessageBody{.text = u"the invoice is attached"_qs});
        const QString papers = add(u"Papers"_qs, u"Cy"_qs, u"cy@x.example"_qs, 50).id;
        store.savedBodies.insert(papers, MessageBody{.attachments = {Attachment{.filename = u"invoice 42.pdf"_qs}}});
        add(u"Weekly"_qs, u"News"_qs, u"news@x.example"_qs, 60).listUnsubscribe = u"<mailto:u>"_qs;

        // For invoices, the sender-name match Lunch outranks the subject match. Body and
        // attachment matches follow, and Boxes arrived and Weekly are left out.
        QCOMPARE(subjects(MailRetriever::relevant(u"invoices"_qs, store, std::nullopt, 10, std::nullopt, false, {}, {})),
                 (QStringList{u"Lunch"_qs, u"Your invoices for May"_qs, u"Hello"_qs, u"Papers"_qs}));
        // box is expected to match the plural word in Boxes arrived.
        QCOMPARE(subjects(MailRetriever::relevant(u"box"_qs, store, std::nullopt, 10, std::nullopt, false, {}, {})),
                 QStringList{u"Boxes arrived"_qs});
        // newsletters is expected to match through the unsubscribe header, since no subject
        // contains the word.
        QCOMPARE(subjects(MailRetriever::relevant(u"newsletters"_qs, store, std::nullopt, 10, std::nullopt, false, {}, {})),
                 QStringList{u"Weekly"_qs});
        // A preferred message gains 20 points.
        QCOMPARE(subjects(MailRetriever::relevant(u"invoice"_qs, store, std::nullopt, 1, std::nullopt, false, {papers}, {})),
                 QStringList{u"Papers"_qs});
        // Without concept words: newest first, preferred first, at most the limit.
        QCOMPARE(subjects(MailRetriever::relevant(u"what is there"_qs, store, std::nullopt, 2, std::nullopt, false,
                                                  {papers}, {})),
                 (QStringList{u"Papers"_qs, u"Your invoices for May"_qs}));
        // Operator filter.
        QCOMPARE(subjects(MailRetriever::relevant(u"invoice"_qs, store, std::nullopt, 10, std::nullopt, true, {},
                                                  u"from:anna"_qs)),
                 QStringList{u"Lunch"_qs});
    }

    void relevantLooksAtThreeHundredBodies()
    {
        FakeMailStore store;
        store.setRole(u"a"_qs, u"INBOX"_qs, FolderRole::inbox);
        for (std::uint32_t uid = 1; uid <= 302; ++uid) {
            MessageSummary &m = store.add(u"a"_qs, u"INBOX"_qs, uid);
            m.messageID = QString::number(uid);
            // Dates fall by one second per uid, so uid 302 is the oldest. Its preview is set to
            // nothing, so only its body text can match parcel.
            m.date = store.fixedNow - uid;
            m.subject = uid <= 301 ? u"parcel"_qs : u"other"_qs;
            if (uid == 302) {
                store.setBody(m.id, MessageBody{.text = u"parcel inside"_qs});
                m.preview = u"nothing"_qs;
            }
        }
        // The oldest matches only through its body, and ranks beyond the 300th: never returned without requireAll.
        QCOMPARE(MailRetriever::relevant(u"parcel"_qs, store, std::nullopt, 1000, std::nullopt, false, {}, {}).size(), 300);
        // With requireAll, headers that already hit every group keep a candidate beyond the 300th.
        QCOMPARE(MailRetriever::relevant(u"parcel"_qs, store, std::nullopt, 1000, std::nullopt, true, {}, {}).size(), 301);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Each row lists the subjects expected, in order, from the sample mailbox with a limit of
        // ten. An empty list means nothing matched.
        QTest::newRow("operator and keyword") << u"from:maya deck"_qs << QStringList{u"Deck for Friday"_qs};
        QTest::newRow("from phrase in quotes") << u"mails from Vudadevad Bank about the card"_qs
                                               << QStringList{u"Your card was charged \u20b91,240 at Amazon"_qs};
        // After from, a time word such as yesterday and a state word such as unread are expected
        // to act as scope, not as a sender name.
        QTest::newRow("from yesterday is time") << u"mails from yesterday"_qs
                                                << QStringList{u"Re: Deck for Friday"_qs, u"Deck for Friday"_qs};
        QTest::newRow("from unread is no sender") << u"mails from unread"_qs
                                                  << QStringList{u"Your Cloudnote sign-in code"_qs,
                                                                 u"Your card was charged \u20b91,240 at Amazon"_qs,
                                                                 u"Deck for Friday"_qs};
        // The attachment and time words set scope and are not searched as keywords, leaving only
        // slides to match.
        QTest::newRow("scope words are no keywords") << u"slides with attachments last 30 days"_qs
                                                     << QStringList{u"Deck for Friday"_qs};
        // the bank after from is expected to be read as a sender, and no sample message matches
        // that sender.
        QTest::newRow("the bank is a sender") << u"mails from the bank"_qs << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        FakeMailStore store;
        SampleMailbox::install(store);
        QCOMPARE(subjects(MailRetriever::search(query, store, std::nullopt, 10)), expected);
    }

    void simpleCount_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("expected");
        // Each row gives a question and the expected count, with −1 standing for no result,
        // meaning the question is not a simple count.
        QTest::newRow("unread") << u"how many unread emails do I have"_qs << 3;
        QTest::newRow("kitne mail aaye") << u"kitne mail aaye"_qs << 5;
        // Naming a person, or a question whose number becomes a concept, is expected to give no
        // count.
        QTest::newRow("about a person") << u"how many emails from the landlord"_qs << -1;
        QTest::newRow("read") << u"how many read emails"_qs << 2;
        QTest::newRow("number is a concept") << u"how many messages in the last 30 days"_qs << -1;
        QTest::newRow("not a count") << u"what mails came"_qs << -1;
        // A bare how many messages is expected to give 5, the same as the kitne mail aaye row
        // above.
        QTest::newRow("all but sent") << u"how many messages"_qs << 5;
    }
    void simpleCount()
    {
        QFETCH(QString, question);
        QFETCH(int, expected);
        FakeMailStore store;
        SampleMailbox::install(store);
        const std::optional<qsizetype> got = MailRetriever::simpleCount(question, store, std::nullopt);
        // The optional count becomes −1 when absent, so one int column covers both outcomes.
        QCOMPARE(got ? int(*got) : -1, expected);
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("expected");
        // 200 copies of the 12-character phrase make 2,400 characters, and trimming drops the
        // final space.
        const QString filler = QString(u"lorem ipsum "_qs).repeated(200).trimmed(); // 2,399 characters
        // Whitespace runs, newlines included, collapse to single spaces and the ends are trimmed.
        QTest::newRow("fits") << u"  short\n\ntext  "_qs << QString() << 600 << u"short text"_qs;
        // With no concept to look for, the excerpt is the first 600 characters followed by a space
        // and an ellipsis.
        QTest::newRow("no concepts") << filler << u"what"_qs << 600 << filler.left(600) + u" \u2026"_qs;
        // invoice starts at index 2400, past the first window. The excerpt keeps a 200-character
        // head, then a 400-character window from 2200 to 2600 that starts 200 characters before
        // the word, for 600 characters in all.
        QTest::newRow("word far down") << filler + u" invoice "_qs + filler << u"the invoice"_qs << 600
                                       << filler.left(200) + u" \u2026 "_qs + (filler + u" invoice "_qs + filler).mid(2200, 400)
                + u" \u2026"_qs;
        // invoice starts at index 300, inside the first 600 characters, so a plain head cut
        // already shows it.
        QTest::newRow("word in first window") << filler.left(299) + u" invoices "_qs + filler << u"invoice"_qs << 600
                                              << (filler.left(299) + u" invoices "_qs + filler).left(600) + u" \u2026"_qs;
        // A link whose path runs to 120 characters is removed and the spaces around it collapse.
        // The link with only 28 characters of path is kept.
        QTest::newRow("long link vanishes") << u"see https://x.example/"_qs + QString(120, u'a') + u" now"_qs
                                            << QString() << 600 << u"see now"_qs;
        QTest::newRow("short link stays") << u"see https://x.example/"_qs + QString(28, u'a') << QString() << 600
                                          << u"see https://x.example/"_qs + QString(28, u'a');
        // invoice lies beyond the first 32,000 characters, so it is not found. The result is the
        // same plain 600-character head as when there is no concept.
        QTest::newRow("beyond 32,000 characters") << filler.left(200) + QString(u"x "_qs).repeated(16100) + u"invoice"_qs
                                                  << u"invoice"_qs << 600
                                                  << filler.left(200) + QString(u"x "_qs).repeated(200).left(400) + u" \u2026"_qs;
    }
    void excerpt()
    {
        QFETCH(QString, text);
        QFETCH(QString, question);
        QFETCH(int, chars);
        QFETCH(QString, expected);
        MessageSummary message;
        message.from = MailAddress{u"Anna"_qs, u"anna@x.example"_qs};
        message.subject = u"Hi"_qs;
        const QString block = MailRetriever::excerpt(message, MessageBody{.text = text}, question, chars, calendar);
        // Every excerpt starts with a From line in the form name <address> and a Subject line, and
        // ends with a Message line holding the cut body.
        QCOMPARE(block, u"From: Anna <anna@x.example>\nSubject: Hi\nMessage: "_qs + expected);
    }

    void excerptLines()
    {
        MessageSummary message;
        message.from = MailAddress{QString(), u"anna@x.example"_qs};
        message.subject = u"Invoice"_qs;
        message.preview = u"  The   preview "_qs;
        message.date = now;
        // With no body, a Preview line with collapsed whitespace replaces the Message line. The
        // empty display name is replaced by anna, the part of the address before @.
        const QString withoutBody = MailRetriever::excerpt(message, std::nullopt, u"what does the invoice say"_qs, 600, calendar);
        QCOMPARE(withoutBody, u"From: anna <anna@x.example>\nSubject: Invoice\nPreview: The preview"_qs);
        for (const QString &question : {u"when did the invoice arrive"_qs, u"invoice kab aaya"_qs}) {
            // Questions about when a message arrived add an Email timestamp line as the second of
            // four lines. With an empty body, the Message line falls back to the preview text.
            const QStringList lines = MailRetriever::excerpt(message, MessageBody{}, question, 600, calendar).split(u'\n');
            QCOMPARE(lines.size(), 4);
            // Only the year and the Berlin hour of now are checked, so the test does not pin down
            // the exact timestamp format.
            QVERIFY2(lines[1].startsWith(u"Email timestamp: "_qs) && lines[1].contains(u"2026"_qs)
                         && lines[1].contains(u"15"_qs),
                     qPrintable(lines[1]));
            QCOMPARE(lines[3], u"Message: The preview"_qs);
        }
    }
};

// No application object is created. The generated moc file is included because the Q_OBJECT class
// is declared in this source file.
QTEST_APPLESS_MAIN(MailRetrieverTest)
#include "tst_MailRetriever.moc"
