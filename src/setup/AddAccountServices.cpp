/*
 * Builds the production service table for the add-account sheet, with each slot forwarding to the
 * OAuth flow, the client registry, provider presets, the store's account directory, desktop URL
 * opening, the clipboard or the user database. The two add slots hold the store only through a
 * QPointer captured once here. Each call then checks it inside the helper coroutine, so a store
 * destroyed while the sheet was open makes the add fail with MailError::cancelled rather than
 * touch a dead object. The remaining slots are stateless lambdas, and `fullUserName` reads the
 * system user entry directly.
 */
#include "AddAccountServices.h"

#include "MailError.h"
#include "MailStore.h"
#include "OAuthApps.h"
#include "ProviderPresets.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

QCoro::Task<bool> clientPresent(OAuthProvider provider)
{
    // The client itself is dropped at once; only whether the lookup gave one is reported.
    const std::optional<OAuthClient> client = co_await OAuthApps::client(provider, true);
    co_return client.has_value();
}

QCoro::Task<std::optional<QString>> addThrough(QPointer<MailStore> store, Account account, QString secret,
                                               std::stop_token stop)
{
    // A throw inside the coroutine is stored in the task and reaches the sheet where it awaits the
    // add, like any other failed add.
    if (!store)
        throw MailError::cancelled();
    std::optional<QString> notice
        = co_await store->accountDirectory().addAccount(std::move(account), std::move(secret), stop);
    co_return notice;
}

QCoro::Task<std::optional<QString>> addSignedInThrough(QPointer<MailStore> store, OAuthToken token, ProviderKind kind,
                                                       std::optional<QString> typed, std::stop_token stop)
{
    if (!store)
        throw MailError::cancelled();
    // No sender name is passed, so the directory falls back to the token's name, then the login
    // user's full name.
    std::optional<QString> notice = co_await store->accountDirectory().addSignedInAccount(
        std::move(token), kind, std::move(typed), std::nullopt, stop);
    co_return notice;
}

// The first comma field of the GECOS entry, unlike the store's login-user name, which falls back to
// the login name: a login name is no sender name.
QString gecosName()
{
    // sysconf gives -1 when the system sets no limit, so the 16384-byte buffer is used instead of
    // a zero or negative size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : size_t(16384));
    passwd entry{};
    passwd *found = nullptr;
    // A lookup error, a missing entry or a null GECOS field all give an empty name, which the
    // header promises when the database has none.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    // Example: a GECOS of "Full Name,Office,Phone" becomes "Full Name"; a field of only commas and
    // spaces becomes empty.
    return QString::fromLocal8Bit(found->pw_gecos).section(u',', 0, 0).trimmed();
}

} // namespace

AddAccountServices AddAccountServices::standard(MailStore &store)
{
    // Taken once so that every add made through this table sees the same weak handle, which is
    // nulled when the store is destroyed.
    const QPointer<MailStore> weak(&store);
    AddAccountServices s;
    s.hasClient = &clientPresent;
    s.signIn = [](OAuthProvider provider, std::optional<QString> hint, OAuthFlow::OpenURL open, std::stop_token stop) {
        return OAuthFlow::signIn(provider, std::move(hint), std::move(open), std::move(stop));
    };
    s.startDeviceCode = [] { return OAuthFlow::startDeviceCode(); };
    s.finishDeviceCode = [](OAuthFlow::DeviceCode code, std::stop_token stop) {
        return OAuthFlow::finishDeviceCode(std::move(code), std::move(stop));
    };
    s.refresh = [](OAuthToken token, std::stop_token stop) {
        return OAuthFlow::refresh(std::move(token), true, std::move(stop));
    };
    s.addAccount = [weak](Account account, QString secret, std::stop_token stop) {
        return addThrough(weak, std::move(account), std::move(secret), std::move(stop));
    };
    s.addSignedInAccount = [weak](OAuthToken token, ProviderKind kind, std::optional<QString> typed,
                                  std::stop_token stop) {
        return addSignedInThrough(weak, std::move(token), kind, std::move(typed), std::move(stop));
    };
    s.discover = [](QString email) { return ProviderPresets::discover(std::move(email)); };
    // The result of openUrl is discarded, so a URL the desktop cannot open fails without any
    // report.
    s.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    s.copy = [](const QString &text) {
        // When no clipboard is returned the copy does nothing.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    s.sleep = [](std::chrono::milliseconds duration, std::stop_token stop) {
        return OAuthFlow::sleep(duration, std::move(stop));
    };
    s.fullUserName = &gecosName;
    return s;
}
