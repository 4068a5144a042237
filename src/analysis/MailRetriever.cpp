/*
 * Turns a free-form mail question, in English or romanized Hindi, into retrieval over a
 * MailStoreView. scope reads time windows and flag filters from phrases, concepts reduces the
 * question to synonym groups of content words, and pool filters the store's messages by that
 * scope, account and folder role. relevant ranks the pool on headers first and then rescores the
 * top few hundred with cached bodies; search, simpleCount and priorityInbox build on these pieces,
 * command maps imperative requests to action names, and excerpt cuts a display window around the
 * question's words. Nothing is kept between calls beyond function-local static tables and regexes.
 */
#include "MailRetriever.h"

#include "CharacterLimit.h"
#include "Graphemes.h"
#include "HTMLText.h"
#include "Regex.h"
#include "SearchMatcher.h"
#include "SearchText.h"
#include "Timestamp.h"
#include "UnicodeText.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// Padding with spaces lets has match whole words and phrases only: " aj " is found in " aj ki mail
// " but not inside " raja ".
QString paddedWords(QStringView text)
{
    return u' ' + SearchText::split(SearchText::fold(text), {}).join(u' ') + u' ';
}

bool has(const QString &padded, std::initializer_list<const char16_t *> phrases)
{
    for (const char16_t *phrase : phrases) {
        // Each phrase is wrapped in spaces too, so a multi-word phrase must appear as consecutive
        // whole words.
        if (padded.contains(u' ' + QString::fromUtf16(phrase) + u' '))
            return true;
    }
    return false;
}

// "last week" and "this week" share one rule; so do the two month phrases.
bool intervalScope(MailRetriever::Scope &scope, const std::optional<SearchCalendar::Interval> &interval, bool previous,
                   const SearchCalendar &calendar, bool weeks)
{
    // Returning false lets the caller try the next rule, so a week the calendar cannot compute
    // falls through to the month phrases.
    if (!interval)
        return false;
    if (previous) {
        // The previous period ends where the current one starts: with this week running from the
        // 10th to the 17th, last week is the 3rd to the 10th.
        scope.start = weeks ? calendar.addingWeeks(interval->start, -1) : calendar.addingMonths(interval->start, -1);
        scope.end = interval->start;
    } else {
        scope.start = interval->start;
        scope.end = interval->end;
    }
    return true;
}

// A word found here is replaced by its whole group in concepts; an empty group, as for "kiya" or
// "mila", drops the word altogether. Plurals map to their singular because holdsForm only adds
// endings to a term, never strips them.
const QHash<QString, QStringList> &synonyms()
{
    static const QHash<QString, QStringList> table{
        {u"paisa"_qs, {u"payment"_qs, u"paid"_qs, u"invoice"_qs}},
        {u"paise"_qs, {u"payment"_qs, u"paid"_qs, u"invoice"_qs}},
        {u"bill"_qs, {u"invoice"_qs, u"bill"_qs, u"receipt"_qs}},
        {u"login"_qs, {u"sign"_qs, u"login"_qs, u"signed"_qs}},
        {u"otp"_qs, {u"code"_qs, u"otp"_qs, u"verification"_qs}},
        {u"flight"_qs, {u"flight"_qs, u"boarding"_qs, u"booking"_qs}},
        {u"meeting"_qs, {u"meeting"_qs, u"call"_qs, u"invite"_qs}},
        {u"sales"_qs, {u"sale"_qs}},
        {u"emails"_qs, {u"email"_qs}},
        {u"invoices"_qs, {u"invoice"_qs}},
        {u"receipts"_qs, {u"receipt"_qs}},
        {u"payments"_qs, {u"payment"_qs}},
        {u"newsletters"_qs, {u"newsletter"_qs}},
        {u"kiya"_qs, {}},
        {u"mila"_qs, {}},
        {u"mile"_qs, {}},
        {u"mili"_qs, {}},
    };
    return table;
}

} // namespace

namespace MailRetriever {

// Time rules are tried in order and the first that matches wins: today, yesterday, "last/past N
// days", a week, then a month. The flag filters after them are read independently of the time
// rule.
Scope scope(QStringView text, double now, const SearchCalendar &calendar)
{
    static const Regex dayCount(uR"(\b(last|past) [1-9][0-9]{0,3} days?\b)"_qs);
    const QString padded = paddedWords(text);
    Scope result;

    const std::optional<double> today = calendar.startOfDay(now);
    // When the calendar gives no start of day, the today branch still wins and leaves the scope
    // unbounded instead of trying later rules.
    if (has(padded, {u"today", u"aaj", u"aj"})) {
        if (today) {
            result.start = today;
            result.end = calendar.addingDays(*today, 1);
        }
    } else if (has(padded, {u"yesterday", u"kal"})) {
        if (today) {
            result.start = calendar.addingDays(*today, -1);
            result.end = today;
        }
    } else if (const std::optional<Regex::Match> match = dayCount.match(padded)) {
        // "last 14 days" splits into "last", "14", "days", so word 1 gives 14; the window rolls
        // back from now, not from the start of today.
        const int days = match->captured().split(u' ').value(1).toInt();
        result.start = calendar.addingDays(now, -days);
        result.end = now;
    } else {
        const bool lastWeek = has(padded, {u"last week", u"pichle hafte", u"pichhle hafte"});
        const bool thisWeek = has(padded, {u"this week", u"is hafte", u"is week"});
        bool decided = false;
        if (lastWeek || thisWeek)
            decided = intervalScope(result, calendar.week(now), lastWeek, calendar, true);
        if (!decided) {
            const bool lastMonth = has(padded, {u"last month", u"pichle mahine", u"pichhle mahine"});
            const bool thisMonth = has(padded, {u"this month", u"is mahine"});
            if (lastMonth || thisMonth)
                intervalScope(result, calendar.month(now), lastMonth, calendar, false);
        }
    }

    result.unreadOnly = has(padded, {u"unread", u"unseen", u"padha nahi", u"nahi padha", u"nhi padha"});
    result.needsReplyOnly = has(padded, {u"needs a reply", u"need a reply", u"needs reply", u"need to reply to"});
    result.starredOnly = has(padded, {u"starred", u"flagged"});
    // readOnly is never set together with unreadOnly, so the two filters cannot jointly exclude
    // every message.
    result.readOnly = !result.unreadOnly && has(padded, {u"read emails", u"read mail", u"already read"});
    // The negative phrases are checked first, so "no attachments" sets false; with no phrase at
    // all hasAttachments stays empty and does not filter.
    if (has(padded, {u"without attachments", u"no attachments", u"without attachment"}))
        result.hasAttachments = false;
    else if (has(padded, {u"with attachments", u"with an attachment", u"with attachment", u"has attachments"}))
        result.hasAttachments = true;
    return result;
}

const QSet<QString> &stopwords()
{
    static const QSet<QString> set = [] {
        const char *const list[] = {
            "a", "an", "the", "and", "or", "of", "to", "in", "on", "at", "for", "from", "by", "with", "about", "is",
            "are", "was", "were", "be", "been", "do", "does", "did", "have", "has", "had", "i", "me", "my", "mine",
            "we", "our", "you", "your", "it", "its", "this", "that", "these", "those", "what", "which", "who", "whom",
            "when", "where", "why", "how", "many", "much", "any", "some", "all", "there", "can", "could", "would",
            "should", "will", "please", "tell", "show", "find", "give", "list", "get", "mail", "mails", "email",
            "emails", "message", "messages", "inbox", "got", "received", "sent", "say", "says", "said", "latest",
            "last", "recent", "new", "today", "yesterday", "week", "month", "days", "unread", "unseen", "read",
            "anything", "something", "summary", "summarize", "summarise", "catch", "up", "need", "needs", "left",
            "leave", "want", "number", "doesn", "don", "pichle", "pichhle", "aj", "search", "look", "arrived",
            "can't", "meine", "ab", "forwards", "mera", "mere", "meri", "mujhe", "muje", "ka", "ki", "ke", "ko", "se",
            "mai", "mein", "main", "hai", "hain", "tha", "thi", "kya", "kaun", "kon", "kab", "kaha", "kahan", "kyu",
            "kyun", "kaise", "kitna", "kitne", "kitni", "bata", "batao", "btao", "dikhao", "dikha", "dhundo",
            "dhoondho", "sirf", "just", "now", "de", "aur", "ya", "bhi", "koi", "kuch", "sab", "saare", "sare",
            "wala", "wale", "wali", "aaya", "aaye", "aayi", "aya", "aye", "ayi", "bheja", "bheje", "uska", "uski",
            "uske", "iska", "iski", "iske", "aaj", "kal", "hafte", "hafta", "mahine", "mahina", "us", "isme", "usme",
            "ek", "par", "pe", "tak", "abhi", "hua", "hue", "hui", "raha", "rahe", "rahi", "nahi", "nhi", "na", "ho",
            "kr", "kro", "karo", "kar"};
        QSet<QString> words;
        for (const char *word : list)
            words.insert(QString::fromUtf8(word));
        return words;
    }();
    return set;
}

QStringList words(QStringView text)
{
    QStringList result;
    // Dots can remain inside a piece, as in an address or amount, so leading and trailing dots are
    // trimmed here: "...invoice." becomes "invoice" and a piece of only dots is dropped.
    for (QString piece : SearchText::split(SearchText::fold(text), u"@.$₹€")) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        while (begin < end && piece[begin] == u'.')
            ++begin;
        while (end > begin && piece[end - 1] == u'.')
            --end;
        if (end > begin)
            result.append(piece.sliced(begin, end - begin));
    }
    return result;
}

QList<QStringList> concepts(QStringView question)
{
    QList<QStringList> groups;
    QSet<QString> kept;
    for (const QString &word : words(question)) {
        // Each distinct word contributes at most one group, and stopwords contribute none.
        if (kept.contains(word) || stopwords().contains(word))
            continue;
        // One-character words are dropped; for non-ASCII words the count is in graphemes, so a
        // single character written with several code units is dropped as well.
        if (word.size() < 2 || (!SearchText::isAscii(word) && Graphemes::count(word) < 2))
            continue;
        kept.insert(word);
        const auto synonym = synonyms().constFind(word);
        const QStringList group = synonym != synonyms().cend() ? *synonym : QStringList{word};
        if (!group.isEmpty())
            groups.append(group);
    }
    return groups;
}

// Plain text wins unless it is blank after trimming; otherwise HTML is converted with no length
// limit, and a body with neither gives nothing.
std::optional<QString> text(const MessageBody *body)
{
    if (!body)
        return std::nullopt;
    if (body->text && !UnicodeText::trimmed(*body->text).isEmpty())
        return body->text;
    if (body->html)
        return HTMLText::toText(*body->html, HTMLText::noLimit);
    return std::nullopt;
}

std::optional<QString> text(const std::optional<MessageBody> &body)
{
    return text(body ? &*body : nullptr);
}

std::optional<MessageBody> cachedBody(const MessageSummary &message, const MailStoreView &store)
{
    // An in-memory body marked with a load error is skipped in favour of the saved copy, and a
    // saved copy with the same mark yields nothing rather than a broken body.
    if (const MessageBody *inMemory = store.body(message.id); inMemory && !inMemory->loadError.value_or(false))
        return *inMemory;
    std::optional<MessageBody> saved = store.loadBody(message.id);
    if (saved && saved->loadError.value_or(false))
        return std::nullopt;
    return saved;
}

QList<MessageSummary> pool(const Scope &scope, const MailStoreView &store, const std::optional<QString> &accountID,
                           bool inboxOnly)
{
    QList<MessageSummary> result;
    for (const MessageSummary &message : store.messages()) {
        if (accountID && *accountID != message.accountID)
            continue;
        // The scope is half-open: a message dated exactly at start is kept, one dated exactly at
        // end is not.
        if ((scope.start && message.date < *scope.start) || (scope.end && message.date >= *scope.end))
            continue;
        if ((scope.unreadOnly && message.seen) || (scope.needsReplyOnly && !message.needsReply)
            || (scope.readOnly && !message.seen) || (scope.starredOnly && !message.flagged))
            continue;
        if (scope.hasAttachments && *scope.hasAttachments != message.hasAttachments)
            continue;
        const FolderRole role = store.role(message);
        // Only inbox, sent and archive messages are ever considered; inboxOnly narrows that to the
        // inbox.
        const bool roleFits = inboxOnly
            ? role == FolderRole::inbox
            : (role == FolderRole::inbox || role == FolderRole::sent || role == FolderRole::archive);
        if (roleFits)
            result.append(message);
    }
    return result;
}

QList<MessageSummary> unique(const QList<MessageSummary> &messages, qsizetype limit)
{
    QList<MessageSummary> result;
    QSet<std::pair<QString, QString>> seen;
    for (const MessageSummary &message : messages) {
        if (result.size() >= limit)
            break;
        // Messages share a key when their Message-ID matches within one account, so a copy in two
        // folders counts once; without a Message-ID the store id is the key. The first copy in
        // input order is kept.
        const std::pair<QString, QString> key{message.accountID,
                                              message.messageID.isEmpty() ? message.id : message.messageID};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(message);
    }
    return result;
}

std::optional<QString> command(QStringView request)
{
    static const Regex politeOpening(uR"(^\s*(please\s+|can you\s+|could you\s+|would you\s+)*)"_qs);
    // A Hindi search verb counts only at the very end of the request, possibly followed by
    // punctuation.
    static const Regex hindiSearch(uR"(\b(dikhao|dhundo|dhoondho|search karo)\s*[.!?]*$)"_qs);
    static const Regex question(
        uR"(\b(how many|how much|how to|what|who|when|where|why|kitne|kitna|kitni|out if|out whether)\b)"_qs);
    static const Regex markRead(uR"(\bas read\b|\bread\b)"_qs);

    // Requests are lowercased and stripped of any run of polite openings: "please can you archive
    // this" becomes "archive this" and returns "archive".
    const QString rest = politeOpening.replaceAll(UnicodeText::lowercased(request), QString());
    if (hindiSearch.contains(rest))
        return u"search"_qs;
    const QStringList requestWords = words(rest);
    if (requestWords.isEmpty())
        return std::nullopt;
    const QString &first = requestWords.first();
    static const QSet<QString> searchVerbs{u"find"_qs, u"search"_qs, u"show"_qs, u"list"_qs, u"look"_qs, u"dikhao"_qs};
    if (searchVerbs.contains(first))
        return question.contains(rest) ? std::nullopt : std::optional<QString>(u"search"_qs);
    if (first == u"archive")
        return u"archive"_qs;
    // "mark" alone is not enough; the request must also say read.
    if (first == u"mark")
        return markRead.contains(rest) ? std::optional<QString>(u"mark_read"_qs) : std::nullopt;
    if (first == u"star" || first == u"flag")
        return u"star"_qs;
    if (first == u"trash" || first == u"delete")
        return u"trash"_qs;
    if (first == u"draft" || first == u"write" || first == u"compose" || first == u"send")
        return u"draft"_qs;
    return std::nullopt;
}

} // namespace MailRetriever

// ---- priority list, ranking, counts and excerpts ---------------------------------------------------------

namespace {

// points adds the best value reached in each concept group; matched counts the groups that reached
// any value at all.
struct Ranked {
    MessageSummary message;
    int points = 0;
    int matched = 0;
};

// The words of one text; questions hold a handful of terms, so a scan of the list beats building a hash set.
using WordSet = QStringList;

WordSet wordSet(QStringView text)
{
    return MailRetriever::words(text);
}

// Only endings are added to the term: "invoice" matches "invoices" and "invoicees", but "invoices"
// never matches "invoice".
bool holdsForm(const WordSet &set, const QString &term)
{
    return set.contains(term) || set.contains(term + u's') || set.contains(term + u"es"_qs);
}

// Sender words are worth most: a question naming a person or a company is about their mail.
std::pair<int, int> score(const MessageSummary &message, const std::optional<QString> &bodyText,
                          const QList<QStringList> &groups, const QSet<QString> &preferred)
{
    QString address = message.from.email;
    address.replace(u'@', u' ').replace(u'.', u' ');
    const QString senderText = message.from.display() + u' ' + address;
    const QString &bodyOrPreview = bodyText ? *bodyText : message.preview;
    // Word-set membership implies a substring: a message in which no term occurs at all scores nothing,
    // without building its word sets.
    const QString everything = SearchText::fold(senderText + u' ' + message.from.email + u' ' + message.subject + u' '
                                                + bodyOrPreview);
    bool anyTerm = false;
    for (const QStringList &group : groups) {
        // A "newsletter" term counts for any message with List-Unsubscribe, even when the word
        // itself never appears.
        for (const QString &term : group)
            anyTerm = anyTerm || (term == u"newsletter" && message.listUnsubscribe) || everything.contains(term);
    }
    // The 20-point bonus for preferred messages applies even when no term is found, so a preferred
    // message outranks one with a single subject hit of 5.
    const int bonus = preferred.contains(message.id) ? 20 : 0;
    if (!anyTerm)
        return {bonus, 0};
    WordSet sender = wordSet(senderText);
    sender.append(UnicodeText::lowercased(message.from.email));
    const WordSet subject = wordSet(message.subject);
    const WordSet body = wordSet(bodyOrPreview);
    int points = 0;
    int matched = 0;
    // Each group scores its best term in its best place: sender 7, subject 5 (or newsletter with
    // List-Unsubscribe), body 2. With groups {invoice, bill, receipt} and {alex}, subject "Receipt
    // for March" from Alex gives 5 + 7 = 12 points, matched 2.
    for (const QStringList &group : groups) {
        int best = 0;
        for (const QString &term : group) {
            int value = 0;
            if (term == u"newsletter" && message.listUnsubscribe)
                value = 5;
            else if (holdsForm(sender, term))
                value = 7;
            else if (holdsForm(subject, term))
                value = 5;
            else if (holdsForm(body, term))
                value = 2;
            best = qMax(best, value);
        }
        points += best;
        if (best > 0)
            ++matched;
    }
    return {points + bonus, matched};
}

void sortByPoints(QList<Ranked> &ranked)
{
    // Stable sort with ties going to the newer message; equal points and dates keep their earlier
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.points != b.points)
            return a.points > b.points;
        return a.message.date > b.message.date;
    });
}

QList<MessageSummary> messagesOf(const QList<Ranked> &ranked)
{
    QList<MessageSummary> result;
    result.reserve(ranked.size());
    for (const Ranked &entry : ranked)
        result.append(entry.message);
    return result;
}

// Bodies read per ranking, and how much of each: the rest of the candidates are ranked on their headers.
constexpr qsizetype bodyLookups = 300;
constexpr qsizetype bodyCharacters = 8000;
// How far into a long text an excerpt looks for the question's words.
constexpr qsizetype excerptSearchCharacters = 32000;

} // namespace

namespace MailRetriever {

// True only when a trigger word is present, the question is not about an open message, and every
// other word is a stopword, an allowed word or a number: "any urgent mail in last 3 days" passes,
// "urgent invoice" fails on "invoice".
bool priorityRequest(QStringView question)
{
    static const QSet<QString> triggers{u"important"_qs, u"urgent"_qs, u"priority"_qs, u"zaroori"_qs, u"zaruri"_qs};
    static const QSet<QString> allowed{
        u"important"_qs, u"urgent"_qs, u"priority"_qs, u"zaroori"_qs,   u"zaruri"_qs, u"high"_qs,   u"really"_qs,
        u"very"_qs,      u"only"_qs,   u"check"_qs,    u"anything"_qs,  u"worth"_qs,  u"attention"_qs, u"dekhna"_qs,
        u"dekhne"_qs,    u"padna"_qs,  u"dekhun"_qs,   u"pehle"_qs,     u"first"_qs,  u"flagged"_qs, u"starred"_qs,
        u"past"_qs,      u"days"_qs,   u"day"_qs,      u"right"_qs,     u"now"_qs,    u"pending"_qs};
    static const Regex aboutOpenMessage(
        uR"((?i)\b(this|open|current|selected)\s+(e-?mail|message|thread|conversation)\b|\b(is|iss)\s+(mail|email|message|thread)\b|\bisme\b)"_qs);
    const QStringList questionWords = words(question);
    bool triggered = false;
    for (const QString &word : questionWords)
        triggered = triggered || triggers.contains(word);
    if (!triggered || aboutOpenMessage.contains(question))
        return false;
    for (const QString &word : questionWords) {
        if (stopwords().contains(word) || allowed.contains(word))
            continue;
        // An empty word is not numeric; QChar::isNumber also accepts digits of other scripts.
        bool numeric = !word.isEmpty();
        for (const uint scalar : word.toUcs4())
            numeric = numeric && QChar::isNumber(scalar);
        if (!numeric)
            return false;
    }
    return true;
}

QList<PriorityEntry> priorityInbox(QStringView question, const MailStoreView &store,
                                   const std::optional<QString> &accountID)
{
    static const Regex urgency(
        uR"((?i)\b(urgent|action required|immediate action|final notice|due today|due tomorrow|past due|needs your attention)\b)"_qs);
    static const Regex directRequest(uR"((?i)\b(?:please|could you|can you)\s+(?:reply|confirm|approve|review|respond|sign)\b)"_qs);

    const double now = store.now();
    const SearchCalendar calendar = store.calendar();
    const Scope questionScope = scope(question, now, calendar);
    // When the calendar cannot step back a week, recent is now, so only messages dated at or after
    // now count as fresh.
    const double recent = calendar.addingDays(now, -7).value_or(now);

    struct Entry {
        MessageSummary message;
        QString reason;
        int score = 0;
    };
    QList<Entry> entries;
    for (const MessageSummary &message : pool(questionScope, store, accountID, true)) {
        if (message.snoozedUntil && *message.snoozedUntil > now)
            continue;
        // Promotions enter the list only when pinned, flagged or awaiting a reply.
        if (message.category == InboxCategory::promotions && !message.pinned && !message.flagged && !message.needsReply)
            continue;
        const bool fresh = !message.seen && message.date >= recent;
        int base = 0;
        QString reason;
        // The first reason that applies fixes the base, and the order is not by value: a pinned
        // message whose fresh preview holds a direct request gets 38, not 40. Unread adds 10, so
        // an unread message needing a reply scores 60, a read one 50.
        if (message.needsReply && !message.answered) {
            base = 50;
            reason = u"Needs a reply"_qs;
        } else if (fresh && urgency.contains(message.subject)) {
            base = 45;
            reason = u"Subject signals urgency or asks for action"_qs;
        } else if (fresh && !message.listUnsubscribe && directRequest.contains(message.preview)) {
            base = 38;
            reason = u"Preview contains a direct request"_qs;
        } else if (message.pinned) {
            base = 40;
            reason = u"Pinned"_qs;
        } else if (message.important) {
            base = 35;
            reason = u"Marked important"_qs;
        } else if (!message.seen && store.vips().contains(UnicodeText::lowercased(message.from.email))) {
            base = 30;
            reason = u"Unread from a VIP"_qs;
        } else if (message.flagged) {
            base = 25;
            reason = u"Starred"_qs;
        } else {
            continue;
        }
        entries.append(Entry{message, reason, base + (message.seen ? 0 : 10)});
    }
    // Higher score first, then newer, then smaller id, so equal entries always come out in the
    // same order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.message.date != b.message.date)
            return a.message.date > b.message.date;
        return a.message.id < b.message.id;
    });
    QList<PriorityEntry> result;
    QSet<QString> conversations;
    // Only the best-ranked message of each conversation is listed.
    for (const Entry &entry : entries) {
        const QString key = entry.message.threadKey();
        if (conversations.contains(key))
            continue;
        conversations.insert(key);
        result.append(PriorityEntry{entry.message, entry.reason});
    }
    return result;
}

QList<MessageSummary> relevant(QStringView question, const MailStoreView &store,
                               const std::optional<QString> &accountID, qsizetype limit,
                               const std::optional<Scope> &givenScope, bool requireAll, const QStringList &preferredIDs,
                               QStringView fields)
{
    // A caller-given scope wins; search passes one read before its scope words were removed from
    // the text.
    const Scope questionScope = givenScope ? *givenScope : scope(question, store.now(), store.calendar());
    QList<QStringList> groups = concepts(question);
    // When the scope already filters for needing a reply, a lone "reply" group would demand that
    // word in the message too, so it is dropped; only a group equal to exactly {reply} is removed.
    if (questionScope.needsReplyOnly)
        groups.removeIf([](const QStringList &group) { return group == QStringList{u"reply"_qs}; });

    QList<MessageSummary> candidates = pool(questionScope, store, accountID, false);
    if (!fields.isEmpty()) {
        // A message survives the operator fields when either exact or natural matching accepts it.
        candidates.removeIf([&](const MessageSummary &message) {
            return !SearchMatcher::exactMatches(message, fields, store)
                && !SearchMatcher::naturalMatches(message, fields, store);
        });
    }
    const QSet<QString> preferred(preferredIDs.cbegin(), preferredIDs.cend());

    // With no content words there is nothing to score: preferred messages come first, then newest,
    // and no bodies are read.
    if (groups.isEmpty()) {
        std::stable_sort(candidates.begin(), candidates.end(), [&](const MessageSummary &a, const MessageSummary &b) {
            const bool aPreferred = preferred.contains(a.id);
            const bool bPreferred = preferred.contains(b.id);
            if (aPreferred != bPreferred)
                return aPreferred;
            return a.date > b.date;
        });
        return unique(candidates, limit);
    }

    QList<Ranked> first;
    first.reserve(candidates.size());
    // The first pass scores on sender, subject and preview only, which is cheap and decides which
    // messages get their bodies read.
    for (const MessageSummary &message : candidates) {
        const auto [points, matched] = score(message, std::nullopt, groups, preferred);
        first.append(Ranked{message, points, matched});
    }
    sortByPoints(first);

    const int groupCount = int(groups.size());
    QList<Ranked> kept;
    for (qsizetype position = 0; position < first.size(); ++position) {
        const Ranked &entry = first[position];
        // Past the first 300, bodies are not read: in requireAll mode a message stays only if its
        // header pass already matched every group, otherwise it is dropped.
        if (position >= bodyLookups) {
            if (requireAll && entry.matched == groupCount)
                kept.append(entry);
            continue;
        }
        const std::optional<MessageBody> body = cachedBody(entry.message, store);
        QString bodyText;
        QStringList attachmentNames;
        if (body) {
            if (body->text)
                bodyText = CharacterLimit::first(*body->text, bodyCharacters).toString();
            for (const Attachment &attachment : body->attachments) {
                if (!attachment.isInline)
                    attachmentNames << attachment.filename;
            }
        }
        // The rescore sees the preview, up to 8,000 characters of plain body and the names of
        // non-inline attachments; the header-pass score is discarded.
        const QString full = entry.message.preview + u'\n' + bodyText + u'\n' + attachmentNames.join(u' ');
        const auto [points, matched] = score(entry.message, full, groups, preferred);
        // requireAll needs every group matched; otherwise one point is enough, which the preferred
        // bonus alone supplies.
        if (requireAll ? matched == groupCount : points >= 1)
            kept.append(Ranked{entry.message, points, matched});
    }
    sortByPoints(kept);
    return unique(messagesOf(kept), limit);
}

QList<MessageSummary> search(QStringView query, const MailStoreView &store, const std::optional<QString> &accountID,
                             qsizetype limit)
{
    // Tokens such as from:alex, -has:attachment or subject:"quarterly report" are lifted out of
    // the text and later passed as fields, not as concept words.
    static const Regex operatorTerm(uR"((?i)(?<!\S)-?(?:from|to|cc|subject|has|is|label):(?:"[^"]+"|[^\s]+))"_qs);
    static const Regex senderPhrase(
        uR"((?i)\bfrom\s+("[^"]+"|[\p{L}\p{N}@._+-]+(?:\s+[\p{L}\p{N}@._+-]+){0,2}?)(?=\s+(?:with|without|about|regarding|today|yesterday|this|last|past|on|in|only|just|sirf)\b|[?.!,]*\s*$))"_qs);
    static const Regex scopeWords(
        uR"((?i)\b(?:(?:last|past) [1-9][0-9]{0,3} days?|(?:with|without|has|no) (?:an? )?attachments?|starred|flagged|already read|only|regarding)\b)"_qs);
    static const QSet<QString> notNames{u"the"_qs,   u"last"_qs,      u"past"_qs, u"this"_qs,
                                        u"today"_qs, u"yesterday"_qs, u"read"_qs, u"unread"_qs};

    QStringList operators;
    for (const Regex::Match &match : operatorTerm.matchAll(query))
        operators << match.captured();
    QString rest = operatorTerm.replaceAll(query, u" "_qs);

    const double now = store.now();
    const SearchCalendar calendar = store.calendar();
    // The scope is read before scope words are stripped, so "last 7 days" still sets the window
    // though scopeWords removes it below.
    const Scope queryScope = scope(rest, now, calendar);

    if (const std::optional<Regex::Match> match = senderPhrase.match(rest)) {
        const QString matched = match->captured();
        // Five characters drop "from" and one space; further spaces and punctuation are trimmed
        // next.
        QString value = matched.mid(5);
        auto trimmable = [](QChar c) { return c == u' ' || c == u'.' || c == u'?' || c == u',' || c == u'!'; };
        while (!value.isEmpty() && trimmable(value.front()))
            value.remove(0, 1);
        while (!value.isEmpty() && trimmable(value.back()))
            value.chop(1);
        // A phrase that is itself a time phrase, as in "from last week", or a common word such as
        // "from the", stays in the text. Otherwise "from accounts team" becomes from:"accounts
        // team" and is cut out.
        if (!scope(matched, now, calendar).start && !notNames.contains(UnicodeText::lowercased(value))) {
            if (!value.startsWith(u'"'))
                value = u'"' + value + u'"';
            operators << u"from:"_qs + value;
            // The match positions still fit rest, which has not changed since it was matched.
            rest.replace(match->start(), match->length(), u" "_qs);
        }
    }
    rest = scopeWords.replaceAll(rest, u" "_qs);
    return relevant(rest, store, accountID, limit, queryScope, true, {}, operators.join(u' '));
}

std::optional<qsizetype> simpleCount(QStringView question, const MailStoreView &store,
                                     const std::optional<QString> &accountID)
{
    // Counting only runs for "how many"/"kitne" questions about mail with no content words; any
    // other question returns nothing so a caller can rank instead.
    static const Regex countWords(uR"(\b(how many|kitn[ei])\b)"_qs);
    static const Regex mailWords(uR"(\b(e-?mails?|mails?|messages?|unread)\b)"_qs);
    static const Regex arrivalWords(uR"(\b(received|got|arrived|aay[ei])\b)"_qs);
    static const Regex readWord(uR"(\bread\b)"_qs);

    const QString lowered = UnicodeText::lowercased(question);
    if (!countWords.contains(lowered) || !mailWords.contains(lowered))
        return std::nullopt;
    if (!concepts(question).isEmpty())
        return std::nullopt;
    const Scope questionScope = scope(question, store.now(), store.calendar());
    QList<MessageSummary> messages;
    // Arrival words restrict the count to the inbox; otherwise inbox and archive count, with sent
    // mail removed.
    if (arrivalWords.contains(lowered)) {
        messages = pool(questionScope, store, accountID, true);
    } else {
        messages = pool(questionScope, store, accountID, false);
        messages.removeIf([&](const MessageSummary &message) { return store.role(message) == FolderRole::sent; });
    }
    if (!questionScope.unreadOnly && readWord.contains(lowered))
        messages.removeIf([](const MessageSummary &message) { return !message.seen; });
    // The limit equals the list size, so deduplication drops copies but never truncates.
    return unique(messages, messages.size()).size();
}

QString excerpt(const MessageSummary &message, const std::optional<MessageBody> &body, QStringView question,
                qsizetype chars, const SearchCalendar &calendar)
{
    static const Regex longLink(uR"(https?://\S{100,})"_qs);
    static const Regex whiteSpace(uR"(\s+)"_qs);
    static const Regex asksWhen(
        uR"((?i)\bwhen\b.*\b(send|sent|receive|received|arrive|arrived|get)\b|\b(e-?mail|message)\s+(date|timestamp)\b|\bkab\b.*\b(aaya|aayi|aaye|bheja|bheji|mila|mili|receive)\b)"_qs);

    const QString source = text(body).value_or(message.preview);
    // Links with 100 or more non-space characters are removed and runs of whitespace collapse to
    // one space before measuring.
    const QString cleaned = UnicodeText::trimmed(whiteSpace.replaceAll(longLink.replaceAll(source, QString()), u" "_qs));
    const QList<qsizetype> breaks = Graphemes::boundaries(cleaned);
    // The boundary list holds both ends of the text, so length is its grapheme count and chars is
    // measured in graphemes.
    const qsizetype length = breaks.size() - 1;
    auto piece = [&](qsizetype from, qsizetype count) {
        // Both ends are clamped to length, so a window running past the end is simply shorter.
        const qsizetype start = breaks[qMin(from, length)];
        const qsizetype end = breaks[qMin(from + count, length)];
        return cleaned.sliced(start, end - start);
    };

    QString part;
    if (length <= chars) {
        part = cleaned;
    } else {
        const QList<QStringList> groups = concepts(question);
        // The first third is always shown and the rest goes to the best window: chars 300 gives
        // head 100, window 200 and step 100, scanning windows up to 32,000 graphemes past the
        // head.
        const qsizetype head = chars / 3;
        const qsizetype window = chars - head;
        const qsizetype restLength = qMin(length - head, excerptSearchCharacters);
        const qsizetype step = qMax<qsizetype>(1, window / 2);
        qsizetype bestOffset = -1;
        int bestHits = 0;
        for (qsizetype offset = 0; offset < restLength && !groups.isEmpty(); offset += step) {
            const WordSet windowWords = wordSet(piece(head + offset, qMin(window, restLength - offset)));
            int hits = 0;
            for (const QStringList &group : groups) {
                for (const QString &term : group) {
                    if (holdsForm(windowWords, term)) {
                        ++hits;
                        break;
                    }
                }
            }
            // Only a strictly better window replaces the best, so the earliest wins ties; each
            // group counts once per window.
            if (hits > bestHits) {
                bestHits = hits;
                bestOffset = offset;
            }
        }
        // A best window at offset 0 adjoins the head, and no window at all leaves bestOffset at
        // -1; both give the plain opening.
        if (bestOffset > 0) {
            part = piece(0, head) + u" \u2026 "_qs + piece(head + bestOffset, qMin(window, restLength - bestOffset))
                + u" \u2026"_qs;
        } else {
            part = piece(0, chars) + u" \u2026"_qs;
        }
    }

    QStringList lines;
    lines << u"From: "_qs + message.from.display() + u" <"_qs + message.from.email + u'>';
    // The timestamp line appears only when the question asks when mail came, shown in the
    // calendar's time zone with the default locale.
    if (asksWhen.contains(question)) {
        const QDateTime date = Timestamp::toDateTime(message.date).toTimeZone(calendar.timeZone);
        const QLocale locale;
        lines << u"Email timestamp: "_qs + locale.toString(date.date(), QLocale::LongFormat) + u", "_qs
                + locale.toString(date.time(), QLocale::ShortFormat);
    }
    lines << u"Subject: "_qs + message.subject;
    lines << (body ? u"Message: "_qs : u"Preview: "_qs) + part;
    return lines.join(u'\n');
}

} // namespace MailRetriever
