/*
 * Checks ReduceMotion two ways: the static decide over a table of override bytes, portal values
 * and GNOME's animations switch, and a live object with no source whose values are set by hand
 * while a spy counts reduceChanged.
 */
#include "ReduceMotion.h"

#include <QtTest>

// Which of the desktop's answers decides, and that a change of either is followed.
class tst_ReduceMotion : public QObject {
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<int>("portal"); // -1: no portal value
        QTest::addColumn<int>("animations"); // -1: no GNOME value
        QTest::addColumn<bool>("reduce");
        QTest::newRow("nothing known: no preference") << QByteArray() << -1 << -1 << false;
        QTest::newRow("portal asks") << QByteArray() << 1 << 1 << true;
        QTest::newRow("portal says none, GNOME's switch off: the portal wins") << QByteArray() << 0 << 0 << false;
        QTest::newRow("older portal, animations off") << QByteArray() << -1 << 0 << true;
        QTest::newRow("older portal, animations on") << QByteArray() << -1 << 1 << false;
        QTest::newRow("override on") << QByteArray("1") << 0 << 1 << true;
        QTest::newRow("override off") << QByteArray("0") << 1 << 0 << false;
        // An override such as "yes" counts as absent, so the portal's 1 decides.
        QTest::newRow("override unreadable: ignored") << QByteArray("yes") << 1 << -1 << true;
    }
    void decide()
    {
        QFETCH(QByteArray, override);
        QFETCH(int, portal);
        QFETCH(int, animations);
        QFETCH(bool, reduce);
        // The table's -1 becomes nullopt; animations is true only for 1.
        const std::optional<uint> p = portal < 0 ? std::nullopt : std::optional<uint>(portal);
        const std::optional<bool> a = animations < 0 ? std::nullopt : std::optional<bool>(animations == 1);
        QCOMPARE(ReduceMotion::decide(override, p, a), reduce);
    }

    void followsChanges()
    {
        // Cleared first so no override left in the environment can fix the answer.
        qunsetenv("WRENFIELD_REDUCE_MOTION");
        ReduceMotion motion(ReduceMotion::Source::none);
        QSignalSpy changed(&motion, &ReduceMotion::reduceChanged);
        QVERIFY(!motion.reduce());
        motion.setAnimations(false);
        QVERIFY(motion.reduce());
        motion.setPortalValue(0);
        QVERIFY(!motion.reduce());
        // Two changes: animations off turned reduce on, then portal 0 turned it off, since the
        // portal outranks GNOME's switch.
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_ReduceMotion)
#include "tst_ReduceMotion.moc"
