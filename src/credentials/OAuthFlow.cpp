/*
 * Carries out OAuth for mail accounts over plain HTTP requests. signIn() gets the client
 * registration, starts a LoopbackReceiver, opens the authorization URL with a PKCE challenge,
 * waits for the redirect's code and exchanges it at the token endpoint. finishDeviceCode() polls
 * that same endpoint with what startDeviceCode() obtained. refresh() renews a token with up to
 * three tries, and revoke() hands a token back. Requests go through send(), and post() sorts their
 * answers into OAuthError kinds that refresh() uses to decide on retrying. Two process-wide hooks,
 * the window-raising callback and the sleeper, are set through static setters.
 */
#include "OAuthFlow.h"

#include "BoundedReply.h"
#include "CredentialsLog.h"
#include "IDToken.h"
#include "LaterDeleter.h"
#include "LoopbackReceiver.h"
#include "MailError.h"
#include "OAuthApps.h"
#include "OAuthEndpoints.h"
#include "PKCE.h"
#include "StatelessNetwork.h"
#include "StoppableSleep.h"
#include "Timestamp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <memory>

namespace {

// Empty until setBringToFront(). signIn() calls it only when set, after the code arrives and
// before the token exchange.
std::function<void()> &bringToFront()
{
    static std::function<void()> hook;
    return hook;
}

// Requests that hang longer than this are given up; a refresh makes at most three of them.
constexpr int requestTimeoutMs = 30'000;
// Token and revocation answers are a few kilobytes; a server sending more is not answering.
constexpr qint64 maxAnswerBytes = 1024 * 1024;
// How long the browser may take before the sign-in gives up.
constexpr double browserTimeoutSeconds = 600;
// Waits before the second and third refresh attempt after an overloaded provider.
constexpr std::chrono::milliseconds refreshRetryWaits[] = {std::chrono::seconds(1), std::chrono::seconds(4)};
constexpr double defaultLifetimeSeconds = 3600;
// RFC 8628 3.2 defaults Microsoft falls back to.
constexpr double defaultPollIntervalSeconds = 5;
constexpr double defaultDeviceLifetimeSeconds = 900;
// RFC 8628 3.5: each slow_down adds five seconds for the rest of the polling.
constexpr double slowDownStepSeconds = 5;

// While the sleeper is empty, sleep() uses StoppableSleep.
OAuthFlow::Sleeper &sleeper()
{
    static OAuthFlow::Sleeper chosen;
    return chosen;
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    // Set when no HTTP answer came at all.
    std::optional<QString> failure;
};

// Sends one POST and returns any HTTP answer, even an error status, together with its body, so
// callers can read the provider's "error" member. Only a missing answer fills failure. A stop
// requested beforehand, or during the wait, throws MailError::cancelled instead.
QCoro::Task<HttpAnswer> send(QNetworkRequest request, QByteArray body, std::stop_token stop)
{
    if (stop.stop_requested())
        throw MailError::cancelled();
    QNetworkReply *reply = statelessNetwork().post(request, body);
    const std::unique_ptr<QNetworkReply, LaterDeleter> owner(reply);
    QPointer<QNetworkReply> watched(reply);
    // A stop may come from another thread, so the abort is queued to the reply's thread, and the
    // guarded pointer skips it if the reply is gone.
    std::stop_callback onStop(stop, [watched] {
        QMetaObject::invokeMethod(
            watched.data(), [watched] {
                if (watched)
                    watched->abort();
            },
            Qt::QueuedConnection);
    });
    const BoundedReply bound(reply, maxAnswerBytes, requestTimeoutMs);
    // A reply that has already finished raises no further signal, so the wait is skipped.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // Checked after finishing so that an abort caused by a stop counts as a cancellation, not a
    // network failure.
    if (stop.stop_requested())
        throw MailError::cancelled();

    HttpAnswer answer;
    if (bound.exceeded()) {
        answer.failure = bound.tooLarge() ? u"The answer was too large."_qs : u"The request timed out."_qs;
        co_return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Only a failure with no status at all counts as no answer; a 400 with an error body is an
    // answer. The transfer timeout set in request() ends a reply with OperationCanceledError,
    // hence the time-out wording.
    if (answer.status == 0 && reply->error() != QNetworkReply::NoError) {
        answer.failure = reply->error() == QNetworkReply::OperationCanceledError ? u"The request timed out."_qs
                                                                                  : reply->errorString();
    }
    co_return answer;
}

QJsonObject jsonObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // An unparsable body, or one that is not an object, becomes an empty object, so textMember()
    // finds no members in it.
    return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    // A member that is a number or null counts as missing.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString joinedScopes(OAuthProvider provider)
{
    return scopes(provider).join(u' ');
}

QString encodeComponent(const QString &text)
{
    // Everything but unreserved characters is escaped, so "a+b@c" becomes "a%2Bb%40c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// "expires_in" as a number of seconds, or text that is wholly a decimal number.
double lifetime(const QJsonValue &value)
{
    // JSON numbers are used as sent, as long as they are finite.
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (value.isString()) {
        // The pattern must match the whole text. "3599" gives 3599 and "1.5e3" gives 1500, while "
        // 3599" or "1h" fall back to one hour.
        static const QRegularExpression decimal(u"^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_qs);
        const QString text = value.toString();
        if (decimal.match(text).hasMatch()) {
            const double seconds = text.toDouble();
            if (std::isfinite(seconds))
                return seconds;
        }
    }
    // Missing or unusable values count as one hour.
    return defaultLifetimeSeconds;
}

void openInBrowser(const QUrl &url)
{
    // The browser is opened from the event loop through the application object, so the caller
    // carries on at once. A failure is only logged, and the sign-in then waits until its time-out.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [url] {
            if (!QDesktopServices::openUrl(url))
                qCWarning(lcCredentials) << "Couldn't open the sign-in page in a browser";
        },
        Qt::QueuedConnection);
}

}

// ---------------------------------------------------------------- the HTTP client

QByteArray OAuthFlow::userAgent()
{
    // Produces "name/version (platform)", using "1.0" when the application sets no version.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"1.0"_qs;
#if defined(Q_OS_MACOS)
    const QString platform = u"Macintosh"_qs;
#elif defined(Q_OS_WIN)
    const QString platform = u"Windows"_qs;
#else
    const QString platform = u"Linux"_qs;
#endif
    return (u"Wrenfield/"_qs + version + u" ("_qs + platform + u')').toUtf8();
}

QNetworkRequest OAuthFlow::request(const QUrl &url)
{
    QNetworkRequest request(url);
    // The transfer is abandoned after 30 seconds; send() reports that as a time-out.
    request.setTransferTimeout(requestTimeoutMs);
    // No cache and no cookie jar, so each request carries only its own form.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", userAgent());
    return request;
}

QByteArray OAuthFlow::formBody(const Form &form)
{
    // QMap iterates in ascending key order. Only unreserved characters stay literal (RFC 3986 2.3).
    QByteArray body;
    for (auto it = form.constBegin(); it != form.constEnd(); ++it) {
        if (!body.isEmpty())
            body += '&';
        // Keys go out unescaped; every key used in this file is lowercase ASCII with underscores.
        // For client_id "a b" and grant_type "x", the body is "client_id=a%20b&grant_type=x".
        body += it.key().toUtf8() + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

void OAuthFlow::setSleeperForTesting(Sleeper chosen)
{
    sleeper() = std::move(chosen);
}

QCoro::Task<bool> OAuthFlow::sleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    // Callers treat false as a stop.
    if (sleeper())
        co_return co_await sleeper()(duration, stop);
    co_return co_await StoppableSleep::wait(duration, stop);
}

// Sorts an answer into an outcome. No answer, a temporary error code, status 500 or above, or 429
// gives unreachable, the kind refresh() retries. Any other "error" member gives rejected with a
// reworded message. A 2xx answer without one returns its object, and any other status gives
// server. For example, 400 with {"error":"invalid_grant"} is rejected, 503 with an HTML page is
// unreachable, and 302 is server.
QCoro::Task<QJsonObject> OAuthFlow::post(QUrl url, Form form, OAuthProvider provider, std::stop_token stop)
{
    const QString name = title(provider);
    const HttpAnswer answer = co_await send(request(url), formBody(form), stop);
    if (answer.failure)
        throw OAuthError::unreachable(u"Couldn't reach "_qs + name + u": "_qs + *answer.failure);

    const QJsonObject object = jsonObject(answer.body);
    if (const auto code = textMember(object, u"error"_qs)) {
        if (*code == u"temporarily_unavailable"_qs || *code == u"server_error"_qs || answer.status >= 500) {
            throw OAuthError::unreachable(name + u" is having trouble right now ("_qs + *code
                                          + u"). Wrenfield will try again."_qs);
        }
        throw OAuthError::rejected(*code, explain(*code, textMember(object, u"error_description"_qs).value_or(QString()), name));
    }
    if (answer.status >= 500 || answer.status == 429)
        throw OAuthError::unreachable(name + u" answered "_qs + QString::number(answer.status) + u". Wrenfield will try again."_qs);
    // A 2xx body that is not JSON arrives as an empty object, which token() then refuses for
    // having no access token.
    if (answer.status >= 200 && answer.status <= 299)
        co_return object;
    throw OAuthError::server(name + u" answered "_qs + QString::number(answer.status) + u'.');
}

OAuthToken OAuthFlow::token(const QJsonObject &answer, OAuthProvider provider, const QString &clientID,
                            const std::optional<QString> &previousRefresh)
{
    const std::optional<QString> access = textMember(answer, u"access_token"_qs);
    if (!access || access->isEmpty())
        throw OAuthError::server(title(provider) + u" sent no access token."_qs);

    OAuthToken token;
    token.provider = provider;
    token.clientID = clientID;
    token.accessToken = *access;
    // When the answer leaves out refresh_token, the previous one is kept, so a renewal that
    // returns only an access token still leaves the account renewable.
    token.refreshToken = textMember(answer, u"refresh_token"_qs);
    if (!token.refreshToken)
        token.refreshToken = previousRefresh;
    // The lifetime is added to the current time; a negative value gives an expiry already in the
    // past.
    token.expiresAt = Timestamp::now() + lifetime(answer.value(u"expires_in"_qs));
    if (const auto idToken = textMember(answer, u"id_token"_qs)) {
        // An ID token that yields no claims leaves email, name and the personal-account flag
        // unset; refresh() then copies them from the old token.
        if (const auto claims = IDToken::claims(*idToken)) {
            const IDToken::Identity identity = IDToken::identity(*claims, provider);
            token.email = identity.email;
            token.name = identity.name;
            token.isMicrosoftPersonal = identity.isMicrosoftPersonal;
        }
    }
    return token;
}

// Refuses when there is no refresh token, builds the renewal form, then loops. Microsoft gets the
// scopes again. Google gets the currently configured secret only when that same client issued this
// token.
QCoro::Task<OAuthToken> OAuthFlow::refresh(OAuthToken old, bool allowsKeychainInteraction, std::stop_token stop)
{
    const QString name = title(old.provider);
    if (!old.refreshToken || old.refreshToken->isEmpty())
        throw OAuthError::needsSignIn(name + u" gave no lasting sign-in for this account. Sign in again."_qs);

    Form form;
    form.insert(u"client_id"_qs, old.clientID);
    form.insert(u"grant_type"_qs, u"refresh_token"_qs);
    form.insert(u"refresh_token"_qs, *old.refreshToken);
    if (old.provider == OAuthProvider::microsoft) {
        form.insert(u"scope"_qs, joinedScopes(old.provider));
    } else {
        // A token issued to another client than the one configured now is renewed without a secret.
        const std::optional<OAuthClient> client = co_await OAuthApps::client(OAuthProvider::google, allowsKeychainInteraction);
        if (client && client->id == old.clientID && client->secret)
            form.insert(u"client_secret"_qs, *client->secret);
    }
    const QUrl url = tokenURL(old.provider);

    // For example, if attempt 0 is unreachable it waits 1 s; if attempt 1 is unreachable it waits
    // 4 s; attempt 2 rethrows. At most three requests go out, and other kinds are never retried.
    for (int attempt = 0;; ++attempt) {
        std::optional<OAuthError> failure;
        // Only OAuthError is caught, so a MailError cancellation from send() leaves the loop at
        // once.
        try {
            const QJsonObject answer = co_await post(url, form, old.provider, stop);
            OAuthToken renewed = token(answer, old.provider, old.clientID, old.refreshToken);
            if (!renewed.email)
                renewed.email = old.email;
            if (!renewed.name)
                renewed.name = old.name;
            if (!renewed.isMicrosoftPersonal)
                renewed.isMicrosoftPersonal = old.isMicrosoftPersonal;
            co_return renewed;
        } catch (const OAuthError &error) {
            failure = error;
        }

        if (failure->kind == OAuthError::Kind::unreachable && attempt < 2) {
            qCInfo(lcCredentials) << "Token renewal at" << name << "failed, attempt" << attempt + 1 << "of 3";
            const bool slept = co_await sleep(refreshRetryWaits[attempt], stop);
            // A stop during the wait ends the renewal as a cancellation.
            if (!slept)
                throw MailError::cancelled();
            continue;
        }
        // A refusal whose code or text matches endsSignIn() becomes needsSignIn, naming the
        // account's email when it is known.
        if (failure->kind == OAuthError::Kind::rejected && OAuthError::endsSignIn(failure->code, failure->text)) {
            throw OAuthError::needsSignIn(name + u" asks you to sign in again"_qs
                                          + (old.email ? u" as "_qs + *old.email : QString()) + u'.');
        }
        throw *failure;
    }
}

QCoro::Task<> OAuthFlow::revoke(OAuthToken token)
{
    // When there is no revocation address, as with Microsoft, nothing is sent.
    const std::optional<QUrl> url = revokeURL(token.provider);
    if (!url)
        co_return;
    // The refresh token is preferred, with the access token as the fallback.
    const QString value = token.refreshToken && !token.refreshToken->isEmpty() ? *token.refreshToken : token.accessToken;
    Form form;
    form.insert(u"token"_qs, value);
    const QByteArray body = formBody(form);
    const QNetworkRequest revocation = request(*url);
    try {
        // With an empty stop token, this request runs to its answer or its time-out.
        co_await send(revocation, body, std::stop_token());
    } catch (...) {
        // Revocation is a courtesy to the provider; the account goes either way.
    }
}

// Turns a provider error into a sentence for the user. Google is chosen only by the exact title
// "Google", and its known codes get fixed sentences. Every other title takes the Microsoft path,
// which searches the description for the listed numbers in the order written, the first match
// winning. It then checks the codes invalid_grant and access_denied, and otherwise falls back to
// the title with the code, or with the description's first line when there is one.
QString OAuthFlow::explain(const QString &code, const QString &description, const QString &providerTitle)
{
    if (providerTitle == u"Google"_qs) {
        if (code == u"invalid_client"_qs)
            return u"Google doesn't recognise this app's sign-in registration ("_qs + code
                 + u"). The client ID or secret built into the app is wrong."_qs;
        if (code == u"unauthorized_client"_qs)
            return u"This Google client can't be used here. Create a \"Desktop app\" client in Google Cloud. ("_qs + code + u')';
        if (code == u"invalid_grant"_qs)
            return u"Google refused the sign-in code or it expired (invalid_grant). Try again."_qs;
        if (code == u"access_denied"_qs)
            return u"Google didn't allow the sign-in. While the app is in Testing, add this Gmail address as a test user in Google Cloud → Audience."_qs;
        if (code == u"org_internal"_qs)
            return u"This Google client only allows accounts of its own organization."_qs;
        if (code == u"admin_policy_enforced"_qs)
            return u"Your Google Workspace admin doesn't allow this app."_qs;
        return u"Google: "_qs + (description.isEmpty() ? code : description);
    }

    const auto holds = [&description](std::initializer_list<const char16_t *> numbers) {
        for (const char16_t *number : numbers) {
            if (description.contains(QStringView(number)))
                return true;
        }
        return false;
    };
    if (holds({u"AADSTS65001", u"AADSTS90094", u"AADSTS90095", u"AADSTS90093"}))
        return u"Your organization's admin has to approve Wrenfield before you can sign in. Ask them to grant consent for the app in Microsoft Entra."_qs;
    if (holds({u"AADSTS700016"}))
        return u"Microsoft can't find this app (AADSTS700016). Check the client ID, and that the app accepts accounts in any organization and personal Microsoft accounts."_qs;
    if (holds({u"AADSTS50011"}))
        return u"The app's redirect address doesn't match (AADSTS50011). Under Authentication, add the platform \"Mobile and desktop applications\" with the redirect URI http://localhost."_qs;
    if (holds({u"AADSTS50020", u"AADSTS50194", u"AADSTS9002331", u"AADSTS500200"}))
        return u"This kind of account can't sign in to the app. In its registration, choose \"Accounts in any organizational directory and personal Microsoft accounts\"."_qs;
    if (holds({u"AADSTS7000218", u"AADSTS700025"}))
        return u"The app is set up as a confidential client. Under Authentication, turn on \"Allow public client flows\" and use the \"Mobile and desktop applications\" platform."_qs;
    if (holds({u"AADSTS70002"}))
        return u"Signing in with a code needs \"Allow public client flows\" turned on in the app's registration (Authentication). Sign in in the browser instead, or turn it on."_qs;
    if (holds({u"AADSTS53003"}))
        return u"Your organization's Conditional Access blocked the sign-in."_qs;
    if (code == u"invalid_grant"_qs)
        return u"Microsoft asks you to sign in again (invalid_grant)."_qs;
    if (code == u"access_denied"_qs)
        return u"Microsoft didn't allow the sign-in."_qs;
    if (description.isEmpty())
        return providerTitle + u": "_qs + code;
    const qsizetype lineEnd = description.indexOf(u"\r\n"_qs);
    // Only the text before the first CRLF is shown.
    return providerTitle + u": "_qs + (lineEnd < 0 ? description : description.left(lineEnd));
}

// ---------------------------------------------------------------- browser sign-in

QUrl OAuthFlow::authorizationURL(OAuthProvider provider, const OAuthClient &client, const QString &redirect,
                                 const QString &state, const QString &challenge, const std::optional<QString> &loginHint)
{
    // The order of this list is the order in the URL. The state ties the redirect to this sign-in,
    // and the challenge ties the code to the verifier sent at the exchange.
    QList<std::pair<QString, QString>> items{
        {u"client_id"_qs, client.id},
        {u"response_type"_qs, u"code"_qs},
        {u"redirect_uri"_qs, redirect},
        {u"scope"_qs, joinedScopes(provider)},
        {u"state"_qs, state},
        {u"code_challenge"_qs, challenge},
        {u"code_challenge_method"_qs, u"S256"_qs},
    };
    if (provider == OAuthProvider::microsoft) {
        // response_mode=query makes Microsoft put the code in the query string, where
        // LoopbackRequest reads it.
        items.append({u"response_mode"_qs, u"query"_qs});
        items.append({u"prompt"_qs, u"select_account"_qs});
    } else {
        // access_type=offline asks Google for a refresh token, and prompt=consent shows the
        // consent page on each sign-in.
        items.append({u"access_type"_qs, u"offline"_qs});
        items.append({u"prompt"_qs, u"consent"_qs});
    }
    if (loginHint && !loginHint->isEmpty())
        items.append({u"login_hint"_qs, *loginHint});

    // Every value fully percent-encoded: a "+" in a hint must not arrive as a space.
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name + u'=' + encodeComponent(value));
    QUrl url = authorizeURL(provider);
    // The query is already fully encoded, so strict mode keeps its escapes as they are.
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    return url;
}

void OAuthFlow::checkGranted(const QJsonObject &answer, OAuthProvider provider)
{
    const std::optional<QString> scope = textMember(answer, u"scope"_qs);
    if (!scope || scope->isEmpty())
        return;
    static const QRegularExpression whiteSpace(u"\\s+"_qs);
    const QStringList granted = scope->toLower().split(whiteSpace, Qt::SkipEmptyParts);
    QStringList accepted{mailScope(provider).toLower()};
    if (provider == OAuthProvider::microsoft) {
        accepted.append((OAuthScopes::outlookResource + u"/IMAP.AccessAsUser.All"_qs).toLower());
        accepted.append((OAuthScopes::office365Resource + u"/IMAP.AccessAsUser.All"_qs).toLower());
    }
    for (const QString &piece : granted) {
        if (accepted.contains(piece))
            return;
    }
    if (provider == OAuthProvider::microsoft) {
        throw OAuthError::missingPermission(
            u"Microsoft didn't give Wrenfield access to your mailbox over IMAP. Your organization may need an admin to approve IMAP.AccessAsUser.All and SMTP.Send for the app."_qs);
    }
    throw OAuthError::missingPermission(
        u"Google didn't give Wrenfield access to your mail. Sign in again and tick \"Read, compose, send and permanently delete all your email from Gmail\" on Google's page."_qs);
}

void OAuthFlow::setBringToFront(std::function<void()> hook)
{
    bringToFront() = std::move(hook);
}

// The client lookup is allowed to prompt at the keychain.
QCoro::Task<OAuthToken> OAuthFlow::signIn(OAuthProvider provider, std::optional<QString> loginHint, OpenURL openURL,
                                          std::stop_token stop)
{
    const std::optional<OAuthClient> client = co_await OAuthApps::client(provider, true);
    if (!client)
        throw OAuthError::notConfigured(provider);

    // The state and the verifier come from separate calls, so the state that appears in the
    // browser is a separate value from the verifier.
    const QString state = PKCE::verifier();
    const QString verifier = PKCE::verifier();
    LoopbackReceiver receiver(state, title(provider));
    // Every way out ends the receiver, so the loopback port closes.
    struct EndReceiver {
        LoopbackReceiver &receiver;
        // The guard is declared after the receiver, so it is destroyed first. finish() does
        // nothing when an outcome already exists.
        ~EndReceiver() { receiver.finish(OAuthError::cancelled()); }
    } endReceiver{receiver};

    // Throws OAuthError::listener when no loopback port can be had.
    const quint16 port = co_await receiver.start();
    if (stop.stop_requested())
        throw MailError::cancelled();

    const QString redirect = redirectURI(provider, port);
    // The redirect carries the port just bound, so the browser returns to this receiver. A
    // caller-given opener then replaces the browser launch.
    const QUrl url = authorizationURL(provider, *client, redirect, state, PKCE::challenge(verifier), loginHint);
    (openURL ? openURL : openInBrowser)(url);

    // Waits up to ten minutes; an error outcome, a time-out or a stop throws from here.
    const LoopbackReceiver::QueryItems items = co_await receiver.wait(browserTimeoutSeconds, stop);
    const QString code = items.value(u"code"_qs);
    // A redirect with an empty code gets past the receiver but fails here.
    if (code.isEmpty())
        throw OAuthError::server(title(provider) + u" sent no sign-in code."_qs);
    if (bringToFront())
        bringToFront()();

    Form form;
    form.insert(u"client_id"_qs, client->id);
    form.insert(u"grant_type"_qs, u"authorization_code"_qs);
    form.insert(u"code"_qs, code);
    // The same redirect string as in the authorization URL.
    form.insert(u"redirect_uri"_qs, redirect);
    // The verifier matches the challenge sent in the authorization URL.
    form.insert(u"code_verifier"_qs, verifier);
    if (client->secret)
        form.insert(u"client_secret"_qs, *client->secret);
    if (provider == OAuthProvider::microsoft)
        form.insert(u"scope"_qs, joinedScopes(provider));

    const QJsonObject answer = co_await post(tokenURL(provider), form, provider, stop);
    checkGranted(answer, provider);
    // A fresh sign-in has no previous refresh token to fall back on.
    co_return token(answer, provider, client->id, std::nullopt);
}

// ---------------------------------------------------------------- device code

QCoro::Task<OAuthFlow::DeviceCode> OAuthFlow::startDeviceCode()
{
    // Device-code sign-in is offered for Microsoft only.
    const OAuthProvider provider = OAuthProvider::microsoft;
    const std::optional<OAuthClient> client = co_await OAuthApps::client(provider, true);
    if (!client)
        throw OAuthError::notConfigured(provider);
    const std::optional<QUrl> url = deviceCodeURL(provider);
    if (!url)
        throw OAuthError::notConfigured(provider);

    Form form;
    form.insert(u"client_id"_qs, client->id);
    form.insert(u"scope"_qs, joinedScopes(provider));
    // No stop token is given, so this request cannot be cancelled.
    const QJsonObject answer = co_await post(*url, form, provider);
    const auto deviceCode = textMember(answer, u"device_code"_qs);
    const auto userCode = textMember(answer, u"user_code"_qs);
    const auto verification = textMember(answer, u"verification_uri"_qs);
    const QUrl verificationURL(verification.value_or(QString()), QUrl::StrictMode);
    // All three members must be strings, and the verification address must parse strictly and have
    // a scheme.
    if (!deviceCode || !userCode || !verification || !verificationURL.isValid() || verificationURL.scheme().isEmpty())
        throw OAuthError::server(u"Microsoft didn't give a sign-in code."_qs);

    DeviceCode code;
    code.userCode = *userCode;
    code.verificationURL = verificationURL;
    code.deviceCode = *deviceCode;
    // Numbers only: a number sent as text counts as missing.
    const QJsonValue interval = answer.value(u"interval"_qs);
    code.interval = interval.isDouble() && std::isfinite(interval.toDouble()) && interval.toDouble() >= 0
        ? interval.toDouble()
        : defaultPollIntervalSeconds;
    const QJsonValue expiresIn = answer.value(u"expires_in"_qs);
    // A missing expires_in, or one that is not a number, gives 900 seconds from now.
    code.expiresAt = Timestamp::now()
        + (expiresIn.isDouble() && std::isfinite(expiresIn.toDouble()) ? expiresIn.toDouble() : defaultDeviceLifetimeSeconds);
    co_return code;
}

// Polls until the user finishes, the code expires or a stop comes.
QCoro::Task<OAuthToken> OAuthFlow::finishDeviceCode(DeviceCode code, std::stop_token stop)
{
    const OAuthProvider provider = OAuthProvider::microsoft;
    const std::optional<OAuthClient> client = co_await OAuthApps::client(provider, true);
    if (!client)
        throw OAuthError::notConfigured(provider);

    Form form;
    form.insert(u"client_id"_qs, client->id);
    form.insert(u"device_code"_qs, code.deviceCode);
    form.insert(u"grant_type"_qs, u"urn:ietf:params:oauth:grant-type:device_code"_qs);
    double interval = code.interval;
    bool waitOnly = false;
    // Each round sleeps before it polls, so even the first poll waits a full interval.
    for (;;) {
        // This check is skipped once after slow_down, whose handler has just checked expiry.
        if (!waitOnly && Timestamp::now() >= code.expiresAt)
            throw OAuthError::timedOut();
        waitOnly = false;
        // An interval of 5 sleeps 5000 ms, and 0.5 sleeps 500 ms.
        const bool slept = co_await sleep(std::chrono::milliseconds(qint64(std::llround(interval * 1000))), stop);
        if (!slept)
            throw MailError::cancelled();

        // The status is not examined: the polling protocol lives in the "error" member.
        const HttpAnswer answer = co_await send(request(tokenURL(provider)), formBody(form), stop);
        // A lost request is simply repeated after the next interval, until the code expires.
        if (answer.failure)
            continue;
        const QJsonObject object = jsonObject(answer.body);
        if (const auto error = textMember(object, u"error"_qs)) {
            if (*error == u"authorization_pending"_qs)
                continue;
            if (*error == u"slow_down"_qs) {
                if (Timestamp::now() >= code.expiresAt)
                    throw OAuthError::timedOut();
                // Starting from an interval of 5, one slow_down makes it 10 and a second makes it
                // 15 for all later rounds.
                interval += slowDownStepSeconds;
                waitOnly = true;
                continue;
            }
            if (*error == u"authorization_declined"_qs)
                throw OAuthError::cancelled();
            if (*error == u"expired_token"_qs)
                throw OAuthError::timedOut();
            // Any other error becomes a server error, worded by explain() for Microsoft.
            throw OAuthError::server(explain(*error, textMember(object, u"error_description"_qs).value_or(QString()),
                                             u"Microsoft"_qs));
        }
        // The granted scopes are checked before the token is built.
        checkGranted(object, provider);
        co_return token(object, provider, client->id, std::nullopt);
    }
}
