#pragma once

#include "KeyedListModel.h"
#include "MailStore.h"
#include "MessageSummary.h"

#include <QtQml/qqmlregistration.h>

// The card of one person of the contacts panel: who they are, how often and when they appear in the
// mail, the three actions, and the newest messages they sent or were sent (From or To, every folder,
// Spam and Trash too), at most 40. The contacts panel hands it a fresh contact whenever the store
// changes, so the card keeps nothing of its own.
class ContactDetailModel : public KeyedListModel<MessageSummary> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the contacts panel")
    Q_PROPERTY(QString name READ name NOTIFY contactChanged)
    Q_PROPERTY(QString email READ email NOTIFY contactChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY contactChanged)
    Q_PROPERTY(QString vipTitle READ vipTitle NOTIFY contactChanged)

public:
    static constexpr qsizetype messageLimit = 40;

    enum Role { MessageIDRole = Qt::UserRole + 1, IconRole, SubjectRole, DateRole };
    Q_ENUM(Role)

    ContactDetailModel(MailStore &store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const MailStore::Contact &contact() const { return m_contact; }
    // Reads the messages again too: the store changed, or another person was chosen.
    void setContact(const MailStore::Contact &contact);

    QString name() const { return m_contact.address.display(); }
    QString email() const { return m_contact.address.email; }
    // "3 messages · last Yesterday": the contact's own count and date, not the rows'.
    QString summary() const;
    QString vipTitle() const;

    // The messages naming the address as sender or in To, ignoring case; newest first, ties by id.
    static QList<MessageSummary> messagesOf(const MailStore &store, const QString &email);

    // A composer for a new message to the person, the name quoted where the address parser needs it.
    Q_INVOKABLE void newMessage();
    Q_INVOKABLE void toggleVIP();
    // The mail view, searching for the address as sender.
    Q_INVOKABLE void searchTheirMail();
    // A click on a message row: the message in the mail view.
    Q_INVOKABLE void open(const QString &messageID);

signals:
    void contactChanged();

protected:
    QString rowID(const MessageSummary &row) const override { return row.id; }

private:
    MailStore &m_store;
    MailStore::Contact m_contact;
    bool m_vip = false;
};
