/*
 * Fills a MailStore with a single account "a" whose four folders carry the inbox, archive, trash
 * and drafts roles, then replaces its messages with the given table. inboxMail builds matching
 * Inbox summaries from Ada that share a sender and a date and differ only in id and in their read
 * and star flags.
 */
#include "OneAccountStore.h"

#include "MailStore.h"

namespace {

// Every folder belongs to account "a", and its displayed path equals its raw path.
Folder folder(const QString &rawPath, FolderRole role)
{
    Folder value;
    value.accountID = u"a"_qs;
    value.rawPath = rawPath;
    value.path = rawPath;
    value.role = role;
    return value;
}

} // namespace

void oneAccountStore(MailStore &store, const MessageTable &messages)
{
    Account account;
    account.id = u"a"_qs;
    account.email = u"me@own.example"_qs;
    store.setAccounts({account});
    // The folder table is keyed by account id, so its key must match account.id.
    store.setFolders({{u"a"_qs,
                       {folder(u"INBOX"_qs, FolderRole::inbox), folder(u"Archive"_qs, FolderRole::archive),
                        folder(u"Trash"_qs, FolderRole::trash), folder(u"Drafts"_qs, FolderRole::drafts)}}});
    store.setMessages(messages);
}

MessageSummary inboxMail(const QString &id, bool seen, bool flagged)
{
    MessageSummary value;
    value.id = id;
    value.accountID = u"a"_qs;
    value.folderRawPath = u"INBOX"_qs;
    value.messageID = id + u"@sender.example"_qs;
    value.from = MailAddress{u"Ada"_qs, u"ada@sender.example"_qs};
    value.date = 1'800'000'000;
    value.seen = seen;
    value.flagged = flagged;
    return value;
}
