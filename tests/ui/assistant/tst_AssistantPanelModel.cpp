/*
 * Tests AssistantPanelModel with fake services made by services(). Each fake takes the next number
 * from m_requests in call order, records a Call, and, if hold() made a gate for that number, waits
 * until release() opens it before answering through m_answer, m_grammar or m_reply. init() gives
 * every test a fresh MailStore in a temporary directory, a composer recorder and default echo
 * answers, so tests only replace what they need. Tests drive the model, run queued work with
 * settle() or QTRY, and check turns, the activity entries of kind ai, composer requests and store
 * state. Static helpers (greeting text, scroll height) are tested directly, and one test uses the
 * model's own services with AI off.
 */
#include "AIError.h"
#include "AssistantGreeting.h"
#include "AssistantPanelModel.h"
#include "ComposerRecorder.h"
#include "ComposerWindows.h"
#include "Gate.h"
#include "MailStore.h"
#include "StarStep.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroSignal>

namespace {

// What one call of a fake service was given.
struct Call {
    QString text;
    std::optional<QString> accountID;
    std::optional<QString> previousQuestion;
    QStringList previousSources;
    // The assistant takes this from the open message's summary and the reply service from its
    // message; grammar calls leave it empty.
    std::optional<QString> openID;
};

// Records the windows the store opens, with whether the panel was still up at that moment.
class PanelWatchingComposers final : public ComposerWindows {
public:
    // Parallel to panelShown, with one entry per opened window at the same index.
    QList<ComposeRequest> opened;
    QList<bool> panelShown;
    void open(const ComposeRequest &request, MailStore &store, const std::optional<OutgoingMessage> &) override
    {
        opened.append(request);
        // Read at the moment the window opens, so tests can tell whether the panel closed before
        // or after.
        panelShown.append(store.showAssistant());
    }
};

} // namespace

// The panel's state and its three requests, with services of the test's own whose answers land when
// the test says: sending by tab, the previous turn, answers in any order, clearing and closing while
// requests run, the grammar and reply results, the greeting, found lists, the send button and scope.
class tst_AssistantPanelModel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    // Shared with the store through setComposerWindows, while the test keeps a pointer to read
    // what was opened.
    std::shared_ptr<PanelWatchingComposers> m_composers;
    // One list per service, cleared in init(); calls are appended in the order they arrive.
    QList<Call> m_assistantCalls, m_grammarCalls, m_replyCalls;
    // Each request waits for its own gate when the test made one before sending it.
    std::map<int, std::unique_ptr<Gate>> m_gates;
    // Replaceable per test and reset to echo answers in init(); m_answer receives the store so an
    // answer can act on it.
    std::function<AIService::AssistantAnswer(const Call &, MailStore &)> m_answer;
    std::function<QString(const Call &)> m_grammar;
    std::function<AIService::ReplyAssistance(const Call &)> m_reply;
    // A single counter shared by all three services, so request numbers count every call: in
    // closeWhileRunning, the assistant request is 0 and the grammar request is 1.
    int m_requests = 0;

    MailStore &store() { return *m_store; }

    // Returns null for a request with no gate, which then answers at once.
    Gate *gateFor(int request)
    {
        auto it = m_gates.find(request);
        return it == m_gates.end() ? nullptr : it->second.get();
    }
    // The `n`th request from now (0 the next) waits for `open(n)`.
    void hold(int n) { m_gates[m_requests + n] = std::make_unique<Gate>(); }
    // Only numbers given to hold() may be released, because a missing gate returns null here.
    void release(int request) { gateFor(request)->open(); }

    AssistantServices services()
    {
        AssistantServices s;
        s.assistant = [this](QString request, MailStore &store, std::optional<QString> accountID,
                             std::optional<QString> previousQuestion, QStringList previousSources,
                             std::optional<MessageSummary> open) -> QCoro::Task<AIService::AssistantAnswer> {
            // The number is taken before any wait, so it matches the order in which the model sent
            // the requests.
            const int number = m_requests++;
            const Call call{request, accountID, previousQuestion, previousSources,
                            open ? std::optional(open->id) : std::nullopt};
            m_assistantCalls.append(call);
            if (Gate *gate = gateFor(number))
                co_await qCoro(gate, &Gate::opened);
            // Runs after the gate opens, so an answer reflects the state at that moment.
            co_return m_answer(call, store);
        };
        s.grammar = [this](QString text, MailStore &) -> QCoro::Task<QString> {
            const int number = m_requests++;
            const Call call{text, {}, {}, {}, {}};
            m_grammarCalls.append(call);
            if (Gate *gate = gateFor(number))
                co_await qCoro(gate, &Gate::opened);
            co_return m_grammar(call);
        };
        s.reply = [this](MessageSummary message, QString text, MailStore &) -> QCoro::Task<AIService::ReplyAssistance> {
            const int number = m_requests++;
            const Call call{text, {}, {}, {}, message.id};
            m_replyCalls.append(call);
            if (Gate *gate = gateFor(number))
                co_await qCoro(gate, &Gate::opened);
            co_return m_reply(call);
        };
        return s;
    }
    // Every model gets fresh services bound to this test object, sharing its counter and gates.
    std::unique_ptr<AssistantPanelModel> panel() { return std::make_unique<AssistantPanelModel>(store(), services()); }

    // One pass of the event loop, enough for requests that are not gated, or were just released,
    // to deliver their answers.
    static void settle() { QCoreApplication::processEvents(); }
    // Sorting makes the choice the same on every run; the store must hold at least one message.
    QString firstMessageID() const
    {
        QStringList ids = m_store->messages().keys();
        ids.sort();
        return ids.first();
    }
    // Keeps only the entries of kind ai, in the store's own order, so other activity doesn't
    // disturb the counts.
    QList<ActivityItem> aiEntries() const
    {
        QList<ActivityItem> entries;
        for (const ActivityItem &item : m_store->activity())
            if (item.kind == ActivityItem::Kind::ai)
                entries.append(item);
        return entries;
    }

private slots:
    // Each test starts from a new store root and a clean recorder, so no state or gate carries
    // over.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path() + u"/root-"_qs
                                              + QString::number(QRandomGenerator::global()->generate()));
        m_composers = std::make_shared<PanelWatchingComposers>();
        m_store->setComposerWindows(m_composers);
        // Nothing open until a test opens a message.
        m_store->setFocusedID(std::nullopt);
        m_assistantCalls.clear();
        m_grammarCalls.clear();
        m_replyCalls.clear();
        m_gates.clear();
        m_requests = 0;
        // The default answers echo the text they were given, so tests can see which request
        // produced what.
        m_answer = [](const Call &call, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Answer to "_qs + call.text;
            return answer;
        };
        // The trailing newline lets twoGrammarRequests show that results are not trimmed.
        m_grammar = [](const Call &call) { return u"Fixed: "_qs + call.text + u"\n"_qs; };
        // By default the reply service gives guidance (Kind::answer) rather than a draft.
        m_reply = [](const Call &call) {
            return AIService::ReplyAssistance{AIService::ReplyAssistance::Kind::answer, u"About "_qs + call.text};
        };
    }

    // What `ask` does by tab: trimming, what reaches which service, and the reply tab's refusals.
    void askPerTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("openMessage");
        QTest::addColumn<bool>("busy");
        // The text left in the input after ask: empty once something was sent.
        QTest::addColumn<QString>("inputAfter");
        // Each of these is the text a service received, or empty when that service must not be
        // called.
        QTest::addColumn<QString>("assistantGot");
        QTest::addColumn<QString>("grammarGot");
        QTest::addColumn<QString>("replyGot");
        const int a = AssistantPanelModel::AssistantTab, g = AssistantPanelModel::GrammarTab,
                  r = AssistantPanelModel::ReplyTab;
        // Surrounding whitespace is dropped before sending, and the input is cleared.
        QTest::newRow("assistant trims") << a << u"  Any news?\n "_qs << false << false << QString() << u"Any news?"_qs
                                         << QString() << QString();
        // Input of only whitespace sends nothing and stays in the field.
        QTest::newRow("blank keeps the input") << a << u" \n\t "_qs << false << false << u" \n\t "_qs << QString()
                                               << QString() << QString();
        QTest::newRow("grammar trims") << g << u" i has went \n"_qs << false << false << QString() << QString()
                                       << u"i has went"_qs << QString();
        // A grammar request is sent even while an earlier one still runs.
        QTest::newRow("grammar ignores working") << g << u"two"_qs << false << true << QString() << QString()
                                                 << u"two"_qs << QString();
        // The reply tab refuses without an open message and keeps the text.
        QTest::newRow("reply without an open message keeps the text")
            << r << u"say yes"_qs << false << false << u"say yes"_qs << QString() << QString() << QString();
        // The reply tab also refuses while a request runs, even with a message open.
        QTest::newRow("reply while working keeps the text")
            << r << u"say yes"_qs << true << true << u"say yes"_qs << QString() << QString() << QString();
        QTest::newRow("reply with an open message") << r << u" say yes "_qs << true << false << QString() << QString()
                                                    << QString() << u"say yes"_qs;
    }
    void askPerTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(bool, openMessage);
        QFETCH(bool, busy);
        QFETCH(QString, inputAfter);
        QFETCH(QString, assistantGot);
        QFETCH(QString, grammarGot);
        QFETCH(QString, replyGot);
        if (openMessage)
            store().open(firstMessageID());
        auto model = panel();
        if (busy) {
            // A slow grammar request keeps `working` up.
            hold(0);
            model->setTab(AssistantPanelModel::GrammarTab);
            model->setInput(u"slow"_qs);
            model->ask();
            QVERIFY(model->working());
            // Forgets the held request so that only the row's own call is counted.
            m_grammarCalls.clear();
        }
        model->setTab(tab);
        model->setInput(typed);
        model->ask();
        QCOMPARE(model->input(), inputAfter);
        QCOMPARE(m_assistantCalls.size(), assistantGot.isEmpty() ? 0 : 1);
        // Only the assistant tab adds a turn, one per request sent.
        QCOMPARE(model->turns()->count(), assistantGot.isEmpty() ? 0 : 1);
        if (!assistantGot.isEmpty()) {
            QCOMPARE(m_assistantCalls[0].text, assistantGot);
            QCOMPARE(model->turns()->turns()[0].request, assistantGot);
        }
        QCOMPARE(m_grammarCalls.size(), grammarGot.isEmpty() ? 0 : 1);
        if (!grammarGot.isEmpty())
            QCOMPARE(m_grammarCalls[0].text, grammarGot);
        QCOMPARE(m_replyCalls.size(), replyGot.isEmpty() ? 0 : 1);
        if (!replyGot.isEmpty()) {
            QCOMPARE(m_replyCalls[0].text, replyGot);
            // The reply request carries the id of the message opened above.
            QCOMPARE(m_replyCalls[0].openID, std::optional(firstMessageID()));
        }
        if (busy) {
            // Lets the held request finish within this row.
            release(0);
            settle();
        }
    }

    // The previous turn is the newest finished one with a reply; its search wins over its request.
    void previousTurn_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("sources");
        // Each earlier turn: "answered", "searched", "failed", "empty" (answered with no reply), "working".
        QTest::newRow("first request") << QStringList() << QString() << QStringList();
        QTest::newRow("answered") << QStringList{u"answered"_qs} << u"q0"_qs << QStringList{u"id-q0"_qs};
        QTest::newRow("search before request") << QStringList{u"searched"_qs} << u"search q0"_qs
                                               << QStringList{u"id-q0"_qs};
        QTest::newRow("failed skipped") << QStringList{u"answered"_qs, u"failed"_qs} << u"q0"_qs
                                        << QStringList{u"id-q0"_qs};
        QTest::newRow("empty reply skipped") << QStringList{u"searched"_qs, u"empty"_qs} << u"search q0"_qs
                                             << QStringList{u"id-q0"_qs};
        QTest::newRow("working skipped") << QStringList{u"answered"_qs, u"working"_qs} << u"q0"_qs
                                         << QStringList{u"id-q0"_qs};
        QTest::newRow("only failures") << QStringList{u"failed"_qs, u"empty"_qs} << QString() << QStringList();
    }
    void previousTurn()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, question);
        QFETCH(QStringList, sources);
        QHash<QString, QString> kinds;
        // Each request's kind is read by its text at answer time; kinds is filled in the loop just
        // before each request is sent.
        m_answer = [&kinds](const Call &call, MailStore &) {
            const QString kind = kinds.value(call.text);
            if (kind == u"failed")
                throw AIError::http(u"Nope."_qs);
            AIService::AssistantAnswer answer;
            // "empty" answers with no reply text, which is enough to skip that turn as the
            // previous one.
            answer.reply = kind == u"empty" ? QString() : u"Answer"_qs;
            // The sources are "id-" plus the request, so the previous turn q0 gives "id-q0".
            answer.foundIDs = {u"id-"_qs + call.text};
            if (kind == u"searched")
                answer.searchQuery = u"search "_qs + call.text;
            return answer;
        };
        auto model = panel();
        for (qsizetype i = 0; i < before.size(); ++i) {
            // Requests are named q0, q1 and so on; with requests numbered from 0, the name matches
            // the request number.
            const QString request = u"q"_qs + QString::number(i);
            kinds.insert(request, before[i]);
            if (before[i] == u"working")
                hold(0);
            model->quickAsk(request);
            settle();
        }
        model->quickAsk(u"next"_qs);
        // The call made for "next".
        const Call &call = m_assistantCalls.last();
        QCOMPARE(call.previousQuestion, question.isEmpty() ? std::nullopt : std::optional(question));
        QCOMPARE(call.previousSources, sources);
        if (before.contains(u"working"_qs)) {
            // The working turn's position in before is also its request number, since each earlier
            // turn sent exactly one request.
            release(qsizetype(before.indexOf(u"working"_qs)));
            settle();
        }
    }

    // Answers find their turn by id, whatever order they land in; each answered turn logs once.
    void answersLandInTheirOwnTurns()
    {
        auto model = panel();
        m_answer = [](const Call &call, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Answer to "_qs + call.text;
            answer.foundIDs = {u"x"_qs};
            return answer;
        };
        // Both requests are held so that they can be answered in reverse order.
        hold(0);
        hold(1);
        model->quickAsk(u"first"_qs);
        model->quickAsk(u"second"_qs);
        QCOMPARE(model->turns()->count(), 2);
        release(1);
        settle();
        // Answering the second request leaves the first turn untouched and still working.
        QVERIFY(model->turns()->turns()[0].working);
        QCOMPARE(model->turns()->turns()[1].reply, u"Answer to second"_qs);
        release(0);
        settle();
        QCOMPARE(model->turns()->turns()[0].reply, u"Answer to first"_qs);
        QVERIFY(!model->turns()->turns()[0].working);
        // The found ids land in the second turn as well, not only its reply.
        QCOMPARE(model->turns()->turns()[1].found, QStringList{u"x"_qs});
        const QList<ActivityItem> entries = aiEntries();
        // Each answered turn logs exactly one entry, titled with its request and detailed with its
        // reply.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].title, u"WrenfieldAI: first"_qs);
        QCOMPARE(entries[0].detail, u"Answer to first"_qs);
        QCOMPARE(entries[1].title, u"WrenfieldAI: second"_qs);
    }

    // A failure shows its own sentence in its turn and logs nothing.
    void failedTurn()
    {
        auto model = panel();
        // AIError::off thrown by the service becomes the turn's error sentence.
        m_answer = [](const Call &, MailStore &) -> AIService::AssistantAnswer { throw AIError::off(); };
        model->quickAsk(u"Archive the newsletters"_qs);
        settle();
        const AssistantTurn &turn = model->turns()->turns()[0];
        QVERIFY(!turn.working);
        QCOMPARE(turn.error, std::optional(u"AI is off. Turn it on in Settings → AI."_qs));
        QVERIFY(turn.reply.isEmpty());
        // A failed turn adds no ai entry to the activity log.
        QVERIFY(aiEntries().isEmpty());
    }

    // Clear while a request runs: the list empties at once; the answer is logged and shown nowhere.
    void clearWhileRunning()
    {
        auto model = panel();
        hold(0);
        model->quickAsk(u"slow"_qs);
        // Clears while request 0 is still held.
        model->clear();
        QCOMPARE(model->turns()->count(), 0);
        release(0);
        settle();
        QCOMPARE(model->turns()->count(), 0);
        // The answer still logs once even though no turn shows it.
        QCOMPARE(aiEntries().size(), 1);
    }

    // Closing the panel while a request waits frees the panel; the answer still logs, its action
    // still stands, and nothing touches the freed model (ASan would say so).
    void closeWhileRunning()
    {
        auto model = panel();
        hold(0);
        hold(1);
        model->quickAsk(u"slow"_qs);
        model->setTab(AssistantPanelModel::GrammarTab);
        model->quickAsk(u"fix"_qs);
        // The model is destroyed while both requests wait.
        model.reset();
        release(0);
        release(1);
        settle();
        // Only the assistant request logs; the grammar result has nowhere to go and logs nothing.
        QCOMPARE(aiEntries().size(), 1);
        QCOMPARE(aiEntries()[0].title, u"WrenfieldAI: slow"_qs);
    }

    // Two grammar requests: the newer one's answer is what shows, whichever ends first; nothing trims.
    void twoGrammarRequests()
    {
        auto model = panel();
        model->setTab(AssistantPanelModel::GrammarTab);
        hold(0);
        hold(1);
        model->quickAsk(u"one"_qs);
        model->quickAsk(u"two"_qs);
        // working stays up while either request runs.
        QVERIFY(model->working());
        release(0);
        settle();
        // The older answer is dropped: the newer request still works.
        QVERIFY(model->working());
        QCOMPARE(model->grammarOut(), QString());
        release(1);
        settle();
        QVERIFY(!model->working());
        // The newer result shows with its trailing newline intact.
        QCOMPARE(model->grammarOut(), u"Fixed: two\n"_qs);
        // A failure is shown in the result's place; Copy puts exactly what shows on the clipboard.
        m_grammar = [](const Call &) -> QString { throw AIError::off(); };
        model->quickAsk(u"three"_qs);
        settle();
        QCOMPARE(model->grammarOut(), u"AI is off. Turn it on in Settings → AI."_qs);
        model->copyGrammar();
        // The clipboard needs the application set up by QTEST_MAIN.
        QCOMPARE(QGuiApplication::clipboard()->text(), model->grammarOut());
    }

    // A drafted reply closes the panel before the reply composer opens; an answer stays in the tab.
    void replyResults()
    {
        const QString id = firstMessageID();
        store().open(id);
        // The panel is shown first, so the test can see whether a reply hides it.
        store().windowState().setShowAssistant(true);
        auto model = panel();
        model->setTab(AssistantPanelModel::ReplyTab);
        model->quickAsk(u"does it need a reply"_qs);
        settle();
        QCOMPARE(model->replyGuidance(), u"About does it need a reply"_qs);
        QVERIFY(!model->working());
        // Guidance stays in the tab and leaves the panel open.
        QVERIFY(store().showAssistant());

        m_reply = [](const Call &) {
            return AIService::ReplyAssistance{AIService::ReplyAssistance::Kind::reply, u"Yes, Friday works."_qs};
        };
        model->quickAsk(u"say yes"_qs);
        // Earlier guidance is cleared as soon as the new request is sent.
        QVERIFY(model->replyGuidance().isEmpty());
        // QTRY waits for the composer, which opens only after the answer arrives.
        QTRY_COMPARE(m_composers->opened.size(), 1);
        // The panel was already hidden when the composer opened.
        QCOMPARE(m_composers->panelShown, QList<bool>{false});
        const ComposeRequest &request = m_composers->opened[0];
        QCOMPARE(request.kind, ComposeRequest::Kind::reply);
        QCOMPARE(request.messageID, std::optional(id));
        QCOMPARE(request.body, u"Yes, Friday works."_qs);
        QVERIFY(!model->working());
        QVERIFY(model->replyGuidance().isEmpty());
    }

    void greeting_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("greeting");
        // Accounts as "demo:Sender Name" or "real:Sender Name".
        QTest::newRow("11:59") << 11 << QStringList() << u"Good morning"_qs;
        QTest::newRow("12:00") << 12 << QStringList() << u"Good afternoon"_qs;
        QTest::newRow("16:59") << 16 << QStringList() << u"Good afternoon"_qs;
        QTest::newRow("17:00") << 17 << QStringList() << u"Good evening"_qs;
        QTest::newRow("00:30") << 0 << QStringList() << u"Good morning"_qs;
        // The first real account's first word wins over any sample account, whatever the order.
        QTest::newRow("real after sample") << 9 << QStringList{u"demo:Sam Sample"_qs, u"real:Noor Adler"_qs}
                                           << u"Good morning, Noor"_qs;
        // An empty real name gives no name, without falling back to a later account.
        QTest::newRow("empty real name, no fallback")
            << 9 << QStringList{u"real:"_qs, u"real:Ida Bell"_qs} << u"Good morning"_qs;
        // Sample accounts are used only when there is no real one, and then the first is used.
        QTest::newRow("only samples") << 9 << QStringList{u"demo:Sam Sample"_qs, u"demo:Tia Test"_qs}
                                      << u"Good morning, Sam"_qs;
        // A name starting with a space gives no name.
        QTest::newRow("leading space") << 9 << QStringList{u"real: Noor Adler"_qs} << u"Good morning"_qs;
        QTest::newRow("one word") << 18 << QStringList{u"real:Noor"_qs} << u"Good evening, Noor"_qs;
    }
    void greeting()
    {
        QFETCH(int, hour);
        QFETCH(QStringList, accounts);
        QFETCH(QString, greeting);
        QList<Account> list;
        for (const QString &entry : accounts) {
            Account account;
            // Text before the colon marks a sample account; section() returns everything after the
            // first colon, so "real: Noor Adler" gives " Noor Adler".
            account.isDemo = entry.startsWith(u"demo:");
            account.senderName = entry.section(u':', 1);
            list.append(account);
        }
        QCOMPARE(AssistantGreeting::text(hour, list), greeting);
    }

    // Six ids show six rows and no button; seven show six and "Show all 7 results" until flipped; an
    // id the store lost keeps its place but draws nothing.
    void foundLists_data()
    {
        // How many of the sorted store ids an answer returns; the store must hold at least seven.
        QTest::addColumn<int>("ids");
        QTest::addColumn<bool>("vanished");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::addColumn<int>("rowsAll");
        QTest::addColumn<QString>("moreAll");
        QTest::newRow("six") << 6 << false << 6 << QString() << 6 << QString();
        QTest::newRow("seven") << 7 << false << 6 << u"Show all 7 results"_qs << 7 << u"Show fewer results"_qs;
        // The second id is replaced by "gone", which the store doesn't hold.
        QTest::newRow("seven, one vanished") << 7 << true << 6 << u"Show all 7 results"_qs << 7
                                             << u"Show fewer results"_qs;
    }
    void foundLists()
    {
        QFETCH(int, ids);
        QFETCH(bool, vanished);
        QFETCH(int, rows);
        QFETCH(QString, more);
        QFETCH(int, rowsAll);
        QFETCH(QString, moreAll);
        QStringList found = store().messages().keys();
        found.sort();
        found = found.mid(0, ids);
        if (vanished)
            found[1] = u"gone"_qs;
        m_answer = [found](const Call &, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Found"_qs;
            answer.foundIDs = found;
            // Only the first found id gets a reason; the others show an empty reason.
            answer.foundReasons.insert(found[0], u"From your VIP"_qs);
            return answer;
        };
        auto model = panel();
        model->quickAsk(u"a"_qs);
        // Two turns with the same list show that each turn keeps its own show-all choice.
        model->quickAsk(u"b"_qs);
        settle();
        AssistantTurns *turns = model->turns();
        // Each entry of foundRole is a map with the keys "id", "reason" and "present".
        const auto shown = [&](int row) { return turns->data(turns->index(row), AssistantTurns::foundRole).toList(); };
        const auto moreText = [&](int row) { return turns->data(turns->index(row), AssistantTurns::moreTextRole).toString(); };
        QCOMPARE(shown(0).size(), rows);
        QCOMPARE(moreText(0), more);
        QCOMPARE(shown(0)[0].toMap()[u"reason"_qs], u"From your VIP"_qs);
        QCOMPARE(shown(0)[2].toMap()[u"reason"_qs].toString(), QString());
        QCOMPARE(shown(0)[1].toMap()[u"present"_qs].toBool(), !vanished);
        QCOMPARE(shown(0)[1].toMap()[u"id"_qs], found[1]);
        // show-all is toggled by turn id, not by row.
        model->toggleShowAll(turns->data(turns->index(0), AssistantTurns::turnIDRole).toString());
        QCOMPARE(shown(0).size(), rowsAll);
        QCOMPARE(moreText(0), moreAll);
        // Each turn keeps its own choice.
        QCOMPARE(shown(1).size(), rows);
        // A message leaving the store leaves its row empty at once.
        store().removeMessage(found[0]);
        QVERIFY(!shown(1)[0].toMap()[u"present"_qs].toBool());
    }

    // The send button: spaces only show the typed colour but cannot send; line breaks may be sent,
    // and `ask` ignores them.
    void sendButton_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hasInput");
        QTest::addColumn<bool>("canSend");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("spaces and tabs") << u"  \t "_qs << true << false;
        QTest::newRow("line breaks") << u"\n\n"_qs << true << true;
        QTest::newRow("text") << u" hi "_qs << true << true;
    }
    void sendButton()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hasInput);
        QFETCH(bool, canSend);
        auto model = panel();
        model->setInput(typed);
        // hasInput is true for any non-empty text; canSend is false for spaces and tabs but true
        // for line breaks.
        QCOMPARE(model->hasInput(), hasInput);
        QCOMPARE(model->canSend(), canSend);
    }

    // The scope: its tooltip and ticks follow the chosen account; a removed account reads "All
    // accounts", ticks nothing, and is still passed to requests.
    void scope()
    {
        auto model = panel();
        QCOMPARE(model->scopeTooltip(), u"All accounts"_qs);
        QVariantList rows = model->scopeRows();
        // A "Look in" header, an "All accounts" row, then one row per account, so row 2 is the
        // first account.
        QCOMPARE(rows.size(), 2 + store().accounts().size());
        QCOMPARE(rows[0].toMap()[u"title"_qs], u"Look in"_qs);
        QVERIFY(rows[1].toMap()[u"checked"_qs].toBool());
        model->chooseScope(2);
        const Account account = store().accounts().first();
        QCOMPARE(model->accountID(), std::optional(account.id));
        QCOMPARE(model->scopeTooltip(), account.name);
        QVERIFY(model->scopeRows()[2].toMap()[u"checked"_qs].toBool());
        // The detail is the email, or empty when it equals the account's name.
        QCOMPARE(model->scopeRows()[2].toMap().value(u"detail"_qs).toString(),
                 account.email == account.name ? QString() : account.email);

        QList<Account> others = store().accounts();
        others.removeFirst();
        // The chosen account is removed from the store while the model still holds its id.
        store().setAccounts(others);
        QCOMPARE(model->scopeTooltip(), u"All accounts"_qs);
        for (const QVariant &row : model->scopeRows())
            QVERIFY(!row.toMap()[u"checked"_qs].toBool());
        model->quickAsk(u"anything"_qs);
        // The removed account's id is still passed to requests.
        QCOMPARE(m_assistantCalls.last().accountID, std::optional(account.id));
    }

    // A step's Undo takes back its own action even after a later one; a second click shows "Nothing
    // to undo" and changes nothing.
    void stepUndo()
    {
        QStringList ids = store().messages().keys();
        ids.sort();
        const QString starred = ids[0], later = ids[1];
        // Both messages start unflagged, so each later flag comes from one known action.
        store().organiser().setFlagged({starred, later}, false, false);
        m_answer = [starred](const Call &, MailStore &store) {
            AIService::AssistantAnswer answer;
            // The star and its undo entry are made while the request is answered, inside the
            // service.
            answer.steps = {starStep(store, starred)};
            answer.reply = u"Done."_qs;
            return answer;
        };
        auto model = panel();
        model->quickAsk(u"star it"_qs);
        settle();
        QVERIFY(store().messages().value(starred).flagged);
        // A later star pushes a newer undo entry above the step's entry.
        store().organiser().setFlagged({later}, true, true);
        const QString turn = model->turns()->data(model->turns()->index(0), AssistantTurns::turnIDRole).toString();

        // Undoing step 0 takes back only the step's own star; the one entry left on the stack is
        // the later star.
        model->undoStep(turn, 0);
        QVERIFY(!store().messages().value(starred).flagged);
        QVERIFY(store().messages().value(later).flagged);
        QCOMPARE(store().undoStack().size(), 1);
        // A second click only shows the toast and changes neither the flags nor the stack.
        model->undoStep(turn, 0);
        QCOMPARE(store().toast()->message, u"Nothing to undo"_qs);
        QVERIFY(store().messages().value(later).flagged);
        QCOMPARE(store().undoStack().size(), 1);
    }

    // Found rows and "Edit and Send" close the panel before the message or the composer shows.
    void leavingThePanel()
    {
        const QString id = firstMessageID();
        m_answer = [](const Call &, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Here"_qs;
            // The draft has no recipient, with the subject "Hello" and the body "Body", as the
            // composer checks below show.
            answer.draft = AIService::AssistantDraft{QString(), u"Hello"_qs, u"Body"_qs};
            return answer;
        };
        store().windowState().setShowAssistant(true);
        auto model = panel();
        model->quickAsk(u"draft"_qs);
        settle();
        model->editDraft(model->turns()->data(model->turns()->index(0), AssistantTurns::turnIDRole).toString());
        // The composer opened with the panel already hidden.
        QCOMPARE(m_composers->panelShown, QList<bool>{false});
        QCOMPARE(m_composers->opened[0].kind, ComposeRequest::Kind::new_);
        QCOMPARE(m_composers->opened[0].to, QString());
        QCOMPARE(m_composers->opened[0].subject, u"Hello"_qs);
        QCOMPARE(m_composers->opened[0].body, u"Body"_qs);

        // The panel is shown again so that openFound has something to hide.
        store().windowState().setShowAssistant(true);
        model->openFound(id);
        QVERIFY(!store().showAssistant());
        QCOMPARE(store().focusedID(), std::optional(id));
    }

    // The AI service itself with the AI off, on the sample mailbox: local answers need no model, a
    // follow-up narrows the turn before, and a mailbox command fails with the service's sentence.
    void realServiceWithTheAIOff()
    {
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        // Built without test services, so the model's own services answer.
        AssistantPanelModel model(store());
        const auto ask = [&](const QString &text) -> const AssistantTurn & {
            model.quickAsk(text);
            const QUuid id = model.turns()->turns().last().id;
            // The QTRY macros return from their function when they fail, so they sit in a lambda
            // that returns void inside an ask that returns a reference; the wait is up to 20
            // seconds.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!model.turns()->find(id)->working, 20000); }();
            return *model.turns()->find(id);
        };
        const AssistantTurn important = ask(u"Any important emails?"_qs);
        QVERIFY2(!important.error, qPrintable(important.error.value_or(QString())));
        QVERIFY(!important.reply.isEmpty());
        QVERIFY(!important.found.isEmpty());
        const AssistantTurn attachments = ask(u"Find emails with attachments from the past 7 days"_qs);
        QVERIFY(!attachments.error);
        QVERIFY(!attachments.found.isEmpty());
        for (const QString &id : attachments.found)
            QVERIFY(store().messages().value(id).hasAttachments);
        // The follow-up narrows the previous turn: every id found must be among the attachment
        // results and unseen.
        const AssistantTurn unread = ask(u"only unread"_qs);
        QVERIFY(!unread.error);
        for (const QString &id : unread.found) {
            QVERIFY(attachments.found.contains(id));
            QVERIFY(!store().messages().value(id).seen);
        }
        const AssistantTurn archive = ask(u"Archive the newsletters"_qs);
        QCOMPARE(archive.error, std::optional(u"AI is off. Turn it on in Settings → AI."_qs));
        const QList<ActivityItem> entries = aiEntries();
        // Four requests, three entries: the three local answers log, and the failed command logs
        // nothing.
        QCOMPARE(entries.size(), 3);
        for (const ActivityItem &entry : entries)
            QVERIFY(entry.title.startsWith(u"WrenfieldAI: "_qs));
    }

    // The card's scroll area by tab: the assistant tab takes what is offered, the others their content.
    void scrollHeight_data()
    {
        QTest::addColumn<bool>("fills");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("height");
        // When the tab fills, the offer is clamped between 60 and 380: 266 stays, 600 becomes 380
        // and 20 becomes 60.
        QTest::newRow("assistant takes the offer") << true << 100.0 << 266.0 << 266.0;
        QTest::newRow("assistant capped at 380") << true << 100.0 << 600.0 << 380.0;
        QTest::newRow("assistant at least 60") << true << 100.0 << 20.0 << 60.0;
        // Otherwise the height is the smaller of content and offer, at least 60: 100 against 266
        // gives 100, 30 gives 60 and 400 gives 266.
        QTest::newRow("grammar as its content") << false << 100.0 << 266.0 << 100.0;
        QTest::newRow("grammar at least 60") << false << 30.0 << 266.0 << 60.0;
        QTest::newRow("grammar within the offer") << false << 400.0 << 266.0 << 266.0;
        // The floor of 60 wins over an offer of 40.
        QTest::newRow("short window") << false << 400.0 << 40.0 << 60.0;
    }
    void scrollHeight()
    {
        QFETCH(bool, fills);
        QFETCH(double, content);
        QFETCH(double, offered);
        QFETCH(double, height);
        QCOMPARE(AssistantPanelModel::scrollHeight(fills, content, offered), height);
    }

    // The reply tab's lines name the open message's sender and subject, or ask for one.
    void replyLines()
    {
        auto model = panel();
        QCOMPARE(model->replyingTo(), QString());
        QCOMPARE(model->replyHint(), u"Open a message to reply to it."_qs);
        const MessageSummary message = store().messages().value(firstMessageID());
        store().open(message.id);
        // The sender's display name and the subject, in curly quotes.
        QCOMPARE(model->replyingTo(), u"Replying to "_qs + message.from.display() + u": “"_qs + message.subject + u"”"_qs);
        QCOMPARE(model->replyHint(), u"Say what to answer in a line, and WrenfieldAI writes the reply for you to check."_qs);
    }
};

// QTEST_MAIN sets up the application object that the clipboard and the store need.
QTEST_MAIN(tst_AssistantPanelModel)
#include "tst_AssistantPanelModel.moc"
