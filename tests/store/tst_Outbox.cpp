/*
 * Checks an Outbox with no store behind it, using an Outlet whose callbacks either answer from
 * this object's fields or record what they receive, a ManualClock the tests move by hand and a
 * ScriptedEngine told how to answer sends. Each test builds the outbox with makeOutbox and fills
 * it through setOutgoing, restore or enqueue. Most then call start and advance the clock so the
 * outbox's loop ticks, and check what the engine was asked and what was delivered, logged, saved,
 * toasted or announced. init replaces the clock and engine before each test and cleanup resets
 * every recorded field after it, so no test sees another's calls.
 */
#include "Outbox.h"

#include "ManualClock.h"
#include "ScriptedEngine.h"

#include <QtTest>

// The outbox without a store, on a clock the tests move and an engine they script: which deliveries a
// message gets across restarts and interrupted submissions, the loop, and nothing after the outbox is gone.
class tst_Outbox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deliveryAfterARestart_data();
    void deliveryAfterARestart();
    void submissionRecord_data();
    void submissionRecord();
    void confirmingArrival_data();
    void confirmingArrival();
    void oneLoopThatNeverRetriesAFailure();
    void assignmentsTellWhetherTheyChanged();
    void removedAccountsMailIsDropped();
    void nothingReachesTheOutletOnceGone();
    void queuedMessageIsKeptOnItsOwn_data();
    void queuedMessageIsKeptOnItsOwn();

private:
    // Every callback captures this, so an outbox made from it must be gone before the test object
    // is.
    Outbox::Outlet outlet();
    std::unique_ptr<Outbox> makeOutbox() { return std::make_unique<Outbox>(outlet()); }

    // One record per delivery callback: the outgoing message's id, the Message-ID it went with,
    // and whether its copy counts as filed in Sent.
    struct Delivered {
        QString id;
        QString messageID;
        bool filed;
    };
    // Both are replaced in init for each test; the outlet hands the clock to the outbox as a
    // StoreClock.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<ScriptedEngine> m_engine;
    // What the Sent folder on the server answers, and how often it was asked.
    bool m_inSent = false;
    // A test compares this count with its expected number of searches, including a second check
    // after more ticks to show a delivered message is not searched for again.
    int m_sentQueries = 0;
    // What writing the state gives, and whether a queued message's own file can be written.
    bool m_writes = true;
    bool m_keeps = true;
    // The writes asked for, in order; the message of `m_lastID` is "it".
    QStringList m_writesInOrder;
    // Lets the forget callback write "it" for the test's own message, so expected write lists
    // don't depend on a generated id.
    QString m_lastID;
    QList<Delivered> m_delivered;
    QStringList m_log;
    QStringList m_toasts;
    // Only the latest toast's action is kept; tests call it to act on that toast, for example as
    // an undo or to show the outbox.
    std::function<void()> m_toastAction;
    QList<Outbox::Save> m_saves;
    // Each change notice paired with the flag saying whether the assignment differed from what was
    // there before.
    QList<std::pair<Outbox::Change, bool>> m_changes;
    // Counts calls of the callback that takes a ComposeRequest, so a late undo can be shown to
    // reach nothing.
    int m_reopened = 0;
    int m_shownOutbox = 0;
};

namespace {

// The clock's starting time and the default sendAt of message(), so a message built by message()
// is due at the first tick.
constexpr double start = 1'800'000'000;

// Passing sample marks the account as a demo account.
Account account(const QString &id, bool sample = false)
{
    Account made;
    made.id = id;
    made.email = u"noor@"_qs + id + u".example"_qs;
    made.isDemo = sample;
    return made;
}

// A scheduled message due at start, with a fixed Message-ID that the Sent-folder search can use;
// the default account "work" is one the outlet knows.
OutgoingMessage message(const QString &accountID = u"work"_qs)
{
    OutgoingMessage m;
    m.accountID = accountID;
    m.from = MailAddress{u"Noor"_qs, u"noor@work.example"_qs};
    m.to = {MailAddress{u"Ann Lee"_qs, u"ann@team.example"_qs}};
    m.subject = u"Plans"_qs;
    m.messageID = u"queued@work.example"_qs;
    m.sendAt = start;
    m.isScheduled = true;
    return m;
}

} // namespace

Outbox::Outlet tst_Outbox::outlet()
{
    // Static so the pointers the account lookup hands out stay valid after the lookup returns.
    static const QList<Account> accounts{account(u"work"_qs), account(u"sample"_qs, true)};
    return {
        [this] { return std::static_pointer_cast<StoreClock>(m_clock); },
        [this](Outbox::Change change, bool differs) { m_changes.append({change, differs}); },
        [](const QString &id) -> const Account * {
            // Only "work" and "sample" are found; any other id, such as "gone", gets nullptr,
            // which is how a removed account looks to the outbox.
            for (const Account &each : accounts) {
                if (each.id == id)
                    return &each;
            }
            return nullptr;
        },
        [](const QString &, FolderRole) { return std::optional<Folder>(); },
        [this](const QString &) -> std::shared_ptr<AccountEngine> { return m_engine; },
        [this](std::shared_ptr<AccountEngine>, QString, QString) -> QCoro::Task<bool> {
            // Counts every search of the Sent folder and answers m_inSent; the coroutine completes
            // at once, with no suspension.
            ++m_sentQueries;
            co_return m_inSent;
        },
        [this](const OutgoingMessage &m, const QString &messageID, const Account &, bool filed) {
            // A delivery records the outgoing message's id rather than its Message-ID in the id
            // field, so tests can match deliveries to queued messages.
            m_delivered.append({m.id, messageID, filed});
        },
        [this](const ComposeRequest &, const OutgoingMessage &) { ++m_reopened; },
        [this] { ++m_shownOutbox; },
        [this](ActivityItem::Kind, const QString &title, const QString &detail) {
            // Joined as "title / detail", the form the expected log lines are written in.
            m_log.append(title + u" / "_qs + detail);
        },
        [this](const QString &text, const QString &, const std::optional<QString> &, double,
               std::function<void()> action) {
            m_toasts.append(text);
            m_toastAction = std::move(action);
        },
        [this](Outbox::Save when) {
            m_saves.append(when);
            // Each save also goes into m_writesInOrder, so tests can compare when the state was
            // written against the per-message keep and forget writes.
            m_writesInOrder.append(when == Outbox::Save::now ? u"state now"_qs : u"state later"_qs);
        },
        [this] { return QtFuture::makeReadyFuture(m_writes); },
        [this](const OutgoingMessage &m) {
            // A keep is recorded only when it succeeds; returning false is how a test makes
            // enqueue refuse a message.
            if (m_keeps)
                m_writesInOrder.append(u"keep "_qs + m.subject);
            return m_keeps;
        },
        [this](const QString &id) { m_writesInOrder.append(u"forget "_qs + (id == m_lastID ? u"it"_qs : id)); },
        [](double) { return u"Tomorrow"_qs; },
        [] { return QString(); }};
}

void tst_Outbox::init()
{
    // A fresh clock at the fixed start, so timers and due times always count from the same point.
    m_clock = std::make_shared<ManualClock>(start);
    m_engine = std::make_shared<ScriptedEngine>();
}

void tst_Outbox::cleanup()
{
    // The clock and engine are not reset here, since the next init replaces them.
    m_inSent = false;
    m_sentQueries = 0;
    m_writes = true;
    m_keeps = true;
    m_writesInOrder.clear();
    m_lastID.clear();
    m_delivered.clear();
    m_log.clear();
    m_toasts.clear();
    m_toastAction = {};
    m_saves.clear();
    m_changes.clear();
    m_reopened = 0;
    m_shownOutbox = 0;
}

void tst_Outbox::deliveryAfterARestart_data()
{
    QTest::addColumn<bool>("restored");
    QTest::addColumn<std::optional<OutgoingMessage::Submission>>("submission");
    QTest::addColumn<bool>("hasMessageID");
    QTest::addColumn<bool>("inSent");
    // "send", "file", "none": what the engine is asked; then whether the copy counts as filed, or the
    // outbox keeps the message with an error.
    QTest::addColumn<QString>("asked");
    // How many times the Sent folder is searched: zero where the outbox has no reason to search,
    // or no Message-ID to search by.
    QTest::addColumn<int>("queries");
    QTest::addColumn<QString>("outcome");

    using S = OutgoingMessage::Submission;
    const std::optional<S> none;
    // Queued in this run with no submission record, the message goes straight to the engine.
    QTest::newRow("queued this run: sent, Sent not looked at") << false << none << true << false << u"send"_qs << 0
                                                               << u"delivered"_qs;
    QTest::newRow("left at start, not in Sent: sent") << true << none << true << false << u"send"_qs << 1
                                                      << u"delivered"_qs;
    QTest::newRow("left at start, in Sent: done without a send") << true << none << true << true << u"none"_qs << 1
                                                                 << u"filed"_qs;
    // With no Message-ID the Sent folder cannot be searched, so even though the copy is there the
    // message is sent.
    QTest::newRow("left at start without a Message-ID: sent") << true << none << false << true << u"send"_qs << 0
                                                              << u"delivered"_qs;
    QTest::newRow("accepted, not in Sent: only its copy filed")
        << true << std::optional(S::accepted) << true << false << u"file"_qs << 1 << u"delivered"_qs;
    // An accepted record is checked against Sent even for a message queued in this run, and
    // finding it there ends the delivery with no call to the engine.
    QTest::newRow("accepted, in Sent: nothing asked") << false << std::optional(S::accepted) << true << true
                                                      << u"none"_qs << 1 << u"filed"_qs;
    // Possibly accepted yet absent from Sent: it is neither sent again nor dropped, but kept with
    // an error for the user to settle.
    QTest::newRow("possibly accepted, not in Sent: held for the user")
        << true << std::optional(S::possiblyAccepted) << true << false << u"none"_qs << 1 << u"held"_qs;
    QTest::newRow("possibly accepted, in Sent: done") << true << std::optional(S::possiblyAccepted) << true << true
                                                      << u"none"_qs << 1 << u"filed"_qs;
}

// A message that may have reached the server before the program ended is never sent a second time on
// the outbox's own.
void tst_Outbox::deliveryAfterARestart()
{
    QFETCH(bool, restored);
    QFETCH(std::optional<OutgoingMessage::Submission>, submission);
    QFETCH(bool, hasMessageID);
    QFETCH(bool, inSent);
    QFETCH(QString, asked);
    QFETCH(int, queries);
    QFETCH(QString, outcome);

    // Sets what the Sent-folder search will answer.
    m_inSent = inSent;
    OutgoingMessage m = message();
    m.submission = submission;
    if (!hasMessageID)
        m.messageID.reset();
    const auto outbox = makeOutbox();
    // restore presents the message as left over from an earlier run; setOutgoing presents it as
    // queued in this one.
    if (restored)
        outbox->restore({m});
    else
        outbox->setOutgoing({m});
    outbox->start();
    // One second lets the loop's first tick run, and the message is due at start.
    m_clock->advance(1);

    QCOMPARE(m_sentQueries, queries);
    QCOMPARE(m_engine->sendCalls.size(), asked == u"send" ? 1 : 0);
    QCOMPARE(m_engine->fileSentCalls.size(), asked == u"file" ? 1 : 0);
    // Whatever the outcome, no message is still marked as being sent after the tick.
    QVERIFY(outbox->sendingIDs().isEmpty());
    if (outcome == u"held") {
        QVERIFY(m_delivered.isEmpty());
        QCOMPARE(outbox->outgoing().size(), 1);
        QVERIFY(outbox->outgoing().first().deliveryError->startsWith(u"Sending was cut off"_qs));
        // Holding the message saves the state later rather than at once.
        QCOMPARE(m_saves, QList<Outbox::Save>{Outbox::Save::later});
        // Held until the user decides, however long the loop runs.
        m_clock->advance(60);
        QCOMPARE(m_engine->sendCalls.size(), 0);
        QCOMPARE(m_sentQueries, queries);
        return;
    }
    QVERIFY(outbox->outgoing().isEmpty());
    QCOMPARE(m_delivered.size(), 1);
    // filed is true only where the copy was found in Sent; a send, or a copy filed by the engine,
    // gives false.
    QCOMPARE(m_delivered.first().filed, outcome == u"filed");
    if (hasMessageID)
        QCOMPARE(m_delivered.first().messageID, u"queued@work.example"_qs);
    QCOMPARE(m_log, QStringList{u"Sent “Plans” / To Ann Lee"_qs});
    // A finished delivery saves the state at once.
    QCOMPARE(m_saves, QList<Outbox::Save>{Outbox::Save::now});

    // Once delivered it is not looked for again.
    m_clock->advance(5);
    QCOMPARE(m_sentQueries, queries);
}

void tst_Outbox::submissionRecord_data()
{
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<std::optional<OutgoingMessage::Submission>>("left");
    QTest::addColumn<QString>("error");

    using S = OutgoingMessage::Submission;
    QTest::newRow("written: delivered") << true << QString() << true << std::optional<S>() << QString();
    QTest::newRow("unwritable: the data never ends, the user is told")
        << false << QString() << false << std::optional<S>()
        << u"The outbox couldn't be saved, so the message wasn't sent. Make room on the disk, then choose Send Now."_qs;
    QTest::newRow("refused after the data ended: the record stays")
        << true << u"Mailbox full"_qs << false << std::optional(S::possiblyAccepted) << u"Mailbox full"_qs;
}

// How far a submission got is recorded before it goes on; a record that cannot be written stops it.
void tst_Outbox::submissionRecord()
{
    QFETCH(bool, writes);
    QFETCH(QString, failure);
    QFETCH(bool, delivered);
    QFETCH(std::optional<OutgoingMessage::Submission>, left);
    QFETCH(QString, error);

    m_writes = writes;
    // With holding set the engine stops partway and waits until release, which lets the test look
    // at the outbox in the middle of a send.
    m_engine->marking = true;
    m_engine->holding = true;
    // Scripts the server's refusal for the first send.
    if (!failure.isEmpty())
        m_engine->sendFailures = {failure};
    const auto outbox = makeOutbox();
    outbox->setOutgoing({message()});
    outbox->start();
    m_clock->advance(1);

    QCOMPARE(m_engine->sendCalls.size(), 1);
    if (writes) {
        // The end of the data is about to go: the record is there first.
        QVERIFY(m_engine->waiting());
        // While the engine waits before the end of the data, the message is already recorded as
        // possibly accepted.
        QCOMPARE(outbox->outgoing().first().submission, std::optional(OutgoingMessage::Submission::possiblyAccepted));
        m_engine->release();
    } else {
        // When the record cannot be written the engine never reaches that wait, so the end of the
        // data is never sent.
        QVERIFY(!m_engine->waiting());
    }
    QCOMPARE(m_delivered.size(), delivered ? 1 : 0);
    QVERIFY(outbox->sendingIDs().isEmpty());
    if (delivered) {
        QVERIFY(outbox->outgoing().isEmpty());
        return;
    }
    QCOMPARE(outbox->outgoing().size(), 1);
    QCOMPARE(outbox->outgoing().first().submission, left);
    // A failed message stays queued with its error; the toast shows the same text behind "Couldn't
    // send: ", and its action shows the outbox.
    QCOMPARE(outbox->outgoing().first().deliveryError, std::optional(error));
    QCOMPARE(m_toasts.last(), u"Couldn't send: "_qs + error);
    m_toastAction();
    QCOMPARE(m_shownOutbox, 1);
}

void tst_Outbox::confirmingArrival_data()
{
    QTest::addColumn<std::optional<OutgoingMessage::Submission>>("submission");
    QTest::addColumn<bool>("inDelivery");
    QTest::addColumn<bool>("confirmed");

    using S = OutgoingMessage::Submission;
    QTest::newRow("held after a cut-off submission") << std::optional(S::possiblyAccepted) << false << true;
    QTest::newRow("never submitted: nothing to confirm") << std::optional<S>() << false << false;
    QTest::newRow("being delivered: left alone") << std::optional(S::possiblyAccepted) << true << false;
}

// The user's word that a held message arrived files its copy without a second send.
void tst_Outbox::confirmingArrival()
{
    QFETCH(std::optional<OutgoingMessage::Submission>, submission);
    QFETCH(bool, inDelivery);
    QFETCH(bool, confirmed);

    OutgoingMessage m = message();
    m.submission = submission;
    m.deliveryError = u"Held"_qs;
    // The in-delivery case starts with no error and no record, so the first tick hands the message
    // to the waiting engine.
    if (inDelivery) {
        m.deliveryError.reset();
        m.submission.reset();
        m_engine->holding = true;
    }
    const auto outbox = makeOutbox();
    outbox->setOutgoing({m});
    outbox->start();
    m_clock->advance(1);
    if (inDelivery) {
        QVERIFY(outbox->sendingIDs().contains(m.id));
        // Writes the possibly-accepted record back while the message is still being delivered, so
        // confirmSent meets a message that has a record yet is in delivery.
        QList<OutgoingMessage> marked = outbox->outgoing();
        marked.first().submission = submission;
        outbox->setOutgoing(marked);
    }
    const QList<OutgoingMessage> before = outbox->outgoing();
    outbox->confirmSent(m.id);
    if (!confirmed) {
        // An unconfirmed case leaves the queue exactly as it was.
        QCOMPARE(outbox->outgoing(), before);
        // Releases the waiting engine so the held send ends within the test.
        m_engine->release();
        return;
    }
    // Confirming turns the record into accepted and clears the error, though the message stays
    // queued until the next tick.
    QCOMPARE(outbox->outgoing().first().submission, std::optional(OutgoingMessage::Submission::accepted));
    QVERIFY(!outbox->outgoing().first().deliveryError);
    m_clock->advance(1);
    QVERIFY(m_engine->sendCalls.isEmpty());
    // With Sent answering false, that tick files the copy through the engine without a second
    // send.
    QCOMPARE(m_engine->fileSentCalls.size(), 1);
    QVERIFY(outbox->outgoing().isEmpty());
}

void tst_Outbox::oneLoopThatNeverRetriesAFailure()
{
    const auto outbox = makeOutbox();
    QVERIFY(!outbox->running());
    m_engine->sendFailures = {u"Refused"_qs};
    OutgoingMessage failing = message();
    OutgoingMessage later = message();
    // Due 2.5 seconds after start, which falls between the ticks at 2 and 3.
    later.sendAt = start + 2.5;
    outbox->setOutgoing({failing, later});
    outbox->start();
    // A second start adds no second timer, as the single pending timer shows.
    outbox->start();
    QVERIFY(outbox->running());
    QCOMPARE(m_clock->pending(), 1);

    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 1);
    // The first tick sends only the due message; the refusal leaves it queued with the server's
    // text as its error.
    QCOMPARE(outbox->outgoing().first().deliveryError, std::optional(u"Refused"_qs));
    m_clock->advance(1);
    // At 2 seconds the failed message is not retried and the later one is not yet due.
    QCOMPARE(m_engine->sendCalls.size(), 1);
    // Due between two ticks: handed over at the next.
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 2);
    QCOMPARE(m_engine->sendCalls.last().id, later.id);
    // Thirty more seconds still bring no retry of the failure, and the loop keeps exactly one
    // timer.
    m_clock->advance(30);
    QCOMPARE(m_engine->sendCalls.size(), 2);
    QCOMPARE(m_clock->pending(), 1);

    // sendNow brings the failed message back into the loop; with only one failure scripted, this
    // send goes through and the queue empties.
    outbox->sendNow(failing.id);
    m_clock->advance(1);
    QCOMPARE(m_engine->sendCalls.size(), 3);
    QVERIFY(outbox->outgoing().isEmpty());
}

// The store announces a property only when an assignment changed it.
void tst_Outbox::assignmentsTellWhetherTheyChanged()
{
    using C = Outbox::Change;
    const auto outbox = makeOutbox();
    const OutgoingMessage m = message();
    outbox->setOutgoing({m});
    // Assigning the same list again is still announced, but flagged as no change.
    outbox->setOutgoing({m});
    QCOMPARE(m_changes, (QList<std::pair<C, bool>>{{C::outgoing, true}, {C::outgoing, false}}));
    m_changes.clear();
    outbox->start();
    m_clock->advance(1);
    // The tick marks the message as sending, removes it once delivered, then clears the sending
    // mark, and each of the three is a real change.
    QCOMPARE(m_changes, (QList<std::pair<C, bool>>{{C::sending, true}, {C::outgoing, true}, {C::sending, true}}));
}

void tst_Outbox::removedAccountsMailIsDropped()
{
    const auto outbox = makeOutbox();
    OutgoingMessage kept = message(u"sample"_qs);
    OutgoingMessage gone = message(u"gone"_qs);
    gone.subject = u"Lost"_qs;
    // Two messages for "gone" sit around one for "sample"; dropping the account removes both, and
    // the log names each by subject in queue order.
    outbox->setOutgoing({gone, kept, message(u"gone"_qs)});
    outbox->dropAccount(u"gone"_qs);
    QCOMPARE(outbox->outgoing(), QList<OutgoingMessage>{kept});
    QCOMPARE(m_log, (QStringList{u"Couldn't send “Lost” / Its account was removed."_qs,
                                 u"Couldn't send “Plans” / Its account was removed."_qs}));

    // An account gone by the time its message is due: the message goes without a word.
    outbox->setOutgoing({message(u"gone"_qs)});
    m_log.clear();
    // The lookup returns nothing for "gone", so at the tick the message is dropped without a log
    // line or a delivery.
    outbox->start();
    m_clock->advance(1);
    QVERIFY(outbox->outgoing().isEmpty());
    QVERIFY(outbox->sendingIDs().isEmpty());
    QVERIFY(m_log.isEmpty() && m_delivered.isEmpty());
}

// The window closes while a delivery waits on the server and an undo toast is still up.
void tst_Outbox::nothingReachesTheOutletOnceGone()
{
    auto outbox = makeOutbox();
    m_engine->holding = true;
    m_engine->marking = true;
    // The message is queued with a toast whose action is kept as the undo; advancing 11 seconds
    // reaches the send, where the held engine waits.
    outbox->enqueue(message(), false, 10);
    const std::function<void()> undo = m_toastAction;
    m_clock->advance(11);
    QVERIFY(m_engine->waiting());
    const int changes = int(m_changes.size());
    const int saves = int(m_saves.size());
    // Destroying the outbox while the engine waits and the undo is still reachable.
    outbox.reset();

    // No timer of the dead outbox is left on the clock.
    QCOMPARE(m_clock->pending(), 0);
    m_engine->release();
    // Neither the finished send nor the late undo reaches any callback; the engine's count still
    // shows the single send made before.
    undo();
    QCOMPARE(m_engine->sendCalls.size(), 1);
    QVERIFY(m_delivered.isEmpty());
    QCOMPARE(m_changes.size(), changes);
    QCOMPARE(m_saves.size(), saves);
    QCOMPARE(m_reopened, 0);
}

// A queued message is made durable in a file of its own, not behind the state's write; a message
// that cannot be written is not queued, and its file goes only after the state without it.
void tst_Outbox::queuedMessageIsKeptOnItsOwn_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("writes");
    // Order for every ending: the message's own file, the state saved later with it queued, the
    // state saved at once without it, then its file forgotten.
    QTest::newRow("delivered") << u"deliver"_qs
                               << QStringList{u"keep Plans"_qs, u"state later"_qs, u"state now"_qs, u"forget it"_qs};
    QTest::newRow("taken back") << u"undo"_qs
                                << QStringList{u"keep Plans"_qs, u"state later"_qs, u"state now"_qs, u"forget it"_qs};
    QTest::newRow("its account removed")
        << u"drop"_qs << QStringList{u"keep Plans"_qs, u"state later"_qs, u"state now"_qs, u"forget it"_qs};
    // A message whose file cannot be written leaves no writes at all, not even of the state.
    QTest::newRow("not written: not queued") << u"refused"_qs << QStringList();
}

void tst_Outbox::queuedMessageIsKeptOnItsOwn()
{
    QFETCH(QString, end);
    QFETCH(QStringList, writes);
    auto outbox = makeOutbox();
    // Only the refused row makes keeping the message fail.
    m_keeps = end != u"refused";
    const OutgoingMessage queued = message();
    m_lastID = queued.id;
    // enqueue returns whether the message was kept and queued.
    QCOMPARE(outbox->enqueue(queued, false, 10), m_keeps);
    if (!m_keeps) {
        QVERIFY(outbox->outgoing().isEmpty());
        // A refused message shows no undo toast.
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(m_writesInOrder, writes);
        return;
    }
    QCOMPARE(outbox->outgoing().size(), 1);
    // Ten-second delay, so 11 seconds reaches the delivery.
    if (end == u"deliver")
        m_clock->advance(11);
    else if (end == u"undo")
        m_toastAction();
    else
        outbox->dropAccount(queued.accountID);
    QVERIFY(outbox->outgoing().isEmpty());
    QCOMPARE(m_writesInOrder, writes);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(tst_Outbox)
#include "tst_Outbox.moc"
