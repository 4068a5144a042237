#include "AccountRailModel.h"

#include "AccountRailRows.h"
#include "MailStore.h"

#include <algorithm>

AccountRailModel::AccountRailModel(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    using P = MailStore::Property;
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        switch (property) {
        case P::accounts:
        case P::folders:
        case P::messages:
        case P::workspaces:
        case P::workspaceID:
        case P::focusedAccountID:
        case P::rail:
        case P::settings:
        case P::localMetaStore:
            rebuild();
            break;
        default:
            break;
        }
    });
    rebuild();
}

void AccountRailModel::rebuild()
{
    m_tiles.setRows(AccountRailRows::build(m_store));
    emit tilesChanged();
}

void AccountRailModel::activate(const QString &key)
{
    const SidebarRowData *row = m_tiles.row(key);
    if (!row)
        return;
    if (row->command == SidebarRowData::Command::addAccount) {
        m_store.setShowAddAccount(true);
    } else if (row->tool) {
        if (m_store.rail() != *row->tool)
            m_store.setRail(*row->tool);
    } else if (!row->accountID.isEmpty()) {
        const QString id = row->accountID;
        m_store.focusAccount(id);
    } else {
        m_store.focusAccount(std::nullopt);
    }
}

QStringList AccountRailModel::photoMenu(const QString &accountID) const
{
    const Account *account = m_store.account(accountID);
    if (!account)
        return {};
    if (!account->profilePhoto)
        return {u"Choose Profile Picture…"_qs};
    return {u"Change Profile Picture…"_qs, u"Remove Profile Picture"_qs};
}

void AccountRailModel::choosePhoto(const QString &accountID, const QUrl &file)
{
    if (file.isLocalFile())
        m_store.setProfilePhoto(accountID, file.toLocalFile());
}

void AccountRailModel::removePhoto(const QString &accountID)
{
    QList<Account> accounts = m_store.accounts();
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account &account) { return account.id == accountID; });
    if (found == accounts.end())
        return;
    found->profilePhoto.reset();
    m_store.setAccounts(std::move(accounts));
    m_store.scheduleSave();
}
