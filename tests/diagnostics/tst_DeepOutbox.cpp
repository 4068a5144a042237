// The deep run's outbox group on the sample mailbox, with the store's clock and the group's pauses on
// one hand-moved clock: which checks it records, that all pass within its pauses, and what it leaves.
#include "ConsoleCapture.h"
#include "DeepTest.h"

#include "SampleMailbox.h"
#include "ManualClock.h"

#include <QtTest>

class tst_DeepOutbox : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void checks_data();
    void checks();
};

namespace {

constexpr double start = 1.8e9;
// Each step of the clock; the group's pauses end between two steps.
constexpr double step = 0.05;
// Far more than the group's pauses add up to (about 10 s).
constexpr int maxSteps = 1000;

} // namespace

void tst_DeepOutbox::cleanupTestCase()
{
    DeepTest::setClockForTesting(StoreClock::system());
}

void tst_DeepOutbox::checks_data()
{
    QTest::addColumn<QString>("bend");
    QTest::addColumn<int>("lines");

    QTest::newRow("sample mailbox: the header and 16 checks") << QString() << 17;
    // Checks 7, 8 and 11 to 14 need a message to answer.
    QTest::newRow("nothing needs a reply: ten checks") << u"no target"_qs << 11;
    QTest::newRow("no sample account: header only") << u"no sample"_qs << 1;
}

void tst_DeepOutbox::checks()
{
    QFETCH(QString, bend);
    QFETCH(int, lines);

    SampleMailbox sample(SampleMailbox::Use::deepRun);
    MailStore &store = sample.store;
    auto clock = std::make_shared<ManualClock>(start);
    store.setClock(clock);
    DeepTest::setClockForTesting(clock);
    if (bend == u"no target") {
        sample.editMessages([](MessageSummary &message) {
            message.needsReply = false;
            return true;
        });
    } else if (bend == u"no sample") {
        QList<Account> accounts = store.accounts();
        for (Account &account : accounts)
            account.isDemo = false;
        store.setAccounts(std::move(accounts));
    }

    ConsoleCapture output;
    QCoro::Task<> run = DeepTest::outbox(store);
    for (int i = 0; i < maxSteps && !run.isReady(); ++i) {
        clock->advance(step);
        QCoreApplication::processEvents();
    }
    QVERIFY(run.isReady());

    QCOMPARE(output.lines.value(0), u"\nSending (sample accounts)"_qs);
    QCOMPARE(output.failures().join(u'\n'), QString());
    QCOMPARE(output.lines.size(), lines);
    if (bend == u"no sample")
        return;
    QCOMPARE(store.settings().undoSendSeconds, 10);
    QVERIFY(store.outgoing().isEmpty());
    QVERIFY(!store.account(u"test-offline-sender"_qs));
}

QTEST_MAIN(tst_DeepOutbox)
#include "tst_DeepOutbox.moc"
