/*
 * Checks the built-in sample mailbox that DemoData builds. It checks the counts of accounts,
 * folders, tones, smart folders and messages, and that every account address, host, sender,
 * recipient and Message-ID ends in ".example". It checks that each message's uid, id and
 * Message-ID follow from its place in the list, and it pins the particular messages and fields
 * other checks depend on. build() fixes a local "now", so the times and day placement are the same
 * on every run. The last test opens a MailStore twice on one temporary root to see that a detected
 * code is the same after a restart.
 */
#include "CodeDetector.h"
#include "DemoData.h"
#include "MailStore.h"
#include "Timestamp.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

// The built-in sample mailbox: its shape, its invented addresses and what the checks rely on.
class tst_DemoData : public QObject {
    Q_OBJECT

private slots:
    void shape();
    void everyAddressIsInvented();
    void messagesFollowTheirSeeds();
    void whatTheChecksRelyOn();
    void oneCodePerMessage();
    void codeKeptOverARestart();
};

namespace {

// Each call builds the 49 pairs anew from the same fixed reference time, turned into a Timestamp,
// so indexes and times are the same in every test.
QList<std::pair<MessageSummary, MessageBody>> build()
{
    // 08:00 local time, so that some day-0 messages lie later in the day.
    const QDateTime now(QDate(2026, 3, 3), QTime(8, 0));
    return DemoData::messages(Timestamp::fromDateTime(now));
}

} // namespace

void tst_DemoData::shape()
{
    QCOMPARE(DemoData::accounts().size(), 4);
    QCOMPARE(DemoData::folders().size(), 26);
    QCOMPARE(DemoData::tones().size(), 28);
    QCOMPARE(DemoData::smartFolders().size(), 2);
    const auto first = DemoData::smartFolders();
    const auto second = DemoData::smartFolders();
    // Two calls give different ids to the third rule of the second smart folder, so rule ids are
    // not fixed constants.
    QVERIFY(first[1].rules[2].id != second[1].rules[2].id);

    for (const Folder &folder : DemoData::folders()) {
        // Only the demo-personal account uses the Gmail-style sent path; every other account's
        // sent folder must be plain "Sent".
        const bool gmail = folder.accountID == u"demo-personal";
        if (folder.role == FolderRole::sent)
            QCOMPARE(folder.rawPath, gmail ? u"[Gmail]/Sent Mail"_qs : u"Sent"_qs);
    }
    const QList<Folder> folders = DemoData::folders();
    // Folder order is part of the shape: the nested folder sits right after its parent, and it has
    // role other.
    QCOMPARE(folders[12].rawPath, u"Projects"_qs);
    QCOMPARE(folders[13].rawPath, u"Projects/Fieldnotes"_qs);
    QCOMPARE(folders[13].role, FolderRole::other);
}

void tst_DemoData::everyAddressIsInvented()
{
    QStringList addresses;
    for (const Account &account : DemoData::accounts())
        addresses << account.email << account.imap.host << account.smtp.host;
    // Sender, To and Cc addresses and each Message-ID join the account addresses and hosts; a
    // failing entry is printed by QVERIFY2.
    for (const auto &[summary, body] : build()) {
        addresses << summary.from.email;
        for (const MailAddress &to : summary.to + summary.cc)
            addresses << to.email;
        addresses << summary.messageID;
    }
    for (const QString &address : addresses)
        QVERIFY2(address.endsWith(u".example"), qPrintable(address));
}

void tst_DemoData::messagesFollowTheirSeeds()
{
    const auto pairs = build();
    QCOMPARE(pairs.size(), 49);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const MessageSummary &summary = pairs[i].first;
        // The uid is 1000 plus the index. The id joins account, folder path and uid with a U+0001
        // separator between them; index 3 gives account, U+0001, folder, U+0001, "1003".
        QCOMPARE(summary.uid, std::uint32_t(1000 + i));
        QCOMPARE(summary.id, summary.accountID + QChar(1) + summary.folderRawPath + QChar(1) + QString::number(1000 + i));
        QVERIFY(summary.messageID.startsWith(u"demo-%1@"_qs.arg(i)));
        // Where a message has List-Unsubscribe, it must point at /unsubscribe over https on the
        // sender's own domain.
        if (summary.listUnsubscribe)
            QCOMPARE(*summary.listUnsubscribe, u"<https://"_qs + summary.from.domain() + u"/unsubscribe>"_qs);
        // The body's tracker count and the summary's trackersBlocked must agree for every message.
        QCOMPARE(pairs[i].second.trackerCount, summary.trackersBlocked);
    }
    const MessageBody &newsletter = pairs[0].second;
    QVERIFY(newsletter.html);
    QVERIFY(newsletter.text && newsletter.text->contains(u"Room to read"));
    QCOMPARE(newsletter.remoteImageCount, 5);
    QCOMPARE(newsletter.trackerCount, 3);
    QCOMPARE(pairs[13].second.remoteImageCount, 3);
    QCOMPARE(pairs[5].second.remoteImageCount, 0);

    // Day 0 at 12:18 stays later than `now` (08:00).
    QCOMPARE(Timestamp::toDateTime(pairs[0].first.date).toLocalTime().time(), QTime(12, 18));
    // The summary of message 2 reads 11:02 local time, while its body text must still contain " at
    // 11:01.".
    QCOMPARE(Timestamp::toDateTime(pairs[2].first.date).toLocalTime().time(), QTime(11, 2));
    QVERIFY(pairs[2].second.text->contains(u" at 11:01."));

    // Messages 40 to 43 come from the user to a single recipient, and only 42 and 43 are drafts.
    for (int own : {40, 41, 42, 43}) {
        const MessageSummary &summary = pairs[own].first;
        QCOMPARE(summary.from.name, DemoData::userName());
        QCOMPARE(summary.to.size(), 1);
        QCOMPARE(summary.isDraft, own >= 42);
    }
    for (int i = 23; i <= 39; ++i) {
        const MessageSummary &summary = pairs[i].first;
        QVERIFY(summary.flagged);
        // Flagged messages 23 to 39 carry a label that depends on their account; demo-personal and
        // any other account carry none.
        const QList<QString> expected = summary.accountID == u"demo-studio" ? QList<QString>{u"label-work"_qs}
            : summary.accountID == u"demo-freelance"                        ? QList<QString>{u"label-clients"_qs}
                                                                            : QList<QString>{};
        QCOMPARE(summary.labelIDs, expected);
    }
}

void tst_DemoData::whatTheChecksRelyOn()
{
    const auto pairs = build();
    QCOMPARE(pairs[0].first.from.name, u"Fieldnotes Weekly"_qs);
    QVERIFY(pairs[0].first.from.email.startsWith(u"hello@fieldnotes."));
    const QString searchable = (pairs[0].first.subject + pairs[0].first.preview + *pairs[0].second.text).toLower();
    // The newsletter's subject, preview and text, lowercased, contain none of these words.
    for (const char *word : {"blue", "lisbon", "boarding", "pass", "zzzz"})
        QVERIFY2(!searchable.contains(QLatin1StringView(word)), word);
    QCOMPARE(pairs[12].first.from.name, u"Cloudnote"_qs);
    QCOMPARE(pairs[12].first.code, std::optional<QString>(u"558114"_qs));
    QVERIFY(std::any_of(pairs.cbegin(), pairs.cend(), [](const auto &p) { return p.first.isNewSender; }));
    QVERIFY(std::any_of(pairs.cbegin(), pairs.cend(), [](const auto &p) { return !p.first.cc.isEmpty(); }));
    // The sent replies are threaded to what they answer.
    QCOMPARE(pairs[40].first.inReplyTo, std::optional<QString>(pairs[1].first.messageID));
    QCOMPARE(pairs[40].first.threadKey(), pairs[1].first.threadKey());
    QCOMPARE(pairs[41].first.threadKey(), pairs[7].first.threadKey());
    // Exactly three sample accounts have an address beginning with "noor".
    int ownNoor = 0;
    for (const Account &account : DemoData::accounts())
        ownNoor += account.email.startsWith(u"noor") ? 1 : 0;
    QCOMPARE(ownNoor, 3);
}

// Chip, code card and alert read the summary's code, the reader and a loaded body the text: every
// sample mail with a code names the same one in its preview and its body.
void tst_DemoData::oneCodePerMessage()
{
    int withCode = 0;
    for (const auto &[summary, body] : build()) {
        // The code found in subject and preview must equal the stored summary code. The code found
        // in the body, where there is one, must agree with it. Exactly one sample message has a
        // code.
        const std::optional<QString> inPreview = CodeDetector::code(summary.subject, summary.preview, false);
        const std::optional<QString> inBody = CodeDetector::code(summary.subject, body.text.value_or(QString()), false);
        QCOMPARE(summary.code, inPreview);
        if (inBody)
            QCOMPARE(inBody, inPreview);
        withCode += summary.code ? 1 : 0;
    }
    QCOMPARE(withCode, 1);
}

// The first start rechecks codes once for the data folder; the next start rebuilds the sample.
void tst_DemoData::codeKeptOverARestart()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Each call opens a fresh MailStore on the same root and saves at once. It returns the code of
    // the Cloudnote message, or nullopt if there is none, and the store is destroyed on return.
    const auto cloudnoteCode = [&] {
        MailStore store(root.path());
        store.saveNow();
        for (const MessageSummary &message : store.messages()) {
            if (message.from.name == u"Cloudnote")
                return message.code;
        }
        return std::optional<QString>();
    };
    const std::optional<QString> first = cloudnoteCode();
    QCOMPARE(first, std::optional<QString>(u"558114"_qs));
    // The second open of the same root must report the same code as the first.
    QCOMPARE(cloudnoteCode(), first);
}

QTEST_GUILESS_MAIN(tst_DemoData)
#include "tst_DemoData.moc"
