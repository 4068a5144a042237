#pragma once

#include "Account.h"
#include "Folder.h"

#include "OAuthProvider.h"
#include "OAuthToken.h"
#include "ProviderKind.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class StoreClock;

// The user's accounts and each account's folders: the look-ups by id, address, folder role and path, and
// the roads by which an account enters (a password, an OAuth sign-in), renews its sign-in and leaves.
//
// Invariants:
// - an address belongs to at most one real account, in any letter case: each road in checks it again after
//   the connection test, because another add may have finished meanwhile;
// - an account enters only tested, its secret in the keychain first, through the Outlet's `install`, and
//   takes the first colour slot no account uses, else one by count;
// - a renewal of an account that changed while it was tested is refused;
// - an operation whose directory went away while it waited ends as cancelled;
// - a folder's role is its account's override for that path where one names it, else its own; the first
//   folder listed under a path decides;
// - `changed` follows every assignment (`differs` when the value changed) and every in-place change of one
//   account's folders, which always differs.
class AccountDirectory {
public:
    enum class Change { accounts, folders };
    // Folder roles by account id and raw path, overrides applied.
    using RoleTable = QHash<QString, QHash<QString, FolderRole>>;
    // The connection test of an account: IMAP sign-in and folder list, then an SMTP sign-in without
    // sending. Gives a notice when only sending failed; throws the incoming side's error. Without one
    // every test fails as a closed connection.
    using Tester = std::function<QCoro::Task<std::optional<QString>>(Account, QString secret, std::stop_token)>;
    // The browser sign-in of an OAuth provider with a login hint; OAuthFlow's unless another is set.
    using BrowserSignIn =
        std::function<QCoro::Task<OAuthToken>(OAuthProvider, std::optional<QString> hint, std::stop_token)>;
    // Revokes a removed account's token at its provider; nobody waits for it. OAuthFlow's by default.
    using TokenRevoker = std::function<QCoro::Task<>(OAuthToken)>;
    // The words of the sentence for a sign-in that named no address, which the add-account sheet
    // looks for to ask for the address.
    static constexpr QStringView noAddressWords = u"didn't say which address";

    // What the accounts reach outside themselves; the store implements it.
    struct Outlet {
        std::function<void(Change change, bool differs)> changed;
        std::function<std::shared_ptr<StoreClock>()> clock;
        // Puts a tested account into the store and starts it; it joins the accounts through `add`.
        std::function<void(Account account)> install;
        // Replaces the account's engine with a new, started one.
        std::function<void(const QString &accountID)> reconnect;
        // Tells the user a sign-in succeeded.
        std::function<void(const QString &message)> signedIn;
        std::function<void()> save;
    };

    explicit AccountDirectory(Outlet outlet);
    AccountDirectory(const AccountDirectory &) = delete;
    AccountDirectory &operator=(const AccountDirectory &) = delete;

    const QList<Account> &accounts() const { return m_accounts; }
    void setAccounts(QList<Account> value);
    const QHash<QString, QList<Folder>> &folders() const { return m_folders; }
    void setFolders(QHash<QString, QList<Folder>> value);
    void setFolderList(const QString &accountID, const QList<Folder> &list);
    void removeFolderList(const QString &accountID);

    const Account *account(QStringView id) const;
    std::optional<Folder> folder(const QString &accountID, FolderRole role) const;
    std::optional<Folder> folder(const QString &accountID, const QString &rawPath) const;
    RoleTable roles() const;
    // Every account's address and aliases, lower-cased.
    QSet<QString> ownAddresses() const;
    // The address is an account's own or one of its aliases, in any letter case.
    bool isMine(const MailAddress &address) const;

    void setTester(Tester tester) { m_tester = std::move(tester); }
    void setBrowserSignIn(BrowserSignIn signIn) { m_browserSignIn = std::move(signIn); }
    void setTokenRevoker(TokenRevoker revoker) { m_tokenRevoker = std::move(revoker); }
    // Adds an account that signs in with a password: tests it against its servers (iCloud again with the
    // address's local part as user name when it refuses the whole address), stores the password in the
    // keychain and installs the account. Gives the test's notice or nothing; throws a sentence for the
    // user, and then nothing is stored.
    QCoro::Task<std::optional<QString>> addAccount(Account account, QString secret, std::stop_token stop = {});
    // Adds an account from a finished OAuth sign-in, or converts and renews the account that has the
    // address. `typed` is the address the user typed, used when the token names none.
    QCoro::Task<std::optional<QString>> addSignedInAccount(OAuthToken token, ProviderKind kind,
                                                           std::optional<QString> typed,
                                                           std::optional<QString> senderName,
                                                           std::stop_token stop = {});
    // Renews an OAuth account's sign-in in the browser; nothing for an account that is not one.
    QCoro::Task<std::optional<QString>> signInAgain(QString accountID, std::stop_token stop = {});
    // Appends an installed account, in the first free colour slot.
    void add(Account account);
    // How an added account signs in, for its activity entry: the OAuth provider, else the mail provider.
    static QString howSignedIn(const Account &account);
    // The picture the user chose for an account, made into a PNG thumbnail; a file that is not a
    // picture changes nothing.
    void setProfilePhoto(const QString &accountID, const QString &path);
    // Removes the account's keychain items, its token revoked first; nobody waits for it.
    void forgetSecrets(const QString &accountID) const;
    // Takes the account and its folder list out.
    void remove(const QString &accountID);

private:
    using Self = std::weak_ptr<AccountDirectory *const>;

    static QCoro::Task<std::optional<QString>> addAccountIn(Self self, Account account, QString secret,
                                                            std::stop_token stop);
    static QCoro::Task<std::optional<QString>> addSignedInAccountIn(Self self, OAuthToken token, ProviderKind kind,
                                                                    std::optional<QString> typed,
                                                                    std::optional<QString> senderName,
                                                                    std::stop_token stop);
    static QCoro::Task<std::optional<QString>> signInAgainIn(Self self, QString accountID, std::stop_token stop);
    // Throws the sentence for an address a real account already has, in any letter case.
    void refuseDuplicate(const QString &email) const;
    std::int64_t freeColourSlot() const;

    Outlet m_outlet;
    QList<Account> m_accounts;
    QHash<QString, QList<Folder>> m_folders;
    Tester m_tester;
    BrowserSignIn m_browserSignIn;
    TokenRevoker m_tokenRevoker;
    std::shared_ptr<AccountDirectory *const> m_self = std::make_shared<AccountDirectory *const>(this);
};
