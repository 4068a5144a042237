#pragma once

#include "MessageSummary.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The reply written under an open message: whom it goes to, its text, and the ways it ends: sent
// through the outbox, handed to a composer window, forwarded, or dropped. Made by the reading card
// when an inline reply is requested and gone with the request.
class InlineReplyController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reading card")
    Q_PROPERTY(QString messageID READ messageID CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool all READ all WRITE setAll NOTIFY changed)
    Q_PROPERTY(QString recipientLine READ recipientLine NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool showsError READ showsError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString sendHelp READ sendHelp NOTIFY changed)
    Q_PROPERTY(QString popOutHelp READ popOutHelp CONSTANT)

public:
    // Takes the open request's `all` and text.
    InlineReplyController(MailStore &store, MessageSummary message, QObject *parent = nullptr);

    const QString &messageID() const { return m_message.id; }
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool all() const { return m_all; }
    void setAll(bool all);
    QString recipientLine() const;
    bool canSend() const;
    bool showsError() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }
    QString sendHelp() const;
    static QString popOutHelp();

    // Queues the reply in the outbox and closes the card; nothing without text, account or a valid
    // recipient (which the error line then names).
    Q_INVOKABLE void send();
    // Closes the card and opens the reply with its text in a composer window.
    Q_INVOKABLE void popOut();
    // Closes the card and forwards the message with the text typed so far.
    Q_INVOKABLE void forward();
    // Closes the card; what was typed is dropped.
    Q_INVOKABLE void close();
    Q_INVOKABLE void dismissError();
    // The editor's Return without Shift, Control, Alt or Meta: true when it sent the reply; otherwise
    // the editor breaks the line.
    Q_INVOKABLE bool returnPressed();
    // Escape in the card: true when it closed the card, which it does only while nothing is typed.
    Q_INVOKABLE bool escapePressed();

signals:
    void changed();
    void textChanged();

private:
    void requestChanged();

    MailStore &m_store;
    MessageSummary m_message;
    QString m_text;
    bool m_all = false;
    std::optional<QString> m_error;
};
