#pragma once

#include "DropItem.h"
#include "KeyedListModel.h"
#include "Template.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;

// The templates panel: the templates in stored order and the one open in the editor. Every change
// goes straight into the store's templates, which it saves a moment later. Editors read a field once
// when they open a template and write only what the user types.
class TemplatesModel : public KeyedListModel<Template> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the rail panels")
    // The open template's id while the store holds it; empty otherwise.
    Q_PROPERTY(QString editorID READ editorID NOTIFY editorChanged)

public:
    enum Role { TemplateIDRole = Qt::UserRole + 1, NameRole, BodyRole, SelectedRole };
    Q_ENUM(Role)
    enum Field { NameField, ToField, SubjectField, BodyField };
    Q_ENUM(Field)

    explicit TemplatesModel(MailStore &store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::optional<QString> &selected() const { return m_selected; }
    const QString &editorID() const { return m_editorID; }

    // A new template at the end, opened.
    Q_INVOKABLE void create();
    Q_INVOKABLE void select(const QString &templateID);
    // A composer filled from the template.
    Q_INVOKABLE void startMessage(const QString &templateID);
    // From the row menu: the open template closes only when it is the one deleted.
    Q_INVOKABLE void remove(const QString &templateID);
    // From the editor: the open template.
    Q_INVOKABLE void removeOpen();
    // The stored text, empty for a template the store no longer holds.
    Q_INVOKABLE QString field(const QString &templateID, int field) const;
    // A user's edit; dropped for a template the store no longer holds.
    Q_INVOKABLE void setField(const QString &templateID, int field, const QString &text);

    QList<DropItem> menuItems(const QString &templateID);
    Q_INVOKABLE bool openMenu(const QString &templateID, QQuickItem *over, double x, double y);

signals:
    void editorChanged();

protected:
    QString rowID(const Template &row) const override { return row.id; }

private:
    void setSelected(const std::optional<QString> &templateID);
    void refresh();

    MailStore &m_store;
    std::optional<QString> m_selected;
    QString m_editorID;
};
