/*
 * Checks SmartBoxCounts::countAll, which tallies how many messages land in each smart box for a
 * set of accounts, and visibleSmartBoxes, which turns those tallies into the boxes to show. Test
 * messages come from the local helpers. Folder roles come from a fixed table keyed by account and
 * folder path, and topics come from the real topicOf, so each row drives the whole counting path
 * with known inputs. Tallies are flattened to a "box:count" string so that a row can state its
 * expected result as one value.
 */
#include "SmartBoxCounts.h"

#include <QTest>

using Messages = QList<MessageSummary>;
using Boxes = QList<SmartBox>;
using Counts = QHash<SmartBox, int>;
// Registers the aliases with the meta-type system so that QTest data columns can hold them.
Q_DECLARE_METATYPE(Messages)
Q_DECLARE_METATYPE(Boxes)
Q_DECLARE_METATYPE(Counts)

namespace {

// Fixed reference time in seconds. Every built message is dated one hour before it, so rules with
// a time window treat them all as recent.
constexpr double now = 1'710'000'000;
const QString allMail = u"[Gmail]/All Mail"_qs;

// Account "A" has a role for every folder but "Work"; account "B" only an inbox.
FolderRole roleOf(const MessageSummary &message)
{
    static const QHash<QString, FolderRole> roles{
        {u"A/INBOX"_qs, FolderRole::inbox}, {u"A/[Gmail]/All Mail"_qs, FolderRole::all},
        {u"A/Sent"_qs, FolderRole::sent},   {u"A/Drafts"_qs, FolderRole::drafts},
        {u"A/Spam"_qs, FolderRole::spam},   {u"A/Trash"_qs, FolderRole::trash},
        {u"B/INBOX"_qs, FolderRole::inbox}};
    // The key joins account and raw path, so "A" and "Sent" give "A/Sent". Any pair missing from
    // the table, such as "A/Work" or "B/Sent", falls back to FolderRole::other.
    return roles.value(message.accountID + u'/' + message.folderRawPath, FolderRole::other);
}

MessageSummary message(const QString &account, const QString &folder, std::uint32_t uid, const QString &messageID,
                       const QString &subject, InboxCategory category = InboxCategory::primary, bool code = false)
{
    MessageSummary summary;
    summary.accountID = account;
    summary.folderRawPath = folder;
    summary.uid = uid;
    // Joining account, folder and uid with \x01 gives each copy its own id, even when copies share
    // a Message-ID. The rows that merge copies therefore show that merging rests on messageID
    // within an account, not on id.
    summary.id = account + u'\x01' + folder + u'\x01' + QString::number(uid);
    summary.messageID = messageID;
    summary.subject = subject;
    summary.category = category;
    // Only code mails get a code, so every other message leaves the code field empty.
    if (code)
        summary.code = u"482913"_qs;
    // One hour old is inside the three-day codes window that tst_SmartBoxMembership checks.
    summary.date = now - 3600;
    return summary;
}

// The rows show that a primary-tab message titled "Your code" with a code set is counted in both
// codes and security.
MessageSummary codeMail(const QString &account, const QString &folder, std::uint32_t uid, const QString &messageID)
{
    return message(account, folder, uid, messageID, u"Your code"_qs, InboxCategory::primary, true);
}

// "box:count" in box order, boxes without an entry left out; a zero entry would show.
QString text(const Counts &counts)
{
    QStringList parts;
    // Walking allCases fixes the output to box order whatever the hash order is. A stored zero
    // would still print as "box:0", so an empty expectation proves that no entry was stored at
    // all.
    for (SmartBox box : allCases<SmartBox>()) {
        if (counts.contains(box))
            parts.append(rawValue(box) + u':' + QString::number(counts.value(box)));
    }
    // An empty hash yields an empty string, which matches the rows that expect QString().
    return parts.join(u' ');
}

} // namespace

class SmartBoxCountsTest : public QObject
{
    Q_OBJECT

private slots:
    void countAll_data()
    {
        QTest::addColumn<Messages>("messages");
        QTest::addColumn<QStringList>("scope");
        QTest::addColumn<QString>("expected");
        const QStringList both{u"A"_qs, u"B"_qs};

        // Both copies carry Message-ID "m1@x" in account A, so they merge and each box gets 1.
        QTest::newRow("inbox and all-mail copies count once")
            << Messages{codeMail(u"A"_qs, u"INBOX"_qs, 1, u"m1@x"_qs), codeMail(u"A"_qs, allMail, 9, u"m1@x"_qs)}
            << both << u"codes:1 security:1"_qs;
        // With an empty Message-ID there is nothing to merge on, so each copy counts and each box
        // gets 2.
        QTest::newRow("copies without a Message-ID count twice")
            << Messages{codeMail(u"A"_qs, u"INBOX"_qs, 1, QString()), codeMail(u"A"_qs, allMail, 9, QString())}
            << both << u"codes:2 security:2"_qs;
        // Merging stays within one account: the same Message-ID in A and B still counts twice.
        QTest::newRow("one Message-ID in two accounts counts twice")
            << Messages{codeMail(u"A"_qs, u"INBOX"_qs, 1, u"m1@x"_qs), codeMail(u"B"_qs, u"INBOX"_qs, 1, u"m1@x"_qs)}
            << both << u"codes:2 security:2"_qs;
        // No box gets an entry for these roles, not even a zero one.
        QTest::newRow("drafts, spam and trash never count")
            << Messages{codeMail(u"A"_qs, u"Drafts"_qs, 1, u"d@x"_qs), codeMail(u"A"_qs, u"Spam"_qs, 2, u"s@x"_qs),
                        codeMail(u"A"_qs, u"Trash"_qs, 3, u"t@x"_qs)}
            << both << QString();
        // "A/Work" maps to FolderRole::other, and a message with that role is counted in no box.
        QTest::newRow("a folder without a role counts nowhere")
            << Messages{codeMail(u"A"_qs, u"Work"_qs, 1, u"w@x"_qs)} << both << QString();
        // Sent mail fills only waiting. Its promotions tab and receipt-like subject add no box.
        QTest::newRow("sent mail waits but has no topic")
            << Messages{message(u"A"_qs, u"Sent"_qs, 1, u"s1@x"_qs, u"Your receipt"_qs, InboxCategory::promotions)}
            << both << u"waiting:1"_qs;
        // Of two update-tab messages, the one with a receipt subject moves to receipts, leaving
        // one in updates.
        QTest::newRow("a receipt leaves Updates")
            << Messages{message(u"A"_qs, u"INBOX"_qs, 1, u"u1@x"_qs, u"Server report"_qs, InboxCategory::updates),
                        message(u"A"_qs, u"INBOX"_qs, 2, u"u2@x"_qs, u"Your receipt"_qs, InboxCategory::updates)}
            << both << u"receipts:1 updates:1"_qs;
        // One message can fill several boxes: travel by topic and promotions by tab.
        QTest::newRow("one message in two boxes")
            << Messages{message(u"B"_qs, u"INBOX"_qs, 1, u"p1@x"_qs, u"Flight booking deals"_qs,
                                InboxCategory::promotions)}
            << both << u"travel:1 promotions:1"_qs;
        // A message whose account is outside the scope set is skipped entirely.
        QTest::newRow("accounts out of scope")
            << Messages{codeMail(u"B"_qs, u"INBOX"_qs, 1, u"m1@x"_qs)} << QStringList{u"A"_qs} << QString();
        QTest::newRow("empty scope")
            << Messages{codeMail(u"A"_qs, u"INBOX"_qs, 1, u"m1@x"_qs)} << QStringList() << QString();
        QTest::newRow("nothing at all") << Messages() << both << QString();
    }

    void countAll()
    {
        QFETCH(Messages, messages);
        QFETCH(QStringList, scope);
        QFETCH(QString, expected);
        // Converting to a set collapses duplicate account names in the scope.
        const QSet<QString> accounts(scope.cbegin(), scope.cend());
        const Counts counts = SmartBoxCounts::countAll(messages, accounts, roleOf, topicOf, now);
        QCOMPARE(text(counts), expected);
        // The order of the messages does not matter.
        std::reverse(messages.begin(), messages.end());
        QCOMPARE(SmartBoxCounts::countAll(messages, accounts, roleOf, topicOf, now), counts);
    }

    // The topic look-up is the costly step: it runs only for mail a topic box can hold.
    void topicAskedOnlyForReceivedMail()
    {
        const Messages messages{codeMail(u"A"_qs, u"INBOX"_qs, 1, u"1@x"_qs), codeMail(u"A"_qs, allMail, 2, u"2@x"_qs),
                                codeMail(u"A"_qs, u"Sent"_qs, 3, u"3@x"_qs), codeMail(u"A"_qs, u"Drafts"_qs, 4, u"4@x"_qs),
                                codeMail(u"A"_qs, u"Work"_qs, 5, u"5@x"_qs), codeMail(u"A"_qs, u"Trash"_qs, 6, u"6@x"_qs)};
        QStringList asked;
        // Records each folder whose topic is requested, then forwards to topicOf so the counts
        // stay unchanged.
        const auto counting = [&](const MessageSummary &summary) {
            asked.append(summary.folderRawPath);
            return topicOf(summary);
        };
        SmartBoxCounts::countAll(messages, {u"A"_qs}, roleOf, counting, now);
        asked.sort();
        // Only INBOX and All Mail are asked, so sent, drafts, the roleless Work folder and trash
        // are ruled out before the topic look-up. Sorting first avoids relying on call order.
        QCOMPARE(asked, (QStringList{u"INBOX"_qs, allMail}));
    }

    void visible_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<Boxes>("hidden");
        QTest::addColumn<Boxes>("expected");
        // The map lists updates before codes and waiting, yet the result follows box order.
        QTest::newRow("only boxes that hold mail, in box order")
            << Counts{{SmartBox::updates, 4}, {SmartBox::codes, 1}, {SmartBox::waiting, 2}} << Boxes()
            << Boxes{SmartBox::waiting, SmartBox::codes, SmartBox::updates};
        QTest::newRow("a hidden box with mail stays out")
            << Counts{{SmartBox::updates, 4}, {SmartBox::codes, 1}} << Boxes{SmartBox::codes}
            << Boxes{SmartBox::updates};
        // A box whose count is 0 is treated as empty and left out.
        QTest::newRow("a zero entry is not visible") << Counts{{SmartBox::travel, 0}} << Boxes() << Boxes();
        // Hiding a box that has no counts has no effect.
        QTest::newRow("no counts") << Counts() << Boxes{SmartBox::travel} << Boxes();
    }

    void visible()
    {
        QFETCH(Counts, counts);
        QFETCH(Boxes, hidden);
        QFETCH(Boxes, expected);
        // The hidden list only removes boxes; it never adds one.
        QCOMPARE(visibleSmartBoxes(counts, hidden), expected);
    }
};

QTEST_GUILESS_MAIN(SmartBoxCountsTest)
#include "tst_SmartBoxCounts.moc"
