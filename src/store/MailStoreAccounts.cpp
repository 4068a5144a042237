// Accounts entering and leaving the store: the password and OAuth roads in, renewing an OAuth
// sign-in, the profile picture, and removal with everything held for the account.

#include "Keychain.h"
#include "LoginUser.h"
#include "OAuthProviderOfKind.h"
#include "WordCase.h"
#include "MailError.h"
#include "MailStore.h"
#include "OAuthError.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"
#include "ProviderPresets.h"
#include "DemoMailbox.h"
#include "SenderPhotos.h"
#include "TestModes.h"
#include "UnicodeText.h"

#include <QSet>

namespace {

// Colour slots of the account tiles: one per WorkspaceTint.
constexpr std::int64_t colourSlots = 9;

// The consumer domains whose accounts are named after the service rather than the domain.
const QSet<QString> consumerDomains{u"gmail.com"_qs,   u"googlemail.com"_qs, u"outlook.com"_qs,
                                    u"hotmail.com"_qs, u"live.com"_qs,       u"msn.com"_qs};

const QString changedDuringSignIn = u"This account changed during sign-in. Try again."_qs;

std::int64_t colourSlotOf(const Account &account)
{
    const std::int64_t remainder = account.colorIndex % colourSlots;
    return remainder >= 1 ? remainder : 0;
}

QString providerName(OAuthProvider provider)
{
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
    return kind == ProviderKind::microsoft365 ? u"Microsoft 365"_qs : u"Outlook"_qs;
}

void throwIfCancelled(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw MailError::cancelled();
}

// A store that went away while the operation waited ends it as cancelled.
void throwIfGone(const QPointer<MailStore> &store)
{
    if (!store)
        throw MailError::cancelled();
}

bool isAuthRefusal(std::exception_ptr error)
{
    try {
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
    if (account.provider != ProviderKind::icloud)
        return false;
    const std::optional<ProviderPresets::Preset> icloud = ProviderPresets::preset(ProviderKind::icloud);
    return icloud && account.imap.host.compare(icloud->imap.host, Qt::CaseInsensitive) == 0
        && account.username.compare(account.email, Qt::CaseInsensitive) == 0;
}

QCoro::Task<std::optional<QString>> runTest(MailStore::AccountTester tester, Account account, QString secret,
                                            std::stop_token stop)
{
    if (!tester)
        throw MailError::closed();
    std::optional<QString> notice = co_await tester(account, secret, stop);
    co_return notice;
}

// Keychain side of a removal; holds only copies, so the store may be gone before it ends.
QCoro::Task<> forgetSecrets(QString accountID, MailStore::TokenRevoker revoker)
{
    co_await Keychain::remove(u"password:"_qs + accountID, Keychain::appService());
    // Written by earlier versions only; removed so that nothing of the account stays behind.
    co_await Keychain::remove(u"microsoft:"_qs + accountID, Keychain::appService());
    std::optional<OAuthToken> token;
    try {
        token = co_await OAuthTokens::read(accountID, true);
    } catch (...) {
    }
    if (token && revoker)
        revoker(*token);
    co_await OAuthTokens::remove(accountID);
}

} // namespace

void MailStore::refuseDuplicate(const QString &email) const
{
    for (const Account &each : m_accounts) {
        if (!each.isDemo && each.email.compare(email, Qt::CaseInsensitive) == 0)
            throw MailError::auth(email + u" is already in Wrenfield."_qs);
    }
}

std::int64_t MailStore::freeColourSlot() const
{
    QSet<std::int64_t> used;
    for (const Account &each : m_accounts)
        used.insert(colourSlotOf(each));
    for (std::int64_t slot = 0; slot < colourSlots; ++slot) {
        if (!used.contains(slot))
            return slot;
    }
    return std::int64_t(m_accounts.size()) % colourSlots;
}

QCoro::Task<std::optional<QString>> MailStore::addAccount(Account account, QString secret, std::stop_token stop)
{
    return addAccountIn(QPointer<MailStore>(this), std::move(account), std::move(secret), std::move(stop));
}

QCoro::Task<std::optional<QString>> MailStore::addAccountIn(QPointer<MailStore> store, Account account,
                                                            QString secret, std::stop_token stop)
{
    store->refuseDuplicate(account.email);
    const AccountTester tester = store->m_accountTester;
    Account tested = account;
    std::optional<QString> notice;
    std::exception_ptr failure;
    try {
        notice = co_await runTest(tester, tested, secret, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isAuthRefusal(failure) || !worthICloudRetry(tested))
            std::rethrow_exception(failure);
        throwIfCancelled(stop);
        tested.username = tested.username.section(u'@', 0, 0);
        notice = co_await runTest(tester, tested, secret, stop);
    }
    throwIfCancelled(stop);
    throwIfGone(store);
    // Another add may have finished while this one was tested.
    store->refuseDuplicate(tested.email);
    co_await Keychain::setPassword(secret, tested.id);
    throwIfGone(store);
    store->install(tested);
    co_return notice;
}

QCoro::Task<std::optional<QString>> MailStore::addSignedInAccount(OAuthToken token, ProviderKind kind,
                                                                  std::optional<QString> typed,
                                                                  std::optional<QString> senderName,
                                                                  std::stop_token stop)
{
    return addSignedInAccountIn(QPointer<MailStore>(this), std::move(token), kind, std::move(typed),
                                std::move(senderName), std::move(stop));
}

QCoro::Task<std::optional<QString>> MailStore::addSignedInAccountIn(QPointer<MailStore> store, OAuthToken token,
                                                                    ProviderKind kind, std::optional<QString> typed,
                                                                    std::optional<QString> senderName,
                                                                    std::stop_token stop)
{
    QString address;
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
    if (!preset || !needed || *needed != token.provider)
        throw OAuthError::server(u"Choose a mail provider that matches this sign-in."_qs);

    const AccountTester tester = store->m_accountTester;
    std::optional<Account> existing;
    for (const Account &each : store->m_accounts) {
        if (!each.isDemo && each.email.compare(address, Qt::CaseInsensitive) == 0) {
            existing = each;
            break;
        }
    }

    if (existing) {
        Account renewed = *existing;
        if (renewed.auth != AuthKind::oauth2 || renewed.provider != kind) {
            renewed.provider = kind;
            renewed.auth = AuthKind::oauth2;
            renewed.imap = preset->imap;
            renewed.smtp = preset->smtp;
            renewed.username = address;
        }
        const std::optional<QString> notice = co_await runTest(tester, renewed, token.accessToken, stop);
        throwIfCancelled(stop);
        throwIfGone(store);
        if (!store->m_accounts.contains(*existing))
            throw MailError::server(changedDuringSignIn);
        co_await OAuthTokens::save(token, existing->id, true);
        throwIfGone(store);
        if (renewed != *existing) {
            QList<Account> accounts = store->m_accounts;
            const qsizetype index = accounts.indexOf(*existing);
            if (index < 0)
                throw MailError::server(changedDuringSignIn);
            accounts[index] = renewed;
            store->setAccounts(std::move(accounts));
            // A converted account keeps no password.
            co_await Keychain::remove(u"password:"_qs + renewed.id, Keychain::appService());
            throwIfGone(store);
            store->scheduleSave();
        }
        store->reconnect(renewed.id);
        store->showToast(u"Signed in to "_qs + address, u"tick-02"_qs, std::nullopt, 4);
        co_return notice;
    }

    Account fresh;
    fresh.name = nameForOAuthAccount(kind, address);
    fresh.email = address;
    fresh.username = address;
    fresh.senderName = senderName ? *senderName : token.name ? *token.name : LoginUser::fullName();
    fresh.provider = kind;
    fresh.imap = preset->imap;
    fresh.smtp = preset->smtp;
    fresh.auth = AuthKind::oauth2;
    fresh.createdAt = store->m_clock->now();
    const std::optional<QString> notice = co_await runTest(tester, fresh, token.accessToken, stop);
    throwIfCancelled(stop);
    throwIfGone(store);
    store->refuseDuplicate(address);
    co_await OAuthTokens::save(token, fresh.id, true);
    throwIfGone(store);
    store->install(fresh);
    co_return notice;
}

QCoro::Task<std::optional<QString>> MailStore::signInAgain(QString accountID, std::stop_token stop)
{
    return signInAgainIn(QPointer<MailStore>(this), std::move(accountID), std::move(stop));
}

QCoro::Task<std::optional<QString>> MailStore::signInAgainIn(QPointer<MailStore> store, QString accountID,
                                                             std::stop_token stop)
{
    const Account *found = store->account(accountID);
    if (!found || found->auth != AuthKind::oauth2 || !oauthProviderOf(found->provider))
        co_return std::nullopt;
    const Account before = *found;
    const OAuthProvider provider = *oauthProviderOf(before.provider);
    const BrowserSignIn signIn = store->m_browserSignIn
        ? store->m_browserSignIn
        : BrowserSignIn([](OAuthProvider p, std::optional<QString> hint, std::stop_token s) {
              return OAuthFlow::signIn(p, std::move(hint), {}, std::move(s));
          });
    const OAuthToken token = co_await signIn(provider, before.email, stop);
    if (token.email && token.email->compare(before.email, Qt::CaseInsensitive) != 0)
        throw OAuthError::denied(u"You signed in as "_qs + *token.email + u", not "_qs + before.email
                                 + u". Sign in with "_qs + before.email + u"."_qs);
    throwIfGone(store);
    const std::optional<QString> notice = co_await runTest(store->m_accountTester, before, token.accessToken, stop);
    throwIfCancelled(stop);
    throwIfGone(store);
    const Account *now = store->account(accountID);
    if (!now || !(*now == before))
        throw MailError::server(changedDuringSignIn);
    co_await OAuthTokens::save(token, accountID, true);
    throwIfGone(store);
    store->reconnect(accountID);
    store->showToast(u"Signed in to "_qs + before.email + u" again"_qs, u"tick-02"_qs, std::nullopt, 4);
    co_return notice;
}

void MailStore::install(Account account)
{
    if (m_settings.demoMode)
        removeDemo();
    account.colorIndex = freeColourSlot();
    QList<Account> accounts = m_accounts;
    accounts.append(account);
    setAccounts(std::move(accounts));
    replaceSampleSignature();
    setSelection(MailboxSelection::allInboxes());
    setWorkspaceID(std::nullopt);
    changeSettings([](AppSettings &settings) { settings.finishedOnboarding = true; });
    if (std::shared_ptr<AccountEngine> made = engine(account.id))
        made->start();
    startOutbox();
    QString detail;
    if (account.auth == AuthKind::oauth2) {
        const std::optional<OAuthProvider> provider = oauthProviderOf(account.provider);
        detail = u"Signed in with "_qs + (provider ? providerName(*provider) : u"OAuth"_qs);
    } else {
        detail = title(account.provider);
    }
    log(ActivityItem::Kind::sent, u"Added "_qs + account.email, detail);
    saveNow();
}

void MailStore::setProfilePhoto(const QString &accountID, const QString &path)
{
    const auto found = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
                                    [&](const Account &each) { return each.id == accountID; });
    if (found == m_accounts.cend())
        return;
    const std::optional<QByteArray> picture = SenderPhotos::profilePhoto(path);
    if (!picture)
        return;
    QList<Account> accounts = m_accounts;
    accounts[found - m_accounts.cbegin()].profilePhoto = picture;
    setAccounts(std::move(accounts));
    scheduleSave();
}

void MailStore::removeAccount(const QString &id)
{
    m_engineRoster.drop(id);
    if (!TestModes::any()) {
        const TokenRevoker revoker = m_tokenRevoker ? m_tokenRevoker : TokenRevoker(&OAuthFlow::revoke);
        forgetSecrets(id, revoker);
    }

    if (m_focusedAccountID == id)
        setFocusedAccountID(std::nullopt);
    using Case = MailboxSelection::Case;
    if ((m_selection.kind() == Case::folder || m_selection.kind() == Case::accountInbox)
        && m_selection.accountID() == id)
        setSelection(MailboxSelection::allInboxes());
    if (const MessageSummary *open = focused(); open && open->accountID == id)
        setFocusedID(std::nullopt);
    QSet<QString> selected = m_selectedIDs;
    selected.removeIf([&](const QString &each) {
        const auto message = m_messages.constFind(each);
        return message != m_messages.cend() && message->accountID == id;
    });
    setSelectedIDs(std::move(selected));

    QList<Account> accounts = m_accounts;
    accounts.removeIf([&](const Account &each) { return each.id == id; });
    setAccounts(std::move(accounts));
    removeFolderList(id);
    QHash<QString, SyncStatus> states = m_syncState;
    states.remove(id);
    setSyncState(std::move(states));

    QList<QString> gone;
    MessageTable messages = m_messages;
    messages.removeIf([&](const auto &entry) {
        if (entry.value().accountID != id)
            return false;
        gone.append(entry.key());
        return true;
    });
    setMessages(std::move(messages));
    QHash<QString, MessageBody> bodies = m_bodies;
    QSet<QString> pending = m_pendingLocalIDs;
    for (const QString &each : gone) {
        bodies.remove(each);
        pending.remove(each);
    }
    setBodies(std::move(bodies));
    setPendingLocalIDs(std::move(pending));

    m_outbox.dropAccount(id);
    setUndoStack({});

    QList<Workspace> workspaces = m_workspaces;
    for (Workspace &workspace : workspaces)
        workspace.accountIDs.removeAll(id);
    setWorkspaces(std::move(workspaces));

    if (!TestModes::any()) {
        m_persistence->removeDownloads(gone);
        m_persistence->removeAccountData(id);
    }

    if (DemoMailbox::comesBack(m_accounts, m_settings.demoMode))
        installDemo();
    scheduleSave();
}
