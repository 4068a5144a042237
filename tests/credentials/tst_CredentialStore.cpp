/*
 * Tests CredentialStore::secret against a live OAuth test server and an in-memory keychain backend
 * that init() installs fresh for every case. grant() obtains a real token through the device flow.
 * Each test then stores it with a chosen expiry and checks whether secret() renews, by comparing
 * access tokens and the server's /token request count. secretInto lets a test start several
 * secret() calls without awaiting them, then spin the event loop until a shared counter shows they
 * finished. Password accounts and the locked-keychain rule are covered alongside the OAuth renewal
 * cases.
 */
#include "CredentialsTestSupport.h"

#include "CredentialStore.h"
#include "Keychain.h"
#include "MailError.h"
#include "MemoryKeychainBackend.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::OAuthTestServer;
using TestSupport::run;

namespace {

// Builds an account with a fixed address, which the expected error and log messages below contain.
Account account(const QString &id, AuthKind auth)
{
    Account made;
    made.id = id;
    made.email = u"noor@example.com"_qs;
    made.auth = auth;
    return made;
}

// Walks the device flow as a user would. It starts an authorization, then opens the complete
// verification URL with a browser-style GET to approve it. It then asks /token once with the
// device code and turns the JSON answer into an OAuthToken. This costs one /token request, so
// tests read the stats counter only after calling it.
OAuthToken grant(OAuthTestServer &server)
{
    const auto [status, body] = OAuthTestServer::postForm(server.url(u"/device_authorization"_qs),
                                                          "client_id=wrenfield-test-public&scope="
                                                              + QUrl::toPercentEncoding(scopes(OAuthProvider::microsoft).join(u' ')));
    const QJsonObject started = QJsonDocument::fromJson(body).object();
    OAuthTestServer::get(QUrl(started.value(u"verification_uri_complete"_qs).toString()));
    const auto [tokenStatus, tokenBody] = OAuthTestServer::postForm(
        server.url(u"/token"_qs), "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&client_id=wrenfield-test-public&device_code="
                                      + started.value(u"device_code"_qs).toString().toUtf8());
    return OAuthFlow::token(QJsonDocument::fromJson(tokenBody).object(), OAuthProvider::microsoft, u"wrenfield-test-public"_qs, std::nullopt);
}

// The task is never awaited, so the caller owns all referenced locals. The test must keep them
// alive until `done` rises, which is why each test spins until `done` or 20 s. An OAuthError is
// caught and stored so one caller's failure doesn't end the others.
QCoro::Task<> secretInto(CredentialStore &store, Account who, bool force, QString &out, std::optional<OAuthError> &error, int &done)
{
    try {
        out = co_await store.secret(who, force);
    } catch (const OAuthError &failure) {
        error = failure;
    }
    ++done;
}

QStringList g_log;
// Message handler keeping only the credential category's messages. It is installed around a single
// call and then replaced by the previous handler.
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category) == "wrenfield.credentials")
        g_log.append(message);
}

}

class tst_CredentialStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwords();
    void renewsOnlyNearExpiry_data();
    void renewsOnlyNearExpiry();
    void concurrentCallersShareOneRenewal();
    void failedRenewalReachesEveryCallerAndIsRetried();
    void newerSignInWins();
    void removedAccountNeedsSignIn();
    void unkeptRenewalIsLoggedAndUsed();
    void lockedKeychainNeverPrompts();

private:
    std::unique_ptr<OAuthTestServer> m_server;
    std::shared_ptr<MemoryKeychainBackend> m_keychain;
    QTemporaryDir m_config;
};

void tst_CredentialStore::initTestCase()
{
    qputenv("WRENFIELD_OAUTH_CLIENTS", (m_config.path() + u"/none.ini"_qs).toUtf8());
}

// The keychain is replaced before anything can read from it. Only `passwords` runs without the
// server; every other case is skipped through WRENFIELD_REQUIRE_PEER when the server failed to
// start.
void tst_CredentialStore::init()
{
    m_keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(m_keychain);
    Keychain::resetForTesting();
    m_server = std::make_unique<OAuthTestServer>(QStringList{u"--lenient-polling"_qs});
    if (QByteArray(QTest::currentTestFunction()) != "passwords")
        WRENFIELD_REQUIRE_PEER(m_server->status());
    m_server->becomeProviders();
}

void tst_CredentialStore::cleanup()
{
    // Destroying the server also clears the provider overrides set in init().
    m_server.reset();
}

void tst_CredentialStore::passwords()
{
    CredentialStore store;
    const Account who = account(u"p1"_qs, AuthKind::password);
    const QString missing = u"There's no password for noor@example.com in the keyring. Add it again in Settings → Accounts."_qs;
    try {
        run(store.secret(who));
        QFAIL("no password, yet a secret");
    } catch (const MailError &error) {
        QCOMPARE(error, MailError::auth(missing));
    }
    // A stored but empty password still counts as no password.
    m_keychain->items.insert({Keychain::appService(), u"password:p1"_qs}, {"", {}});
    QVERIFY_THROWS_EXCEPTION(MailError, run(store.secret(who)));
    // Clears the keychain's cache so the next read reaches the item inserted into the backend
    // below.
    Keychain::resetForTesting();
    m_keychain->items.insert({Keychain::appService(), u"password:p1"_qs}, {"invented-pw", {}});
    QCOMPARE(run(store.secret(who)), u"invented-pw"_qs);
    // An OAuth account without a token.
    try {
        run(store.secret(account(u"o1"_qs, AuthKind::oauth2)));
        QFAIL("no token, yet a secret");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::needsSignIn(u"Sign in to noor@example.com again."_qs));
    }
}

void tst_CredentialStore::renewsOnlyNearExpiry_data()
{
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("renews");
    // Renewal starts once 300 s or less remain: 301 s must not renew and 300 s must. Forcing
    // renews even with hours left.
    QTest::newRow("301 s left") << 301.0 << false << false;
    QTest::newRow("300 s left") << 300.0 << false << true;
    QTest::newRow("expired") << -10.0 << false << true;
    QTest::newRow("hours left, forced") << 7200.0 << true << true;
}

void tst_CredentialStore::renewsOnlyNearExpiry()
{
    QFETCH(double, secondsLeft);
    QFETCH(bool, force);
    QFETCH(bool, renews);
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    // The extra 0.5 s on the 301 row absorbs time spent before the store checks the expiry. With
    // now at 1000.0, expiresAt becomes 1301.5, so more than 301 s still remain at the check unless
    // half a second passes.
    token.expiresAt = QDateTime::currentMSecsSinceEpoch() / 1000.0 + secondsLeft + (secondsLeft == 301.0 ? 0.5 : 0);
    run(OAuthTokens::save(token, u"o2"_qs));
    // Taken after grant(), which itself used /token once, so the difference counts only the
    // store's renewal.
    const int before = m_server->stats().value(u"/token"_qs);
    QString secret;
    try {
        secret = run(store.secret(account(u"o2"_qs, AuthKind::oauth2), force));
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    QCOMPARE(secret != token.accessToken, renews);
    QCOMPARE(m_server->stats().value(u"/token"_qs) - before, renews ? 1 : 0);
    if (renews) {
        const auto kept = run(OAuthTokens::read(u"o2"_qs, false));
        QVERIFY(kept);
        QCOMPARE(kept->accessToken, secret);
    }
    // The in-flight renewal entry must be gone once the call returns, whether or not it renewed.
    QVERIFY(!store.isRenewing(u"o2"_qs));
}

void tst_CredentialStore::concurrentCallersShareOneRenewal()
{
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    // 60 s left is inside the 300 s window, so the first, unforced caller renews too. The forced
    // second caller must join that renewal: one /token request, and the same new token for both.
    token.expiresAt = QDateTime::currentSecsSinceEpoch() + 60;
    run(OAuthTokens::save(token, u"o3"_qs));
    const int before = m_server->stats().value(u"/token"_qs);

    QString first, second;
    std::optional<OAuthError> firstError, secondError;
    int done = 0;
    secretInto(store, account(u"o3"_qs, AuthKind::oauth2), false, first, firstError, done);
    secretInto(store, account(u"o3"_qs, AuthKind::oauth2), true, second, secondError, done);
    QElapsedTimer clock;
    clock.start();
    while (done < 2 && clock.elapsed() < 20'000)
        TestSupport::spin(10);
    QCOMPARE(done, 2);
    QVERIFY(!firstError && !secondError);
    QCOMPARE(first, second);
    QVERIFY(first != token.accessToken);
    QCOMPARE(m_server->stats().value(u"/token"_qs) - before, 1);
    QVERIFY(!store.isRenewing(u"o3"_qs));
}

void tst_CredentialStore::failedRenewalReachesEveryCallerAndIsRetried()
{
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    token.expiresAt = 0;
    run(OAuthTokens::save(token, u"o4"_qs));
    // Expiry 0 makes the renewal certain. The switch fails only the next matching request, so both
    // waiting callers must receive that one failure. The later call after the check below
    // succeeds, which shows the failure isn't remembered.
    m_server->fail(u"invalid_grant"_qs);
    QString first, second;
    std::optional<OAuthError> firstError, secondError;
    int done = 0;
    secretInto(store, account(u"o4"_qs, AuthKind::oauth2), false, first, firstError, done);
    secretInto(store, account(u"o4"_qs, AuthKind::oauth2), false, second, secondError, done);
    QElapsedTimer clock;
    clock.start();
    while (done < 2 && clock.elapsed() < 20'000)
        TestSupport::spin(10);
    QVERIFY(firstError && secondError);
    QCOMPARE(*firstError, OAuthError::needsSignIn(u"Microsoft asks you to sign in again."_qs));
    QCOMPARE(*secondError, *firstError);
    QVERIFY(!store.isRenewing(u"o4"_qs));
    // The next call tries again, and this time the provider renews.
    QVERIFY(run(store.secret(account(u"o4"_qs, AuthKind::oauth2))) != token.accessToken);
}

void tst_CredentialStore::newerSignInWins()
{
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    token.expiresAt = 0;
    run(OAuthTokens::save(token, u"o5"_qs));
    OAuthToken newer = token;
    newer.accessToken = u"newer-sign-in"_qs;
    newer.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;

    QString secret;
    std::optional<OAuthError> error;
    int done = 0;
    // The call suspends at the provider, so the save below lands while the renewal is in flight.
    // The newer sign-in must be both the answer and what stays stored, so the renewal result
    // doesn't overwrite it.
    secretInto(store, account(u"o5"_qs, AuthKind::oauth2), false, secret, error, done);
    // While the renewal is at the provider, the user signs in again.
    run(OAuthTokens::save(newer, u"o5"_qs));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20'000)
        TestSupport::spin(10);
    QVERIFY(!error);
    QCOMPARE(secret, u"newer-sign-in"_qs);
    QCOMPARE(run(OAuthTokens::read(u"o5"_qs, false)), std::optional<OAuthToken>(newer));
}

void tst_CredentialStore::removedAccountNeedsSignIn()
{
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    token.expiresAt = 0;
    run(OAuthTokens::save(token, u"o6"_qs));
    QString secret;
    std::optional<OAuthError> error;
    int done = 0;
    secretInto(store, account(u"o6"_qs, AuthKind::oauth2), false, secret, error, done);
    // Removing the account mid-renewal must make the call fail with needsSignIn and leave the
    // keychain empty, with no renewed token written back.
    run(OAuthTokens::remove(u"o6"_qs));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20'000)
        TestSupport::spin(10);
    QVERIFY(error);
    QCOMPARE(*error, OAuthError::needsSignIn(u"Sign in to noor@example.com again."_qs));
    QVERIFY(m_keychain->items.isEmpty());
}

void tst_CredentialStore::unkeptRenewalIsLoggedAndUsed()
{
    CredentialStore store;
    OAuthToken token = grant(*m_server);
    token.expiresAt = 0;
    run(OAuthTokens::save(token, u"o7"_qs));
    // Every write now fails, so the renewed token can't be kept. The call must still return the
    // renewed token and log exactly one line that doesn't contain that token.
    m_keychain->failWrites = KeychainStatus::ioError;
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QString secret = run(store.secret(account(u"o7"_qs, AuthKind::oauth2)));
    qInstallMessageHandler(previous);
    QVERIFY(secret != token.accessToken);
    QCOMPARE(g_log, QStringList{u"Wrenfield: couldn't keep the renewed sign-in for noor@example.com: Couldn't save to the keyring: The secret store reported an error."_qs});
    QVERIFY(!g_log.first().contains(secret));
}

void tst_CredentialStore::lockedKeychainNeverPrompts()
{
    CredentialStore store;
    m_keychain->items.insert({Keychain::appService(), u"password:p9"_qs}, {"pw", {}});
    m_keychain->locked = true;
    // secret() must not prompt on a locked keychain, so it throws and the prompt count stays 0.
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(store.secret(account(u"p9"_qs, AuthKind::password))));
    QCOMPARE(m_keychain->prompts, 0);
    // The settings window's explicit request may prompt; afterwards the cache serves `secret` quietly.
    QCOMPARE(run(store.password(account(u"p9"_qs, AuthKind::password), true)), u"pw"_qs);
    QCOMPARE(m_keychain->prompts, 1);
    // After the interactive read, the value is cached. Locking again doesn't stop secret(), and
    // the count shows it never went back to the backend's prompt.
    m_keychain->locked = true;
    QCOMPARE(run(store.secret(account(u"p9"_qs, AuthKind::password))), u"pw"_qs);
    QCOMPARE(m_keychain->prompts, 1);
}

QTEST_GUILESS_MAIN(tst_CredentialStore)
#include "tst_CredentialStore.moc"
