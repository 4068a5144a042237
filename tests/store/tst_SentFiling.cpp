/*
 * Tests SentFiling against a fake outlet of callbacks built in outlet(). The outlet reads and
 * writes the fixture's message table, bodies and per-account folders. Every other request filing
 * makes (removals, awaited placeholders, known addresses, replies, flags, archives, reminders) is
 * appended to a string list, and the tests compare those lists exactly. init gives three accounts
 * INBOX, Sent and Drafts folders, a fresh ScriptedEngine and a SentFiling over the outlet. cleanup
 * drops the filing and empties all state so data rows do not leak into each other. Delivery cases
 * call delivered(); the Sent look cases run the inServerSent coroutine and count the engine's
 * passes.
 */
#include "SentFiling.h"

#include "ScriptedEngine.h"
#include "StoreFixtures.h"

#include <QtTest>

// What a delivery changes in the mail, without a store: the fake outlet holds the message table and
// the folders, and records what filing asks of the rest.
class tst_SentFiling : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sentCopy_data();
    void sentCopy();
    void replacedDraft();
    void answeredMessage_data();
    void answeredMessage();
    void inServerSent_data();
    void inServerSent();
    void lookEndsWithThePart();

private:
    // Fills the Outlet's callbacks positionally; every lambda but the clock captures this, so the
    // filing must be gone before the fixture's state is.
    SentFiling::Outlet outlet();
    void put(const MessageSummary &message) { m_messages.insert(message.id, message); }

    MessageTable m_messages;
    QHash<QString, MessageBody> m_bodies;
    QHash<QString, QList<Folder>> m_folders;
    std::shared_ptr<ScriptedEngine> m_engine;
    // How many passes over Sent a running one turns away (they end without a change), and how many more
    // times a pass is found running.
    int m_turnedAway = 0;
    int m_running = 0;
    // Requests recorded in call order, compared against exact lists so extra or repeated calls
    // fail.
    QStringList m_removed;
    QStringList m_awaited;
    QStringList m_known;
    QStringList m_replied;
    QStringList m_flagged;
    QStringList m_archived;
    QStringList m_reminders;
    std::unique_ptr<SentFiling> m_filing;
};

namespace {

// Fixed clock handed out by the outlet, so dates and reminder offsets compare exactly.
constexpr double now = 1'800'000'000;
const QString work = u"work"_qs;
const QString sample = u"sample"_qs;
const QString other = u"other"_qs;

Account account(const QString &id)
{
    Account made;
    made.id = id;
    made.email = u"noor@"_qs + id + u".example"_qs;
    // Only the sample account is a demo; its Sent copies get real UIDs instead of a placeholder
    // awaiting the server.
    made.isDemo = id == sample;
    return made;
}

// A mixed-case named recipient, an unnamed cc and a bcc, so address collection can be checked for
// lower-casing and for leaving blind copies out.
OutgoingMessage message(const QString &accountID = work)
{
    OutgoingMessage m;
    m.accountID = accountID;
    m.from = MailAddress{u"Noor"_qs, u"noor@work.example"_qs};
    m.to = {MailAddress{u"Ann Lee"_qs, u"Ann@Team.example"_qs}};
    m.cc = {MailAddress{{}, u"bo@team.example"_qs}};
    m.bcc = {MailAddress{{}, u"hidden@team.example"_qs}};
    m.subject = u"Plans"_qs;
    m.text = u"See you at noon."_qs;
    m.html = u"<p>See you at noon.</p>"_qs;
    return m;
}

} // namespace

SentFiling::Outlet tst_SentFiling::outlet()
{
    return {
        [] { return now; },
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &accountID, FolderRole role) -> std::optional<Folder> {
            // First folder of the role wins; an account without one yields nullopt, which is how
            // tests remove Sent.
            for (const Folder &each : m_folders.value(accountID)) {
                if (each.role == role)
                    return each;
            }
            return std::nullopt;
        },
        [this](const QString &) { return double(std::max(0, m_engine->passes - m_turnedAway)); },
        [this](const QString &) { return m_running-- > 0; },
        [this](const MessageSummary &message) { put(message); },
        [this](const QString &id, const MessageBody &body) { m_bodies.insert(id, body); },
        [this](const QString &id) {
            m_messages.remove(id);
            m_removed.append(id);
        },
        [this](const QString &id) { m_awaited.append(id); },
        [this](const QList<QString> &addresses) { m_known += addresses; },
        [this](const QString &id) { m_replied.append(id); },
        [this](const MessageSummary &message) { m_flagged.append(message.id); },
        [this](const QString &id) { m_archived.append(id); },
        [this](const QString &messageID, const QString &subject, double at) {
            // Stores the reminder time relative to now, so a deadline of now + 86400 reads 86400.
            m_reminders.append(messageID + u" / "_qs + subject + u" / "_qs + QString::number(at - now));
        }};
}

void tst_SentFiling::init()
{
    // Each account gets the same three folders; tests that need no Sent strip it afterwards.
    for (const QString &id : {work, sample, other}) {
        m_folders.insert(id, {StoreFixtures::folder(id, u"INBOX"_qs, FolderRole::inbox),
                              StoreFixtures::folder(id, u"Sent"_qs, FolderRole::sent),
                              StoreFixtures::folder(id, u"Drafts"_qs, FolderRole::drafts)});
    }
    m_engine = std::make_shared<ScriptedEngine>();
    m_filing = std::make_unique<SentFiling>(outlet());
}

void tst_SentFiling::cleanup()
{
    // The filing goes first, before the state its outlet reads and writes is cleared.
    m_filing.reset();
    m_messages = MessageTable();
    m_bodies.clear();
    m_folders.clear();
    m_turnedAway = 0;
    m_running = 0;
    for (QStringList *list : {&m_removed, &m_awaited, &m_known, &m_replied, &m_flagged, &m_archived, &m_reminders})
        list->clear();
}

void tst_SentFiling::sentCopy_data()
{
    QTest::addColumn<QString>("accountID");
    QTest::addColumn<bool>("filed");
    QTest::addColumn<bool>("hasSent");
    // UIDs already in the account's Sent folder.
    QTest::addColumn<QList<quint32>>("inSent");
    // The copy's UID; -1: no copy; 0: a placeholder awaiting the server's.
    QTest::addColumn<qint64>("uid");

    QTest::newRow("real account: a placeholder") << work << false << true << QList<quint32>{} << qint64(0);
    QTest::newRow("filed by the server: no copy") << work << true << true << QList<quint32>{} << qint64(-1);
    QTest::newRow("no Sent folder: no copy") << work << false << false << QList<quint32>{} << qint64(-1);
    // 3 and 7 lie below 50000, so numbering starts there; in the next row the highest Sent UID
    // 50006 gives 50007 and the 12 changes nothing.
    QTest::newRow("sample: numbered from 50000") << sample << false << true << QList<quint32>{3, 7} << qint64(50000);
    QTest::newRow("sample: after the highest") << sample << false << true << QList<quint32>{50000, 50006, 12}
                                               << qint64(50007);
}

void tst_SentFiling::sentCopy()
{
    QFETCH(QString, accountID);
    QFETCH(bool, filed);
    QFETCH(bool, hasSent);
    QFETCH(QList<quint32>, inSent);
    QFETCH(qint64, uid);

    if (!hasSent)
        m_folders[accountID].removeIf([](const Folder &folder) { return folder.role == FolderRole::sent; });
    for (quint32 each : inSent)
        put(StoreFixtures::message(accountID, u"Sent"_qs, each, now - 60));
    // The same UIDs elsewhere do not count.
    put(StoreFixtures::message(accountID, u"INBOX"_qs, 60000, now - 60));
    // Were these counted, the sample rows would expect 60001 or 60002 rather than 50000 or 50007.
    put(StoreFixtures::message(other, u"Sent"_qs, 60001, now - 60));
    // Taken after the decoys are put, so a no-copy row expects the size unchanged.
    const qsizetype before = m_messages.size();

    m_filing->delivered(message(accountID), u"sent@work.example"_qs, account(accountID), filed);
    // A negative uid means delivery must add no summary, store no body and await nothing.
    if (uid < 0) {
        QCOMPARE(m_messages.size(), before);
        QVERIFY(m_bodies.isEmpty());
        QVERIFY(m_awaited.isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), before + 1);
    QCOMPARE(m_bodies.size(), 1);
    // Exactly one body was stored, so its key is the new copy's id.
    const QString id = m_bodies.keys().first();
    const MessageSummary copy = m_messages.value(id);
    QCOMPARE(qint64(copy.uid), uid);
    if (uid == 0) {
        // A placeholder gets a pending- id and is the only id handed to the awaited callback.
        QVERIFY2(id.startsWith(u"pending-"), qPrintable(id));
        QCOMPARE(m_awaited, QStringList{id});
    } else {
        // A numbered copy's id joins account, folder path and UID with QChar(1) separators, such
        // as sample, Sent, 50007.
        QCOMPARE(id, accountID + QChar(1) + u"Sent"_qs + QChar(1) + QString::number(uid));
        QVERIFY(m_awaited.isEmpty());
    }
    QCOMPARE(copy.folderRawPath, u"Sent"_qs);
    QCOMPARE(copy.messageID, u"sent@work.example"_qs);
    QCOMPARE(copy.date, now);
    QVERIFY(copy.seen);
    QCOMPARE(copy.subject, u"Plans"_qs);
    QCOMPARE(copy.preview, u"See you at noon."_qs);
    QCOMPARE(m_bodies[id].html, u"<p>See you at noon.</p>"_qs);
    // Everyone written to or copied, lower-cased; not the blind copies.
    QCOMPARE(m_known, (QStringList{u"ann@team.example"_qs, u"bo@team.example"_qs}));
}

void tst_SentFiling::replacedDraft()
{
    const MessageSummary draft = StoreFixtures::message(work, u"Drafts"_qs, 12, now - 60);
    put(draft);
    // The same UID in another folder or another account's Drafts is another message.
    put(StoreFixtures::message(work, u"INBOX"_qs, 12, now - 60));
    put(StoreFixtures::message(other, u"Drafts"_qs, 12, now - 60));
    put(StoreFixtures::message(work, u"Drafts"_qs, 13, now - 60));
    OutgoingMessage sent = message();
    sent.draftUID = 12;

    m_filing->delivered(sent, u"sent@work.example"_qs, account(work), true);
    QCOMPARE(m_removed, QStringList{draft.id});
    // Four messages were put and only work's Drafts UID 12 went, leaving the three decoys.
    QCOMPARE(m_messages.size(), 3);
}

void tst_SentFiling::answeredMessage_data()
{
    QTest::addColumn<quint32>("uid");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("flagged");

    QTest::newRow("on the server") << quint32(7) << false << true;
    // UID 0 marks a message that exists only locally, so it is still marked answered but no server
    // flag is requested.
    QTest::newRow("only here: no server flag") << quint32(0) << false << false;
    QTest::newRow("archived when asked") << quint32(7) << true << true;
}

void tst_SentFiling::answeredMessage()
{
    QFETCH(quint32, uid);
    QFETCH(bool, archive);
    QFETCH(bool, flagged);

    MessageSummary answered = StoreFixtures::message(work, u"INBOX"_qs, 7, now - 600);
    answered.uid = uid;
    put(answered);
    OutgoingMessage reply = message();
    reply.replyToMessageID = answered.id;
    reply.archiveOnSend = archive;
    reply.remindIfNoReplyBy = now + 86'400;

    m_filing->delivered(reply, u"reply@work.example"_qs, account(work), true);
    QCOMPARE(m_replied, QStringList{answered.id});
    // Answered is set on the table entry as well as reported through the replied callback.
    QVERIFY(m_messages.value(answered.id).answered);
    QCOMPARE(m_flagged, flagged ? QStringList{answered.id} : QStringList());
    QCOMPARE(m_archived, archive ? QStringList{answered.id} : QStringList());
    // The reminder follows the Message-ID it went out with.
    QCOMPARE(m_reminders, QStringList{u"reply@work.example / Plans / 86400"_qs});

    // A reply to a message no longer here changes nothing of it.
    m_replied.clear();
    // The second delivery reuses the same reply, so only the missing target differs.
    m_messages.remove(answered.id);
    m_filing->delivered(reply, u"reply@work.example"_qs, account(work), true);
    QVERIFY(m_replied.isEmpty());
    QVERIFY(!m_messages.contains(answered.id));
}

void tst_SentFiling::inServerSent_data()
{
    QTest::addColumn<QString>("sentIn");
    QTest::addColumn<int>("turnedAway");
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("hasSent");
    QTest::addColumn<int>("passes");
    QTest::addColumn<bool>("found");

    QTest::newRow("in Sent after one pass") << work << 0 << 0 << true << 1 << true;
    QTest::newRow("not there") << QString() << 0 << 0 << true << 1 << false;
    QTest::newRow("in another account's Sent") << other << 0 << 0 << true << 1 << false;
    // One turned-away pass reads 0, so a second pass is needed; running 2 makes the first two
    // running checks answer true.
    QTest::newRow("turned away by a running pass: asked again after it") << work << 1 << 2 << true << 2 << true;
    // Nine turned away keeps every pass at 0; the row expects the look to stop after three passes
    // and still report the copy found.
    QTest::newRow("turned away every time: asked three times") << work << 9 << 0 << true << 3 << true;
    // Without a Sent folder no pass is asked for and nothing is found.
    QTest::newRow("no Sent folder: no pass") << work << 0 << 0 << false << 0 << false;
}

void tst_SentFiling::inServerSent()
{
    QFETCH(QString, sentIn);
    QFETCH(int, turnedAway);
    QFETCH(int, running);
    QFETCH(bool, hasSent);
    QFETCH(int, passes);
    QFETCH(bool, found);

    m_turnedAway = turnedAway;
    m_running = running;
    if (!hasSent)
        m_folders[work].removeIf([](const Folder &folder) { return folder.role == FolderRole::sent; });
    if (!sentIn.isEmpty()) {
        MessageSummary copy = StoreFixtures::message(sentIn, u"Sent"_qs, 3, now - 60);
        copy.messageID = u"queued@work.example"_qs;
        put(copy);
    }

    // waitFor drives the coroutine to completion before comparing.
    QCOMPARE(QCoro::waitFor(m_filing->inServerSent(m_engine, work, u"queued@work.example"_qs)), found);
    QCOMPARE(m_engine->passes, passes);
    // Zero or less left means the running check was asked at least as many times as it was set to
    // answer true.
    QVERIFY(m_running <= 0);
}

void tst_SentFiling::lookEndsWithThePart()
{
    MessageSummary copy = StoreFixtures::message(work, u"Sent"_qs, 3, now - 60);
    copy.messageID = u"queued@work.example"_qs;
    put(copy);
    // A pass keeps running: the look waits for it.
    m_running = 1'000'000;
    m_turnedAway = 1'000'000;
    // Started without waiting; the first pass has already been asked for when the call returns.
    QCoro::Task<bool> looking = m_filing->inServerSent(m_engine, work, u"queued@work.example"_qs);
    QCOMPARE(m_engine->passes, 1);

    // Destroying the filing mid-look must end the task with false and ask for no further pass.
    m_filing.reset();
    QVERIFY(!QCoro::waitFor(std::move(looking)));
    QCOMPARE(m_engine->passes, 1);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(tst_SentFiling)
#include "tst_SentFiling.moc"
