/*
 * Builds a mail store in a temporary directory for the AI tests, with the sample mailbox removed,
 * one account with inbox and sent folders, and the write-in-my-style setting turned off. add fills
 * one reusable summary that the caller may edit, and commit then writes it, with an optional body,
 * into the store.
 */
#include "AIStoreFixture.h"

#include "Timestamp.h"

#include <QTimeZone>

// m_dir is declared before m_store, so the directory exists when the store opens its path, and the
// store is destroyed before the directory is removed.
AIStoreFixture::AIStoreFixture()
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_store(std::make_unique<MailStore>(m_dir->path()))
{
    m_store->removeDemo();
    Account noor;
    noor.id = account;
    noor.name = u"Work"_qs;
    noor.email = me;
    noor.senderName = u"Noor Adler"_qs;
    noor.aliases = {MailAddress{u"Noor"_qs, u"n.adler@alias.example"_qs}};
    m_store->setAccounts({noor});
    Folder in;
    in.accountID = account;
    in.rawPath = inbox;
    in.path = inbox;
    in.role = FolderRole::inbox;
    // Copying the inbox keeps the account id, so only the path and the role need changing.
    Folder out = in;
    out.rawPath = sent;
    out.path = sent;
    out.role = FolderRole::sent;
    m_store->accountDirectory().setFolderList(account, {in, out});
    // The settings are read, changed and written back whole, so every other setting keeps the
    // value the store gave it.
    AppSettings settings = m_store->settings();
    settings.writeInMyStyle = false;
    m_store->setSettings(settings);
}

double AIStoreFixture::now()
{
    return Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 9), QTime(15, 20), QTimeZone("Europe/Berlin")));
}

MessageSummary &AIStoreFixture::add(const QString &folder, std::uint32_t uid, double date, const MailAddress &from,
                                    const QString &subject, const QString &preview)
{
    // Resetting first stops flags or threading set on the previous message from carrying over.
    m_last = MessageSummary();
    // The id joins account, folder and uid with U+0001, so uid 3 in the inbox gives acct-1,
    // U+0001, INBOX, U+0001, 3.
    m_last.id = account + QChar(1) + folder + QChar(1) + QString::number(uid);
    m_last.accountID = account;
    m_last.folderRawPath = folder;
    m_last.uid = uid;
    m_last.messageID = u"m%1@fixture.example"_qs.arg(uid);
    m_last.from = from;
    m_last.to = {MailAddress{u"Noor Adler"_qs, me}};
    m_last.subject = subject;
    m_last.preview = preview;
    m_last.date = date;
    return m_last;
}

void AIStoreFixture::commit(const MessageSummary &message, const std::optional<QString> &text)
{
    m_store->setMessage(message);
    // Without text no body is stored at all.
    if (text) {
        MessageBody body;
        body.text = *text;
        m_store->setBody(message.id, body);
    }
}
