#pragma once

#include "OAuthProvider.h"

#include <QStringList>
#include <QUrl>

#include <optional>

// What is fixed per identity provider: endpoints, scopes, redirect addresses.
struct OAuthEndpoints {
    QUrl authorize;
    QUrl token;
    std::optional<QUrl> revoke;
    std::optional<QUrl> deviceCode;

    static OAuthEndpoints of(OAuthProvider provider);
    // Tests point a provider at a local authorization server; nothing resets it but another call.
    static void overrideForTesting(OAuthProvider provider, std::optional<OAuthEndpoints> endpoints);
};

QUrl authorizeURL(OAuthProvider provider);
QUrl tokenURL(OAuthProvider provider);
std::optional<QUrl> revokeURL(OAuthProvider provider);
std::optional<QUrl> deviceCodeURL(OAuthProvider provider);

// In the order they are sent, joined with single spaces.
QStringList scopes(OAuthProvider provider);
// The scope that has to come back granted for mail access.
QString mailScope(OAuthProvider provider);
// Google: "http://127.0.0.1:P/" (a "Desktop app" client); Microsoft: "http://localhost:P" (the
// "Mobile and desktop applications" platform).
QString redirectURI(OAuthProvider provider, quint16 port);

namespace OAuthScopes {
inline const QString googleMail = u"https://mail.google.com/"_qs;
inline const QString outlookResource = u"https://outlook.office.com"_qs;
inline const QString office365Resource = u"https://outlook.office365.com"_qs;
inline const QString outlookIMAP = u"https://outlook.office.com/IMAP.AccessAsUser.All"_qs;
inline const QString outlookSMTP = u"https://outlook.office.com/SMTP.Send"_qs;
}
