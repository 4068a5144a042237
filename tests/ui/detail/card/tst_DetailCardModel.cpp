#include "CardFixture.h"
#include "DetailCardModel.h"
#include "ManualClock.h"
#include "SenderPhotos.h"

#include <QPointer>
#include <QtTest>

// The reading card's state on the sample mailbox: which pieces show for what is focused, the last
// message shown kept for the reader, the summary card only for the focused message, and the hooks
// the card puts on the reader controller.
class tst_DetailCardModel : public QObject {
    Q_OBJECT

    std::unique_ptr<CardStore> m_card;
    std::unique_ptr<DetailCardModel> m_model;
    QStringList m_translated;

    MailStore &store() { return m_card->store(); }
    // Store changes reach the card once per turn of the event loop.
    static void settle() { QCoreApplication::processEvents(); }

private slots:
    void init()
    {
        m_card = std::make_unique<CardStore>();
        m_translated.clear();
        auto summarize = [](QList<MessageSummary>, MailStore &, std::stop_token) -> QCoro::Task<QString> {
            co_return u"A summary"_qs;
        };
        auto device = [this](QList<DeviceTranslator::Request>, std::optional<QString>,
                             QString target) -> QCoro::Task<QList<DeviceTranslator::Response>> {
            m_translated << target;
            co_return QList<DeviceTranslator::Response>{};
        };
        auto ai = [](QStringList texts, TranslateLanguage, MailStore &,
                     std::function<void(const AITranslator::Result &)>) -> QCoro::Task<AITranslator::Result> {
            co_return AITranslator::Result(texts.size());
        };
        auto suggest = [](MessageSummary, MailStore &, std::stop_token) -> QCoro::Task<QStringList> {
            co_return QStringList{u"Sure."_qs};
        };
        m_model = std::make_unique<DetailCardModel>(store(), summarize, device, ai, std::make_shared<ManualClock>(0),
                                                    suggest);
    }
    void cleanup()
    {
        m_model.reset();
        m_card.reset();
    }

    void focusAndLastShown()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().setFocusedID(std::nullopt);
        settle();
        QVERIFY(!m_model->focused());
        QVERIFY(!m_model->replyFoot());
        store().open(dinner.id);
        settle();
        QVERIFY(m_model->focused());
        QCOMPARE(m_model->shownID(), dinner.id);
        QVERIFY(m_model->replyFoot());
        QVERIFY(!m_model->draft());
        // Focus cleared, or naming no message: the reader keeps the last one shown.
        store().setFocusedID(std::nullopt);
        settle();
        QVERIFY(!m_model->focused());
        QCOMPARE(m_model->shownID(), dinner.id);
        store().setFocusedID(u"no-such-message"_qs);
        settle();
        QVERIFY(!m_model->focused());
        QCOMPARE(m_model->shownID(), dinner.id);
    }

    // An inline reply takes the fade and the reply foot away, except on a draft, which keeps its
    // button and never shows the editor.
    void inlineReplyAndDrafts()
    {
        store().open(m_card->message(u"Dinner"_qs).id);
        store().windowState().setInlineReply(InlineReplyRequest{});
        settle();
        QVERIFY(!m_model->replyFoot());
        QVERIFY(m_model->inlineReplyOpen());
        MessageSummary draft = m_card->message(u"Saturday"_qs);
        draft.isDraft = false;
        store().setMessage(draft);
        store().open(draft.id);
        settle();
        QVERIFY(m_model->draft());
        QVERIFY(m_model->replyFoot());
        store().windowState().setInlineReply(InlineReplyRequest{});
        settle();
        QVERIFY(!m_model->inlineReplyOpen());
        QVERIFY(!m_model->replyFoot());
    }

    // The quick reply strip: one per focused message that is not a draft, none while the inline reply
    // is open, and a new one with empty state when the inline reply closes or another message shows.
    void replyAreaPerMessage()
    {
        store().setFocusedID(std::nullopt);
        settle();
        QCOMPARE(m_model->replyArea(), nullptr);
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        settle();
        QPointer<QuickReplyAreaController> area = m_model->replyArea();
        QVERIFY(area);
        QCOMPARE(area->messageID(), dinner.id);
        area->suggest();
        QTRY_VERIFY(!area->suggestions().isEmpty());
        area->reply();
        settle();
        QCOMPARE(m_model->replyArea(), nullptr);
        store().windowState().setInlineReply(std::nullopt);
        settle();
        QVERIFY(m_model->replyArea());
        QVERIFY(m_model->replyArea()->suggestions().isEmpty());
        QTRY_VERIFY(!area);
        area = m_model->replyArea();
        const MessageSummary roadmap = m_card->message(u"Q4 roadmap"_qs);
        store().open(roadmap.id);
        settle();
        QCOMPARE(m_model->replyArea()->messageID(), roadmap.id);
        MessageSummary draft = roadmap;
        draft.isDraft = true;
        store().setMessage(draft);
        settle();
        QCOMPARE(m_model->replyArea(), nullptr);
        QVERIFY(m_model->replyFoot());
    }

    void summaryOnlyForTheFocusedMessage()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        store().windowState().setShowSummaryFor(u"another-message"_qs);
        settle();
        QCOMPARE(m_model->summary(), nullptr);
        store().windowState().setShowSummaryFor(dinner.id);
        settle();
        QVERIFY(m_model->summary());
        QCOMPARE(m_model->summary()->messageID(), dinner.id);
        // Another focus closes it (the store clears the wish).
        store().open(m_card->message(u"Issue 114"_qs).id);
        settle();
        QCOMPARE(m_model->summary(), nullptr);
    }

    void emptyTitle()
    {
        store().setFocusedID(std::nullopt);
        settle();
        QCOMPARE(m_model->emptyTitle(), u"No message selected"_qs);
        QCOMPARE(m_model->emptyHint(), u"Ctrl+K searches every account. Ctrl+N writes a new message."_qs);
        store().setSearchText(u"zzz-nothing-matches-this"_qs);
        settle();
        QCOMPARE(m_model->emptyTitle(), u"No mail"_qs);
    }

    // A language picked in the page is saved as the target before the translation starts.
    void pickLanguageHook()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        MessageBody body = store().bodies().value(dinner.id);
        body.language = u"en"_qs;
        store().setBody(dinner.id, body);
        m_model->reader().onPickLanguage(dinner.id, u"fr"_qs);
        QCOMPARE(store().settings().translateTo, u"fr"_qs);
        // The card's page has no reader page here, so there is nothing to translate: no system call.
        QCOMPARE(m_translated, QStringList());
        QVERIFY(m_model->reader().onTranslate);
    }

    // New sender pictures go to the open page once the reader has said how.
    void senderPicturesRefresh()
    {
        int refreshed = 0;
        SenderPhotos::shared().setEnabled(!SenderPhotos::shared().enabled());
        m_model->reader().refreshAvatars = [&refreshed] { ++refreshed; };
        SenderPhotos::shared().setEnabled(!SenderPhotos::shared().enabled());
        QCOMPARE(refreshed, 1);
        m_model->reader().refreshAvatars = nullptr;
    }
};

QTEST_MAIN(tst_DetailCardModel)
#include "tst_DetailCardModel.moc"
