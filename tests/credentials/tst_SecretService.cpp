/*
 * Exercises the Secret Service keychain backend on a private session bus. Each result is checked
 * through Keychain's API and also independently, through the secret-tool command and raw D-Bus
 * calls. Helpers at the top call the Secret Service interfaces directly to lock the login
 * collection, read its Locked property and unlock it with a password taken from the environment,
 * so tests can set up a locked store without a prompt. init installs a fresh SecretServiceBackend
 * before each test and checks that the bus suits that test: noServiceIsReported needs a bus with
 * no Secret Service, and every other test needs one. The tests cover overwriting, removal,
 * migration from an earlier service name, a locked collection without prompts, the token
 * compare-and-replace, and the errors reported when no service exists.
 */
#include "CredentialsTestSupport.h"

#include "Keychain.h"
#include "OAuthTokens.h"
#include "SecretServiceBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QtTest>

using TestSupport::run;

// The Secret Service's secret struct (oayays), for unlocking the test keyring without a prompt.
struct SecretStruct {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
// Lets a SecretStruct travel inside a QVariant. Its D-Bus marshalling is registered in
// initTestCase.
Q_DECLARE_METATYPE(SecretStruct)

QDBusArgument &operator<<(QDBusArgument &argument, const SecretStruct &secret)
{
    // Members are written in the struct's signature order, and the operator below reads them back
    // in the same order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretStruct &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

const QString loginCollection = u"/org/freedesktop/secrets/collection/login"_qs;

// Runs secret-tool and allows it up to 10 s to finish. Returns stdout followed by stderr; callers
// that need the result code pass exitCode.
QString secretTool(const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(u"secret-tool"_qs, arguments);
    process.waitForFinished(10'000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Looks up an item by its server and user attributes. The tests treat exit code 1 as meaning the
// item is absent.
QString lookup(const QString &service, const QString &key, int *exitCode = nullptr)
{
    return secretTool({u"lookup"_qs, u"server"_qs, service, u"user"_qs, key}, exitCode);
}

void lockLogin()
{
    // Lock takes a list of object paths; only the login collection is passed.
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_qs, u"/org/freedesktop/secrets"_qs,
                                                       u"org.freedesktop.Secret.Service"_qs, u"Lock"_qs);
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

bool loginLocked()
{
    QDBusMessage get = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_qs, loginCollection,
                                                      u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
    get << u"org.freedesktop.Secret.Collection"_qs << u"Locked"_qs;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    // Properties.Get wraps the value in a variant, so it is unwrapped before toBool. A failed call
    // or an empty reply counts as unlocked.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
}

void unlockLogin()
{
    auto bus = QDBusConnection::sessionBus();
    QDBusMessage open = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_qs, u"/org/freedesktop/secrets"_qs,
                                                       u"org.freedesktop.Secret.Service"_qs, u"OpenSession"_qs);
    // A plain session takes an empty string as its algorithm input.
    open << u"plain"_qs << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open, QDBus::Block, 5000);
    QVERIFY2(opened.type() == QDBusMessage::ReplyMessage, qPrintable(opened.errorMessage()));
    // OpenSession replies with the algorithm output first and the session path second.
    const QDBusObjectPath session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));

    QDBusMessage unlock = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_qs, u"/org/freedesktop/secrets"_qs,
                                                         u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_qs,
                                                         u"UnlockWithMasterPassword"_qs);
    // The master password goes in the secret's value, bound to the session just opened, with empty
    // parameters.
    const SecretStruct secret{session, {}, qgetenv("WRENFIELD_KEYRING_PASSWORD"), u"text/plain"_qs};
    unlock << QVariant::fromValue(QDBusObjectPath(loginCollection)) << QVariant::fromValue(secret);
    const QDBusMessage reply = bus.call(unlock, QDBus::Block, 5000);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

}

class tst_SecretService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTripLandsInSecretService();
    void migratesFromEarlierService();
    void lockedCollectionIsRefusedWithoutPrompt();
    void tokenCompareAndReplace();
    void noServiceIsReported();
};

void tst_SecretService::initTestCase()
{
    qDBusRegisterMetaType<SecretStruct>();
    // Only ever against a private keyring: never the user's own.
    const QByteArray mode = qgetenv("WRENFIELD_SECRET_SERVICE");
    // Any other value, including an unset variable, skips the whole test case.
    if (mode != "private" && mode != "absent")
        QSKIP("runs only under peers/with-secret-service.sh (a private bus and keyring)");
}

void tst_SecretService::init()
{
    Keychain::setBackend(std::make_shared<SecretServiceBackend>());
    Keychain::resetForTesting();
    Keychain::setTimeouts({});
    // The one test that needs a bus without a Secret Service must run under absent, and every
    // other test under private. A mismatch fails the test instead of letting it run against the
    // wrong setup.
    const bool noServiceCase = QByteArray(QTest::currentTestFunction()) == "noServiceIsReported";
    if (noServiceCase != (qgetenv("WRENFIELD_SECRET_SERVICE") == "absent"))
        QFAIL(noServiceCase ? "registered on the wrong bus: needs one without a Secret Service (--bus-only)"
                            : "registered on the wrong bus: needs the private Secret Service");
}

void tst_SecretService::roundTripLandsInSecretService()
{
    const QString service = Keychain::appService();
    run(Keychain::store(u"invented-first"_qs, u"password:acct-1"_qs, service, false));
    // Storing a second value under the same key must update the existing item, not add another
    // one.
    run(Keychain::store(u"invented-second"_qs, u"password:acct-1"_qs, service, false));
    QCOMPARE(lookup(service, u"password:acct-1"_qs), u"invented-second"_qs);

    const QString listing = secretTool({u"search"_qs, u"--all"_qs, u"server"_qs, service, u"user"_qs, u"password:acct-1"_qs});
    QCOMPARE(listing.count(u"label = "_qs), 1);   // one item, updated in place
    QVERIFY2(listing.contains(u"label = Wrenfield: password:acct-1"_qs), qPrintable(listing));

    Keychain::resetForTesting();
    // Both reads happen after resetForTesting. The stored key returns the second value, and a key
    // that was never stored gives nullopt, not an error.
    QCOMPARE(run(Keychain::read(u"password:acct-1"_qs, service, false)), std::optional<QString>(u"invented-second"_qs));
    QCOMPARE(run(Keychain::read(u"password:nobody"_qs, service, false)), std::optional<QString>());

    QCOMPARE(run(Keychain::remove(u"password:acct-1"_qs, service)), KeychainStatus::success);
    int exitCode = 0;
    // secret-tool must no longer find the item after the remove.
    lookup(service, u"password:acct-1"_qs, &exitCode);
    QCOMPARE(exitCode, 1);
    QCOMPARE(run(Keychain::read(u"password:acct-1"_qs, service, false)), std::optional<QString>());
}

void tst_SecretService::migratesFromEarlierService()
{
    SecretServiceBackend backend;
    // Seeds an item directly under the earlier service name, bypassing Keychain.
    QCOMPARE(run(backend.write(Keychain::earlierService(), u"oauth:acct-7"_qs, "{\"t\":1}", u"old"_qs, true)),
             KeychainStatus::success);
    QCOMPARE(lookup(Keychain::earlierService(), u"oauth:acct-7"_qs), u"{\"t\":1}"_qs);

    // A read under the app service must find the item that was left under the earlier service.
    QCOMPARE(run(Keychain::read(u"oauth:acct-7"_qs, Keychain::appService(), false)), std::optional<QString>(u"{\"t\":1}"_qs));
    int exitCode = 0;
    // The read moved the item: it is gone from the earlier service, present under the app service,
    // and relabelled with the app's label.
    lookup(Keychain::earlierService(), u"oauth:acct-7"_qs, &exitCode);
    QCOMPARE(exitCode, 1);
    QCOMPARE(lookup(Keychain::appService(), u"oauth:acct-7"_qs), u"{\"t\":1}"_qs);
    const QString listing = secretTool({u"search"_qs, u"--all"_qs, u"server"_qs, Keychain::appService(), u"user"_qs, u"oauth:acct-7"_qs});
    QVERIFY2(listing.contains(u"label = Wrenfield: oauth:acct-7"_qs), qPrintable(listing));
    // Removes the migrated item, since nothing in init clears the keyring between tests.
    run(Keychain::remove(u"oauth:acct-7"_qs, Keychain::appService()));
}

void tst_SecretService::lockedCollectionIsRefusedWithoutPrompt()
{
    const QString service = Keychain::appService();
    run(Keychain::store(u"invented-pw"_qs, u"password:locked"_qs, service, false));
    Keychain::resetForTesting();
    // The collection is locked from outside after the store, so the item exists but can't be read.
    lockLogin();

    // jobsStarted counts the jobs the backend starts. Comparing it before and after shows the
    // locked case is answered without starting any.
    const int jobsBefore = SecretServiceBackend::jobsStarted();
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:locked"_qs, service, false)));
    // No qtkeychain job was started, so nothing could prompt, and nothing unlocked the collection.
    QCOMPARE(SecretServiceBackend::jobsStarted(), jobsBefore);
    QVERIFY(loginLocked());
    // A missing item in a locked collection is still just missing.
    QCOMPARE(run(Keychain::read(u"password:never-stored"_qs, service, false)), std::optional<QString>());
    try {
        // A store into the locked collection must throw WriteError with interactionNotAllowed.
        run(Keychain::store(u"other"_qs, u"password:locked"_qs, service, false));
        QFAIL("store into a locked collection did not fail");
    } catch (const Keychain::WriteError &error) {
        QCOMPARE(error.status, KeychainStatus::interactionNotAllowed);
    }
    // A delete that could not happen says so instead of reporting success.
    QCOMPARE(run(Keychain::remove(u"password:locked"_qs, service)), KeychainStatus::interactionNotAllowed);
    QCOMPARE(SecretServiceBackend::jobsStarted(), jobsBefore);

    // With prompts allowed the prompt fails here (no display): a refusal, remembered for 600 s.
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:locked"_qs, service, true)));
    // get gives nullopt where read throws for the same refusal.
    QCOMPARE(run(Keychain::get(u"password:locked"_qs, service, true)), std::optional<QString>());
    const int jobsAfterPrompt = SecretServiceBackend::jobsStarted();
    // A second get within the remembered refusal starts no new job.
    QCOMPARE(run(Keychain::get(u"password:locked"_qs, service, true)), std::optional<QString>());
    QCOMPARE(SecretServiceBackend::jobsStarted(), jobsAfterPrompt);

    // Unlocking over D-Bus with the master password lets the same read succeed without any prompt.
    unlockLogin();
    QCOMPARE(run(Keychain::read(u"password:locked"_qs, service, false)), std::optional<QString>(u"invented-pw"_qs));
    QCOMPARE(run(Keychain::remove(u"password:locked"_qs, service)), KeychainStatus::success);
}

void tst_SecretService::tokenCompareAndReplace()
{
    // A random uppercase UUID keeps this account's item apart from any other item in the keyring.
    const QString account = u"selftest:"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    OAuthToken old{OAuthProvider::google, u"c"_qs, u"a"_qs, std::nullopt, 0, u"a@example.com"_qs, std::nullopt, std::nullopt};
    OAuthToken renewed = old;
    renewed.accessToken = u"b"_qs;
    OAuthToken newer = old;
    newer.accessToken = u"n"_qs;

    run(OAuthTokens::save(old, account));
    // Runs the same compare-and-replace sequence as the in-memory test, now against the real
    // service. renewed replaces old, a later saveRefresh loses to newer, and after the remove
    // nothing is recreated.
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, old, account)), std::optional<OAuthToken>(renewed));
    Keychain::resetForTesting();
    QCOMPARE(run(OAuthTokens::read(account, false)), std::optional<OAuthToken>(renewed));
    run(OAuthTokens::save(newer, account));
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, old, account)), std::optional<OAuthToken>(newer));
    run(OAuthTokens::remove(account));
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, newer, account)), std::optional<OAuthToken>());
    int exitCode = 0;
    // itemKey gives the stored key, so secret-tool can confirm that no item was recreated.
    lookup(Keychain::appService(), OAuthTokens::itemKey(account), &exitCode);
    QCOMPARE(exitCode, 1);
}

void tst_SecretService::noServiceIsReported()
{
    const QString service = Keychain::appService();
    // With no service, read throws AccessError whether or not prompts are allowed, while get turns
    // the same failure into nullopt.
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:x"_qs, service, false)));
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:x"_qs, service, true)));
    QCOMPARE(run(Keychain::get(u"password:x"_qs, service, false)), std::optional<QString>());
    try {
        run(Keychain::store(u"v"_qs, u"password:x"_qs, service, true));
        QFAIL("a store without any secret store succeeded");
    } catch (const Keychain::WriteError &error) {
        // Both store and remove report notAvailable, store through a thrown WriteError and remove
        // through its returned status.
        QCOMPARE(error.status, KeychainStatus::notAvailable);
    }
    QCOMPARE(run(Keychain::remove(u"password:x"_qs, service)), KeychainStatus::notAvailable);
}

QTEST_GUILESS_MAIN(tst_SecretService)
#include "tst_SecretService.moc"
