// The sign-in self check's groups that need only this library and loopback listeners, as QtTest:
// PKCE / ID token / authorization addresses, the loopback receiver, error classification, granted
// scopes, the keychain and the stored-token rules. Row names are the checks' titles.
#include "CredentialsTestSupport.h"

#include "IDToken.h"
#include "Keychain.h"
#include "MemoryKeychainBackend.h"
#include "MicrosoftIMAPAccessError.h"
#include "LoopbackReceiver.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"
#include "PKCE.h"
#include "SecretServiceBackend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using TestSupport::run;

namespace {

const QString sampleAddress = u"noor@example.com"_qs;

QString queryValue(const QUrl &url, const QString &name)
{
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return {};
}

struct Fetched {
    int status = 0;
    QByteArray body;
    QString error;
};

QCoro::Task<Fetched> fetch(QNetworkAccessManager &manager, QUrl url)
{
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    Fetched fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    if (fetched.status == 0)
        fetched.error = reply->errorString();
    reply->deleteLater();
    co_return fetched;
}

struct Waited {
    std::optional<LoopbackReceiver::QueryItems> items;
    std::optional<OAuthError> error;
    bool done = false;
};

QCoro::Task<> waitFor(LoopbackReceiver &receiver, Waited &out)
{
    try {
        out.items = co_await receiver.wait(15);
    } catch (const OAuthError &error) {
        out.error = error;
    }
    out.done = true;
}

void settle(const Waited &waited)
{
    QElapsedTimer clock;
    clock.start();
    while (!waited.done && clock.elapsed() < 16'000)
        TestSupport::spin(10);
}

OAuthToken baseToken(const QString &access)
{
    return OAuthToken{OAuthProvider::google, u"c"_qs, access, std::nullopt, -62135596800.0, sampleAddress, std::nullopt, std::nullopt};
}

QString itemName()
{
    return u"selftest:"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}

class tst_SignInChecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pkceAndAddresses();
    void loopbackListener_data();
    void loopbackListener();
    void wrongStateKeepsWaiting();
    void cancelInBrowserIsCancel();
    void microsoftMailboxErrors();
    void tokenErrorsAndGrantedScopes();
    void onlineTokenEndpoints();
    void keychainUpdatesInPlaceAndRemoves();
    void refreshTokenRules();

private:
    QString m_verifier;
    QNetworkAccessManager *m_manager = nullptr;
};

void tst_SignInChecks::initTestCase()
{
    m_manager = new QNetworkAccessManager(this);
    // The keychain groups use the private Secret Service when run under peers/with-secret-service.sh.
    if (qgetenv("WRENFIELD_SECRET_SERVICE") == "private")
        Keychain::setBackend(std::make_shared<SecretServiceBackend>());
    else
        Keychain::setBackend(std::make_shared<MemoryKeychainBackend>());
}

void tst_SignInChecks::pkceAndAddresses()
{
    // "PKCE S256 challenge matches RFC 7636"
    const QString challenge = PKCE::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_qs);
    QCOMPARE(challenge, u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_qs);
    // "PKCE verifier is 43 url-safe characters"
    m_verifier = PKCE::verifier();
    QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_qs).match(m_verifier).hasMatch());
    // "ID token gives the address and name"
    const QByteArray payload = R"({"email":"noor@example.com","name":"Noor Bellamy","preferred_username":"noor@example.com"})";
    const QString token = QString::fromLatin1(QByteArray(R"({"alg":"none"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u'.' + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + u".sig"_qs;
    const auto claims = IDToken::claims(token);
    QVERIFY(claims);
    QCOMPARE(claims->value(u"email"_qs).toString(), sampleAddress);
    QCOMPARE(claims->value(u"name"_qs).toString(), u"Noor Bellamy"_qs);
    // "Google URL: loopback redirect, PKCE, offline, mail scope"
    const QUrl google = OAuthFlow::authorizationURL(OAuthProvider::google, {u"1234567890-abcdefghij.apps.googleusercontent.com"_qs, {}},
                                                    redirectURI(OAuthProvider::google, 53682), u"st"_qs, challenge, u"ab+cd@gmail.com"_qs);
    QCOMPARE(queryValue(google, u"redirect_uri"_qs), u"http://127.0.0.1:53682/"_qs);
    QCOMPARE(queryValue(google, u"code_challenge_method"_qs), u"S256"_qs);
    QCOMPARE(queryValue(google, u"access_type"_qs), u"offline"_qs);
    QVERIFY(queryValue(google, u"scope"_qs).contains(u"https://mail.google.com/"_qs));
    QCOMPARE(queryValue(google, u"login_hint"_qs), u"ab+cd@gmail.com"_qs);
    // "Microsoft URL: localhost redirect, IMAP + SMTP + offline_access"
    const QUrl microsoft = OAuthFlow::authorizationURL(OAuthProvider::microsoft, {u"00000000-0000-0000-0000-000000000000"_qs, {}},
                                                       redirectURI(OAuthProvider::microsoft, 53682), u"st"_qs, challenge, std::nullopt);
    QCOMPARE(queryValue(microsoft, u"redirect_uri"_qs), u"http://localhost:53682"_qs);
    const QString scope = queryValue(microsoft, u"scope"_qs);
    QVERIFY(scope.contains(u"IMAP.AccessAsUser.All"_qs) && scope.contains(u"SMTP.Send"_qs) && scope.contains(u"offline_access"_qs));
}

void tst_SignInChecks::loopbackListener_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("Loopback listener via 127.0.0.1 takes the code and ignores /favicon.ico") << u"127.0.0.1"_qs;
    QTest::newRow("Loopback listener via localhost takes the code and ignores /favicon.ico") << u"localhost"_qs;
}

void tst_SignInChecks::loopbackListener()
{
    QFETCH(QString, host);
    LoopbackReceiver receiver(u"s1-abcdef"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    Waited waited;
    waitFor(receiver, waited);
    const QString base = u"http://%1:%2"_qs.arg(host).arg(port);
    const Fetched icon = run(fetch(*m_manager, QUrl(base + u"/favicon.ico"_qs)));
    const Fetched redirect = run(fetch(*m_manager, QUrl(base + u"/?code=a%2Fbcdefg&state=s1-abcdef&scope=x"_qs)));
    settle(waited);
    QVERIFY2(waited.items, qPrintable(redirect.error));
    QCOMPARE(waited.items->value(u"code"_qs), u"a/bcdefg"_qs);
    QCOMPARE(icon.status, 404);
    QCOMPARE(redirect.status, 200);
    QVERIFY(QString::fromUtf8(redirect.body).contains(u"You're signed in"_qs));
}

void tst_SignInChecks::wrongStateKeepsWaiting()
{
    // "Loopback listener turns away a wrong state and keeps waiting for the real answer"
    LoopbackReceiver receiver(u"stat2"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    Waited waited;
    waitFor(receiver, waited);
    const QString base = u"http://127.0.0.1:%1"_qs.arg(port);
    QCOMPARE(run(fetch(*m_manager, QUrl(base + u"/?code=wrong&state=other"_qs))).status, 400);
    QCOMPARE(run(fetch(*m_manager, QUrl(base + u"/?code=right&state=stat2"_qs))).status, 200);
    settle(waited);
    QVERIFY(waited.items);
    QCOMPARE(waited.items->value(u"code"_qs), u"right"_qs);
}

void tst_SignInChecks::cancelInBrowserIsCancel()
{
    // "Cancelling in the browser is a cancel"
    LoopbackReceiver receiver(u"s"_qs, u"Google"_qs);
    const quint16 port = run(receiver.start());
    Waited waited;
    waitFor(receiver, waited);
    run(fetch(*m_manager, QUrl(u"http://127.0.0.1:%1/?error=access_denied&state=s"_qs.arg(port))));
    settle(waited);
    QVERIFY(!waited.items);
    QVERIFY(waited.error);
    QCOMPARE(*waited.error, OAuthError::cancelled());
}

void tst_SignInChecks::microsoftMailboxErrors()
{
    const QString host = MicrosoftIMAPAccessError::imapHost();
    // "Outlook’s mailbox error offers the personal IMAP setting and work-account admin guidance"
    const auto error = MicrosoftIMAPAccessError::make(u"User is authenticated but not connected."_qs, host, false);
    QVERIFY(error);
    QVERIFY(MicrosoftIMAPAccessError::recoverySteps(ProviderKind::outlook).contains(u"Forwarding and IMAP"_qs));
    QVERIFY(MicrosoftIMAPAccessError::recoverySteps(ProviderKind::microsoft365).contains(u"administrator"_qs));
    // "Related Microsoft mailbox errors use recovery, while invalid tokens and other hosts keep normal handling"
    QVERIFY(MicrosoftIMAPAccessError::make(u"Server Unavailable. 15"_qs, host, false));
    QVERIFY(MicrosoftIMAPAccessError::make(u"IMAP is disabled"_qs, host, false));
    QVERIFY(!MicrosoftIMAPAccessError::make(u"Invalid access token"_qs, host, false));
    QVERIFY(!MicrosoftIMAPAccessError::make(u"User is authenticated but not connected."_qs, u"imap.gmail.com"_qs, false));
}

void tst_SignInChecks::tokenErrorsAndGrantedScopes()
{
    // "invalid_grant / consent / MFA end the sign-in; a bad client doesn't"
    QVERIFY(OAuthError::endsSignIn(u"invalid_grant"_qs, u""_qs));
    QVERIFY(OAuthError::endsSignIn(u"interaction_required"_qs, u"AADSTS50076: MFA"_qs));
    QVERIFY(OAuthError::endsSignIn(u"invalid_request"_qs, u"AADSTS700082: The refresh token has expired"_qs));
    QVERIFY(!OAuthError::endsSignIn(u"invalid_client"_qs, u"AADSTS7000218"_qs));
    // "Granted scopes: Gmail unticked is caught, full grants pass"
    try {
        OAuthFlow::checkGranted({{u"scope"_qs, u"openid https://www.googleapis.com/auth/userinfo.email"_qs}}, OAuthProvider::google);
        QFAIL("Gmail unticked passed");
    } catch (const OAuthError &error) {
        QCOMPARE(error.kind, OAuthError::Kind::missingPermission);
    }
    OAuthFlow::checkGranted({{u"scope"_qs, u"https://mail.google.com/ openid"_qs}}, OAuthProvider::google);
    OAuthFlow::checkGranted({{u"scope"_qs, u"https://outlook.office.com/IMAP.AccessAsUser.All https://outlook.office.com/SMTP.Send"_qs}},
                            OAuthProvider::microsoft);
}

void tst_SignInChecks::onlineTokenEndpoints()
{
    // Talks to the real providers: manual and opt-in, never in CI.
    if (qgetenv("WRENFIELD_AUTH_ONLINE") != "1")
        QSKIP("online token endpoint checks run only with WRENFIELD_AUTH_ONLINE=1");
    OAuthFlow::Form google{{u"client_id"_qs, u"123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com"_qs},
                           {u"client_secret"_qs, u"abcd"_qs}, {u"grant_type"_qs, u"authorization_code"_qs}, {u"code"_qs, u"abcd"_qs},
                           {u"redirect_uri"_qs, u"http://127.0.0.1:1/"_qs}, {u"code_verifier"_qs, PKCE::verifier()}};
    try {
        run(OAuthFlow::post(tokenURL(OAuthProvider::google), google, OAuthProvider::google));
        QFAIL("Google token endpoint rejects a synthetic request: it accepted");
    } catch (const OAuthError &error) {
        QVERIFY2(error.kind == OAuthError::Kind::rejected, qPrintable(error.errorDescription()));
        QVERIFY2(error.code == u"invalid_client"_qs || error.code == u"unauthorized_client"_qs, qPrintable(error.code));
    }
    OAuthFlow::Form microsoft{{u"client_id"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                              {u"grant_type"_qs, u"refresh_token"_qs}, {u"refresh_token"_qs, u"abcd"_qs},
                              {u"scope"_qs, scopes(OAuthProvider::microsoft).join(u' ')}};
    try {
        run(OAuthFlow::post(tokenURL(OAuthProvider::microsoft), microsoft, OAuthProvider::microsoft));
        QFAIL("Microsoft token endpoint rejects a synthetic request: it accepted");
    } catch (const OAuthError &error) {
        QVERIFY2(error.kind == OAuthError::Kind::rejected, qPrintable(error.errorDescription()));
        QVERIFY2(QStringList({u"invalid_client"_qs, u"unauthorized_client"_qs, u"invalid_grant"_qs}).contains(error.code), qPrintable(error.code));
    }
}

void tst_SignInChecks::keychainUpdatesInPlaceAndRemoves()
{
    // "Keychain updates a secret in place and removes it"
    const QString k = itemName();
    run(Keychain::store(u"V1"_qs, k, Keychain::appService(), true));
    run(Keychain::store(u"V2"_qs, k, Keychain::appService(), true));
    const auto v = run(Keychain::get(k, Keychain::appService(), true));
    run(Keychain::remove(k, Keychain::appService()));
    const auto w = run(Keychain::get(k, Keychain::appService(), true));
    QCOMPARE(v, std::optional<QString>(u"V2"_qs));
    QCOMPARE(w, std::optional<QString>());
}

void tst_SignInChecks::refreshTokenRules()
{
    const OAuthToken T = baseToken(u"t"_qs), R = baseToken(u"r"_qs), N = baseToken(u"n"_qs);
    // "A token without a refresh token asks to sign in again"
    try {
        run(OAuthFlow::refresh(T, true));
        QFAIL("refreshed a token without a refresh token");
    } catch (const OAuthError &error) {
        QCOMPARE(error.kind, OAuthError::Kind::needsSignIn);
    }
    const QString id = itemName();
    const auto readBack = [&id]() -> std::optional<OAuthToken> {
        try {
            return run(OAuthTokens::read(id, true));
        } catch (...) {
            return std::nullopt;
        }
    };
    // "A normal refresh replaces its previous Keychain token"
    run(OAuthTokens::save(T, id, true));
    QCOMPARE(run(OAuthTokens::saveRefresh(R, T, id)), std::optional<OAuthToken>(R));
    QCOMPARE(readBack(), std::optional<OAuthToken>(R));
    // "An old refresh can't overwrite a newer sign-in"
    run(OAuthTokens::save(N, id, true));
    QCOMPARE(run(OAuthTokens::saveRefresh(R, T, id)), std::optional<OAuthToken>(N));
    QCOMPARE(readBack(), std::optional<OAuthToken>(N));
    // "A refresh can't restore the Keychain token of a removed account"
    run(OAuthTokens::remove(id));
    QCOMPARE(run(OAuthTokens::saveRefresh(R, N, id)), std::optional<OAuthToken>());
    QCOMPARE(readBack(), std::optional<OAuthToken>());
    // Clean-up, as the run does it.
    run(OAuthTokens::remove(id));
}

QTEST_GUILESS_MAIN(tst_SignInChecks)
#include "tst_SignInChecks.moc"
