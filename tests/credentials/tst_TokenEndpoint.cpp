/*
 * Tests how OAuthFlow talks to a token endpoint, using a local OAuth test server that the
 * SignInFixture starts fresh for each test in init and stops in cleanup. The canned helper has
 * that server send back a chosen status, type and body. deviceGrant gets real grants through the
 * device flow. The server's fail() injects failures for the next requests, and stats() counts the
 * requests per path. The fixture's waits list records the retry delays that OAuthFlow asked for.
 * Together these let each slot check error mapping, retries, rotation and revocation against known
 * request counts.
 */
#include "CredentialsTestSupport.h"

#include "Keychain.h"
#include "MailError.h"
#include "MemoryKeychainBackend.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"
#include "StreamingPeer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

using TestSupport::OAuthTestServer;
using TestSupport::run;

namespace {

// Builds a /_test/answer address that tells the test server what to send back. The body is
// percent-encoded before it goes into the query, so JSON characters such as quotes, '&' or '='
// cannot break the query apart.
QUrl canned(const OAuthTestServer &server, int status, const QString &type, const QString &body)
{
    QUrl url = server.url(u"/_test/answer"_qs);
    QUrlQuery query;
    query.addQueryItem(u"status"_qs, QString::number(status));
    query.addQueryItem(u"type"_qs, type);
    query.addQueryItem(u"body"_qs, QString::fromLatin1(QUrl::toPercentEncoding(body)));
    url.setQuery(query);
    return url;
}

// A grant from the server by the device flow, which needs no browser.
OAuthToken deviceGrant(OAuthTestServer &server, OAuthProvider provider, const QString &clientID)
{
    // Only the confidential test client sends a secret; for any other client ID the suffix is
    // empty, so the same form serves both kinds of client.
    const QByteArray secret = clientID == u"wrenfield-test-confidential"_qs ? "&client_secret=invented-client-secret" : "";
    const auto [status, body] = OAuthTestServer::postForm(
        server.url(u"/device_authorization"_qs),
        "client_id=" + clientID.toUtf8() + secret + "&scope=" + QUrl::toPercentEncoding(scopes(provider).join(u' ')));
    const QJsonObject started = QJsonDocument::fromJson(body).object();
    // Visiting the complete verification address plays the part of the user approving in a
    // browser. Without this step the device_code exchange below would have nothing approved to
    // return.
    OAuthTestServer::get(QUrl(started.value(u"verification_uri_complete"_qs).toString()));
    // The grant type is the device-code URN, percent-encoded by hand because this form is raw
    // bytes and not built through QUrlQuery.
    QByteArray form = "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&device_code="
        + started.value(u"device_code"_qs).toString().toUtf8() + "&client_id=" + clientID.toUtf8();
    form += secret;
    const auto [tokenStatus, tokenBody] = OAuthTestServer::postForm(server.url(u"/token"_qs), form);
    // The statuses of both posts are ignored. A failed exchange shows up only through what
    // OAuthFlow::token does with the JSON it gets, and no ID token is passed, so identity fields
    // stay unset.
    return OAuthFlow::token(QJsonDocument::fromJson(tokenBody).object(), provider, clientID, std::nullopt);
}

}

class tst_TokenEndpoint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void postMapsAnswers_data();
    void postMapsAnswers();
    void unreachableHost();
    void endlessAnswerEnds();
    void refreshRotatesAndKeepsIdentity();
    void refreshRetriesTwiceOnOverload();
    void refreshRecoversAfterOneOverload();
    void refreshRefusalEndsSignIn();
    void refreshWithoutRefreshTokenAsksForSignIn();
    void googleRefreshSendsSecretOnlyForItsClient();
    void revokeEndsTheGrant();

private:
    TestSupport::SignInFixture m_signIn;
};

void tst_TokenEndpoint::initTestCase()
{
    // Runs once before every slot, so every grant and refresh below is made under the same client
    // set-up.
    m_signIn.hideClientFile();
}

void tst_TokenEndpoint::init()
{
    // A new server for each slot, so fail() injections, stats counters and recorded waits from one
    // slot never reach the next.
    WRENFIELD_REQUIRE_PEER(m_signIn.start(100));
}

void tst_TokenEndpoint::cleanup()
{
    m_signIn.stop();
}

void tst_TokenEndpoint::postMapsAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Each row has an HTTP status, a content type and a body, plus the expected error kind and
    // text. A kind of -1 means no error is expected. The rows show that 429 and 5xx count as
    // unreachable even when an OAuth error code is present, that a JSON error counts even under a
    // 200, and that a 400 carrying server_error is still treated as a transient failure.
    QTest::newRow("503 HTML") << 503 << u"text/html"_qs << u"<html>down</html>"_qs << int(OAuthError::Kind::unreachable)
                              << u"Google answered 503. Wrenfield will try again."_qs;
    QTest::newRow("429") << 429 << u"text/plain"_qs << u"slow"_qs << int(OAuthError::Kind::unreachable)
                         << u"Google answered 429. Wrenfield will try again."_qs;
    QTest::newRow("404") << 404 << u"text/html"_qs << u"nope"_qs << int(OAuthError::Kind::server) << u"Google answered 404."_qs;
    QTest::newRow("server_error at 400") << 400 << u"application/json"_qs << u"{\"error\":\"server_error\"}"_qs
                                         << int(OAuthError::Kind::unreachable)
                                         << u"Google is having trouble right now (server_error). Wrenfield will try again."_qs;
    QTest::newRow("error in a 200") << 200 << u"application/json"_qs << u"{\"error\":\"invalid_client\"}"_qs
                                    << int(OAuthError::Kind::rejected)
                                    << u"Google doesn't recognise this app's sign-in registration (invalid_client). The client ID or secret built into the app is wrong."_qs;
    QTest::newRow("error with 502") << 502 << u"application/json"_qs << u"{\"error\":\"invalid_grant\"}"_qs
                                    << int(OAuthError::Kind::unreachable)
                                    << u"Google is having trouble right now (invalid_grant). Wrenfield will try again."_qs;
    // A 200 with a body that is not JSON must come back as an empty object and not as an error.
    QTest::newRow("200 not JSON") << 200 << u"text/plain"_qs << u"fine"_qs << -1 << QString();
}

void tst_TokenEndpoint::postMapsAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, type);
    QFETCH(QString, body);
    QFETCH(int, kind);
    QFETCH(QString, text);
    try {
        // The {a, b} form is arbitrary, because the canned endpoint ignores what is posted.
        const QJsonObject answer = run(OAuthFlow::post(canned(*m_signIn.server, status, type, body), {{u"a"_qs, u"b"_qs}}, OAuthProvider::google));
        // Reaching this line means post did not throw, which only the -1 row allows.
        QCOMPARE(kind, -1);
        QVERIFY(answer.isEmpty());
    } catch (const OAuthError &error) {
        // The kind column is stored as an int, so the enum is cast before the comparison.
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.errorDescription(), text);
    }
}

void tst_TokenEndpoint::unreachableHost()
{
    // A port nobody listens on.
    QTcpServer closed;
    // Listens on an OS-chosen port and closes it at once, so the post below targets a port that
    // was free a moment ago and most likely has no listener.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    try {
        run(OAuthFlow::post(QUrl(u"http://127.0.0.1:%1/token"_qs.arg(port)), {}, OAuthProvider::microsoft));
        QFAIL("posting to a closed port succeeded");
    } catch (const OAuthError &error) {
        QCOMPARE(error.kind, OAuthError::Kind::unreachable);
        // Only the prefix is fixed, because the rest of the description is the network layer's own
        // text and can vary by platform.
        QVERIFY2(error.errorDescription().startsWith(u"Couldn't reach Microsoft: "_qs), qPrintable(error.errorDescription()));
    }
    // Cancellation stays cancellation.
    std::stop_source stop;
    // The stop is requested before the call, so post must see a stop token that has already fired
    // and must end with a MailError instead of turning it into an OAuthError.
    stop.request_stop();
    QVERIFY_THROWS_EXCEPTION(MailError, run(OAuthFlow::post(m_signIn.server->url(u"/token"_qs), {}, OAuthProvider::google, stop.get_token())));
}

// Must be rejected: a token endpoint that keeps sending would hold the sign-in and fill memory.
void tst_TokenEndpoint::endlessAnswerEnds()
{
    // The headers are followed by a JSON string that never closes, and 64 KiB chunks of 'a' keep
    // coming. A parser can therefore never finish, and only a limit on the answer size can end the
    // read.
    StreamingPeer peer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"pad\":\"", QByteArray(64 * 1024, 'a'), 1);
    try {
        run(OAuthFlow::post(peer.url(u"/token"_qs), {}, OAuthProvider::google));
        QFAIL("an endless answer was read");
    } catch (const OAuthError &error) {
        QCOMPARE(error.kind, OAuthError::Kind::unreachable);
        // The whole text is compared, so the too-large case must be reported as unreachable under
        // the provider's name.
        QCOMPARE(error.errorDescription(), u"Couldn't reach Google: The answer was too large."_qs);
    }
}

void tst_TokenEndpoint::refreshRotatesAndKeepsIdentity()
{
    OAuthToken first = deviceGrant(*m_signIn.server, OAuthProvider::microsoft, u"wrenfield-test-public"_qs);
    QVERIFY(first.refreshToken);
    // The device grant carries no ID token, so the identity fields are set by hand here, and the
    // refresh must carry them over unchanged.
    first.email = u"noor@example.com"_qs;
    first.name = u"Noor"_qs;
    first.isMicrosoftPersonal = false;
    const OAuthToken renewed = run(OAuthFlow::refresh(first, false));
    QVERIFY(renewed.accessToken != first.accessToken);
    QVERIFY(renewed.refreshToken && *renewed.refreshToken != *first.refreshToken);   // rotated
    QCOMPARE(renewed.email, first.email);
    QCOMPARE(renewed.name, first.name);
    QCOMPARE(renewed.isMicrosoftPersonal, first.isMicrosoftPersonal);
    QCOMPARE(renewed.clientID, first.clientID);
    // expiresAt is in seconds since the epoch. If the server gives expires_in=3600, for example,
    // expiresAt is about now+3600, which passes the now+3500 bound with 100 s to spare for a slow
    // run.
    QVERIFY(renewed.expiresAt > QDateTime::currentSecsSinceEpoch() + 3500);
    // The old refresh token is spent.
    QVERIFY_THROWS_EXCEPTION(OAuthError, run(OAuthFlow::refresh(first, false)));
}

void tst_TokenEndpoint::refreshRetriesTwiceOnOverload()
{
    const OAuthToken grant = deviceGrant(*m_signIn.server, OAuthProvider::microsoft, u"wrenfield-test-public"_qs);
    // Taken before the failures are injected, so the difference below counts only the refresh
    // attempts.
    const int before = m_signIn.server->stats().value(u"/token"_qs);
    // The next three /token answers are 503, one for each attempt the refresh is allowed.
    m_signIn.server->fail(u"503"_qs, 3);
    try {
        run(OAuthFlow::refresh(grant, false));
        QFAIL("three overloaded answers gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::unreachable(u"Microsoft answered 503. Wrenfield will try again."_qs));
    }
    // Three requests means the first attempt plus two retries, and no more.
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs) - before, 3);
    // The delays are 1 s before the second attempt and 4 s before the third. No delay follows the
    // last failure, because the error is raised at once.
    QCOMPARE(m_signIn.waits, (QList<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(4)}));
}

void tst_TokenEndpoint::refreshRecoversAfterOneOverload()
{
    const OAuthToken grant = deviceGrant(*m_signIn.server, OAuthProvider::microsoft, u"wrenfield-test-public"_qs);
    // One 503 followed by a normal answer, so the second attempt succeeds after a single recorded
    // 1 s wait.
    m_signIn.server->fail(u"503"_qs, 1);
    const OAuthToken renewed = run(OAuthFlow::refresh(grant, false));
    QVERIFY(!renewed.accessToken.isEmpty());
    QCOMPARE(m_signIn.waits, (QList<std::chrono::milliseconds>{std::chrono::seconds(1)}));
}

void tst_TokenEndpoint::refreshRefusalEndsSignIn()
{
    OAuthToken grant = deviceGrant(*m_signIn.server, OAuthProvider::microsoft, u"wrenfield-test-public"_qs);
    grant.email = u"noor@example.com"_qs;
    m_signIn.server->fail(u"invalid_grant"_qs, 1);
    try {
        run(OAuthFlow::refresh(grant, false));
        QFAIL("a refused refresh gave a token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::needsSignIn(u"Microsoft asks you to sign in again as noor@example.com."_qs));
    }
    QVERIFY(m_signIn.waits.isEmpty());

    // A refusal that does not end the sign-in stays a refusal with the explanation.
    OAuthToken foreign = grant;
    // Changing only the client ID gives invalid_client, which is a refusal that does not end the
    // sign-in. It must stay rejected with its code and must not become needsSignIn.
    foreign.clientID = u"unknown-client"_qs;
    try {
        run(OAuthFlow::refresh(foreign, false));
        QFAIL("an unknown client was accepted");
    } catch (const OAuthError &error) {
        QCOMPARE(error.kind, OAuthError::Kind::rejected);
        QCOMPARE(error.code, u"invalid_client"_qs);
    }
}

void tst_TokenEndpoint::refreshWithoutRefreshTokenAsksForSignIn()
{
    const int before = m_signIn.server->stats().value(u"/token"_qs);
    // The refresh token is an empty string and not nullopt, so an empty value must also count as
    // having no refresh token.
    OAuthToken bare{OAuthProvider::google, u"c"_qs, u"a"_qs, u""_qs, 0, std::nullopt, std::nullopt, std::nullopt};
    try {
        run(OAuthFlow::refresh(bare, true));
        QFAIL("refreshed without a refresh token");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::needsSignIn(u"Google gave no lasting sign-in for this account. Sign in again."_qs));
    }
    // The counter is unchanged, so the needsSignIn error is raised before any request reaches
    // /token.
    QCOMPARE(m_signIn.server->stats().value(u"/token"_qs), before);
}

void tst_TokenEndpoint::googleRefreshSendsSecretOnlyForItsClient()
{
    // The confidential client's grant renews only with its secret, which comes from the configuration.
    const OAuthToken grant = deviceGrant(*m_signIn.server, OAuthProvider::google, u"wrenfield-test-confidential"_qs);
    try {
        run(OAuthFlow::refresh(grant, false));
        QFAIL("renewed without the client secret");
    } catch (const OAuthError &error) {
        // Without the secret, the server refuses the confidential client's grant.
        QCOMPARE(error.code, u"invalid_client"_qs);
    }
    // The client ID and secret go straight into the fixture's in-memory keychain under the app
    // service, which is where the refresh looks for them on the next call.
    m_signIn.keychain->items.insert({Keychain::appService(), u"oauthapp:google:id"_qs}, {"wrenfield-test-confidential", {}});
    m_signIn.keychain->items.insert({Keychain::appService(), u"oauthapp:google:secret"_qs}, {"invented-client-secret", {}});
    const OAuthToken renewed = run(OAuthFlow::refresh(grant, false));
    QVERIFY(!renewed.accessToken.isEmpty());
}

void tst_TokenEndpoint::revokeEndsTheGrant()
{
    const OAuthToken grant = deviceGrant(*m_signIn.server, OAuthProvider::google, u"wrenfield-test-public"_qs);
    run(OAuthFlow::revoke(grant));
    // Exactly one request reached /revoke, and the refresh that follows must fail because the
    // grant is gone.
    QCOMPARE(m_signIn.server->stats().value(u"/revoke"_qs), 1);
    QVERIFY_THROWS_EXCEPTION(OAuthError, run(OAuthFlow::refresh(grant, false)));
    // Microsoft has no revocation endpoint: nothing is sent.
    OAuthToken microsoft = grant;
    microsoft.provider = OAuthProvider::microsoft;
    run(OAuthFlow::revoke(microsoft));
    // The count stays at 1, so revoking a Microsoft token returns without sending anything.
    QCOMPARE(m_signIn.server->stats().value(u"/revoke"_qs), 1);
}

// Runs with a non-GUI application object, which gives the network replies and the test server the
// event loop they need.
QTEST_GUILESS_MAIN(tst_TokenEndpoint)
#include "tst_TokenEndpoint.moc"
