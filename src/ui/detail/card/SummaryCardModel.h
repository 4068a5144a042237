#pragma once

#include "MessageSummary.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

class MailStore;

// The floating card with an AI summary of the open message's conversation. Summaries are cached
// per conversation in the store for the life of the process; a failure is shown, never cached. A
// result that arrives after the card closed, moved to another message or started again is dropped
// unseen, uncached and unlogged.
class SummaryCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reading card")
    Q_PROPERTY(QString messageID READ messageID CONSTANT)
    // "· 3 messages"
    Q_PROPERTY(QString countText READ countText CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    // A summary wins over a failure, which wins over loading.
    Q_PROPERTY(bool showsText READ showsText NOTIFY changed)
    Q_PROPERTY(bool showsError READ showsError NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    enum class State { loading, result, failure };

    using Summarizer = std::function<QCoro::Task<QString>(QList<MessageSummary>, MailStore &, std::stop_token)>;

    // Starts loading at once.
    SummaryCardModel(MailStore &store, MessageSummary message, Summarizer summarize, QObject *parent = nullptr);
    ~SummaryCardModel() override;

    const QString &messageID() const { return m_message.id; }
    QString countText() const;
    const QStringList &names() const { return m_names; }
    State state() const;
    bool showsText() const { return state() == State::result; }
    bool showsError() const { return state() == State::failure; }
    const QString &text() const { return m_text; }
    const QString &error() const { return m_error; }

    Q_INVOKABLE void close();
    // Puts the summary on the clipboard as plain text.
    Q_INVOKABLE void copy() const;
    // Forgets the cached summary and asks again.
    Q_INVOKABLE void again();

signals:
    void changed();

private:
    void load();
    static QCoro::Task<void> ask(QPointer<SummaryCardModel> self, QPointer<MailStore> store, MessageSummary message,
                                 QList<MessageSummary> thread, Summarizer summarize, std::stop_token stop);
    // Whether a late answer still belongs on this card.
    bool wanted(const std::stop_token &stop) const;

    MailStore &m_store;
    MessageSummary m_message;
    QList<MessageSummary> m_thread;
    QStringList m_names;
    Summarizer m_summarize;
    QString m_text;
    QString m_error;
    bool m_hasText = false;
    bool m_hasError = false;
    // One per load: "Again" and closing stop the one before.
    std::stop_source m_stop;
};
