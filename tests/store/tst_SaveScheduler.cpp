#include "SaveScheduler.h"

#include <QtTest>

// Saving without a store: a burst of calls played on a clock of the test's own (the wait after the last
// call, the ceiling over a burst that goes on, the burst after a save), which accounts' summaries a save
// writes after changes within and between accounts and after a whole new table, and a failed write told once.
class tst_SaveScheduler : public QObject {
    Q_OBJECT

private slots:
    void burst_data();
    void burst();
    void savingCallsOffThePending();
    void unsavedAccounts_data();
    void unsavedAccounts();
    void writeFailureToldOnce_data();
    void writeFailureToldOnce();
};

namespace {

// The part on a clock that moves only when the test says so; a save takes what it writes, as the store's does.
struct Saving {
    qint64 now = 0;
    int saves = 0;
    QList<std::pair<QString, QString>> reports;
    SaveScheduler part{{[this] { return now; },
                        [this] {
                            ++saves;
                            part.begin();
                        },
                        [this](const QString &title, const QString &detail) { reports.append({title, detail}); }}};
};

MessageSummary in(const QString &accountID)
{
    MessageSummary message;
    message.id = accountID + u"-1"_qs;
    message.accountID = accountID;
    return message;
}

} // namespace

void tst_SaveScheduler::burst_data()
{
    QTest::addColumn<QList<qint64>>("calls");
    QTest::addColumn<QList<int>>("waits");
    QTest::newRow("one call") << QList<qint64>{0} << QList<int>{600};
    QTest::newRow("each call of a burst starts the wait again")
        << QList<qint64>{0, 300, 500} << QList<int>{600, 600, 600};
    QTest::newRow("the wait is cut short 3 s after the burst's first call")
        << QList<qint64>{0, 1000, 2000, 2500, 2700} << QList<int>{600, 600, 600, 500, 300};
    QTest::newRow("past 3 s the burst saves at once") << QList<qint64>{0, 1000, 2000, 2900, 3500}
                                                      << QList<int>{600, 600, 600, 100, 0};
    // The clock may be read before the first call of a burst: only a call starts one.
    QTest::newRow("a burst starts at its first call, not at zero") << QList<qint64>{5000, 5500} << QList<int>{600, 600};
}

void tst_SaveScheduler::burst()
{
    QFETCH(QList<qint64>, calls);
    QFETCH(QList<int>, waits);
    Saving saving;
    QVERIFY(!saving.part.pending());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        saving.now = calls[i];
        saving.part.schedule();
        QVERIFY(saving.part.pending());
        QCOMPARE(saving.part.wait(), waits[i]);
    }
    QCOMPARE(saving.saves, 0);
    QTRY_COMPARE_WITH_TIMEOUT(saving.saves, 1, 10000);
    QVERIFY(!saving.part.pending());
    // The next call, even at once on the clock, begins a burst of its own.
    saving.part.schedule();
    QCOMPARE(saving.part.wait(), 600);
    QTest::qWait(0);
    QCOMPARE(saving.saves, 1);
}

// A save made at once (quitting, a queued message) leaves none pending: the next call begins a new burst.
void tst_SaveScheduler::savingCallsOffThePending()
{
    Saving saving;
    saving.part.schedule();
    saving.now = 2900;
    saving.part.schedule();
    QCOMPARE(saving.part.wait(), 100);
    saving.part.begin();
    QVERIFY(!saving.part.pending());
    saving.part.schedule();
    QCOMPARE(saving.part.wait(), 600);
    saving.part.begin();
    QTest::qWait(800);
    QCOMPARE(saving.saves, 0);
}

void tst_SaveScheduler::unsavedAccounts_data()
{
    // Each change: the account before and after ("" for absent); "table" for a whole new table.
    QTest::addColumn<QList<std::pair<QString, QString>>>("changes");
    QTest::addColumn<QStringList>("written");
    using Changes = QList<std::pair<QString, QString>>;
    const std::pair<QString, QString> table{u"table"_qs, u"table"_qs};
    QTest::newRow("nothing changed: no account") << Changes() << QStringList();
    QTest::newRow("a change within an account") << Changes{{u"a"_qs, u"a"_qs}} << QStringList{u"a"_qs};
    QTest::newRow("a move between accounts writes both")
        << Changes{{u"c"_qs, u"a"_qs}} << QStringList{u"a"_qs, u"c"_qs};
    QTest::newRow("a new message") << Changes{{QString(), u"b"_qs}} << QStringList{u"b"_qs};
    QTest::newRow("a removal") << Changes{{u"d"_qs, QString()}} << QStringList{u"d"_qs};
    QTest::newRow("several changes, each account once")
        << Changes{{u"b"_qs, u"b"_qs}, {QString(), u"b"_qs}, {u"d"_qs, QString()}} << QStringList{u"b"_qs, u"d"_qs};
    QTest::newRow("a whole new table writes every account") << Changes{table} << QStringList{u"a"_qs, u"b"_qs,
                                                                                              u"c"_qs, u"d"_qs};
    QTest::newRow("changes before and after a new table: still every account")
        << Changes{{u"a"_qs, u"a"_qs}, table, {u"b"_qs, u"b"_qs}} << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
}

void tst_SaveScheduler::unsavedAccounts()
{
    using Changes = QList<std::pair<QString, QString>>;
    QFETCH(Changes, changes);
    QFETCH(QStringList, written);
    const QStringList accounts{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    Saving saving;
    for (const auto &[before, after] : changes) {
        if (before == u"table") {
            saving.part.noteWholeTable();
            continue;
        }
        const MessageSummary from = in(before);
        const MessageSummary to = in(after);
        saving.part.noteChanged(before.isEmpty() ? nullptr : &from, after.isEmpty() ? nullptr : &to);
    }
    QCOMPARE(saving.part.begin().among(accounts), written);
    // A save begins the count again.
    QCOMPARE(saving.part.begin().among(accounts), QStringList());
}

void tst_SaveScheduler::writeFailureToldOnce_data()
{
    QTest::addColumn<QList<int>>("failures");
    QTest::addColumn<int>("told");
    QTest::newRow("a first failure may be a hiccup") << QList<int>{1} << 0;
    QTest::newRow("a second failure is told") << QList<int>{1, 2} << 1;
    QTest::newRow("told once a run") << QList<int>{2, 3, 2, 5} << 1;
}

void tst_SaveScheduler::writeFailureToldOnce()
{
    QFETCH(QList<int>, failures);
    QFETCH(int, told);
    Saving saving;
    for (int count : std::as_const(failures))
        saving.part.writeFailed(u"/home/someone/.local/share/wrenfield/state.json"_qs, u"No space left"_qs, count);
    QCOMPARE(saving.reports.size(), told);
    // The user reads the file's name, not where the store keeps it.
    for (const auto &[title, detail] : std::as_const(saving.reports)) {
        QCOMPARE(title, u"Couldn't save your mail"_qs);
        QCOMPARE(detail, u"Writing state.json failed: No space left"_qs);
    }
}

QTEST_GUILESS_MAIN(tst_SaveScheduler)
#include "tst_SaveScheduler.moc"
