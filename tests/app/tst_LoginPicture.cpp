#include "LoginPicture.h"
#include "RunTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// AccountsService as the bus shows it: one user, 1000, whose icon file the test sets.
class FakeUser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts.User")
    Q_PROPERTY(QString IconFile READ iconFile)

public:
    QString icon;
    QString iconFile() const { return icon; }
};

class FakeAccounts : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts")

public slots:
    QDBusObjectPath FindUserById(qlonglong uid)
    {
        if (uid != 1000) {
            sendErrorReply(u"org.freedesktop.Accounts.Error.Failed"_qs, u"Failed to look up user with uid %1."_qs.arg(uid));
            return {};
        }
        return QDBusObjectPath(u"/org/freedesktop/Accounts/User1000"_qs);
    }
};

// Runs under a private session bus, which stands in for the system bus.
class tst_LoginPicture : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeAccounts m_accounts;
    FakeUser m_user;

    static QDBusConnection bus() { return QDBusConnection::sessionBus(); }

private slots:
    void initTestCase()
    {
        QVERIFY(bus().isConnected());
        QVERIFY(QImage(QSize(8, 8), QImage::Format_RGB32).save(m_dir.filePath(u"ann.png"_qs)));
    }

    void iconFile_data()
    {
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<qlonglong>("uid");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("found");
        const QString picture = m_dir.filePath(u"ann.png"_qs);
        QTest::newRow("the user's picture") << true << 1000LL << picture << true;
        // AccountsService names a file for users who never chose one.
        QTest::newRow("named file missing") << true << 1000LL << m_dir.filePath(u"none.png"_qs) << false;
        QTest::newRow("a folder") << true << 1000LL << m_dir.path() << false;
        QTest::newRow("no file named") << true << 1000LL << QString() << false;
        QTest::newRow("unknown user") << true << 1001LL << picture << false;
        QTest::newRow("no service") << false << 1000LL << picture << false;
    }
    void iconFile()
    {
        QFETCH(bool, serviceRuns);
        QFETCH(qlonglong, uid);
        QFETCH(QString, icon);
        QFETCH(bool, found);
        m_user.icon = icon;
        if (serviceRuns) {
            QVERIFY(bus().registerObject(u"/org/freedesktop/Accounts"_qs, &m_accounts, QDBusConnection::ExportAllSlots));
            QVERIFY(bus().registerObject(u"/org/freedesktop/Accounts/User1000"_qs, &m_user,
                                         QDBusConnection::ExportAllProperties));
            QVERIFY(bus().registerService(u"org.freedesktop.Accounts"_qs));
        }
        const std::optional<QString> file = TestSupport::run(LoginPicture::accountsServiceFile(bus(), uid));
        bus().unregisterService(u"org.freedesktop.Accounts"_qs);
        bus().unregisterObject(u"/org/freedesktop/Accounts/User1000"_qs);
        bus().unregisterObject(u"/org/freedesktop/Accounts"_qs);
        QCOMPARE(file.has_value(), found);
        if (found)
            QCOMPARE(*file, icon);
    }

    void disconnectedBus()
    {
        const QDBusConnection none(u"never connected"_qs);
        QCOMPARE(TestSupport::run(LoginPicture::accountsServiceFile(none, 1000)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_LoginPicture)
#include "tst_LoginPicture.moc"
