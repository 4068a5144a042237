#pragma once

#include "MailStoreView.h"
#include "Timestamp.h"

#include <QHash>
#include <QTimeZone>

// An in-memory store for search and retrieval tests: messages, bodies in memory and on "disk", labels,
// accounts, VIPs, folder roles by account and raw path, and a fixed clock and calendar.
class FakeMailStore : public MailStoreView
{
public:
    AppSettings appSettings;
    MessageTable messageMap;
    // Read freely; change through setBody and removeBody so that the body revision follows.
    QHash<QString, MessageBody> bodyMap;
    QHash<QString, quint64> bodyRevisions;
    QHash<QString, MessageBody> savedBodies;
    QList<MailLabel> labelList;
    QList<Account> accountList;
    QList<QString> vipList;
    // account id + U+0001 + raw path -> role
    QHash<QString, FolderRole> roles;
    double fixedNow = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 9), QTime(15, 20), QTimeZone("Europe/Berlin")));
    SearchCalendar fixedCalendar{QTimeZone("Europe/Berlin"), Qt::Monday};

    const AppSettings &settings() const override { return appSettings; }
    const MessageTable &messages() const override { return messageMap; }
    const MessageBody *body(const QString &id) const override
    {
        const auto found = bodyMap.constFind(id);
        return found == bodyMap.cend() ? nullptr : &*found;
    }
    quint64 bodyRevision(const QString &id) const override { return bodyRevisions.value(id); }
    const QHash<QString, quint64> &heldBodyRevisions() const override { return bodyRevisions; }
    const QList<MailLabel> &labels() const override { return labelList; }
    const Account *account(QStringView id) const override
    {
        for (const Account &candidate : accountList) {
            if (candidate.id == id)
                return &candidate;
        }
        return nullptr;
    }
    const QList<QString> &vips() const override { return vipList; }
    FolderRole role(const MessageSummary &message) const override
    {
        return roles.value(message.accountID + QChar(1) + message.folderRawPath, FolderRole::other);
    }
    std::optional<MessageBody> loadBody(const QString &id) const override
    {
        const auto found = savedBodies.constFind(id);
        return found == savedBodies.cend() ? std::nullopt : std::optional<MessageBody>(*found);
    }
    double now() const override { return fixedNow; }
    SearchCalendar calendar() const override { return fixedCalendar; }

    void setBody(const QString &id, MessageBody body)
    {
        bodyMap.insert(id, std::move(body));
        bodyRevisions.insert(id, nextBodyRevision());
    }
    void removeBody(const QString &id)
    {
        bodyMap.remove(id);
        bodyRevisions.remove(id);
    }

    void setRole(const QString &accountID, const QString &rawPath, FolderRole role)
    {
        roles.insert(accountID + QChar(1) + rawPath, role);
    }

    // A message in the given folder; its id follows the store's form. The reference lasts until the next add.
    MessageSummary &add(const QString &accountID, const QString &folder, std::uint32_t uid)
    {
        MessageSummary message;
        message.accountID = accountID;
        message.folderRawPath = folder;
        message.uid = uid;
        message.id = accountID + QChar(1) + folder + QChar(1) + QString::number(uid);
        message.date = fixedNow;
        messageMap.insert(message.id, message);
        return *messageMap.edit(message.id);
    }
};
