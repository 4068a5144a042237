/*
 * Implements four AI check groups. Each puts natural-language questions to AIService::assistant
 * and judges the answers by simple conditions on found ids, reasons and reply text. The groups
 * cover filtered search and its follow-ups, important mail with the provider switched off, factual
 * answers that must contain expected words and no year, and retrieval limits. The limits are an
 * unmatched search, the unread count, an excerpt deep in a long body and a thread summary.
 * Requests sit in try blocks, so an exception becomes one failed check, and timed checks use the
 * steady clock.
 */
#include "AITest.h"

#include "AIService.h"
#include "Graphemes.h"
#include "MailRetriever.h"
#include "MailStore.h"
#include "Timestamp.h"

#include <QDateTime>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// One week in seconds (604800), subtracted from Timestamp::now() and compared with message dates.
constexpr double week = 7 * 86'400;
const QString barSeparator = u" | "_qs;
// What the summary and excerpt checks show of a long text.
constexpr qsizetype summaryDetailCharacters = 200;
constexpr qsizetype excerptTailCharacters = 100;
// The most messages the summary route keeps for a hosted or local model.
constexpr qsizetype threadMessages = 12;
constexpr qsizetype excerptBudget = 600;
// 160 copies of the 24-character sentence put the code about 3840 characters deep, far past the
// 600-character excerpt budget.
constexpr int backgroundRepeats = 160;

QCoro::Task<AIService::AssistantAnswer> ask(MailStore &store, QString request, std::optional<QString> accountID = {},
                                            std::optional<QString> previousQuestion = {},
                                            QStringList previousSources = {},
                                            std::optional<MessageSummary> openMessage = {})
{
    co_return co_await AIService::assistant(request, store, accountID, previousQuestion, previousSources, openMessage);
}

// The found messages still in the store, in the answer's order.
QList<MessageSummary> found(const AIService::AssistantAnswer &answer, const MailStore &store)
{
    // Ids whose message is no longer in the store are skipped, so the list may be shorter than
    // foundIDs.
    QList<MessageSummary> messages;
    for (const QString &id : answer.foundIDs) {
        const auto message = store.messages().constFind(id);
        if (message != store.messages().cend())
            messages << *message;
    }
    return messages;
}

QString subjects(const QList<MessageSummary> &messages, const QString &separator)
{
    QStringList list;
    for (const MessageSummary &message : messages)
        list << message.subject;
    return list.join(separator);
}

template <typename Test>
bool every(const QList<MessageSummary> &messages, Test test)
{
    return std::all_of(messages.cbegin(), messages.cend(), test);
}

// Counts grapheme clusters, not UTF-16 units, so the cut never splits a combined character.
// Example: a 250-character text with count 100 is cut at boundary 150.
QString lastCharacters(const QString &text, qsizetype count)
{
    const QList<qsizetype> boundaries = Graphemes::boundaries(text);
    // The boundaries run from 0 to the text's end, one more than its characters.
    const qsizetype characters = std::max<qsizetype>(0, boundaries.size() - 1);
    if (characters <= count)
        return text;
    return text.mid(boundaries[characters - count]);
}

bool isInbox(const MailStore &store, const MessageSummary &message)
{
    return store.role(message) == FolderRole::inbox;
}

} // namespace

namespace AITest {

QCoro::Task<> assistantSearch(MailStore &store, MessageSummary sample)
{
    // The clock starts before the request, so the time shown covers the whole answer.
    const Clock::time_point start = Clock::now();
    try {
        const AIService::AssistantAnswer answer = co_await ask(store, u"find the invoices"_qs);
        check(timed(u"Assistant finds mail ("_qs, Clock::now() - start), !answer.foundIDs.isEmpty(),
              answer.reply + u"\nFound: "_qs + subjects(found(answer, store), u"; "_qs));
    } catch (...) {
        check(u"Assistant"_qs, false, currentError());
    }

    try {
        const AIService::AssistantAnswer recent
            = co_await ask(store, u"Find emails with attachments from the past 7 days"_qs);
        const QList<MessageSummary> recentFound = found(recent, store);
        const double weekAgo = Timestamp::now() - week;
        // Passes only when the sample is among the results and every result has attachments and a
        // date within the last week. An empty result fails because the sample must be present.
        check(u"Natural-language search filters attachments and dates"_qs,
              std::any_of(recentFound.cbegin(), recentFound.cend(),
                          [&](const MessageSummary &message) { return message.id == sample.id; })
                  && every(recentFound, [&](const MessageSummary &message) {
                         return message.hasAttachments && message.date >= weekAgo;
                     }),
              subjects(recentFound, barSeparator));

        // The follow-up carries the earlier search query and found ids. It passes only if
        // something is found and every hit is unread and was already in the earlier results.
        const AIService::AssistantAnswer unread
            = co_await ask(store, u"only unread"_qs, std::nullopt, recent.searchQuery, recent.foundIDs);
        const QList<MessageSummary> unreadFound = found(unread, store);
        check(u"Search follow-up keeps attachment and date filters"_qs,
              !unreadFound.isEmpty() && every(unreadFound, [&](const MessageSummary &message) {
                  return !message.seen && recent.foundIDs.contains(message.id);
              }),
              subjects(unreadFound, barSeparator));

        const AIService::AssistantAnswer negated = co_await ask(store, u"Find emails with attachments -from:tobin"_qs);
        // Passes when something is found but the sample message is not among the results.
        check(u"AI search preserves negated sender filters"_qs,
              !negated.foundIDs.isEmpty() && !negated.foundIDs.contains(sample.id), negated.reply);

        const AIService::AssistantAnswer named
            = co_await ask(store, u"Find emails from Tobin Marsh with attachments"_qs, sample.accountID);
        // The sample must be among the hits, and every hit must have exactly the sample's sender
        // address and attachments.
        check(u"Natural-language sender is matched against the From address"_qs,
              named.foundIDs.contains(sample.id) && every(found(named, store), [&](const MessageSummary &message) {
                  return message.from.email == sample.from.email && message.hasAttachments;
              }),
              named.reply);
    } catch (...) {
        check(u"Advanced AI search"_qs, false, currentError());
    }
}

QCoro::Task<> importantMail(MailStore &store, MessageSummary sample)
{
    // The provider is restored after the try, outside it, so later groups run with the earlier
    // choice even when a check throws.
    const AIProvider saved = store.settings().aiProvider;
    // With the AI off any request that reached a model would fail: a pass comes from local signals.
    store.changeSettings([](AppSettings &settings) { settings.aiProvider = AIProvider::off; });
    try {
        const AIService::AssistantAnswer important = co_await ask(store, u"koi important email hai?"_qs, sample.accountID);
        const auto reason = important.foundReasons.constFind(sample.id);
        // The sample must be the first hit, its reason must be exactly "Needs a reply", and every
        // hit must be in the sample's account.
        check(u"Important email question uses inbox signals without a model"_qs,
              !important.foundIDs.isEmpty() && important.foundIDs.first() == sample.id
                  && reason != important.foundReasons.cend() && *reason == u"Needs a reply"
                  && every(found(important, store),
                           [&](const MessageSummary &message) { return message.accountID == sample.accountID; }),
              important.reply + u' ' + (reason != important.foundReasons.cend() ? *reason : u"No reason"_qs));

        // An account id that matches nothing leaves the scope empty; the reply must say "no
        // emails".
        const AIService::AssistantAnswer nowhere = co_await ask(store, u"Any important emails?"_qs, u"no-such-account"_qs);
        check(u"Priority check reports an empty inbox scope"_qs,
              nowhere.foundIDs.isEmpty() && nowhere.reply.contains(u"no emails"), nowhere.reply);

        // priorityRequest is called directly, without the assistant: naming a sender must keep the
        // question out of the priority route.
        check(u"A specific important-mail question stays in normal search"_qs,
              !MailRetriever::priorityRequest(u"Any important email from Tobin?"), u"Sender remains part of the query."_qs);
    } catch (...) {
        check(u"Important email check"_qs, false, currentError());
    }
    store.changeSettings([saved](AppSettings &settings) { settings.aiProvider = saved; });
}

QCoro::Task<> assistantAnswers(MailStore &store, MessageSummary sample)
{
    // Deadlines in the sample mail are weekdays; a year in an answer came from a time stamp.
    const QString year = QString::number(QDateTime::fromSecsSinceEpoch(qint64(sample.date)).date().year());
    struct Row {
        QString question;
        QStringList expected;
    };
    const QList<Row> rows{
        {u"What gate does my Lisbon flight leave from?"_qs, {u"b12"_qs}},
        {u"Vudadevad bank ne kitna charge kiya?"_qs, {u"27.4"_qs}},
        {u"Who sent me the Q4 roadmap draft and by when do they want comments?"_qs, {u"tobin"_qs, u"friday"_qs}},
    };
    for (const Row &row : rows) {
        const QString head = u"Answers “"_qs + row.question + u'”';
        const Clock::time_point start = Clock::now();
        try {
            const AIService::AssistantAnswer answer = co_await ask(store, row.question);
            const QString lowered = answer.reply.toLower();
            // The lowercased reply must contain every expected word. It must not contain the
            // sample's year, which is taken from the local date of its time stamp.
            check(timed(head + u" ("_qs, Clock::now() - start),
                  std::all_of(row.expected.cbegin(), row.expected.cend(),
                              [&](const QString &word) { return lowered.contains(word); })
                      && !lowered.contains(year),
                  answer.reply);
        } catch (...) {
            check(head, false, currentError());
        }
    }

    const Clock::time_point start = Clock::now();
    try {
        // The first row's question is passed as the previous question; the reply must mention
        // "14a", compared case-insensitively.
        const AIService::AssistantAnswer answer
            = co_await ask(store, u"aur seat number?"_qs, std::nullopt, rows.first().question);
        check(timed(u"Follow-up uses the chat so far ("_qs, Clock::now() - start),
              answer.reply.toLower().contains(u"14a"), answer.reply);
    } catch (...) {
        check(u"Follow-up"_qs, false, currentError());
    }

    const QString openTitle = u"Open email is used as evidence"_qs;
    try {
        // The sample is passed as the open message and must come back as the first found id.
        const AIService::AssistantAnswer answer = co_await ask(store, u"When are comments due in this email?"_qs,
                                                               sample.accountID, std::nullopt, {}, sample);
        check(openTitle,
              !answer.foundIDs.isEmpty() && answer.foundIDs.first() == sample.id
                  && answer.reply.toLower().contains(u"friday") && !answer.reply.contains(year),
              answer.reply);
    } catch (...) {
        check(openTitle, false, currentError());
    }
}

QCoro::Task<> retrievalLimits(MailStore &store, MessageSummary sample)
{
    const QString unmatchedTitle = u"An unmatched search returns no unrelated email"_qs;
    try {
        const AIService::AssistantAnswer answer = co_await ask(store, u"Find email about zxqexamplemissingthread"_qs);
        check(unmatchedTitle, answer.foundIDs.isEmpty(), answer.reply);
    } catch (...) {
        // Here and in the count check, a failure shows a fixed text rather than the error
        // sentence.
        check(unmatchedTitle, false, u"Search failed"_qs);
    }

    // The expected number is counted from the store itself: unread inbox messages of the sample's
    // account only.
    qsizetype unread = 0;
    for (const MessageSummary &message : store.messages()) {
        if (message.accountID == sample.accountID && isInbox(store, message) && !message.seen)
            ++unread;
    }
    const QString countTitle = u"Unread count respects the selected account"_qs;
    try {
        const AIService::AssistantAnswer answer
            = co_await ask(store, u"How many unread emails do I have?"_qs, sample.accountID);
        // The reply must begin with that number and a space, such as "3 " for three unread
        // messages.
        check(countTitle, answer.reply.startsWith(QString::number(unread) + u' '), answer.reply);
    } catch (...) {
        check(countTitle, false, u"Count failed"_qs);
    }

    MessageBody longBody;
    longBody.text = u"Background information. "_qs.repeated(backgroundRepeats) + u"Confirmation code is WD458."_qs;
    // Excerpt is called directly with the question, so the check is whether the code near the end
    // survives the 600-character budget.
    const QString excerpt = MailRetriever::excerpt(sample, longBody, u"What is the confirmation code?", excerptBudget);
    check(u"Evidence keeps details deep in the message"_qs, excerpt.contains(u"WD458"),
          lastCharacters(excerpt, excerptTailCharacters));

    QList<MessageSummary> thread;
    // Collects inbox messages in store order. The size test runs before adding, so the thread
    // stops at exactly twelve, or fewer when the inbox is smaller.
    for (const MessageSummary &message : store.messages()) {
        if (thread.size() == threadMessages)
            break;
        if (isInbox(store, message))
            thread << message;
    }
    const Clock::time_point start = Clock::now();
    try {
        // Any non-empty summary passes; the detail shows its first 200 characters.
        const QString summary = co_await AIService::summarize(thread, store);
        check(timed(u"Long thread still fits ("_qs, Clock::now() - start), !summary.isEmpty(),
              Graphemes::prefix(summary, summaryDetailCharacters));
    } catch (...) {
        check(u"Long thread still fits"_qs, false, currentError());
    }
}

} // namespace AITest
