/*
 * Checks AICLIStatus against stub agent scripts written into .local/bin under a temporary HOME.
 * probe() is called directly and returns a map from each provider found to its file path.
 * refresh() runs its probe on the global thread pool and reports through refreshed and
 * installedChanged, which settle() or a signal wait lets arrive. init points HOME at the temporary
 * folder and turns selftest mode on, and cleanup undoes both. The same folder serves every test,
 * so stubs placed by one test remain for the next.
 */
#include "AICLIStatus.h"
#include "TestModes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

// Which command-line agents are installed: found along the agents' search path only when executable,
// published once per probe, and never probed in a test mode.
class tst_AICLIStatus : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void probeFindsExecutablesOnly();
    void testModeLeavesStatusUnchecked();
    void refreshPublishesOneProbe();

private:
    // Writes a shell stub under .local/bin, executable or not.
    void place(const QString &name, bool executable);
    // Every probe started has finished and published what it found.
    static void settle();

    // One temporary home for the whole test object. init and cleanup only swap HOME to it and
    // back.
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

void tst_AICLIStatus::init()
{
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QDir(m_home.path()).mkpath(u".local/bin"_qs);
    TestModes::setArguments({u"tst_AICLIStatus"_qs, u"--selftest-ai"_qs});
}

void tst_AICLIStatus::cleanup()
{
    qputenv("HOME", m_oldHome);
    TestModes::setArguments({u"tst_AICLIStatus"_qs});
}

void tst_AICLIStatus::place(const QString &name, bool executable)
{
    QFile file(m_home.filePath(u".local/bin/"_qs + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    const QFile::Permissions read = QFile::ReadOwner | QFile::WriteOwner;
    // The owner may always read and write it. The execute bit is added only when asked, so probe
    // can be shown to skip a file that can't run.
    file.setPermissions(executable ? read | QFile::ExeOwner : read);
}

void tst_AICLIStatus::settle()
{
    QThreadPool::globalInstance()->waitForDone();
    // Delivers what the finished pool tasks posted back to this thread before any checks read the
    // status.
    QCoreApplication::sendPostedEvents();
}

void tst_AICLIStatus::probeFindsExecutablesOnly()
{
    place(u"claude"_qs, true);
    place(u"codex"_qs, false);
    place(u"agy"_qs, true);
    const QMap<AIProvider, QString> found = AICLIStatus::probe();
    // The codex stub without the execute bit is left out. The keys come back in QMap key order.
    QCOMPARE(found.keys(), (QList<AIProvider>{AIProvider::claudeCode, AIProvider::antigravity}));
    QCOMPARE(found.value(AIProvider::claudeCode), m_home.filePath(u".local/bin/claude"_qs));
    QFile::remove(m_home.filePath(u".local/bin/agy"_qs));
    // A new probe sees that agy was removed.
    QCOMPARE(AICLIStatus::probe().keys(), QList<AIProvider>{AIProvider::claudeCode});
}

void tst_AICLIStatus::testModeLeavesStatusUnchecked()
{
    place(u"claude"_qs, true);
    AICLIStatus status;
    QSignalSpy refreshed(&status, &AICLIStatus::refreshed);
    status.refresh();
    settle();
    // In selftest mode refresh publishes nothing, and the status stays unchecked and empty.
    QCOMPARE(refreshed.size(), 0);
    QVERIFY(!status.checked());
    QVERIFY(status.installed().isEmpty());
}

void tst_AICLIStatus::refreshPublishesOneProbe()
{
    place(u"claude"_qs, true);
    // Turns off the selftest mode set in init, so refresh really probes.
    TestModes::setArguments({u"tst_AICLIStatus"_qs});
    // The login shell is asked once for its PATH; a plain POSIX shell answers at once.
    qputenv("SHELL", "/bin/sh");
    AICLIStatus status;
    QSignalSpy refreshed(&status, &AICLIStatus::refreshed);
    QSignalSpy installed(&status, &AICLIStatus::installedChanged);
    status.refresh();
    // Two refresh calls in a row must still publish a single result.
    status.refresh();
    QVERIFY(refreshed.wait(10'000));
    settle();
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(installed.size(), 1);
    QVERIFY(status.checked());
    QCOMPARE(status.installed().value(AIProvider::claudeCode), m_home.filePath(u".local/bin/claude"_qs));
    // installedTools gives the same path, keyed by the provider's name as a string.
    QCOMPARE(status.installedTools().value(u"claudeCode"_qs).toString(), m_home.filePath(u".local/bin/claude"_qs));

    // Uninstalled: the next finished probe drops it.
    QFile::remove(m_home.filePath(u".local/bin/claude"_qs));
    status.refresh();
    QVERIFY(refreshed.wait(10'000));
    QVERIFY(!status.installed().contains(AIProvider::claudeCode));
}

QTEST_GUILESS_MAIN(tst_AICLIStatus)
#include "tst_AICLIStatus.moc"
