#include "ScriptedAccount.h"

ScriptedAccount::ScriptedAccount(quint16 port) : store(root.path())
{
    Account account;
    account.id = u"acc"_qs;
    account.imap = ServerConfig{u"127.0.0.1"_qs, port, Security::none};
    account.username = u"user"_qs;
    store.setAccounts({account});
    Folder inbox;
    inbox.accountID = u"acc"_qs;
    inbox.rawPath = u"INBOX"_qs;
    inbox.path = u"INBOX"_qs;
    inbox.role = FolderRole::inbox;
    store.accountDirectory().setFolderList(u"acc"_qs, {inbox});
}
