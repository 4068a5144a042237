// The feature check run's frame: the line of one check, when its detail is worked out, the summary
// and the exit status. The run itself is the CTest test "selftest-features".
#include "ConsoleCapture.h"
#include "ConsoleChecks.h"
#include "FeatureTest.h"

#include <QtTest>

// Checks the line one check prints, how often its detail is computed, and how the summary text and
// exit status follow from the pass and failure counts.
class tst_FeatureTest : public QObject {
    Q_OBJECT

private slots:
    void checkLine_data();
    void checkLine();
    void summaryAndStatus_data();
    void summaryAndStatus();
};

void tst_FeatureTest::checkLine_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasDetail");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("evaluations");
    // A passing check prints only its title, and the detail function is never called.
    QTest::newRow("passed: detail never worked out") << true << true << u"  ✓ Title"_qs << 0;
    QTest::newRow("failed: detail once") << false << true << u"  ✗ Title  — 3 vs 4"_qs << 1;
    // An empty std::function is accepted: the failed line still ends with the separator and no
    // detail.
    QTest::newRow("failed without detail keeps the separator") << false << false << u"  ✗ Title  — "_qs << 0;
}

void tst_FeatureTest::checkLine()
{
    QFETCH(bool, ok);
    QFETCH(bool, hasDetail);
    QFETCH(QString, line);
    QFETCH(int, evaluations);
    // Counts calls, so the test proves the detail is computed once and only for a failing check.
    int evaluated = 0;
    std::function<QString()> detail;
    // When hasDetail is false, detail stays an empty std::function.
    if (hasDetail) {
        detail = [&evaluated] {
            ++evaluated;
            return u"3 vs 4"_qs;
        };
    }
    ConsoleCapture output;
    FeatureTest::check(u"Title"_qs, ok, detail);
    QCOMPARE(output.lines, QStringList{line});
    QCOMPARE(evaluated, evaluations);
}

void tst_FeatureTest::summaryAndStatus_data()
{
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("status");
    // The summary's total is passes plus failures, for example 147 + 3 = 150.
    QTest::newRow("all passed") << 150 << 0 << u"\nAll 150 feature checks passed."_qs << 0;
    QTest::newRow("three failed") << 147 << 3 << u"\n3 of 150 feature check(s) failed."_qs << 3;
    // The exit status is the failure count capped at 100, so 130 failures give 100 while the
    // summary still says 130.
    QTest::newRow("status saturates") << 20 << 130 << u"\n130 of 150 feature check(s) failed."_qs << 100;
}

void tst_FeatureTest::summaryAndStatus()
{
    QFETCH(int, passes);
    QFETCH(int, failures);
    QFETCH(QString, summary);
    QFETCH(int, status);
    QCOMPARE(FeatureTest::summary(passes, failures), summary);
    // exitStatus takes only the failure count; passes play no part in it.
    QCOMPARE(ConsoleChecks::exitStatus(failures), status);
}

QTEST_GUILESS_MAIN(tst_FeatureTest)
#include "tst_FeatureTest.moc"
