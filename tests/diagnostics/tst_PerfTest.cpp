// The store timing run's fill and line format. The run itself is the CTest test "perf-output".
#include "MailStore.h"
#include "PerfTest.h"
#include "TestModes.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the timing line format, the synthetic copies used to grow the store, and that fill adds
// copies up to a target count but never removes any.
class tst_PerfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void line_data();
    void line();
    void syntheticCopies();
    void fillsToTheTarget();
};

void tst_PerfTest::initTestCase()
{
    // Sets the test-mode arguments to just the program name before any case runs.
    TestModes::setArguments({u"tst_PerfTest"_qs});
}

void tst_PerfTest::line_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("expected");
    // The label is padded to 28 columns, then a space, then the value with two decimals
    // right-aligned in seven columns, then " ms". "sidebar counts" (14 characters) gets 14 spaces,
    // 1 space and 3 more before "3.14".
    QTest::newRow("short label padded to 28 columns")
        << u"sidebar counts"_qs << 3.14159 << u"sidebar counts                  3.14 ms"_qs;
    QTest::newRow("29 characters printed whole")
        << u"after click: smart boxes only"_qs << 0.5 << u"after click: smart boxes only    0.50 ms"_qs;
    // A value wider than seven columns is not cut: "123456.79" takes nine.
    QTest::newRow("wider than seven columns") << u"x"_qs << 123456.789 << u"x                            123456.79 ms"_qs;
}

void tst_PerfTest::line()
{
    QFETCH(QString, label);
    QFETCH(double, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(PerfTest::line(label, milliseconds), expected);
}

void tst_PerfTest::syntheticCopies()
{
    MessageSummary sample;
    sample.id = u"a"_qs;
    sample.messageID = u"<orig@fixture.example>"_qs;
    sample.references = {u"<root@fixture.example>"_qs};
    sample.subject = u"Kept"_qs;
    sample.seen = false;
    const double now = 1'800'000'000;
    // Copy 3 of the sample gets id "a-p3", message id "<p3@perf>", no references and a date 5400 s
    // before now, and keeps the subject.
    const MessageSummary third = PerfTest::syntheticCopy(sample, 3, now);
    QCOMPARE(third.id, u"a-p3"_qs);
    QCOMPARE(third.messageID, u"<p3@perf>"_qs);
    QVERIFY(third.references.isEmpty());
    QCOMPARE(third.date, now - 90 * 60);
    QVERIFY(!third.seen);
    QCOMPARE(third.subject, u"Kept"_qs);
    // Copy 3 stays unseen like the sample while copy 4 comes back seen, so seen depends on the
    // copy number.
    QVERIFY(PerfTest::syntheticCopy(sample, 4, now).seen);
}

void tst_PerfTest::fillsToTheTarget()
{
    QTemporaryDir dir;
    // dir is declared first, so the store is destroyed before its folder goes away.
    MailStore store(dir.path());
    store.installDemo();
    const qsizetype before = store.messages().size();
    // The demo must hold some messages but fewer than 100, so fill has work to do and templates[j
    // % before] never divides by zero.
    QVERIFY(before > 0 && before < 100);
    QList<QString> templates;
    // Template ids in list order. Copy j is made from templates[j % before] and named with "-p"
    // and j: with 40 messages, copy 45 comes from templates[5] as "…-p45".
    for (const MessageSummary *message : store.mailLists().orderedMessages())
        templates.append(message->id);
    PerfTest::fill(store, 100);
    QCOMPARE(store.messages().size(), 100);
    for (qsizetype j = 0; j < 100 - before; ++j)
        QVERIFY(store.messages().contains(templates[j % before] + u"-p"_qs + QString::number(j)));
    // A store already at the target gains nothing.
    PerfTest::fill(store, 50);
    QCOMPARE(store.messages().size(), 100);
}

QTEST_GUILESS_MAIN(tst_PerfTest)
#include "tst_PerfTest.moc"
