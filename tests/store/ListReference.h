#pragma once

#include "ListItem.h"
#include "MailStore.h"

#include <QList>
#include <QString>

// The message list and its counts worked out the long way, straight from the rules: every answer walks the
// store's data afresh, with no table, cache or index kept between questions. Messages are met in id order,
// the position the store promises for rows of equal sort keys.
namespace ListReference {

// The per-sender tallies and the addresses written to, counted afresh for one question.
struct Tallies {
    struct Votes {
        int total = 0;
        int primary = 0;
        QHash<InboxCategory, int> byCategory;
    };
    QHash<QString, Votes> votes;
    QSet<QString> wroteTo;
};

// The accounts the folder and account-inbox views may show, and those every other view may show.
struct Scopes {
    QList<QString> workspace;
    QList<QString> view;
    // Kept out of All Inboxes.
    QList<QString> hidden;
};

FolderRole role(const MailStore &store, const MessageSummary &message);
Scopes scopes(const MailStore &store);
bool matches(const MailStore &store, const Scopes &scopes, const MessageSummary &message,
             const MailboxSelection &selection, double now);
Tallies tallies(const MailStore &store);
bool matches(const MailStore &store, const MessageSummary &message, const MailboxSelection &selection, double now);
InboxCategory tab(const MailStore &store, const Tallies &tallies, const MessageSummary &message);
QList<ListItem> listItems(const MailStore &store, double now);
int unreadCount(const MailStore &store, const MailboxSelection &selection, double now);
int unseenCount(const MailStore &store, const MailboxSelection &selection, double now);
int categoryUnread(const MailStore &store, InboxCategory category, double now);
int folderUnread(const MailStore &store, const Folder &folder);
QHash<SmartBox, int> smartBoxCounts(const MailStore &store, double now);

} // namespace ListReference
