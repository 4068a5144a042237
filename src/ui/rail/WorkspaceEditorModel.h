#pragma once

#include "Workspace.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The workspace sheet's own copy: its name, tint and accounts change here only, and Save writes it
// to the store in place of the stored workspace with its id, or after the others.
class WorkspaceEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by WorkspaceMenuModel")
    // "Edit Workspace" while a workspace with this id is stored, else "New Workspace".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(int tint READ tint WRITE setTint NOTIFY changed)
    // Every account in stored order: { id, label ("name · address"), provider, included }.
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
    // A name that is not blank and at least one account.
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    WorkspaceEditorModel(MailStore &store, Workspace workspace, QObject *parent = nullptr);

    const Workspace &workspace() const { return m_workspace; }
    QString title() const;
    QString name() const { return m_workspace.name; }
    void setName(const QString &name);
    int tint() const { return int(m_workspace.tint); }
    void setTint(int tint);
    QVariantList accounts() const;
    bool canSave() const;

    // Ticking appends the account; unticking takes out every occurrence and keeps the others' order.
    Q_INVOKABLE void setIncluded(const QString &accountID, bool included);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // Save or Cancel: the sheet closes.
    void finished();

private:
    MailStore &m_store;
    Workspace m_workspace;
};
