#pragma once

#include "WorkspaceEditorModel.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MailStore;

// The workspace switch at the top of the sidebar: what its label shows, the rows of its menu, and
// what they do. Editing and creating hand a copy to the editor sheet, which this model holds while
// it is open.
class WorkspaceMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // The current workspace's name, or "All Accounts".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY changed)
    // The mark's letter: the name's first character upper-cased, empty for an empty name.
    Q_PROPERTY(QString mark READ mark NOTIFY changed)
    Q_PROPERTY(int tint READ tint NOTIFY changed)
    // The sheet's copy while the editor is open, else null.
    Q_PROPERTY(WorkspaceEditorModel *editor READ editor NOTIFY editorChanged)

public:
    explicit WorkspaceMenuModel(MailStore &store, QObject *parent = nullptr);

    QString title() const;
    bool hasWorkspace() const { return current() != nullptr; }
    QString mark() const;
    int tint() const;
    WorkspaceEditorModel *editor() const { return m_editor.get(); }

    // The menu's rows at this moment: { kind, title, icon | swatch, checked, destructive, command, id }
    // with the commands "pick", "edit", "delete" and "new".
    Q_INVOKABLE QVariantList rows() const;
    // Makes the workspace current (an empty id: all accounts); an account's inbox gives way to all inboxes.
    Q_INVOKABLE void pick(const QString &id);
    // Deletes the workspace captured when the menu opened, and returns to all accounts.
    Q_INVOKABLE void remove(const QString &id);
    // Opens the editor on a copy of the current workspace, or on a new one.
    Q_INVOKABLE void edit();
    Q_INVOKABLE void create();
    // The sheet closed, saved or not.
    Q_INVOKABLE void closeEditor();

signals:
    void changed();
    void editorChanged();

private:
    const Workspace *current() const;
    void openEditor(Workspace workspace);

    MailStore &m_store;
    std::unique_ptr<WorkspaceEditorModel> m_editor;
};
