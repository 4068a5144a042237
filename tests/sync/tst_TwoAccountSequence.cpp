/*
 * Drives one scripted session against a live Dovecot holding two users, alice and bob, through a
 * MailStore with a manual clock and a private notification daemon on the session bus. The
 * mailboxes are filled with doveadm and both accounts are synced once; then each user action runs
 * through step, so its server work and pass finish before the next one starts. The test checks the
 * toasts the store emitted and the undo stack titles. After one more pass of each account it
 * compares every folder's UID-to-flags map with what doveadm fetch reports. Last, it posts a
 * marker notification to prove the recorder saw only the snooze wake alert.
 */
#include "DesktopAlerts.h"
#include "DovecotAccount.h"
#include "LoopbackPeers.h"
#include "MaildirFill.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "Notifier.h"
#include "RunTask.h"
#include "SyncEngine.h"
#include "Timestamp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <map>

namespace {

// A notification daemon reduced to what the test reads: the summary of every Notify call.
class NotifyRecorder final : public QDBusVirtualObject {
public:
    QStringList summaries;

    // Empty introspection: the recorder is only called, never inspected.
    QString introspect(const QString &) const override { return {}; }
    // Returning false for anything but Notify on the notifications interface leaves other calls to
    // the bus's default handling; each Notify gets a reply so the caller's call completes.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != Notifier::service || message.member() != u"Notify")
            return false;
        // Argument 3 of Notify is the summary, after the app name, the replaces id and the icon.
        summaries.append(message.arguments().value(3).toString());
        // The reply id is the count so far, so the first notification gets 1 and every later one a
        // distinct id.
        connection.send(message.createReply(QVariant::fromValue(uint(summaries.size()))));
        return true;
    }
};

struct ServerMessage {
    bool seen = false;
    bool flagged = false;
    // Defaulted equality lets two Flags maps be compared UID by UID with ==.
    bool operator==(const ServerMessage &) const = default;
};
using Flags = std::map<quint32, ServerMessage>;

const QString alice = u"alice"_qs;
const QString bob = u"bob"_qs;
// How long the two messages stay snoozed, on the store's own clock.
constexpr double snoozeSeconds = 5;

} // namespace

// A user's working session on two accounts of one Dovecot, each action through the store and the
// real engines, ending with the store and the server in exact agreement.
class tst_TwoAccountSequence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequenceEndsInAgreement();

private:
    Flags serverFlags(const QString &user, const QString &mailbox);
    static Flags storeFlags(const MailStore &store, const QString &accountID, const QString &rawPath);

    DovecotPeer dovecot;
};

void tst_TwoAccountSequence::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(dovecot.start(false));
}

void tst_TwoAccountSequence::cleanupTestCase()
{
    dovecot.stop();
}

Flags tst_TwoAccountSequence::serverFlags(const QString &user, const QString &mailbox)
{
    QByteArray out;
    // Tab output has a header row, then one row per message with its UID and its flags separated
    // by a tab.
    dovecot.doveadm({u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, user, u"uid flags"_qs, u"mailbox"_qs, mailbox}, {},
                    &out);
    Flags flags;
    const QList<QByteArray> lines = out.split('\n');
    // Starts at 1 to skip the header; the trailing newline leaves an empty last line, which the
    // check below drops.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        if (cells.size() < 2 || cells[0].isEmpty())
            continue;
        // Lowercased so flag names match whatever case doveadm prints.
        const QByteArray set = cells[1].toLower();
        // Without UIDPLUS a move leaves its source flagged \Deleted; the client never shows those.
        if (!set.contains("\\deleted"))
            flags[cells[0].toUInt()] = {set.contains("\\seen"), set.contains("\\flagged")};
    }
    return flags;
}

Flags tst_TwoAccountSequence::storeFlags(const MailStore &store, const QString &accountID, const QString &rawPath)
{
    Flags flags;
    // Keyed by UID in the same map type as serverFlags, so the two compare directly; messages of
    // other accounts or folders are ignored.
    for (const MessageSummary &m : store.messages())
        if (m.accountID == accountID && m.folderRawPath == rawPath)
            flags[m.uid] = {m.seen, m.flagged};
    return flags;
}

void tst_TwoAccountSequence::sequenceEndsInAgreement()
{
    // Message n of a filled folder comes from senderN; every third one is read. Alice's inbox holds
    // 180: 60 read, 120 unread.
    const double now = Timestamp::now();
    // An empty string from fill means success.
    QCOMPARE(MaildirFill::fill(dovecot, alice, u"INBOX"_qs, 180, u"seq"_qs, now), QString());
    QCOMPARE(MaildirFill::fill(dovecot, alice, u"Trash"_qs, 8, u"bin"_qs, now), QString());
    QCOMPARE(MaildirFill::fill(dovecot, bob, u"INBOX"_qs, 4, u"bob"_qs, now), QString());
    QCOMPARE(dovecot.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, alice, u"Projects"_qs}), 0);

    // The daemon gets its own connection so that the app's Notify calls, sent from the separate
    // connection made below, really cross the bus to the registered service name.
    QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"sequence-daemon"_qs);
    QVERIFY2(daemonBus.isConnected(), "no private session bus: run under dbus-run-session");
    NotifyRecorder daemon;
    QVERIFY(daemonBus.registerVirtualObject(Notifier::objectPath, &daemon));
    QVERIFY(daemonBus.registerService(Notifier::service));

    DovecotAccount f(dovecot, alice);
    const QString bobID = f.addUser(dovecot, bob);
    // Shared with the store, so advancing it later is what wakes the snoozed messages.
    auto clock = std::make_shared<ManualClock>(now);
    f.store.setClock(clock);
    auto alerts = std::make_shared<DesktopAlerts>(
        f.store, QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"sequence-app"_qs));
    f.store.arrivals().setAlerts(alerts);
    f.store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
    const auto bobEngine = std::static_pointer_cast<SyncEngine>(f.store.engineRoster().engine(bobID));
    // One pass of alice and one sync of bob load both accounts before any action; the count check
    // confirms all 180 inbox messages arrived.
    f.pass();
    TestSupport::run(bobEngine->syncOnce({}, false));
    f.settle();
    QCOMPARE(storeFlags(f.store, f.accountID, u"INBOX"_qs).size(), size_t(180));

    QStringList toasts;
    // Collects each new toast message in order as it appears, for the comparison after the steps.
    connect(&f.store, &MailStore::changed, this, [&](MailStore::Property property) {
        if (property == MailStore::Property::toast && f.store.toast())
            toasts.append(f.store.toast()->message);
    });
    // The store's id of Alice's message n of a filled folder, found by its Message-ID.
    const auto ids = [&](const QString &tag, int from, int to) {
        QList<QString> found;
        for (int n = from; n <= to; ++n) {
            const QString messageID = u"%1.%2@fill.example.test"_qs.arg(n).arg(tag);
            for (const MessageSummary &m : f.store.messages())
                if (m.accountID == f.accountID && m.messageID == messageID)
                    found.append(m.id);
        }
        // A short list only warns, so the action still runs and the later count checks show the
        // gap.
        if (found.size() != to - from + 1)
            qWarning("some of messages %d to %d of %s are missing", from, to, qPrintable(tag));
        return found;
    };
    // Actions follow each other at a user's pace: each one's server work and pass end first.
    const auto step = [&](const std::function<void()> &action) {
        action();
        f.settle();
    };

    step([&] { f.store.move(ids(u"seq"_qs, 1, 30), FolderRole::archive, u"Archived"_qs); });
    step([&] { f.store.move(ids(u"seq"_qs, 31, 50), FolderRole::archive, u"Archived"_qs); });
    // Undoing the second archive returns 31 to 50 to the inbox, leaving 30 archived and taking
    // that entry off the undo stack.
    step([&] { f.store.undoLast(); });
    // 20 of the 120 unread were archived.
    step([&] {
        f.store.setSelection(MailboxSelection::folder(f.accountID, u"INBOX"_qs));
        // With 20 of the 120 unread archived, 100 remain, which gives the "Marked 100 as read"
        // toast.
        f.store.organiser().markAllRead();
    });
    step([&] { f.store.organiser().setFlagged(ids(u"seq"_qs, 51, 60), true, true); });
    const std::optional<Folder> projects = f.store.folder(f.accountID, u"Projects"_qs);
    QVERIFY(projects);
    step([&] { f.store.move(ids(u"seq"_qs, 61, 70), *projects); });
    // Trashing messages already in Trash removes them for good, so Trash keeps 3 of its 8.
    step([&] { f.store.trash(ids(u"bin"_qs, 1, 5)); });
    const std::optional<Folder> bobInbox = f.store.folder(bobID, u"INBOX"_qs);
    QVERIFY(bobInbox);
    step([&] { f.store.move(ids(u"seq"_qs, 71, 73), *bobInbox); });
    // Blocking sender80 moves message 80 to Junk, which the next line checks on the server;
    // unblocking moves it back to the inbox.
    step([&] { f.store.organiser().blockSender(u"sender80@example.test"_qs, false); });
    QCOMPARE(serverFlags(alice, u"Junk"_qs).size(), size_t(1));
    step([&] { f.store.organiser().unblock(u"sender80@example.test"_qs); });
    // Read from the manual clock, so the wake time and the date in the toast both come from it.
    const double until = clock->now() + snoozeSeconds;
    step([&] { f.store.snooze(ids(u"seq"_qs, 81, 82), until); });
    // Both messages share one wake time, and the check expects a single pending wake.
    QCOMPARE(f.store.wakeSchedule().pendingSnoozeWakes(), 1);
    // Advancing by exactly snoozeSeconds reaches the wake time; the woken pair comes back unread.
    step([&] { clock->advance(snoozeSeconds); });

    QCOMPARE(toasts, (QStringList{u"Archived 30 messages"_qs, u"Archived 20 messages"_qs, u"Undid Archived"_qs,
                                  u"Marked 100 as read"_qs, u"Moved to Projects"_qs, u"Deleted 5 for good"_qs,
                                  u"Moved to INBOX"_qs, u"Blocked and moved to Spam 1 message"_qs,
                                  u"Unblocked and moved to Inbox 1 message"_qs,
                                  u"Snoozed until "_qs + Drafter::localDate(until, true)}));
    QStringList titles;
    for (const UndoAction &action : f.store.undoStack())
        titles.append(action.title);
    // Seven titles: the second archive was undone, and the expected list has no entry for the
    // trash or for the move to bob's inbox.
    QCOMPARE(titles, (QStringList{u"Archived"_qs, u"Mark as Read"_qs, u"Star"_qs, u"Move"_qs,
                                  u"Blocked and moved to Spam"_qs, u"Unblocked and moved to Inbox"_qs, u"Snooze"_qs}));

    // One pass of each account, then every folder of both agrees with the server, UID by UID.
    f.pass();
    TestSupport::run(bobEngine->syncOnce({}, false));
    f.settle();
    for (const QString &accountID : {f.accountID, bobID}) {
        const QString user = accountID == bobID ? bob : alice;
        // Every folder the store lists for the account is compared; a message present on only one
        // side, or with different flags, makes the maps differ.
        for (const Folder &folder : f.store.folders().value(accountID)) {
            const Flags server = serverFlags(user, folder.rawPath);
            const Flags local = storeFlags(f.store, accountID, folder.rawPath);
            QVERIFY2(local == server, qPrintable(u"%1 %2: the store holds %3 messages, the server %4"_qs.arg(
                                          user, folder.rawPath, QString::number(local.size()),
                                          QString::number(server.size()))));
        }
    }
    // A zero UID or a pending- id would mean a message the store created locally never got its
    // server UID.
    for (const MessageSummary &m : f.store.messages())
        QVERIFY2(m.uid != 0 && !m.id.startsWith(u"pending-"), qPrintable(m.id));

    // And the server holds what the user did.
    const Flags inbox = serverFlags(alice, u"INBOX"_qs);
    // 180 minus 30 archived, 10 moved to Projects and 3 moved to bob; message 80 came back and the
    // snoozed pair woke in place.
    QCOMPARE(inbox.size(), size_t(180 - 30 - 10 - 3));
    int unread = 0, starred = 0;
    for (const auto &[uid, state] : inbox) {
        unread += state.seen ? 0 : 1;
        starred += state.flagged ? 1 : 0;
    }
    // The woken pair comes back unread.
    QCOMPARE(unread, 2);
    // Only messages 51 to 60 were starred.
    QCOMPARE(starred, 10);
    QCOMPARE(serverFlags(alice, u"Archive"_qs).size(), size_t(30));
    QCOMPARE(serverFlags(alice, u"Projects"_qs).size(), size_t(10));
    QCOMPARE(serverFlags(alice, u"Trash"_qs).size(), size_t(3));
    QCOMPARE(serverFlags(alice, u"Junk"_qs).size(), size_t(0));
    // Bob's own 4 plus the 3 moved from alice.
    QCOMPARE(serverFlags(bob, u"INBOX"_qs).size(), size_t(4 + 3));

    // A marker posted last: once it is in, nothing else came between.
    alerts->notifier().postText(u"marker"_qs, QString());
    QTRY_VERIFY_WITH_TIMEOUT(daemon.summaries.contains(u"marker"_qs), 30000);
    // The expected text holds one alert, the wake of the snoozed pair, so nothing else may have
    // notified before the marker.
    QCOMPARE(daemon.summaries.join(u" | "), u"Back from Snooze \u00b7 Sender 82 | marker"_qs);
    // Releases the service name and object path before the recorder goes out of scope.
    daemonBus.unregisterService(Notifier::service);
    daemonBus.unregisterObject(Notifier::objectPath);
}

QTEST_GUILESS_MAIN(tst_TwoAccountSequence)
#include "tst_TwoAccountSequence.moc"
