/*
 * Checks the composer and outgoing paths against the target message. ComposerModel instances are
 * built for a reply, a forward and a new message, and their recipients, subjects and accounts are
 * read back. The reply's sending address is then used for a Send Later message, which is queued
 * and cancelled. Returns false only when the target can no longer be found in the store.
 */
#include "FeatureTest.h"

#include "ComposerModel.h"
#include "Graphemes.h"
#include "MailStore.h"
#include "Uuid.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString writingAddress = u"writing@example.com"_qs;
// Send Later puts the test message this far ahead (seconds), well past any undo delay.
constexpr double sendLaterDelay = 86400;
constexpr int suggestionLimit = 6;

// Builds a model from a request the way the composer window does, with the constructor's last
// argument left empty.
std::shared_ptr<ComposerModel> writingModel(MailStore &store, ComposeRequest::Kind kind, const std::optional<QString> &messageID,
                                    const QString &to = {}, const QString &subject = {})
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = messageID;
    request.to = to;
    request.subject = subject;
    return std::make_shared<ComposerModel>(request, store, std::nullopt);
}

// Comma-joined addresses, used only for check detail text.
QString joinedEmails(const QList<MailAddress> &addresses)
{
    QStringList list;
    for (const MailAddress &address : addresses)
        list.append(address.email);
    return list.join(u',');
}

// Gives the reply's sending address.
MailAddress checkReplyAndForward(MailStore &store, const MessageSummary &message)
{
    const std::shared_ptr<ComposerModel> reply = writingModel(store, ComposeRequest::Kind::reply, message.id);
    // The reply must go to the first Reply-To address when there is one, and otherwise to the
    // sender; both are compared in lower case.
    const QString answered = (message.replyTo.isEmpty() ? message.from : message.replyTo.first()).email.toLower();
    FeatureTest::check(u"Reply is addressed to the sender"_qs,
                       std::any_of(reply->to().cbegin(), reply->to().cend(),
                                   [&](const MailAddress &address) { return address.email.toLower() == answered; }),
                       [&] { return joinedEmails(reply->to()); });
    FeatureTest::check(u"Reply subject starts with Re:"_qs, reply->subject().toLower().startsWith(u"re:"_qs),
                       [&] { return reply->subject(); });
    FeatureTest::check(u"Reply goes from the account it came to"_qs, reply->accountID() == message.accountID,
                       [&] { return reply->accountID(); });

    const std::shared_ptr<ComposerModel> forward = writingModel(store, ComposeRequest::Kind::forward, message.id);
    // The "fw" prefix accepts both "Fw:" and "Fwd:".
    FeatureTest::check(u"Forward has no recipient and Fwd: subject"_qs,
                       forward->to().isEmpty() && forward->subject().toLower().startsWith(u"fw"_qs),
                       [&] { return forward->subject(); });

    const std::shared_ptr<ComposerModel> fresh
        = writingModel(store, ComposeRequest::Kind::new_, std::nullopt, writingAddress, u"Hello"_qs);
    FeatureTest::check(u"New message keeps the address and subject"_qs,
                       !fresh->to().isEmpty() && fresh->to().first().email == writingAddress
                           && fresh->subject() == u"Hello"_qs);
    // Returned so that the Send Later message goes out from the same address as the reply.
    return reply->fromAddress();
}

bool isScheduledNow(const MailStore &store, const QString &id)
{
    // Reads the scheduled list again on each call, so the check after cancelling sees the removal.
    const QList<OutgoingMessage> listed = store.mailboxTitles().scheduledMessages();
    return std::any_of(listed.cbegin(), listed.cend(), [&](const OutgoingMessage &each) { return each.id == id; });
}

void checkSendLater(MailStore &store, const MessageSummary &message, const MailAddress &from)
{
    OutgoingMessage later;
    later.id = Uuid::make();
    later.accountID = message.accountID;
    later.from = from;
    later.to = {MailAddress{u"Ada"_qs, writingAddress}};
    later.subject = u"Feature test"_qs;
    later.html = u"<p>Hi</p>"_qs;
    later.text = u"Hi"_qs;
    // sendAt is a clock time in seconds, so 86400 puts it one day ahead.
    later.sendAt = store.clock().now() + sendLaterDelay;
    store.enqueue(later, true);
    FeatureTest::check(u"Send Later puts it in Scheduled"_qs, isScheduledNow(store, later.id));
    store.outbox().cancel(later.id, false);
    FeatureTest::check(u"Cancelling a scheduled message removes it"_qs, !isScheduledNow(store, later.id));
}

} // namespace

// Composer models set up the way the composer window sets them up, about the target message; nothing
// opens and nothing is sent.
bool FeatureTest::writing(MailStore &store, const MessageSummary &target)
{
    header(u"Writing"_qs);
    const auto found = store.messages().constFind(current(store, target));
    if (found == store.messages().cend()) {
        check(u"The message is still there"_qs, false);
        return false;
    }
    const MessageSummary message = *found;

    const MailAddress from = checkReplyAndForward(store, message);
    check(u"Quoted text carries the original"_qs, !store.drafter().quoteHTML(message).isEmpty());
    const QList<MailStore::Contact> contacts = store.contacts();
    // Suggestions are requested with the first two graphemes of the first contact's address, so
    // that contact should match; with no contacts, the check fails.
    const bool suggested = !contacts.isEmpty()
        && !ContactBook::suggestions(contacts, Graphemes::prefix(contacts.first().address.email, 2), suggestionLimit)
                .isEmpty();
    check(u"Address suggestions come from people you write with"_qs, suggested);
    checkSendLater(store, message, from);
    return true;
}
