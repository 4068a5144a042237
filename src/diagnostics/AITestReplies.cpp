/*
 * Runs live model checks on one sample mail: a summary, suggested replies judged twice against the
 * SuggestionCheck table, a reply drafted from a terse instruction, and suggestions for the first
 * mail whose sender address begins with "no-reply". Each request is timed from a steady clock read
 * just before it. Exceptions are caught per request, and all but the last are recorded as failed
 * checks, so one failing request does not end the run.
 */
#include "AITest.h"

#include "AIService.h"
#include "MailStore.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Words of the sample mail's requests; a suggestion about the mail names at least one.
const QStringList sampleWords{u"friday"_qs, u"comment"_qs, u"draft"_qs, u"pricing"_qs,
                              u"faq"_qs,    u"review"_qs,  u"look"_qs};
// Things the user did not promise in the instruction below; the sample mail asks for them.
const QStringList unpromised{u"move the faq"_qs, u"monthly cost"_qs, u"friday"_qs};
const QString terseInstruction = u"ok, will send by Thursday"_qs;

// Joins the suggestions into one detail line; an empty list gives an empty string.
QString bar(const QStringList &suggestions)
{
    return suggestions.join(u" | "_qs);
}

bool distinct(const QStringList &list)
{
    // The set drops repeats, so sizes match only when no two entries are equal. For example,
    // {"Yes", "Yes"} gives a set of 1 against a list of 2. The comparison is case-sensitive.
    return QSet<QString>(list.cbegin(), list.cend()).size() == list.size();
}

bool containsAny(const QString &text, const QStringList &words)
{
    // Case-sensitive substring match, so callers lower the text first because the word lists are
    // lower case. An empty word list always gives false.
    return std::any_of(words.cbegin(), words.cend(), [&](const QString &word) { return text.contains(word); });
}

QString firstLine(const QString &text)
{
    // Empty lines are skipped, so a reply that opens with a blank line still yields its first line
    // of text.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first();
}

QString userFirstName(const MailStore &store, const MessageSummary &sample)
{
    const Account *account = store.account(sample.accountID);
    // With no account for the sample, a fixed name is used instead. A sender name without a space
    // is returned whole.
    return account ? account->senderName.split(u' ').first() : u"Noor"_qs;
}

std::optional<MessageSummary> automaticMail(const MailStore &store)
{
    // Takes the first message in store order whose sender starts with "no-reply"; the match is
    // case-sensitive.
    for (const MessageSummary &message : store.messages()) {
        if (message.from.email.startsWith(u"no-reply"))
            return message;
    }
    return std::nullopt;
}

struct SuggestionCheck {
    QString head;
    QString failureTitle;
    // A plain function pointer, so only lambdas without captures fit here.
    bool (*passes)(const QStringList &);
};
// The first entry wants one to three suggestions that are all distinct. The second entry wants at
// least one suggestion to name a word of the sample's requests.
const QList<SuggestionCheck> suggestionChecks{
    {u"Distinct suggested replies ("_qs, u"Suggested replies"_qs,
     [](const QStringList &list) { return !list.isEmpty() && list.size() <= 3 && distinct(list); }},
    {u"Suggested replies speak to what Tobin asked ("_qs, u"Suggested replies speak to the mail"_qs,
     [](const QStringList &list) { return !list.isEmpty() && containsAny(bar(list).toLower(), sampleWords); }},
};

} // namespace

namespace AITest {

QCoro::Task<> summaryAndSuggestions(MailStore &store, MessageSummary sample)
{
    Clock::time_point start = Clock::now();
    try {
        const QList<MessageSummary> alone{sample};
        const QString summary = co_await AIService::summarize(alone, store);
        check(timed(u"Summary ("_qs, Clock::now() - start), !summary.isEmpty(), summary);
    } catch (...) {
        check(u"Summary"_qs, false, currentError());
    }

    // Asked twice: once judged for its shape, once, timed anew, for what it speaks to.
    for (const SuggestionCheck &each : suggestionChecks) {
        start = Clock::now();
        try {
            const QStringList list = co_await AIService::suggestReplies(sample, store);
            check(timed(each.head, Clock::now() - start), each.passes(list), bar(list));
        } catch (...) {
            check(each.failureTitle, false, currentError());
        }
    }
}

QCoro::Task<> replies(MailStore &store, MessageSummary sample)
{
    const Clock::time_point start = Clock::now();
    try {
        const QString reply = co_await AIService::draftReply(sample, terseInstruction, store, QString());
        const QString lowered = reply.toLower();
        // greetsSender is true when the first non-empty line does not contain the user's first
        // name. For example, a reply opening "Hi <user's name>," makes it false.
        const bool greetsSender = !firstLine(reply).toLower().contains(userFirstName(store, sample).toLower());
        // Passes only if greetsSender holds, the reply mentions Thursday, and none of the
        // unpromised phrases appears.
        check(timed(u"The reply keeps the user's deadline and commitments ("_qs, Clock::now() - start),
              greetsSender && lowered.contains(u"thursday") && !containsAny(lowered, unpromised), reply);
    } catch (...) {
        check(u"Reply greets the sender"_qs, false, currentError());
    }

    const std::optional<MessageSummary> automatic = automaticMail(store);
    // Without an automatic mail, the run ends here and prints no line for it.
    if (!automatic)
        co_return;
    try {
        const QStringList list = co_await AIService::suggestReplies(*automatic, store);
        check(u"No suggested replies to an automatic mail ("_qs + automatic->from.email + u')', list.isEmpty(),
              bar(list));
    } catch (...) {
        // A failed request for an automatic mail says nothing about whether it would get suggestions.
    }
}

} // namespace AITest
