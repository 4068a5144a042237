#include "IMAPClient.h"
#include "MailError.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

#include <memory>

namespace {

// What the caller of a client does: the frame outlives the client, as in an owner torn down while
// its task waits.
QCoro::Task<void> operate(IMAPClient *client, QString op)
{
    co_await client->ensureConnected();
    if (op == u"fetch"_qs)
        co_await client->run(u"FETCH 1:* (FLAGS)"_qs);
    else if (op == u"idle"_qs)
        co_await client->idle(30);
}

const QString signIn[] = {u"S: * OK [CAPABILITY IMAP4rev1 IDLE] hi"_qs, u"C: P0001 LOGIN \"u\" \"p\""_qs,
                          u"S: P0001 OK"_qs, u"C: P0002 CAPABILITY"_qs, u"S: * CAPABILITY IMAP4rev1 IDLE"_qs,
                          u"S: P0002 OK"_qs};

QCoro::Task<int> finishesLate(std::shared_ptr<int> out)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(150));
    *out = 7;
    co_return 7;
}

} // namespace

class tst_ClientLifetime : public QObject {
    Q_OBJECT
private slots:
    void destroyedMidCommand_data();
    void destroyedMidCommand();
    void runHelperTimeOutLeavesNoDanglingFrame();
};

// The sanitizer run is what shows these: the woken readers must end without touching the freed
// client (its locks, its connection slot, its selection).
void tst_ClientLifetime::destroyedMidCommand_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("lastLine");
    QStringList fetch(std::begin(signIn), std::end(signIn));
    fetch << u"C: P0003 FETCH 1:* (FLAGS)"_qs << u"S: * 1 FETCH (FLAGS (\\Seen))"_qs << u"W: 10000"_qs;
    QTest::newRow("mid-FETCH") << fetch << int(Security::none) << u"fetch"_qs << u"P0003 FETCH 1:* (FLAGS)"_qs;
    QStringList idle(std::begin(signIn), std::end(signIn));
    idle << u"C: P0003 IDLE"_qs << u"S: + idling"_qs << u"W: 10000"_qs;
    QTest::newRow("mid-IDLE") << idle << int(Security::none) << u"idle"_qs << u"P0003 IDLE"_qs;
    // The peer never answers the TLS handshake.
    QTest::newRow("mid-STARTTLS")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 STARTTLS] hi"_qs, u"C: P0001 STARTTLS"_qs,
                       u"S: P0001 OK Begin TLS"_qs, u"W: 10000"_qs}
        << int(Security::starttls) << u"connect"_qs << u"P0001 STARTTLS"_qs;
}

void tst_ClientLifetime::destroyedMidCommand()
{
    QFETCH(QStringList, script);
    QFETCH(int, security);
    QFETCH(QString, op);
    QFETCH(QString, lastLine);
    ScriptedPeer peer(script);
    auto client = std::make_unique<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, peer.port(), Security(security)},
                                               u"u"_qs, u"p"_qs, std::nullopt);
    auto task = operate(client.get(), op);
    QVERIFY(spinUntil([&] { return peer.received.contains(lastLine); }));
    QTest::qWait(50);
    client.reset();
    QCOMPARE(kindAndText(failureOf(std::move(task))), u"cancelled"_qs);
    // Whatever was queued for the client runs now, against freed memory if anything still points there.
    QTest::qWait(50);
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
}

// A task the helper gave up on finishes later and writes its result into memory the helper's
// frame owns, not into the stack of the call that has long returned.
void tst_ClientLifetime::runHelperTimeOutLeavesNoDanglingFrame()
{
    auto out = std::make_shared<int>(0);
    bool timedOut = false;
    try {
        TestSupport::run(finishesLate(out), 20);
    } catch (const std::runtime_error &) {
        timedOut = true;
    }
    QVERIFY(timedOut);
    QVERIFY(spinUntil([&] { return *out == 7; }));
    QTest::qWait(20);
}

QTEST_GUILESS_MAIN(tst_ClientLifetime)
#include "tst_ClientLifetime.moc"
