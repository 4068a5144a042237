/*
 * Holds a private copy of one workspace for the editor sheet; the setters change the copy and only
 * save writes it to the store. Each setter emits changed only when the value really moves. A store
 * change to workspaces or accounts also emits it, because title and the account list are read from
 * the store on each call.
 */
#include "WorkspaceEditorModel.h"

#include "MailStore.h"
#include "SidebarText.h"

#include <algorithm>

WorkspaceEditorModel::WorkspaceEditorModel(MailStore &store, Workspace workspace, QObject *parent)
    : QObject(parent), m_store(store), m_workspace(std::move(workspace))
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::workspaces || property == MailStore::Property::accounts)
            emit changed();
    });
}

QString WorkspaceEditorModel::title() const
{
    const QList<Workspace> &stored = m_store.workspaces();
    // Whether the copy's id is stored decides the title, so a new workspace reads as edited once
    // it has been saved.
    const bool editing = std::any_of(stored.cbegin(), stored.cend(),
                                     [&](const Workspace &workspace) { return workspace.id == m_workspace.id; });
    return editing ? u"Edit Workspace"_qs : u"New Workspace"_qs;
}

void WorkspaceEditorModel::setName(const QString &name)
{
    if (name == m_workspace.name)
        return;
    m_workspace.name = name;
    emit changed();
}

void WorkspaceEditorModel::setTint(int tint)
{
    // Only 0 to 8 are accepted; anything else, and the current tint, is ignored.
    if (tint < 0 || tint > 8 || tint == int(m_workspace.tint))
        return;
    m_workspace.tint = WorkspaceTint(tint);
    emit changed();
}

QVariantList WorkspaceEditorModel::accounts() const
{
    QVariantList list;
    for (const Account &account : m_store.accounts()) {
        list.append(QVariantMap{{u"id"_qs, account.id},
                                {u"label"_qs, account.name + u" · "_qs + account.email},
                                {u"provider"_qs, rawValue(account.provider)},
                                {u"included"_qs, m_workspace.accountIDs.contains(account.id)}});
    }
    return list;
}

bool WorkspaceEditorModel::canSave() const
{
    return !SidebarText::trimBlanks(m_workspace.name).isEmpty() && !m_workspace.accountIDs.isEmpty();
}

void WorkspaceEditorModel::setIncluded(const QString &accountID, bool included)
{
    if (included == m_workspace.accountIDs.contains(accountID))
        return;
    if (included)
        m_workspace.accountIDs.append(accountID);
    else
        m_workspace.accountIDs.removeAll(accountID);
    emit changed();
}

void WorkspaceEditorModel::save()
{
    if (!canSave())
        return;
    QList<Workspace> workspaces = m_store.workspaces();
    const auto found = std::find_if(workspaces.begin(), workspaces.end(),
                                    [&](const Workspace &workspace) { return workspace.id == m_workspace.id; });
    // Replacing by id keeps the workspace's place in the list; a new one goes last.
    if (found != workspaces.end())
        *found = m_workspace;
    else
        workspaces.append(m_workspace);
    m_store.setWorkspaces(std::move(workspaces));
    m_store.scheduleSave();
    emit finished();
}

void WorkspaceEditorModel::cancel()
{
    // The store is untouched, so the edits in the copy are never written.
    emit finished();
}
