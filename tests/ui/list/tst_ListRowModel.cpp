/*
 * Checks that ListRowModel::setRows turns one list of rows into another with fine-grained signals
 * rather than a reset. Each check applies a "before" list and then an "after" list. The result is
 * checked three ways: the model's own ids, a Mirror that replays the model's signals on a plain
 * string list, and persistent indexes taken before the update. diff runs hand-picked cases while
 * QAbstractItemModelTester watches the model, and randomEdits runs seeded random removes, inserts,
 * moves and flag toggles. A Mirror only replays changes, so it must be attached after the first
 * apply and seeded with the rows already present.
 */
#include "ListRowModel.h"
#include "ListFixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

// The row model's diff: whatever the new list, the view's rows end up equal to it through inserts,
// removes, moves and data changes alone, and a row that stays keeps its identity in the view.
class tst_ListRowModel : public QObject {
    Q_OBJECT

private:
    // Each character of ids becomes one row with that character as message id; its subject is
    // "changed" if the character is in changed and "same" otherwise, so rowsOf("ab", "b") gives
    // a/same then b/changed, which is how diff sees a data change.
    static QList<ListRowData> rowsOf(const QString &ids, const QString &changed = {})
    {
        QList<ListRowData> rows;
        for (const QChar id : ids) {
            ListRowData row;
            row.item.message.id = QString(id);
            row.item.message.subject = changed.contains(id) ? u"changed"_qs : u"same"_qs;
            rows.append(row);
        }
        return rows;
    }

    // setRows takes items and flags as two parallel lists, so both are filled in the same row
    // order.
    static void apply(ListRowModel &model, const QList<ListRowData> &rows)
    {
        QList<ListItem> items;
        QList<ListRowData::Flags> flags;
        for (const ListRowData &row : rows) {
            items.append(row.item);
            flags.append(row.flags);
        }
        model.setRows(items, flags);
    }

    // Concatenates the IDRole of every row in order, giving a string comparable with the
    // one-character ids of diff_data.
    static QString idsOf(const ListRowModel &model)
    {
        QString ids;
        for (int i = 0; i < model.rowCount(); ++i)
            ids += model.data(model.index(i), ListRowModel::IDRole).toString();
        return ids;
    }

    // Replays the model's signals on a plain list of ids: what a view sees must end equal to the model.
    struct Mirror {
        QStringList ids;
        QSet<QString> dataChanged;
        int resets = 0;
        void attach(ListRowModel &model)
        {
            // When rowsInserted fires the new rows are already in the model, so their ids are read
            // back at first..last and inserted at the same positions.
            QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [this, &model](const QModelIndex &, int first, int last) {
                for (int i = first; i <= last; ++i)
                    ids.insert(i, model.data(model.index(i), ListRowModel::IDRole).toString());
            });
            QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [this](const QModelIndex &, int first, int last) {
                ids.remove(first, last - first + 1);
            });
            // Qt's destination is an index in the list before the move, so a row moving down lands
            // one slot earlier after it is taken out: moving row 0 of "abcd" to destination 3
            // takes "a" and inserts it at 2, giving "bcad".
            QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                             [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                                 const QString moved = ids.takeAt(first);
                                 ids.insert(destination > first ? destination - 1 : destination, moved);
                             });
            // Records the ids of the reported range as the model holds them after the change, so
            // diff can check that a changed row that already existed was announced.
            QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [this, &model](const QModelIndex &from, const QModelIndex &to) {
                for (int i = from.row(); i <= to.row(); ++i)
                    dataChanged.insert(model.data(model.index(i), ListRowModel::IDRole).toString());
            });
            // Counted so the tests can require zero resets, since a reset would drop the view's
            // current row and scroll position.
            QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { ++resets; });
        }
    };

private slots:
    void diff_data()
    {
        // before and after give one row per character; changed names the ids whose subject differs
        // in after.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("changed");
        QTest::newRow("from empty") << "" << "abc" << "";
        QTest::newRow("to empty") << "abc" << "" << "";
        QTest::newRow("new mail on top") << "abcd" << "xyabcd" << "";
        QTest::newRow("one removed in the middle") << "abcde" << "abde" << "";
        QTest::newRow("one row's data changed") << "abcde" << "abcde" << "c";
        // d jumps from index 3 to 0 and its subject changes, so this row needs both a move and a
        // data change.
        QTest::newRow("a row moved up, changed") << "abcde" << "daebc" << "d";
        QTest::newRow("reversed") << "abcdef" << "fedcba" << "";
        QTest::newRow("swap the ends") << "abcdef" << "fbcdea" << "";
        QTest::newRow("remove, insert and move at once") << "abcdefg" << "gxbdyfa" << "bf";
        QTest::newRow("everything replaced") << "abc" << "xyz" << "";
    }

    void diff()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, changed);
        ListFixture fixture;
        ListRowModel model(fixture.store(), fixture.clock());
        // The tester checks the model's structural consistency on every signal and reports through
        // QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        apply(model, rowsOf(before));
        Mirror mirror;
        mirror.attach(model);
        // The mirror was attached after the first apply, so it starts from the before ids by hand.
        mirror.ids = QStringList();
        for (const QChar id : before)
            mirror.ids.append(QString(id));
        // A row that stays keeps its index alive and pointing at itself: the view's current row and the
        // rows around the scroll position survive.
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(QPersistentModelIndex(model.index(i)));

        apply(model, rowsOf(after, changed));

        QCOMPARE(idsOf(model), after);
        QCOMPARE(mirror.ids.join(QString()), after);
        QCOMPARE(mirror.resets, 0);
        // An id that is new in after arrives through rowsInserted, so only ids that already
        // existed must show up in dataChanged.
        for (const QChar id : changed)
            QVERIFY2(mirror.dataChanged.contains(QString(id)) || !before.contains(id), qPrintable(QString(id)));
        // For each before row, its persistent index must follow the row if the id survives,
        // carrying the new subject, and must be invalid if the id was removed.
        for (int i = 0; i < before.size(); ++i) {
            const QString id(before[i]);
            if (after.contains(id)) {
                QVERIFY(kept[i].isValid());
                QCOMPARE(kept[i].data(ListRowModel::IDRole).toString(), id);
                QCOMPARE(kept[i].data(ListRowModel::SubjectRole).toString(), changed.contains(id) ? u"changed"_qs : u"same"_qs);
            } else {
                QVERIFY(!kept[i].isValid());
            }
        }
    }

    // Random edits over many seeds, through the move search and through the long-stretch path.
    void randomEdits()
    {
        ListFixture fixture;
        // Both sizes are written as qsizetype so the initializer list has a single element type.
        for (const qsizetype size : {qsizetype(40), ListRowModel::maxMoveSearch + 200}) {
            for (quint32 seed = 1; seed <= 60; ++seed) {
                // A fixed seed per run makes any failing sequence repeatable.
                QRandomGenerator random(seed);
                ListRowModel model(fixture.store(), fixture.clock());
                QList<ListRowData> rows;
                // next only grows, so every inserted row gets an id never used before, even after
                // removals.
                int next = 0;
                for (qsizetype i = 0; i < size; ++i) {
                    ListRowData row;
                    row.item.message.id = QString::number(next++);
                    rows.append(row);
                }
                apply(model, rows);
                Mirror mirror;
                mirror.attach(model);
                for (const ListRowData &row : std::as_const(rows))
                    mirror.ids.append(row.id());
                for (int step = 0; step < 8; ++step) {
                    // bounded(size / 4) returns 0 to size/4 − 1, so each step makes 1 to 10 edits
                    // at size 40.
                    const int edits = 1 + int(random.bounded(size / 4));
                    for (int e = 0; e < edits; ++e) {
                        switch (random.bounded(4)) {
                        case 0:
                            if (!rows.isEmpty())
                                rows.removeAt(random.bounded(rows.size()));
                            break;
                        case 1: {
                            ListRowData row;
                            row.item.message.id = QString::number(next++);
                            rows.insert(random.bounded(rows.size() + 1), row);
                            break;
                        }
                        case 2:
                            if (rows.size() > 1)
                                rows.move(random.bounded(rows.size()), random.bounded(rows.size()));
                            break;
                        // A selection toggle leaves the ids unchanged, so only the model.rows()
                        // comparison below can catch a lost flag change.
                        default:
                            if (!rows.isEmpty())
                                rows[random.bounded(rows.size())].flags.selected ^= true;
                        }
                    }
                    // Each step applies the whole edited list; the mirror carries over from step
                    // to step, so errors would accumulate.
                    apply(model, rows);
                    QStringList expected;
                    for (const ListRowData &row : std::as_const(rows))
                        expected.append(row.id());
                    QCOMPARE(mirror.ids, expected);
                    // Compares full rows including flags, not just ids.
                    QCOMPARE(model.rows(), rows);
                }
                QCOMPARE(mirror.resets, 0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_ListRowModel)
#include "tst_ListRowModel.moc"
