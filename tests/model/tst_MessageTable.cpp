#include "MessageTable.h"

#include <QHash>
#include <QSet>
#include <QTest>

namespace {

MessageSummary summary(qsizetype n, const QString &subject = u"hello"_qs)
{
    MessageSummary message;
    message.id = u"a\u0001INBOX\u0001"_qs + QString::number(n);
    message.accountID = u"a"_qs;
    message.uid = std::uint32_t(n);
    message.subject = subject;
    return message;
}

MessageTable tableOf(qsizetype count)
{
    MessageTable table;
    table.reserve(count);
    for (qsizetype n = 0; n < count; ++n)
        table.insert(summary(n).id, summary(n));
    return table;
}

// Where each record of `table` lives: a record that kept its address was not copied.
QHash<QString, const MessageSummary *> addresses(const MessageTable &table)
{
    QHash<QString, const MessageSummary *> found;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        found.insert(entry.key(), &entry.value());
    return found;
}

} // namespace

class tst_MessageTable : public QObject {
    Q_OBJECT

private slots:
    void writeToACopyLeavesTheOriginal_data();
    void writeToACopyLeavesTheOriginal();
    void replacingAnUnsharedRecordKeepsItInPlace_data();
    void replacingAnUnsharedRecordKeepsItInPlace();
    void iterationSeesEveryRecordOnce_data();
    void iterationSeesEveryRecordOnce();
    void sizeCountsDistinctIDs();
    void removeIfLeavesTheCopy();
    void equalTablesCompareEqual();
};

// A background job holds one copy while the main thread writes to the other: the job must keep reading the
// table as it was, and the write must copy the one bucket it lands in, nothing more.
void tst_MessageTable::writeToACopyLeavesTheOriginal_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<qsizetype>("sizeChange");
    QTest::newRow("replace a record") << u"replace"_qs << qsizetype(0);
    QTest::newRow("edit a record in place") << u"edit"_qs << qsizetype(0);
    QTest::newRow("add a record") << u"add"_qs << qsizetype(1);
    QTest::newRow("remove a record") << u"remove"_qs << qsizetype(-1);
    QTest::newRow("remove an id it lacks") << u"remove absent"_qs << qsizetype(0);
}

void tst_MessageTable::writeToACopyLeavesTheOriginal()
{
    QFETCH(QString, write);
    QFETCH(qsizetype, sizeChange);
    const qsizetype count = 8000;
    const MessageTable original = tableOf(count);
    const QHash<QString, const MessageSummary *> before = addresses(original);
    MessageTable copy = original;
    QCOMPARE(addresses(copy), before);

    const QString id = write == u"add" ? summary(count).id
                     : write == u"remove absent" ? summary(count + 1).id
                                                 : summary(7).id;
    if (write == u"replace" || write == u"add")
        copy.insert(id, summary(write == u"add" ? count : 7, u"changed"_qs));
    else if (write == u"edit")
        copy.edit(id)->subject = u"changed"_qs;
    else
        QCOMPARE(copy.remove(id), write == u"remove");

    // The original reads as before, record for record and in place.
    QCOMPARE(original.size(), count);
    QCOMPARE(addresses(original), before);
    QCOMPARE(original.value(summary(7).id).subject, u"hello"_qs);
    QVERIFY(!original.contains(summary(count).id));

    QCOMPARE(copy.size(), count + sizeChange);
    if (write == u"replace" || write == u"add" || write == u"edit")
        QCOMPARE(copy.value(id).subject, u"changed"_qs);
    if (write == u"remove")
        QVERIFY(!copy.contains(id) && copy.constFind(id) == copy.cend());
    // Only the records of the written bucket were copied.
    const QHash<QString, const MessageSummary *> after = addresses(copy);
    qsizetype moved = 0;
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        if (before.value(entry.key()) != entry.value()) {
            ++moved;
            QCOMPARE(MessageTable::bucketOf(entry.key()), MessageTable::bucketOf(id));
        }
    }
    QVERIFY2(moved <= 4 * count / MessageTable::bucketCount, qPrintable(QString::number(moved)));
    if (write == u"remove absent")
        QCOMPARE(moved, 0);
}

// The store keeps pointers to records until it learns that one moved: a record the table calls unshared keeps its
// address when replaced, and replacing a shared one leaves the other table's copy as it was.
void tst_MessageTable::replacingAnUnsharedRecordKeepsItInPlace_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("shared");
    QTest::newRow("nothing held elsewhere") << u"nothing"_qs << false;
    QTest::newRow("its bucket held by a copy") << u"bucket"_qs << true;
    QTest::newRow("the record alone held by a copy") << u"record"_qs << true;
}

void tst_MessageTable::replacingAnUnsharedRecordKeepsItInPlace()
{
    QFETCH(QString, held);
    QFETCH(bool, shared);
    MessageTable table = tableOf(100);
    const QString id = summary(7).id;
    // A record of the same bucket, to write beside it.
    qsizetype neighbour = 100;
    while (MessageTable::bucketOf(summary(neighbour).id) != MessageTable::bucketOf(id))
        ++neighbour;
    table.insert(summary(neighbour).id, summary(neighbour));
    MessageTable copy;
    if (held != u"nothing")
        copy = table;
    // Writing beside it gives the table a bucket of its own, whose entries still share their records.
    if (held == u"record")
        table.insert(summary(neighbour).id, summary(neighbour, u"beside"_qs));

    QCOMPARE(table.isShared(id), shared);
    const MessageSummary *before = &*table.constFind(id);
    table.insert(id, summary(7, u"changed"_qs));
    QCOMPARE(table.value(id).subject, u"changed"_qs);
    if (!shared)
        QCOMPARE(&*table.constFind(id), before);
    if (held != u"nothing") {
        QCOMPARE(copy.value(id).subject, u"hello"_qs);
        QCOMPARE(&*copy.constFind(id), before);
    }
}

void tst_MessageTable::iterationSeesEveryRecordOnce_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one") << qsizetype(1);
    QTest::newRow("fewer than the buckets") << qsizetype(37);
    QTest::newRow("many to a bucket") << qsizetype(12000);
}

void tst_MessageTable::iterationSeesEveryRecordOnce()
{
    QFETCH(qsizetype, count);
    MessageTable table = tableOf(count);
    // A copy with a few records gone and one back: iteration walks shared and detached buckets alike.
    const MessageTable kept = table;
    for (qsizetype n = 0; n < count; n += 3)
        table.remove(summary(n).id);
    if (count > 0)
        table.insert(summary(0).id, summary(0));
    QSet<QString> expected;
    for (qsizetype n = 0; n < count; ++n) {
        if (n == 0 || n % 3 != 0)
            expected.insert(summary(n).id);
    }

    QSet<QString> seen;
    qsizetype steps = 0;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
        QCOMPARE(entry.key(), entry->id);
        seen.insert(entry.key());
        ++steps;
    }
    QCOMPARE(steps, expected.size());
    QCOMPARE(seen, expected);
    QCOMPARE(table.size(), expected.size());
    const QList<QString> keys = table.keys();
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()), expected);
    QCOMPARE(table.values().size(), expected.size());
    qsizetype ranged = 0;
    for (const MessageSummary &message : table)
        ranged += expected.contains(message.id) ? 1 : 0;
    QCOMPARE(ranged, expected.size());
    QCOMPARE(kept.size(), count);
    QCOMPARE(kept.keys().size(), count);
}

void tst_MessageTable::sizeCountsDistinctIDs()
{
    MessageTable table;
    QVERIFY(table.isEmpty());
    table.insert(summary(1).id, summary(1));
    table.insert(summary(1).id, summary(1, u"again"_qs));
    table.insert(summary(2).id, summary(2));
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.value(summary(1).id).subject, u"again"_qs);
    QVERIFY(!table.remove(summary(3).id));
    QVERIFY(table.remove(summary(1).id));
    QVERIFY(!table.remove(summary(1).id));
    QCOMPARE(table.size(), 1);
    table.clear();
    QVERIFY(table.isEmpty());
    QCOMPARE(table.cbegin(), table.cend());
}

// Removing an account's records from a copy of the table: each record is judged once, the original keeps them
// all, and buckets holding none of them stay shared.
void tst_MessageTable::removeIfLeavesTheCopy()
{
    const MessageTable original = tableOf(3000);
    const QHash<QString, const MessageSummary *> before = addresses(original);
    MessageTable copy = original;
    qsizetype judged = 0;
    const qsizetype removed = copy.removeIf([&judged](const MessageTable::const_iterator &entry) {
        ++judged;
        return entry.key() == entry->id && entry->uid % 500 == 3;
    });
    QCOMPARE(judged, 3000);
    QCOMPARE(removed, 6);
    QCOMPARE(copy.size(), 3000 - 6);
    QCOMPARE(original.size(), 3000);
    QCOMPARE(addresses(original), before);
    QVERIFY(!copy.contains(summary(503).id) && original.contains(summary(503).id));
    qsizetype kept = 0;
    for (auto entry = copy.cbegin(); entry != copy.cend(); ++entry)
        kept += before.value(entry.key()) == &entry.value() ? 1 : 0;
    QVERIFY2(kept >= copy.size() - 6 * 4 * 3000 / MessageTable::bucketCount, qPrintable(QString::number(kept)));
}

void tst_MessageTable::equalTablesCompareEqual()
{
    const MessageTable forwards = tableOf(500);
    MessageTable backwards;
    for (qsizetype n = 499; n >= 0; --n)
        backwards.insert(summary(n).id, summary(n));
    QVERIFY(forwards == backwards);
    backwards.insert(summary(3).id, summary(3, u"changed"_qs));
    QVERIFY(!(forwards == backwards));
}

QTEST_GUILESS_MAIN(tst_MessageTable)
#include "tst_MessageTable.moc"
