#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "FolderRole.h"
#include "MailLabel.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "SearchCalendar.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What search, smart folders and retrieval read of the mail store. The store implements it; search never
// writes through it. Everything is read on the main thread, where the store lives.
class MailStoreView
{
public:
    virtual ~MailStoreView() = default;

    virtual const AppSettings &settings() const = 0;
    // Every message of every account by id; the order is unspecified.
    virtual const MessageTable &messages() const = 0;
    // The body held in memory for a message id, or null.
    virtual const MessageBody *body(const QString &id) const = 0;
    // Changes whenever the body held for the id is set or removed; 0 while none is held. Drawn from one
    // counter for the whole process, so caches shared by several stores never take one body for another.
    virtual quint64 bodyRevision(const QString &id) const = 0;
    // The revision of every body held, by message id.
    virtual const QHash<QString, quint64> &heldBodyRevisions() const = 0;
    // The user's labels in the store's order.
    virtual const QList<MailLabel> &labels() const = 0;
    // The first label with this id, or null.
    virtual const MailLabel *label(QStringView id) const;
    // The first account with this id, or null.
    virtual const Account *account(QStringView id) const = 0;
    // VIP addresses, lower-cased.
    virtual const QList<QString> &vips() const = 0;
    // The role of the folder the message lies in for its account (overrides first); `other` when unknown.
    virtual FolderRole role(const MessageSummary &message) const = 0;
    // The saved body of a message from the data folder; nothing when missing or undecodable.
    virtual std::optional<MessageBody> loadBody(const QString &id) const = 0;

    // The moment and the calendar that date words ("today", "last week") are read against.
    virtual double now() const;
    virtual SearchCalendar calendar() const;

    // The next body revision (never 0).
    static quint64 nextBodyRevision();
};
