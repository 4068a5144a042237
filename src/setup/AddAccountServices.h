#pragma once

#include "Account.h"
#include "OAuthClient.h"
#include "OAuthFlow.h"
#include "OAuthProvider.h"
#include "OAuthToken.h"
#include "ProviderKind.h"
#include "ServerConfig.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

class MailStore;

// Everything the add-account sheet asks of the world: the sign-in flows, the client registrations,
// the store's two add operations, server discovery, the browser, the clipboard, the debounce pause
// and the login name. The sheet's tests replace each of them.
struct AddAccountServices {
    using Servers = std::pair<ServerConfig, ServerConfig>;

    // Whether a client registration exists (its presence only; the client is not kept).
    std::function<QCoro::Task<bool>(OAuthProvider)> hasClient;
    std::function<QCoro::Task<OAuthToken>(OAuthProvider, std::optional<QString> hint, OAuthFlow::OpenURL open,
                                          std::stop_token)>
        signIn;
    std::function<QCoro::Task<OAuthFlow::DeviceCode>()> startDeviceCode;
    std::function<QCoro::Task<OAuthToken>(OAuthFlow::DeviceCode, std::stop_token)> finishDeviceCode;
    std::function<QCoro::Task<OAuthToken>(OAuthToken, std::stop_token)> refresh;
    std::function<QCoro::Task<std::optional<QString>>(Account, QString secret, std::stop_token)> addAccount;
    std::function<QCoro::Task<std::optional<QString>>(OAuthToken, ProviderKind, std::optional<QString> typed,
                                                      std::stop_token)>
        addSignedInAccount;
    std::function<QCoro::Task<std::optional<Servers>>(QString email)> discover;
    std::function<void(const QUrl &)> openURL;
    std::function<void(const QString &)> copy;
    // Gives false when the stop token fired before the time was up.
    std::function<QCoro::Task<bool>(std::chrono::milliseconds, std::stop_token)> sleep;
    // The logged-in user's full name; empty when the user database has none.
    std::function<QString()> fullUserName;

    // The real ones, adding accounts through `store` (held weakly: a store gone fails the add).
    static AddAccountServices standard(MailStore &store);
};
