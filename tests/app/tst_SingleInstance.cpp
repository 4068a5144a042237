#include "SingleInstance.h"

#include <QtTest>

// One instance per user: a second start finds the name taken, asks the first to come forward and
// leaves. Runs on a private session bus.
class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartHandsOver()
    {
        QDBusConnection firstBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"first"_qs);
        QDBusConnection secondBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"second"_qs);
        QVERIFY(firstBus.isConnected());
        SingleInstance first(firstBus);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.claim(), SingleInstance::Claim::first);
        // The second start waits for the first's answer, so the first answers from its own thread.
        QThread thread;
        first.moveToThread(&thread);
        thread.start();
        SingleInstance second(secondBus);
        QCOMPARE(second.claim(), SingleInstance::Claim::handedOver);
        QTRY_COMPARE(activated.size(), 1);
        QThread *home = QThread::currentThread();
        QMetaObject::invokeMethod(&first, [&first, home] { first.moveToThread(home); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    void withoutABusTheProcessRunsAlone()
    {
        SingleInstance alone(QDBusConnection(u"never-connected"_qs));
        QCOMPARE(alone.claim(), SingleInstance::Claim::noBus);
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
