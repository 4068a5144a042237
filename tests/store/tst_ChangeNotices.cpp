#include "ChangeNotices.h"

#include <QtTest>

#include <cstddef>
#include <utility>

// The batching of the store's announcements without a store: what one event-loop turn tells, in which
// order, and what waits for the next.
class tst_ChangeNotices : public QObject {
    Q_OBJECT

private slots:
    void turns_data();
    void turns();
};

namespace {

constexpr std::size_t properties = 4;

} // namespace

void tst_ChangeNotices::turns_data()
{
    QTest::addColumn<QList<int>>("announced");
    // Announced from inside the first turn's flush, when it tells its first property.
    QTest::addColumn<QList<int>>("whileTelling");
    // What each turn tells, one list per turn; the last turn tells nothing.
    QTest::addColumn<QList<QList<int>>>("told");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::newRow("nothing announced") << QList<int>{} << QList<int>{} << QList<QList<int>>{{}}
                                       << QList<qint64>{0, 0, 0, 0};
    QTest::newRow("one announce") << QList<int>{2} << QList<int>{} << QList<QList<int>>{{2}, {}}
                                  << QList<qint64>{0, 0, 1, 0};
    QTest::newRow("the same property twice in a turn")
        << QList<int>{1, 1} << QList<int>{} << QList<QList<int>>{{1}, {}} << QList<qint64>{0, 2, 0, 0};
    QTest::newRow("several out of order: told in index order")
        << QList<int>{3, 0, 2, 0} << QList<int>{} << QList<QList<int>>{{0, 2, 3}, {}} << QList<qint64>{2, 0, 1, 1};
    QTest::newRow("announced while telling: the next turn, even one already told")
        << QList<int>{1} << QList<int>{0, 1} << QList<QList<int>>{{1}, {0, 1}, {}} << QList<qint64>{1, 2, 0, 0};
    QTest::newRow("announced while telling: the next turn, even one after the told one")
        << QList<int>{0, 2} << QList<int>{3} << QList<QList<int>>{{0, 2}, {3}, {}} << QList<qint64>{1, 0, 1, 1};
}

void tst_ChangeNotices::turns()
{
    QFETCH(QList<int>, announced);
    QFETCH(QList<int>, whileTelling);
    QFETCH(QList<QList<int>>, told);
    QFETCH(QList<qint64>, counts);

    QObject context;
    QList<int> turn;
    bool telling = false;
    ChangeNotices notices(properties, &context, [&](std::size_t property) {
        turn.append(int(property));
        if (!std::exchange(telling, true)) {
            for (const int later : whileTelling)
                notices.announce(std::size_t(later));
        }
    });
    for (const int property : announced)
        notices.announce(std::size_t(property));
    // Nothing is told before the turn ends.
    QVERIFY(turn.isEmpty());

    QList<QList<int>> turns;
    for (qsizetype i = 0; i < told.size(); ++i) {
        // One turn: a call posted while it runs waits for the next.
        QCoreApplication::sendPostedEvents(&context, 0);
        turns.append(std::exchange(turn, {}));
    }
    QCOMPARE(turns, told);
    for (std::size_t property = 0; property < properties; ++property)
        QCOMPARE(notices.count(property), counts[qsizetype(property)]);
}

QTEST_GUILESS_MAIN(tst_ChangeNotices)
#include "tst_ChangeNotices.moc"
