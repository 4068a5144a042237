/*
 * Checks the OAuth sign-in pieces and reports each through SelfTest::check. PKCE is checked
 * against the RFC vector, then ID token claims and the Google and Microsoft authorization
 * addresses. The loopback redirect receiver is checked with an in-process HTTP client playing the
 * browser. Error classification, granted scopes and, when asked, the real token endpoints follow.
 * The receiver checks depend on one order: start the receiver and its wait, send the requests,
 * cancel the wait through `failed` on a request error, then `settle`, which awaits the wait so
 * nothing outlives the receiver.
 */
#include "SelfTest.h"

#include "IDToken.h"
#include "LoopbackReceiver.h"
#include "MicrosoftIMAPAccessError.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"
#include "PKCE.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Must equal the email claim in the payload built by idToken.
const QString idTokenAddress = u"noor@example.com"_qs;
// Only shapes the redirect addresses in authorizationAddresses; no listener binds it here.
constexpr quint16 redirectPort = 53682;
// How long the listener and the stand-in browser wait: a bound only a hung listener reaches, since a
// busy machine answers a loopback request late, not differently.
constexpr double waitSeconds = 120;

// The first query item of that exact name; an address without a query has none.
std::optional<QString> queryValue(const QUrl &url, const QString &name)
{
    // Fully decoded values, so a%2Fbcdefg compares as a/bcdefg. With duplicate names, the first
    // one wins.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

struct Fetched {
    int status = 0;
    QByteArray body;
};

// A plain GET to the receiver, as a browser makes it. Throws when no HTTP answer came.
QCoro::Task<Fetched> fetch(QNetworkAccessManager &manager, QUrl url)
{
    QNetworkRequest request(url);
    // The timeout is given in milliseconds: 120 s becomes 120,000.
    request.setTransferTimeout(int(waitSeconds * 1000));
    QNetworkReply *reply = manager.get(request);
    // A reply can already be finished, and awaiting `finished` then would wait for a signal that
    // has already fired.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // deleteLater keeps the reply readable for the lines below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer at all. Error statuses such as 400 or 404 are returned rather
    // than thrown, so the checks can compare them.
    if (status == 0)
        throw std::runtime_error(reply->errorString().toStdString());
    co_return Fetched{status, reply->readAll()};
}

struct Waited {
    std::optional<LoopbackReceiver::QueryItems> items;
    std::exception_ptr error;
};

// The redirect wait, started before the requests so that the receiver must keep what comes first.
QCoro::Task<> waitFor(LoopbackReceiver &receiver, Waited &out)
{
    try {
        // Errors are kept rather than thrown, because this task runs unawaited until `settle`
        // awaits it.
        out.items = co_await receiver.wait(waitSeconds);
    } catch (...) {
        out.error = std::current_exception();
    }
}

bool isCancel(const std::exception_ptr &error)
{
    // Rethrowing is the only way to inspect the stored exception. Only an OAuthError of kind
    // cancelled counts as a cancel.
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError &e) {
        return e.kind == OAuthError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

QNetworkAccessManager &browser()
{
    // One manager for the whole process, made on first use and never deleted.
    static QNetworkAccessManager *manager = [] {
        auto *made = new QNetworkAccessManager;
        // Loopback requests must never go through a configured proxy.
        made->setProxy(QNetworkProxy::NoProxy);
        return made;
    }();
    return *manager;
}

// One receiver with its wait already running, as a browser finds it.
struct Listening {
    LoopbackReceiver receiver;
    quint16 port = 0;
    Waited waited;
    std::optional<QCoro::Task<>> waiting;
    std::exception_ptr failure;

    Listening(const QString &state, const QString &providerTitle) : receiver(state, providerTitle) {}

    QCoro::Task<> start()
    {
        try {
            // When start fails, no wait begins and `waiting` stays empty, so `settle` only keeps
            // this failure.
            port = co_await receiver.start();
        } catch (...) {
            failure = std::current_exception();
            co_return;
        }
        // Starting the wait here, before any request is sent, means the receiver is already
        // waiting when the first one arrives.
        waiting.emplace(waitFor(receiver, waited));
    }

    // Ends the wait early when a request failed, so that nothing outlives the receiver.
    void failed(std::exception_ptr error)
    {
        failure = std::move(error);
        // `failure` is set before the wait is woken, so `settle` keeps the request error rather
        // than the cancel this causes.
        receiver.finish(OAuthError::cancelled());
    }

    QCoro::Task<> settle()
    {
        // Moves the task out so it is awaited exactly once.
        if (waiting)
            co_await std::move(*waiting);
        // A request failure already recorded wins over the wait's own error.
        if (!failure && waited.error)
            failure = waited.error;
    }
};

QCoro::Task<> takesTheCode(const QString &host)
{
    const QString title = u"Loopback listener via "_qs + host;
    Listening listening(u"s1-abcdef"_qs, u"Test"_qs);
    co_await listening.start();
    Fetched icon, redirect;
    if (!listening.failure) {
        const QString base = u"http://%1:%2"_qs.arg(host).arg(listening.port);
        try {
            // The favicon request comes first. The receiver must answer it with 404 and keep
            // waiting, so the redirect after it still delivers the code.
            icon = co_await fetch(browser(), QUrl(base + u"/favicon.ico"_qs));
            // The escaped code must come back decoded as a/bcdefg, and the extra scope item must
            // not disturb it.
            redirect = co_await fetch(browser(), QUrl(base + u"/?code=a%2Fbcdefg&state=s1-abcdef&scope=x"_qs));
        } catch (...) {
            listening.failed(std::current_exception());
        }
    }
    co_await listening.settle();
    if (listening.failure) {
        SelfTest::check(title, false, SelfTest::describe(listening.failure));
        co_return;
    }
    const auto &items = listening.waited.items;
    const bool ok = items && items->value(u"code"_qs) == u"a/bcdefg" && icon.status == 404 && redirect.status == 200
        && QString::fromUtf8(redirect.body).contains(u"You're signed in"_qs);
    // The port is reported as detail whether the check passes or fails.
    SelfTest::check(title + u" takes the code and ignores /favicon.ico"_qs, ok, u"port "_qs + QString::number(listening.port));
}

QCoro::Task<> keepsWaitingAfterWrongState()
{
    Listening listening(u"stat2"_qs, u"Test"_qs);
    co_await listening.start();
    Fetched wrong, right;
    if (!listening.failure) {
        const QString base = u"http://127.0.0.1:%1"_qs.arg(listening.port);
        try {
            // A wrong state must get 400 without ending the wait. The matching request after it
            // must then get 200 and deliver its own code.
            wrong = co_await fetch(browser(), QUrl(base + u"/?code=wrong&state=other"_qs));
            right = co_await fetch(browser(), QUrl(base + u"/?code=right&state=stat2"_qs));
        } catch (...) {
            listening.failed(std::current_exception());
        }
    }
    co_await listening.settle();
    if (listening.failure) {
        SelfTest::check(u"Loopback listener turns away a wrong state"_qs, false, SelfTest::describe(listening.failure));
        co_return;
    }
    const auto &items = listening.waited.items;
    SelfTest::check(u"Loopback listener turns away a wrong state and keeps waiting for the real answer"_qs,
                    wrong.status == 400 && right.status == 200 && items && items->value(u"code"_qs) == u"right");
}

QCoro::Task<> cancelIsCancel()
{
    const QString title = u"Cancelling in the browser is a cancel"_qs;
    Listening listening(u"s"_qs, u"Google"_qs);
    co_await listening.start();
    if (listening.failure) {
        SelfTest::check(title, false, SelfTest::describe(listening.failure));
        co_return;
    }
    try {
        // A browser cancel arrives as error=access_denied with the right state. The receiver must
        // end the wait with that error.
        co_await fetch(browser(), QUrl(u"http://127.0.0.1:%1/?error=access_denied&state=s"_qs.arg(listening.port)));
    } catch (...) {
        // The page the browser gets does not matter here, only how the wait ends.
    }
    co_await listening.settle();
    // A wait that ended without an error means the cancel went unreported, so the check fails.
    if (!listening.failure) {
        SelfTest::check(title, false);
        co_return;
    }
    // Passes only when the error is an OAuthError of kind cancelled.
    SelfTest::check(title, isCancel(listening.failure), SelfTest::describe(listening.failure));
}

bool throwsMissingPermission(const QJsonObject &answer, OAuthProvider provider)
{
    try {
        OAuthFlow::checkGranted(answer, provider);
        // A grant that is accepted here means the missing scope went unnoticed.
        return false;
    } catch (const OAuthError &error) {
        return error.kind == OAuthError::Kind::missingPermission;
    } catch (...) {
        return false;
    }
}

bool passesGrant(const QJsonObject &answer, OAuthProvider provider)
{
    try {
        OAuthFlow::checkGranted(answer, provider);
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<> rejectsSyntheticRequest(OAuthProvider provider, OAuthFlow::Form form, QStringList accepted)
{
    // Any provider other than Google is named Microsoft.
    const QString name = provider == OAuthProvider::google ? u"Google"_qs : u"Microsoft"_qs;
    const QString title = name + u" token endpoint rejects a synthetic request"_qs;
    try {
        // Passes only when the endpoint rejects with one of the accepted codes. An acceptance
        // fails the check. Any other OAuthError kind or exception fails under the plain endpoint
        // title.
        co_await OAuthFlow::post(tokenURL(provider), form, provider);
        SelfTest::check(title, false, u"it accepted"_qs);
    } catch (const OAuthError &error) {
        if (error.kind == OAuthError::Kind::rejected)
            SelfTest::check(title, accepted.contains(error.code), error.code);
        else
            SelfTest::check(name + u" token endpoint"_qs, false, error.errorDescription());
    } catch (...) {
        SelfTest::check(name + u" token endpoint"_qs, false, SelfTest::describe(std::current_exception()));
    }
}

} // namespace

namespace SelfTest {

PKCEResult pkce()
{
    // RFC 7636 Appendix B.
    const QString challenge = PKCE::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_qs);
    // The RFC's verifier must map to its published challenge.
    check(u"PKCE S256 challenge matches RFC 7636"_qs, challenge == u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", challenge);
    const QString verifier = PKCE::verifier();
    // 43 characters from A–Z, a–z, 0–9, '-' and '_'.
    const bool urlSafe = std::all_of(verifier.cbegin(), verifier.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    });
    check(u"PKCE verifier is 43 url-safe characters"_qs, verifier.size() == 43 && urlSafe, verifier);
    return {challenge, verifier};
}

void idToken()
{
    const QByteArray payload = R"({"email":"noor@example.com","name":"Noor Bellamy","preferred_username":"noor@example.com"})";
    // header.payload.signature, with the first two parts base64url-encoded without padding and the
    // last arbitrary text.
    const QString token = base64url(R"({"alg":"none"})") + u'.' + base64url(payload) + u".sig"_qs;
    const std::optional<QJsonObject> claims = IDToken::claims(token);
    const bool ok = claims && claims->value(u"email"_qs).isString() && claims->value(u"email"_qs).toString() == idTokenAddress
        && claims->value(u"name"_qs).isString() && claims->value(u"name"_qs).toString() == u"Noor Bellamy";
    check(u"ID token gives the address and name"_qs, ok);
}

void authorizationAddresses(const QString &challenge)
{
    const QString hint = u"ab+cd@gmail.com"_qs;
    const QUrl google = OAuthFlow::authorizationURL(OAuthProvider::google, {u"12-a.apps.googleusercontent.com"_qs, {}},
                                                    redirectURI(OAuthProvider::google, redirectPort), u"st"_qs, challenge, hint);
    const bool googleOk = queryValue(google, u"redirect_uri"_qs) == u"http://127.0.0.1:53682/"_qs
        && queryValue(google, u"code_challenge_method"_qs) == u"S256"_qs && queryValue(google, u"access_type"_qs) == u"offline"_qs
        && queryValue(google, u"scope"_qs).value_or(QString()).contains(OAuthScopes::googleMail)
        && queryValue(google, u"login_hint"_qs) == hint;
    check(u"Google URL: loopback redirect, PKCE, offline, mail scope"_qs, googleOk,
          google.toString(QUrl::FullyEncoded).left(160) + u'…');

    // No login hint here, so only the redirect and the scopes are checked.
    const QUrl microsoft = OAuthFlow::authorizationURL(OAuthProvider::microsoft, {u"00000000-0000-0000-0000-000000000000"_qs, {}},
                                                       redirectURI(OAuthProvider::microsoft, redirectPort), u"st"_qs, challenge,
                                                       std::nullopt);
    const QString scope = queryValue(microsoft, u"scope"_qs).value_or(QString());
    const bool microsoftOk = queryValue(microsoft, u"redirect_uri"_qs) == u"http://localhost:53682"_qs
        && scope.contains(u"IMAP.AccessAsUser.All"_qs) && scope.contains(u"SMTP.Send"_qs) && scope.contains(u"offline_access"_qs);
    check(u"Microsoft URL: localhost redirect, IMAP + SMTP + offline_access"_qs, microsoftOk);
}

QCoro::Task<> loopbackReceiver()
{
    co_await takesTheCode(u"127.0.0.1"_qs);
    co_await takesTheCode(u"localhost"_qs);
    co_await keepsWaitingAfterWrongState();
    co_await cancelIsCancel();
}

void microsoftMailboxErrors()
{
    const QString host = MicrosoftIMAPAccessError::imapHost();
    // The same Outlook message must give a recovery error, and the recovery steps must differ
    // between personal and work accounts.
    const bool outlook = MicrosoftIMAPAccessError::make(u"User is authenticated but not connected."_qs, host, false).has_value()
        && MicrosoftIMAPAccessError::recoverySteps(ProviderKind::outlook).contains(u"Forwarding and IMAP"_qs)
        && MicrosoftIMAPAccessError::recoverySteps(ProviderKind::microsoft365).contains(u"administrator"_qs);
    check(u"Outlook’s mailbox error offers the personal IMAP setting and work-account admin guidance"_qs, outlook);

    // Two more messages must give recovery errors. An invalid token, or the Outlook message on
    // another host, must give none.
    const bool related = MicrosoftIMAPAccessError::make(u"Server Unavailable. 15"_qs, host, false).has_value()
        && MicrosoftIMAPAccessError::make(u"IMAP is disabled"_qs, host, false).has_value()
        && !MicrosoftIMAPAccessError::make(u"Invalid access token"_qs, host, false).has_value()
        && !MicrosoftIMAPAccessError::make(u"User is authenticated but not connected."_qs, u"imap.gmail.com"_qs, false).has_value();
    check(u"Related Microsoft mailbox errors use recovery, while invalid tokens and other hosts keep normal handling"_qs, related);
}

QCoro::Task<> checkTokenEndpoints(QString verifier)
{
    // Unusable on purpose: a dummy client, code and secret, and a redirect nothing listens on.
    OAuthFlow::Form google;
    google.insert(u"client_id"_qs, u"1234-abc.apps.googleusercontent.com"_qs);
    google.insert(u"client_secret"_qs, u"abcd"_qs);
    google.insert(u"grant_type"_qs, u"authorization_code"_qs);
    google.insert(u"code"_qs, u"abcd"_qs);
    google.insert(u"redirect_uri"_qs, u"http://127.0.0.1:1/"_qs);
    google.insert(u"code_verifier"_qs, verifier);
    const QStringList googleRefusals{u"invalid_client"_qs, u"unauthorized_client"_qs};
    co_await rejectsSyntheticRequest(OAuthProvider::google, google, googleRefusals);

    OAuthFlow::Form microsoft;
    // A fresh random client id every run.
    microsoft.insert(u"client_id"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces));
    microsoft.insert(u"grant_type"_qs, u"refresh_token"_qs);
    microsoft.insert(u"refresh_token"_qs, u"abcd"_qs);
    // The provider's scopes joined with spaces.
    microsoft.insert(u"scope"_qs, scopes(OAuthProvider::microsoft).join(u' '));
    // The dummy refresh token may be judged before the client.
    const QStringList microsoftRefusals{u"invalid_client"_qs, u"unauthorized_client"_qs, u"invalid_grant"_qs};
    co_await rejectsSyntheticRequest(OAuthProvider::microsoft, microsoft, microsoftRefusals);
}

void tokenErrors()
{
    // Three code and description pairs must end the sign-in, including an invalid_request whose
    // description reports an expired refresh token. invalid_client must not.
    const bool ok = OAuthError::endsSignIn(u"invalid_grant"_qs, QString())
        && OAuthError::endsSignIn(u"interaction_required"_qs, u"AADSTS50076: MFA"_qs)
        && OAuthError::endsSignIn(u"invalid_request"_qs, u"AADSTS700082: The refresh token has expired"_qs)
        && !OAuthError::endsSignIn(u"invalid_client"_qs, u"AADSTS7000218"_qs);
    check(u"invalid_grant / consent / MFA end the sign-in; a bad client doesn't"_qs, ok);
}

void grantedScopes()
{
    // Each call is made whatever the one before did.
    const bool unticked = throwsMissingPermission({{u"scope"_qs, u"openid https://www.googleapis.com/auth/userinfo.email"_qs}},
                                                  OAuthProvider::google);
    // The mail scope together with openid passes for Google.
    const bool google = passesGrant({{u"scope"_qs, OAuthScopes::googleMail + u" openid"_qs}}, OAuthProvider::google);
    // The IMAP and SMTP scopes together pass for Microsoft.
    const bool microsoft = passesGrant({{u"scope"_qs, OAuthScopes::outlookIMAP + u' ' + OAuthScopes::outlookSMTP}},
                                       OAuthProvider::microsoft);
    check(u"Granted scopes: Gmail unticked is caught, full grants pass"_qs, unticked && google && microsoft);
}

} // namespace SelfTest
