/*
 * Checks Upkeep's static rules on fixed times and small tables, then its instance methods against
 * a recording store. Mailbox supplies the Source: settings, the message table, the folder-role
 * function and a holdings builder that lists only non-sample accounts. Recorder wraps a Mailbox
 * and supplies the Outlet, counting each notice and save and writing message and setting changes
 * back into the box, so a second call sees the first one's effects. Instance tests use
 * Timestamp::now because those methods read the real clock; the static ones take the time as an
 * argument.
 */
#include "Upkeep.h"

#include "Timestamp.h"

#include <QtTest>

#include <limits>

// Needed to hold MessageSummary in a QTest data column.
Q_DECLARE_METATYPE(MessageSummary)

// The upkeep rules over a table of mail, without a store: the codes menu, codes found afresh, and which
// downloads stay on the device; and the part carrying them out: what it tells and asks of the store.
class tst_Upkeep : public QObject {
    Q_OBJECT

private slots:
    void codesMenu();
    void codesAreFoundAfreshOncePerRulesChange();
    void keepCutoff_data();
    void keepCutoff();
    void keptOnDevice_data();
    void keptOnDevice();
    void prunesOnlyRealAccountsMail();
    void theMenuIsToldOncePerChange();
    void codesAreFoundAfreshThroughTheOutlet_data();
    void codesAreFoundAfreshThroughTheOutlet();
    void pruningDropsWhatTheKeptMonthsLeaveOut_data();
    void pruningDropsWhatTheKeptMonthsLeaveOut();
};

namespace {

constexpr double now = 1'800'000'000;
constexpr double day = 86'400;

// Every message belongs to "real" and defaults to the inbox; the sender name "Sender <id>" is what
// describe shows.
MessageSummary mail(const QString &id, double date, const QString &folder = u"INBOX"_qs)
{
    MessageSummary message;
    message.id = id;
    message.accountID = u"real"_qs;
    message.folderRawPath = folder;
    message.date = date;
    message.from = MailAddress{u"Sender "_qs + id, id + u"@x.example"_qs};
    return message;
}

// Mail with the code earlier rules found in it.
MessageSummary coded(const QString &id, const QString &subject, const QString &preview, const QString &code)
{
    MessageSummary message = mail(id, now);
    message.subject = subject;
    message.preview = preview;
    message.code = code;
    return message;
}

// A code the current rules read as the earlier ones did.
MessageSummary verificationCode(const QString &id)
{
    return coded(id, u"Your verification code is 482913"_qs, u"Use 482913 to sign in."_qs, u"482913"_qs);
}

// An order number earlier rules took for a code.
MessageSummary orderNumber(const QString &id)
{
    return coded(id, u"Order 12345 shipped"_qs, u"Your order is on its way."_qs, u"12345"_qs);
}

// Folders named after their role; the rest is the inbox.
FolderRole roleOf(const MessageSummary &message)
{
    if (message.folderRawPath == u"Trash")
        return FolderRole::trash;
    if (message.folderRawPath == u"Drafts")
        return FolderRole::drafts;
    return FolderRole::inbox;
}

struct Mailbox {
    AppSettings settings;
    MessageTable messages;
    QHash<QString, Account> accounts;

    Mailbox()
    {
        Account real;
        real.id = u"real"_qs;
        Account sample;
        sample.id = u"sample"_qs;
        sample.isDemo = true;
        // Only real is non-sample, so only its id reaches realAccounts.
        accounts = {{real.id, real}, {sample.id, sample}};
    }
    void add(const MessageSummary &message) { messages.insert(message.id, message); }
    Upkeep::Source source() const
    {
        // The holdings lambda captures this, so the Source must not outlive this Mailbox, and
        // holdings are rebuilt on every call. An account id absent from the hash, such as "gone",
        // is never a real account.
        return {settings, messages, roleOf, [this] {
                    Upkeep::Holdings holdings{{}, roleOf};
                    for (const Account &account : accounts) {
                        if (!account.isDemo)
                            holdings.realAccounts.insert(account.id);
                    }
                    return holdings;
                }};
    }
};

// The store around the part: the mail and settings it changes, and what it was told and asked.
struct Recorder {
    Mailbox box;
    int codesTold = 0;
    QList<QString> messagesSet;
    int settingsChanged = 0;
    int dataChanged = 0;
    int saves = 0;
    QList<QList<QString>> dropped;

    Upkeep::Outlet outlet()
    {
        // The message and settings callbacks also apply their change to box, as the store would;
        // the rest only count or record.
        return {[this] { ++codesTold; },
                [this](const MessageSummary &message) {
                    messagesSet.append(message.id);
                    box.add(message);
                },
                [this](const std::function<void(AppSettings &)> &change) {
                    ++settingsChanged;
                    change(box.settings);
                },
                [this] { ++dataChanged; }, [this] { ++saves; },
                [this](const QList<QString> &ids) { dropped.append(ids); }};
    }
};

// Each code reads "id sender code link" with "-" for a missing part, joined by " | ", so a whole
// menu compares as one string.
QString describe(const QList<SignInCode> &codes)
{
    QStringList parts;
    for (const SignInCode &code : codes)
        parts.append(code.messageID + u" "_qs + code.sender + u" "_qs + code.code.value_or(u"-"_qs) + u" "_qs
                     + code.link.value_or(u"-"_qs));
    return parts.join(u" | "_qs);
}

} // namespace

// Ten newest from the last day, Trash left out; the sender is the name, else the address's local part.
void tst_Upkeep::codesMenu()
{
    Mailbox box;
    for (int i = 0; i < 11; ++i) {
        // Eleven coded messages, c00 newest, each a minute older than the last, starting 1000
        // seconds old.
        MessageSummary message = mail(u"c%1"_qs.arg(i, 2, 10, QChar(u'0')), now - 1000 - i * 60);
        message.code = u"1000%1"_qs.arg(i, 2, 10, QChar(u'0'));
        box.add(message);
    }
    MessageSummary linkOnly = mail(u"link"_qs, now - 10);
    linkOnly.from = MailAddress{QString(), u"login@service.example"_qs};
    linkOnly.magicLink = u"https://service.example/in"_qs;
    // Newest of all apart from the trashed one, so it heads the menu and pushes c09 and c10 past
    // the ten.
    box.add(linkOnly);
    MessageSummary trashed = mail(u"trashed"_qs, now - 5, u"Trash"_qs);
    trashed.code = u"999999"_qs;
    box.add(trashed);
    // Exactly a day old is already left out.
    MessageSummary dayOld = mail(u"dayOld"_qs, now - day);
    dayOld.code = u"888888"_qs;
    box.add(dayOld);
    box.add(mail(u"plain"_qs, now - 1));

    QCOMPARE(describe(Upkeep::codes(box.source(), now)),
             u"link login - https://service.example/in | c00 Sender c00 100000 - | c01 Sender c01 100001 - | "
             "c02 Sender c02 100002 - | c03 Sender c03 100003 - | c04 Sender c04 100004 - | "
             "c05 Sender c05 100005 - | c06 Sender c06 100006 - | c07 Sender c07 100007 - | "
             "c08 Sender c08 100008 -"_qs);
    // Two days on, every message is older than a day.
    QVERIFY(Upkeep::codes(box.source(), now + 2 * day).isEmpty());
}

// Finding codes reads every message: at every start it would slow the load for nothing.
void tst_Upkeep::codesAreFoundAfreshOncePerRulesChange()
{
    for (const auto &[version, outdated] : {std::pair{0, true}, {1, true}, {2, false}, {3, false}})
        QCOMPARE(Upkeep::codesOutdated(version), outdated);

    MessageTable messages;
    const MessageSummary kept = verificationCode(u"kept"_qs);
    MessageSummary cleared = orderNumber(u"cleared"_qs);
    cleared.magicLink = u"https://fixture.example/x"_qs;
    MessageSummary none = mail(u"none"_qs, now);
    none.subject = u"Your verification code is 777777"_qs;
    for (const MessageSummary &message : {kept, cleared, none})
        messages.insert(message.id, message);

    // Only cleared comes back: kept's stored code is read alike, and none, which has no stored
    // code, is not returned even though its subject holds one. The returned copy loses its code
    // but keeps its magic link.
    const QList<MessageSummary> changed = Upkeep::recheckedCodes(messages);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().id, cleared.id);
    QCOMPARE(changed.first().code, std::nullopt);
    QCOMPARE(changed.first().magicLink, cleared.magicLink);
}

void tst_Upkeep::keepCutoff_data()
{
    QTest::addColumn<qint64>("keepMonths");
    QTest::addColumn<int>("monthsBack");

    QTest::newRow("one month") << qint64(1) << 1;
    // Below one month the cutoff is one month back; above 12000 months it is 12000.
    QTest::newRow("zero works as one") << qint64(0) << 1;
    QTest::newRow("negative works as one") << qint64(-4) << 1;
    QTest::newRow("twelve months") << qint64(12) << 12;
    QTest::newRow("a thousand years at most") << qint64(1'000'000) << 12000;
    // Cut to an int it would read as one month and prune nearly everything.
    QTest::newRow("beyond an int") << qint64(std::numeric_limits<quint32>::max()) + 2 << 12000;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 12000;
}

void tst_Upkeep::keepCutoff()
{
    QFETCH(qint64, keepMonths);
    QFETCH(int, monthsBack);
    // The last of March: a month back is the last of February, not a day in March.
    const QDateTime at(QDate(2026, 3, 31), QTime(12, 0));
    // QDateTime::addMonths keeps the day where it can and otherwise takes the month's last day, so
    // 12000 months back is 31 March 1026.
    QCOMPARE(Upkeep::keepCutoff(keepMonths, at), Timestamp::fromDateTime(at.addMonths(-monthsBack)));
}

void tst_Upkeep::keptOnDevice_data()
{
    QTest::addColumn<MessageSummary>("message");
    QTest::addColumn<bool>("kept");

    const double cutoff = now - 30 * day;
    const MessageSummary old = mail(u"old"_qs, cutoff - 1);
    QTest::newRow("older than the cutoff") << old << false;
    // The cutoff itself is inclusive: a message dated exactly at it stays.
    QTest::newRow("at the cutoff") << mail(u"edge"_qs, cutoff) << true;
    QTest::newRow("recent") << mail(u"recent"_qs, now) << true;
    // A flag, a pin, a snooze or a label each keeps an old message.
    MessageSummary flagged = old;
    flagged.flagged = true;
    QTest::newRow("old but flagged") << flagged << true;
    MessageSummary pinned = old;
    pinned.pinned = true;
    QTest::newRow("old but pinned") << pinned << true;
    MessageSummary snoozed = old;
    snoozed.snoozedUntil = now + day;
    QTest::newRow("old but snoozed") << snoozed << true;
    MessageSummary labelled = old;
    labelled.labelIDs = {u"l1"_qs};
    QTest::newRow("old but labelled") << labelled << true;
    // Drafts stay at any age; Trash protects nothing, so an old trashed message goes like an inbox
    // one.
    QTest::newRow("old draft") << mail(u"draft"_qs, cutoff - 1, u"Drafts"_qs) << true;
    QTest::newRow("old in Trash") << mail(u"trashed"_qs, cutoff - 1, u"Trash"_qs) << false;
}

void tst_Upkeep::keptOnDevice()
{
    QFETCH(MessageSummary, message);
    QFETCH(bool, kept);
    // The role is passed apart from the message, worked out here from the folder name.
    QCOMPARE(Upkeep::keptOnDevice(message, now - 30 * day, roleOf(message)), kept);
}

void tst_Upkeep::prunesOnlyRealAccountsMail()
{
    Mailbox box;
    const double cutoff = now - 30 * day;
    box.add(mail(u"old"_qs, cutoff - day));
    box.add(mail(u"recent"_qs, now));
    MessageSummary sample = mail(u"sample"_qs, cutoff - day);
    sample.accountID = u"sample"_qs;
    box.add(sample);
    MessageSummary orphan = mail(u"orphan"_qs, cutoff - day);
    orphan.accountID = u"gone"_qs;
    box.add(orphan);
    MessageSummary draft = mail(u"draft"_qs, cutoff - day, u"Drafts"_qs);
    box.add(draft);

    // Of five messages only old is prunable: recent is newer than the cutoff, sample's account is
    // a sample, orphan's account is not held, and the draft is kept by its role.
    QCOMPARE(Upkeep::prunable(box.messages, box.source().holdings(), cutoff), QList<QString>{u"old"_qs});
}

// The menu is worked out at the real time; an equal menu, rebuilt or set, tells nobody.
void tst_Upkeep::theMenuIsToldOncePerChange()
{
    Recorder store;
    // A minute old by the real clock, since rebuildCodes takes no time argument.
    MessageSummary coded = mail(u"coded"_qs, Timestamp::now() - 60);
    coded.code = u"482913"_qs;
    store.box.add(coded);
    Upkeep upkeep(store.box.source(), store.outlet());

    upkeep.rebuildCodes();
    QCOMPARE(describe(upkeep.signInCodes()), u"coded Sender coded 482913 -"_qs);
    QCOMPARE(store.codesTold, 1);
    // Rebuilding to the same menu and setting the same list both leave the count at one; only the
    // empty list tells again.
    upkeep.rebuildCodes();
    upkeep.setSignInCodes(upkeep.signInCodes());
    QCOMPARE(store.codesTold, 1);
    upkeep.setSignInCodes({});
    QVERIFY(upkeep.signInCodes().isEmpty());
    QCOMPARE(store.codesTold, 2);
}

// The messages the current rules read otherwise go back one by one; the rules' version is noted, so a
// second pass finds nothing to do.
void tst_Upkeep::codesAreFoundAfreshThroughTheOutlet_data()
{
    QTest::addColumn<qint64>("rulesVersion");
    QTest::addColumn<MessageSummary>("message");
    QTest::addColumn<QList<QString>>("messagesSet");
    QTest::addColumn<int>("dataChanged");

    const MessageSummary stale = orderNumber(u"stale"_qs);
    // Version 0 is outdated and the current rules no longer read 12345 as a code, so the message
    // goes back.
    QTest::newRow("outdated, a code read otherwise") << qint64(0) << stale << QList<QString>{stale.id} << 1;
    QTest::newRow("outdated, every code read alike")
        << qint64(1) << verificationCode(u"current"_qs) << QList<QString>() << 0;
    QTest::newRow("current rules: nothing read again")
        << qint64(Upkeep::codeRulesVersion) << stale << QList<QString>() << 0;
}

void tst_Upkeep::codesAreFoundAfreshThroughTheOutlet()
{
    QFETCH(qint64, rulesVersion);
    QFETCH(MessageSummary, message);
    QFETCH(QList<QString>, messagesSet);
    QFETCH(int, dataChanged);
    Recorder store;
    store.box.settings.codeRulesVersion = rulesVersion;
    store.box.add(message);
    Upkeep upkeep(store.box.source(), store.outlet());

    const bool outdated = Upkeep::codesOutdated(rulesVersion);
    // The first pass writes the current version through the outlet into box.settings, so the
    // second finds it current and every count stays as it was after the first.
    for (int pass = 0; pass < 2; ++pass) {
        upkeep.recheckCodes();
        QCOMPARE(store.messagesSet, messagesSet);
        QCOMPARE(store.settingsChanged, outdated ? 1 : 0);
        QCOMPARE(store.box.settings.codeRulesVersion, Upkeep::codeRulesVersion);
        QCOMPARE(store.dataChanged, dataChanged);
        QCOMPARE(store.saves, outdated ? 1 : 0);
    }
    // A message sent back has had its code cleared; one left alone keeps it.
    QCOMPARE(store.box.messages[message.id].code.has_value(), messagesSet.isEmpty());
}

// The cutoff follows the settings' kept months at the real time; the list is handed on even when empty.
void tst_Upkeep::pruningDropsWhatTheKeptMonthsLeaveOut_data()
{
    QTest::addColumn<qint64>("keepMonths");
    QTest::addColumn<QList<QString>>("dropped");

    QTest::newRow("one month") << qint64(1) << QList<QString>{u"old"_qs};
    QTest::newRow("twelve months") << qint64(12) << QList<QString>();
}

void tst_Upkeep::pruningDropsWhatTheKeptMonthsLeaveOut()
{
    QFETCH(qint64, keepMonths);
    QFETCH(QList<QString>, dropped);
    Recorder store;
    store.box.settings.keepMonths = keepMonths;
    // 62 days is older than any one-month cutoff but within twelve months.
    const double twoMonths = 62 * day;
    store.box.add(mail(u"old"_qs, Timestamp::now() - twoMonths));
    store.box.add(mail(u"recent"_qs, Timestamp::now() - 3600));
    // Old enough to go, but its account is a sample, so it never appears in dropped.
    MessageSummary sample = mail(u"sample"_qs, Timestamp::now() - twoMonths);
    sample.accountID = u"sample"_qs;
    store.box.add(sample);
    Upkeep upkeep(store.box.source(), store.outlet());

    // old is kept on the device exactly when nothing is expected to be dropped.
    QCOMPARE(upkeep.keptOnDevice(store.box.messages[u"old"_qs], upkeep.keepCutoff()), dropped.isEmpty());
    upkeep.pruneOldDownloads();
    // Judged on a worker, dropped here.
    QVERIFY(store.dropped.isEmpty());
    // QTRY_COMPARE spins the event loop until the worker's single list arrives.
    QTRY_COMPARE(store.dropped, QList<QList<QString>>{dropped});
}

QTEST_GUILESS_MAIN(tst_Upkeep)
#include "tst_Upkeep.moc"
