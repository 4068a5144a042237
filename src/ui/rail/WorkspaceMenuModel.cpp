/*
 * Derives the sidebar's workspace switch from the store's current workspace id and workspace list,
 * and carries out the menu's commands on them. The label, mark and tint read the current workspace
 * afresh on each call, and changed is emitted when either store property moves. Editing and
 * creating open a WorkspaceEditorModel on a copy. This model owns the editor through m_editor
 * until the editor's finished signal or closeEditor hands it to deleteLater.
 */
#include "WorkspaceMenuModel.h"

#include "Graphemes.h"
#include "MailStore.h"
#include "WorkspaceTintColors.h"

WorkspaceMenuModel::WorkspaceMenuModel(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::workspaces || property == MailStore::Property::workspaceID)
            emit changed();
    });
}

const Workspace *WorkspaceMenuModel::current() const
{
    // An id with no stored workspace, as after its deletion, counts as no workspace, so the label
    // falls back to All Accounts.
    const std::optional<QString> &id = m_store.listScope().workspaceID();
    if (!id)
        return nullptr;
    for (const Workspace &workspace : m_store.workspaces()) {
        if (workspace.id == *id)
            return &workspace;
    }
    return nullptr;
}

QString WorkspaceMenuModel::title() const
{
    const Workspace *workspace = current();
    return workspace ? workspace->name : u"All Accounts"_qs;
}

QString WorkspaceMenuModel::mark() const
{
    const Workspace *workspace = current();
    if (!workspace || workspace->name.isEmpty())
        return {};
    return Graphemes::prefix(workspace->name, 1).toUpper();
}

int WorkspaceMenuModel::tint() const
{
    const Workspace *workspace = current();
    return workspace ? int(workspace->tint) : 0;
}

QVariantList WorkspaceMenuModel::rows() const
{
    const Workspace *chosen = current();
    QVariantList rows;
    const QVariantMap divider{{u"kind"_qs, u"divider"_qs}};
    // With two workspaces and one current, the menu gets eight rows: All Accounts, a divider, the
    // two workspaces, a divider, Edit, Delete and New. With no current workspace it gets six.
    rows.append(QVariantMap{{u"title"_qs, u"All Accounts"_qs},
                            {u"icon"_qs, u"computer"_qs},
                            {u"checked"_qs, chosen == nullptr},
                            {u"command"_qs, u"pick"_qs},
                            {u"id"_qs, QString()}});
    rows.append(divider);
    for (const Workspace &workspace : m_store.workspaces()) {
        rows.append(QVariantMap{{u"title"_qs, workspace.name},
                                {u"swatch"_qs, WorkspaceTintColors::ink(workspace.tint)},
                                {u"checked"_qs, chosen && chosen->id == workspace.id},
                                {u"command"_qs, u"pick"_qs},
                                {u"id"_qs, workspace.id}});
    }
    // Present even without workspaces, so an empty list shows two dividers in a row.
    rows.append(divider);
    if (chosen) {
        rows.append(QVariantMap{{u"title"_qs, u"Edit “"_qs + chosen->name + u"”…"_qs},
                                {u"icon"_qs, u"pencil-edit-01"_qs},
                                {u"command"_qs, u"edit"_qs},
                                {u"id"_qs, chosen->id}});
        rows.append(QVariantMap{{u"title"_qs, u"Delete “"_qs + chosen->name + u"”"_qs},
                                {u"icon"_qs, u"delete-02"_qs},
                                {u"destructive"_qs, true},
                                {u"command"_qs, u"delete"_qs},
                                {u"id"_qs, chosen->id}});
    }
    rows.append(QVariantMap{{u"title"_qs, u"New Workspace…"_qs}, {u"icon"_qs, u"plus-sign"_qs}, {u"command"_qs, u"new"_qs}});
    return rows;
}

void WorkspaceMenuModel::pick(const QString &id)
{
    m_store.setWorkspaceID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    // Only an account's inbox is replaced; any other selection stays as it was across the switch.
    if (m_store.selection().kind() == MailboxSelection::Case::accountInbox)
        m_store.setSelection(MailboxSelection::allInboxes());
}

void WorkspaceMenuModel::remove(const QString &id)
{
    QList<Workspace> workspaces = m_store.workspaces();
    workspaces.removeIf([&](const Workspace &workspace) { return workspace.id == id; });
    m_store.setWorkspaces(std::move(workspaces));
    // The current workspace is cleared whatever id was deleted.
    m_store.setWorkspaceID(std::nullopt);
    m_store.scheduleSave();
}

void WorkspaceMenuModel::edit()
{
    if (const Workspace *workspace = current())
        openEditor(*workspace);
}

void WorkspaceMenuModel::create()
{
    Workspace fresh;
    // The tint cycles through the nine values by count: with 10 stored workspaces, the new one
    // gets tint 1.
    fresh.tint = WorkspaceTint(m_store.workspaces().size() % 9);
    openEditor(std::move(fresh));
}

void WorkspaceMenuModel::openEditor(Workspace workspace)
{
    // A previous editor is released and deleted later rather than at once, so views still bound to
    // it keep a live object for the rest of this turn.
    if (m_editor)
        m_editor.release()->deleteLater();
    m_editor = std::make_unique<WorkspaceEditorModel>(m_store, std::move(workspace));
    connect(m_editor.get(), &WorkspaceEditorModel::finished, this, &WorkspaceMenuModel::closeEditor);
    emit editorChanged();
}

void WorkspaceMenuModel::closeEditor()
{
    // A second close, such as finished followed by the sheet's own call, finds nothing and emits
    // no change.
    if (!m_editor)
        return;
    // The sheet's views still hold the copy until this turn of the event loop ends.
    m_editor.release()->deleteLater();
    emit editorChanged();
}
