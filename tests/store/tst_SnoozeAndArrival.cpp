/*
 * Drives MailStore's snooze, wake and new-mail handling. It uses a ManualClock that the tests
 * advance or jump, a ScriptedEngine that can hold body downloads, and an AlertsRecorder that
 * collects notifications, sounds and clipboard copies. init builds a fresh store in a temporary
 * directory before every test and cleanup drops it after; open can rebuild it with another
 * StoreReach mid-test. The snooze tests snooze, undo or wake on launch, then move the clock past
 * the wake time and read messages, local state, the wake schedule and alerts. The arrival tests
 * store fixture messages, hand them to arrivals().arrived and compare what was notified, shown in
 * the notch, copied and sounded with the data rows.
 */
#include "AlertsRecorder.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"
#include "Timestamp.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Snoozing and waking on a clock the tests move, and what newly arrived mail sets off: which mail is
// notified, what comes down from the notch, the copied code, the badge and the sound.
class tst_SnoozeAndArrival : public QObject {
    Q_OBJECT

private slots:
    // Every test starts from a full-reach store built by open; arrivals reopens it sealed for its
    // test-mode row.
    void init();
    void cleanup();

    void wakeTimes_data();
    void wakeTimes();
    void snoozeToastActivityAndUndo();
    void undoOfASecondSnoozeLeavesNoneAndTheFirstWakeFindsNothing();
    void snoozesOfOneTimeWakeTogetherWithOneNotification();
    void wakeAfterTheMachineSlept();
    void launchClearsWhatRanOutQuietly();
    void snoozeWidensToTheConversationAndMovesTheFocus();
    void wakeOfAGoneStore();

    void arrivals_data();
    void arrivals();
    void copiedCodes_data();
    void copiedCodes();
    void codeOnlyInTheBody_data();
    void codeOnlyInTheBody();
    void checkMail_data();
    void checkMail();

private:
    // A fresh store of that reach, with the account, folders, clock, engine and alerts of every test.
    void open(StoreReach reach);
    // A seen message in the work inbox dated `age` seconds before the clock; being seen keeps the
    // four base messages out of the unread badge, so a woken message is the only unread one.
    MessageSummary inboxMessage(quint32 uid, double age) const;
    // One of the arrival fixtures below, dated `age` seconds before the clock.
    MessageSummary arrival(const QString &name) const;
    // Time on the manual clock, which moves only when a test calls advance or jump, so fixture
    // dates stay fixed relative to it.
    double now() const { return m_clock->now(); }

    // Holds the store's files; replaced on each open, after the old store is gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    // Shared with the store, so advancing it here fires the store's wake and wait timers.
    std::shared_ptr<ManualClock> m_clock;
    // Handed out by the factory for every account, so its passes, fetchCalls and held downloads
    // cover them all.
    std::shared_ptr<ScriptedEngine> m_engine;
    // Records posts, sounds and clipboard copies; set up in open and not cleared by cleanup.
    std::shared_ptr<AlertsRecorder> m_alerts;
};

namespace {

const QString work = u"work"_qs;
const QString inbox = u"INBOX"_qs;
// Put in blockedSenders by open and given to the "blocked" fixture, whose mail goes to Spam and is
// never announced or copied.
const QString blocked = u"mallory@blocked.example"_qs;

} // namespace

MessageSummary tst_SnoozeAndArrival::inboxMessage(quint32 uid, double age) const
{
    MessageSummary message = StoreFixtures::message(work, inbox, uid, now() - age);
    message.seen = true;
    return message;
}

MessageSummary tst_SnoozeAndArrival::arrival(const QString &name) const
{
    // One row of the arrival table: `code` is empty for mail with no code, and a negative age
    // dates the mail ahead of the clock.
    struct Fixture {
        QString sender;
        double age;
        std::optional<QString> code;
        QString subject;
        QString preview;
        bool seen;
    };
    const QString plans = u"Plans for Friday"_qs;
    const QString noon = u"Are you free at noon?"_qs;
    const QString verification = u"Your verification code"_qs;
    // Built on the first call and kept for the run. Ages matter at the edges: the code at 900 s
    // counts as stale like the one at 1200 s, while the one at -120 s is fresh; "code2" at 60 s is
    // newer than "code" at 120 s.
    static const QHash<QString, Fixture> fixtures{
        {u"plain1"_qs, {u"Ann"_qs, 60, {}, plans, noon, false}},
        {u"plain2"_qs, {u"Bea"_qs, 120, {}, plans, noon, false}},
        {u"plain3"_qs, {u"Cyd"_qs, 180, {}, plans, noon, false}},
        {u"plain4"_qs, {u"Dov"_qs, 240, {}, plans, noon, false}},
        {u"plain5"_qs, {u"Eve"_qs, 300, {}, plans, noon, false}},
        {u"code"_qs, {u"Fay"_qs, 120, u"482913"_qs, verification, u"Your verification code is 482913."_qs, false}},
        {u"code2"_qs, {u"Gus"_qs, 60, u"5678"_qs, verification, u"Your verification code is 5678."_qs, false}},
        {u"stale"_qs, {u"Hal"_qs, 1200, u"642219"_qs, verification, u"Your verification code is 642219."_qs, false}},
        {u"edge"_qs, {u"Ida"_qs, 900, u"777123"_qs, verification, u"Your verification code is 777123."_qs, false}},
        {u"read"_qs, {u"Jo"_qs, 60, u"318204"_qs, verification, u"Your verification code is 318204."_qs, true}},
        {u"booking"_qs,
         {u"Kit"_qs, 60, u"482913"_qs, u"Booking confirmation"_qs,
          u"Your confirmation code is 482913. Check in at the front desk."_qs, false}},
        {u"future"_qs, {u"Lou"_qs, -120, u"550071"_qs, verification, u"Your verification code is 550071."_qs, false}},
        {u"promo"_qs, {u"Shop"_qs, 60, {}, plans, noon, false}},
        {u"promocode"_qs, {u"Shop"_qs, 90, u"1234"_qs, verification, u"Your verification code is 1234."_qs, false}},
        {u"blocked"_qs, {u"Mallory"_qs, 30, u"909090"_qs, verification, u"Your verification code is 909090."_qs, false}},
        {u"asks"_qs, {u"Ned"_qs, 45, {}, verification, u"Open the message to see it."_qs, false}},
    };
    // An unknown name gives a default Fixture: empty sender, age 0 and no code.
    const Fixture fixture = fixtures.value(name);
    // Static across every call of the run, so each arrival gets a UID above the base messages 1–4
    // that never repeats, even between tests: the first arrival is 901.
    static quint32 nextUID = 900;
    MessageSummary message = StoreFixtures::message(work, inbox, ++nextUID, now() - fixture.age);
    // The id is the fixture name, which is what the data rows list in `notified`, `notch` and the
    // code checks.
    message.id = name;
    // The address is built from the lower-cased sender, so both "Shop" fixtures share the sender
    // address that open files under promotions.
    message.from = MailAddress{fixture.sender, fixture.sender.toLower() + u"@arrival.example"_qs};
    if (name == u"blocked")
        message.from.email = blocked;
    message.code = fixture.code;
    message.subject = fixture.subject;
    message.preview = fixture.preview;
    message.seen = fixture.seen;
    return message;
}

void tst_SnoozeAndArrival::init()
{
    open(StoreReach::full);
}

void tst_SnoozeAndArrival::open(StoreReach reach)
{
    // The old store is destroyed before the directory it was opened in is replaced and deleted.
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path(), reach);
    m_store->removeDemo();
    // The code list and the lists judge by the machine's clock: the test clock starts there.
    m_clock = std::make_shared<ManualClock>(Timestamp::now());
    m_store->setClock(m_clock);
    // One account; its inbox holds the base messages and its Spam folder receives a blocked
    // sender's mail.
    m_store->setAccounts({StoreFixtures::account(work, u"noor@work.example"_qs)});
    m_store->setFolders({{work,
                          {StoreFixtures::folder(work, inbox, FolderRole::inbox),
                           StoreFixtures::folder(work, u"Spam"_qs, FolderRole::spam)}}});
    // Grouping is off so every message is its own list row, until
    // snoozeWidensToTheConversationAndMovesTheFocus turns it on. The promotions entry drives the
    // "primary only" rows.
    m_store->changeSettings([](AppSettings &settings) {
        settings.groupConversations = false;
        settings.markRead = MarkReadPolicy::never;
        settings.blockedSenders = {blocked};
        settings.senderTabs.insert(u"shop@arrival.example"_qs, InboxCategory::promotions);
    });
    m_engine = std::make_shared<ScriptedEngine>();
    // The factory ignores the account and returns the one scripted engine.
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
    m_alerts = std::make_shared<AlertsRecorder>();
    m_store->arrivals().setAlerts(m_alerts);
    // UIDs 1 to 4 aged 1 to 4 hours: uid 1 is 3600 s old and heads orderedMessages, while uid 4 at
    // 14400 s comes last.
    for (quint32 uid = 1; uid <= 4; ++uid)
        m_store->setMessage(inboxMessage(uid, uid * 3600.0));
    // The inbox is selected so listItems shows the rows the snooze and focus tests look at.
    m_store->setSelection(MailboxSelection::folder(work, inbox));
}

void tst_SnoozeAndArrival::cleanup()
{
    // The store goes first, so it is gone before the engine, clock and directory it uses are
    // released.
    m_store.reset();
    m_engine.reset();
    m_clock.reset();
    m_dir.reset();
}

// ---- snooze and wake ----------------------------------------------------------------------------

void tst_SnoozeAndArrival::wakeTimes_data()
{
    // How far ahead the snooze is set, and when the wake is expected, both in seconds from now.
    QTest::addColumn<double>("snoozeFor");
    QTest::addColumn<double>("wakesAfter");

    QTest::newRow("in three seconds") << 3.0 << 3.0;
    QTest::newRow("later today") << 3.0 * 3600 << 3.0 * 3600;
    QTest::newRow("tomorrow morning") << 20.5 * 3600 << 20.5 * 3600;
    // Past a QTimer's reach: the wait is re-armed in slices.
    QTest::newRow("in 40 days") << 40.0 * 86'400 << 40.0 * 86'400;
    // A wake time less than a second away, or already past, is put one second out.
    QTest::newRow("within the next second: one second") << 0.25 << 1.0;
    QTest::newRow("already passed: one second") << -600.0 << 1.0;
}

void tst_SnoozeAndArrival::wakeTimes()
{
    QFETCH(double, snoozeFor);
    QFETCH(double, wakesAfter);

    // The newest inbox message, which is the list's first row.
    const QString id = m_store->mailLists().orderedMessages().first()->id;
    const double until = now() + snoozeFor;
    m_store->snooze(QList<QString>{id}, until);
    // The snooze time is kept both on the message and in local state.
    QCOMPARE(m_store->messages().value(id).snoozedUntil, std::optional<double>(until));
    QCOMPARE(m_store->localState().entry(m_store->messages().value(id)).snoozedUntil, std::optional<double>(until));
    // The spy starts after snoozing, so it sees only badge changes from the wake.
    QSignalSpy badge(m_store.get(), &MailStore::dockBadge);

    // Half a second before the expected wake nothing has happened. For the 0.25 s row that is 0.5
    // s, already past the snooze time, so the message stays snoozed until the one-second floor.
    m_clock->advance(wakesAfter - 0.5);
    QVERIFY(m_store->messages().value(id).snoozedUntil);
    QVERIFY(m_store->messages().value(id).seen);
    QCOMPARE(m_alerts->posts.size(), 0);

    // One more second crosses the wake: 2.5 + 1 = 3.5 s for the three-second row.
    m_clock->advance(1);
    const MessageSummary woken = m_store->messages().value(id);
    QCOMPARE(woken.snoozedUntil, std::nullopt);
    QCOMPARE(m_store->localState().entry(woken).snoozedUntil, std::nullopt);
    // Waking marks the message unread again and posts one alert for it with a back-from-snooze
    // headline.
    QVERIFY(!woken.seen);
    QCOMPARE(m_alerts->ids(), QStringList{id});
    QCOMPARE(m_alerts->posts.first().headline, std::optional<QString>(u"Back from Snooze · Ada Sender"_qs));
    // Marking unread refreshes the badge as well; what counts is the count it ends on.
    QVERIFY(!badge.isEmpty());
    // Ends at 1 because the three other inbox messages are seen.
    QCOMPARE(badge.last().first().toInt(), 1);
    QCOMPARE(m_store->wakeSchedule().pendingSnoozeWakes(), 0);
}

void tst_SnoozeAndArrival::snoozeToastActivityAndUndo()
{
    const MessageSummary message = *m_store->mailLists().orderedMessages().first();
    const double until = now() + 7200;
    m_store->snooze(QList<QString>{message.id}, until);

    // The toast and the activity entry share this text, built from the local date of the wake
    // time.
    const QString text = u"Snoozed until "_qs + Drafter::localDate(until, true);
    QVERIFY(m_store->toast());
    QCOMPARE(m_store->toast()->message, text);
    QCOMPARE(m_store->toast()->icon, std::optional<QString>(u"alarm-clock"_qs));
    QCOMPARE(m_store->toast()->actionTitle, std::optional<QString>(u"Undo"_qs));
    const ActivityItem entry = m_store->activity().first();
    QCOMPARE(entry.kind, ActivityItem::Kind::snoozed);
    QCOMPARE(entry.title, text);
    QCOMPARE(entry.detail, message.subject);
    QCOMPARE(m_store->undoStack().last().title, u"Snooze"_qs);
    // The snoozed message has left every list row.
    QVERIFY(!m_store->listItems().isEmpty());
    for (const ListItem &row : m_store->listItems())
        QVERIFY(row.message.id != message.id);

    // The toast is copied before its action runs, since undoing puts a new toast in the store.
    const Toast shown = *m_store->toast();
    shown.action();
    QCOMPARE(m_store->messages().value(message.id).snoozedUntil, std::nullopt);
    QCOMPARE(m_store->toast()->message, u"Undid Snooze"_qs);
    QVERIFY(m_store->undoStack().isEmpty());
}

void tst_SnoozeAndArrival::undoOfASecondSnoozeLeavesNoneAndTheFirstWakeFindsNothing()
{
    const QString id = m_store->mailLists().orderedMessages().first()->id;
    m_store->snooze(QList<QString>{id}, now() + 60);
    m_store->snooze(QList<QString>{id}, now() + 3600);
    // Undoing the second snooze clears the snooze altogether instead of restoring the 60 s one.
    m_store->undoLast();
    QCOMPARE(m_store->messages().value(id).snoozedUntil, std::nullopt);

    // Past both wake times: the wake of the first snooze was dropped too, so nothing is posted and
    // the message stays read.
    m_clock->advance(3 * 3600);
    QCOMPARE(m_alerts->posts.size(), 0);
    QVERIFY(m_store->messages().value(id).seen);
    QCOMPARE(m_store->wakeSchedule().pendingSnoozeWakes(), 0);
}

void tst_SnoozeAndArrival::snoozesOfOneTimeWakeTogetherWithOneNotification()
{
    const QList<const MessageSummary *> order = m_store->mailLists().orderedMessages();
    // at(3) is the oldest base message and at(0) the newest.
    const QString older = order.at(3)->id;
    const QString newer = order.at(0)->id;
    const double until = now() + 600;
    m_store->snooze(QList<QString>{older}, until);
    m_store->snooze(QList<QString>{newer}, until);
    // Each snoozed message counts as a pending wake here, though both share one time.
    QCOMPARE(m_store->wakeSchedule().pendingSnoozeWakes(), 2);

    m_clock->advance(601);
    QVERIFY(!m_store->messages().value(older).seen);
    QVERIFY(!m_store->messages().value(newer).seen);
    // The newest of those woken speaks for them.
    QCOMPARE(m_alerts->ids(), QStringList{newer});
    QCOMPARE(m_store->wakeSchedule().pendingSnoozeWakes(), 0);
}

void tst_SnoozeAndArrival::wakeAfterTheMachineSlept()
{
    const QString id = m_store->mailLists().orderedMessages().first()->id;
    m_store->snooze(QList<QString>{id}, now() + 2 * 3600);
    // 600 s of running time first, so the wake is 6600 s away when the machine sleeps.
    m_clock->advance(600);
    // Suspended for three hours: the wall clock moves, timers do not.
    m_clock->jump(3 * 3600);
    // The jump has passed the wake time, yet no timer ran, so nothing is posted.
    QCOMPARE(m_alerts->posts.size(), 0);
    // Soon after the machine resumes the passed time is noticed.
    m_clock->advance(60);
    // A minute of running time is enough for the store to notice the passed time and wake the
    // message, unread, with its alert.
    QCOMPARE(m_alerts->ids(), QStringList{id});
    QVERIFY(!m_store->messages().value(id).seen);
}

void tst_SnoozeAndArrival::launchClearsWhatRanOutQuietly()
{
    const QList<const MessageSummary *> order = m_store->mailLists().orderedMessages();
    const QString ranOut = order.at(0)->id;
    const QString later = order.at(1)->id;
    const QString sameTime = order.at(2)->id;
    const double at = now() + 5000;
    // The snoozes are written straight into local state, the way a launch finds them, so no wake
    // timers are armed for them.
    m_store->localState().update({ranOut}, [this](LocalMeta &meta, MessageSummary &message) {
        // Ended 10 s before the clock.
        meta.snoozedUntil = now() - 10;
        message.snoozedUntil = meta.snoozedUntil;
    });
    m_store->localState().update({later, sameTime}, [at](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil = at;
        message.snoozedUntil = at;
    });

    // What the set-up asked to save is handed over: the launch's clearing alone writes nothing, as every
    // start clears the snoozes that ended again.
    m_store->saveScheduler().begin();
    // The ended snooze is cleared with the message still seen, no alert posted and nothing left to
    // save.
    m_store->wakeSchedule().wakeSnoozedOnLaunch();
    QCOMPARE(m_store->messages().value(ranOut).snoozedUntil, std::nullopt);
    QVERIFY(m_store->messages().value(ranOut).seen);
    QCOMPARE(m_alerts->posts.size(), 0);
    QVERIFY(!m_store->savePending());
    // A second begin shows nothing unsaved from the launch: no account and not the whole table.
    const SaveScheduler::Unsaved unsaved = m_store->saveScheduler().begin();
    QCOMPARE(unsaved.accounts, QSet<QString>());
    QVERIFY(!unsaved.wholeTable);
    // One wake-up for the two that share a time.
    QCOMPARE(m_store->wakeSchedule().pendingSnoozeWakes(), 1);

    // Past the shared wake at 5000 s: one alert covers both messages, and their cleared snoozes
    // wait to be saved under their account.
    m_clock->advance(5001);
    QCOMPARE(m_alerts->posts.size(), 1);
    QCOMPARE(m_store->messages().value(later).snoozedUntil, std::nullopt);
    QCOMPARE(m_store->messages().value(sameTime).snoozedUntil, std::nullopt);
    // Mail back from a snooze is a change of its own, saved.
    QVERIFY(m_store->savePending());
    QVERIFY(m_store->saveScheduler().begin().accounts.contains(m_store->messages().value(later).accountID));
}

void tst_SnoozeAndArrival::snoozeWidensToTheConversationAndMovesTheFocus()
{
    m_store->changeSettings([](AppSettings &settings) { settings.groupConversations = true; });
    const QList<const MessageSummary *> order = m_store->mailLists().orderedMessages();
    MessageSummary reply = *order.at(1);
    // The second newest is made a reply to the newest, so the two form one conversation; the third
    // stays apart.
    reply.inReplyTo = order.at(0)->messageID;
    m_store->setMessage(reply);
    const QString first = order.at(0)->id;
    m_store->open(first);
    // The row below the opened conversation, where focus should go after the snooze.
    const QString nextRow = m_store->listItems().at(1).message.id;

    // With no ids the snooze applies to the opened message and widens to its whole conversation.
    m_store->snooze(std::nullopt, now() + 3600);
    QVERIFY(m_store->messages().value(first).snoozedUntil);
    QVERIFY(m_store->messages().value(reply.id).snoozedUntil);
    QVERIFY(!m_store->messages().value(order.at(2)->id).snoozedUntil);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(nextRow));
}

void tst_SnoozeAndArrival::wakeOfAGoneStore()
{
    m_store->snooze(QList<QString>{m_store->mailLists().orderedMessages().first()->id}, now() + 30);
    // The store is destroyed while its wake is pending; the wake time then passes with no alert
    // and nothing left scheduled on the shared clock.
    m_store.reset();
    m_clock->advance(120);
    QCOMPARE(m_alerts->posts.size(), 0);
    QCOMPARE(m_clock->pending(), 0);
}

// ---- new-mail arrival ---------------------------------------------------------------------------

void tst_SnoozeAndArrival::arrivals_data()
{
    // Fixture names, handed over as one arrival batch in this order.
    QTest::addColumn<QStringList>("batch");
    // Settings changed from the defaults: "notch off", "quiet", "primary only", "silent", "test mode".
    QTest::addColumn<QStringList>("settings");
    // Ids in the order the notifications were posted.
    QTest::addColumn<QStringList>("notified");
    // "id" or "id|headline" of the notch's last alert; empty for none.
    QTest::addColumn<QString>("notch");
    // Sounds played for the whole batch: at most one, and none when nothing is announced.
    QTest::addColumn<int>("sounds");

    const QStringList none;
    // With the notch off, five plain messages give three notifications, newest first: plain1 at 60
    // s through plain3 at 180 s.
    QTest::newRow("notch off: the three newest of five notified")
        << QStringList{u"plain1"_qs, u"plain2"_qs, u"plain3"_qs, u"plain4"_qs, u"plain5"_qs}
        << QStringList{u"notch off"_qs} << QStringList{u"plain1"_qs, u"plain2"_qs, u"plain3"_qs} << QString() << 1;
    QTest::newRow("notch off: codes are notified like other mail")
        << QStringList{u"code"_qs, u"plain1"_qs} << QStringList{u"notch off"_qs}
        << QStringList{u"code"_qs, u"plain1"_qs} << QString() << 1;
    // With the notch on, a fresh unread sign-in code is shown there instead of being notified.
    QTest::newRow("a fresh code comes down alone, the rest notified")
        << QStringList{u"plain1"_qs, u"code"_qs, u"plain2"_qs} << none << QStringList{u"plain1"_qs, u"plain2"_qs}
        << u"code"_qs << 1;
    QTest::newRow("at most three notifications beside an alert")
        << QStringList{u"code"_qs, u"plain1"_qs, u"plain2"_qs, u"plain3"_qs, u"plain4"_qs} << none
        << QStringList{u"plain1"_qs, u"plain2"_qs, u"plain3"_qs} << u"code"_qs << 1;
    // Of two fresh codes the first in the batch is shown, with a headline naming its sender and
    // counting the other; the counted code gets no notification.
    QTest::newRow("two codes: the first shown, the other counted")
        << QStringList{u"code2"_qs, u"code"_qs, u"plain1"_qs} << none << QStringList{u"plain1"_qs}
        << u"code2|Gus · +1 more"_qs << 1;
    // A code must be under 900 s old and unread to be fresh; these three are notified like plain
    // mail.
    QTest::newRow("stale, exactly 900 s old and read codes are notified instead")
        << QStringList{u"stale"_qs, u"edge"_qs, u"read"_qs} << none
        << QStringList{u"stale"_qs, u"edge"_qs, u"read"_qs} << QString() << 1;
    QTest::newRow("a code dated ahead of the clock is fresh")
        << QStringList{u"future"_qs} << none << none << u"future"_qs << 1;
    QTest::newRow("a booking reference is no sign-in code")
        << QStringList{u"booking"_qs} << none << QStringList{u"booking"_qs} << QString() << 1;
    QTest::newRow("announcements off: nothing shown, no sound")
        << QStringList{u"code"_qs, u"plain1"_qs} << QStringList{u"quiet"_qs} << none << QString() << 0;
    // In primary-only mode promotions are left out unless they carry a code.
    QTest::newRow("primary only: promotions left out unless they carry a code")
        << QStringList{u"promo"_qs, u"promocode"_qs, u"plain1"_qs} << QStringList{u"primary only"_qs, u"notch off"_qs}
        << QStringList{u"promocode"_qs, u"plain1"_qs} << QString() << 1;
    QTest::newRow("primary only: nothing left to announce, no sound")
        << QStringList{u"promo"_qs} << QStringList{u"primary only"_qs} << none << QString() << 0;
    QTest::newRow("a blocked sender's mail is never announced")
        << QStringList{u"blocked"_qs, u"plain1"_qs} << none << QStringList{u"plain1"_qs} << QString() << 1;
    QTest::newRow("only blocked mail: no sound")
        << QStringList{u"blocked"_qs} << none << none << QString() << 0;
    QTest::newRow("sound off") << QStringList{u"plain1"_qs} << QStringList{u"silent"_qs}
                               << QStringList{u"plain1"_qs} << QString() << 0;
    // The subject speaks of a code the preview lacks, so the message waits for its body and is not
    // notified in this test; in a test mode it is not held back.
    QTest::newRow("a subject naming a code waits for its body")
        << QStringList{u"asks"_qs, u"plain1"_qs} << none << QStringList{u"plain1"_qs} << QString() << 1;
    QTest::newRow("in a test mode it is notified at once")
        << QStringList{u"asks"_qs, u"plain1"_qs} << QStringList{u"test mode"_qs}
        << QStringList{u"asks"_qs, u"plain1"_qs} << QString() << 1;
}

void tst_SnoozeAndArrival::arrivals()
{
    QFETCH(QStringList, batch);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, notified);
    QFETCH(QString, notch);
    QFETCH(int, sounds);

    // The console checks run on a sealed store.
    if (settings.contains(u"test mode"))
        open(StoreReach::sealed);
    // copyCodesAsTheyArrive stays off, so the clipboard must stay empty.
    m_store->changeSettings([&settings](AppSettings &s) {
        s.notchEnabled = !settings.contains(u"notch off");
        s.notifyNewMail = !settings.contains(u"quiet");
        s.notifyOnlyPrimary = settings.contains(u"primary only");
        s.playSound = !settings.contains(u"silent");
        s.copyCodesAsTheyArrive = false;
    });
    // The engine would hold the body download of a message that waits for one.
    m_engine->holding = true;
    // Each arrival is stored before arrived is called, so the store holds what it announces.
    QList<MessageSummary> messages;
    for (const QString &name : std::as_const(batch)) {
        messages.append(arrival(name));
        m_store->setMessage(messages.last());
    }
    // The spy starts after the fixtures are stored, so it sees only changes made while handling
    // the batch.
    QSignalSpy badge(m_store.get(), &MailStore::dockBadge);

    m_store->arrivals().arrived(messages);
    QCOMPARE(m_alerts->ids(), notified);
    // Notifications of new mail carry no headline.
    for (const auto &post : std::as_const(m_alerts->posts))
        QCOMPARE(post.headline, std::nullopt);
    const std::optional<NotchController::Shown> shown = m_store->arrivals().notch().lastShown();
    // Builds "id" or "id|headline" to compare with the notch column; empty when nothing came down.
    QCOMPARE(shown ? shown->id + (shown->headline ? u"|"_qs + *shown->headline : QString()) : QString(), notch);
    QCOMPARE(m_alerts->sounds, sounds);
    QVERIFY(m_alerts->clipboard.isEmpty());
    // A blocked sender's move to Spam refreshes the badge too; what counts is the count it ends on.
    QVERIFY(!badge.isEmpty());
    QCOMPARE(badge.last().first().toInt(), m_store->unreadCount(MailboxSelection::allInboxes()));
    for (const MessageSummary &message : std::as_const(messages)) {
        // The sign-in code list holds every stored message with a code, fresh or not, read or not,
        // the booking included.
        const bool listed = std::any_of(m_store->upkeep().signInCodes().cbegin(), m_store->upkeep().signInCodes().cend(),
                                        [&message](const SignInCode &code) { return code.messageID == message.id; });
        // A blocked sender's mail has gone to Spam, whose codes are not listed.
        QCOMPARE(listed, message.code.has_value() && m_store->messages().contains(message.id));
    }
    // A check still waiting for a body ends with its wait.
    m_engine->release();
    // Three seconds is past the body wait, which ends between 2.4 and 2.6 s in codeOnlyInTheBody;
    // waiting for loading to empty keeps any download from outliving the test.
    m_clock->advance(3);
    QVERIFY(QTest::qWaitFor([this] { return m_store->messageBodies().loading().isEmpty(); }));
}

void tst_SnoozeAndArrival::copiedCodes_data()
{
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<QStringList>("copied");

    // The newest code in the batch is copied: the 60 s one over the 120 s one.
    QTest::newRow("only the newest of two codes")
        << QStringList{u"plain1"_qs, u"code2"_qs, u"code"_qs} << true << QStringList{u"5678"_qs};
    QTest::newRow("also with announcements off") << QStringList{u"code"_qs} << false << QStringList{u"482913"_qs};
    // Freshness does not apply to copying: the read code at 60 s beats the stale one at 1200 s.
    QTest::newRow("a read or stale code is still copied")
        << QStringList{u"read"_qs, u"stale"_qs} << true << QStringList{u"318204"_qs};
    QTest::newRow("never a blocked sender's") << QStringList{u"blocked"_qs, u"code"_qs} << true
                                              << QStringList{u"482913"_qs};
    QTest::newRow("no code, nothing copied") << QStringList{u"plain1"_qs} << true << QStringList();
}

void tst_SnoozeAndArrival::copiedCodes()
{
    QFETCH(QStringList, batch);
    QFETCH(bool, announce);
    QFETCH(QStringList, copied);

    m_store->changeSettings([announce](AppSettings &s) {
        s.copyCodesAsTheyArrive = true;
        s.notifyNewMail = announce;
    });
    QList<MessageSummary> messages;
    for (const QString &name : std::as_const(batch)) {
        messages.append(arrival(name));
        m_store->setMessage(messages.last());
    }
    const qsizetype entriesBefore = m_store->activity().size();

    m_store->arrivals().arrived(messages);
    QCOMPARE(m_alerts->clipboard, copied);
    // Each copy adds one activity entry, newest first, naming the sender's code with the code as
    // its detail.
    QCOMPARE(m_store->activity().size() - entriesBefore, copied.size());
    if (!copied.isEmpty()) {
        const ActivityItem entry = m_store->activity().first();
        QCOMPARE(entry.kind, ActivityItem::Kind::code);
        QCOMPARE(entry.detail, copied.first());
        QVERIFY2(entry.title.startsWith(u"Copied ") && entry.title.endsWith(u"'s code"), qPrintable(entry.title));
    }
}

void tst_SnoozeAndArrival::codeOnlyInTheBody_data()
{
    // "fail" makes the download fail; "hold" keeps it from ever ending while the check waits.
    QTest::addColumn<QString>("download");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("readMeanwhile");
    QTest::addColumn<QString>("notch");
    QTest::addColumn<QStringList>("notified");
    QTest::addColumn<QStringList>("copied");

    // The code in the body is written with a space; it is copied with the space gone.
    const QString body = u"Use code 481 923 to sign in."_qs;
    QTest::newRow("a code in the body comes down")
        << body << false << false << u"asks"_qs << QStringList() << QStringList();
    QTest::newRow("and is copied when asked") << body << true << false << u"asks"_qs << QStringList()
                                              << QStringList{u"481923"_qs};
    QTest::newRow("no code in the body: a notification")
        << u"See you at noon."_qs << false << false << QString() << QStringList{u"asks"_qs} << QStringList();
    QTest::newRow("failed download: a notification") << u"fail"_qs << false << false << QString()
                                                     << QStringList{u"asks"_qs} << QStringList();
    QTest::newRow("no body within the wait: a notification")
        << u"hold"_qs << false << false << QString() << QStringList{u"asks"_qs} << QStringList();
    // Marking the message read before its body arrives cancels both the alert and the notch.
    QTest::newRow("read while waiting: nothing") << body << false << true << QString() << QStringList()
                                                 << QStringList();
}

void tst_SnoozeAndArrival::codeOnlyInTheBody()
{
    QFETCH(QString, download);
    QFETCH(bool, copy);
    QFETCH(bool, readMeanwhile);
    QFETCH(QString, notch);
    QFETCH(QStringList, notified);
    QFETCH(QStringList, copied);

    m_store->changeSettings([copy](AppSettings &s) { s.copyCodesAsTheyArrive = copy; });
    // The download is held until release, so the test can act while the check waits.
    m_engine->holding = true;
    // Only a real body text is given to the engine; "fail" and "hold" leave it without one.
    if (download != u"fail" && download != u"hold") {
        MessageBody body;
        body.text = download;
        m_engine->body = body;
    }
    const MessageSummary message = arrival(u"asks"_qs);
    m_store->setMessage(message);
    m_store->arrivals().arrived({message});
    // Nothing is announced on arrival: the message waits for its body.
    QCOMPARE(m_alerts->posts.size(), 0);
    QVERIFY(QTest::qWaitFor([this] { return m_engine->waiting(); }));
    // Exactly one body download is started for the waiting message.
    QCOMPARE(m_engine->fetchCalls.size(), 1);

    if (readMeanwhile)
        m_store->setSeen({message.id}, true, false);
    if (download == u"hold") {
        // The wait lasts past 2.4 s and ends before 2.6 s, when the message is notified without
        // its body.
        m_clock->advance(2.4);
        QCOMPARE(m_alerts->posts.size(), 0);
        m_clock->advance(0.2);
    } else {
        m_engine->release();
        QVERIFY(QTest::qWaitFor([this, &message] { return m_store->bodies().contains(message.id); }));
        // A short step lets the check run once the body is stored.
        m_clock->advance(0.08);
    }
    QCOMPARE(m_alerts->ids(), notified);
    const std::optional<NotchController::Shown> shown = m_store->arrivals().notch().lastShown();
    QCOMPARE(shown ? shown->id : QString(), notch);
    if (shown)
        QCOMPARE(shown->headline, std::nullopt);
    QCOMPARE(m_alerts->clipboard, copied);
    // Releases the download still held in the hold row, so no loading is left behind.
    m_engine->release();
    QVERIFY(QTest::qWaitFor([this] { return m_store->messageBodies().loading().isEmpty(); }));
}

void tst_SnoozeAndArrival::checkMail_data()
{
    // Whether a real account sits beside the sample one, whether the check is quiet, how many
    // engine passes and which toast are expected.
    QTest::addColumn<bool>("real");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QString>("toast");

    QTest::newRow("sample only: the sample mail is up to date") << false << false << 0 << u"Sample mail is up to date"_qs;
    QTest::newRow("sample only, quietly: nothing") << false << true << 0 << QString();
    QTest::newRow("a real account beside a sample one: one pass, no toast") << true << false << 1 << QString();
    QTest::newRow("quiet plays no part with a real account") << true << true << 1 << QString();
}

void tst_SnoozeAndArrival::checkMail()
{
    QFETCH(bool, real);
    QFETCH(bool, quiet);
    QFETCH(int, passes);
    QFETCH(QString, toast);

    // A demo account, which the engine never passes over.
    Account sample = StoreFixtures::account(u"sample"_qs, u"noor@sample.example"_qs);
    sample.isDemo = true;
    QList<Account> accounts{sample};
    // The fixture's real work account goes first.
    if (real)
        accounts.prepend(m_store->accounts().first());
    m_store->setAccounts(accounts);
    const std::optional<Toast> before = m_store->toast();
    // Cleared so the test can tell whether the check stamped an update time.
    m_store->syncProgress().setLastUpdated({});

    // With only the sample account no engine pass runs; a loud check then shows a short refresh
    // toast and stamps the update time, and a quiet one does neither. With a real account one pass
    // runs, for that account only, and the check itself adds no toast or stamp.
    m_store->checkMail(quiet);
    QCOMPARE(m_engine->passes, passes);
    if (toast.isEmpty()) {
        QCOMPARE(m_store->toast(), before);
        QVERIFY(m_store->syncProgress().lastUpdated().isEmpty());
    } else {
        QVERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, toast);
        QCOMPARE(m_store->toast()->icon, std::optional<QString>(u"refresh"_qs));
        QCOMPARE(m_store->toast()->actionTitle, std::nullopt);
        QCOMPARE(m_store->toast()->seconds, 2.0);
        // The update time the sidebar reads for the sample mailbox.
        QVERIFY(!m_store->syncProgress().lastUpdated().isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_SnoozeAndArrival)
#include "tst_SnoozeAndArrival.moc"
