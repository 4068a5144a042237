#pragma once

#include "MailStore.h"
#include "ManualClock.h"

#include <QTemporaryDir>

#include <memory>

// A store of real accounts on a private folder, for the message menus:
//   "work" (named "Work"): INBOX, Sent, Drafts, Archive, Junk, Trash and the user folder "Projects/Alpha";
//   "home" ("Home"): INBOX and "Sent Items" (a sent folder under another server name);
//   "sample" ("Sample", a sample account): INBOX;
//   "fresh" ("Fresh"): no folder list yet.
// The clock stands at a Wednesday, 10:00 UTC.
class MenuStore {
public:
    static constexpr double now = 1'781'085'600; // 2026-06-10 10:00 UTC
    MenuStore();

    MailStore &store() { return *m_store; }
    // A message from Ada Sender <ada@sender.example> in a folder of an account; unread, unstarred.
    QString add(const QString &account, const QString &rawPath, std::uint32_t uid);
    MessageSummary message(const QString &id) const { return m_store->messages().value(id); }
    void change(const QString &id, const std::function<void(MessageSummary &)> &edit);

private:
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
};
