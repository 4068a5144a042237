/*
 * Runs the last composer checks: a forward has no In-Reply-To, a failed download isn't quoted,
 * recipients are validated, templates fill a new message, New Message uses the shown account, and
 * a sent reply can be reopened. Each check that changes the store restores it afterwards: the
 * body, the template list and the shown selection.
 */
#include "DeepTest.h"

#include "ComposerModel.h"
#include "MailStore.h"

#include <QTextDocument>

namespace {

const QString brokenAddress = u"a@@example.com"_qs;
const QString properAddress = u"a@example.com"_qs;
const QString templateRecipient = u"numbers@example.com"_qs;

// A quote of the message while its body is the stand-in for a failed download.
QString quoteOfFailedDownload(MailStore &store, const MessageSummary &chosen)
{
    // The current body is kept so it can be put back, or removed again if there was none.
    const MessageBody *held = store.body(chosen.id);
    const std::optional<MessageBody> kept = held ? std::optional(*held) : std::nullopt;
    MessageBody failed;
    failed.text = u"This message couldn't be loaded.\n\nThe connection was lost."_qs;
    // The body is marked as failed. The quote built from it must not contain the error text.
    failed.loadError = true;
    store.setBody(chosen.id, failed);
    const QString quote = store.drafter().quoteHTML(chosen);
    if (kept)
        store.setBody(chosen.id, *kept);
    else
        store.messageBodies().remove(chosen.id);
    return quote;
}

void checkValidation(MailStore &store)
{
    const std::shared_ptr<ComposerModel> fresh
        = DeepTest::composerFor(store, DeepTest::composeRequest(ComposeRequest::Kind::new_));
    // validate returns a refusal message, so having a value means the send is refused.
    DeepTest::check(u"Sending to nobody is refused"_qs, fresh->validate().has_value());
    fresh->setTo({MailAddress{QString(), brokenAddress}});
    const std::optional<QString> refusal = fresh->validate();
    // The refusal must also name the address that broke it.
    DeepTest::check(u"Sending to a broken address is refused"_qs, refusal && refusal->contains(brokenAddress),
                    [&] { return fresh->validate().value_or(u"allowed"_qs); });
    fresh->setTo({MailAddress{QString(), properAddress}});
    DeepTest::check(u"A proper address is accepted"_qs, !fresh->validate(),
                    [&] { return fresh->validate().value_or(QString()); });
}

void checkTemplate(MailStore &store)
{
    Template test;
    test.name = u"T"_qs;
    test.subject = u"Quarterly numbers"_qs;
    test.body = u"Here they are."_qs;
    test.to = templateRecipient;
    QList<Template> templates = store.templates();
    templates.append(test);
    // The test template is added to the existing list and later removed by ID, so other templates
    // stay untouched.
    store.userCollections().setTemplates(templates);
    ComposeRequest fromTemplate = DeepTest::composeRequest(ComposeRequest::Kind::template_);
    fromTemplate.templateID = test.id;
    const std::shared_ptr<ComposerModel> filled = DeepTest::composerFor(store, fromTemplate);
    DeepTest::check(u"A template fills in subject, recipient and text"_qs,
                    filled->subject() == u"Quarterly numbers"_qs && !filled->to().isEmpty()
                        && filled->to().first().email == templateRecipient
                        && filled->initialBody().toPlainText().contains(u"Here they are."_qs));
    templates.removeIf([&](const Template &each) { return each.id == test.id; });
    store.userCollections().setTemplates(templates);
}

} // namespace

void DeepTest::composerSending(MailStore &store, const MessageSummary &chosen, const std::optional<OutgoingMessage> &reply,
                               const ComposerModel &forward)
{
    const std::optional<OutgoingMessage> forwarded = forward.build(store.clock().now());
    check(u"Forward isn't a reply (no In-Reply-To)"_qs, !forwarded || !forwarded->inReplyTo);
    check(u"A message that didn't download isn't quoted as its error"_qs,
          !quoteOfFailedDownload(store, chosen).contains(u"couldn't be loaded"_qs));

    checkValidation(store);
    checkTemplate(store);

    const QList<Account> sidebar = store.sidebarAccounts();
    if (!sidebar.isEmpty()) {
        // The last sidebar account's inbox is shown for the check, and all inboxes are shown again
        // afterwards.
        const QString inbox = sidebar.last().id;
        show(store, MailboxSelection::accountInbox(inbox));
        const std::shared_ptr<ComposerModel> fresh = composerFor(store, composeRequest(ComposeRequest::Kind::new_));
        check(u"New Message in an account's inbox is from that account"_qs, fresh->accountID() == inbox);
        show(store, MailboxSelection::allInboxes());
    }

    // Without a built reply there is nothing to reopen.
    if (!reply)
        return;
    ComposeRequest reopening = composeRequest(ComposeRequest::Kind::draft);
    reopening.messageID = reply->replyToMessageID;
    reopening.subject = reply->subject;
    reopening.body = reply->html;
    // The built reply is passed as the message to restore, while its thread ID, subject and HTML
    // also fill the request.
    const std::shared_ptr<ComposerModel> reopened = composerFor(store, reopening, reply);
    check(u"Undo Send reopens it with its recipients and subject"_qs,
          reopened->to() == reply->to && reopened->subject() == reply->subject);
}
