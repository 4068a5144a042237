#pragma once

#include "SmartFolder.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The smart-folder sheet's copy of one folder: the views edit the copy, and only Save writes it
// into the store (replacing the folder with the same id, else appending it) and shows it.
class SmartFolderEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarModel")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool matchAll READ matchAll WRITE setMatchAll NOTIFY changed)
    // One map per rule: id, field and op (raw values), value, takesValue, placeholder.
    Q_PROPERTY(QVariantList rules READ rules NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canRemoveRule READ canRemoveRule NOTIFY changed)
    Q_PROPERTY(QStringList fields READ fields CONSTANT)
    Q_PROPERTY(QStringList ops READ ops CONSTANT)

public:
    SmartFolderEditorModel(MailStore &store, SmartFolder folder, QObject *parent = nullptr);

    // A new folder: one rule "From contains" with no value.
    static SmartFolder fresh();

    const SmartFolder &folder() const { return m_folder; }
    // "Edit Smart Folder" while the store holds a folder with this id, else "New Smart Folder".
    QString title() const { return m_title; }
    QString name() const { return m_folder.name; }
    void setName(const QString &name);
    bool matchAll() const { return m_folder.matchAll; }
    void setMatchAll(bool matchAll);
    QVariantList rules() const;
    // A name of only spaces and tabs cannot be saved; the name is stored as typed otherwise.
    bool canSave() const;
    // The last rule stays.
    bool canRemoveRule() const { return m_folder.rules.size() > 1; }
    static QStringList fields();
    static QStringList ops();

    Q_INVOKABLE static QString fieldTitle(const QString &field);
    Q_INVOKABLE static QString opTitle(const QString &op);
    Q_INVOKABLE void addRule();
    Q_INVOKABLE void removeRule(const QString &id);
    Q_INVOKABLE void setRuleField(const QString &id, const QString &field);
    Q_INVOKABLE void setRuleOp(const QString &id, const QString &op);
    Q_INVOKABLE void setRuleValue(const QString &id, const QString &value);
    // Writes the copy and selects it; false when the name is blank.
    Q_INVOKABLE bool save();

signals:
    void changed();

private:
    SmartRule *rule(const QString &id);

    MailStore &m_store;
    SmartFolder m_folder;
    QString m_title;
};
