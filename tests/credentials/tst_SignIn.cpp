/*
 * Tests OAuthFlow's two sign-in paths against a local test server. In the browser flow, a
 * simulated browser opens the authorization URL and follows the redirect to the flow's local
 * receiver. In the device-code flow, a test sleeper replaces the real waits between polls. A
 * SignInFixture, started in init and stopped in cleanup, supplies the server, an in-memory
 * keychain and a list of recorded waits; configure() adds the client registrations the flows read
 * from the keychain. The tests check the PKCE and hint parameters, the returned token, how
 * refusals map to OAuthError values, and how polling reacts to slow_down, expiry, denial and
 * cancellation.
 */
#include "CredentialsTestSupport.h"

#include "Keychain.h"
#include "MemoryKeychainBackend.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using TestSupport::OAuthTestServer;
using TestSupport::run;

namespace {

// Plays the user's browser: loads the authorization page and follows its redirect to our receiver.
struct Browser {
    QNetworkAccessManager manager;
    // Every URL the flow asked to open, in order.
    QList<QUrl> opened;
    // HTTP status of each reply after its redirects, appended when that reply finishes.
    QList<int> finalStatus;
    void open(const QUrl &url)
    {
        opened.append(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = manager.get(request);
        // The reply is the connection's context, so the handler goes away with it. The handler
        // captures this, so the Browser must outlive any reply still in flight.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            finalStatus.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            reply->deleteLater();
        });
    }
    OAuthFlow::OpenURL opener()
    {
        // The callback captures this, so the Browser must outlive the sign-in that uses it.
        return [this](const QUrl &url) { open(url); };
    }
};

}

class tst_SignIn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void browserSignIn_data();
    void browserSignIn();
    void browserRefusalIsCancel();
    void notConfigured();
    void deviceCodeWithSlowDown();
    void deviceCodeExpiredToken();
    void deviceCodeDeclinedByServer();

private:
    void configure(OAuthProvider provider);
    TestSupport::SignInFixture m_signIn;
};

void tst_SignIn::initTestCase()
{
    m_signIn.hideClientFile();
}

void tst_SignIn::init()
{
    WRENFIELD_REQUIRE_PEER(m_signIn.start(50));
}

void tst_SignIn::cleanup()
{
    m_signIn.stop();
}

// Invented registrations of the test server, handed over the way a user overrides the built-in ones.
void tst_SignIn::configure(OAuthProvider provider)
{
    if (provider == OAuthProvider::google) {
        // Google gets an id and a secret, which makes it a confidential client; Microsoft gets
        // only an id, which makes it a public client.
        m_signIn.keychain->items.insert({Keychain::appService(), u"oauthapp:google:id"_qs}, {"wrenfield-test-confidential", {}});
        m_signIn.keychain->items.insert({Keychain::appService(), u"oauthapp:google:secret"_qs}, {"invented-client-secret", {}});
    } else {
        m_signIn.keychain->items.insert({Keychain::appService(), u"oauthapp:microsoft:id"_qs}, {"wrenfield-test-public", {}});
    }
}

void tst_SignIn::browserSignIn_data()
{
    QTest::addColumn<int>("provider");
    QTest::newRow("google, confidential client") << int(OAuthProvider::google);
    QTest::newRow("microsoft, public client, localhost") << int(OAuthProvider::microsoft);
}

void tst_SignIn::browserSignIn()
{
    QFETCH(int, provider);
    configure(OAuthProvider(provider));
    Browser browser;
    const OAuthToken token = run(OAuthFlow::signIn(OAuthProvider(provider), u"a+b@example.com"_qs, browser.opener()));
    QCOMPARE(browser.opened.size(), 1);
    const QUrlQuery query(browser.opened.first());
    QCOMPARE(query.queryItemValue(u"code_challenge_method"_qs), u"S256"_qs);
    // The plus sign checks that login_hint survives URL encoding and decodes back unchanged.
    QCOMPARE(query.queryItemValue(u"login_hint"_qs, QUrl::FullyDecoded), u"a+b@example.com"_qs);
    // state and code_challenge must be separate values, not one string used for both.
    QVERIFY(query.queryItemValue(u"state"_qs) != query.queryItemValue(u"code_challenge"_qs));
    QCOMPARE(token.provider, OAuthProvider(provider));
    QCOMPARE(token.clientID, OAuthProvider(provider) == OAuthProvider::google ? u"wrenfield-test-confidential"_qs : u"wrenfield-test-public"_qs);
    QVERIFY(!token.accessToken.isEmpty());
    QVERIFY(token.refreshToken && !token.refreshToken->isEmpty());
    // The lifetime the server granted must reach more than 3500 s from now.
    QVERIFY(token.expiresAt > QDateTime::currentSecsSinceEpoch() + 3500);
    // The exchange ran once, with PKCE verified by the server (a wrong verifier would have failed).
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), 1);
    // Gives the browser's reply time to finish and record its final status before the check below.
    TestSupport::spin(100);
    QCOMPARE(browser.finalStatus, QList<int>{200});
    // The receiver is gone: its port no longer answers.
    const quint16 port = quint16(QUrl(query.queryItemValue(u"redirect_uri"_qs, QUrl::FullyDecoded)).port());
    QCOMPARE(OAuthTestServer::get(QUrl(u"http://127.0.0.1:%1/?code=x&state=y"_qs.arg(port))).first, 0);
}

void tst_SignIn::browserRefusalIsCancel()
{
    configure(OAuthProvider::google);
    // The server refuses at the authorization step, so the flow must report a cancellation and
    // never call /token.
    m_signIn.server->fail(u"access_denied"_qs);
    Browser browser;
    try {
        run(OAuthFlow::signIn(OAuthProvider::google, std::nullopt, browser.opener()));
        QFAIL("a refused sign-in gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::cancelled());
    }
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), 0);

    // A refused code exchange is reported with the provider's explanation.
    m_signIn.server->fail(u"invalid_grant"_qs);
    try {
        run(OAuthFlow::signIn(OAuthProvider::google, std::nullopt, browser.opener()));
        QFAIL("a refused exchange gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::rejected(u"invalid_grant"_qs, u"Google refused the sign-in code or it expired (invalid_grant). Try again."_qs));
    }
}

void tst_SignIn::notConfigured()
{
    try {
        // No registration is configured and the opener does nothing, so signIn must fail with the
        // message that Microsoft sign-in isn't included.
        run(OAuthFlow::signIn(OAuthProvider::microsoft, std::nullopt, [](const QUrl &) {}));
        QFAIL("signed in without a client registration");
    } catch (const OAuthError &error) {
        QCOMPARE(error.errorDescription(), u"This copy of Wrenfield doesn't include Microsoft sign-in."_qs);
    }
    // Starting a device code without a registration throws as well.
    QVERIFY_THROWS_EXCEPTION(OAuthError, run(OAuthFlow::startDeviceCode()));
}

void tst_SignIn::deviceCodeWithSlowDown()
{
    configure(OAuthProvider::microsoft);
    const OAuthFlow::DeviceCode code = run(OAuthFlow::startDeviceCode());
    QVERIFY(!code.userCode.isEmpty());
    // The test server's interval is one second, so each ordinary wait is 1000 ms.
    QCOMPARE(code.interval, 1.0);
    QVERIFY(code.verificationURL.isValid());

    // pending, pending, slow_down (+5 s), then the user approves and the next poll succeeds.
    int polls = 0;
    // The sleeper runs before every poll. On its third call the server is set to answer slow_down,
    // so poll 3 gets that answer and the interval grows from 1 s to 1 + 5 = 6 s. On its fourth
    // call, while waiting 6000 ms, the user code is approved, so poll 4 succeeds. It reports false
    // once stop has been requested.
    OAuthFlow::setSleeperForTesting([&](std::chrono::milliseconds duration, std::stop_token stop) -> QCoro::Task<bool> {
        m_signIn.waits.append(duration);
        ++polls;
        if (polls == 3)
            m_signIn.server->fail(u"slow_down"_qs);
        if (polls == 4) {
            QUrl approve = code.verificationURL;
            approve.setQuery(u"user_code="_qs + code.userCode);
            OAuthTestServer::get(approve);
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return !stop.stop_requested();
    });
    const OAuthToken token = run(OAuthFlow::finishDeviceCode(code));
    QCOMPARE(token.provider, OAuthProvider::microsoft);
    QVERIFY(!token.accessToken.isEmpty());
    using std::chrono::milliseconds;
    QCOMPARE(m_signIn.waits, (QList<milliseconds>{milliseconds(1000), milliseconds(1000), milliseconds(1000), milliseconds(6000)}));
    // Four polls in all: two pending, one slow_down and one success.
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), 4);
}

void tst_SignIn::deviceCodeExpiredToken()
{
    configure(OAuthProvider::microsoft);
    const OAuthFlow::DeviceCode code = run(OAuthFlow::startDeviceCode());
    // The first poll gets expired_token, which must map to timedOut.
    m_signIn.server->fail(u"expired_token"_qs);
    try {
        run(OAuthFlow::finishDeviceCode(code));
        QFAIL("an expired code gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::timedOut());
    }
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), 1);

    // Past its own expiry the polling ends without another request.
    OAuthFlow::DeviceCode stale = code;
    // With the code's own expiry in the past, polling ends without a request, so the token-call
    // count stays at 1.
    stale.expiresAt = QDateTime::currentSecsSinceEpoch() - 1;
    QVERIFY_THROWS_EXCEPTION(OAuthError, run(OAuthFlow::finishDeviceCode(stale)));
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), 1);
}

void tst_SignIn::deviceCodeDeclinedByServer()
{
    configure(OAuthProvider::microsoft);
    const OAuthFlow::DeviceCode code = run(OAuthFlow::startDeviceCode());
    m_signIn.server->fail(u"access_denied"_qs);
    QUrl approve = code.verificationURL;
    approve.setQuery(u"user_code="_qs + code.userCode);
    // With access_denied set, the approval page answers denied instead of approving.
    QCOMPARE(OAuthTestServer::get(approve).second, QByteArray("denied\n"));
    try {
        run(OAuthFlow::finishDeviceCode(code));
        QFAIL("a denied code gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::server(u"Microsoft didn't allow the sign-in."_qs));
    }
    // Cancelling the polling ends it with the cancellation error.
    std::stop_source stop;
    // Stop is requested before polling begins, so the call throws instead of returning a token.
    stop.request_stop();
    QVERIFY_THROWS_EXCEPTION(std::exception, run(OAuthFlow::finishDeviceCode(code, stop.get_token())));
}

QTEST_GUILESS_MAIN(tst_SignIn)
#include "tst_SignIn.moc"
