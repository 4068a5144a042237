#pragma once

#include "DetailToolbarModel.h"
#include "InlineReplyController.h"
#include "MessageSummary.h"
#include "QuickReplyAreaController.h"
#include "ReaderController.h"
#include "ReaderTranslationPage.h"
#include "Reminder.h"
#include "SummaryCardModel.h"
#include "TranslationFlow.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MailStore;

// The reading card of the main window around the focused message: which of its pieces show, the
// one reader controller that the toolbar, the reader and translation share for the card's whole
// life, and the last message shown, which the reader keeps (invisible) while nothing is focused.
class DetailCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(DetailToolbarModel *toolbar READ toolbar CONSTANT)
    // The open summary card, for the focused message only; null otherwise.
    Q_PROPERTY(SummaryCardModel *summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(bool focused READ focused NOTIFY changed)
    // The id the reader shows: the focused message, else the one shown last; empty before any.
    Q_PROPERTY(QString shownID READ shownID NOTIFY changed)
    Q_PROPERTY(bool draft READ draft NOTIFY changed)
    // The quick reply's place at the foot of the reader.
    Q_PROPERTY(bool replyFoot READ replyFoot NOTIFY changed)
    Q_PROPERTY(bool inlineReplyOpen READ inlineReplyOpen NOTIFY changed)
    // The quick reply strip of the focused message when it is not a draft and no inline reply is
    // open; a new one, with empty state, for each message and each time the inline reply closes.
    Q_PROPERTY(QuickReplyAreaController *replyArea READ replyArea NOTIFY replyAreaChanged)
    // The inline reply under the focused conversation while one is requested; one per request and
    // conversation.
    Q_PROPERTY(InlineReplyController *inlineReply READ inlineReply NOTIFY inlineReplyChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY changed)

public:
    // Summaries, translations and reply suggestions through the AI service, reminders on the wall clock.
    explicit DetailCardModel(MailStore &store, QObject *parent = nullptr);
    DetailCardModel(MailStore &store, SummaryCardModel::Summarizer summarize, TranslationFlow::DeviceTranslate device,
                    TranslationFlow::AITranslate ai, std::shared_ptr<StoreClock> clock,
                    QuickReplyAreaController::Suggester suggest, QObject *parent = nullptr);
    ~DetailCardModel() override;

    DetailToolbarModel *toolbar() { return &m_toolbar; }
    SummaryCardModel *summary() const { return m_summary.get(); }
    QuickReplyAreaController *replyArea() const { return m_replyArea.get(); }
    InlineReplyController *inlineReply() const { return m_inlineReply.get(); }
    bool focused() const;
    QString shownID() const;
    bool draft() const;
    bool replyFoot() const;
    bool inlineReplyOpen() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QColor highlightColor() const;

    ReaderController &reader() { return m_reader; }
    TranslationFlow &translation() { return m_translation; }
    Reminder &reminder() { return m_reminder; }

    // The draft button: the focused draft opens in its composer.
    Q_INVOKABLE void editDraft();

signals:
    void changed();
    void summaryChanged();
    void replyAreaChanged();
    void inlineReplyChanged();
    // The inline reply is about to go: its card still shows, as it was, until the handler returns.
    void inlineReplyLeaving();

private:
    void focusChanged();
    void updateSummary();
    void updateReplyArea();
    void updateInlineReply();

    MailStore &m_store;
    SummaryCardModel::Summarizer m_summarize;
    ReaderController m_reader;
    ReaderTranslationPage m_page{m_reader};
    TranslationFlow m_translation;
    Reminder m_reminder;
    DetailToolbarModel m_toolbar;
    std::unique_ptr<SummaryCardModel, void (*)(SummaryCardModel *)> m_summary{nullptr, nullptr};
    QuickReplyAreaController::Suggester m_suggest;
    std::unique_ptr<QuickReplyAreaController, void (*)(QuickReplyAreaController *)> m_replyArea{nullptr, nullptr};
    std::unique_ptr<InlineReplyController, void (*)(InlineReplyController *)> m_inlineReply{nullptr, nullptr};
    QString m_inlineThread;
    std::optional<MessageSummary> m_lastShown;
};
