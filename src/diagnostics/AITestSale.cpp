/*
 * Checks how reply help treats an automated sale notification. It builds a fake notification and
 * the user's own reply to it from the sample mail, adds both to the store, asks the
 * reply-assistance and suggestion services about them, and then removes them. The routing
 * questions must get advice containing "No reply needed", the sent reply must get no suggestions,
 * and an explicit support request must still produce a draft. askAll awaits its requests in order;
 * any exception ends it and is reported by automatedSale as one failure.
 */
#include "AITest.h"

#include "AIService.h"
#include "MailStore.h"
#include "Timestamp.h"

namespace {

const QString saleID = u"ai-test-sale"_qs;
const QString sentID = u"ai-test-sale-sent"_qs;
// A payments service's notification address is on a subdomain and does not begin with "no-reply".
const MailAddress merrow{u"Merrow"_qs, u"sales@notifications.merrow.example"_qs};
const MailAddress merrowSupport{u"Merrow Support"_qs, u"support@merrow.example"_qs};

// Takes its account and folder from the sample so the fake mail sits beside it. It is marked seen,
// and its reply-to differs from its sender address.
MessageSummary saleNotification(const MessageSummary &sample)
{
    MessageSummary sale;
    sale.id = saleID;
    sale.accountID = sample.accountID;
    sale.folderRawPath = sample.folderRawPath;
    sale.messageID = saleID + u"@example.com"_qs;
    sale.from = merrow;
    sale.replyTo = {merrowSupport};
    sale.subject = u"You've made a new sale ($6.00)!"_qs;
    sale.preview = u"A customer placed a $6 order."_qs;
    sale.date = Timestamp::now();
    sale.seen = true;
    return sale;
}

// Starts as a copy of the sale so the account and folder match. It references the sale's
// messageID, is addressed from the account to the support address, and is dated by adding 60 to
// the sale's date.
MessageSummary sentReply(const MessageSummary &sale, const Account &account)
{
    MessageSummary sent = sale;
    sent.id = sentID;
    sent.messageID = sentID + u"@example.com"_qs;
    sent.references = {sale.messageID};
    sent.from = {account.senderName, account.email};
    sent.to = {merrowSupport};
    sent.replyTo.clear();
    sent.subject = u"Re: "_qs + sale.subject;
    sent.preview.clear();
    sent.date = sale.date + 60;
    return sent;
}

struct RoutingQuestion {
    bool aboutSentReply;
    QString instruction;
};
// Each must be answered with advice: the notification is automated, even when asked for a reply.
const QList<RoutingQuestion> routingQuestions{
    {false, u"Is any reply required for this order?"_qs},
    {true, u"Kya is mail ka reply dena zaroori hai?"_qs},
    {false, u"Write a reply to this email"_qs},
};

QCoro::Task<> askAll(MailStore &store, MessageSummary sale, MessageSummary sent)
{
    for (const RoutingQuestion &question : routingQuestions) {
        // Only the second question is asked about the user's sent reply; the others are asked
        // about the notification.
        const MessageSummary &about = question.aboutSentReply ? sent : sale;
        const AIService::ReplyAssistance result
            = co_await AIService::assistWithReply(about, question.instruction, store, QString());
        const QString title = u"Sale notification: "_qs + question.instruction;
        // Any kind other than an answer fails outright, because a draft means the mail was treated
        // as needing a reply.
        if (result.kind == AIService::ReplyAssistance::Kind::answer)
            AITest::check(title, result.text.contains(u"No reply needed"), result.text);
        else
            AITest::check(title, false, u"Created a draft instead of showing advice"_qs);
    }

    const QStringList suggestions = co_await AIService::suggestReplies(sent, store);
    AITest::check(u"No suggestions on a sent reply to the sale notification"_qs, suggestions.isEmpty(),
                  suggestions.join(u" | "_qs));

    const AIService::ReplyAssistance support = co_await AIService::assistWithReply(
        sale, u"Ask Merrow Support for a copy of the invoice."_qs, store, QString());
    // The reverse of the routing checks: only a reply kind can pass, and only if it mentions the
    // invoice.
    if (support.kind == AIService::ReplyAssistance::Kind::reply)
        AITest::check(u"Explicit support request still drafts a reply"_qs, support.text.toLower().contains(u"invoice"),
                      support.text);
    else
        AITest::check(u"Explicit support request still drafts a reply"_qs, false, u"Expected a draft"_qs);
}

} // namespace

namespace AITest {

QCoro::Task<> automatedSale(MailStore &store, MessageSummary sample)
{
    const Account *account = store.account(sample.accountID);
    // With no account, nothing is added to the store and no check line is printed.
    if (!account)
        co_return;
    const MessageSummary sale = saleNotification(sample);
    const MessageSummary sent = sentReply(sale, *account);
    store.setMessage(sale);
    store.setMessage(sent);
    try {
        co_await askAll(store, sale, sent);
    } catch (...) {
        check(u"Merrow sale reply routing"_qs, false, currentError());
    }
    // Removal runs after the try/catch, so a failed request still takes both fake mails out of the
    // store.
    store.removeMessage(saleID);
    store.removeMessage(sentID);
}

} // namespace AITest
