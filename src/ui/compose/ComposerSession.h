#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "MailAddress.h"

#include <functional>
#include <memory>
#include <optional>

class ComposerModel;
class ComposerRegistry;

// One open composer as its window sees it: the title it opened with, and the user's ways of closing
// it. A close the registry answers with a question raises the keep-as-draft sheet; the sheet's
// answer goes back to the registry, which closes the window when the composer leaves it. Holds the
// model by id, so an answer that arrives after the composer left finds nothing to act on.
class ComposerSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with its composer window")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool askingKeepDraft READ askingKeepDraft NOTIFY askingKeepDraftChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY composerChanged)
    Q_PROPERTY(bool showCcBcc READ showCcBcc WRITE setShowCcBcc NOTIFY composerChanged)
    Q_PROPERTY(bool savingDraft READ savingDraft NOTIFY composerChanged)
    // A new message without recipients starts in the To field; any other composer in the body.
    Q_PROPERTY(bool startsInTo READ startsInTo CONSTANT)
    // The recipient row whose suggestion list is open ("to", "cc" or "bcc"); empty for none.
    Q_PROPERTY(QString listOpen READ listOpen NOTIFY listOpenChanged)
    // "Send without an attachment?" is showing.
    Q_PROPERTY(bool askingNoAttachment READ askingNoAttachment NOTIFY askingNoAttachmentChanged)
    Q_PROPERTY(bool isReply READ isReply CONSTANT)
    // The composer's one notice line; empty for none.
    Q_PROPERTY(QString notice READ notice NOTIFY composerChanged)

public:
    // The sheet's buttons, in their order.
    enum Answer { SaveDraft, Discard, Cancel };
    Q_ENUM(Answer)

    ComposerSession(ComposerRegistry &registry, const QString &id, QObject *parent = nullptr);
    ~ComposerSession() override;

    const QString &id() const { return m_id; }
    // The model while the composer is registered; null after it left.
    std::shared_ptr<ComposerModel> model() const;

    QString title() const { return m_title; }
    bool askingKeepDraft() const { return m_asking; }
    QString subject() const;
    void setSubject(const QString &subject);
    bool showCcBcc() const;
    void setShowCcBcc(bool show);
    bool savingDraft() const;
    bool startsInTo() const { return m_startsInTo; }

    // The addresses of a recipient row, "to", "cc" or "bcc".
    QList<MailAddress> recipients(const QString &row) const;
    void setRecipients(const QString &row, QList<MailAddress> addresses);

    bool isReply() const;
    QString notice() const;
    // A click on the notice line clears it.
    Q_INVOKABLE void clearNotice();

    // Sends now (or at `at`); a body that mentions an attachment while none is attached asks first.
    void send(std::optional<double> at, std::optional<bool> archive);
    Q_INVOKABLE void sendNow() { send(std::nullopt, std::nullopt); }
    bool askingNoAttachment() const { return m_pendingSend.has_value(); }
    // The answers of "Send without an attachment?".
    Q_INVOKABLE void sendAnyway();
    Q_INVOKABLE void keepEditing();

    const QString &listOpen() const { return m_listOpen; }
    // A row's field reports its list showing or not: one open list at a time, and a row closing its
    // list leaves another row's open list alone.
    void setListShowing(const QString &row, bool showing);

    // Ctrl+, as in the main window.
    Q_INVOKABLE void openSettings();
    // Ctrl+Q, as in the main window.
    Q_INVOKABLE void quit() { emit quitWanted(); }

    // The close button, Ctrl+W and the window manager's close.
    Q_INVOKABLE void requestClose();
    // The answer of the keep-as-draft sheet.
    Q_INVOKABLE void answer(ComposerSession::Answer answer);

    // Asked before the application quits: `go` learns whether quitting may go on, once the user
    // answered the sheet (and a chosen draft was saved) or at once when there is nothing to keep.
    void askBeforeQuit(std::function<void(bool)> go);
    // The window should come forward, un-minimised and active: its question waits for the user.
    void bringForward() { emit forwardWanted(); }

signals:
    void askingKeepDraftChanged();
    // Any member of the composer changed.
    void composerChanged();
    void listOpenChanged();
    void askingNoAttachmentChanged();
    void forwardWanted();
    void quitWanted();

private:
    void setAsking(bool asking);
    void settleQuit(bool go);

    QPointer<ComposerRegistry> m_registry;
    const QString m_id;
    const QString m_title;
    const bool m_startsInTo;
    QString m_listOpen;
    struct PendingSend {
        std::optional<double> at;
        std::optional<bool> archive;
    };
    // The send waiting for "Send Anyway".
    std::optional<PendingSend> m_pendingSend;
    bool m_asking = false;
    // The quit waiting for the sheet's answer.
    std::function<void(bool)> m_quit;
};
