#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "Folder.h"
#include "MailLabel.h"
#include "MailboxSelection.h"
#include "OutgoingMessage.h"
#include "SmartFolder.h"
#include "Workspace.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The names the window gives the mailbox shown: the list's title for the selection, and the Scheduled
// box's title and the messages it lists.
//
// Invariants:
// - a search active titles the list "Search", whatever the selection;
// - a label, smart folder, folder or account that is gone titles the list by its kind ("Label", "Smart
//   Folder", the folder's raw path, "Inbox"); an inbox folder is titled by its account's name;
// - All Inboxes is titled by the account in focus, else by the workspace shown, else "All Inboxes";
// - the Scheduled box lists the failed messages and those scheduled (a record without the flag: due later
//   than the undo-send delay from now), earliest first, equal times in the outbox's order; it is titled
//   "Outbox" while any queued message failed.
class MailboxTitles {
public:
    struct Source {
        std::function<const MailboxSelection &()> selection;
        std::function<bool()> searchActive;
        std::function<const MailLabel *(QStringView id)> label;
        const QList<SmartFolder> &smartFolders;
        std::function<std::optional<Folder>(const QString &accountID, const QString &rawPath)> folder;
        std::function<const QList<Account> &()> accounts;
        std::function<const Account *(QStringView id)> account;
        std::function<const Account *()> focusedAccount;
        const std::optional<QString> &workspaceID;
        const QList<Workspace> &workspaces;
        std::function<const QList<OutgoingMessage> &()> outgoing;
        const AppSettings &settings;
        std::function<double()> now;
    };

    explicit MailboxTitles(Source source);

    QString listTitle() const;
    QList<OutgoingMessage> scheduledMessages() const;
    QString scheduledTitle() const;

private:
    Source m_source;
};
