#pragma once

#include "OAuthClient.h"
#include "OAuthProvider.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The OAuth client registrations are configuration, never part of the source: each value comes from
// the keychain item that overrides it ("oauthapp:google:id", "oauthapp:google:secret",
// "oauthapp:microsoft:id"), else from the untracked configuration file (configFilePath()), else from
// the build (CMake options WRENFIELD_GOOGLE_CLIENT_ID, WRENFIELD_GOOGLE_CLIENT_SECRET,
// WRENFIELD_MICROSOFT_CLIENT_ID).
namespace OAuthApps {

// Nothing when the provider has no usable client ID. Reads every source again on each call.
QCoro::Task<std::optional<OAuthClient>> client(OAuthProvider provider, bool allowsInteraction);

// "$XDG_CONFIG_HOME/Wrenfield/oauth-clients.ini" unless WRENFIELD_OAUTH_CLIENTS names another file.
// Keys: WrenfieldGoogleClientID, WrenfieldGoogleClientSecret, WrenfieldMicrosoftClientID.
QString configFilePath();
}
