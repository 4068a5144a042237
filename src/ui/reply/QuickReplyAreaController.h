#pragma once

#include "MessageSummary.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class MailStore;

// The strip under an open message: the reply pills, the button that asks the assistant for short
// replies, their chips, and the notice and error lines. Made by the reading card for one message and
// replaced when another is shown, so its state starts empty for each.
class QuickReplyAreaController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reading card")
    Q_PROPERTY(QString messageID READ messageID CONSTANT)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(bool suggesting READ suggesting NOTIFY changed)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool showsError READ showsError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The suggest button exists only while an assistant is chosen.
    Q_PROPERTY(bool offersSuggestions READ offersSuggestions NOTIFY settingsChanged)
    Q_PROPERTY(QString replyHelp READ replyHelp CONSTANT)
    Q_PROPERTY(QString replyAllHelp READ replyAllHelp CONSTANT)
    Q_PROPERTY(QString forwardHelp READ forwardHelp CONSTANT)
    Q_PROPERTY(QString suggestHelp READ suggestHelp CONSTANT)

public:
    using Suggester = std::function<QCoro::Task<QStringList>(MessageSummary, MailStore &, std::stop_token)>;

    // The pill row's layouts, widest first.
    enum class Layout { allWords, iconSuggest, iconsOnly };
    Q_ENUM(Layout)

    QuickReplyAreaController(MailStore &store, MessageSummary message, Suggester suggest, QObject *parent = nullptr);

    const QString &messageID() const { return m_message.id; }
    const QStringList &suggestions() const { return m_suggestions; }
    bool suggesting() const { return m_suggesting; }
    bool showsNotice() const { return m_notice.has_value(); }
    QString notice() const { return m_notice.value_or(QString()); }
    bool showsError() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }
    bool offersSuggestions() const;
    static QString replyHelp();
    static QString replyAllHelp();
    static QString forwardHelp();
    static QString suggestHelp();

    Q_INVOKABLE void reply();
    Q_INVOKABLE void replyAll();
    // A composer window forwarding the message.
    Q_INVOKABLE void forward();
    // Asks for short replies, or says at once that none is needed; a second press waits for the first.
    Q_INVOKABLE void suggest();
    // Opens the inline reply with the chip's text, to everyone unless replies go to the sender alone.
    Q_INVOKABLE void choose(const QString &suggestion);
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void dismissError();

    // The first layout whose row (margins included) fits `available`, given each layout's width in
    // Layout order; the narrowest when none fits.
    Q_INVOKABLE static int pickLayout(const QList<qreal> &widths, qreal available);

    // The sample mailbox's fixed replies for a subject, used when the on-device model cannot run.
    static QStringList demoReplies(const QString &subject);
    // The instruction the inline reply card starts its assistant field with; empty for most mail.
    static QString sampleLine(const MessageSummary &message, const MailStore &store);

signals:
    void changed();
    void settingsChanged();

private:
    bool usesDemoReplies() const;
    static QCoro::Task<void> ask(QPointer<QuickReplyAreaController> self, QPointer<MailStore> store,
                                 MessageSummary message, Suggester suggest);
    void finish(std::optional<QStringList> answer, std::optional<QString> failure);

    MailStore &m_store;
    MessageSummary m_message;
    Suggester m_suggest;
    QStringList m_suggestions;
    bool m_suggesting = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_error;
};
