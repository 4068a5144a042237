/*
 * Builds the fixed mail store the menu tests share: a MailStore under a temporary folder, cleared
 * of demo data and labels, and held at the header's constant instant by a ManualClock. Of its four
 * accounts, only work, home and sample get folder lists. add() and change() then put messages in
 * through setMessage and edit them the same way.
 */
#include "MenuStore.h"

#include "StoreFixtures.h"

// m_root is declared before m_store, so the temporary folder already exists when its path is taken
// here.
MenuStore::MenuStore() : m_store(std::make_unique<MailStore>(m_root.path() + u"/root"_qs))
{
    m_store->removeDemo();
    m_store->setClock(std::make_shared<ManualClock>(now));
    m_store->setLabels({});
    // Each account gets the address "<id>@fixture.example", and only "sample" is marked as a demo
    // account.
    const auto account = [](const QString &id, const QString &name, bool demo = false) {
        Account value = StoreFixtures::account(id, id + u"@fixture.example"_qs);
        value.name = name;
        value.isDemo = demo;
        return value;
    };
    m_store->setAccounts({account(u"work"_qs, u"Work"_qs), account(u"home"_qs, u"Home"_qs),
                          account(u"sample"_qs, u"Sample"_qs, true), account(u"fresh"_qs, u"Fresh"_qs)});
    using StoreFixtures::folder;
    // "fresh" has no entry here, so it stays an account without a folder list.
    m_store->setFolders({{u"work"_qs,
                          {folder(u"work"_qs, u"INBOX"_qs, FolderRole::inbox), folder(u"work"_qs, u"Sent"_qs, FolderRole::sent),
                           folder(u"work"_qs, u"Drafts"_qs, FolderRole::drafts),
                           folder(u"work"_qs, u"Archive"_qs, FolderRole::archive),
                           folder(u"work"_qs, u"Junk"_qs, FolderRole::spam), folder(u"work"_qs, u"Trash"_qs, FolderRole::trash),
                           folder(u"work"_qs, u"Projects/Alpha"_qs, FolderRole::other)}},
                         {u"home"_qs,
                          {folder(u"home"_qs, u"INBOX"_qs, FolderRole::inbox),
                           folder(u"home"_qs, u"Sent Items"_qs, FolderRole::sent)}},
                         {u"sample"_qs, {folder(u"sample"_qs, u"INBOX"_qs, FolderRole::inbox)}}});
}

QString MenuStore::add(const QString &account, const QString &rawPath, std::uint32_t uid)
{
    // Each message is dated uid seconds after one hour before now, so uid 2 lands at now − 3598
    // and a higher uid is newer.
    MessageSummary message = StoreFixtures::message(account, rawPath, uid, now - 3600 + uid);
    // The Message-ID "m<uid>.<account>@fixture.example" lets a test find a message again by this
    // field alone.
    message.messageID = u"m%1.%2@fixture.example"_qs.arg(uid).arg(account);
    m_store->setMessage(message);
    return message.id;
}

void MenuStore::change(const QString &id, const std::function<void(MessageSummary &)> &edit)
{
    // Read, edit, write back: the edit works on a copy, and only setMessage stores it.
    MessageSummary message = m_store->messages().value(id);
    edit(message);
    m_store->setMessage(message);
}
