// Accounts entering and leaving: the password and OAuth roads in, renewing an OAuth sign-in, the
// profile picture, the secrets a removal lets go of, and the folder look-ups.

#include "AccountDirectory.h"

#include "Keychain.h"
#include "LoginUser.h"
#include "MailError.h"
#include "OAuthError.h"
#include "OAuthFlow.h"
#include "OAuthProviderOfKind.h"
#include "OAuthTokens.h"
#include "ProviderPresets.h"
#include "SenderPhotos.h"
#include "StoreClock.h"
#include "UnicodeText.h"
#include "WordCase.h"

#include <algorithm>

namespace {

// Colour slots of the account tiles: one per WorkspaceTint.
constexpr std::int64_t colourSlots = 9;

// The consumer domains whose accounts are named after the service rather than the domain.
const QSet<QString> consumerDomains{u"gmail.com"_qs,   u"googlemail.com"_qs, u"outlook.com"_qs,
                                    u"hotmail.com"_qs, u"live.com"_qs,       u"msn.com"_qs};

// Thrown when the account list no longer holds the account as it was before a sign-in's wait.
const QString changedDuringSignIn = u"This account changed during sign-in. Try again."_qs;

std::int64_t colourSlotOf(const Account &account)
{
    // C++ keeps the sign on `%`, so a negative index gives a remainder of 0 or below and maps to
    // slot 0; example: 11 gives 2, −3 gives 0.
    const std::int64_t remainder = account.colorIndex % colourSlots;
    return remainder >= 1 ? remainder : 0;
}

QString providerName(OAuthProvider provider)
{
    // Every provider other than Google is named Microsoft.
    return provider == OAuthProvider::google ? u"Google"_qs : u"Microsoft"_qs;
}

QString nameForOAuthAccount(ProviderKind kind, const QString &address)
{
    const QString domain = address.section(u'@', -1).toLower();
    if (!consumerDomains.contains(domain)) {
        const QString label = domain.section(u'.', 0, 0);
        if (!label.isEmpty())
            return capitalisedWords(label);
    }
    if (kind == ProviderKind::gmail)
        return u"Gmail"_qs;
    // Microsoft kinds other than microsoft365 all get "Outlook".
    return kind == ProviderKind::microsoft365 ? u"Microsoft 365"_qs : u"Outlook"_qs;
}

void throwIfCancelled(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw MailError::cancelled();
}

// The directory an operation works on; one that went away while the operation waited ends it as cancelled.
AccountDirectory &alive(const std::weak_ptr<AccountDirectory *const> &self)
{
    // Every step after an await comes back through here, because the directory may have been
    // destroyed while the coroutine was suspended.
    const std::shared_ptr<AccountDirectory *const> held = self.lock();
    if (!held)
        throw MailError::cancelled();
    return **held;
}

bool isAuthRefusal(std::exception_ptr error)
{
    try {
        // Only a MailError of kind auth counts; any other exception, including an OAuth error,
        // gives false.
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        return e.kind == MailError::Kind::auth;
    } catch (...) {
        return false;
    }
}

// iCloud refuses the full address as user name for some accounts and takes the local part.
bool worthICloudRetry(const Account &account)
{
    // All three must hold: the kind is iCloud, the IMAP host equals the preset's host ignoring
    // case, and the user name is the full address. If no iCloud preset exists, no retry happens.
    if (account.provider != ProviderKind::icloud)
        return false;
    const std::optional<ProviderPresets::Preset> icloud = ProviderPresets::preset(ProviderKind::icloud);
    return icloud && account.imap.host.compare(icloud->imap.host, Qt::CaseInsensitive) == 0
        && account.username.compare(account.email, Qt::CaseInsensitive) == 0;
}

QCoro::Task<std::optional<QString>> runTest(AccountDirectory::Tester tester, Account account, QString secret,
                                            std::stop_token stop)
{
    // With no tester set, every add fails as closed before anything is written.
    if (!tester)
        throw MailError::closed();
    std::optional<QString> notice = co_await tester(account, secret, stop);
    co_return notice;
}

// Keychain side of a removal; holds only copies, so the directory may be gone before it ends.
QCoro::Task<> forgetSecretsOf(QString accountID, AccountDirectory::TokenRevoker revoker)
{
    // The keychain statuses are ignored, so a missing item does not stop the rest of the removal.
    co_await Keychain::remove(u"password:"_qs + accountID, Keychain::appService());
    // Written by earlier versions only; removed so that nothing of the account stays behind.
    co_await Keychain::remove(u"microsoft:"_qs + accountID, Keychain::appService());
    std::optional<OAuthToken> token;
    // A token that cannot be read is treated as absent, so the token store is still cleared below.
    try {
        token = co_await OAuthTokens::read(accountID, true);
    } catch (...) {
    }
    // Revocation is started only when both a token and a revoker exist; its outcome is not waited
    // for here.
    if (token && revoker)
        revoker(*token);
    co_await OAuthTokens::remove(accountID);
}

} // namespace

AccountDirectory::AccountDirectory(Outlet outlet)
    : m_outlet(std::move(outlet))
{
}

// ---- the accounts and their folders ------------------------------------------------------------

void AccountDirectory::setAccounts(QList<Account> value)
{
    // Compared before the move; the outlet is always told of the change, with a flag saying
    // whether the content really differs.
    const bool differs = !(m_accounts == value);
    m_accounts = std::move(value);
    m_outlet.changed(Change::accounts, differs);
}

void AccountDirectory::setFolders(QHash<QString, QList<Folder>> value)
{
    const bool differs = !(m_folders == value);
    m_folders = std::move(value);
    m_outlet.changed(Change::folders, differs);
}

void AccountDirectory::setFolderList(const QString &accountID, const QList<Folder> &list)
{
    // Reported as changed without comparing, unlike `setFolders`.
    m_folders.insert(accountID, list);
    m_outlet.changed(Change::folders, true);
}

void AccountDirectory::removeFolderList(const QString &accountID)
{
    m_folders.remove(accountID);
    m_outlet.changed(Change::folders, true);
}

// ---- look-ups ----------------------------------------------------------------------------------

const Account *AccountDirectory::account(QStringView id) const
{
    // Linear search by id. The pointer points into `m_accounts` and is left dangling by the next
    // `setAccounts`.
    for (const Account &each : m_accounts) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

std::optional<Folder> AccountDirectory::folder(const QString &accountID, FolderRole role) const
{
    const QList<Folder> list = m_folders.value(accountID);
    // A role override names a folder by raw path and wins when that folder is in the list; an
    // override naming a missing folder falls back to the first folder tagged with the role.
    if (const Account *owner = account(accountID)) {
        const auto chosen = owner->roleOverrides.constFind(rawValue(role));
        if (chosen != owner->roleOverrides.cend()) {
            for (const Folder &each : list) {
                if (each.rawPath == *chosen)
                    return each;
            }
        }
    }
    for (const Folder &each : list) {
        if (each.role == role)
            return each;
    }
    return std::nullopt;
}

std::optional<Folder> AccountDirectory::folder(const QString &accountID, const QString &rawPath) const
{
    const auto list = m_folders.constFind(accountID);
    // An account with no folder list gives none, just like an unknown path.
    if (list == m_folders.cend())
        return std::nullopt;
    for (const Folder &each : *list) {
        if (each.rawPath == rawPath)
            return each;
    }
    return std::nullopt;
}

AccountDirectory::RoleTable AccountDirectory::roles() const
{
    QHash<QString, const Account *> byID;
    for (const Account &account : m_accounts) {
        // When ids repeat, the first account with that id supplies the overrides.
        if (!byID.contains(account.id))
            byID.insert(account.id, &account);
    }

    RoleTable table;
    for (auto entry = m_folders.cbegin(); entry != m_folders.cend(); ++entry) {
        const Account *owner = byID.value(entry.key());
        QHash<QString, FolderRole> roles;
        for (const Folder &folder : entry.value()) {
            // A raw path listed twice keeps the role of its first entry.
            if (roles.contains(folder.rawPath))
                continue;
            FolderRole role = folder.role;
            if (owner) {
                for (auto override = owner->roleOverrides.cbegin(); override != owner->roleOverrides.cend();
                     ++override) {
                    if (override.value() != folder.rawPath)
                        continue;
                    // Override keys that do not parse as a role are skipped; the first key that
                    // parses and names this folder sets its role.
                    if (const std::optional<FolderRole> chosen = enumFromRawValue<FolderRole>(override.key())) {
                        role = *chosen;
                        break;
                    }
                }
            }
            roles.insert(folder.rawPath, role);
        }
        table.insert(entry.key(), roles);
    }
    return table;
}

QSet<QString> AccountDirectory::ownAddresses() const
{
    QSet<QString> own;
    for (const Account &account : m_accounts) {
        // Addresses are lowercased so that membership tests ignore case; demo accounts and aliases
        // are included.
        own.insert(account.email.toLower());
        for (const MailAddress &alias : account.aliases)
            own.insert(alias.email.toLower());
    }
    return own;
}

bool AccountDirectory::isMine(const MailAddress &address) const
{
    const QString email = address.email.toLower();
    for (const Account &each : m_accounts) {
        // Compared case-insensitively against each account's address and every alias.
        if (each.address().email.toLower() == email)
            return true;
        for (const MailAddress &alias : each.aliases) {
            if (alias.email.toLower() == email)
                return true;
        }
    }
    return false;
}

// ---- entering ----------------------------------------------------------------------------------

void AccountDirectory::refuseDuplicate(const QString &email) const
{
    for (const Account &each : m_accounts) {
        // Demo accounts never block a new account with the same address; the match ignores case
        // and fails as an auth error.
        if (!each.isDemo && each.email.compare(email, Qt::CaseInsensitive) == 0)
            throw MailError::auth(email + u" is already in Wrenfield."_qs);
    }
}

std::int64_t AccountDirectory::freeColourSlot() const
{
    // Picks the lowest slot from 0 to 8 not in use. With all nine taken it cycles by count;
    // example: 10 accounts give slot 1.
    QSet<std::int64_t> used;
    for (const Account &each : m_accounts)
        used.insert(colourSlotOf(each));
    for (std::int64_t slot = 0; slot < colourSlots; ++slot) {
        if (!used.contains(slot))
            return slot;
    }
    return std::int64_t(m_accounts.size()) % colourSlots;
}

void AccountDirectory::add(Account account)
{
    // Any colour already set on the incoming account is replaced.
    account.colorIndex = freeColourSlot();
    // The list is rebuilt as a copy and passed to `setAccounts` so that the outlet hears of the
    // change.
    QList<Account> accounts = m_accounts;
    accounts.append(account);
    setAccounts(std::move(accounts));
}

QString AccountDirectory::howSignedIn(const Account &account)
{
    // A password account shows the provider's title instead of the OAuth provider's name.
    if (account.auth != AuthKind::oauth2)
        return title(account.provider);
    const std::optional<OAuthProvider> provider = oauthProviderOf(account.provider);
    return u"Signed in with "_qs + (provider ? providerName(*provider) : u"OAuth"_qs);
}

QCoro::Task<std::optional<QString>> AccountDirectory::addAccount(Account account, QString secret, std::stop_token stop)
{
    // The work runs against a weak handle, so it checks after each wait that the directory is
    // still alive.
    return addAccountIn(Self(m_self), std::move(account), std::move(secret), std::move(stop));
}

QCoro::Task<std::optional<QString>> AccountDirectory::addAccountIn(Self self, Account account, QString secret,
                                                                   std::stop_token stop)
{
    alive(self).refuseDuplicate(account.email);
    // Copied once, so a tester changed mid-add does not affect this attempt, including its retry.
    const Tester tester = alive(self).m_tester;
    // A copy, because the retry below may shorten its user name while `account` stays as given.
    Account tested = account;
    std::optional<QString> notice;
    std::exception_ptr failure;
    // The failure is kept and handled outside the handler because a coroutine may not co_await
    // inside a catch block.
    try {
        notice = co_await runTest(tester, tested, secret, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only an auth refusal on an iCloud account that used its full address is retried; every
        // other failure propagates unchanged.
        if (!isAuthRefusal(failure) || !worthICloudRetry(tested))
            std::rethrow_exception(failure);
        throwIfCancelled(stop);
        tested.username = tested.username.section(u'@', 0, 0);
        // A failure of the retry propagates as it is, without a third attempt.
        notice = co_await runTest(tester, tested, secret, stop);
    }
    throwIfCancelled(stop);
    // Another add may have finished while this one was tested.
    alive(self).refuseDuplicate(tested.email);
    // The password is stored before installing, and the tested copy is installed so a shortened
    // iCloud user name is kept.
    co_await Keychain::setPassword(secret, tested.id);
    alive(self).m_outlet.install(tested);
    co_return notice;
}

QCoro::Task<std::optional<QString>> AccountDirectory::addSignedInAccount(OAuthToken token, ProviderKind kind,
                                                                         std::optional<QString> typed,
                                                                         std::optional<QString> senderName,
                                                                         std::stop_token stop)
{
    return addSignedInAccountIn(Self(m_self), std::move(token), kind, std::move(typed), std::move(senderName),
                                std::move(stop));
}

QCoro::Task<std::optional<QString>> AccountDirectory::addSignedInAccountIn(Self self, OAuthToken token,
                                                                           ProviderKind kind,
                                                                           std::optional<QString> typed,
                                                                           std::optional<QString> senderName,
                                                                           std::stop_token stop)
{
    QString address;
    // The token's address is tried before the typed one; the first trimmed candidate that forms a
    // valid address wins.
    for (const std::optional<QString> &candidate : {token.email, typed}) {
        if (!candidate)
            continue;
        const QString trimmed = UnicodeText::trimmed(*candidate);
        if (MailAddress{QString(), trimmed}.isValid()) {
            address = trimmed;
            break;
        }
    }
    if (address.isEmpty())
        throw OAuthError::server(providerName(token.provider) + u' ' + noAddressWords.toString()
                                 + u" signed in. Type it in and try again."_qs);
    const std::optional<ProviderPresets::Preset> preset = ProviderPresets::preset(kind);
    const std::optional<OAuthProvider> needed = oauthProviderOf(kind);
    // Kinds without a preset or OAuth provider, or a token from the other provider, are refused
    // before any test runs.
    if (!preset || !needed || *needed != token.provider)
        throw OAuthError::server(u"Choose a mail provider that matches this sign-in."_qs);

    const Tester tester = alive(self).m_tester;
    std::optional<Account> existing;
    // A non-demo account with the same address, ignoring case, is renewed instead of added.
    for (const Account &each : alive(self).m_accounts) {
        if (!each.isDemo && each.email.compare(address, Qt::CaseInsensitive) == 0) {
            existing = each;
            break;
        }
    }

    if (existing) {
        Account renewed = *existing;
        // A password account, or one of a different kind, is converted to the preset servers, with
        // the address as user name. An OAuth account of the same kind keeps its own servers and
        // user name.
        if (renewed.auth != AuthKind::oauth2 || renewed.provider != kind) {
            renewed.provider = kind;
            renewed.auth = AuthKind::oauth2;
            renewed.imap = preset->imap;
            renewed.smtp = preset->smtp;
            renewed.username = address;
        }
        // The access token is passed to the tester as the secret.
        const std::optional<QString> notice = co_await runTest(tester, renewed, token.accessToken, stop);
        throwIfCancelled(stop);
        // Whole-account equality, so any edit made to that account during the test aborts the
        // renewal.
        if (!alive(self).m_accounts.contains(*existing))
            throw MailError::server(changedDuringSignIn);
        co_await OAuthTokens::save(token, existing->id, true);
        AccountDirectory *directory = &alive(self);
        if (renewed != *existing) {
            QList<Account> accounts = directory->m_accounts;
            // Found again in the copy, because accounts may have been added or removed during the
            // token save.
            const qsizetype index = accounts.indexOf(*existing);
            if (index < 0)
                throw MailError::server(changedDuringSignIn);
            accounts[index] = renewed;
            directory->setAccounts(std::move(accounts));
            // A converted account keeps no password.
            co_await Keychain::remove(u"password:"_qs + renewed.id, Keychain::appService());
            // Fetched again after the keychain wait, because the directory may have gone in the
            // meantime.
            directory = &alive(self);
            directory->m_outlet.save();
        }
        // Reconnected and announced whether or not the account itself changed; only the token may
        // be new.
        directory->m_outlet.reconnect(renewed.id);
        directory->m_outlet.signedIn(u"Signed in to "_qs + address);
        co_return notice;
    }

    Account fresh;
    fresh.name = nameForOAuthAccount(kind, address);
    fresh.email = address;
    fresh.username = address;
    // The sender name comes from the caller first, then the token's name, then the login user's
    // full name.
    fresh.senderName = senderName ? *senderName : token.name ? *token.name : LoginUser::fullName();
    fresh.provider = kind;
    fresh.imap = preset->imap;
    fresh.smtp = preset->smtp;
    fresh.auth = AuthKind::oauth2;
    fresh.createdAt = alive(self).m_outlet.clock()->now();
    const std::optional<QString> notice = co_await runTest(tester, fresh, token.accessToken, stop);
    throwIfCancelled(stop);
    // Checked again after the test, because another add of the same address may have finished
    // meanwhile.
    alive(self).refuseDuplicate(address);
    // The token is saved under the new id before the account is installed.
    co_await OAuthTokens::save(token, fresh.id, true);
    alive(self).m_outlet.install(fresh);
    co_return notice;
}

QCoro::Task<std::optional<QString>> AccountDirectory::signInAgain(QString accountID, std::stop_token stop)
{
    return signInAgainIn(Self(m_self), std::move(accountID), std::move(stop));
}

QCoro::Task<std::optional<QString>> AccountDirectory::signInAgainIn(Self self, QString accountID,
                                                                    std::stop_token stop)
{
    const Account *found = alive(self).account(accountID);
    // An unknown id, a password account or a kind without an OAuth provider ends quietly with no
    // notice.
    if (!found || found->auth != AuthKind::oauth2 || !oauthProviderOf(found->provider))
        co_return std::nullopt;
    const Account before = *found;
    const OAuthProvider provider = *oauthProviderOf(before.provider);
    // When no browser sign-in is set, the standard OAuth flow is used with an empty open-URL
    // callback.
    const BrowserSignIn signIn = alive(self).m_browserSignIn
        ? alive(self).m_browserSignIn
        : BrowserSignIn([](OAuthProvider p, std::optional<QString> hint, std::stop_token s) {
              return OAuthFlow::signIn(p, std::move(hint), {}, std::move(s));
          });
    const OAuthToken token = co_await signIn(provider, before.email, stop);
    // A token that carries no address is accepted; only a different address is refused.
    if (token.email && token.email->compare(before.email, Qt::CaseInsensitive) != 0)
        throw OAuthError::denied(u"You signed in as "_qs + *token.email + u", not "_qs + before.email
                                 + u". Sign in with "_qs + before.email + u"."_qs);
    const Tester tester = alive(self).m_tester;
    const std::optional<QString> notice = co_await runTest(tester, before, token.accessToken, stop);
    throwIfCancelled(stop);
    const Account *now = alive(self).account(accountID);
    // Whole-account equality, so a removal or any edit during the sign-in aborts before the token
    // is saved.
    if (!now || !(*now == before))
        throw MailError::server(changedDuringSignIn);
    co_await OAuthTokens::save(token, accountID, true);
    AccountDirectory &directory = alive(self);
    directory.m_outlet.reconnect(accountID);
    directory.m_outlet.signedIn(u"Signed in to "_qs + before.email + u" again"_qs);
    co_return notice;
}

// ---- changing and leaving ----------------------------------------------------------------------

void AccountDirectory::setProfilePhoto(const QString &accountID, const QString &path)
{
    const auto found = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
                                    [&](const Account &each) { return each.id == accountID; });
    // An unknown id or a picture that cannot be made leaves everything unchanged and saves
    // nothing.
    if (found == m_accounts.cend())
        return;
    const std::optional<QByteArray> picture = SenderPhotos::profilePhoto(path);
    if (!picture)
        return;
    QList<Account> accounts = m_accounts;
    // The iterator's offset into `m_accounts` indexes the copy, which has the same order.
    accounts[found - m_accounts.cbegin()].profilePhoto = picture;
    setAccounts(std::move(accounts));
    m_outlet.save();
}

void AccountDirectory::forgetSecrets(const QString &accountID) const
{
    // With no revoker set, tokens are revoked through the OAuth flow.
    const TokenRevoker revoker = m_tokenRevoker ? m_tokenRevoker : TokenRevoker(&OAuthFlow::revoke);
    // The returned task is not awaited, so the caller gets no result or failure from the keychain
    // work.
    forgetSecretsOf(accountID, revoker);
}

void AccountDirectory::remove(const QString &accountID)
{
    QList<Account> accounts = m_accounts;
    // Every account with this id is dropped along with its folder list; the keychain items are
    // left to `forgetSecrets`.
    accounts.removeIf([&](const Account &each) { return each.id == accountID; });
    setAccounts(std::move(accounts));
    removeFolderList(accountID);
}
