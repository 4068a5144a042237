/*
 * Drives Unsubscriber with a Source and an Outlet whose callbacks all read or write this fixture's
 * own fields, so a case can fill in the message and account after construction and inspect the
 * result afterwards. byMail runs one unsubscribe per data row and compares the collected report
 * lines and the scripted engine's recorded sends. The last test keeps the send pending, destroys
 * the unsubscriber, then lets the send finish and checks that no report arrives. source() and
 * outlet() reset what they point at, so they must run before a case sets the account or message.
 */
#include "Unsubscriber.h"

#include "ScriptedEngine.h"

#include <QtTest>

// Unsubscribing by mail without a store: who sends, what is reported, and nothing once the part is gone.
class tst_Unsubscriber : public QObject {
    Q_OBJECT

private slots:
    void byMail_data();
    void byMail();
    void aRequestEndingLaterReportsNothingOnceGone();

private:
    // Each a fresh table and no account, like outlet()'s fresh engine and reports.
    Unsubscriber::Source source();
    Unsubscriber::Outlet outlet();

    MessageTable m_messages;
    // Empty makes the account lookup in source() yield null, which is the "account gone" case.
    std::optional<Account> m_owner;
    std::shared_ptr<ScriptedEngine> m_engine;
    QStringList m_reports;
};

namespace {

MessageSummary listMail(const QString &header)
{
    MessageSummary message;
    message.id = u"m1"_qs;
    message.accountID = u"acct-1"_qs;
    message.from = MailAddress{u"The List"_qs, u"news@list.example"_qs};
    message.listUnsubscribe = header;
    return message;
}

Account account(bool sample)
{
    Account owner;
    owner.id = u"acct-1"_qs;
    owner.email = u"me@x.example"_qs;
    owner.senderName = u"Me"_qs;
    owner.isDemo = sample;
    return owner;
}

} // namespace

Unsubscriber::Source tst_Unsubscriber::source()
{
    m_messages = {};
    m_owner.reset();
    // The lookup ignores the id it gets and points into m_owner, so whatever account is set after
    // construction is the one seen.
    return {m_messages, [this](const QString &) { return m_owner ? &*m_owner : nullptr; }};
}

Unsubscriber::Outlet tst_Unsubscriber::outlet()
{
    m_engine = std::make_shared<ScriptedEngine>();
    m_reports.clear();
    // A report with a detail becomes "title / detail", while the second callback keeps only its
    // message. Every engine request gets the same m_engine, whose sendCalls the tests inspect.
    return {[this](const QString &title, const QString &detail) { m_reports.append(title + u" / "_qs + detail); },
            [this](const QString &message, const QString &, double) { m_reports.append(message); },
            [this](const QString &) -> std::shared_ptr<AccountEngine> { return m_engine; }};
}

void tst_Unsubscriber::byMail_data()
{
    QTest::addColumn<QString>("header");
    // 0 means no account, 1 a real one and 2 a sample one; an empty subject means no send is
    // expected.
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("reports");
    const QStringList done{u"Unsubscribed from The List / leave@list.example"_qs, u"Unsubscribed from The List"_qs};
    QTest::newRow("real account sends") << u"<mailto:leave@list.example>"_qs << 1 << u"unsubscribe"_qs << done;
    // The decoded CR LF comes out as one space, so the text after it stays inside the subject.
    QTest::newRow("subject without its line break")
        << u"<mailto:leave@list.example?subject=go%0D%0ABcc:%20x@y.example>"_qs << 1 << u"go Bcc: x@y.example"_qs
        << done;
    QTest::newRow("sample account only pretends")
        << u"<mailto:leave@list.example>"_qs << 2 << QString()
        << QStringList{u"Unsubscribed from The List / news@list.example"_qs, u"Unsubscribed from The List"_qs};
    QTest::newRow("account gone") << u"<mailto:leave@list.example>"_qs << 0 << QString() << QStringList();
    QTest::newRow("no recipient") << u"<mailto:?subject=x>"_qs << 1 << QString() << QStringList();
    // An empty header skips the insert, so m1 is not in the table at all.
    QTest::newRow("unknown message") << QString() << 1 << QString() << QStringList();
}

void tst_Unsubscriber::byMail()
{
    QFETCH(QString, header);
    QFETCH(int, owner);
    QFETCH(QString, subject);
    QFETCH(QStringList, reports);
    Unsubscriber unsubscriber(source(), outlet());
    if (owner != 0)
        m_owner = account(owner == 2);
    if (!header.isEmpty())
        m_messages.insert(u"m1"_qs, listMail(header));
    unsubscriber.unsubscribe(u"m1"_qs);
    QCOMPARE(m_reports, reports);
    QCOMPARE(m_engine->sendCalls.size(), subject.isEmpty() ? 0 : 1);
    if (!subject.isEmpty()) {
        QCOMPARE(m_engine->sendCalls.first().subject, subject);
        QCOMPARE(m_engine->sendCalls.first().from.email, u"me@x.example"_qs);
    }
}

// The store goes (the window closes) while a request is on its way; its answer must not reach it.
void tst_Unsubscriber::aRequestEndingLaterReportsNothingOnceGone()
{
    auto unsubscriber = std::make_unique<Unsubscriber>(source(), outlet());
    m_engine->holding = true;
    m_owner = account(false);
    m_messages.insert(u"m1"_qs, listMail(u"<mailto:leave@list.example>"_qs));
    unsubscriber->unsubscribe(u"m1"_qs);
    QVERIFY(m_engine->waiting());
    unsubscriber.reset();
    m_engine->release();
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QCOMPARE(m_reports, QStringList());
}

QTEST_GUILESS_MAIN(tst_Unsubscriber)
#include "tst_Unsubscriber.moc"
