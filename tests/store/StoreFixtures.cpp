/*
 * Builds small fixed records for the store tests (an account, a folder, a message and a saved
 * state), plus file read and write helpers. The saved state's pieces point at one another by
 * matching ids, and its local-meta key matches what message() gives for uid 1 of acct-1.
 */
#include "StoreFixtures.h"

#include "SavedState.h"

#include <QFile>
#include <QtTest>

namespace StoreFixtures {

Account account(const QString &id, const QString &email)
{
    // Only the id and email vary between accounts; the email also serves as the username.
    Account value;
    value.id = id;
    value.name = u"Work"_qs;
    value.email = email;
    value.senderName = u"Noor Fixture"_qs;
    value.imap = ServerConfig{u"imap.fixture.example"_qs, 993, Security::tls};
    value.smtp = ServerConfig{u"smtp.fixture.example"_qs, 465, Security::tls};
    value.username = email;
    value.createdAt = 1'700'000'000;
    return value;
}

Folder folder(const QString &accountID, const QString &rawPath, FolderRole role)
{
    Folder value;
    value.accountID = accountID;
    value.rawPath = rawPath;
    value.path = rawPath;
    value.delimiter = u"/"_qs;
    value.role = role;
    return value;
}

MessageSummary message(const QString &accountID, const QString &rawPath, std::uint32_t uid, double date)
{
    MessageSummary value;
    // The id joins account, raw path and uid with U+0001. For example, acct-1, INBOX and 3 join
    // with that character between them, so the same uid in two folders gives two ids.
    value.id = accountID + QChar(1) + rawPath + QChar(1) + QString::number(uid);
    value.accountID = accountID;
    value.folderRawPath = rawPath;
    value.uid = uid;
    value.messageID = u"m%1@fixture.example"_qs.arg(uid);
    value.from = MailAddress{u"Ada Sender"_qs, u"ada@sender.example"_qs};
    value.to = {MailAddress{u"Noor Fixture"_qs, u"noor@fixture.example"_qs}};
    value.subject = u"Subject %1"_qs.arg(uid);
    value.preview = u"Preview of message %1 with a little text"_qs.arg(uid);
    value.date = date;
    value.size = 2048;
    return value;
}

SavedState state()
{
    SavedState value;
    value.settings.checkEveryMinutes = 7;
    value.accounts = {account(u"acct-1"_qs)};
    MailLabel label;
    label.id = u"label-1"_qs;
    label.name = u"Label"_qs;
    label.colorHex = 0x30A46C;
    value.labels = {label};
    value.vips = {u"vip@fixture.example"_qs};
    LocalMeta meta;
    meta.labels = {u"label-1"_qs};
    meta.pinned = true;
    // The key is the account id and Message-ID joined by "|", the message that message() builds
    // for uid 1.
    value.localMeta = QMap<QString, LocalMeta>{{u"acct-1|m1@fixture.example"_qs, meta}};
    ActivityItem item;
    item.id = u"activity-1"_qs;
    item.title = u"Sent"_qs;
    item.date = 1'700'000'000;
    value.activity = {item};
    return value;
}

SavedState realState()
{
    // This keeps everything state() sets and changes only these two settings.
    SavedState value = state();
    value.settings.demoMode = false;
    value.settings.codeRulesVersion = 2;
    return value;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure these macros record it and return from this helper only, not from the calling
    // test.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace StoreFixtures
