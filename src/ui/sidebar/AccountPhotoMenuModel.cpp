/*
 * Builds an account's picture menu and carries out its two commands against the store. `items`
 * looks the account up and offers entries by whether it has a picture. `choose` hands a local file
 * to the account directory. `remove` clears the picture on a copy of the account list, puts the
 * list back and schedules a save.
 */
#include "AccountPhotoMenuModel.h"

#include "MailStore.h"

#include <algorithm>

AccountPhotoMenuModel::AccountPhotoMenuModel(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
}

QVariantList AccountPhotoMenuModel::items(const QString &accountID) const
{
    const Account *account = m_store.account(accountID);
    if (!account)
        return {};
    const auto item = [&](const QString &title, const QString &command) {
        return QVariantMap{{u"title"_qs, title}, {u"command"_qs, command}, {u"accountID"_qs, accountID}};
    };
    // Without a picture there is one entry; with one there are two, and the change entry sends the
    // same "choose" command as the first.
    if (!account->profilePhoto)
        return {item(u"Choose Profile Picture…"_qs, u"choose"_qs)};
    return {item(u"Change Profile Picture…"_qs, u"choose"_qs), item(u"Remove Profile Picture"_qs, u"remove"_qs)};
}

void AccountPhotoMenuModel::choose(const QString &accountID, const QUrl &file)
{
    // Only a local file path reaches the account directory; a remote or other non-file URL is
    // ignored.
    if (file.isLocalFile())
        m_store.accountDirectory().setProfilePhoto(accountID, file.toLocalFile());
}

void AccountPhotoMenuModel::remove(const QString &accountID)
{
    QList<Account> accounts = m_store.accounts();
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account &account) { return account.id == accountID; });
    if (found == accounts.end())
        return;
    // The change is made on the copy, so the store sees it only through setAccounts.
    found->profilePhoto.reset();
    m_store.setAccounts(std::move(accounts));
    m_store.scheduleSave();
}
