/*
 * Builds a MailStore in a temporary directory with one account, its inbox, Sent and Archive
 * folders, and any extra folders asked for. It also provides helpers to add messages, find sidebar
 * rows by key and write a picture file.
 */
#include "SidebarFixture.h"

#include "StoreFixtures.h"

#include <QImage>

// m_root is declared before m_store, so the temporary directory exists when the store's path is
// built from it.
SidebarFixture::SidebarFixture(const QStringList &customFolders)
    : m_store(std::make_unique<MailStore>(m_root.path() + u"/root"_qs))
{
    // Demo data, labels and smart folders are cleared, so the sidebar shows only what the fixture
    // adds.
    m_store->removeDemo();
    m_store->setLabels({});
    m_store->userCollections().setSmartFolders({});
    m_store->setAccounts({StoreFixtures::account(u"acct-1"_qs)});
    QList<Folder> folders{StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox),
                          StoreFixtures::folder(u"acct-1"_qs, u"Sent"_qs, FolderRole::sent),
                          StoreFixtures::folder(u"acct-1"_qs, u"Archive"_qs, FolderRole::archive)};
    for (const QString &path : customFolders)
        folders.append(StoreFixtures::folder(u"acct-1"_qs, path, FolderRole::other));
    m_store->setFolders({{u"acct-1"_qs, folders}});
}

QString SidebarFixture::addMessage(const QString &rawPath, std::uint32_t uid, bool seen)
{
    // The timestamp grows with the uid, so uid 3 is dated 1,700,000,003 and a higher uid is always
    // newer.
    MessageSummary message = StoreFixtures::message(u"acct-1"_qs, rawPath, uid, 1'700'000'000 + uid);
    message.seen = seen;
    m_store->setMessage(message);
    return message.id;
}

const SidebarRowData *findRow(const QList<SidebarRowData> &rows, QStringView key)
{
    for (const SidebarRowData &row : rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

QString pictureFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(u"face.png"_qs);
    QImage face(40, 40, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    // An empty path means the save failed.
    return face.save(path) ? path : QString();
}
