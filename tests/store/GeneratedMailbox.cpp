/*
 * Fills a MailStore with a mailbox drawn from a seed: six accounts and their folders first, then
 * labels, smart folders, a workspace, VIPs and settings, and last the message table in one pass.
 * Every choice comes from one QRandomGenerator. A seed therefore gives the same mailbox only while
 * the bounded() calls keep their number and order; adding or moving one shifts every later
 * message.
 */
#include "GeneratedMailbox.h"

#include "StoreFixtures.h"
#include "Timestamp.h"

#include <QRandomGenerator>

namespace GeneratedMailbox {

namespace {
// Dates count back from this fixed value, not the clock, so they repeat across runs; only snoozes
// use the current time.
const double baseDate = 1'760'000'000;
} // namespace

QString accountID(int index)
{
    return u"acct-%1"_qs.arg(index);
}

// Domains cycle every twenty senders: senders 3 and 23 both write from d3.example, which the first
// smart folder matches, and 7, 27 and so on fall under the blocked @d7.example.
QString senderAddress(int index)
{
    return u"s%1@d%2.example"_qs.arg(index).arg(index % 20);
}

// Only the first nine paths get a Folder below; messages may still land in Unlisted, which no
// folder list names.
const QList<QString> folderPaths{u"INBOX"_qs, u"Sent"_qs,     u"Drafts"_qs, u"Archive"_qs, u"Spam"_qs,
                                 u"Trash"_qs, u"All"_qs,      u"Projects"_qs, u"Old"_qs,   u"Unlisted"_qs};

void fill(MailStore &store, quint32 seed, int generatedMessages)
{
    QRandomGenerator random(seed);
    QList<Account> accounts;
    QHash<QString, QList<Folder>> folders;
    for (int i = 0; i < accountCount; ++i) {
        Account account = StoreFixtures::account(accountID(i), u"me%1@own%1.example"_qs.arg(i));
        account.name = i == 3 ? u"Work"_qs : u"Account %1"_qs.arg(i);
        // Account 0 gets a mixed-case alias, account 1 two role overrides, account 3 the name
        // Work, account 4 no folder list and account 5 stays out of all inboxes.
        if (i == 0)
            account.aliases = {MailAddress{QString(), u"Alias@Own0.example"_qs}};
        if (i == 1)
            account.roleOverrides = {{u"archive"_qs, u"Old"_qs}, {u"Archive"_qs, u"Projects"_qs}};
        account.inAllInboxes = i != 5;
        accounts.append(account);
        if (i == 4)
            continue;
        QList<Folder> list;
        const QList<FolderRole> roles{FolderRole::inbox, FolderRole::sent,  FolderRole::drafts,
                                      FolderRole::archive, FolderRole::spam, FolderRole::trash,
                                      FolderRole::all,   FolderRole::other, FolderRole::other};
        for (int f = 0; f < roles.size(); ++f)
            list.append(StoreFixtures::folder(account.id, folderPaths[f], roles[f]));
        // A second INBOX with the trash role gives one account two folders with the same raw path.
        list.append(StoreFixtures::folder(account.id, u"INBOX"_qs, FolderRole::trash));
        folders.insert(account.id, list);
    }
    store.setAccounts(accounts);
    store.setFolders(folders);

    MailLabel label;
    label.id = u"l1"_qs;
    label.name = u"Family"_qs;
    MailLabel other = label;
    other.id = u"l2"_qs;
    other.name = u"Bills"_qs;
    store.setLabels({label, other});
    SmartFolder fromDomain{u"sf1"_qs, u"Domain three"_qs, true, {}};
    fromDomain.rules.append(SmartRule{u"r1"_qs, SmartRule::Field::from, SmartRule::Op::contains, u"d3.example"_qs});
    SmartFolder unreadOrStarred{u"sf2"_qs, u"Unread or starred"_qs, false, {}};
    unreadOrStarred.rules.append(SmartRule{u"r2"_qs, SmartRule::Field::unread, SmartRule::Op::equals, u"true"_qs});
    unreadOrStarred.rules.append(SmartRule{u"r3"_qs, SmartRule::Field::starred, SmartRule::Op::equals, u"true"_qs});
    store.userCollections().setSmartFolders({fromDomain, unreadOrStarred});
    store.setWorkspaces({Workspace{u"w1"_qs, u"Team"_qs, WorkspaceTint(), {accountID(0), accountID(1), accountID(2)}}});
    store.userCollections().setVips({senderAddress(1), senderAddress(2), senderAddress(44)});
    store.changeSettings([](AppSettings &settings) {
        settings.blockedSenders = {senderAddress(5), u"@d7.example"_qs};
        settings.smartInbox = true;
        settings.groupConversations = true;
    });

    MessageTable messages;
    QList<MessageSummary> made;
    const double now = Timestamp::now();
    for (int n = 0; n < generatedMessages; ++n) {
        const int account = int(random.bounded(accountCount));
        // Half the draws go straight to INBOX and the rest pick any of the ten paths, INBOX
        // included, so about 55 percent land there.
        const QString path = folderPaths[random.bounded(10) < 5 ? 0 : random.bounded(folderPaths.size())];
        MessageSummary message = StoreFixtures::message(accountID(account), path, std::uint32_t(n + 1), 0);
        // The index is zero-padded to six digits, e.g. n 42 in Sent of account 2 gives
        // acct-2/Sent/000042, so within one account and path ids sort in generation order.
        message.id = u"%1/%2/%3"_qs.arg(accountID(account), path).arg(n, 6, 10, QChar(u'0'));
        // Hour-rounded dates give many equal sort keys.
        message.date = baseDate - 3600.0 * random.bounded(24 * 120);
        // One message in ten has no Message-ID, so it never becomes a parent or gets a copy.
        message.messageID = random.bounded(10) == 0 ? QString() : u"m%1@gen.example"_qs.arg(n);
        const int who = int(random.bounded(200));
        QString address = senderAddress(who);
        if (random.bounded(5) == 0)
            address = address.toUpper();
        message.from = MailAddress{u"Sender %1"_qs.arg(who), address};
        message.to = {MailAddress{QString(), u"me%1@own%1.example"_qs.arg(account)}};
        if (path == u"Sent") {
            message.from = MailAddress{QString(), u"me%1@own%1.example"_qs.arg(account)};
            message.to = {MailAddress{QString(), senderAddress(int(random.bounded(200)))}};
            if (random.bounded(3) == 0)
                message.cc = {MailAddress{QString(), senderAddress(int(random.bounded(200)))}};
            message.bcc = {MailAddress{QString(), senderAddress(int(random.bounded(200)))}};
        }
        // In three cases of ten an earlier message is drawn as parent, used only when it has the
        // same account and a Message-ID. References copy the parent's or start with the parent's
        // id: root A gives child B the list {A}, and B's child also gets {A}.
        if (!made.isEmpty() && random.bounded(10) < 3) {
            const MessageSummary &parent = made[random.bounded(made.size())];
            if (parent.accountID == message.accountID && !parent.messageID.isEmpty()) {
                message.inReplyTo = parent.messageID;
                message.references = parent.references.isEmpty() ? QList<QString>{parent.messageID} : parent.references;
            }
        }
        message.subject = QList<QString>{u"Invoice %1"_qs, u"Weekly news %1"_qs, u"Your sign-in code %1"_qs,
                                         u"Flight to Lisbon %1"_qs, u"Lunch %1"_qs, u"50% off %1"_qs}
                              [random.bounded(6)]
                                  .arg(n % 50);
        message.seen = random.bounded(3) != 0;
        message.flagged = random.bounded(12) == 0;
        message.answered = random.bounded(2) == 0;
        message.hasAttachments = random.bounded(6) == 0;
        message.needsReply = random.bounded(15) == 0;
        message.category = InboxCategory(random.bounded(4));
        message.important = random.bounded(10) == 0;
        message.pinned = random.bounded(50) == 0;
        if (random.bounded(30) == 0)
            message.code = u"%1"_qs.arg(100000 + n);
        if (random.bounded(4) == 0)
            message.labelIDs = {random.bounded(2) ? u"l1"_qs : u"l2"_qs};
        // One message in forty is snoozed a day ahead and one in forty until a day ago.
        const int snooze = int(random.bounded(40));
        if (snooze == 0)
            message.snoozedUntil = now + 86'400;
        else if (snooze == 1)
            message.snoozedUntil = now - 86'400;
        messages.insert(message.id, message);
        made.append(message);
        // One message in twenty with a Message-ID gets a copy in INBOX, All or Archive under its
        // id plus -copy; the copy may share the original's folder and is not added to made, so it
        // is never a parent.
        if (random.bounded(20) == 0 && !message.messageID.isEmpty()) {
            MessageSummary copy = message;
            copy.folderRawPath = QList<QString>{u"INBOX"_qs, u"All"_qs, u"Archive"_qs}[random.bounded(3)];
            copy.id = message.id + u"-copy"_qs;
            copy.seen = random.bounded(2);
            messages.insert(copy.id, copy);
        }
    }
    store.setMessages(messages);
}

} // namespace GeneratedMailbox
