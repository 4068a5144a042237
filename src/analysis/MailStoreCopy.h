#pragma once

#include "MailStoreView.h"

#include <functional>

// What search reads of a store, copied on the store's thread so that a search can run on another while the store
// changes. The tables are implicitly shared: a copy costs little, and the store's next write copies only what it
// touches. Saved bodies are not read (a copy never reaches the disk), and the clock and calendar stay those of
// the moment of the copy, so that "today" means what it meant when the query was typed.
class MailStoreCopy final : public MailStoreView
{
public:
    MailStoreCopy(const MailStoreView &store, QHash<QString, MessageBody> bodies, QList<Account> accounts,
                  std::function<FolderRole(const MessageSummary &)> role);

    const AppSettings &settings() const override { return m_settings; }
    const MessageTable &messages() const override { return m_messages; }
    const MessageBody *body(const QString &id) const override;
    quint64 bodyRevision(const QString &id) const override { return m_bodyRevisions.value(id); }
    const QHash<QString, quint64> &heldBodyRevisions() const override { return m_bodyRevisions; }
    const QList<MailLabel> &labels() const override { return m_labels; }
    const Account *account(QStringView id) const override;
    const QList<QString> &vips() const override { return m_vips; }
    FolderRole role(const MessageSummary &message) const override { return m_role(message); }
    std::optional<MessageBody> loadBody(const QString &) const override { return std::nullopt; }
    double now() const override { return m_now; }
    SearchCalendar calendar() const override { return m_calendar; }

private:
    AppSettings m_settings;
    MessageTable m_messages;
    QHash<QString, MessageBody> m_bodies;
    QHash<QString, quint64> m_bodyRevisions;
    QList<MailLabel> m_labels;
    QList<Account> m_accounts;
    QList<QString> m_vips;
    std::function<FolderRole(const MessageSummary &)> m_role;
    double m_now = 0;
    SearchCalendar m_calendar;
};
