/*
 * Maps an account kind to the OAuth provider it signs in with; outlook and microsoft365 share the
 * microsoft provider.
 */
#include "OAuthProviderOfKind.h"

std::optional<OAuthProvider> oauthProviderOf(ProviderKind kind)
{
    switch (kind) {
    case ProviderKind::gmail:
        return OAuthProvider::google;
    case ProviderKind::outlook:
    case ProviderKind::microsoft365:
        return OAuthProvider::microsoft;
    // Every other kind, including plain imap, has no OAuth sign-in.
    default:
        return std::nullopt;
    }
}
