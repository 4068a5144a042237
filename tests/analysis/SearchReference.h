/*
 * Parses a search query into terms and checks messages against them. exactMatches requires every
 * term to hold, honouring negation. naturalMatches keeps fielded, negated and quoted terms exact,
 * and takes a date range and flag filters from MailRetriever::scope. It then turns the remaining
 * words into concepts widened by synonym groups, each of which must fuzzily match a header token
 * or appear in the body. smartFolderMatches applies a folder's rules under "all" or "any".
 */
#pragma once

// Plain implementations of search and smart-folder matching written straight from their rules, without
// caches, indexes or fast paths. The differential tests compare the product's optimised matchers with them.

#include "Graphemes.h"
#include "MailRetriever.h"
#include "MailStoreView.h"
#include "SmartFolder.h"
#include "UnicodeText.h"

#include <QSet>
#include <QStringList>

#include <unicode/uchar.h>

namespace SearchReference {

// Lower-case, and compare canonically equivalent text alike.
inline QString lower(const QString &text)
{
    // Lower-cases first, then puts the text in NFC, so both forms of an accented letter compare
    // equal.
    return UnicodeText::lowercased(text).normalized(QString::NormalizationForm_C);
}

inline bool has(const QString &haystack, const QString &needle)
{
    // An empty needle never matches. Both sides are normalised here too, because callers lower
    // only the haystack.
    return !needle.isEmpty() && haystack.normalized(QString::NormalizationForm_C).contains(needle.normalized(QString::NormalizationForm_C));
}

// field is set only for a known name followed by a colon; quoted marks a value taken between
// double quotes.
struct Term {
    std::optional<QString> field;
    QString value;
    bool negated = false;
    bool quoted = false;
};

inline QList<Term> terms(const QString &query)
{
    // The whole query is lower-cased before parsing, so field names and values are lower-case.
    // Working in code points keeps characters outside the BMP whole.
    const QList<uint> q = UnicodeText::lowercased(query).toUcs4();
    auto white = [](uint c) { return u_isUWhiteSpace(UChar32(c)); };
    auto text = [&](qsizetype a, qsizetype b) {
        QString s;
        for (qsizetype i = a; i < b; ++i)
            s += QString::fromUcs4(reinterpret_cast<const char32_t *>(&q[i]), 1);
        return s;
    };
    const QStringList names{u"from"_qs, u"to"_qs, u"cc"_qs, u"subject"_qs, u"has"_qs, u"is"_qs, u"in"_qs, u"label"_qs};
    QList<Term> out;
    qsizetype i = 0;
    for (;;) {
        while (i < q.size() && white(q[i]))
            i++;
        if (i == q.size())
            return out;
        Term t;
        // A '-' negates only when something other than white space follows it. A lone "-" is read
        // as the plain value "-".
        if (q[i] == '-' && i + 1 < q.size() && !white(q[i + 1])) {
            t.negated = true;
            i++;
        }
        qsizetype j = i;
        while (j < q.size() && QChar::isLetter(q[j]))
            j++;
        // "from:maya" gives field "from" and value "maya". "foo:bar" has an unknown name, so it
        // stays the plain value "foo:bar". A bare "from:" at the end yields an empty value, and
        // the term is dropped.
        if (j > i && j < q.size() && q[j] == ':' && names.contains(text(i, j))) {
            t.field = text(i, j);
            i = j + 1;
        }
        QString value;
        // A quoted value runs to the next quote, or to the end when unclosed, so "deck for with no
        // closing quote gives the value deck for.
        if (i < q.size() && q[i] == '"') {
            t.quoted = true;
            qsizetype k = i + 1;
            while (k < q.size() && q[k] != '"')
                k++;
            value = text(i + 1, k);
            i = k < q.size() ? k + 1 : k;
        } else if (i < q.size()) {
            qsizetype k = i;
            while (k < q.size() && !white(q[k]))
                k++;
            value = text(i, k);
            i = k;
        }
        // Terms whose value trims to nothing, such as "" or -"", are dropped along with their
        // negation.
        t.value = UnicodeText::trimmedSpaces(value);
        if (!t.value.isEmpty())
            out.append(t);
    }
}

// A term matches an address when it is found in either the lower-cased email or the lower-cased
// name.
inline bool people(const QList<MailAddress> &list, const QString &value)
{
    for (const MailAddress &a : list) {
        if (has(lower(a.email), value) || has(lower(a.name), value))
            return true;
    }
    return false;
}

// Unknown has: and is: values match everything. A plain term searches subject, sender, preview and
// To emails, then the in-memory body text.
inline bool hit(const Term &t, const MessageSummary &m, const MailStoreView &store)
{
    const QString f = t.field.value_or(QString());
    if (f == u"from")
        return people({m.from}, t.value);
    if (f == u"to")
        return people(m.to, t.value);
    if (f == u"cc")
        return people(m.cc, t.value);
    if (f == u"subject")
        return has(lower(m.subject), t.value);
    if (f == u"label") {
        for (const QString &id : m.labelIDs) {
            for (const MailLabel &label : store.labels()) {
                if (label.id == id) {
                    if (has(lower(label.name), t.value))
                        return true;
                    break;
                }
            }
        }
        return false;
    }
    if (f == u"has")
        return t.value.startsWith(u"attachment"_qs) ? m.hasAttachments : true;
    if (f == u"is") {
        if (t.value == u"unread")
            return !m.seen;
        if (t.value == u"read")
            return m.seen;
        if (t.value == u"starred" || t.value == u"flagged")
            return m.flagged;
        if (t.value == u"pinned")
            return m.pinned;
        if (t.value == u"snoozed")
            return m.snoozedUntil.has_value();
        return true;
    }
    QStringList to;
    for (const MailAddress &a : m.to)
        to << a.email;
    const QString text = m.subject + u' ' + m.from.name + u' ' + m.from.email + u' ' + m.preview + u' ' + to.join(u' ');
    if (has(lower(text), t.value))
        return true;
    const MessageBody *body = store.body(m.id);
    // Uses only the body held in memory (body), never loadBody, so unloaded bodies are never
    // searched.
    return body && body->text && has(lower(*body->text), t.value);
}

inline bool exactMatches(const MessageSummary &m, const QString &query, const MailStoreView &store)
{
    for (const Term &t : terms(query)) {
        // A term rejects the message when a plain term misses or a negated term hits. An empty
        // query keeps every message.
        if (hit(t, m, store) == t.negated)
            return false;
    }
    return true;
}

// Words by user-perceived characters: letters, numbers and hyphens stay together.
inline QStringList naturalWords(const QString &text)
{
    // Splits the text into grapheme clusters and keeps a cluster when its first code point is a
    // letter or number, or when it is a hyphen. Hyphens at the ends are then trimmed. "re: sign-in
    // -code-" gives re, sign-in and code.
    const QString l = lower(text);
    const QList<qsizetype> b = Graphemes::boundaries(l);
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i + 1 < b.size(); ++i) {
        const QString ch = l.mid(b[i], b[i + 1] - b[i]);
        const char32_t first = ch.toUcs4().value(0);
        if (QChar::isLetterOrNumber(first) || ch == u"-") {
            current += ch;
        } else {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces << current;
    QStringList out;
    for (QString p : pieces) {
        while (p.startsWith(u'-'))
            p.remove(0, 1);
        while (p.endsWith(u'-'))
            p.chop(1);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

// Synonym groups. The first group holds the code words, and the newsletter group is recognised by
// its first entry.
inline const QList<QStringList> &groups()
{
    static const QList<QStringList> g{
        {u"otp"_qs, u"code"_qs, u"passcode"_qs, u"verification"_qs, u"verify"_qs, u"2fa"_qs, u"one-time"_qs, u"onetime"_qs},
        {u"bill"_qs, u"invoice"_qs, u"receipt"_qs},
        {u"payment"_qs, u"paid"_qs, u"pay"_qs, u"charged"_qs, u"debited"_qs, u"credited"_qs, u"transaction"_qs, u"txn"_qs,
         u"spent"_qs, u"paisa"_qs, u"paise"_qs},
        {u"order"_qs, u"package"_qs, u"delivery"_qs, u"delivered"_qs, u"shipped"_qs, u"shipment"_qs, u"parcel"_qs,
         u"courier"_qs, u"dispatched"_qs, u"tracking"_qs},
        {u"flight"_qs, u"boarding"_qs, u"ticket"_qs, u"pnr"_qs, u"itinerary"_qs, u"booking"_qs},
        {u"password"_qs, u"reset"_qs},
        {u"login"_qs, u"signin"_qs, u"sign-in"_qs, u"signed"_qs, u"logged"_qs},
        {u"meeting"_qs, u"invite"_qs, u"invitation"_qs, u"calendar"_qs, u"zoom"_qs},
        {u"salary"_qs, u"payroll"_qs, u"payslip"_qs},
        {u"job"_qs, u"interview"_qs, u"hiring"_qs, u"recruiter"_qs, u"application"_qs},
        {u"refund"_qs, u"refunded"_qs},
        {u"statement"_qs, u"e-statement"_qs},
        {u"newsletter"_qs, u"digest"_qs, u"weekly"_qs},
        {u"offer"_qs, u"sale"_qs, u"discount"_qs, u"deal"_qs, u"coupon"_qs}};
    return g;
}

inline bool filler(const QString &w)
{
    static const QStringList more{
        u"wala"_qs, u"wali"_qs, u"wale"_qs, u"waala"_qs, u"waali"_qs, u"bhai"_qs, u"plz"_qs, u"pls"_qs, u"please"_qs,
        u"regarding"_qs, u"related"_qs, u"re"_qs, u"fw"_qs, u"fwd"_qs, u"via"_qs, u"jo"_qs, u"jisme"_qs, u"jismein"_qs,
        u"aaya"_qs, u"aayi"_qs, u"aaye"_qs, u"tha"_qs, u"thi"_qs, u"the"_qs, u"unread"_qs, u"unseen"_qs, u"starred"_qs,
        u"flagged"_qs, u"attachment"_qs, u"attachments"_qs, u"attached"_qs, u"without"_qs, u"with"_qs, u"today"_qs,
        u"yesterday"_qs, u"week"_qs, u"month"_qs, u"past"_qs, u"last"_qs, u"this"_qs, u"hafte"_qs, u"mahine"_qs,
        u"pichle"_qs, u"pichhle"_qs};
    // Kept as a search word even if the retriever's stop words list it.
    if (w == u"code")
        return false;
    return MailRetriever::stopwords().contains(w) || more.contains(w);
}

struct Concept {
    QString word;
    QStringList options;
    bool isCode = false;
    bool isNewsletter = false;
};

// Reports whether the edit distance on UTF-8 bytes is at most limit. It stops early once a whole
// row exceeds limit; "invoise" against "invoice" is 1.
inline bool distance(const QString &a, const QString &b, int limit)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    QList<int> row;
    for (int j = 0; j <= y.size(); ++j)
        row << j;
    for (int i = 1; i <= x.size(); ++i) {
        QList<int> next{i};
        for (int j = 1; j <= y.size(); ++j)
            next << std::min({row[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1), next[j - 1] + 1, row[j] + 1});
        if (*std::min_element(next.begin(), next.end()) > limit)
            return false;
        row = next;
    }
    return row.last() <= limit;
}

// A word matches a token if the token is the word or its stem, or starts with the word (more than
// 2 graphemes). It also matches if the token is longer and contains a stem of more than 3
// graphemes. Words of 5 or more graphemes may match fuzzily when the first grapheme agrees,
// lengths differ by at most the allowance, and distance passes. "payments" matches "payment"
// through its stem.
inline bool like(const QString &word, const QStringList &tokens)
{
    const qsizetype n = Graphemes::count(word);
    // Only a final s is dropped, and only after more than 3 graphemes, so "bus" stays whole.
    const QString stem = n > 3 && word.endsWith(u's') ? Graphemes::prefix(word, n - 1) : word;
    const qsizetype stemLength = Graphemes::count(stem);
    for (const QString &t : tokens) {
        const qsizetype tn = Graphemes::count(t);
        if (t == word || t == stem)
            return true;
        if (n > 2 && t.startsWith(word))
            return true;
        if (stemLength > 3 && tn > stemLength && t.contains(stem))
            return true;
        const int allowance = n <= 7 ? 1 : 2;
        if (n >= 5 && qAbs(tn - n) <= allowance && Graphemes::prefix(t, 1) == Graphemes::prefix(word, 1)
            && distance(word, t, allowance))
            return true;
    }
    return false;
}

inline bool naturalMatches(const MessageSummary &m, const QString &query, const MailStoreView &store)
{
    QList<Term> exact;
    QStringList plain;
    for (const Term &t : terms(query)) {
        // Fielded, negated and quoted terms are kept exact; the rest is joined back into plain
        // text for scope and concepts.
        if (t.field || t.negated || t.quoted)
            exact << t;
        else
            plain << t.value;
    }
    const QString plainText = plain.join(u' ');
    const MailRetriever::Scope scope = MailRetriever::scope(plainText, store.now(), store.calendar());
    QList<Concept> concepts;
    QStringList taken;
    for (const QString &w : naturalWords(plainText)) {
        // Filler words and repeats are skipped, so "bill bill" gives one concept.
        if (filler(w) || taken.contains(w))
            continue;
        taken << w;
        Concept c{w, {w}, false, false};
        for (const QStringList &g : groups()) {
            if (g.contains(w)) {
                c.options = g;
                c.isNewsletter = g.first() == u"newsletter";
                break;
            }
        }
        // Set apart from the group loop: only words of the first group count as code words.
        c.isCode = groups().first().contains(w);
        concepts << c;
    }
    // When the text gave a date range, whole integers with an optional sign are removed as
    // concepts. A digit run too long for toLongLong fails ok and is kept.
    if (scope.start) {
        QList<Concept> kept;
        for (const Concept &c : concepts) {
            bool ok = false;
            QString digits = c.word;
            if (digits.startsWith(u'+') || digits.startsWith(u'-'))
                digits.remove(0, 1);
            bool allDigits = !digits.isEmpty();
            for (QChar ch : digits)
                allDigits = allDigits && ch >= u'0' && ch <= u'9';
            c.word.toLongLong(&ok);
            if (!(allDigits && ok))
                kept << c;
        }
        concepts = kept;
    }
    const bool filters = scope.start || scope.unreadOnly || scope.readOnly || scope.starredOnly || scope.needsReplyOnly
        || scope.hasAttachments;
    // A query with neither concepts nor filters matches nothing.
    if (concepts.isEmpty() && !filters)
        return false;
    if (scope.start && m.date < *scope.start)
        return false;
    // The range includes its start and excludes its end.
    if (scope.end && m.date >= *scope.end)
        return false;
    if ((scope.unreadOnly && m.seen) || (scope.readOnly && !m.seen) || (scope.starredOnly && !m.flagged)
        || (scope.needsReplyOnly && !m.needsReply))
        return false;
    // hasAttachments is optional; when set to false, it demands messages without attachments.
    if (scope.hasAttachments && *scope.hasAttachments != m.hasAttachments)
        return false;
    for (const Term &t : exact) {
        if (hit(t, m, store) == t.negated)
            return false;
    }
    // Only filters and exact terms were given, and all of them passed.
    if (concepts.isEmpty())
        return true;
    QStringList header{m.from.name, m.from.email, m.subject, m.preview};
    for (const MailAddress &a : m.to)
        header << a.name + u' ' + a.email;
    header << m.gmailLabels;
    QStringList tokens;
    for (const QString &w : naturalWords(header.join(u' '))) {
        if (!tokens.contains(w))
            tokens << w;
    }
    const MessageBody *bodyRecord = store.body(m.id);
    std::optional<QString> body;
    if (bodyRecord && bodyRecord->text)
        body = lower(Graphemes::prefix(*bodyRecord->text, 20000));
    for (const Concept &c : concepts) {
        // A code concept is met by a message carrying a code, and a newsletter concept by one with
        // an unsubscribe link.
        if (c.isCode && m.code)
            continue;
        if (c.isNewsletter && m.listUnsubscribe)
            continue;
        bool found = false;
        // A concept is found when any option in its group matches a header token fuzzily, or
        // appears in the body with at least 3 graphemes; every concept must be found.
        for (const QString &o : c.options)
            found = found || like(o, tokens);
        for (const QString &o : c.options)
            found = found || (body && Graphemes::count(o) >= 3 && body->contains(o));
        if (!found)
            return false;
    }
    return true;
}

// v arrives already lowered. Any operator other than contains or notContains compares for
// equality.
inline bool cmp(const QString &text, SmartRule::Op op, const QString &v)
{
    const QString l = lower(text);
    if (op == SmartRule::Op::contains)
        return has(l, v);
    if (op == SmartRule::Op::notContains)
        return !has(l, v);
    return l == v;
}

// Label names come from the store's labels plus Gmail labels. For labels, notContains fails only
// on an exact name match, while contains accepts a substring.
inline bool rule(const SmartRule &r, const MessageSummary &m, const MailStoreView &store)
{
    const QString v = lower(r.value);
    switch (r.field) {
    case SmartRule::Field::from:
        return cmp(m.from.name + u' ' + m.from.email, r.op, v);
    case SmartRule::Field::to: {
        QStringList parts;
        for (const MailAddress &a : m.to)
            parts << a.name + u' ' + a.email;
        return cmp(parts.join(u' '), r.op, v);
    }
    case SmartRule::Field::subject:
        return cmp(m.subject, r.op, v);
    case SmartRule::Field::anyText:
        return cmp(m.subject + u' ' + m.preview + u' ' + m.from.name + u' ' + m.from.email, r.op, v);
    case SmartRule::Field::label: {
        QStringList names;
        for (const QString &id : m.labelIDs) {
            for (const MailLabel &label : store.labels()) {
                if (label.id == id) {
                    names << label.name;
                    break;
                }
            }
        }
        names << m.gmailLabels;
        if (r.op == SmartRule::Op::notContains) {
            for (const QString &n : names) {
                if (lower(n) == v)
                    return false;
            }
            return true;
        }
        for (const QString &n : names) {
            if (has(lower(n), v))
                return true;
        }
        return false;
    }
    case SmartRule::Field::account: {
        QString name;
        if (const Account *a = store.account(m.accountID))
            name = a->name;
        return cmp(name, r.op, v);
    }
    // These three fields ignore the operator and the value.
    case SmartRule::Field::hasAttachment:
        return m.hasAttachments;
    case SmartRule::Field::unread:
        return !m.seen;
    case SmartRule::Field::starred:
        return m.flagged;
    case SmartRule::Field::category: {
        // Compared with the category's raw value: notContains means not equal.
        const QString c = rawValue(m.category);
        return r.op == SmartRule::Op::notContains ? c != v : c == v;
    }
    }
    // Reached only for a field value outside the listed cases.
    return false;
}

inline bool smartFolderMatches(const MessageSummary &m, const SmartFolder &folder, const MailStoreView &store)
{
    // An empty rule list never matches, even with matchAll.
    if (folder.rules.isEmpty())
        return false;
    QList<bool> results;
    // Every rule is evaluated before combining; none is skipped early.
    for (const SmartRule &r : folder.rules)
        results << rule(r, m, store);
    if (folder.matchAll)
        return !results.contains(false);
    return results.contains(true);
}

} // namespace SearchReference
