/*
 * Provider endpoints come first from a process-wide override table filled by overrideForTesting(),
 * and otherwise from fixed Google and Microsoft addresses. The free functions read single fields
 * of of(), while scopes(), mailScope() and redirectURI() hold the other per-provider constants.
 */
#include "OAuthEndpoints.h"

#include <QHash>

namespace {

QHash<OAuthProvider, OAuthEndpoints> &overrides()
{
    // Function-local, so the table is created on first use; nothing guards it with a lock.
    static QHash<OAuthProvider, OAuthEndpoints> table;
    return table;
}

}

OAuthEndpoints OAuthEndpoints::of(OAuthProvider provider)
{
    const auto found = overrides().constFind(provider);
    // An override replaces all four addresses at once.
    if (found != overrides().constEnd())
        return *found;
    switch (provider) {
    case OAuthProvider::google:
        return {QUrl(u"https://accounts.google.com/o/oauth2/v2/auth"_qs), QUrl(u"https://oauth2.googleapis.com/token"_qs),
                QUrl(u"https://oauth2.googleapis.com/revoke"_qs), std::nullopt};
    case OAuthProvider::microsoft:
        // Microsoft, and any value not handled above, falls through to the return below.
        break;
    }
    // Microsoft has a device-code endpoint but no revocation address, so OAuthFlow::revoke sends
    // nothing for it.
    return {QUrl(u"https://login.microsoftonline.com/common/oauth2/v2.0/authorize"_qs),
            QUrl(u"https://login.microsoftonline.com/common/oauth2/v2.0/token"_qs), std::nullopt,
            QUrl(u"https://login.microsoftonline.com/common/oauth2/v2.0/devicecode"_qs)};
}

void OAuthEndpoints::overrideForTesting(OAuthProvider provider, std::optional<OAuthEndpoints> endpoints)
{
    if (endpoints)
        overrides().insert(provider, *endpoints);
    else
        overrides().remove(provider);
}

QUrl authorizeURL(OAuthProvider provider)
{
    return OAuthEndpoints::of(provider).authorize;
}

QUrl tokenURL(OAuthProvider provider)
{
    return OAuthEndpoints::of(provider).token;
}

std::optional<QUrl> revokeURL(OAuthProvider provider)
{
    return OAuthEndpoints::of(provider).revoke;
}

std::optional<QUrl> deviceCodeURL(OAuthProvider provider)
{
    return OAuthEndpoints::of(provider).deviceCode;
}

QStringList scopes(OAuthProvider provider)
{
    if (provider == OAuthProvider::microsoft) {
        // offline_access asks Microsoft for a refresh token. Google is asked for one through
        // access_type in the authorization URL instead.
        return {OAuthScopes::outlookIMAP, OAuthScopes::outlookSMTP, u"offline_access"_qs, u"openid"_qs, u"email"_qs,
                u"profile"_qs};
    }
    return {OAuthScopes::googleMail, u"openid"_qs, u"email"_qs, u"profile"_qs};
}

QString mailScope(OAuthProvider provider)
{
    // checkGranted() also accepts the outlook.office.com and outlook.office365.com forms of this
    // Microsoft scope.
    return provider == OAuthProvider::microsoft ? u"IMAP.AccessAsUser.All"_qs : OAuthScopes::googleMail;
}

QString redirectURI(OAuthProvider provider, quint16 port)
{
    if (provider == OAuthProvider::microsoft)
        return u"http://localhost:"_qs + QString::number(port);
    return u"http://127.0.0.1:"_qs + QString::number(port) + u'/';
}
