#pragma once

#include "MessageTable.h"

#include <QString>

class MailStore;
struct MessageSummary;

// A store of one account "a" (me@own.example) whose Inbox, Archive, Trash and Drafts carry their
// roles, holding `messages` in place of the sample mailbox.
void oneAccountStore(MailStore &store, const MessageTable &messages);

// A message from Ada in that account's Inbox.
MessageSummary inboxMail(const QString &id, bool seen, bool flagged);
