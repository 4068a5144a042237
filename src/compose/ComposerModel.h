#pragma once

#include "ComposeRequest.h"
#include "OutgoingMessage.h"

#include "Account.h"
#include "Attachment.h"
#include "Folder.h"
#include "MailAddress.h"
#include "Signature.h"
#include "Template.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AccountEngine;
class MailStore;

// The state of one composer: sending identity, recipients, subject, files, the quoted block, the
// signature and the body, with the operations that turn it into an outgoing message, a draft or a
// send. Main thread only. The window registry owns it; a running draft upload keeps it alive.
class ComposerModel : public QObject, public std::enable_shared_from_this<ComposerModel> {
    Q_OBJECT

public:
    // Sets the composer up from the request; `restoring` is a reopened draft or a message taken back
    // from the outbox, whose fields it starts from.
    ComposerModel(ComposeRequest request, MailStore &store, const std::optional<OutgoingMessage> &restoring);
    ~ComposerModel() override;

    const QString &id() const { return m_id; }
    const ComposeRequest &request() const { return m_request; }
    MailStore &store() const { return m_store; }

    const QString &accountID() const { return m_accountID; }
    // The sending account by id alone; building and saving refuse an id no account has.
    void setAccountID(QString value) { assign(m_accountID, std::move(value)); }
    const MailAddress &fromAddress() const { return m_fromAddress; }
    const QList<MailAddress> &to() const { return m_to; }
    void setTo(QList<MailAddress> value) { assign(m_to, std::move(value)); }
    const QList<MailAddress> &cc() const { return m_cc; }
    void setCc(QList<MailAddress> value) { assign(m_cc, std::move(value)); }
    const QList<MailAddress> &bcc() const { return m_bcc; }
    void setBcc(QList<MailAddress> value) { assign(m_bcc, std::move(value)); }
    bool showCcBcc() const { return m_showCcBcc; }
    void setShowCcBcc(bool value) { assign(m_showCcBcc, std::move(value)); }
    const QString &subject() const { return m_subject; }
    void setSubject(QString value) { assign(m_subject, std::move(value)); }
    const QList<Attachment> &attachments() const { return m_attachments; }
    void setAttachments(QList<Attachment> value) { assign(m_attachments, std::move(value)); }
    // Files are being copied in; sending and saving wait for them.
    bool staging() const { return m_staging > 0; }
    const QString &quoteHTML() const { return m_quoteHTML; }
    bool showQuote() const { return m_showQuote; }
    void setShowQuote(bool value) { assign(m_showQuote, std::move(value)); }
    const std::optional<QString> &signatureID() const { return m_signatureID; }
    const QString &aiPrompt() const { return m_aiPrompt; }
    void setAIPrompt(QString value) { assign(m_aiPrompt, std::move(value)); }
    bool aiWorking() const { return m_aiWorking; }
    // The composer's one notice line: send refusals, draft failures, assistant errors.
    const std::optional<QString> &notice() const { return m_notice; }
    // A click on the notice line takes it away.
    void clearNotice() { setNotice(std::nullopt); }
    // The assistant's note to the user: an answer about the message, or why its draft was dropped.
    const std::optional<QString> &aiGuidance() const { return m_aiGuidance; }
    bool remindIfNoReply() const { return m_remindIfNoReply; }
    void setRemindIfNoReply(bool value) { assign(m_remindIfNoReply, std::move(value)); }
    bool savingDraft() const { return m_savingDraft; }
    bool closing() const { return m_closing; }
    void setClosing();
    const std::optional<quint32> &draftUID() const { return m_draftUID; }
    const std::optional<quint32> &draftUIDValidity() const { return m_draftUIDValidity; }
    const std::optional<QString> &replyToID() const { return m_replyToID; }

    // The body the editor starts from, and the body itself while no editor is attached.
    const QTextDocument &initialBody() const { return *m_initialBody; }
    // The live editor's document, held weakly; while attached it is the body. `cursor` is where a
    // template's text goes (its selection is replaced).
    void attachEditor(QTextDocument *document, std::function<QTextCursor()> cursor = {});
    QTextDocument *editor() const { return m_editor; }

    // Closes the composer's window; installed by the registry.
    void setClose(std::function<void()> close) { m_close = std::move(close); }
    // Asks "Send without an attachment?" and answers whether to send anyway; installed with the editor.
    void setConfirmNoAttachment(std::function<bool()> ask) { m_confirmNoAttachment = std::move(ask); }

    // ---- identity, signature, templates ----
    void setFrom(const Account &account, const std::optional<MailAddress> &alias = std::nullopt);
    std::optional<Signature> signature() const;
    void appendSignature();
    void switchSignature(const std::optional<QString> &id);
    void insertTemplate(const Template &chosen);

    QString windowTitle() const;
    bool isReply() const;
    // Closing the window should offer to keep a draft.
    bool hasContent() const;
    bool hasSignatureInBody() const;

    // ---- building and sending ----
    // The message as it stands, due at `sendAt`; none when the sending account is gone.
    std::optional<OutgoingMessage> build(double sendAt) const;
    // The message as it stands, for a private copy that a crash leaves behind: its pictures inside
    // its HTML, nothing written to disk.
    OutgoingMessage recoveryCopy() const;
    // None when the message may be sent, else the sentence that says why not.
    std::optional<QString> validate() const;
    // Queues the message (now, after the undo delay, or at `at`) and closes the composer; a refusal
    // goes to the notice line. `archive` none follows the setting.
    void send(const std::optional<double> &at = std::nullopt, const std::optional<bool> &archive = std::nullopt);

    // ---- attachments ----
    // Stages each file or folder on a worker and appends what comes back, in the given order (a dropped
    // item, the items chosen in the attach panel). An item that no longer exists is passed over; one
    // that could not be packed leaves its reason in the notice line.
    void addFile(const QUrl &url);
    void addFiles(QList<QUrl> urls);
    // Takes every attachment with that id off the message and deletes its staged copies.
    void removeAttachment(const QString &id);
    // Deletes the staged copies of a composer that closes without sending.
    void dropStagedCopies();

    // ---- AI help ----
    // The body without its signature block; empty without an editor.
    QString userText() const;
    // Drafts, revises or answers from `aiPrompt`; the outcome lands in the body, the subject,
    // `aiGuidance` or the notice line.
    void runAI();
    // Corrects the grammar of the user's own text.
    void fixGrammar();
    // Replaces the text in front of the signature (the whole body without one) as one undoable edit.
    void replaceBody(const QString &text);

    // ---- drafts ----
    // Stores the message in the account's Drafts folder in place of the copy this composer saved
    // last; `completion` learns whether it was saved (it may run later, after the upload).
    void saveDraft(std::function<void(bool)> completion = {});

    // The text the body's signature block shows, for a signature.
    static QString signatureText(const Signature &signature);
    // Lines of a quote as plain text, each behind "> ".
    static QString quotedText(const QString &quoteHTML);

signals:
    void changed();

private:
    template <typename T>
    void assign(T &field, T value)
    {
        field = std::move(value);
        emit changed();
    }
    void setUp(const std::optional<OutgoingMessage> &restoring);
    // Everything of the message but its body and files.
    OutgoingMessage envelope(double sendAt) const;
    void setNotice(std::optional<QString> notice);
    QString forwardBlock(const QString &messageID) const;
    QList<Attachment> forwardableAttachments(const QString &messageID) const;
    const QTextDocument &body() const;
    double fontSize() const;
    // Where staged files and the body's pictures are copied for sending.
    QString outgoingFolder() const;
    void saveLocalDraft(const OutgoingMessage &message, const Account &account, const Folder &drafts);
    void setAIWorking(bool working);
    void failAI(const QString &error);
    void setGuidance(std::optional<QString> guidance);
    static QCoro::Task<void> stageAll(std::shared_ptr<ComposerModel> self, QList<QUrl> urls);
    static QCoro::Task<void> instruct(std::shared_ptr<ComposerModel> self, QString prompt, QString startText);
    static QCoro::Task<void> correct(std::shared_ptr<ComposerModel> self, QString text);
    static QCoro::Task<void> upload(std::shared_ptr<ComposerModel> self, OutgoingMessage message,
                                    std::shared_ptr<AccountEngine> engine, QString accountID, Folder drafts,
                                    std::function<void(bool)> completion);

    const QString m_id;
    const ComposeRequest m_request;
    MailStore &m_store;
    QString m_accountID;
    MailAddress m_fromAddress;
    QList<MailAddress> m_to;
    QList<MailAddress> m_cc;
    QList<MailAddress> m_bcc;
    bool m_showCcBcc = false;
    QString m_subject;
    QList<Attachment> m_attachments;
    QString m_quoteHTML;
    bool m_showQuote = false;
    std::optional<QString> m_signatureID;
    QString m_aiPrompt;
    bool m_aiWorking = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_aiGuidance;
    int m_staging = 0;
    bool m_sent = false;
    bool m_remindIfNoReply = false;
    bool m_savingDraft = false;
    bool m_closing = false;
    std::optional<quint32> m_draftUID;
    // The Drafts UIDVALIDITY the draft was stored under: its UID names it only there.
    std::optional<quint32> m_draftUIDValidity;
    std::optional<QString> m_draftAccountID;
    std::optional<QString> m_restoredInReplyTo;
    QList<QString> m_restoredReferences;
    // Started from the user's own message that no Drafts folder holds (taken back from the outbox,
    // recovered after a crash): its recipients and subject were typed, not filled in.
    bool m_onlyCopy = false;
    std::unique_ptr<QTextDocument> m_initialBody;
    QPointer<QTextDocument> m_editor;
    std::function<QTextCursor()> m_editorCursor;
    std::function<void()> m_close;
    std::function<bool()> m_confirmNoAttachment;
    std::optional<QString> m_replyToID;
};
