/*
 * Rebuilds the account rail's tiles whenever a store property they draw on changes. It turns a
 * tile's activation into a store action: the add-account sheet, a section switch, or a change of
 * account focus.
 */
#include "AccountRailModel.h"

#include "AccountRailRows.h"
#include "MailStore.h"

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
        m_store.windowState().setShowAddAccount(true);
    } else if (row->tool) {
        if (m_store.rail() != *row->tool)
            m_store.setRail(*row->tool);
    } else if (!row->accountID.isEmpty()) {
        // The id is copied first because focusing can change the store and, through the
        // constructor's connection, rebuild the tiles and free the row.
        const QString id = row->accountID;
        m_store.focusAccount(id);
    } else {
        m_store.focusAccount(std::nullopt);
    }
}
