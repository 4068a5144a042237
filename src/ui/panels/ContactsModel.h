#pragma once

#include "ContactDetailModel.h"
#include "KeyedListModel.h"
#include "MailStore.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

// The contacts panel: everyone the user exchanges mail with, narrowed by the search field, and the
// card of the chosen person. The search and the choice live as long as the panel; the people follow
// the store.
class ContactsModel : public KeyedListModel<MailStore::Contact> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the rail panels")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countLineChanged)
    // The chosen person's card, shown while someone is chosen whose address is still met.
    Q_PROPERTY(ContactDetailModel *detail READ detail CONSTANT)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)

public:
    enum Role { ContactIDRole = Qt::UserRole + 1, NameRole, EmailRole, VIPRole, SelectedRole };
    Q_ENUM(Role)

    explicit ContactsModel(MailStore &store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString &query() const { return m_query; }
    // Not trimmed: spaces are looked for as typed.
    void setQuery(const QString &query);
    // All people, whatever the search holds.
    QString countLine() const;
    const std::optional<QString> &selected() const { return m_selected; }
    ContactDetailModel *detail() { return &m_detail; }
    bool hasDetail() const { return m_detailShown; }
    // The card while shown, else null.
    ContactDetailModel *shownDetail() { return m_detailShown ? &m_detail : nullptr; }

    // A click on a row: the person's id (the address lower-cased).
    Q_INVOKABLE void select(const QString &contactID);

    // The contacts whose shown name or address holds the query, ignoring case, in the store's order.
    static QList<MailStore::Contact> filtered(const QList<MailStore::Contact> &contacts, const QString &query);

signals:
    void queryChanged();
    void countLineChanged();
    void detailChanged();

protected:
    QString rowID(const MailStore::Contact &row) const override { return row.id(); }

private:
    void refresh();

    MailStore &m_store;
    ContactDetailModel m_detail;
    bool m_detailShown = false;
    QString m_query;
    std::optional<QString> m_selected;
    qsizetype m_total = 0;
    QList<QString> m_vips;
};
