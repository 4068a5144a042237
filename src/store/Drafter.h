#pragma once

#include "ComposeRequest.h"
#include "InlineReplyRequest.h"

#include "Account.h"
#include "FolderRole.h"
#include "MailAddress.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "OutgoingMessage.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Starting to write: composers opened on new mail, replies, forwards and stored drafts once the message
// they start from is at hand, the inline reply card, and what a reply or a reopened draft begins with
// (the sending account, the recipients, the quote, the draft's own fields).
//
// Invariants:
// - a composer on a reply, a forward or a draft opens once its message's body is at hand: held, stored
//   here, or downloaded by the account's engine behind a "Loading the message…" toast; it opens whether
//   the download worked or not, and a message without an engine opens at once;
// - a body that failed to download is never quoted, nor taken for a draft's content;
// - a stored draft whose body cannot be had opens no composer and says so, except on a sample account;
// - reply recipients never hold the user's own addresses nor anyone twice (in any letter case), except a
//   reply to the user's own mail, which goes to the same people again;
// - replying to a draft reopens it instead;
// - a composer or a draft waiting for its download opens nothing once the drafter is gone.
class Drafter {
public:
    // What drafting reaches outside itself; the store implements it.
    struct Outlet {
        std::function<const MessageTable &()> messages;
        std::function<const QList<Account> &()> accounts;
        std::function<const Account *(const QString &accountID)> account;
        std::function<FolderRole(const MessageSummary &message)> role;
        // The UIDVALIDITY of the message's folder as last seen; 0 when never seen.
        std::function<quint32(const MessageSummary &message)> uidValidity;
        // An account's own address or one of its aliases, in any letter case.
        std::function<bool(const MailAddress &address)> isMine;
        // The account of the mailbox shown, when it is one account's folder or inbox.
        std::function<std::optional<QString>()> shownAccountID;
        std::function<const Account *()> focusedAccount;
        // The accounts of the chosen workspace, in its order; none without one.
        std::function<QList<QString>()> workspaceAccountIDs;
        // The body held in memory, a failed download's included; none when none is.
        std::function<const MessageBody *(const QString &id)> heldBody;
        // The body kept on disk.
        std::function<std::optional<MessageBody>(const QString &id)> storedBody;
        // Holds a body read from disk in memory.
        std::function<void(const QString &id, const MessageBody &body)> holdBody;
        // Whether the message's account has an engine that can download its body.
        std::function<bool(const QString &accountID)> canDownload;
        // The body from memory, disk or the account's engine; none when it could not be had.
        std::function<QCoro::Task<std::optional<MessageBody>>(const QString &id)> ensureBody;
        std::function<double()> now;
        // Opens a composer window; `restoring` is the message it takes over.
        std::function<void(const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring)>
            openComposer;
        std::function<void(const QString &message, const QString &icon, double seconds)> toast;
    };

    struct ReplyRecipients {
        QList<MailAddress> to;
        QList<MailAddress> cc;
    };

    explicit Drafter(Outlet outlet);
    Drafter(const Drafter &) = delete;
    Drafter &operator=(const Drafter &) = delete;

    // Opens a composer for the request, once the body of the message answered, forwarded or reopened
    // is at hand.
    void compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID, const QString &to = {},
                 const QString &subject = {}, const QString &body = {}, const QList<QUrl> &attachments = {},
                 const std::optional<QString> &aiPrompt = std::nullopt);
    // The same for a request built by the caller: an HTML body, a template.
    void compose(ComposeRequest request);
    // Replying to a message from the reader: a draft reopens and, where no reader shows, a composer
    // window opens; otherwise gives the inline card to show, which keeps the text typed into `current`.
    std::optional<InlineReplyRequest> reply(const MessageSummary &message, bool all, bool readerShows,
                                            const std::optional<InlineReplyRequest> &current);
    // Opens a composer on a stored draft, once its body is at hand (downloaded first when needed); a draft
    // whose body cannot be had opens nothing and says so, except on a sample account.
    void editDraft(const QString &id);
    // The outgoing message a reopened draft starts from; its `draftUID` makes the next save replace it.
    OutgoingMessage draftForEditing(const MessageSummary &summary, const std::optional<MessageBody> &body) const;
    // Flagged as a draft, or kept in a Drafts folder.
    bool isDraft(const MessageSummary &message) const;

    // The account a new message or a reply to `messageID` goes out from: the message's, the shown
    // mailbox's, the focused one's, the workspace's first, the first real one, else the first; none only
    // without accounts.
    const Account *sendingAccount(const std::optional<QString> &messageID) const;
    ReplyRecipients replyRecipients(const MessageSummary &message, bool all) const;
    // The attribution line and the quoted message, to follow the new text of a reply.
    QString quoteHTML(const MessageSummary &message) const;

    // The content of an HTML document's body, scripts removed.
    static QString stripDocument(const QString &html);
    // A date with the medium date and short time styles of the user's locale, "Today" and "Tomorrow"
    // in place of the date when `relativeDays`.
    static QString localDate(double date, bool relativeDays);

private:
    using Self = std::weak_ptr<Drafter *const>;

    static QCoro::Task<void> composeWhenLoaded(Self self, ComposeRequest request);
    static QCoro::Task<void> editDraftWhenLoaded(Self self, QString id);
    void openDraft(const MessageSummary &summary, const std::optional<MessageBody> &body);

    Outlet m_outlet;
    // Lets a download that ends after the drafter is gone find it gone.
    std::shared_ptr<Drafter *const> m_self = std::make_shared<Drafter *const>(this);
};
