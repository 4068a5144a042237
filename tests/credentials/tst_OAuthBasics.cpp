/*
 * Tests the mostly network-free pieces of the OAuth sign-in code: PKCE values, ID-token decoding
 * and identity extraction, provider endpoint addresses, the authorization URL, scope and error
 * interpretation, form encoding for token requests, token parsing from a JSON answer, and where
 * client registrations come from. Most tests are data-driven: each _data row feeds one call and is
 * compared with an expected value. Client lookups read an ini file and an in-memory keychain.
 * initTestCase points the file into a temporary directory before any test runs, and freshMemory
 * swaps in a new keychain backend.
 */
#include "CredentialsTestSupport.h"

#include "IDToken.h"
#include "Keychain.h"
#include "MemoryKeychainBackend.h"
#include "OAuthApps.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"
#include "PKCE.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using TestSupport::run;

namespace {

// Unpadded URL-safe base64, the form JWT segments use, so the padding row below really lacks '='.
QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString jwt(const QByteArray &payload)
{
    // Builds a header.payload.signature token whose signature is literal text. The rows expect
    // claims() to decode it anyway, so decoding does not depend on the signature.
    return base64url(R"({"alg":"none"})") + u'.' + base64url(payload) + u".sig"_qs;
}

// Returns names in query order with duplicates kept, so tests can check the exact order of
// parameters.
QStringList queryNames(const QUrl &url)
{
    QStringList names;
    for (const auto &item : QUrlQuery(url).queryItems())
        names.append(item.first);
    return names;
}

// Installs an empty in-memory keychain and clears Keychain's test state. The returned pointer lets
// a test insert items that later lookups will see.
std::shared_ptr<MemoryKeychainBackend> freshMemory()
{
    auto memory = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(memory);
    Keychain::resetForTesting();
    return memory;
}

}

class tst_OAuthBasics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pkceFollowsRfc7636();
    void idTokenClaims_data();
    void idTokenClaims();
    void identityFromClaims_data();
    void identityFromClaims();
    void redirectAddresses();
    void authorizationAddress();
    void checkGranted_data();
    void checkGranted();
    void explain_data();
    void explain();
    void endsSignIn_data();
    void endsSignIn();
    void formIsSortedAndStrictlyEncoded();
    void tokenFromAnswer_data();
    void tokenFromAnswer();
    void clientRegistrations();
    void errorTexts();

private:
    // Temporary directory, removed along with the test object. It holds the clients ini file, so
    // no file outside it is read or written.
    QTemporaryDir m_config;
};

void tst_OAuthBasics::initTestCase()
{
    // Never the developer's own registrations.
    qputenv("WRENFIELD_OAUTH_CLIENTS", (m_config.path() + u"/oauth-clients.ini"_qs).toUtf8());
}

void tst_OAuthBasics::pkceFollowsRfc7636()
{
    // RFC 7636 Appendix B.
    QCOMPARE(PKCE::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_qs), u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_qs);
    // Matches exactly 43 characters from the URL-safe alphabet, with no padding.
    static const QRegularExpression urlSafe(u"^[A-Za-z0-9_-]{43}$"_qs);
    const QString first = PKCE::verifier(), second = PKCE::verifier();
    QVERIFY2(urlSafe.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(urlSafe.match(second).hasMatch(), qPrintable(second));
    // Two verifiers that differ show the value is not fixed.
    QVERIFY(first != second);
}

void tst_OAuthBasics::idTokenClaims_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("three parts") << jwt(R"({"email":"noor@example.com","name":"Noor Bellamy"})") << true;
    // {"a":"bc"} is 10 bytes, whose base64 form is 16 characters ending in "==". Stripped, it is
    // 14 characters, so decoding must cope with missing padding.
    QTest::newRow("payload needs padding") << jwt(R"({"a":"bc"})") << true;
    QTest::newRow("no dot") << u"abc"_qs << false;
    // The payload must be a JSON object; an array fails.
    QTest::newRow("array payload") << jwt("[1,2]") << false;
    QTest::newRow("not base64") << u"x.%%%.y"_qs << false;
    QTest::newRow("not JSON") << (u"x."_qs + base64url("nope") + u".y"_qs) << false;
    // The pieces are "", "", "x", "" and the payload. With the empty ones dropped, the payload is
    // the second piece, and the row expects it to decode.
    QTest::newRow("empty pieces skipped") << (u"..x.."_qs + base64url(R"({"a":1})")) << true;
}

void tst_OAuthBasics::idTokenClaims()
{
    QFETCH(QString, token);
    QFETCH(bool, decodes);
    QCOMPARE(IDToken::claims(token).has_value(), decodes);
}

void tst_OAuthBasics::identityFromClaims_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("personal");   // -1 unset, 0 false, 1 true
    // The email claim is trimmed of its space and newline, and it wins over preferred_username.
    QTest::newRow("email wins") << QByteArray(R"({"email":" a@example.com\n","preferred_username":"b@example.com","name":"N"})")
                                << int(OAuthProvider::google) << u"a@example.com"_qs << u"N"_qs << -1;
    // An address that fails validation is skipped and the next claim is tried. The letter case is
    // kept as sent.
    QTest::newRow("invalid email falls to preferred_username")
        << QByteArray(R"({"email":"not an address","preferred_username":"Pat@Example.com"})") << int(OAuthProvider::microsoft)
        << u"Pat@Example.com"_qs << QString() << -1;
    QTest::newRow("upn last") << QByteArray(R"({"upn":"u@corp.example"})") << int(OAuthProvider::microsoft)
                              << u"u@corp.example"_qs << QString() << -1;
    // "x@y" fails validation, and a name that is not a string is treated as missing.
    QTest::newRow("no valid address") << QByteArray(R"({"email":"x@y","name":5})") << int(OAuthProvider::google) << QString()
                                      << QString() << -1;
    // tid is compared without regard to case. This upper-case value gives personal = 1, the UUID
    // in the next row gives 0, a non-UUID leaves it unset, and for Google tid is never read.
    QTest::newRow("consumer tenant upper case") << QByteArray(R"({"tid":"9188040D-6C67-4C5B-B112-36A304B66DAD"})")
                                                << int(OAuthProvider::microsoft) << QString() << QString() << 1;
    QTest::newRow("work tenant") << QByteArray(R"({"tid":"72f988bf-86f1-41af-91ab-2d7cd011db47"})")
                                 << int(OAuthProvider::microsoft) << QString() << QString() << 0;
    QTest::newRow("tid not a UUID") << QByteArray(R"({"tid":"consumers"})") << int(OAuthProvider::microsoft) << QString()
                                    << QString() << -1;
    QTest::newRow("google ignores tid") << QByteArray(R"({"tid":"9188040d-6c67-4c5b-b112-36a304b66dad"})")
                                        << int(OAuthProvider::google) << QString() << QString() << -1;
}

void tst_OAuthBasics::identityFromClaims()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, provider);
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(int, personal);
    const auto claims = IDToken::claims(jwt(payload));
    QVERIFY(claims);
    const IDToken::Identity identity = IDToken::identity(*claims, OAuthProvider(provider));
    QCOMPARE(identity.email.value_or(QString()), email);
    QCOMPARE(identity.name.value_or(QString()), name);
    // Maps the optional bool onto the -1/0/1 column.
    QCOMPARE(identity.isMicrosoftPersonal ? int(*identity.isMicrosoftPersonal) : -1, personal);
}

void tst_OAuthBasics::redirectAddresses()
{
    QCOMPARE(redirectURI(OAuthProvider::google, 8080), u"http://127.0.0.1:8080/"_qs);
    QCOMPARE(redirectURI(OAuthProvider::microsoft, 8080), u"http://localhost:8080"_qs);
    // Only Google has a revoke URL and only Microsoft has a device-code URL. The optionals are
    // checked here before they are dereferenced below.
    QVERIFY(revokeURL(OAuthProvider::google));
    QVERIFY(!revokeURL(OAuthProvider::microsoft));
    QVERIFY(deviceCodeURL(OAuthProvider::microsoft));
    QVERIFY(!deviceCodeURL(OAuthProvider::google));
    QCOMPARE(authorizeURL(OAuthProvider::google).path(), u"/o/oauth2/v2/auth"_qs);
    QCOMPARE(tokenURL(OAuthProvider::microsoft).path(), u"/common/oauth2/v2.0/token"_qs);
    QCOMPARE(deviceCodeURL(OAuthProvider::microsoft)->path(), u"/common/oauth2/v2.0/devicecode"_qs);
    for (const QUrl &url : {authorizeURL(OAuthProvider::google), tokenURL(OAuthProvider::google), *revokeURL(OAuthProvider::google),
                            authorizeURL(OAuthProvider::microsoft), tokenURL(OAuthProvider::microsoft)})
        QCOMPARE(url.scheme(), u"https"_qs);
}

void tst_OAuthBasics::authorizationAddress()
{
    const OAuthClient google{u"123-abc.apps.googleusercontent.com"_qs, std::nullopt};
    const QUrl url = OAuthFlow::authorizationURL(OAuthProvider::google, google, redirectURI(OAuthProvider::google, 53682),
                                                 u"st"_qs, u"challenge"_qs, u"a+b@gmail.com"_qs);
    // The order is compared exactly. login_hint comes last and is present only because a hint was
    // passed.
    QCOMPARE(queryNames(url), (QStringList{u"client_id"_qs, u"response_type"_qs, u"redirect_uri"_qs, u"scope"_qs, u"state"_qs,
                                           u"code_challenge"_qs, u"code_challenge_method"_qs, u"access_type"_qs, u"prompt"_qs,
                                           u"login_hint"_qs}));
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // The '+' in the hint is sent as %2B so it can't be read back as a space. No raw '+' appears
    // anywhere, and the spaces in scope are %20.
    QVERIFY2(encoded.contains(u"login_hint=a%2Bb%40gmail.com"_qs), qPrintable(encoded));
    QVERIFY2(!encoded.contains(u'+'), qPrintable(encoded));
    QVERIFY2(encoded.contains(u"openid%20email%20profile"_qs), qPrintable(encoded));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(u"login_hint"_qs, QUrl::FullyDecoded), u"a+b@gmail.com"_qs);
    QCOMPARE(query.queryItemValue(u"redirect_uri"_qs, QUrl::FullyDecoded), u"http://127.0.0.1:53682/"_qs);
    // Google's scope puts the mail scope before openid, email and profile.
    QCOMPARE(query.queryItemValue(u"scope"_qs, QUrl::FullyDecoded), u"https://mail.google.com/ openid email profile"_qs);
    QCOMPARE(query.queryItemValue(u"access_type"_qs), u"offline"_qs);
    QCOMPARE(query.queryItemValue(u"prompt"_qs), u"consent"_qs);

    const OAuthClient microsoft{u"00000000-0000-0000-0000-000000000000"_qs, std::nullopt};
    const QUrl ms = OAuthFlow::authorizationURL(OAuthProvider::microsoft, microsoft, redirectURI(OAuthProvider::microsoft, 53682),
                                                u"st"_qs, u"challenge"_qs, u""_qs);
    // An empty hint was passed, so login_hint is absent. response_mode stands where Google has
    // access_type.
    QCOMPARE(queryNames(ms), (QStringList{u"client_id"_qs, u"response_type"_qs, u"redirect_uri"_qs, u"scope"_qs, u"state"_qs,
                                          u"code_challenge"_qs, u"code_challenge_method"_qs, u"response_mode"_qs, u"prompt"_qs}));
    const QUrlQuery msQuery(ms);
    QCOMPARE(msQuery.queryItemValue(u"redirect_uri"_qs, QUrl::FullyDecoded), u"http://localhost:53682"_qs);
    const QString scope = msQuery.queryItemValue(u"scope"_qs, QUrl::FullyDecoded);
    QVERIFY(scope.contains(u"IMAP.AccessAsUser.All"_qs) && scope.contains(u"SMTP.Send"_qs) && scope.contains(u"offline_access"_qs));
    // Microsoft gets select_account where Google gets consent.
    QCOMPARE(msQuery.queryItemValue(u"prompt"_qs), u"select_account"_qs);
}

void tst_OAuthBasics::checkGranted_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<QJsonValue>("scope");
    QTest::addColumn<bool>("passes");
    // A scope that is absent, empty or not text passes. Only a scope string that lacks the mail
    // permission fails.
    QTest::newRow("no scope member") << int(OAuthProvider::google) << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("empty scope") << int(OAuthProvider::microsoft) << QJsonValue(u""_qs) << true;
    QTest::newRow("scope not text") << int(OAuthProvider::google) << QJsonValue(QJsonArray{1}) << true;
    QTest::newRow("google with mail") << int(OAuthProvider::google) << QJsonValue(u"https://mail.google.com/ openid"_qs) << true;
    QTest::newRow("google unticked") << int(OAuthProvider::google)
                                     << QJsonValue(u"openid https://www.googleapis.com/auth/userinfo.email"_qs) << false;
    // Microsoft accepts the IMAP scope in any letter case and with a tab as separator. It may sit
    // under outlook.office.com, under outlook.office365.com, or stand in the short form with no
    // host.
    QTest::newRow("microsoft URL form any case")
        << int(OAuthProvider::microsoft) << QJsonValue(u"openid HTTPS://OUTLOOK.OFFICE.COM/imap.accessasuser.all\tSMTP.Send"_qs) << true;
    QTest::newRow("microsoft office365 resource")
        << int(OAuthProvider::microsoft) << QJsonValue(u"https://outlook.office365.com/IMAP.AccessAsUser.All"_qs) << true;
    QTest::newRow("microsoft short form") << int(OAuthProvider::microsoft) << QJsonValue(u"IMAP.AccessAsUser.All"_qs) << true;
    QTest::newRow("microsoft sign-in scopes only") << int(OAuthProvider::microsoft)
                                                   << QJsonValue(u"openid email profile offline_access"_qs) << false;
    // The same scope name under any other host doesn't count.
    QTest::newRow("microsoft other resource") << int(OAuthProvider::microsoft)
                                              << QJsonValue(u"https://evil.example/IMAP.AccessAsUser.All"_qs) << false;
}

void tst_OAuthBasics::checkGranted()
{
    QFETCH(int, provider);
    QFETCH(QJsonValue, scope);
    QFETCH(bool, passes);
    QJsonObject answer;
    // An Undefined row means the answer has no scope key at all, rather than a null value.
    if (!scope.isUndefined())
        answer.insert(u"scope"_qs, scope);
    try {
        OAuthFlow::checkGranted(answer, OAuthProvider(provider));
        QVERIFY(passes);
    } catch (const OAuthError &error) {
        QVERIFY(!passes);
        QCOMPARE(error.kind, OAuthError::Kind::missingPermission);
        // Each provider has its own hint text in the missingPermission message.
        if (OAuthProvider(provider) == OAuthProvider::google)
            QVERIFY(error.errorDescription().contains(u"tick \"Read, compose, send and permanently delete all your email from Gmail\""_qs));
        else
            QVERIFY(error.errorDescription().startsWith(u"Microsoft didn't give Wrenfield access to your mailbox over IMAP."_qs));
    }
}

void tst_OAuthBasics::explain_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    // Known codes map to fixed sentences that repeat the code in brackets.
    QTest::newRow("google invalid_client") << u"invalid_client"_qs << u""_qs << u"Google"_qs
                                           << u"Google doesn't recognise this app's sign-in registration (invalid_client). The client ID or secret built into the app is wrong."_qs;
    // For Google an unknown code shows the whole description, line breaks included. With no
    // description it shows the code.
    QTest::newRow("google other, whole description") << u"weird"_qs << u"line one\r\nline two"_qs << u"Google"_qs
                                                     << u"Google: line one\r\nline two"_qs;
    QTest::newRow("google other, no description") << u"weird"_qs << u""_qs << u"Google"_qs << u"Google: weird"_qs;
    // AADSTS7000218 begins with AADSTS70002, so the confidential-client check has to come before
    // the device-code one, or this row would get the device-code text.
    QTest::newRow("confidential beats device code") << u"invalid_client"_qs << u"AADSTS7000218: secret missing"_qs
                                                    << u"Microsoft"_qs
                                                    << u"The app is set up as a confidential client. Under Authentication, turn on \"Allow public client flows\" and use the \"Mobile and desktop applications\" platform."_qs;
    QTest::newRow("device code needs public flows") << u"invalid_request"_qs << u"AADSTS70002: x"_qs << u"Microsoft"_qs
                                                    << u"Signing in with a code needs \"Allow public client flows\" turned on in the app's registration (Authentication). Sign in in the browser instead, or turn it on."_qs;
    // The description alone picks this text, whatever the code.
    QTest::newRow("AADSTS500200 is the account-kind row") << u"x"_qs << u"AADSTS500200"_qs << u"Microsoft"_qs
                                                           << u"This kind of account can't sign in to the app. In its registration, choose \"Accounts in any organizational directory and personal Microsoft accounts\"."_qs;
    QTest::newRow("redirect mismatch") << u"invalid_request"_qs << u"AADSTS50011"_qs << u"Microsoft"_qs
                                       << u"The app's redirect address doesn't match (AADSTS50011). Under Authentication, add the platform \"Mobile and desktop applications\" with the redirect URI http://localhost."_qs;
    QTest::newRow("admin consent") << u"consent_required"_qs << u"AADSTS65001: ..."_qs << u"Microsoft"_qs
                                   << u"Your organization's admin has to approve Wrenfield before you can sign in. Ask them to grant consent for the app in Microsoft Entra."_qs;
    // The Microsoft fallback keeps only the first line of the description.
    QTest::newRow("first line only") << u"odd"_qs << u"first\r\nsecond"_qs << u"Microsoft"_qs << u"Microsoft: first"_qs;
    // Any title other than Google uses the Microsoft table, whose sentences name Microsoft
    // themselves. The title shows up only in the fallback "Test: odd".
    QTest::newRow("another title uses the Microsoft table") << u"invalid_grant"_qs << u""_qs << u"Test"_qs
                                                            << u"Microsoft asks you to sign in again (invalid_grant)."_qs;
    QTest::newRow("unknown, no description") << u"odd"_qs << u""_qs << u"Test"_qs << u"Test: odd"_qs;
}

void tst_OAuthBasics::explain()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QCOMPARE(OAuthFlow::explain(code, description, title), expected);
}

void tst_OAuthBasics::endsSignIn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("ends");
    // endsSignIn reads the description as well as the code. It is true for invalid_grant,
    // login_required and the MFA and expired-refresh AADSTS codes, and false for a bad client
    // secret or a server error.
    QTest::newRow("invalid_grant") << u"invalid_grant"_qs << u""_qs << true;
    QTest::newRow("MFA") << u"interaction_required"_qs << u"AADSTS50076: MFA"_qs << true;
    QTest::newRow("expired refresh") << u"invalid_request"_qs << u"AADSTS700082: The refresh token has expired"_qs << true;
    QTest::newRow("login_required") << u"login_required"_qs << u""_qs << true;
    QTest::newRow("bad client secret") << u"invalid_client"_qs << u"AADSTS7000218"_qs << false;
    QTest::newRow("server error") << u"server_error"_qs << u""_qs << false;
}

void tst_OAuthBasics::endsSignIn()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(bool, ends);
    QCOMPARE(OAuthError::endsSignIn(code, description), ends);
}

void tst_OAuthBasics::formIsSortedAndStrictlyEncoded()
{
    // The keys are given out of order to show that formBody sorts them.
    const OAuthFlow::Form form{{u"scope"_qs, u"a b+c/d~é"_qs}, {u"client_id"_qs, u"id"_qs}, {u"grant_type"_qs, u"x"_qs}};
    // Everything except unreserved characters is percent-encoded: space %20, + %2B, / %2F and é as
    // UTF-8 %C3%A9, while ~ stays as it is.
    QCOMPARE(OAuthFlow::formBody(form), QByteArray("client_id=id&grant_type=x&scope=a%20b%2Bc%2Fd~%C3%A9"));
    const QNetworkRequest request = OAuthFlow::request(QUrl(u"https://example.com/token"_qs));
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.rawHeader("Accept"), QByteArray("application/json"));
    QVERIFY(request.rawHeader("User-Agent").startsWith("Wrenfield/"));
    // transferTimeout is in milliseconds, so each token request gets 30 seconds.
    QCOMPARE(request.transferTimeout(), 30'000);
}

void tst_OAuthBasics::tokenFromAnswer_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<double>("lifetime");
    QTest::addColumn<QString>("refresh");
    // Without expires_in the lifetime defaults to 3600 seconds, and the previous refresh token is
    // kept.
    QTest::newRow("no expires_in") << QJsonObject{{u"access_token"_qs, u"a"_qs}} << 3600.0 << u"previous"_qs;
    // Text made of digits is parsed. " 5", with its leading space, is not parsed and falls back to
    // 3600.
    QTest::newRow("expires_in as text") << QJsonObject{{u"access_token"_qs, u"a"_qs}, {u"expires_in"_qs, u"3599"_qs}} << 3599.0
                                        << u"previous"_qs;
    QTest::newRow("expires_in text with space") << QJsonObject{{u"access_token"_qs, u"a"_qs}, {u"expires_in"_qs, u" 5"_qs}} << 3600.0
                                                << u"previous"_qs;
    QTest::newRow("new refresh token") << QJsonObject{{u"access_token"_qs, u"a"_qs}, {u"expires_in"_qs, 60}, {u"refresh_token"_qs, u"r2"_qs}}
                                       << 60.0 << u"r2"_qs;
}

void tst_OAuthBasics::tokenFromAnswer()
{
    QFETCH(QJsonObject, answer);
    QFETCH(double, lifetime);
    QFETCH(QString, refresh);
    // expiresAt is now plus the lifetime in seconds, so it must lie between before+lifetime and
    // after+lifetime, with 0.01 s of slack. Example: lifetime 60 and now 1000.0 give about 1060.0.
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const OAuthToken token = OAuthFlow::token(answer, OAuthProvider::google, u"client"_qs, u"previous"_qs);
    const double after = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QVERIFY(token.expiresAt >= before + lifetime - 0.01 && token.expiresAt <= after + lifetime + 0.01);
    QCOMPARE(token.refreshToken, std::optional<QString>(refresh));
    QCOMPARE(token.clientID, u"client"_qs);

    try {
        // An empty access token is rejected with a server error that names the provider.
        OAuthFlow::token(QJsonObject{{u"access_token"_qs, u""_qs}}, OAuthProvider::microsoft, u"c"_qs, std::nullopt);
        QFAIL("an empty access token was taken");
    } catch (const OAuthError &error) {
        QCOMPARE(error, OAuthError::server(u"Microsoft sent no access token."_qs));
    }
}

void tst_OAuthBasics::clientRegistrations()
{
    auto memory = freshMemory();
    // With no file and an empty keychain, neither provider has a client.
    QCOMPARE(run(OAuthApps::client(OAuthProvider::microsoft, false)), std::optional<OAuthClient>());
    QCOMPARE(run(OAuthApps::client(OAuthProvider::google, false)), std::optional<OAuthClient>());

    // The untracked file: trimmed, an empty secret is none.
    {
        // Closing the block ends the QSettings before the lookups, so its destructor has written
        // the file to disk first.
        QSettings file(OAuthApps::configFilePath(), QSettings::IniFormat);
        file.setValue(u"WrenfieldMicrosoftClientID"_qs, u"  ms-invented-id\n"_qs);
        file.setValue(u"WrenfieldGoogleClientID"_qs, u"g-invented-id"_qs);
        // A whitespace-only secret counts as none.
        file.setValue(u"WrenfieldGoogleClientSecret"_qs, u"   "_qs);
    }
    QCOMPARE(run(OAuthApps::client(OAuthProvider::microsoft, false)), std::optional<OAuthClient>(OAuthClient{u"ms-invented-id"_qs, std::nullopt}));
    QCOMPARE(run(OAuthApps::client(OAuthProvider::google, false)), std::optional<OAuthClient>(OAuthClient{u"g-invented-id"_qs, std::nullopt}));

    // Keychain items win, even an empty one.
    memory->items.insert({Keychain::appService(), u"oauthapp:microsoft:id"_qs}, {"", {}});
    memory->items.insert({Keychain::appService(), u"oauthapp:google:secret"_qs}, {"invented-secret", {}});
    QCOMPARE(run(OAuthApps::client(OAuthProvider::microsoft, false)), std::optional<OAuthClient>());
    // Google keeps the file's id and takes the keychain secret, so each field is resolved on its
    // own.
    QCOMPARE(run(OAuthApps::client(OAuthProvider::google, false)),
             std::optional<OAuthClient>(OAuthClient{u"g-invented-id"_qs, u"invented-secret"_qs}));
    // Leaves the temporary directory without the ini file once the checks are done.
    QFile::remove(OAuthApps::configFilePath());
}

void tst_OAuthBasics::errorTexts()
{
    // Each factory produces fixed text. listener appends its detail after a colon, and rejected
    // shows its message unchanged.
    QCOMPARE(OAuthError::notConfigured(OAuthProvider::google).errorDescription(), u"This copy of Wrenfield doesn't include Google sign-in."_qs);
    QCOMPARE(OAuthError::listener(u"boom"_qs).errorDescription(), u"Couldn't wait for the browser's answer: boom"_qs);
    QCOMPARE(OAuthError::cancelled().errorDescription(), u"Sign-in cancelled."_qs);
    QCOMPARE(OAuthError::timedOut().errorDescription(), u"The browser didn't come back in time. Try again."_qs);
    QCOMPARE(OAuthError::rejected(u"c"_qs, u"message"_qs).errorDescription(), u"message"_qs);
    // Errors with the same message but different codes compare unequal.
    QVERIFY(OAuthError::rejected(u"c"_qs, u"m"_qs) != OAuthError::rejected(u"d"_qs, u"m"_qs));
    // what() carries the same text as errorDescription.
    QCOMPARE(QByteArray(OAuthError::cancelled().what()), QByteArray("Sign-in cancelled."));
}

QTEST_GUILESS_MAIN(tst_OAuthBasics)
#include "tst_OAuthBasics.moc"
