#pragma once

#include "AIService.h"
#include "ComposeRequest.h"
#include "Attachment.h"
#include "DropItem.h"
#include "FormatBarModel.h"
#include "MessageSummary.h"
#include "QuickReplyEditor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MailStore;

// The reply written under an open message: whom it goes to, its rich text, the assistant and the
// attached files, and the ways it ends: sent through the outbox, handed to a composer window,
// forwarded, or dropped. Made by the reading card when an inline reply is requested and gone with the
// request; whatever way it goes without sending, the staged copies of its files go with it.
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
    Q_PROPERTY(QuickReplyEditor *editor READ editor CONSTANT)
    Q_PROPERTY(FormatBarModel *formatBar READ formatBar CONSTANT)
    Q_PROPERTY(bool showFormat READ showFormat NOTIFY changed)
    Q_PROPERTY(QString formatHelp READ formatHelp NOTIFY changed)
    // The assistant: its footer icon only while an assistant is chosen.
    Q_PROPERTY(bool offersAssistant READ offersAssistant NOTIFY changed)
    Q_PROPERTY(bool aiOpen READ aiOpen NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY changed)
    Q_PROPERTY(QString promptPlaceholder READ promptPlaceholder NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool showsGuidance READ showsGuidance NOTIFY changed)
    Q_PROPERTY(QString guidance READ guidance NOTIFY changed)
    // The chips: id, filename, size (in file style), icon and removeHelp of each attached file.
    Q_PROPERTY(QVariantList files READ files NOTIFY filesChanged)

public:
    // The assistant calls the card makes; tests pass fakes.
    struct Assistant {
        std::function<QCoro::Task<AIService::ReplyAssistance>(MessageSummary, QString, MailStore &, QString)> assist;
        std::function<QCoro::Task<QString>(QString, QString, MailStore &)> complete;
        // The AI service of the settings.
        static Assistant service();
    };

    // Takes the open request's `all` and text.
    InlineReplyController(MailStore &store, MessageSummary message, Assistant assistant = Assistant::service(),
                          QObject *parent = nullptr);
    ~InlineReplyController() override;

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
    QuickReplyEditor *editor() { return &m_editor; }
    FormatBarModel *formatBar() { return &m_formatBar; }
    bool showFormat() const { return m_showFormat; }
    QString formatHelp() const;
    bool offersAssistant() const;
    bool aiOpen() const { return m_aiOpen; }
    const QString &prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    QString promptPlaceholder() const;
    bool working() const { return m_working; }
    bool showsGuidance() const { return m_guidance.has_value(); }
    QString guidance() const { return m_guidance.value_or(QString()); }
    QVariantList files() const;
    const QList<Attachment> attachments() const;

    // Queues the reply in the outbox and closes the card; nothing without text or files, account or a
    // valid recipient (which the error line then names), nor while a file is still being copied.
    Q_INVOKABLE void send();
    // Closes the card and opens the reply with its rich text and files, those still being copied too,
    // in a composer window.
    Q_INVOKABLE void popOut();
    // Closes the card and forwards the message with the text typed so far, without the files.
    Q_INVOKABLE void forward();
    // Closes the card; what was typed is dropped.
    Q_INVOKABLE void close();
    Q_INVOKABLE void dismissError();
    // The editor's Return without Shift, Control, Alt or Meta: true when it sent the reply; otherwise
    // the editor breaks the line.
    Q_INVOKABLE bool returnPressed();
    // Escape in the card: true when it closed the card, which it does only while nothing is typed.
    Q_INVOKABLE bool escapePressed();

    Q_INVOKABLE void toggleAssistant();
    Q_INVOKABLE void toggleFormat();
    // Asks the assistant with the typed instruction: an answer shows under the field, a draft replaces
    // the reply unless the user edited it meanwhile. One request at a time.
    Q_INVOKABLE void write();
    // The format bar's extra row while an assistant is chosen.
    std::optional<DropItem> grammarItem();
    // Corrects the reply's grammar; an answer to a text edited meanwhile is dropped.
    Q_INVOKABLE void fixGrammar();
    // Stages and attaches files and folders (as zip archives), each source once, in order.
    Q_INVOKABLE void add(const QList<QUrl> &urls);
    // Detaches the file and deletes its staged copy.
    Q_INVOKABLE void remove(const QString &attachmentID);

signals:
    void changed();
    void textChanged();
    void filesChanged();
    // The assistant field should take the keyboard focus.
    void promptFocusWanted();

private:
    struct File {
        QUrl source;
        Attachment attachment;
    };

    void requestChanged();
    // A composer request for the message that carries the card's rich text.
    ComposeRequest handOver(ComposeRequest::Kind kind) const;
    static QCoro::Task<void> writing(QPointer<InlineReplyController> self, QString instruction, QString start);
    static QCoro::Task<void> correcting(QPointer<InlineReplyController> self, QString start);
    static QCoro::Task<void> staging(QPointer<InlineReplyController> self, QString root);
    QString root() const;

    MailStore &m_store;
    MessageSummary m_message;
    Assistant m_assistant;
    QString m_text;
    bool m_all = false;
    std::optional<QString> m_error;
    QuickReplyEditor m_editor;
    FormatBarModel m_formatBar;
    bool m_showFormat = false;
    bool m_aiOpen = false;
    QString m_prompt;
    std::optional<QString> m_guidance;
    bool m_working = false;
    QList<File> m_files;
    // Sources waiting to be staged, in order; a second add of one is skipped.
    QList<QUrl> m_staging;
    // A sent reply's copies belong to the outbox.
    bool m_sent = false;
};
