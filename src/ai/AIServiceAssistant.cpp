/*
 * Routes each assistant panel request and builds the answer the panel shows. `assistant` asks
 * MailRetriever for a command word first: "search" becomes a priority list or a local search, any
 * other command goes to `commandAnswer`, and everything else becomes a priority list, a narrowing
 * of the previous search, or `answer`. `commandAnswer` has the model pick targets from a numbered
 * candidate list as a JSON plan, and `carryOut` runs that plan as store actions. `answer` gives a
 * count without a model when it can; otherwise it collects evidence from the open conversation or
 * from retrieval, loads it, and asks the model about numbered excerpts.
 */
#include "AIService.h"

#include "AICancelled.h"
#include "AIInstruction.h"
#include "AIMaterial.h"
#include "AIPrompts.h"
#include "AIReplyText.h"
#include "AssistantPlan.h"
#include "MailRetriever.h"
#include "MailStore.h"
#include "Regex.h"

namespace {

// The on-device model's context is small: fewer and shorter excerpts and candidates.
constexpr qsizetype evidenceMessages = 10;
constexpr qsizetype appleEvidenceMessages = 4;
constexpr qsizetype excerptCharacters = 1800;
constexpr qsizetype appleFirstExcerptCharacters = 1600;
constexpr qsizetype appleExcerptCharacters = 600;
// Candidates are the numbered list the model picks targets from by position in `commandAnswer`.
constexpr qsizetype candidateMessages = 60;
constexpr qsizetype appleCandidateMessages = 18;
// Length of each candidate's preview in that list.
constexpr qsizetype previewCharacters = 90;
constexpr qsizetype applePreviewCharacters = 50;
// What the panel shows of an answer: senders named in its step, messages listed under it.
constexpr qsizetype stepSenders = 3;
constexpr qsizetype listedSources = 5;
// Priority answers list at most this many threads; past it, the reply says only the top ones are
// shown.
constexpr qsizetype shownPriorityItems = 20;
constexpr qsizetype searchResults = 60;

const QString searchIcon = u"search-01"_qs;
const QString doneIcon = u"tick-02"_qs;

// Appends a bare "s" unless the count is one: plural(0, "message") gives "0 messages", plural(1,
// "email") gives "1 email".
QString plural(qsizetype count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_qs);
}

// An answer with no steps, no listed messages and no draft.
AIService::AssistantAnswer replyOnly(QString reply)
{
    AIService::AssistantAnswer answer;
    answer.reply = std::move(reply);
    return answer;
}

AIService::AssistantStep step(const QString &icon, const QString &text, const QString &detail = QString())
{
    AIService::AssistantStep made;
    made.icon = icon;
    made.text = text;
    made.detail = detail;
    return made;
}

QStringList ids(const QList<MessageSummary> &messages)
{
    QStringList list;
    for (const MessageSummary &message : messages)
        list << message.id;
    return list;
}

QString senderLabel(const MailAddress &from)
{
    if (!from.name.isEmpty())
        return from.name;
    const QStringList pieces = from.email.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? from.email : pieces.first();
}

// "How many emails today?" reads better with the romanised Hindi answer when asked in it.
QString countReply(const QString &request, qsizetype count)
{
    // Matches "kitne" or "kitni" as a whole word in any case.
    static const Regex hindi(uR"((?i)\bkitn[ei]\b)"_qs);
    if (hindi.contains(request))
        return plural(count, u"email"_qs) + u" mile."_qs;
    return plural(count, u"matching email"_qs) + u'.';
}

// A request counts as a follow-up when it opens with a connective ("and", "what about", "aur") or
// contains a possessive anywhere ("its", "uska"). `answer` then prefixes the previous question and
// keeps its date range and filters.
bool isFollowUp(const QString &request)
{
    static const Regex followUp(
        uR"((?i)^\s*(and|also|what about|how about|aur|uska|uski|uske|iska|iski|iske)\b|\b(its|their|uska|uski|uske|iska|iski|iske)\b)"_qs);
    return followUp.contains(request);
}

// The open message first, then the rest of its conversation newest first, without its copies.
QList<MessageSummary> openEvidence(const MessageSummary &open, const MailStore &store, qsizetype size)
{
    QList<MessageSummary> evidence{open};
    const QList<MessageSummary> conversation = store.mailLists().conversation(open);
    for (auto it = conversation.crbegin(); it != conversation.crend() && evidence.size() < size; ++it) {
        // Skips the open message itself and any other copy with the same non-empty Message-ID,
        // such as one stored in a second folder. The evidence always holds the open message, even
        // when `size` is below one.
        if (it->id == open.id || (!open.messageID.isEmpty() && it->messageID == open.messageID))
            continue;
        evidence.append(*it);
    }
    return evidence;
}

AIService::AssistantAnswer priorityAnswer(const QString &request, const MailStore &store,
                                          const std::optional<QString> &accountID)
{
    // Any of these romanised Hindi words switches the reply to romanised Hindi.
    static const Regex hindi(uR"((?i)\b(koi|hai|hain|kya|zaroori|zaruri|dikhao|aaj|kal|batao)\b)"_qs);
    const QList<MailRetriever::PriorityEntry> items = MailRetriever::priorityInbox(request, store, accountID);
    const qsizetype count = items.size();
    const bool roman = hindi.contains(request);
    AIService::AssistantAnswer answer;
    if (count == 0) {
        answer.reply = roman ? u"Inbox mein priority signals wala koi email nahi mila."_qs
                             : u"I found no emails with priority signals in this inbox."_qs;
        return answer;
    }
    // With 25 items the English reply reads "25 inbox threads may need your attention. Showing the
    // top 20."
    const QString top = QString::number(shownPriorityItems);
    if (roman) {
        answer.reply = count == 1 ? u"Haan, ek email thread dhyaan dene layak hai."_qs
                                  : u"Haan, "_qs + QString::number(count) + u" email threads dhyaan dene layak hain."_qs;
        if (count > shownPriorityItems)
            answer.reply += u" Top "_qs + top + u" neeche hain."_qs;
    } else {
        answer.reply = plural(count, u"inbox thread"_qs) + u" may need your attention."_qs;
        if (count > shownPriorityItems)
            answer.reply += u" Showing the top "_qs + top + u'.';
    }
    for (const MailRetriever::PriorityEntry &item : items.mid(0, shownPriorityItems)) {
        answer.foundIDs << item.message.id;
        answer.foundReasons.insert(item.message.id, item.reason);
    }
    return answer;
}

AIService::AssistantAnswer searchAnswer(const QString &request, const std::optional<QString> &previousWords,
                                        const MailStore &store, const std::optional<QString> &accountID)
{
    // Narrowing joins the words: a previous "invoices from Ana" with "only unpaid" searches
    // "invoices from Ana only unpaid".
    const QString words = previousWords ? *previousWords + u' ' + request : request;
    const QStringList found = ids(MailRetriever::search(words, store, accountID, searchResults));
    AIService::AssistantAnswer answer;
    answer.steps << step(searchIcon, u"Searching your mail"_qs, QString::number(found.size()) + u" found"_qs);
    answer.reply = AIReplyText::factualReply(u"search"_qs, found, store);
    answer.foundIDs = found;
    answer.searchQuery = words;
    return answer;
}

// Runs one store action and gives the step that reports it, owning the undo entry the action pushed.
AIService::AssistantStep actionStep(MailStore &store, const QString &text, const std::function<void()> &action)
{
    // The stack depth before the action lets AssistantUndo::adopt take only the entries this
    // action pushed, so Undo on the step leaves earlier changes in place.
    const qsizetype depth = store.undoStack().size();
    action();
    AIService::AssistantStep done = step(doneIcon, text);
    done.undo = AssistantUndo::adopt(store, depth);
    return done;
}

// Carries out a plan whose action is the request's command, over the candidates it was made for.
AIService::AssistantAnswer carryOut(const AssistantPlan &plan, const QList<MessageSummary> &candidates, MailStore &store)
{
    QStringList targets;
    // The plan gives positions in the candidate list; they are turned into message ids in the
    // order the plan gives.
    for (const qsizetype index : plan.targets(candidates.size()))
        targets << candidates[index].id;
    const qsizetype count = targets.size();
    const QString &action = plan.action;

    AIService::AssistantAnswer answer;
    answer.foundIDs = targets;
    // The model's own words only for a draft: a confirmation states what was really done.
    answer.reply = action == u"draft" ? plan.reply : AIReplyText::factualReply(action, targets, store);
    // Only archive and mark_read show this search step. Star and trash show just their action
    // step, and with no targets they show no step at all.
    const AIService::AssistantStep looked = step(searchIcon, u"Looking through your mail"_qs,
                                                 QString::number(count) + u" found"_qs);
    // A draft changes nothing in the mailbox, so it carries no undo.
    if (action == u"draft") {
        answer.steps << step(u"quill-write-01"_qs, u"Writing the email"_qs);
        answer.draft = AIService::AssistantDraft{plan.to, plan.subject, plan.body};
    } else if (action == u"archive") {
        answer.steps << looked;
        if (count > 0) {
            // The lambda captures by reference, which holds because actionStep runs it before
            // returning.
            answer.steps << actionStep(store, u"Archived "_qs + plural(count, u"message"_qs), [&] {
                store.move(std::optional<QList<QString>>(targets), FolderRole::archive, u"Archived"_qs);
            });
        }
    } else if (action == u"mark_read") {
        answer.steps << looked;
        if (count > 0) {
            answer.steps << actionStep(store, u"Marked "_qs + QString::number(count) + u" as read"_qs,
                                       [&] { store.setSeen(targets, true, true); });
        }
    } else if (action == u"star") {
        if (count > 0)
            answer.steps << actionStep(store, u"Starred "_qs + QString::number(count),
                [&] { store.organiser().setFlagged(targets, true, true); });
    } else if (action == u"trash") {
        if (count > 0) {
            answer.steps << actionStep(store, u"Deleted "_qs + QString::number(count),
                                       [&] { store.trash(std::optional<QList<QString>>(targets)); });
        }
    }
    return answer;
}

QCoro::Task<AIService::AssistantAnswer> commandAnswer(QString request, QString command, MailStore &store,
                                                      std::optional<QString> accountID, std::stop_token stop)
{
    // Choosing the on-device model cuts the candidates from 60 to 18 and previews from 90 to 50
    // characters.
    const bool apple = AIService::onDevice(store.settings());
    // No scope and no previous sources: candidates come from the request's own words alone.
    const QList<MessageSummary> candidates
        = MailRetriever::relevant(request, store, accountID, apple ? appleCandidateMessages : candidateMessages,
                                  std::nullopt, false, {}, QStringView());
    // The on-device model's structured plans are not available on this platform: every provider is
    // asked for JSON.
    const QString system = AIPrompts::assistantSystem(AIMaterial::todayLine(store.now()), command);
    const QString prompt = AIPrompts::assistantPrompt(
        request, AIMaterial::candidateList(candidates, apple ? applePreviewCharacters : previewCharacters));
    const QString text = co_await AIService::complete(system, prompt, store, true, stop);
    // A stop requested while the model worked ends the request here, before any mailbox change.
    if (stop.stop_requested())
        throw AICancelled();
    const std::optional<AssistantPlan> plan = AssistantPlan::read(text);
    // An unreadable plan changes nothing and returns only an apology.
    if (!plan)
        co_return replyOnly(u"Sorry, I didn't understand that. Try asking another way."_qs);
    // The plan must name the same action the request's words named, so the model cannot swap in a
    // different mailbox change; a mismatch changes nothing.
    if (plan->action != command)
        co_return replyOnly(u"I couldn't match that request to a mail action. Try naming the sender or subject."_qs);
    co_return carryOut(*plan, candidates, store);
}

} // namespace

QCoro::Task<AIService::AssistantAnswer> AIService::answer(QString request, MailStore &store,
                                                          std::optional<QString> accountID,
                                                          std::optional<QString> previousQuestion,
                                                          QStringList previousSources,
                                                          std::optional<MessageSummary> openMessage,
                                                          std::stop_token stop)
{
    // Counting questions are answered from the store without calling a model.
    if (const std::optional<qsizetype> count = MailRetriever::simpleCount(request, store, accountID))
        co_return replyOnly(countReply(request, *count));

    // The previous question is used only for a follow-up; otherwise the request stands alone.
    const std::optional<QString> previous = isFollowUp(request) ? previousQuestion : std::nullopt;
    const QString question = previous ? *previous + u' ' + request : request;
    const double now = store.now();
    const SearchCalendar calendar = store.calendar();
    MailRetriever::Scope scope = MailRetriever::scope(request, now, calendar);
    // A follow-up with no dates of its own keeps the earlier range, and the unread and needs-reply
    // filters carry over when either question set them. For example, "unread from Ana last week"
    // then "and from Bo?" still searches last week's unread mail.
    if (previous) {
        const MailRetriever::Scope earlier = MailRetriever::scope(*previous, now, calendar);
        if (!scope.start && !scope.end) {
            scope.start = earlier.start;
            scope.end = earlier.end;
        }
        scope.unreadOnly = scope.unreadOnly || earlier.unreadOnly;
        scope.needsReplyOnly = scope.needsReplyOnly || earlier.needsReplyOnly;
    }
    const bool apple = AIService::onDevice(store.settings());
    const qsizetype size = apple ? appleEvidenceMessages : evidenceMessages;

    QList<MessageSummary> evidence;
    const bool aboutOpen = AIInstruction::asksAboutOpenMessage(request);
    if (aboutOpen && !openMessage)
        co_return replyOnly(u"Open an email first, then ask about it."_qs);
    // When the open message belongs to another account than the one asked about, the question
    // falls back to retrieval within that account.
    if (aboutOpen && (!accountID || *accountID == openMessage->accountID)) {
        evidence = openEvidence(*openMessage, store, size);
    } else {
        // Earlier sources are passed only for a follow-up, so a new question does not lean on the
        // last answer's messages.
        evidence = MailRetriever::relevant(question, store, accountID, size, scope, false,
                                           previous ? previousSources : QStringList(), QStringView());
        // No matching mail gives the empty search reply with no model call.
        if (evidence.isEmpty())
            co_return replyOnly(AIReplyText::factualReply(u"search"_qs, {}, store));
    }

    // Bodies must be loaded before cachedBody can read them for excerpts.
    co_await AIMaterial::loadContext(evidence, store, stop);
    QStringList excerpts;
    for (qsizetype i = 0; i < evidence.size(); ++i) {
        // Each excerpt gets 1800 characters; on-device, the first gets 1600 and the rest 600. The
        // open message comes first when asked about, so it gets the most room. Excerpts are
        // numbered [1], [2], and so on.
        const qsizetype characters = !apple ? excerptCharacters : i == 0 ? appleFirstExcerptCharacters : appleExcerptCharacters;
        excerpts << u'[' + QString::number(i + 1) + u"] "_qs
                + MailRetriever::excerpt(evidence[i], MailRetriever::cachedBody(evidence[i], store), request, characters);
    }
    const QString prompt = AIPrompts::answerPrompt(request, previous, excerpts.join(u"\n\n"_qs));
    const QString reply = co_await complete(AIPrompts::answerSystem(), prompt, store, false, stop);

    // The step names up to three senders, and up to five of the evidence messages are listed under
    // the answer.
    QStringList senders;
    for (const MessageSummary &message : evidence.mid(0, stepSenders))
        senders << senderLabel(message.from);
    AssistantAnswer answer;
    answer.steps << step(searchIcon, u"Checked "_qs + plural(evidence.size(), u"matching email"_qs), senders.join(u", "_qs));
    answer.reply = reply;
    answer.foundIDs = ids(evidence.mid(0, listedSources));
    co_return answer;
}

QCoro::Task<AIService::AssistantAnswer> AIService::assistant(QString request, MailStore &store,
                                                             std::optional<QString> accountID,
                                                             std::optional<QString> previousQuestion,
                                                             QStringList previousSources,
                                                             std::optional<MessageSummary> openMessage,
                                                             std::stop_token stop)
{
    const std::optional<QString> command = MailRetriever::command(request);
    // A search request showing priority wording gets the priority list instead of a word search.
    if (command == u"search"_qs) {
        if (MailRetriever::priorityRequest(request))
            co_return priorityAnswer(request, store, accountID);
        co_return searchAnswer(request, std::nullopt, store, accountID);
    }
    if (command)
        co_return co_await commandAnswer(request, *command, store, accountID, stop);
    if (MailRetriever::priorityRequest(request))
        co_return priorityAnswer(request, store, accountID);

    // A narrowing such as "only from Ana" extends the previous question's search only when that
    // question was itself a search; otherwise it goes to `answer` like any question.
    static const Regex refinement(uR"((?i)^\s*(only|just|now only|sirf)\b)"_qs);
    if (previousQuestion && refinement.contains(request) && MailRetriever::command(*previousQuestion) == u"search"_qs)
        co_return searchAnswer(request, previousQuestion, store, accountID);
    co_return co_await answer(request, store, accountID, previousQuestion, previousSources, openMessage, stop);
}
