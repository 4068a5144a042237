#pragma once

#include "OAuthProvider.h"
#include "ProviderKind.h"

#include <optional>

// The OAuth provider an account of this kind signs in with; none for kinds without OAuth.
std::optional<OAuthProvider> oauthProviderOf(ProviderKind kind);
