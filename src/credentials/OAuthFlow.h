#pragma once

#include "OAuthClient.h"
#include "OAuthError.h"
#include "OAuthProvider.h"
#include "OAuthToken.h"

#include <QJsonObject>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// OAuth 2.0 for native apps against Google and Microsoft: the browser sign-in with PKCE and a loopback
// redirect, the device-code sign-in (Microsoft), the token endpoint (code exchange, refresh,
// revocation) and the error vocabulary. Stateless apart from the one HTTP client; tokens are returned,
// never stored here. A fired `stop` ends an operation with MailError::cancelled() (OAuthError::cancelled
// while waiting for the browser).
namespace OAuthFlow {

using Form = QMap<QString, QString>;
using OpenURL = std::function<void(const QUrl &)>;

// ---- Browser sign-in
QUrl authorizationURL(OAuthProvider provider, const OAuthClient &client, const QString &redirect, const QString &state,
                      const QString &challenge, const std::optional<QString> &loginHint);
// What brings the application to the front once the browser's redirect brought a code (the user is
// still in the browser); the shell installs it, and without it nothing happens.
void setBringToFront(std::function<void()> bringToFront);
// `openURL` shows the address to the user; nothing given means the desktop's default browser.
QCoro::Task<OAuthToken> signIn(OAuthProvider provider, std::optional<QString> loginHint, OpenURL openURL = {},
                               std::stop_token stop = {});
// OAuthError::missingPermission when the answer's "scope" lacks the provider's mail scope.
void checkGranted(const QJsonObject &answer, OAuthProvider provider);

// ---- Token endpoint
QNetworkRequest request(const QUrl &url);
QByteArray formBody(const Form &form);
QCoro::Task<QJsonObject> post(QUrl url, Form form, OAuthProvider provider, std::stop_token stop = {});
OAuthToken token(const QJsonObject &answer, OAuthProvider provider, const QString &clientID,
                 const std::optional<QString> &previousRefresh);
QCoro::Task<OAuthToken> refresh(OAuthToken token, bool allowsKeychainInteraction, std::stop_token stop = {});
QCoro::Task<> revoke(OAuthToken token);
QString explain(const QString &code, const QString &description, const QString &providerTitle);

// ---- Device-code sign-in (Microsoft only)
struct DeviceCode {
    QString userCode;
    QUrl verificationURL;
    QString deviceCode;
    double interval = 5;      // seconds
    double expiresAt = 0;     // seconds since 1970
};
QCoro::Task<DeviceCode> startDeviceCode();
QCoro::Task<OAuthToken> finishDeviceCode(DeviceCode code, std::stop_token stop = {});

QByteArray userAgent();

// Tests only: what the flows wait between attempts and polls (default: a precise timer that a fired
// stop token ends early; gives false when stopped).
using Sleeper = std::function<QCoro::Task<bool>(std::chrono::milliseconds, std::stop_token)>;
void setSleeperForTesting(Sleeper sleeper);
QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop);
}
