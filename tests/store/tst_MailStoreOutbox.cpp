/*
 * Tests the mail store's outbox by driving a MailStore kept in a temporary directory, with a
 * manual clock, a scripted engine and a composer recorder in place of real time, servers and
 * windows. Each test enqueues OutgoingMessage values, moves the clock past their send time, then
 * reads the outgoing list, activity, toast, sendingIDs and the engine's recorded calls. init
 * builds the same three accounts and a ten-second undo window before every test, and cleanup takes
 * the store down first. restartWith saves the store, drops it and reloads it from disk to model a
 * quit mid-delivery, keeping the clock and engine so recorded calls carry across the restart.
 */
#include "ComposerRecorder.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "Persistence.h"
#include "SavedState.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The outbox on a clock the tests move: undo send, send later, Send Now, taking a message back,
// delivery with its sent copy, each message delivered once across failures, and no-reply reminders.
class tst_MailStoreOutbox : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: a fresh directory and store, the clock at `start`, accounts
    // work (Inbox, Sent, Drafts), bare (Inbox only) and sample (demo), a ten-second undo window,
    // and one shared engine.
    void init();
    // Drops the store before the engine, clock and directory it was handed, so the store goes
    // while those objects are still held here; the directory goes last, and QTemporaryDir removes
    // its files when destroyed.
    void cleanup();
    void undoSendWindow_data();
    void undoSendWindow();
    void undoTakesTheMessageBack();
    void undoKeyTakesTheSendBackFirst_data();
    void undoKeyTakesTheSendBackFirst();
    void nothingTakenBackOnceDeliveryBegan();
    void cancelWithoutReopening();
    void scheduledSend();
    void sendNowMakesAMessageDue();
    void dueMessagesOfOneTickGoInOutboxOrder();
    void savedOutboxGoesOnceTheEnginesStart();
    void failureWaitsForTheUserAndDeliversOnce();
    void submissionIsOnDiskBeforeTheDataEnds();
    void unsavableSubmissionSendsNothing();
    void restartAfterAnInterruptedSubmission_data();
    void restartAfterAnInterruptedSubmission();
    void deliveryTexts_data();
    void deliveryTexts();
    void realAccountSentCopyAndAnsweredMessage();
    void answeredMessageAfterDelivery_data();
    void answeredMessageAfterDelivery();
    void sampleAccountPretends();
    void removedAccountDropsItsMail();
    void noEngineFails();
    void replacedDraftKeepsItsFolderGeneration();
    void reminders_data();
    void reminders();
    void reminderAfterTheMachineSlept();
    void reminderOfAGoneStore();

private:
    // Builds a message from the work address with two To recipients, one named and one bare, plus
    // one Cc and one Bcc; the expected texts such as "Ann Lee, bob" in the tests come from these
    // To recipients.
    OutgoingMessage message(const QString &accountID = u"work"_qs) const;
    // The newest activity entries, newest first.
    QList<ActivityItem> activity(int count) const;
    // Saves an outbox holding only `left` and starts the store again from its files, on the same clock
    // and engine, as after the program ended while delivering it.
    void restartWith(const OutgoingMessage &left);

    // Owns the temporary folder the store saves into; restartWith reopens a store on the same
    // path.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The store under test; reset and rebuilt by restartWith, and reset early by
    // reminderOfAGoneStore.
    std::unique_ptr<MailStore> m_store;
    // Shared with the store so the test can move time it reads; pending() counts the timers
    // registered on it.
    std::shared_ptr<ManualClock> m_clock;
    // Records each composer the store opens, with the outgoing message it restores, if any.
    std::shared_ptr<ComposerRecorder> m_windows;
    // One engine returned for every account; sendCalls, fileSentCalls and flagCalls therefore
    // collect calls from all accounts.
    std::shared_ptr<ScriptedEngine> m_engine;
};

namespace {

// The wall-clock second the manual clock starts at; every expected sendAt and date below is an
// offset from it.
constexpr double start = 1'800'000'000;
const QString inbox = u"INBOX"_qs;
const QString sent = u"Sent"_qs;
const QString drafts = u"Drafts"_qs;
// UIDVALIDITY given to work's Drafts folder; a message that records this validity with its draft
// UID has that draft removed on delivery, as realAccountSentCopyAndAnsweredMessage checks.
constexpr quint32 draftsValidity = 7;

} // namespace

// Each call returns a new value; the tests read m.id before enqueueing and find the queued message
// by it, so the id is already set here and is kept by enqueue.
OutgoingMessage tst_MailStoreOutbox::message(const QString &accountID) const
{
    OutgoingMessage m;
    m.accountID = accountID;
    m.from = MailAddress{u"Noor Fixture"_qs, u"noor@work.example"_qs};
    // The second To address has no name, so lists of names show it by its local part, "bob".
    m.to = {MailAddress{u"Ann Lee"_qs, u"ann@team.example"_qs}, MailAddress{QString(), u"bob@team.example"_qs}};
    // Cc and Bcc are left out of the activity detail and the toast but are counted among known
    // senders, apart from Bcc.
    m.cc = {MailAddress{QString(), u"cal@team.example"_qs}};
    m.bcc = {MailAddress{QString(), u"dee@team.example"_qs}};
    m.subject = u"Plans"_qs;
    m.html = u"<p>See you</p>"_qs;
    // The expected preview of the sent copy is only "See you".
    m.text = u"See you\n\nOn Monday, Ann wrote:\n> earlier"_qs;
    return m;
}

// Activity is newest first, so activity(1).first() is the latest entry; callers assume at least
// one entry exists.
QList<ActivityItem> tst_MailStoreOutbox::activity(int count) const
{
    // QList::mid returns the whole list when it is shorter than count.
    return m_store->activity().mid(0, count);
}

// The new store gets the clock and engine factory again but no composer recorder, and its outbox
// stays stopped until a test calls startEngines.
void tst_MailStoreOutbox::restartWith(const OutgoingMessage &left)
{
    // Replacing the outbox drops anything queued before, so only `left` survives the restart.
    m_store->outbox().setOutgoing({left});
    m_store->saveNow();
    // Flushing before the store is destroyed puts the saved outbox in the files the next store
    // reads.
    m_store->persistence().flush();
    m_store.reset();

    // Built on the same path, so accounts, folders and outbox come from the files just written.
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_store->setClock(m_clock);
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
}

void tst_MailStoreOutbox::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_store->removeDemo();
    // Every test starts at the same second, so sendAt values and tick times can be compared
    // exactly.
    m_clock = std::make_shared<ManualClock>(start);
    m_store->setClock(m_clock);
    Account sample = StoreFixtures::account(u"sample"_qs, u"noor@sample.example"_qs);
    // The sample account is a demo; sampleAccountPretends expects its delivery never to reach the
    // engine.
    sample.isDemo = true;
    m_store->setAccounts({StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs),
                          StoreFixtures::account(u"bare"_qs, u"noor@bare.example"_qs), sample});
    // work's Drafts folder gets a known UIDVALIDITY; sample's does not.
    Folder workDrafts = StoreFixtures::folder(u"work"_qs, drafts, FolderRole::drafts);
    workDrafts.uidValidity = draftsValidity;
    m_store->setFolders({{u"work"_qs,
                          {StoreFixtures::folder(u"work"_qs, inbox, FolderRole::inbox),
                           StoreFixtures::folder(u"work"_qs, sent, FolderRole::sent), workDrafts}},
                         {u"bare"_qs, {StoreFixtures::folder(u"bare"_qs, inbox, FolderRole::inbox)}},
                         {u"sample"_qs,
                          {StoreFixtures::folder(u"sample"_qs, inbox, FolderRole::inbox),
                           StoreFixtures::folder(u"sample"_qs, sent, FolderRole::sent),
                           StoreFixtures::folder(u"sample"_qs, drafts, FolderRole::drafts)}}});
    m_store->changeSettings([](AppSettings &settings) {
        // With a ten-second window, a message enqueued unscheduled at start is due at start + 10
        // and goes at the tick after, which is why some tests advance 11 seconds.
        settings.undoSendSeconds = 10;
        settings.groupConversations = false;
    });
    m_windows = std::make_shared<ComposerRecorder>();
    m_store->setComposerWindows(m_windows);
    m_engine = std::make_shared<ScriptedEngine>();
    // The account ID is ignored, so even bare and sample get this engine; noEngineFails replaces
    // the factory with an empty one.
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
}

void tst_MailStoreOutbox::cleanup()
{
    m_store.reset();
    m_engine.reset();
    m_clock.reset();
    m_dir.reset();
}

void tst_MailStoreOutbox::undoSendWindow_data()
{
    // undoSeconds goes into the settings; delay is the expected gap between enqueue time and
    // sendAt.
    QTest::addColumn<int>("undoSeconds");
    QTest::addColumn<double>("delay");

    QTest::newRow("ten seconds") << 10 << 10.0;
    QTest::newRow("off: handed over at the next tick") << 0 << 0.0;
    // A negative window gives the same result as zero: no delay and no toast.
    QTest::newRow("negative counts as off") << -3 << 0.0;
}

void tst_MailStoreOutbox::undoSendWindow()
{
    QFETCH(int, undoSeconds);
    QFETCH(double, delay);

    m_store->changeSettings([undoSeconds](AppSettings &settings) { settings.undoSendSeconds = undoSeconds; });
    const std::optional<Toast> toastBefore = m_store->toast();
    // Enqueueing half a second after start makes sendAt start + 0.5 + delay, so it cannot match a
    // whole-second tick by chance.
    m_clock->advance(0.5);
    m_store->enqueue(message(), false);

    QCOMPARE(m_store->outgoing().size(), 1);
    const OutgoingMessage &queued = m_store->outgoing().first();
    QCOMPARE(queued.sendAt, start + 0.5 + delay);
    QCOMPARE(queued.isScheduled, std::optional(false));
    // A Message-ID is set when the message is queued and ends with the sender's domain.
    QVERIFY(queued.messageID && queued.messageID->endsWith(u"@work.example"_qs));
    QVERIFY(m_store->outbox().running());
    // A message waiting out its undo window is not listed among scheduled messages.
    QVERIFY(m_store->mailboxTitles().scheduledMessages().isEmpty());
    if (undoSeconds >= 1) {
        QVERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, u"Sending…"_qs);
        QCOMPARE(m_store->toast()->icon, std::optional(u"mail-send-02"_qs));
        QCOMPARE(m_store->toast()->actionTitle, std::optional(u"Undo"_qs));
        QCOMPARE(m_store->toast()->seconds, double(undoSeconds));
    } else {
        // Without an undo window no toast appears, so whatever was shown before stays.
        QCOMPARE(m_store->toast(), toastBefore);
    }

    // Due after the delay, handed over at the first tick after that.
    m_clock->advance(std::max(0.0, delay - 1));
    QVERIFY(m_engine->sendCalls.isEmpty());
    m_clock->advance(1.5);
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QVERIFY(m_store->outgoing().isEmpty());
    // The engine answers within the tick unless holding, so nothing is left marked as sending.
    QVERIFY(m_store->outbox().sendingIDs().isEmpty());
}

void tst_MailStoreOutbox::undoTakesTheMessageBack()
{
    OutgoingMessage m = message();
    // An id of the store's account, folder and UID form, matching the ids built in
    // sampleAccountPretends; the reopened composer carries it back as its messageID.
    m.replyToMessageID = u"work\u0001INBOX\u00013"_qs;
    m_store->enqueue(m, false);
    // The action is copied before the clock moves, because a later toast could replace the one
    // showing now.
    const std::function<void()> undo = m_store->toast()->action;
    m_clock->advance(4);
    // Four seconds in, inside the ten-second window, so the message is still waiting and can be
    // taken back.
    undo();

    QVERIFY(m_store->outgoing().isEmpty());
    const ActivityItem entry = activity(1).first();
    QCOMPARE(entry.kind, ActivityItem::Kind::undone);
    QCOMPARE(entry.title, u"Didn't send “Plans”"_qs);
    // Only To recipients are named: the first by name, the second by local part.
    QCOMPARE(entry.detail, u"Ann Lee, bob"_qs);
    QCOMPARE(m_windows->opened.size(), 1);
    const auto &[request, restoring] = m_windows->opened.first();
    QCOMPARE(request.kind, ComposeRequest::Kind::draft);
    QCOMPARE(request.messageID, m.replyToMessageID);
    // The composer's To field joins the recipients in address form, name and angle brackets where
    // a name exists.
    QCOMPARE(request.to, u"Ann Lee <ann@team.example>, bob@team.example"_qs);
    QCOMPARE(request.subject, u"Plans"_qs);
    QCOMPARE(request.body, u"<p>See you</p>"_qs);
    QVERIFY(request.attachments.isEmpty() && !request.aiPrompt);
    // The composer gets the queued message itself, with the same id, so it can be restored.
    QVERIFY(restoring);
    QCOMPARE(restoring->id, m.id);

    // Thirty seconds on, well past the window, nothing was handed to the engine.
    m_clock->advance(30);
    QVERIFY(m_engine->sendCalls.isEmpty());
}

// The user's Undo while the send's toast is up takes the send back, not the action before it, which
// stays on the undo stack; once another toast replaced it, Undo reaches that action again.
void tst_MailStoreOutbox::undoKeyTakesTheSendBackFirst_data()
{
    // One row enqueues within the undo window, the other as a scheduled send; both toasts offer
    // Undo.
    QTest::addColumn<bool>("scheduled");
    QTest::newRow("Sending…") << false;
    QTest::newRow("Will send") << true;
}

void tst_MailStoreOutbox::undoKeyTakesTheSendBackFirst()
{
    QFETCH(bool, scheduled);
    int unstarred = 0;
    // The counter shows whether the earlier action's undo ran.
    m_store->undoHistory().push(UndoAction{u"Star"_qs, [&unstarred] { ++unstarred; }});
    OutgoingMessage m = message();
    // An hour ahead, so the scheduled row's message stays queued through both undos.
    m.sendAt = start + 3600;
    m_store->enqueue(m, scheduled);
    QCOMPARE(m_store->outgoing().size(), 1);

    // With the send's toast up, Undo cancels the send and reopens it instead of undoing Star.
    m_store->undoNewest();
    QVERIFY(m_store->outgoing().isEmpty());
    QCOMPARE(activity(1).first().kind, ActivityItem::Kind::undone);
    QCOMPARE(m_windows->opened.size(), 1);
    QCOMPARE(unstarred, 0);
    // Star is still on the stack, unrun.
    QCOMPARE(m_store->undoStack().size(), 1);

    m_store->enqueue(message(), scheduled);
    // A toast without an action replaces the send's toast, so the next Undo no longer reaches the
    // send.
    m_store->showToast(u"Couldn't mark the mail"_qs, u"alert-circle"_qs, std::nullopt, 4);
    m_store->undoNewest();
    QCOMPARE(unstarred, 1);
    // The second message stays queued because this Undo reverted Star.
    QCOMPARE(m_store->outgoing().size(), 1);
    QCOMPARE(m_store->toast()->message, u"Undid Star"_qs);
}

void tst_MailStoreOutbox::nothingTakenBackOnceDeliveryBegan()
{
    m_store->changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 2; });
    // A holding engine keeps the send open until release, so the message stays in sendingIDs and
    // in the outbox.
    m_engine->holding = true;
    m_store->enqueue(message(), false);
    const QString id = m_store->outgoing().first().id;
    const std::function<void()> undo = m_store->toast()->action;
    // Three seconds passes the two-second window; the message is handed over at a tick and held
    // there.
    m_clock->advance(3);
    QVERIFY(m_engine->waiting());
    QVERIFY(m_store->outbox().sendingIDs().contains(id));

    // The Undo copied from the earlier toast can no longer cancel; a short toast without an action
    // says so.
    undo();
    QCOMPARE(m_store->toast()->message, u"It has already gone"_qs);
    QCOMPARE(m_store->toast()->seconds, 2.0);
    QVERIFY(!m_store->toast()->actionTitle);
    QCOMPARE(m_store->outgoing().size(), 1);
    QVERIFY(m_windows->opened.isEmpty());
    // Send Now of a message in flight is ignored; so are further ticks.
    m_store->outbox().sendNow(id);
    m_clock->advance(5);
    QCOMPARE(m_engine->sendCalls.size(), 1);

    // Releasing completes the held send, which removes the message and its sending mark.
    m_engine->release();
    QVERIFY(m_store->outgoing().isEmpty());
    QVERIFY(m_store->outbox().sendingIDs().isEmpty());
    // Cancelling an id that has gone gives the same answer as the late Undo.
    m_store->outbox().cancel(id, true);
    QCOMPARE(m_store->toast()->message, u"It has already gone"_qs);
}

void tst_MailStoreOutbox::cancelWithoutReopening()
{
    OutgoingMessage m = message();
    // Clearing To leaves only the Cc and Bcc recipients.
    m.to.clear();
    m.sendAt = start + 3600;
    m_store->enqueue(m, true);
    // false cancels without reopening the message in a composer, unlike Undo.
    m_store->outbox().cancel(m.id, false);
    QVERIFY(m_store->outgoing().isEmpty());
    QCOMPARE(activity(1).first().kind, ActivityItem::Kind::undone);
    // Only Cc and Bcc recipients: nobody to name.
    QCOMPARE(activity(1).first().detail, QString());
    QVERIFY(m_windows->opened.isEmpty());
}

void tst_MailStoreOutbox::scheduledSend()
{
    // An hour ahead and queued as scheduled, so no undo window applies and sendAt stays as given.
    OutgoingMessage later = message();
    later.sendAt = start + 3600;
    m_store->enqueue(later, true);

    QCOMPARE(m_store->outgoing().first().sendAt, later.sendAt);
    QCOMPARE(m_store->outgoing().first().isScheduled, std::optional(true));
    // Both the activity title and the toast embed this local date text.
    const QString when = Drafter::localDate(later.sendAt, true);
    QVERIFY(!when.isEmpty());
    const ActivityItem entry = activity(1).first();
    QCOMPARE(entry.kind, ActivityItem::Kind::scheduled);
    QCOMPARE(entry.title, u"Scheduled for "_qs + when);
    QCOMPARE(entry.detail, u"Plans"_qs);
    QCOMPARE(m_store->toast()->message, u"Will send "_qs + when);
    QCOMPARE(m_store->toast()->icon, std::optional(u"time-schedule"_qs));
    QCOMPARE(m_store->toast()->actionTitle, std::optional(u"Undo"_qs));
    // A scheduled send's toast stays four seconds, independent of the undo window setting.
    QCOMPARE(m_store->toast()->seconds, 4.0);

    // Two messages at the same time are listed in outbox order.
    OutgoingMessage same = later;
    // A new id makes this a second outbox entry with the same send time.
    same.id = u"second"_qs;
    m_store->enqueue(same, true);
    QCOMPARE(m_store->mailboxTitles().scheduledMessages().size(), 2);
    QCOMPARE(m_store->mailboxTitles().scheduledMessages()[0].id, later.id);
    QCOMPARE(m_store->mailboxTitles().scheduledMessages()[1].id, same.id);
    QCOMPARE(m_store->mailboxTitles().scheduledTitle(), u"Scheduled"_qs);

    // At start + 3599.5 neither is due; one more second reaches start + 3600.5 and both go in that
    // tick.
    m_clock->advance(3599.5);
    QVERIFY(m_engine->sendCalls.isEmpty());
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 2);
    QVERIFY(m_store->mailboxTitles().scheduledMessages().isEmpty());
}

void tst_MailStoreOutbox::sendNowMakesAMessageDue()
{
    OutgoingMessage later = message();
    // A day ahead, so only Send Now can make it due during the test.
    later.sendAt = start + 86'400;
    m_store->enqueue(later, true);
    m_clock->advance(10.5);
    // An id the outbox does not hold is ignored.
    m_store->outbox().sendNow(u"unknown"_qs);
    m_store->outbox().sendNow(later.id);
    // Send Now sets sendAt to the current time, start + 10.5, keeps the message marked scheduled
    // and still listed, and leaves handover to the next tick.
    QCOMPARE(m_store->outgoing().first().sendAt, start + 10.5);
    QCOMPARE(m_store->outgoing().first().isScheduled, std::optional(true));
    QCOMPARE(m_store->mailboxTitles().scheduledMessages().size(), 1);
    QVERIFY(m_engine->sendCalls.isEmpty());
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QCOMPARE(m_engine->sendCalls.first().id, later.id);
}

void tst_MailStoreOutbox::dueMessagesOfOneTickGoInOutboxOrder()
{
    // Holding keeps all three in flight so sendingIDs can be checked before any completes.
    m_engine->holding = true;
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        OutgoingMessage m = message();
        m.subject = u"Message %1"_qs.arg(i);
        // All three share one due time, five seconds after start.
        m.sendAt = start + 5;
        ids.append(m.id);
        m_store->enqueue(m, true);
    }
    // One loop however often it is started.
    m_store->outbox().start();
    // Enqueueing already started the loop; another start adds no second timer.
    QCOMPARE(m_clock->pending(), 1);

    // The clock reaches start + 5, the shared due time.
    m_clock->advance(5);
    // All three were handed over in the same tick and wait on the server side by side.
    QCOMPARE(m_store->outbox().sendingIDs(), QSet<QString>(ids.begin(), ids.end()));
    QCOMPARE(m_engine->sendCalls.size(), 3);
    m_engine->release();
    QStringList order;
    for (const OutgoingMessage &call : m_engine->sendCalls)
        order.append(call.id);
    // Released, the engine's calls run in enqueue order, matching the ids collected before
    // enqueueing.
    QCOMPARE(order, ids);
    QVERIFY(m_store->outgoing().isEmpty());
}

void tst_MailStoreOutbox::savedOutboxGoesOnceTheEnginesStart()
{
    // A message that was being delivered when the application quit is still in the saved outbox.
    OutgoingMessage due = message();
    // Due an hour before the restart, so it is overdue as soon as the store is back.
    due.sendAt = start - 3600;
    due.isScheduled = false;
    restartWith(due);
    QCOMPARE(m_store->outgoing().size(), 1);
    // Nothing loaded counts as in flight, and the loop does not run yet.
    QVERIFY(m_store->outbox().sendingIDs().isEmpty());
    QVERIFY(!m_store->outbox().running());
    // Overdue, yet no send happens before the engines start.
    m_clock->advance(5);
    QVERIFY(m_engine->sendCalls.isEmpty());

    m_store->startEngines();
    QVERIFY(m_store->outbox().running());
    // The first tick after startEngines hands it over.
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QCOMPARE(m_engine->sendCalls.first().id, due.id);
    QVERIFY(m_store->outgoing().isEmpty());
}

void tst_MailStoreOutbox::failureWaitsForTheUserAndDeliversOnce()
{
    // No undo window: the message is due at once and goes at the first tick.
    m_store->changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 0; });
    // The first send fails with this text; the retry below succeeds.
    m_engine->sendFailures = {u"Mailbox full"_qs};
    m_store->enqueue(message(), false);
    const OutgoingMessage queued = m_store->outgoing().first();
    m_clock->advance(1);

    QCOMPARE(m_engine->sendCalls.size(), 1);
    QCOMPARE(m_store->outgoing().size(), 1);
    QCOMPARE(m_store->outgoing().first().deliveryError, std::optional(u"Mailbox full"_qs));
    // A failure keeps the original sendAt instead of moving it.
    QCOMPARE(m_store->outgoing().first().sendAt, queued.sendAt);
    QVERIFY(m_store->outbox().sendingIDs().isEmpty());
    const ActivityItem failure = activity(1).first();
    QCOMPARE(failure.kind, ActivityItem::Kind::error);
    QCOMPARE(failure.title, u"Couldn't send “Plans”"_qs);
    QCOMPARE(failure.detail, u"Mailbox full"_qs);
    QCOMPARE(m_store->toast()->message, u"Couldn't send: Mailbox full"_qs);
    QCOMPARE(m_store->toast()->icon, std::optional(u"alert-circle"_qs));
    QCOMPARE(m_store->toast()->actionTitle, std::optional(u"Outbox"_qs));
    QCOMPARE(m_store->toast()->seconds, 8.0);
    // With a failed message the scheduled list is titled Outbox instead of Scheduled.
    QCOMPARE(m_store->mailboxTitles().scheduledTitle(), u"Outbox"_qs);
    QCOMPARE(m_store->mailboxTitles().scheduledMessages().size(), 1);

    // Never retried on its own.
    m_clock->advance(60);
    QCOMPARE(m_engine->sendCalls.size(), 1);

    // The toast's action leads to the outbox list.
    m_store->setRail(RailSection::contacts);
    m_store->toast()->action();
    QCOMPARE(m_store->rail(), RailSection::mail);
    QCOMPARE(m_store->selection(), MailboxSelection::scheduled());

    // Send Now clears the error and makes the message due again.
    m_store->outbox().sendNow(queued.id);
    QVERIFY(!m_store->outgoing().first().deliveryError);
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 2);
    // The retry carries the Message-ID fixed at queueing.
    QCOMPARE(m_engine->sendCalls[1].messageID, queued.messageID);
    QVERIFY(m_store->outgoing().isEmpty());
    m_clock->advance(60);
    QCOMPARE(m_engine->sendCalls.size(), 2);

    // Across the failure and the retry, exactly one local message carries the Message-ID, and one
    // sent entry was logged.
    int copies = 0;
    for (const MessageSummary &each : m_store->messages())
        copies += each.messageID == *queued.messageID ? 1 : 0;
    QCOMPARE(copies, 1);
    int sentEntries = 0;
    for (const ActivityItem &entry : m_store->activity())
        sentEntries += entry.kind == ActivityItem::Kind::sent ? 1 : 0;
    QCOMPARE(sentEntries, 1);
}

void tst_MailStoreOutbox::submissionIsOnDiskBeforeTheDataEnds()
{
    m_store->changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 0; });
    // With marking the engine reports the end of the data to the store before it holds.
    m_engine->marking = true;
    m_engine->holding = true;
    m_store->enqueue(message(), false);
    m_clock->advance(1);
    // The engine holds at the end of the data only after the store's mark returned: the files a kill
    // leaves from here on say the server may have the message.
    QTRY_VERIFY(m_engine->waiting());
    // Reading the state as a fresh start would shows what a kill at this moment leaves behind.
    const std::optional<SavedState> killedHere = m_store->persistence().loadState();
    QVERIFY(killedHere);
    QCOMPARE(killedHere->outgoing.size(), 1);
    QCOMPARE(killedHere->outgoing.first().submission, std::optional(OutgoingMessage::Submission::possiblyAccepted));

    // Once the send completes, the outbox is empty and, after a flush, so is the saved state.
    m_engine->release();
    QTRY_VERIFY(m_store->outgoing().isEmpty());
    m_store->persistence().flush();
    QVERIFY(m_store->persistence().loadState()->outgoing.isEmpty());
}

void tst_MailStoreOutbox::unsavableSubmissionSendsNothing()
{
    // No undo window, so the send starts at the first tick.
    m_store->changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 0; });
    m_engine->marking = true;
    // A folder where the state file's scratch copy goes: every write of the state file fails.
    QVERIFY(QDir().mkpath(m_dir->filePath(u"state.json.writing"_qs)));
    m_store->enqueue(message(), false);
    m_clock->advance(1);
    // The engine was asked once but is not waiting; the store turns the failed save into a
    // delivery error.
    QTRY_VERIFY(m_store->outbox().sendingIDs().isEmpty());
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QVERIFY(!m_engine->waiting());
    QCOMPARE(m_store->outgoing().size(), 1);
    const OutgoingMessage kept = m_store->outgoing().first();
    QCOMPARE(kept.deliveryError, std::optional(u"The outbox couldn't be saved, so the message wasn't sent. Make room "
                                               u"on the disk, then choose Send Now."_qs));
    // No submission mark is kept, so a later Send Now goes as a fresh submission.
    QVERIFY(!kept.submission);
}

void tst_MailStoreOutbox::restartAfterAnInterruptedSubmission_data()
{
    // Columns: how far the submission got by the files on disk, whether the server's Sent holds a copy
    // under the Message-ID, what the user does about a held message, and how often the engine was
    // asked to send it and to file its copy.
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("inSent");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("filings");
    // An empty mark leaves submission unset; an empty user string means the restart settles the
    // message without asking the user.
    QTest::newRow("data never ended: sent") << u""_qs << false << u""_qs << 1 << 0;
    QTest::newRow("no mark but filed (older files): done") << u""_qs << true << u""_qs << 0 << 0;
    QTest::newRow("data ended, no answer: held, the user says it arrived")
        << u"possiblyAccepted"_qs << false << u"arrived"_qs << 0 << 1;
    QTest::newRow("data ended, no answer: held, the user sends it again")
        << u"possiblyAccepted"_qs << false << u"send again"_qs << 1 << 0;
    QTest::newRow("data ended, the provider filed it: done") << u"possiblyAccepted"_qs << true << u""_qs << 0 << 0;
    QTest::newRow("accepted, not filed: filed, not sent") << u"accepted"_qs << false << u""_qs << 0 << 1;
    QTest::newRow("accepted and filed: done") << u"accepted"_qs << true << u""_qs << 0 << 0;
}

void tst_MailStoreOutbox::restartAfterAnInterruptedSubmission()
{
    QFETCH(QString, mark);
    QFETCH(bool, inSent);
    QFETCH(QString, user);
    QFETCH(int, sends);
    QFETCH(int, filings);
    OutgoingMessage left = message();
    // A fixed Message-ID lets a Sent copy placed below match the message.
    left.messageID = u"left.1@work.example"_qs;
    // A minute overdue, so it goes at the first tick after startEngines.
    left.sendAt = start - 60;
    left.isScheduled = false;
    if (!mark.isEmpty())
        left.submission = enumFromName<OutgoingMessage::Submission>(mark.toStdString());
    restartWith(left);
    if (inSent) {
        // The server's copy is added after the restart and before the engines start, so the store
        // sees it when it decides.
        MessageSummary filed = StoreFixtures::message(u"work"_qs, sent, 31, start - 50);
        filed.messageID = *left.messageID;
        m_store->setMessages({{filed.id, filed}});
    }
    m_store->startEngines();
    // One tick lets the outbox act on the restored message; QTRY_VERIFY then spins the event loop
    // until nothing is in flight.
    m_clock->advance(1);
    QTRY_VERIFY(m_store->outbox().sendingIDs().isEmpty());

    if (!user.isEmpty()) {
        // Nothing tells whether the server took it: held, not sent twice behind the user's back.
        QVERIFY(m_engine->sendCalls.isEmpty());
        QCOMPARE(m_store->outgoing().size(), 1);
        QCOMPARE(m_store->outgoing().first().deliveryError,
                 std::optional(u"Sending was cut off just as the server was taking this message, so it may have "
                               u"arrived. Ask a recipient before you send it again."_qs));
        QCOMPARE(m_store->mailboxTitles().scheduledTitle(), u"Outbox"_qs);
        m_clock->advance(60);
        QVERIFY(m_engine->sendCalls.isEmpty());
        // "arrived" confirms without sending, which leads to one filing; otherwise Send Now sends
        // it again.
        if (user == u"arrived")
            m_store->outbox().confirmSent(left.id);
        else
            m_store->outbox().sendNow(left.id);
        m_clock->advance(1);
        QTRY_VERIFY(m_store->outbox().sendingIDs().isEmpty());
    }
    QVERIFY(m_store->outgoing().isEmpty());
    QCOMPARE(m_engine->sendCalls.size(), sends);
    QCOMPARE(m_engine->fileSentCalls.size(), filings);
    // Every send and filing carries the Message-ID saved before the restart.
    for (const OutgoingMessage &each : m_engine->sendCalls + m_engine->fileSentCalls)
        QCOMPARE(each.messageID, left.messageID);
    // A message sent again goes as a fresh submission.
    if (sends)
        QVERIFY(!m_engine->sendCalls.first().submission);
    // Whichever way it was settled, exactly one copy with that Message-ID sits in Sent.
    int copies = 0;
    for (const MessageSummary &each : m_store->messages())
        copies += each.folderRawPath == sent && each.messageID == *left.messageID ? 1 : 0;
    QCOMPARE(copies, 1);
}

void tst_MailStoreOutbox::deliveryTexts_data()
{
    // Rows vary the subject, drop the To recipients, or make the engine refuse; the rest are
    // expected texts.
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("onlyCopies");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("toast");

    QTest::newRow("sent") << u"Plans"_qs << false << false << u"Sent “Plans”"_qs << u"To Ann Lee, bob"_qs
                          << u"Sent to Ann Lee, bob"_qs;
    QTest::newRow("sent without subject") << QString() << false << false << u"Sent “(No subject)”"_qs
                                          << u"To Ann Lee, bob"_qs << u"Sent to Ann Lee, bob"_qs;
    QTest::newRow("sent to Cc and Bcc only") << u"Plans"_qs << true << false << u"Sent “Plans”"_qs << u"To "_qs
                                             << u"Sent to "_qs;
    // A failed message with no subject shows empty quotes, unlike the "(No subject)" of a sent
    // one.
    QTest::newRow("failed without subject") << QString() << false << true << u"Couldn't send “”"_qs
                                            << u"Refused"_qs << u"Couldn't send: Refused"_qs;
}

void tst_MailStoreOutbox::deliveryTexts()
{
    QFETCH(QString, subject);
    QFETCH(bool, onlyCopies);
    QFETCH(bool, fails);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, toast);

    OutgoingMessage m = message();
    m.subject = subject;
    if (onlyCopies)
        m.to.clear();
    if (fails)
        m_engine->sendFailures = {u"Refused"_qs};
    // Scheduled for start, so there is no undo window and delivery happens at the first tick.
    m.sendAt = start;
    m_store->enqueue(m, true);
    m_clock->advance(1);
    QCOMPARE(activity(1).first().title, title);
    QCOMPARE(activity(1).first().detail, detail);
    QCOMPARE(m_store->toast()->message, toast);
}

void tst_MailStoreOutbox::realAccountSentCopyAndAnsweredMessage()
{
    MessageSummary answered = StoreFixtures::message(u"work"_qs, inbox, 3, start - 600);
    answered.needsReply = true;
    // Same UID as otherDraft but in work's Drafts folder.
    const MessageSummary draft = StoreFixtures::message(u"work"_qs, drafts, 12, start - 60);
    const MessageSummary otherDraft = StoreFixtures::message(u"sample"_qs, drafts, 12, start - 60);
    m_store->setMessages({{answered.id, answered}, {draft.id, draft}, {otherDraft.id, otherDraft}});
    // A body for the draft lets the test check that its body is removed too.
    m_store->setBody(draft.id, MessageBody{});

    OutgoingMessage m = message();
    m.replyToMessageID = answered.id;
    m.inReplyTo = answered.messageID;
    m.references = {answered.messageID};
    m.draftUID = 12;
    // The recorded validity matches work's Drafts folder, so UID 12 there is the draft to remove.
    m.draftUIDValidity = draftsValidity;
    // One attachment is enough to mark the sent copy as having attachments.
    m.attachments = {Attachment{}};
    m.sendAt = start;
    m_store->enqueue(m, true);
    m_clock->advance(1);

    // The replaced draft of this account goes; the same UID elsewhere stays.
    QVERIFY(!m_store->messages().contains(draft.id));
    QVERIFY(!m_store->bodies().contains(draft.id));
    QVERIFY(m_store->messages().contains(otherDraft.id));

    // The sent copy waits for the server's own.
    QCOMPARE(m_store->localState().pendingIDs().size(), 1);
    // The one pending id is the local sent copy, kept until the server's own arrives.
    const QString copyID = *m_store->localState().pendingIDs().begin();
    QVERIFY(copyID.startsWith(u"pending-"_qs));
    const MessageSummary copy = m_store->messages().value(copyID);
    // UID 0 means the copy has no server UID yet.
    QCOMPARE(copy.uid, 0u);
    QCOMPARE(copy.folderRawPath, sent);
    QCOMPARE(copy.messageID, *m_engine->sendCalls.first().messageID);
    QVERIFY(copy.seen && !copy.answered && !copy.flagged && copy.hasAttachments);
    QCOMPARE(copy.inReplyTo, m.inReplyTo);
    QCOMPARE(copy.bcc, m.bcc);
    // Delivery happened at the first tick, one second after start.
    QCOMPARE(copy.date, start + 1);
    QCOMPARE(copy.preview, u"See you"_qs);
    QCOMPARE(m_store->body(copyID)->html, std::optional(m.html));
    // To and Cc addresses become known senders; the Bcc address does not.
    QCOMPARE(m_store->userCollections().knownSenders(),
             (QSet<QString>{u"ann@team.example"_qs, u"bob@team.example"_qs, u"cal@team.example"_qs}));

    // The answered message is marked here and on the server, and no longer waits for an answer.
    const MessageSummary after = m_store->messages().value(answered.id);
    QVERIFY(after.answered);
    QVERIFY(!after.needsReply);
    QCOMPARE(m_store->localState().entries().value(LocalState::key(after)).needsReply, std::optional(false));
    QCOMPARE(m_engine->flagCalls.size(), 1);
    // The flag goes to UID 3 in INBOX, the answered message.
    QCOMPARE(m_engine->flagCalls.first().uids, (AccountEngine::UIDMap{{inbox, {{3u}, 0}}}));
    QCOMPARE(m_engine->flagCalls.first().flag, u"\\Answered"_qs);
    QVERIFY(m_engine->flagCalls.first().on);
}

void tst_MailStoreOutbox::answeredMessageAfterDelivery_data()
{
    QTest::addColumn<std::optional<bool>>("archiveOnSend");
    QTest::addColumn<bool>("goneBefore");
    QTest::addColumn<QString>("folderAfter");

    QTest::newRow("Send and Archive: archived") << std::optional(true) << false << u"Archive"_qs;
    QTest::newRow("plain send: stays") << std::optional(false) << false << inbox;
    QTest::newRow("archiving not set: stays") << std::optional<bool>() << false << inbox;
    QTest::newRow("Send and Archive, message gone meanwhile: nothing") << std::optional(true) << true << QString();
}

// What delivery does to the answered message: its copies in other folders stop waiting for an answer
// too, and Send and Archive moves it to the archive, with the success toast still the last word.
void tst_MailStoreOutbox::answeredMessageAfterDelivery()
{
    QFETCH(std::optional<bool>, archiveOnSend);
    QFETCH(bool, goneBefore);
    QFETCH(QString, folderAfter);

    // Archive and Projects folders are added so Send and Archive has a target and a second copy
    // can live elsewhere.
    QList<Folder> folders = m_store->folders().value(u"work"_qs);
    folders.append(StoreFixtures::folder(u"work"_qs, u"Archive"_qs, FolderRole::archive));
    folders.append(StoreFixtures::folder(u"work"_qs, u"Projects"_qs, FolderRole::other));
    m_store->accountDirectory().setFolderList(u"work"_qs, folders);
    MessageSummary answered = StoreFixtures::message(u"work"_qs, inbox, 3, start - 600);
    answered.needsReply = true;
    // Same Message-ID, different folder: a copy of the answered message.
    MessageSummary copy = StoreFixtures::message(u"work"_qs, u"Projects"_qs, 8, start - 600);
    copy.messageID = answered.messageID;
    copy.needsReply = true;
    m_store->setMessages({{answered.id, answered}, {copy.id, copy}});

    OutgoingMessage m = message();
    m.replyToMessageID = answered.id;
    m.archiveOnSend = archiveOnSend;
    m.sendAt = start;
    m_store->enqueue(m, true);
    // Removed after queueing, so delivery finds no answered message to mark or move.
    if (goneBefore)
        m_store->removeMessage(answered.id);
    // Archiving pushes one undo entry, measured against this size.
    const qsizetype undoBefore = m_store->undoStack().size();
    m_clock->advance(1);

    QCOMPARE(m_store->toast()->message, u"Sent to Ann Lee, bob"_qs);
    QList<MessageSummary> answeredNow;
    // The archived message gets a new id, so it is found by Message-ID; the Projects copy is left
    // out.
    for (const MessageSummary &each : m_store->messages()) {
        if (each.messageID == answered.messageID && each.folderRawPath != u"Projects")
            answeredNow.append(each);
    }
    // The Projects copy stops waiting for an answer unless the answered message was gone before
    // delivery.
    QCOMPARE(m_store->messages().value(copy.id).needsReply, goneBefore);
    if (goneBefore) {
        QVERIFY(answeredNow.isEmpty());
        QCOMPARE(m_store->undoStack().size(), undoBefore);
        return;
    }
    QCOMPARE(answeredNow.size(), 1);
    QCOMPARE(answeredNow[0].folderRawPath, folderAfter);
    QVERIFY(answeredNow[0].answered);
    QVERIFY(!answeredNow[0].needsReply);
    QCOMPARE(m_store->undoStack().size(), undoBefore + (folderAfter == u"Archive" ? 1 : 0));
}

void tst_MailStoreOutbox::sampleAccountPretends()
{
    MessageSummary answered = StoreFixtures::message(u"sample"_qs, inbox, 3, start - 600);
    const MessageSummary draft = StoreFixtures::message(u"sample"_qs, drafts, 5, start - 60);
    m_store->setMessages({{answered.id, answered}, {draft.id, draft}});

    // UIDs the demo sent copies are expected to get: 50000, then 50001, then 60001 once a Sent
    // message with UID 60000 exists.
    const QList<quint32> expected{50000, 50001, 60001};
    for (int i = 0; i < expected.size(); ++i) {
        if (i == 2) {
            // Added before the third send so its copy's expected UID is one above this one.
            const MessageSummary high = StoreFixtures::message(u"sample"_qs, sent, 60000, start);
            m_store->setMessage(high);
        }
        OutgoingMessage m = message(u"sample"_qs);
        // Each message is due at the current time, so it goes at the next tick.
        m.sendAt = m_clock->now();
        m.replyToMessageID = answered.id;
        // No validity is recorded, yet the demo account's draft 5 is expected to be gone after
        // delivery.
        m.draftUID = 5;
        m_store->enqueue(m, true);
        if (i == 0) {
            // Handed over at the first tick, one second after the start; the server's answer is
            // pretended after a short pause.
            m_clock->advance(1);
            QVERIFY(m_store->outbox().sendingIDs().contains(m.id));
            m_clock->advance(0.5);
        } else {
            // Later rounds advance two seconds at once, covering the tick and the pretended
            // answer.
            m_clock->advance(2);
        }
        QVERIFY(m_store->outbox().sendingIDs().isEmpty());
        const QString id = u"sample\u0001Sent\u0001"_qs + QString::number(expected[i]);
        QVERIFY2(m_store->messages().contains(id), qPrintable(QString::number(expected[i])));
        QCOMPARE(m_store->messages().value(id).uid, expected[i]);
    }
    // Demo delivery leaves no pending copy and never reaches the engine, not even for the Answered
    // flag.
    QVERIFY(m_store->localState().pendingIDs().isEmpty());
    QVERIFY(m_engine->sendCalls.isEmpty());
    QVERIFY(m_engine->flagCalls.isEmpty());
    QVERIFY(!m_store->messages().contains(draft.id));
    QVERIFY(m_store->messages().value(answered.id).answered);
}

void tst_MailStoreOutbox::removedAccountDropsItsMail()
{
    // No account has the ID "gone".
    OutgoingMessage m = message(u"gone"_qs);
    m.sendAt = start;
    m_store->enqueue(m, true);
    const qsizetype entries = m_store->activity().size();
    const std::optional<Toast> toast = m_store->toast();
    m_clock->advance(1);
    QVERIFY(m_store->outgoing().isEmpty());
    QVERIFY(m_store->outbox().sendingIDs().isEmpty());
    // The message is dropped with no activity entry and no new toast.
    QCOMPARE(m_store->activity().size(), entries);
    QCOMPARE(m_store->toast(), toast);
}

void tst_MailStoreOutbox::noEngineFails()
{
    // An empty factory gives no engine, so delivery cannot start.
    m_store->setEngineFactory({});
    OutgoingMessage m = message(u"bare"_qs);
    m.sendAt = start;
    m_store->enqueue(m, true);
    m_clock->advance(1);
    // The missing engine is reported with this connection text, and the message stays queued.
    QCOMPARE(m_store->outgoing().first().deliveryError, std::optional(u"The server closed the connection."_qs));
    QCOMPARE(m_store->toast()->message, u"Couldn't send: The server closed the connection."_qs);
}

void tst_MailStoreOutbox::replacedDraftKeepsItsFolderGeneration()
{
    OutgoingMessage withDraft = message();
    withDraft.draftUID = 12;
    // work's Drafts folder has a validity, but this message records none.
    m_store->enqueue(withDraft, false);
    OutgoingMessage recorded = message();
    recorded.draftUID = 12;
    // A recorded validity is kept as given, even though it differs from the folder's current 7.
    recorded.draftUIDValidity = 3;
    m_store->enqueue(recorded, false);
    OutgoingMessage noDrafts = message(u"bare"_qs);
    noDrafts.draftUID = 12;
    // bare has no Drafts folder.
    m_store->enqueue(noDrafts, false);
    m_store->enqueue(message(), false);

    // Without the UIDVALIDITY it was saved under, the draft's UID names nothing for sure: no copy is
    // deleted, whatever the Drafts folder holds at queue time.
    QCOMPARE(m_store->outgoing()[0].draftUID, std::nullopt);
    QCOMPARE(m_store->outgoing()[1].draftUID, std::optional(12u));
    QCOMPARE(m_store->outgoing()[1].draftUIDValidity, std::optional(3u));
    QCOMPARE(m_store->outgoing()[2].draftUID, std::nullopt);
    // The last message names no draft, and no validity is filled in from the folder.
    QVERIFY(!m_store->outgoing()[3].draftUIDValidity);
    // Enqueued at start with the ten-second window, all are due at start + 10 and go at the tick
    // by start + 11.
    m_clock->advance(11);
    // The first send call is withDraft, sent with no draft UID.
    QCOMPARE(m_engine->sendCalls.first().draftUID, std::nullopt);
    QCOMPARE(m_engine->sendCalls.at(1).draftUIDValidity, std::optional(3u));
}

void tst_MailStoreOutbox::reminders_data()
{
    QTest::addColumn<QString>("subject");
    // remindAfter is the deadline counted from the end of delivery; firesAfter is when the
    // reminder is expected, -1 meaning never.
    QTest::addColumn<double>("remindAfter");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("firesAfter");

    constexpr double threeDays = 3 * 86'400;
    QTest::newRow("no answer") << u"Plans"_qs << threeDays << QString() << threeDays;
    QTest::newRow("answered by In-Reply-To") << u"Plans"_qs << threeDays << u"inReplyTo"_qs << -1.0;
    QTest::newRow("own follow-up naming it in References") << u"Plans"_qs << threeDays << u"references"_qs << -1.0;
    QTest::newRow("same subject without the headers is no answer")
        << u"Plans"_qs << threeDays << u"subject"_qs << threeDays;
    // A deadline before delivery fires five seconds after delivery instead of at once.
    QTest::newRow("time already passed: five seconds after delivery") << u"Plans"_qs << -60.0 << QString() << 5.0;
    QTest::newRow("empty subject") << QString() << 600.0 << QString() << 600.0;
}

void tst_MailStoreOutbox::reminders()
{
    QFETCH(QString, subject);
    QFETCH(double, remindAfter);
    QFETCH(QString, answer);
    QFETCH(double, firesAfter);

    QSignalSpy notifications(m_store.get(), &MailStore::notification);
    OutgoingMessage m = message();
    m.subject = subject;
    m.sendAt = start;
    // Delivery ends one second from now, at the first tick.
    m.remindIfNoReplyBy = start + 1 + remindAfter;
    m_store->enqueue(m, true);
    m_clock->advance(1);
    QCOMPARE(m_store->wakeSchedule().pendingReminders(), 1);

    if (!answer.isEmpty()) {
        MessageSummary reply = StoreFixtures::message(u"work"_qs, inbox, 40, start + 100);
        reply.subject = u"Re: "_qs + subject;
        if (answer == u"inReplyTo")
            reply.inReplyTo = *m_engine->sendCalls.first().messageID;
        if (answer == u"references")
            reply.references = {u"other@fixture.example"_qs, *m_engine->sendCalls.first().messageID};
        m_store->setMessage(reply);
    }

    // Rows that never fire still wait the three days, to check the reminder is gone by then.
    const double wait = firesAfter < 0 ? 3 * 86'400 : firesAfter;
    // Half a second before the expected time nothing has fired.
    m_clock->advance(wait - 0.5);
    QCOMPARE(notifications.size(), 0);
    m_clock->advance(1);
    // The reminder is no longer pending, whether it fired or a reply removed it.
    QCOMPARE(m_store->wakeSchedule().pendingReminders(), 0);
    if (firesAfter < 0) {
        // A month later an answered reminder still has not fired, and the latest entry is still
        // the sent one.
        m_clock->advance(30 * 86'400);
        QCOMPARE(notifications.size(), 0);
        QCOMPARE(activity(1).first().kind, ActivityItem::Kind::sent);
        return;
    }
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.first()[0].toString(), u"No reply yet"_qs);
    QCOMPARE(notifications.first()[1].toString(), u"“"_qs + subject + u"” hasn't had an answer."_qs);
    const ActivityItem entry = activity(1).first();
    QCOMPARE(entry.kind, ActivityItem::Kind::scheduled);
    QCOMPARE(entry.title, u"No reply yet to “"_qs + subject + u"”"_qs);
    QCOMPARE(entry.detail, u"You asked to be reminded."_qs);
    // The reminder entry is not tied to a message.
    QVERIFY(!entry.messageID);
}

void tst_MailStoreOutbox::reminderAfterTheMachineSlept()
{
    QSignalSpy notifications(m_store.get(), &MailStore::notification);
    // Two messages, two independent checks.
    for (const double after : {86'400.0, 2 * 86'400.0}) {
        // Both are scheduled for start and go at the same tick, with deadlines one and two days
        // later.
        OutgoingMessage m = message();
        m.sendAt = start;
        m.remindIfNoReplyBy = start + after;
        m_store->enqueue(m, true);
    }
    m_clock->advance(1);
    QCOMPARE(m_store->wakeSchedule().pendingReminders(), 2);

    // The machine sleeps for a day and a half: the wall clock moves, timers do not.
    m_clock->jump(1.5 * 86'400);
    QCOMPARE(notifications.size(), 0);
    // Shortly after waking the passed deadline is noticed; the other is not due yet.
    m_clock->advance(60);
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(m_store->wakeSchedule().pendingReminders(), 1);
    // One more day passes the second deadline at start + 2 days.
    m_clock->advance(86'400);
    QCOMPARE(notifications.size(), 2);
}

void tst_MailStoreOutbox::reminderOfAGoneStore()
{
    OutgoingMessage m = message();
    m.sendAt = start;
    m.remindIfNoReplyBy = start + 600;
    m_store->enqueue(m, true);
    m_clock->advance(1);
    // At least the reminder's timer is still waiting on the clock.
    QVERIFY(m_clock->pending() >= 1);
    m_store.reset();
    // Neither the reminder nor the outbox loop outlives the store.
    QCOMPARE(m_clock->pending(), 0);
    // Advancing afterwards runs nothing that refers to the destroyed store.
    m_clock->advance(3600);
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_MailStoreOutbox)
#include "tst_MailStoreOutbox.moc"
