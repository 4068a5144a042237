/*
 * Builds a mail store in a temporary directory with a manual clock, a set of accounts each with
 * five role folders, and engines that only record older-mail requests into a list the fixture
 * shares with each engine; add and fill then put dated inbox messages into it.
 */
#include "ListFixture.h"

#include "StoreFixtures.h"

// Records "folder#count" under this engine's account and finishes at once without loading
// anything.
QCoro::Task<void> OlderRecorder::loadOlder(QString folder, int count)
{
    m_requests->append({m_accountID, folder + u'#' + QString::number(count)});
    co_return;
}

// Members are built in declaration order, so m_root exists before m_store is given a path inside
// it.
ListFixture::ListFixture(int accounts)
    : m_clock(std::make_shared<ManualClock>(noon)),
      m_requests(std::make_shared<QList<std::pair<QString, QString>>>()),
      m_store(std::make_unique<MailStore>(m_root.path() + u"/root"_qs))
{
    // Demo mail, labels and smart folders are cleared so that every row a test sees comes from the
    // fixture.
    m_store->removeDemo();
    m_store->setClock(m_clock);
    m_store->setLabels({});
    m_store->userCollections().setSmartFolders({});
    QList<Account> list;
    QHash<QString, QList<Folder>> folders;
    for (int i = 1; i <= accounts; ++i) {
        const QString id = u"acct-%1"_qs.arg(i);
        list.append(StoreFixtures::account(id, u"noor%1@fixture.example"_qs.arg(i)));
        folders.insert(id, {StoreFixtures::folder(id, u"INBOX"_qs, FolderRole::inbox),
                            StoreFixtures::folder(id, u"Sent"_qs, FolderRole::sent),
                            StoreFixtures::folder(id, u"Archive"_qs, FolderRole::archive),
                            StoreFixtures::folder(id, u"Junk"_qs, FolderRole::spam),
                            StoreFixtures::folder(id, u"Trash"_qs, FolderRole::trash)});
    }
    m_store->setAccounts(list);
    m_store->setFolders(folders);
    // Every engine appends to the same shared list, so olderRequests shows the requests of all
    // accounts together.
    m_store->setEngineFactory([requests = m_requests](const QString &accountID, MailStore &) {
        return std::make_shared<OlderRecorder>(accountID, requests);
    });
}

QString ListFixture::add(std::uint32_t uid, bool seen, const QString &account)
{
    // A message is dated a day before noon plus one minute per uid: uid 1 at noon − 86400 + 60,
    // uid 3 at noon − 86400 + 180, so a higher uid is newer.
    MessageSummary message = StoreFixtures::message(account, u"INBOX"_qs, uid, noon - 86400 + 60.0 * uid);
    message.seen = seen;
    // Every message its own conversation, so rows and messages are one to one.
    message.messageID = u"m%1.%2@fixture.example"_qs.arg(uid).arg(account);
    message.subject = u"Subject %1 of %2"_qs.arg(uid).arg(account);
    m_store->setMessage(message);
    return message.id;
}

QStringList ListFixture::fill(int count)
{
    QStringList ids;
    for (int uid = 1; uid <= count; ++uid)
        ids.prepend(add(std::uint32_t(uid)));
    return ids;
}
