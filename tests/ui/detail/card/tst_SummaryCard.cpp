/*
 * Tests SummaryCardModel with a summarizer coroutine supplied by the test. m_slow makes it wait on
 * m_gate, m_failure makes it throw AIError::unavailable, and otherwise it returns a text that
 * counts the thread. open() sets the store's showSummaryFor wish before building a card, and
 * settle() runs queued events so the answer reaches it. Results are checked on the card, in the
 * store's summary cache keyed by threadKey, and among the AI activity entries. HighlightedSummary
 * span picking and DemoAI's texts for sample mail are also tested directly.
 */
#include "AIError.h"
#include "CardFixture.h"
#include "DemoAI.h"
#include "Gate.h"
#include "HighlightedSummary.h"
#include "RunTask.h"
#include "SummaryCardModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <QCoro/QCoroSignal>

// The summary card with summarizers of the test's own: loading, the cache per conversation, the
// activity entry, failures, "Again", and answers that come after the card closed or moved on.
class tst_SummaryCard : public QObject {
    Q_OBJECT

    std::unique_ptr<CardStore> m_card;
    // Opened by the test. A slow summarizer stays suspended on its opened signal until then.
    Gate m_gate;
    // Counts every summarizer call, including calls whose answer the card later drops.
    int m_calls = 0;
    bool m_slow = false;
    std::optional<QString> m_failure;

    SummaryCardModel::Summarizer summarizer()
    {
        // The thread is taken by value. The store and stop token are not used here.
        return [this](QList<MessageSummary> thread, MailStore &, std::stop_token) -> QCoro::Task<QString> {
            ++m_calls;
            if (m_slow)
                co_await qCoro(&m_gate, &Gate::opened);
            if (m_failure)
                throw AIError::unavailable(*m_failure);
            // For example, a thread of three messages yields "Summary of 3 by Friday".
            co_return u"Summary of "_qs + QString::number(thread.size()) + u" by Friday"_qs;
        };
    }
    std::unique_ptr<SummaryCardModel> open(const MessageSummary &message)
    {
        // The wish is set before the card exists. A cached summary then shows at once, with no
        // call made.
        m_card->store().windowState().setShowSummaryFor(message.id);
        return std::make_unique<SummaryCardModel>(m_card->store(), message, summarizer());
    }
    // Lets queued work run (the summarizer's answer resumes the loader from the event loop).
    static void settle() { QCoreApplication::processEvents(); }
    qsizetype aiEntries() const
    {
        // Counts only entries of the ai kind, so other activity in the sample store does not
        // change the numbers.
        return std::count_if(m_card->store().activity().cbegin(), m_card->store().activity().cend(),
                             [](const ActivityItem &item) { return item.kind == ActivityItem::Kind::ai; });
    }
    // The custom provider makes sample mail go through the test summarizer. sampleMail shows that
    // the on-device choice gives canned text instead.
    void useCloudAI() { m_card->store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::custom; }); }

private slots:
    void init()
    {
        m_card = std::make_unique<CardStore>();
        useCloudAI();
        // These fields belong to the test object and would otherwise carry over from one test
        // function to the next.
        m_calls = 0;
        m_slow = false;
        m_failure.reset();
    }

    void summaryIsCachedAndLoggedOnce()
    {
        const MessageSummary message = m_card->message(u"Dinner"_qs);
        const qsizetype thread = m_card->store().mailLists().conversation(message).size();
        auto card = open(message);
        settle();
        QVERIFY(card->showsText());
        QCOMPARE(card->text(), u"Summary of "_qs + QString::number(thread) + u" by Friday"_qs);
        // The count is singular for one message and plural otherwise, always after a middle dot.
        QCOMPARE(card->countText(), u"· "_qs + QString::number(thread) + (thread == 1 ? u" message"_qs : u" messages"_qs));
        QCOMPARE(m_card->store().assistantResults().summaries().value(message.threadKey()), card->text());
        QCOMPARE(aiEntries(), 1);
        QCOMPARE(m_card->store().activity().first().title, u"Summed up “"_qs + message.subject + u"”"_qs);
        // Opened again: the cached summary at once, no call, no second entry.
        card = open(message);
        QVERIFY(card->showsText());
        QCOMPARE(m_calls, 1);
        QCOMPARE(aiEntries(), 1);
        // "Again" forgets it, shows the shimmer while it asks again, and logs again.
        m_slow = true;
        card->again();
        // Neither text nor error while the new call waits. again() has already removed the cached
        // summary.
        QVERIFY(!card->showsText() && !card->showsError());
        QVERIFY(!m_card->store().assistantResults().summaries().contains(message.threadKey()));
        m_gate.open();
        settle();
        QVERIFY(card->showsText());
        QCOMPARE(m_calls, 2);
        QCOMPARE(aiEntries(), 2);
    }

    void failureIsShownNotCached()
    {
        m_failure = u"AI is off. Turn it on in Settings → AI."_qs;
        const MessageSummary message = m_card->message(u"Dinner"_qs);
        auto card = open(message);
        settle();
        // The error shown is the exception's own text. It is not cached, not logged and not raised
        // as a toast.
        QVERIFY(card->showsError());
        QCOMPARE(card->error(), *m_failure);
        QVERIFY(m_card->store().assistantResults().summaries().isEmpty());
        QCOMPARE(aiEntries(), 0);
        QVERIFY(!m_card->store().toast());
    }

    // An answer that arrives after the card closed, or moved to another message, or was asked
    // again, is neither shown, nor cached, nor logged.
    void lateAnswerIsDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed") << u"closed"_qs;
        QTest::newRow("another message") << u"another"_qs;
        QTest::newRow("card gone") << u"gone"_qs;
        QTest::newRow("failure after closing") << u"failure"_qs;
    }
    void lateAnswerIsDropped()
    {
        QFETCH(QString, how);
        // The summarizer waits on the gate, so every way of leaving the card happens before the
        // answer comes.
        m_slow = true;
        if (how == u"failure")
            m_failure = u"The model answered with an error."_qs;
        const MessageSummary message = m_card->message(u"Dinner"_qs);
        const qsizetype activity = m_card->store().activity().size();
        auto card = open(message);
        // The call starts as the card is built, before any event is processed.
        QCOMPARE(m_calls, 1);
        // "another" moves the wish to Issue 114, and "gone" destroys the card. The other two cases
        // call close(), which clears the wish.
        if (how == u"another")
            m_card->store().windowState().setShowSummaryFor(m_card->message(u"Issue 114"_qs).id);
        else if (how == u"gone")
            card.reset();
        else
            card->close();
        // A card taken away (the view closed) leaves the store's wish alone.
        QCOMPARE(m_card->store().windowState().showSummaryFor().has_value(), how == u"another" || how == u"gone");
        // The held answer, or failure, arrives only now, after the card was left.
        m_gate.open();
        settle();
        QVERIFY(m_card->store().assistantResults().summaries().isEmpty());
        QCOMPARE(m_card->store().activity().size(), activity);
        // In the "gone" case the card pointer is null, so there is nothing to inspect.
        if (card) {
            QVERIFY(!card->showsText());
            QVERIFY(!card->showsError());
        }
        // Opened again: the service is asked again.
        m_slow = false;
        m_failure.reset();
        // A new card asks again, which makes two calls. The dropped answer was never cached.
        card = open(message);
        settle();
        QCOMPARE(m_calls, 2);
        QVERIFY(card->showsText());
    }

    // Sample mail with the on-device model chosen, which this computer cannot run: the canned
    // text, cached, nothing logged, no call. Any other provider summarises it for real.
    void sampleMail_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("canned");
        QTest::newRow("on-device model") << int(AIProvider::apple) << true;
        QTest::newRow("another provider") << int(AIProvider::openAI) << false;
    }
    void sampleMail()
    {
        QFETCH(int, provider);
        QFETCH(bool, canned);
        // Captured by reference because provider is a local fetched from the row.
        m_card->store().changeSettings([&](AppSettings &s) { s.aiProvider = AIProvider(provider); });
        const MessageSummary message = m_card->message(u"Q4 roadmap"_qs);
        auto card = open(message);
        settle();
        QVERIFY(card->showsText());
        // Canned text starts with the sample phrase and makes no call. Another provider calls the
        // summarizer once. In both cases the text ends up cached.
        QCOMPARE(card->text().startsWith(u"Tobin wants two changes to the pricing page"_qs), canned);
        QCOMPARE(m_calls, canned ? 0 : 1);
        QCOMPARE(aiEntries(), canned ? 0 : 1);
        QCOMPARE(m_card->store().assistantResults().summaries().value(message.threadKey()), card->text());
    }

    void copyPutsPlainText()
    {
        auto card = open(m_card->message(u"Dinner"_qs));
        settle();
        card->copy();
        // Copy puts the card's text on the system clipboard unchanged.
        QCOMPARE(QGuiApplication::clipboard()->text(), card->text());
    }

    // Spans are UTF-16 ranges; the longer of two overlapping candidates wins, of two equally long
    // ones the earlier source (dates, days, times, amounts, names); touching spans are both kept.
    void highlightSpans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<HighlightedSummary::Span>>("spans");
        // Spans are {start, length} pairs. Two emoji plus a space make 5 units, so "Ines" is {5,
        // 4} and "€30" is {15, 3}. After the third emoji, "9am" is {25, 3}.
        QTest::newRow("emoji before a name counts two units")
            << u"🎉🎉 Ines pays €30 😀 at 9am"_qs << QStringList{u"Ines"_qs}
            << QList<HighlightedSummary::Span>{{5, 4}, {15, 3}, {25, 3}};
        // The name "at 9" is {5, 4} and the time "9:30" is {8, 4}. They overlap at 8 and are
        // equally long, so the time wins as the earlier source.
        QTest::newRow("equal length: the time wins over the name")
            << u"Meet at 9:30"_qs << QStringList{u"at 9"_qs} << QList<HighlightedSummary::Span>{{8, 4}};
        // The day "Monday" would be {4, 6}, but it lies inside the longer name {4, 13}, so only
        // the name is kept.
        QTest::newRow("the longer name wins over the day in it")
            << u"Ask Monday Brooks"_qs << QStringList{u"Monday Brooks"_qs} << QList<HighlightedSummary::Span>{{4, 13}};
        QTest::newRow("touching spans are both kept")
            << u"Ines$30"_qs << QStringList{u"Ines"_qs} << QList<HighlightedSummary::Span>{{0, 4}, {4, 3}};
    }
    void highlightSpans()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<HighlightedSummary::Span>, spans);
        QCOMPARE(HighlightedSummary::spans(text, names), spans);
    }

    void sampleTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("summary");
        // Without a preview the text ends right after the quoted subject and a space.
        QTest::newRow("no preview ends with the closing quote") << u"Ana Ruiz"_qs << u"Lunch"_qs << QString()
                                                                << u"Ana Ruiz writes about “Lunch”. "_qs;
        // With no display name, the sender is named by "billing", the part of the address before
        // the @.
        QTest::newRow("no display name: the address's local part")
            << QString() << u"Invoice"_qs << u"Due soon"_qs << u"billing writes about “Invoice”. Due soon"_qs;
    }
    void sampleTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, preview);
        QFETCH(QString, summary);
        MessageSummary message;
        message.from = MailAddress{name, u"billing@shop.example"_qs};
        message.subject = subject;
        message.preview = preview;
        QCOMPARE(DemoAI::summary(message, {}), summary);
        // The canned reply greets the sender by that same address part.
        if (name.isEmpty())
            QVERIFY(DemoAI::reply(message, u"Yes please"_qs, u"Noor"_qs).startsWith(u"Hi billing,\n\nYes, count me in."_qs));
    }
};

QTEST_MAIN(tst_SummaryCard)
#include "tst_SummaryCard.moc"
