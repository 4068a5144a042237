/*
 * Matches messages against two query languages. The exact one splits a query into terms, each with
 * an optional field operator and negation, and requires every term to hold. The natural one turns
 * plain words into concepts widened by groups of related words, alongside date and flag filters
 * from MailRetriever's scope. Both lean on per-thread caches: the last parsed query, one Indexed
 * entry per message with its header tokens and a folded body prefix with trigram bits, and a store
 * of whole folded bodies. Each body cache is dropped once its byte budget would be passed.
 */
#include "SearchMatcher.h"

#include "CharacterLimit.h"
#include "Graphemes.h"
#include "SearchText.h"
#include "UnicodeText.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <memory>
#include <vector>

namespace {

// A word before a colon becomes a field only if it is one of these names. Any other word with a
// colon stays part of the value, as in "xyz:abc".
constexpr std::array operatorNames{u"from", u"to", u"cc", u"subject", u"has", u"is", u"in", u"label"};

// The natural index keeps the first 20,000 characters of a body: enough for the text people search for,
// and the same for every message however long its quoted history.
constexpr qsizetype indexedBodyCharacters = 20000;
// The same bound in bytes (4 per character of ordinary text), so that no sequence of combining marks can
// make one entry large.
constexpr qsizetype indexedBodyBytes = 4 * indexedBodyCharacters;
// Lower-cased bodies kept for word-for-word search, all together; past it the cache starts again.
constexpr qsizetype foldedBodyBudget = 64 * 1024 * 1024;
// Bodies larger than this are folded on each search rather than kept.
constexpr qsizetype maxFoldedBodyBytes = 2 * 1024 * 1024;

bool isWhiteSpace(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c));
}

const std::optional<QString> *bodyText(const MessageSummary &message, const MailStoreView &store)
{
    const MessageBody *body = store.body(message.id);
    return body && body->text ? &body->text : nullptr;
}

qint64 utf8Length(QStringView text)
{
    // Counts UTF-8 bytes without converting the text. A paired surrogate counts 4 bytes for its
    // two units and a lone surrogate 3; for example "é" counts 2.
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// glibc's memmem (two-way with vector scans) is several times faster than a general search on body-sized text.
bool containsBytes(const QByteArray &haystack, const QByteArray &needle)
{
    return !needle.isEmpty()
        && memmem(haystack.constData(), size_t(haystack.size()), needle.constData(), size_t(needle.size())) != nullptr;
}

struct FoldedBody {
    quint64 bodyRevision = 0;
    QByteArray utf8;
};

struct FoldedBodies {
    QHash<QString, FoldedBody> entries;
    qsizetype bytes = 0;
};

FoldedBodies &foldedBodies()
{
    thread_local FoldedBodies cache;
    return cache;
}

// The lower-cased body text as UTF-8, folded once per change of the body.
QByteArray foldedBody(const QString &id, quint64 bodyRevision, const QString &text)
{
    // A hit needs the same body revision; an entry with an older revision is replaced below.
    FoldedBodies &cache = foldedBodies();
    if (const auto found = cache.entries.constFind(id); found != cache.entries.cend() && found->bodyRevision == bodyRevision)
        return found->utf8;
    QByteArray utf8 = SearchText::fold(text).toUtf8();
    // Bodies over 2 MiB of UTF-8 are returned without being cached, so one huge body cannot flush
    // all the others.
    if (utf8.size() > maxFoldedBodyBytes)
        return utf8;
    // Past the budget the whole cache is dropped at once, not its oldest entries.
    if (cache.bytes + utf8.size() > foldedBodyBudget) {
        cache.entries.clear();
        cache.bytes = 0;
    }
    // Replacing an entry subtracts its old size, so `bytes` stays the sum of the kept entries.
    if (const auto old = cache.entries.constFind(id); old != cache.entries.cend())
        cache.bytes -= old->utf8.size();
    cache.entries.insert(id, FoldedBody{bodyRevision, utf8});
    cache.bytes += utf8.size();
    return utf8;
}

bool containsFolded(QStringView folded, const QString &value)
{
    // Trivially composed values are compared as they are; any other value is composed first, so it
    // compares with the folded text.
    if (SearchText::isTriviallyComposed(value))
        return SearchText::contains(folded, value);
    return SearchText::contains(folded, SearchText::composed(value));
}

bool people(const QList<MailAddress> &addresses, const QString &value)
{
    for (const MailAddress &address : addresses) {
        if (containsFolded(SearchText::fold(address.email), value) || containsFolded(SearchText::fold(address.name), value))
            return true;
    }
    return false;
}

// The header text a plain word of a query is looked for in, folded.
QString foldedHeader(const MessageSummary &message)
{
    // Fields are joined with single spaces, so a needle holding a space can match across two
    // neighbouring fields. Recipients contribute only their addresses.
    QString text;
    text += message.subject;
    text += u' ';
    text += message.from.name;
    text += u' ';
    text += message.from.email;
    text += u' ';
    text += message.preview;
    text += u' ';
    for (qsizetype i = 0; i < message.to.size(); ++i) {
        if (i > 0)
            text += u' ';
        text += message.to[i].email;
    }
    SearchText::foldInPlace(text);
    return text;
}

// Declared ahead because freeText() reads the indexed entries defined further down.
struct Indexed;
const Indexed &indexed(const MessageSummary &message, const MailStoreView &store);
const QByteArray &foldedHeaderOf(const Indexed &entry);

bool freeText(const SearchMatcher::Term &term, const MessageSummary &message, const MailStoreView &store)
{
    // The folded header is kept with the message's words: a key typed into a search then reads it instead of
    // making it again for every message. The word's bytes are worked out once per search.
    thread_local std::pair<QString, QByteArray> needle;
    // The UTF-8 needle is rebuilt only when the term's value changes, so a search across many
    // messages composes it once.
    if (needle.first != term.value || needle.second.isEmpty())
        needle = {term.value, SearchText::composed(term.value).toUtf8()};
    // The header is tried first. The body is read only when the header misses and a text body is
    // held.
    if (containsBytes(foldedHeaderOf(indexed(message, store)), needle.second))
        return true;
    const std::optional<QString> *body = bodyText(message, store);
    if (!body)
        return false;
    // The body is folded at most once per revision through the folded-body cache, unless it is too
    // large to keep.
    return containsBytes(foldedBody(message.id, store.bodyRevision(message.id), **body), needle.second);
}

struct ParsedTerms {
    QString query;
    QList<SearchMatcher::Term> terms;
};

// ---- natural search -------------------------------------------------------------------------------------

const std::array<QStringList, 14> &meaningGroups()
{
    // Order matters here. natural() treats group 0 as the code group and recognises the newsletter
    // group by its first word, so those positions and first entries must stay.
    static const std::array<QStringList, 14> groups{
        QStringList{u"otp"_qs, u"code"_qs, u"passcode"_qs, u"verification"_qs, u"verify"_qs, u"2fa"_qs,
                    u"one-time"_qs, u"onetime"_qs},
        QStringList{u"bill"_qs, u"invoice"_qs, u"receipt"_qs},
        QStringList{u"payment"_qs, u"paid"_qs, u"pay"_qs, u"charged"_qs, u"debited"_qs, u"credited"_qs,
                    u"transaction"_qs, u"txn"_qs, u"spent"_qs, u"paisa"_qs, u"paise"_qs},
        QStringList{u"order"_qs, u"package"_qs, u"delivery"_qs, u"delivered"_qs, u"shipped"_qs, u"shipment"_qs,
                    u"parcel"_qs, u"courier"_qs, u"dispatched"_qs, u"tracking"_qs},
        QStringList{u"flight"_qs, u"boarding"_qs, u"ticket"_qs, u"pnr"_qs, u"itinerary"_qs, u"booking"_qs},
        QStringList{u"password"_qs, u"reset"_qs},
        QStringList{u"login"_qs, u"signin"_qs, u"sign-in"_qs, u"signed"_qs, u"logged"_qs},
        QStringList{u"meeting"_qs, u"invite"_qs, u"invitation"_qs, u"calendar"_qs, u"zoom"_qs},
        QStringList{u"salary"_qs, u"payroll"_qs, u"payslip"_qs},
        QStringList{u"job"_qs, u"interview"_qs, u"hiring"_qs, u"recruiter"_qs, u"application"_qs},
        QStringList{u"refund"_qs, u"refunded"_qs},
        QStringList{u"statement"_qs, u"e-statement"_qs},
        QStringList{u"newsletter"_qs, u"digest"_qs, u"weekly"_qs},
        QStringList{u"offer"_qs, u"sale"_qs, u"discount"_qs, u"deal"_qs, u"coupon"_qs},
    };
    return groups;
}

const QSet<QString> &filler()
{
    static const QSet<QString> set = [] {
        // Starts from MailRetriever's stopwords. It adds chat fillers, mail prefixes and words
        // about dates, read state and attachments, so none of these forms a concept. "code" is
        // removed so that it can still be a concept.
        QSet<QString> words = MailRetriever::stopwords();
        const char *const more[] = {
            "wala", "wali", "wale", "waala", "waali", "bhai", "plz", "pls", "please", "regarding", "related", "re",
            "fw", "fwd", "via", "jo", "jisme", "jismein", "aaya", "aayi", "aaye", "tha", "thi", "the", "unread",
            "unseen", "starred", "flagged", "attachment", "attachments", "attached", "without", "with", "today",
            "yesterday", "week", "month", "past", "last", "this", "hafte", "mahine", "pichle", "pichhle"};
        for (const char *word : more)
            words.insert(QString::fromUtf8(word));
        words.remove(u"code"_qs);
        return words;
    }();
    return set;
}

bool isInteger(const QString &word)
{
    // Accepts an optional sign followed by ASCII digits that fit in a long long. "+12" passes;
    // "-", "1e3" and a 30-digit number do not.
    qsizetype i = (word.startsWith(u'+') || word.startsWith(u'-')) ? 1 : 0;
    if (i >= word.size())
        return false;
    for (qsizetype j = i; j < word.size(); ++j) {
        if (word[j] < u'0' || word[j] > u'9')
            return false;
    }
    bool ok = false;
    word.toLongLong(&ok);
    return ok;
}

// ASCII text counts one per code unit; anything else counts grapheme clusters. Example: "é"
// written as "e" plus a combining mark counts 1.
qsizetype characterCount(QStringView text)
{
    return SearchText::isAscii(text) ? text.size() : Graphemes::count(text);
}

QStringView firstCharacter(QStringView text)
{
    if (text.isEmpty())
        return text;
    // Fast path: an ASCII first unit, followed by nothing or by a unit below U+0300, is taken
    // alone. Otherwise CharacterLimit picks the first character.
    if (text[0].unicode() < 0x80 && (text.size() == 1 || text[1].unicode() < 0x300))
        return text.first(1);
    return CharacterLimit::first(text, 1);
}

// A 4,096-bit summary of the byte trigrams of an indexed body: a needle with a trigram whose bit is clear cannot
// occur in the body, so most bodies are passed over without a search.
using TrigramBits = std::array<quint64, 64>;

quint32 trigramBit(uchar a, uchar b, uchar c)
{
    // Packs the three bytes into 24 bits, multiplies to spread them, and keeps the top 12 bits of
    // the 32-bit product, giving a bit index from 0 to 4095.
    return ((quint32(a) << 16 | quint32(b) << 8 | quint32(c)) * 2654435761u) >> 20;
}

TrigramBits trigramsOf(const QByteArray &bytes)
{
    TrigramBits bits{};
    // Text shorter than 3 bytes sets no bits.
    for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
        const quint32 bit = trigramBit(uchar(bytes[i]), uchar(bytes[i + 1]), uchar(bytes[i + 2]));
        // The index's upper 6 bits choose one of the 64 blocks and its lower 6 bits the bit within
        // that block.
        bits[bit >> 6] |= quint64(1) << (bit & 63);
    }
    return bits;
}

// One message's words. Every message searched keeps one (the fields share the message's own text), so that
// a key typed into a search reads the words of a large mailbox instead of making them again: the words are
// kept once, as UTF-8, and the costly parts (a body, its trigrams) only for messages that have one.
struct Indexed {
    // Copies of the message fields that indexed() compares to tell whether this entry is still
    // current.
    QString subject;
    QString preview;
    QString fromName;
    QString fromEmail;
    QList<MailAddress> to;
    QList<QString> gmailLabels;
    quint64 bodyRevision = 0;
    // The UTF-8 length of the whole body, not just the kept prefix; -1 when there is no body.
    qint64 bodyLength = -1;
    // "\n" + every token + "\n", as UTF-8: equality, prefix and containment tests become one search each.
    QByteArray joinedTokens;
    // The header a plain word of a query is looked for in, folded, as UTF-8.
    QByteArray foldedHeader;
    // The first characters of the body, folded, as UTF-8.
    std::optional<QByteArray> body;
    // Shared, so copying an entry shares the 512-byte summary instead of duplicating it.
    std::shared_ptr<const TrigramBits> bodyTrigrams;
};

// One option of a concept with everything the matching of one message needs, worked out once per query.
struct PreparedOption {
    QString word;
    QString stem;
    qsizetype length = 0;
    qsizetype stemLength = 0;
    // How many edits a typo may have: 1 for words of up to 7 characters, 2 above that.
    int allowance = 1;
    QString first;
    QByteArray utf8;
    QByteArray stemUtf8;
    QByteArray wholeWord;
    QByteArray wholeStem;
    QByteArray wordStart;
    // "\n" + the first character: where a token that may be a typo of the word starts.
    QByteArray firstStart;
    QList<quint32> trigrams;
};

struct PreparedConcept {
    bool isCode = false;
    bool isNewsletter = false;
    QList<PreparedOption> options;
};

struct PreparedQuery {
    SearchMatcher::NaturalQuery query;
    QList<PreparedConcept> concepts;
};

PreparedOption prepared(const QString &word)
{
    PreparedOption option;
    option.word = word;
    option.length = characterCount(word);
    option.stem = word;
    option.stemLength = option.length;
    // Only words over 3 characters lose a final "s": "bus" keeps it, while "bills" stems to
    // "bill".
    if (option.length > 3 && word.endsWith(u's')) {
        option.stem.chop(1);
        option.stemLength = option.length - 1;
    }
    option.allowance = option.length <= 7 ? 1 : 2;
    option.first = firstCharacter(word).toString();
    option.utf8 = word.toUtf8();
    option.stemUtf8 = option.stem.toUtf8();
    // These "\n"-framed needles match a whole token, or the start of one, in the "\n"-joined token
    // list.
    option.wholeWord = "\n" + option.utf8 + "\n";
    option.wholeStem = "\n" + option.stemUtf8 + "\n";
    option.wordStart = "\n" + option.utf8;
    option.firstStart = "\n" + option.first.toUtf8();
    // Collects the word's distinct trigram bits. A word under 3 bytes gets none.
    for (qsizetype i = 0; i + 2 < option.utf8.size(); ++i) {
        const quint32 bit = trigramBit(uchar(option.utf8[i]), uchar(option.utf8[i + 1]), uchar(option.utf8[i + 2]));
        if (!option.trigrams.contains(bit))
            option.trigrams.append(bit);
    }
    return option;
}

struct NaturalCaches {
    std::optional<std::pair<QString, PreparedQuery>> lastQuery;
    QHash<QString, Indexed> index;
    qsizetype bodyBytes = 0;
    std::optional<ParsedTerms> lastTerms;
};

NaturalCaches &caches()
{
    thread_local NaturalCaches state;
    return state;
}

const QList<SearchMatcher::Term> &cachedTerms(QStringView query)
{
    NaturalCaches &state = caches();
    // Terms are parsed again only when the query text changes, so matching many messages parses
    // the query once.
    if (!state.lastTerms || state.lastTerms->query != query)
        state.lastTerms = ParsedTerms{query.toString(), SearchMatcher::terms(query)};
    return state.lastTerms->terms;
}

const Indexed &indexed(const MessageSummary &message, const MailStoreView &store)
{
    NaturalCaches &state = caches();
    const std::optional<QString> *text = bodyText(message, store);
    // Without a body the revision is 0. The entry then stays current until a body appears or a
    // header field changes.
    const quint64 bodyRevision = text ? store.bodyRevision(message.id) : 0;
    if (const auto found = state.index.constFind(message.id); found != state.index.cend()) {
        // Any change to a compared field, or to the body revision, rebuilds the whole entry.
        if (found->bodyRevision == bodyRevision && found->subject == message.subject && found->preview == message.preview
            && found->fromName == message.from.name && found->fromEmail == message.from.email && found->to == message.to
            && found->gmailLabels == message.gmailLabels)
            return *found;
    }

    Indexed entry{message.subject, message.preview, message.from.name, message.from.email, message.to,
                  message.gmailLabels, bodyRevision, -1, {}, foldedHeader(message).toUtf8(), {}, {}};
    // Frames the tokens with "\n" on both sides, so the first and last tokens also have a
    // separator at each end.
    entry.joinedTokens = "\n" + SearchMatcher::headerWords(message).join(u'\n').toUtf8() + "\n";
    entry.joinedTokens.squeeze();
    if (text) {
        const QString &body = **text;
        entry.bodyLength = utf8Length(body);
        // Only the first 20,000 characters are folded. The bytes are then capped as well, because
        // folding and combining marks can push them past 80,000.
        QByteArray folded = SearchText::fold(CharacterLimit::first(body, indexedBodyCharacters)).toUtf8();
        if (folded.size() > indexedBodyBytes) {
            qsizetype cut = indexedBodyBytes;
            // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut lands on the first
            // byte of a character and no partial character remains.
            while (cut > 0 && (uchar(folded[cut]) & 0xC0) == 0x80)
                --cut;
            folded.truncate(cut);
        }
        entry.bodyTrigrams = std::make_shared<const TrigramBits>(trigramsOf(folded));
        entry.body = folded;
    }

    const qsizetype bytes = entry.body ? entry.body->size() : 0;
    // If this body would pass the budget, every entry with a body is dropped first; the new entry
    // is inserted afterwards, so the count restarts with it.
    if (state.bodyBytes + bytes > foldedBodyBudget) {
        // The bodies start again; the words of every message stay.
        state.index.removeIf([](const auto &each) { return each.value().body.has_value(); });
        state.bodyBytes = 0;
    }
    // A replaced entry's body bytes leave the count before the new ones are added.
    if (const auto old = state.index.constFind(message.id); old != state.index.cend() && old->body)
        state.bodyBytes -= old->body->size();
    state.bodyBytes += bytes;
    return *state.index.insert(message.id, std::move(entry));
}


const QByteArray &foldedHeaderOf(const Indexed &entry)
{
    return entry.foldedHeader;
}

bool mayContain(const TrigramBits &bits, const QList<quint32> &needle)
{
    for (const quint32 bit : needle) {
        if (!(bits[bit >> 6] & (quint64(1) << (bit & 63))))
            return false;
    }
    return true;
}

// The token holding the byte at `at` of a "\n"-joined token list.
QByteArrayView tokenAround(const QByteArray &joined, qsizetype at)
{
    // The joined list begins and ends with "\n". The token therefore lies between the separator at
    // or before `at` and the next one after it.
    const qsizetype start = joined.lastIndexOf('\n', at) + 1;
    const qsizetype end = joined.indexOf('\n', at);
    return QByteArrayView(joined).sliced(start, end - start);
}

bool likeByTypo(const PreparedOption &option, const Indexed &entry);

bool likePrepared(const PreparedOption &option, const Indexed &entry)
{
    const QByteArray &joined = entry.joinedTokens;
    // The stem is a prefix of the word: where it occurs nowhere, no token equals, begins with or contains either.
    if (!containsBytes(joined, option.stemUtf8))
        return option.length >= 5 && likeByTypo(option, entry);
    // A token equal to the word or to its stem matches.
    if (containsBytes(joined, option.wholeWord) || containsBytes(joined, option.wholeStem))
        return true;
    // A token starting with the word matches, for words over 2 characters.
    if (option.length > 2 && containsBytes(joined, option.wordStart))
        return true;
    if (option.stemLength > 3) {
        // Checks the token around each occurrence of the stem. It matches when it equals the stem
        // or has more characters, the same containment rule likeTokens uses.
        for (qsizetype at = joined.indexOf(option.stemUtf8); at >= 0; at = joined.indexOf(option.stemUtf8, at + 1)) {
            const QByteArrayView token = tokenAround(joined, at);
            if (token == option.stemUtf8 || characterCount(QString::fromUtf8(token)) > option.stemLength)
                return true;
        }
    }
    return option.length >= 5 && likeByTypo(option, entry);
}

bool likeByTypo(const PreparedOption &option, const Indexed &entry)
{
    // Only tokens that begin with the word's first character can be a typo of it: they are found by their bytes,
    // and only those are read as text.
    const QByteArray &joined = entry.joinedTokens;
    // Each token that starts with the first character's bytes is read as text. It passes when its
    // length is within the allowance, its whole first character is equal, and its edit distance is
    // within the allowance.
    for (qsizetype at = joined.indexOf(option.firstStart); at >= 0; at = joined.indexOf(option.firstStart, at + 1)) {
        const QString token = QString::fromUtf8(tokenAround(joined, at + 1));
        if (qAbs(characterCount(token) - option.length) <= option.allowance && firstCharacter(token) == option.first
            && SearchMatcher::distance(option.word, token, option.allowance))
            return true;
    }
    return false;
}

// Applies likePrepared's rules to plain strings, for callers without an Indexed entry. A token
// matches if it equals the word or stem, starts with a word of over 2 characters, contains a stem
// of over 3, or is a typo of a word of 5 or more characters.
bool likeTokens(const QString &word, const QStringList &tokens, const QList<qsizetype> &lengths)
{
    const qsizetype wordLength = characterCount(word);
    QString stem = word;
    if (wordLength > 3 && word.endsWith(u's'))
        stem.chop(1);
    // The stem has one character fewer than the word only when its "s" was actually dropped.
    const qsizetype stemLength = stem.size() == word.size() ? wordLength : wordLength - 1;
    const qsizetype allowance = wordLength <= 7 ? 1 : 2;
    const QStringView wordFirst = firstCharacter(word);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens[i];
        if (token == word || token == stem)
            return true;
        if (wordLength > 2 && token.startsWith(word))
            return true;
        const qsizetype tokenLength = lengths[i];
        if (stemLength > 3 && tokenLength > stemLength && token.contains(stem))
            return true;
        if (wordLength >= 5 && qAbs(tokenLength - wordLength) <= allowance && firstCharacter(token) == wordFirst
            && SearchMatcher::distance(word, token, int(allowance)))
            return true;
    }
    return false;
}

const PreparedQuery &preparedNatural(QStringView query, const MailStoreView &store);

} // namespace

namespace SearchMatcher {

bool NaturalQuery::hasFilters() const
{
    return scope.start || scope.unreadOnly || scope.readOnly || scope.starredOnly || scope.needsReplyOnly
        || scope.hasAttachments;
}

QList<Term> terms(QStringView query)
{
    // Works on lower-cased code points, so surrogate pairs need no special care; `slice` turns a
    // range back into a QString.
    const QList<uint> text = UnicodeText::lowercased(query).toUcs4();
    const qsizetype n = text.size();
    auto slice = [&](qsizetype from, qsizetype to) {
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()) + from, to - from);
    };
    QList<Term> result;
    qsizetype i = 0;
    while (true) {
        while (i < n && isWhiteSpace(text[i]))
            ++i;
        if (i >= n)
            break;
        Term term;
        // A leading "-" negates only when a non-space follows it, so a lone "-" stays a plain
        // term.
        if (text[i] == u'-' && i + 1 < n && !isWhiteSpace(text[i + 1])) {
            term.negated = true;
            ++i;
        }
        qsizetype scan = i;
        while (scan < n && QChar::isLetter(text[scan]))
            ++scan;
        // Letters followed by a colon become a field only when the name is listed. Example:
        // "-from:bob" gives a negated from term with the value "bob".
        if (scan > i && scan < n && text[scan] == u':') {
            const QString name = slice(i, scan);
            for (const char16_t *candidate : operatorNames) {
                if (name == QStringView(candidate)) {
                    term.field = name;
                    i = scan + 1;
                    break;
                }
            }
        }
        QString value;
        if (i >= n) {
            value.clear();
        } else if (text[i] == u'"') {
            term.quoted = true;
            qsizetype end = i + 1;
            while (end < n && text[end] != u'"')
                ++end;
            value = slice(i + 1, end);
            i = end < n ? end + 1 : end;
        } else {
            qsizetype end = i;
            while (end < n && !isWhiteSpace(text[end]))
                ++end;
            value = slice(i, end);
            i = end;
        }
        // Terms with an empty value, such as "from:" at the end of a query, are dropped.
        term.value = UnicodeText::trimmedSpaces(value);
        if (!term.value.isEmpty())
            result.append(term);
    }
    return result;
}

bool hit(const Term &term, const MessageSummary &message, const MailStoreView &store)
{
    // Terms without a field, and those with the "in" field, fall through to freeText() below.
    const QString field = term.field.value_or(QString());
    const QString &value = term.value;
    if (field == u"from")
        return people({message.from}, value);
    if (field == u"to")
        return people(message.to, value);
    if (field == u"cc")
        return people(message.cc, value);
    if (field == u"subject")
        return containsFolded(SearchText::fold(message.subject), value);
    if (field == u"label") {
        for (const QString &id : message.labelIDs) {
            const MailLabel *label = store.label(id);
            if (label && containsFolded(SearchText::fold(label->name), value))
                return true;
        }
        return false;
    }
    if (field == u"has")
        return !value.startsWith(u"attachment"_qs) || message.hasAttachments;
    if (field == u"is") {
        if (value == u"unread")
            return !message.seen;
        if (value == u"read")
            return message.seen;
        if (value == u"starred" || value == u"flagged")
            return message.flagged;
        if (value == u"pinned")
            return message.pinned;
        if (value == u"snoozed")
            return message.snoozedUntil.has_value();
        // An is: value not listed here accepts every message.
        return true;
    }
    return freeText(term, message, store);
}

bool exactMatches(const MessageSummary &message, QStringView query, const MailStoreView &store)
{
    for (const Term &term : cachedTerms(query)) {
        // A term fails when its hit equals its negation: a plain term must hit, and a negated one
        // must miss.
        if (hit(term, message, store) == term.negated)
            return false;
    }
    return true;
}

QStringList words(QStringView text)
{
    QStringList result;
    for (const QString &piece : SearchText::split(SearchText::fold(text), u"-")) {
        qsizetype begin = 0;
        // Strips hyphens from both ends of each piece; a piece made only of hyphens is dropped.
        qsizetype end = piece.size();
        while (begin < end && piece[begin] == u'-')
            ++begin;
        while (end > begin && piece[end - 1] == u'-')
            --end;
        if (end > begin)
            result.append(piece.sliced(begin, end - begin));
    }
    return result;
}

QStringList headerWords(const MessageSummary &message)
{
    QStringList header{message.from.name, message.from.email, message.subject, message.preview};
    for (const MailAddress &recipient : message.to)
        header << recipient.name + u' ' + recipient.email;
    header << message.gmailLabels;
    QSet<QString> distinct;
    QStringList tokens;
    for (const QString &word : words(header.join(u' '))) {
        if (distinct.contains(word))
            continue;
        distinct.insert(word);
        tokens.append(word);
    }
    return tokens;
}

NaturalQuery natural(QStringView query, const MailStoreView &store)
{
    return preparedNatural(query, store).query;
}

} // namespace SearchMatcher

namespace {

const PreparedQuery &preparedNatural(QStringView query, const MailStoreView &store)
{
    using namespace SearchMatcher;
    NaturalCaches &state = caches();
    if (state.lastQuery && state.lastQuery->first == query)
        return state.lastQuery->second;

    NaturalQuery parsed;
    QStringList plain;
    for (const Term &term : terms(query)) {
        // Operators, negations and quoted phrases stay exact terms. All other words are joined
        // into the text that the scope parser and the concepts read.
        if (term.field || term.negated || term.quoted)
            parsed.exact.append(term);
        else
            plain.append(term.value);
    }
    const QString plainText = plain.join(u' ');
    parsed.scope = MailRetriever::scope(plainText, store.now(), store.calendar());

    QSet<QString> taken;
    for (const QString &word : words(plainText)) {
        if (filler().contains(word) || taken.contains(word))
            continue;
        taken.insert(word);
        Concept concept_{word, {word}, false, false};
        // A word found in a group becomes a concept whose options are the whole group. Example:
        // "invoice" also matches "bill" and "receipt".
        for (const QStringList &group : meaningGroups()) {
            if (group.contains(word)) {
                concept_.options = group;
                concept_.isNewsletter = group.first() == u"newsletter";
                break;
            }
        }
        concept_.isCode = meaningGroups()[0].contains(word);
        parsed.concepts.append(concept_);
    }
    // When a date scope was found, integer words form no concept, so a number in the query does
    // not also have to appear in the message.
    if (parsed.scope.start) {
        parsed.concepts.removeIf([](const Concept &c) { return isInteger(c.word); });
    }
    PreparedQuery prepared_{parsed, {}};
    for (const Concept &concept_ : parsed.concepts) {
        PreparedConcept each{concept_.isCode, concept_.isNewsletter, {}};
        for (const QString &option : concept_.options)
            each.options.append(prepared(option));
        prepared_.concepts.append(each);
    }
    // Only the last query is kept: the same text returns the cached preparation, and any other
    // text rebuilds it.
    state.lastQuery = std::pair{query.toString(), std::move(prepared_)};
    return state.lastQuery->second;
}

} // namespace

namespace SearchMatcher {

bool naturalMatches(const MessageSummary &message, QStringView query, const MailStoreView &store)
{
    const PreparedQuery &prepared_ = preparedNatural(query, store);
    const NaturalQuery &q = prepared_.query;
    // A natural query with neither concepts nor filters matches nothing, not everything.
    if (q.concepts.isEmpty() && !q.hasFilters())
        return false;
    const MailRetriever::Scope &scope = q.scope;
    // The range is half-open: a message dated exactly at the end falls outside it.
    if ((scope.start && message.date < *scope.start) || (scope.end && message.date >= *scope.end))
        return false;
    if ((scope.unreadOnly && message.seen) || (scope.readOnly && !message.seen)
        || (scope.starredOnly && !message.flagged) || (scope.needsReplyOnly && !message.needsReply))
        return false;
    if (scope.hasAttachments && *scope.hasAttachments != message.hasAttachments)
        return false;
    for (const Term &term : q.exact) {
        if (hit(term, message, store) == term.negated)
            return false;
    }
    if (q.concepts.isEmpty())
        return true;
    const Indexed &entry = indexed(message, store);
    for (const PreparedConcept &concept_ : prepared_.concepts) {
        // A code concept is met by a message carrying a code, and a newsletter concept by one with
        // an unsubscribe link, without looking at any words.
        if (concept_.isCode && message.code)
            continue;
        if (concept_.isNewsletter && message.listUnsubscribe)
            continue;
        bool found = false;
        for (const PreparedOption &option : concept_.options) {
            if (likePrepared(option, entry)) {
                found = true;
                break;
            }
        }
        // The body is searched only when no option matched the header. Options under 3 characters
        // are never looked for there, and the trigram bits rule most bodies out before memmem
        // runs.
        if (!found && entry.body) {
            for (const PreparedOption &option : concept_.options) {
                if (option.length >= 3 && mayContain(*entry.bodyTrigrams, option.trigrams)
                    && containsBytes(*entry.body, option.utf8)) {
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool like(QStringView word, const QStringList &tokens)
{
    // Counts each token's characters once up front, because likeTokens compares lengths for every
    // token.
    QList<qsizetype> lengths;
    lengths.reserve(tokens.size());
    for (const QString &token : tokens)
        lengths.append(characterCount(token));
    return likeTokens(word.toString(), tokens, lengths);
}

// Computes edit distance over UTF-8 bytes with two rolling rows. A differing multi-byte character
// can therefore cost more than one edit.
bool distance(QStringView a, QStringView b, int limit)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    const qsizetype columns = right.size();
    // Words are short: two rows on the stack cover them; longer ones take the heap.
    constexpr qsizetype stackColumns = 64;
    std::array<int, stackColumns + 1> rowStack;
    std::array<int, stackColumns + 1> nextStack;
    std::vector<int> rowHeap;
    std::vector<int> nextHeap;
    int *row = rowStack.data();
    int *next = nextStack.data();
    if (columns > stackColumns) {
        rowHeap.resize(size_t(columns) + 1);
        nextHeap.resize(size_t(columns) + 1);
        row = rowHeap.data();
        next = nextHeap.data();
    }
    for (qsizetype j = 0; j <= columns; ++j)
        row[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= left.size(); ++i) {
        next[0] = int(i);
        int smallest = next[0];
        for (qsizetype j = 1; j <= columns; ++j) {
            const int substitution = row[size_t(j - 1)] + (left[i - 1] == right[j - 1] ? 0 : 1);
            next[size_t(j)] = std::min({substitution, next[size_t(j - 1)] + 1, row[size_t(j)] + 1});
            smallest = std::min(smallest, next[size_t(j)]);
        }
        // A row's minimum never drops in later rows. Once every cell exceeds the limit the final
        // distance must too, so the loop stops early.
        if (smallest > limit)
            return false;
        std::swap(row, next);
    }
    // Example: "invoice" and "invoce" differ by one deletion, so with a limit of 1 the result is
    // true.
    return row[size_t(columns)] <= limit;
}

void clearCaches()
{
    NaturalCaches &state = caches();
    // Clears only the calling thread's caches, since every cache here is thread_local.
    state.lastQuery.reset();
    state.lastTerms.reset();
    state.index.clear();
    state.bodyBytes = 0;
    foldedBodies().entries.clear();
    foldedBodies().bytes = 0;
}

IndexStatistics indexStatistics()
{
    // Reports the number of indexed entries, and the body bytes held by both body caches together.
    return IndexStatistics{caches().index.size(), caches().bodyBytes + foldedBodies().bytes};
}

} // namespace SearchMatcher
