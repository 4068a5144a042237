/*
 * Checks ActivityLog on its own, through an outlet of two counting callbacks. Logging puts the new
 * entry on top, drops entries whose age is maxAge or more, and cuts the list to its newest 100.
 * set() keeps whatever list it is given, while saved() cuts its copy to 100. The log reports one
 * change per real change, but only logging asks to save. Each test builds its log with outlet(),
 * which zeroes both counters first.
 */
#include "ActivityLog.h"

#include <QtTest>

// The activity log without a store: what a new entry keeps of the old ones, what is saved, and what the
// log tells the root.
class tst_ActivityLog : public QObject {
    Q_OBJECT

private slots:
    void logging_data();
    void logging();
    void savedKeepsTheNewest_data();
    void savedKeepsTheNewest();
    void tellsChangesOnceAndAsksToSaveOnlyNewEntries();

private:
    ActivityLog::Outlet outlet();

    // Calls to the outlet's first (change) and second (save) callbacks since the last outlet().
    int m_changes = 0;
    int m_saves = 0;
};

namespace {

// Fixed instant that every entry's age counts back from; the entry logged in logging() is dated at
// it, with age 0.
constexpr double now = 1'800'000'000;

// Entry "<title>" logged `age` seconds before now.
ActivityItem entry(const QString &title, double age)
{
    ActivityItem item;
    item.title = title;
    item.date = now - age;
    return item;
}

// Entries titled "0", "1", … all share one date, so the test can only tell which end of the list a
// cut removes by its titles.
QList<ActivityItem> numbered(int count, double age)
{
    QList<ActivityItem> entries;
    for (int i = 0; i < count; ++i)
        entries.append(entry(QString::number(i), age));
    return entries;
}

QStringList titles(const QList<ActivityItem> &entries)
{
    QStringList found;
    for (const ActivityItem &item : entries)
        found.append(item.title);
    return found;
}

// Both ends are included: numberedTitles(0, 98) gives 99 titles.
QStringList numberedTitles(int from, int to)
{
    QStringList found;
    for (int i = from; i <= to; ++i)
        found.append(QString::number(i));
    return found;
}

} // namespace

ActivityLog::Outlet tst_ActivityLog::outlet()
{
    m_changes = 0;
    m_saves = 0;
    // The callbacks go in the Outlet's order: change first, save second.
    return {[this] { ++m_changes; }, [this] { ++m_saves; }};
}

void tst_ActivityLog::logging_data()
{
    QTest::addColumn<QList<ActivityItem>>("before");
    QTest::addColumn<QStringList>("after");
    const double month = ActivityLog::maxAge;
    QTest::newRow("empty") << QList<ActivityItem>() << QStringList{u"new"_qs};
    QTest::newRow("on top") << QList<ActivityItem>{entry(u"a"_qs, 60), entry(u"b"_qs, 120)}
                            << QStringList{u"new"_qs, u"a"_qs, u"b"_qs};
    QTest::newRow("older than a month goes")
        << QList<ActivityItem>{entry(u"recent"_qs, 60), entry(u"old"_qs, month + 1)}
        << QStringList{u"new"_qs, u"recent"_qs};
    QTest::newRow("a month to the second goes")
        << QList<ActivityItem>{entry(u"edge"_qs, month)} << QStringList{u"new"_qs};
    QTest::newRow("just under a month stays")
        << QList<ActivityItem>{entry(u"edge"_qs, month - 1)} << QStringList{u"new"_qs, u"edge"_qs};
    // A loaded file need not be in order: an old entry amid recent ones goes alone.
    QTest::newRow("old amid recent")
        << QList<ActivityItem>{entry(u"a"_qs, 60), entry(u"old"_qs, month * 2), entry(u"b"_qs, 30)}
        << QStringList{u"new"_qs, u"a"_qs, u"b"_qs};
    // 100 entries plus the new one make 101, so the last, "99", goes and the new entry plus 0–98
    // remain, 100 in all; with 150, the 50 after "98" go the same way.
    QTest::newRow("full: the oldest goes") << numbered(100, 60) << QStringList{u"new"_qs} + numberedTitles(0, 98);
    QTest::newRow("over full: back to the cap") << numbered(150, 60) << QStringList{u"new"_qs} + numberedTitles(0, 98);
    // Old entries do not count toward the cap.
    QTest::newRow("cap after the old go")
        << QList<ActivityItem>{entry(u"old"_qs, month * 2)} + numbered(100, 60)
        << QStringList{u"new"_qs} + numberedTitles(0, 98);
    // All 120 are past maxAge, so only the new entry remains and the cap never matters.
    QTest::newRow("all old") << numbered(120, month * 3) << QStringList{u"new"_qs};
}

void tst_ActivityLog::logging()
{
    QFETCH(QList<ActivityItem>, before);
    QFETCH(QStringList, after);
    ActivityLog log(outlet());
    log.set(before);
    ActivityItem added = entry(u"new"_qs, 0);
    added.messageID = u"msg-1"_qs;
    log.log(added);
    QCOMPARE(titles(log.entries()), after);
    // The new entry is kept whole, messageID included, not only its title.
    QCOMPARE(log.entries().first(), added);
}

void tst_ActivityLog::savedKeepsTheNewest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("a few") << 3 << numberedTitles(0, 2);
    QTest::newRow("full") << 100 << numberedTitles(0, 99);
    QTest::newRow("over full") << 150 << numberedTitles(0, 99);
}

void tst_ActivityLog::savedKeepsTheNewest()
{
    QFETCH(int, count);
    QFETCH(QStringList, saved);
    ActivityLog log(outlet());
    // Handed over whole, the log keeps what it is given; only the saved copy is cut.
    log.set(numbered(count, 60));
    QCOMPARE(log.entries().size(), count);
    // With 150 given, all 150 are held, but saved() gives only the first 100.
    QCOMPARE(titles(log.saved()), saved);
}

void tst_ActivityLog::tellsChangesOnceAndAsksToSaveOnlyNewEntries()
{
    ActivityLog log(outlet());
    const QList<ActivityItem> two{entry(u"a"_qs, 60), entry(u"b"_qs, 120)};
    log.set(two);
    QCOMPARE(m_changes, 1);
    // Setting an equal list again is no change, so the count stays at 1.
    log.set(two);
    QCOMPARE(m_changes, 1);
    // Logging that drops old entries is still one change.
    log.set({entry(u"old"_qs, ActivityLog::maxAge * 2)});
    log.log(entry(u"new"_qs, 0));
    // The set of the old entry is change 2. The log that adds "new" and drops "old" is change 3,
    // and only that log asked to save.
    QCOMPARE(m_changes, 3);
    QCOMPARE(m_saves, 1);
    log.set({});
    // Emptying through set() is a change but, like every set() here, asks no save.
    QCOMPARE(m_changes, 4);
    QCOMPARE(m_saves, 1);
    QVERIFY(log.entries().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ActivityLog)
#include "tst_ActivityLog.moc"
