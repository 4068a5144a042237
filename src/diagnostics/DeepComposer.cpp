/*
 * Exercises ComposerModel against a live MailStore for replies, new drafts and sending accounts,
 * then passes the chosen message, the built reply and a forward composer on to the forwarding and
 * sending groups. composer() shows all inboxes in the primary category, picks a message, builds a
 * reply and checks it, then runs checkAccounts, composerForwarding and composerSending in that
 * order. checkAccounts moves the focus and clears it again before the later groups run. The whole
 * group is skipped when no inbox message exists.
 */
#include "DeepTest.h"

#include "ComposerModel.h"
#include "MailStore.h"

#include <QTextDocument>

#include <algorithm>

namespace {

const QString onlyRecipientAddress = u"new-draft@example.com"_qs;
const QString draftCc = u"draft-cc@example.com"_qs;
const QString draftBcc = u"draft-bcc@example.com"_qs;
const QString draftThread = u"<audit-thread@example.com>"_qs;
const QString preserved = u"Text preserved from draft."_qs;
// A server draft's UID in the home account, which a change of sender must not carry along.
constexpr quint32 savedDraftUID = 33;

// The inbox message the group works on: one with a downloaded attachment when there is one.
std::optional<MessageSummary> chosenMessage(const MailStore &store)
{
    // The first inbox message is kept as a fallback. A message flagged with attachments wins at
    // once, but only if its body is loaded and really lists attachments.
    std::optional<MessageSummary> inbox;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) != FolderRole::inbox)
            continue;
        const MessageBody *body = store.body(message.id);
        if (message.hasAttachments && body && !body->attachments.isEmpty())
            return message;
        if (!inbox)
            inbox = message;
    }
    return inbox;
}

// The address a reply to `message` must go to.
QString answeredAddress(const MessageSummary &message)
{
    // A Reply-To header takes precedence over From, and only its first address is used.
    // Lowercasing makes the comparison in checkReply ignore case.
    return (message.replyTo.isEmpty() ? message.from : message.replyTo.first()).email.toLower();
}

// The last line of the signature the reply chose, "∅" without one.
QString signatureLine(const MailStore &store, const ComposerModel &reply)
{
    // When the reply has no signature ID, the predicate is false for every entry, so the result is
    // "∅".
    const auto found = std::find_if(store.signatures().cbegin(), store.signatures().cend(), [&](const Signature &each) {
        return reply.signatureID() && each.id == *reply.signatureID();
    });
    // Only the last line is returned, and the body check looks for it with contains.
    return found == store.signatures().cend() ? u"∅"_qs : found->text.split(u'\n').last();
}

void checkReply(const MailStore &store, const MessageSummary &chosen, const ComposerModel &reply,
                const std::optional<OutgoingMessage> &out)
{
    // "Re: " is added only when the subject doesn't already start with "re:" in any case. For
    // example, "RE: Plans" stays as it is, while "Plans" becomes "Re: Plans".
    const QString subject = chosen.subject.toLower().startsWith(u"re:"_qs) ? chosen.subject : u"Re: "_qs + chosen.subject;
    DeepTest::check(u"Reply: subject gets “Re:”"_qs, reply.subject() == subject, [&] { return reply.subject(); });
    DeepTest::check(u"Reply: goes to the sender"_qs,
                    !reply.to().isEmpty() && reply.to().first().email.toLower() == answeredAddress(chosen));
    DeepTest::check(u"Reply: sent from the account the mail came to"_qs, reply.accountID() == chosen.accountID);
    DeepTest::check(u"Reply: quotes the message"_qs, reply.quoteHTML().contains(u"wrote:"_qs));
    DeepTest::check(u"Reply: the signature is in the body"_qs,
                    store.signatures().isEmpty()
                        || reply.initialBody().toPlainText().contains(signatureLine(store, reply)));
    // A message without a Message-ID passes. Otherwise the built reply must carry that ID as
    // In-Reply-To and as the last References entry.
    DeepTest::check(u"Reply: threads under the original (In-Reply-To, References)"_qs,
                    chosen.messageID.isEmpty()
                        || (out && out->inReplyTo == chosen.messageID && !out->references.isEmpty()
                            && out->references.last() == chosen.messageID));
    DeepTest::check(u"Reply: the quote goes out in the HTML and as “> ” lines in the text"_qs,
                    out && out->html.contains(u"blockquote"_qs) && out->text.contains(u"> "_qs));
}

// Sets Cc, Bcc, the thread headers and a server UID on a draft from the home account, so that
// reopening it shows which fields survive.
OutgoingMessage savedDraft(const Account &home, const ComposerModel &reply, double now)
{
    OutgoingMessage draft;
    draft.accountID = home.id;
    draft.from = home.address();
    draft.to = reply.to();
    draft.cc = {MailAddress{QString(), draftCc}};
    draft.bcc = {MailAddress{QString(), draftBcc}};
    draft.subject = u"Saved audit reply"_qs;
    draft.html = u"<p>"_qs + preserved + u"</p>"_qs;
    draft.text = preserved;
    draft.inReplyTo = draftThread;
    draft.references = {draftThread};
    draft.sendAt = now;
    draft.draftUID = savedDraftUID;
    return draft;
}

MessageBody serverDraftBody()
{
    MessageBody body;
    body.text = preserved;
    // The Bcc exists only as a raw header in the body, which is where draftForEditing has to
    // recover it from.
    body.headers = {HeaderField{u"Bcc"_qs, draftBcc}};
    return body;
}

// Checks 9 to 13: sending accounts, a reopened draft, a server draft's Bcc, a change of sender and a
// Save Draft that cannot save.
void checkAccounts(MailStore &store, const MessageSummary &chosen, const ComposerModel &reply)
{
    const Account *found = store.account(chosen.accountID);
    // The search yields another account only when the chosen one exists. Without both accounts the
    // group returns early.
    const auto other = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [&](const Account &account) { return found && account.id != found->id; });
    if (!found || other == store.accounts().cend())
        return;
    const Account home = *found;
    const Account elsewhere = *other;

    // Focusing the other account separates the two rules: a new message uses the focused account,
    // a reply uses the original's account. The focus is cleared afterwards so later checks see no
    // focused account.
    store.focusAccount(elsewhere.id);
    const Account *forNew = store.drafter().sendingAccount(std::nullopt);
    const Account *forReply = store.drafter().sendingAccount(chosen.id);
    DeepTest::check(u"New mail uses the focused account, while Reply uses the original account"_qs,
                    forNew && forNew->id == elsewhere.id && forReply && forReply->id == home.id);
    store.focusAccount(std::nullopt);

    const OutgoingMessage draft = savedDraft(home, reply, store.clock().now());
    const std::shared_ptr<ComposerModel> reopened
        = DeepTest::composerFor(store, DeepTest::composeRequest(ComposeRequest::Kind::draft), draft);
    const std::optional<OutgoingMessage> out = reopened->build(store.clock().now());
    DeepTest::check(u"Reopening a draft retains body, Cc, Bcc and original thread headers"_qs,
                    out && out->text.contains(preserved) && out->cc == draft.cc && out->bcc == draft.bcc
                        && out->inReplyTo == draftThread && out->references == QList<QString>{draftThread});

    const OutgoingMessage server = store.drafter().draftForEditing(chosen, serverDraftBody());
    DeepTest::check(u"Opening a server draft recovers Bcc from the full body headers"_qs,
                    server.bcc.size() == 1 && server.bcc.first().email == draftBcc);

    // The UID belongs to the home account, so after a move to another account the built message
    // must not keep draftUID.
    reopened->setFrom(elsewhere);
    const std::optional<OutgoingMessage> moved = reopened->build(store.clock().now());
    DeepTest::check(u"Changing the sender account cannot delete a draft with the same UID in that account"_qs,
                    !moved || !moved->draftUID);

    // Saving to an unknown account must report false through the callback. saved starts true, so a
    // callback that never fires also fails the check.
    reopened->setAccountID(u"no-such-account"_qs);
    bool saved = true;
    reopened->saveDraft([&saved](bool result) { saved = result; });
    DeepTest::check(u"Save Draft reports failure and keeps the composer open when the account is unavailable"_qs,
                    !saved && !reopened->closing() && reopened->notice().has_value());
}

} // namespace

// Only the kind and the message ID are set. Callers fill any other request fields themselves.
ComposeRequest DeepTest::composeRequest(ComposeRequest::Kind kind, const std::optional<QString> &messageID)
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = messageID;
    return request;
}

std::shared_ptr<ComposerModel> DeepTest::composerFor(MailStore &store, const ComposeRequest &request,
                                                     const std::optional<OutgoingMessage> &restoring)
{
    return std::make_shared<ComposerModel>(request, store, restoring);
}

void DeepTest::composer(MailStore &store)
{
    header(u"\nWriting"_qs);
    show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);
    const std::optional<MessageSummary> chosen = chosenMessage(store);
    if (!chosen)
        return;

    const std::shared_ptr<ComposerModel> reply = composerFor(store, composeRequest(ComposeRequest::Kind::reply, chosen->id));
    const std::optional<OutgoingMessage> out = reply->build(store.clock().now());
    checkReply(store, *chosen, *reply, out);

    ComposeRequest fresh = composeRequest(ComposeRequest::Kind::new_);
    fresh.to = onlyRecipientAddress;
    // A new composer holding only a To address must report content, so it isn't thrown away as
    // empty.
    check(u"A new draft containing only a recipient is still kept"_qs, composerFor(store, fresh)->hasContent());

    checkAccounts(store, *chosen, *reply);
    const std::shared_ptr<ComposerModel> forward = composerForwarding(store, *chosen);
    composerSending(store, *chosen, out, *forward);
}
