#include "AIError.h"
#include "AIService.h"
#include "ComposerRecorder.h"
#include "MailStore.h"
#include "QuickReplyAreaController.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroSignal>

// Registered so these enums can be columns of data-driven rows.
Q_DECLARE_METATYPE(AIProvider)
Q_DECLARE_METATYPE(QuickReplyTarget)

namespace {

// What the stand-in suggestion service does when asked.
enum class Answer { replies, empty, failure, held };

} // namespace

// The quick reply strip's rules without a window, on the sample mailbox: what a press of the
// suggest button asks and shows, what the pills and chips open, the row layout and the sample line.
class tst_QuickReplyArea : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    // A held answer comes when the test renames the gate.
    QObject m_gate;
    Answer m_answer = Answer::replies;
    // Rows expect 0 when suggestions come without asking the service.
    int m_calls = 0;

    MailStore &store() { return *m_store; }
    // Appending a character always changes the name, so each call fires objectNameChanged and
    // wakes any held answer.
    void release() { m_gate.setObjectName(m_gate.objectName() + u"+"_qs); }
    MessageSummary message(const QString &prefix) const
    {
        for (const MessageSummary &message : m_store->messages()) {
            if (message.subject.startsWith(prefix))
                return message;
        }
        // The sample mailbox must hold a match; otherwise the run stops.
        qFatal("no sample message starting with %s", qPrintable(prefix));
    }
    QuickReplyAreaController::Suggester suggester()
    {
        return [this](MessageSummary, MailStore &, std::stop_token) -> QCoro::Task<QStringList> {
            ++m_calls;
            // After waking, a held call falls through to the checks below and, unless m_answer was
            // changed meanwhile, returns the two replies.
            if (m_answer == Answer::held)
                co_await qCoro(&m_gate, &QObject::objectNameChanged);
            if (m_answer == Answer::failure)
                throw AIError::http(u"The AI didn't answer."_qs);
            if (m_answer == Answer::empty)
                co_return QStringList();
            co_return QStringList{u"Yes, see you there."_qs, u"Not this time."_qs};
        };
    }
    void provider(AIProvider provider)
    {
        store().changeSettings([provider](AppSettings &s) { s.aiProvider = provider; });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path() + u"/root-"_qs
                                              + QString::number(QRandomGenerator::global()->generate()));
        m_answer = Answer::replies;
        m_calls = 0;
    }
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    // One press of the suggest button: which mail asks the service, and what each answer shows.
    void suggestFlow_data()
    {
        // On the sample account with the on-device provider the service is not called and the
        // sample's fixed list for the subject appears; the hosted provider or a real account asks
        // the service once.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("realAccount");
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("suggestions");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");

        const QStringList asked{u"Yes, see you there."_qs, u"Not this time."_qs};
        const auto replies = int(Answer::replies);
        QTest::newRow("sample dinner, on-device model unavailable")
            << u"Dinner"_qs << false << AIProvider::apple << replies << 0
            << QStringList{u"We're in, count us both!"_qs, u"Saturday works, see you at 7:30."_qs,
                           u"Can't make it this time, sorry!"_qs}
            << QString() << QString();
        QTest::newRow("sample roadmap, on-device model unavailable")
            << u"Q4 roadmap"_qs << false << AIProvider::apple << replies << 0
            << QStringList{u"I'll send my comments by Thursday."_qs, u"Both changes sound right to me."_qs,
                           u"Can we talk it through tomorrow?"_qs}
            << QString() << QString();
        QTest::newRow("sample dinner, hosted model asked")
            << u"Dinner"_qs << false << AIProvider::openAI << replies << 1 << asked << QString() << QString();
        QTest::newRow("real account, on-device model chosen, asked")
            << u"Dinner"_qs << true << AIProvider::apple << replies << 1 << asked << QString() << QString();
        QTest::newRow("empty answer")
            << u"Dinner"_qs << false << AIProvider::openAI << int(Answer::empty) << 1 << QStringList()
            << u"No useful replies were suggested."_qs << QString();
        QTest::newRow("failure")
            << u"Dinner"_qs << false << AIProvider::openAI << int(Answer::failure) << 1 << QStringList()
            << QString() << u"The AI didn't answer."_qs;
    }
    void suggestFlow()
    {
        QFETCH(QString, subject);
        QFETCH(bool, realAccount);
        QFETCH(AIProvider, provider);
        QFETCH(int, answer);
        QFETCH(int, calls);
        QFETCH(QStringList, suggestions);
        QFETCH(QString, notice);
        QFETCH(QString, error);

        this->provider(provider);
        m_answer = Answer(answer);
        MessageSummary shown = message(subject);
        // Moving the message to another account id makes it count as a real account's mail.
        if (realAccount)
            shown.accountID = u"work-account"_qs;
        QuickReplyAreaController area(store(), shown, suggester());
        QVERIFY(area.offersSuggestions());
        area.suggest();
        QTRY_VERIFY(!area.suggesting());
        QCOMPARE(m_calls, calls);
        QCOMPARE(area.suggestions(), suggestions);
        QCOMPARE(area.showsNotice(), !notice.isEmpty());
        QCOMPARE(area.notice(), notice);
        QCOMPARE(area.showsError(), !error.isEmpty());
        QCOMPARE(area.error(), error);
        // Suggesting never opens the inline reply.
        QCOMPARE(store().inlineReply(), std::nullopt);
    }

    // Automated mail is answered at once, without the service, and the clause is the service's own.
    void automatedMailAsksNothing()
    {
        provider(AIProvider::openAI);
        const MessageSummary issue = message(u"Your sign-in code"_qs);
        // The expected clause comes from the service function itself, so the notice is checked
        // without restating its wording.
        const std::optional<QString> reason = AIService::automatedReason(issue, store());
        QVERIFY(reason);
        QuickReplyAreaController area(store(), issue, suggester());
        area.suggest();
        // Checked without QTRY: the notice is set before suggest() returns.
        QVERIFY(!area.suggesting());
        QCOMPARE(m_calls, 0);
        QCOMPARE(area.notice(), u"No reply needed: "_qs + *reason + u". Use Reply if you want to write to them anyway."_qs);
        area.dismissNotice();
        QVERIFY(!area.showsNotice());
    }

    // A second press waits for the first; the next press clears the last error and notice first,
    // and a failure leaves the chips it had.
    void pressesWhileAndAfter()
    {
        provider(AIProvider::openAI);
        QuickReplyAreaController area(store(), message(u"Dinner"_qs), suggester());
        m_answer = Answer::held;
        area.suggest();
        QVERIFY(area.suggesting());
        // Pressed while the first is pending: m_calls must stay at 1.
        area.suggest();
        release();
        QTRY_VERIFY(!area.suggesting());
        QCOMPARE(m_calls, 1);
        QCOMPARE(area.suggestions().size(), 2);
        m_answer = Answer::failure;
        // A failing press keeps the two chips from the earlier answer.
        area.suggest();
        QTRY_VERIFY(area.showsError());
        QCOMPARE(area.suggestions().size(), 2);
        m_answer = Answer::held;
        area.suggest();
        // The new press clears the error before its answer arrives.
        QVERIFY(!area.showsError());
        release();
        QTRY_VERIFY(!area.suggesting());
        area.dismissError();
        QVERIFY(!area.showsError());
    }

    // The strip is replaced while the service still works: its late answer goes nowhere.
    void answerAfterTheAreaWent()
    {
        provider(AIProvider::openAI);
        m_answer = Answer::held;
        auto area = std::make_unique<QuickReplyAreaController>(store(), message(u"Dinner"_qs), suggester());
        area->suggest();
        area.reset();
        release();
        QCoreApplication::processEvents();
        QCOMPARE(m_calls, 1);
    }

    // What the pills and the chips open: the Reply pill always writes to the sender with no text,
    // a chip follows the quick reply target.
    void pillsAndChips_data()
    {
        QTest::addColumn<QuickReplyTarget>("target");
        QTest::addColumn<bool>("chipAll");
        QTest::newRow("everyone") << QuickReplyTarget::everyone << true;
        QTest::newRow("sender") << QuickReplyTarget::sender << false;
    }
    void pillsAndChips()
    {
        QFETCH(QuickReplyTarget, target);
        QFETCH(bool, chipAll);
        store().changeSettings([target](AppSettings &s) { s.quickReplyTarget = target; });
        QuickReplyAreaController area(store(), message(u"Dinner"_qs), suggester());
        area.reply();
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{false, QString()}));
        area.replyAll();
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{true, QString()}));
        area.suggest();
        // The sample dinner's fixed list gives three chips at once.
        QCOMPARE(area.suggestions().size(), 3);
        // Choosing a chip opens the inline reply with its text and the target's all flag, then
        // clears the chips.
        area.choose(area.suggestions().at(1));
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{chipAll, u"Saturday works, see you at 7:30."_qs}));
        QVERIFY(area.suggestions().isEmpty());
    }

    // Forward hands the message to a forward composer with no recipients or files and leaves the
    // inline reply closed.
    void forwardOpensAComposer()
    {
        auto composers = std::make_shared<ComposerRecorder>();
        store().setComposerWindows(composers);
        const MessageSummary dinner = message(u"Dinner"_qs);
        QuickReplyAreaController area(store(), dinner, suggester());
        area.forward();
        QTRY_COMPARE(composers->opened.size(), 1);
        const ComposeRequest &request = composers->opened.first();
        QCOMPARE(request.kind, ComposeRequest::Kind::forward);
        QCOMPARE(request.messageID, std::optional<QString>(dinner.id));
        QVERIFY(request.to.isEmpty());
        QVERIFY(request.attachments.isEmpty());
        QCOMPARE(store().inlineReply(), std::nullopt);
    }

    void suggestButtonFollowsTheProvider()
    {
        QuickReplyAreaController area(store(), message(u"Dinner"_qs), suggester());
        // The value changes at once; the settingsChanged signal may come later, hence QTRY on the
        // spy.
        QSignalSpy spy(&area, &QuickReplyAreaController::settingsChanged);
        QVERIFY(area.offersSuggestions());
        provider(AIProvider::off);
        QVERIFY(!area.offersSuggestions());
        QTRY_VERIFY(!spy.isEmpty());
    }

    // Three layouts, widest first: the first that fits wins, the narrowest when none does.
    void pickLayout_data()
    {
        // Widths 520, 420 and 300: 450 fits 420, so index 1; exactly 520 fits the widest, so the
        // comparison includes equality; 200 fits none and falls back to index 2.
        QTest::addColumn<qreal>("available");
        QTest::addColumn<int>("layout");
        QTest::newRow("wide") << 640.0 << 0;
        QTest::newRow("exactly the widest") << 520.0 << 0;
        QTest::newRow("medium") << 450.0 << 1;
        QTest::newRow("narrow") << 330.0 << 2;
        QTest::newRow("narrower than any") << 200.0 << 2;
    }
    void pickLayout()
    {
        QFETCH(qreal, available);
        QFETCH(int, layout);
        QCOMPARE(QuickReplyAreaController::pickLayout({520, 420, 300}, available), layout);
    }

    void sampleLine_data()
    {
        // Only the sample account's newsletter gets a sample line; another subject or a real
        // account gets an empty string.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("realAccount");
        QTest::addColumn<QString>("line");
        QTest::newRow("sample newsletter") << u"Issue 114"_qs << false << u"Tell them I’m not interested."_qs;
        QTest::newRow("real account's newsletter") << u"Issue 114"_qs << true << QString();
        QTest::newRow("sample, other subject") << u"Dinner"_qs << false << QString();
    }
    void sampleLine()
    {
        QFETCH(QString, subject);
        QFETCH(bool, realAccount);
        QFETCH(QString, line);
        MessageSummary shown = message(subject);
        if (realAccount)
            shown.accountID = u"work-account"_qs;
        QCOMPARE(QuickReplyAreaController::sampleLine(shown, store()), line);
    }

    // The sample's fixed lists: a case-sensitive prefix, the first match wins.
    void demoReplies_data()
    {
        // Lower-case and mid-subject Dinner both miss the case-sensitive prefix and fall back to
        // the list that starts with "Thanks, got it!".
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("first");
        QTest::newRow("roadmap") << u"Q4 roadmap draft"_qs << u"I'll send my comments by Thursday."_qs;
        QTest::newRow("dinner") << u"Dinner on Saturday?"_qs << u"We're in, count us both!"_qs;
        QTest::newRow("lower case") << u"dinner on Saturday?"_qs << u"Thanks, got it!"_qs;
        QTest::newRow("inside") << u"Re: Dinner"_qs << u"Thanks, got it!"_qs;
    }
    void demoReplies()
    {
        QFETCH(QString, subject);
        QFETCH(QString, first);
        QCOMPARE(QuickReplyAreaController::demoReplies(subject).first(), first);
    }
};

QTEST_MAIN(tst_QuickReplyArea)
#include "tst_QuickReplyArea.moc"
