#include "DockBadge.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

// A dock as the bus shows it: every LauncherEntry update, whoever sends it.
class FakeDock : public QObject {
    Q_OBJECT

public:
    struct Update {
        QString appUri;
        QVariantMap properties;
    };
    QList<Update> updates;

public slots:
    void update(const QString &appUri, const QVariantMap &properties) { updates.append({appUri, properties}); }
};

// The unread count reaches the docks as the LauncherEntry signal. Runs on a private session bus.
class tst_DockBadge : public QObject {
    Q_OBJECT

private slots:
    void countsReachTheDock_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<qint64>>("sent");
        QTest::addColumn<QList<bool>>("visible");
        QTest::newRow("twelve unread") << QList<int>{12} << QList<qint64>{12} << QList<bool>{true};
        QTest::newRow("none unread hides the badge") << QList<int>{0} << QList<qint64>{0} << QList<bool>{false};
        QTest::newRow("read down to none") << QList<int>{3, 1, 0} << QList<qint64>{3, 1, 0} << QList<bool>{true, true, false};
        QTest::newRow("an unchanged count sends nothing") << QList<int>{5, 5, 5} << QList<qint64>{5} << QList<bool>{true};
        QTest::newRow("a negative count shows none") << QList<int>{-2} << QList<qint64>{0} << QList<bool>{false};
    }
    void countsReachTheDock()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<qint64>, sent);
        QFETCH(QList<bool>, visible);
        QDBusConnection appBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"app"_qs);
        QDBusConnection dockBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"dock"_qs);
        QVERIFY(appBus.isConnected());
        FakeDock dock;
        QVERIFY(dockBus.connect(QString(), QString(), DockBadge::interface, u"Update"_qs, &dock,
                                SLOT(update(QString, QVariantMap))));
        // The match rule reaches the bus daemon before anything is sent.
        QVERIFY(dockBus.interface()->isServiceRegistered(dockBus.baseService()));

        DockBadge badge(appBus);
        for (int count : counts)
            badge.show(count);
        QTRY_COMPARE(dock.updates.size(), sent.size());
        QTest::qWait(100);
        QCOMPARE(dock.updates.size(), sent.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(dock.updates[i].appUri, u"application://wrenfield.desktop"_qs);
            QCOMPARE(dock.updates[i].properties.value(u"count"_qs).toLongLong(), sent[i]);
            QCOMPARE(dock.updates[i].properties.value(u"count"_qs).metaType(), QMetaType::fromType<qint64>());
            QCOMPARE(dock.updates[i].properties.value(u"count-visible"_qs).toBool(), visible[i]);
        }
        dockBus.disconnect(QString(), QString(), DockBadge::interface, u"Update"_qs, &dock,
                           SLOT(update(QString, QVariantMap)));
    }

    void withoutABusNothingIsSent()
    {
        DockBadge badge(QDBusConnection(u"never-connected"_qs));
        badge.show(4);
    }
};

QTEST_GUILESS_MAIN(tst_DockBadge)
#include "tst_DockBadge.moc"
