/*
 * Differential tests for search. A seeded Generator builds a fake mailbox, random queries and
 * random smart-folder rules. Each test checks, on every message, the production matchers against
 * SearchReference, or the SearchIndex candidates against the matchers. Between rounds, the mail is
 * changed through the same store the matchers and index read, so stale caches show up as
 * mismatches. The seed fixes every draw, so a failure repeats exactly, and up to twenty mismatches
 * are printed with it.
 */
#include "FakeMailStore.h"
#include "SearchIndex.h"
#include "SearchMatcher.h"
#include "SearchReference.h"
#include "SmartFolderMatcher.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Words chosen so that generated queries hit every rule: meaning groups, plurals, prefixes, typos, numbers,
// accents written precomposed and decomposed, operators and scope phrases.
const QStringList vocabulary{
    u"invoice"_qs,  u"invoices"_qs,   u"payment"_qs,   u"payments"_qs, u"charged"_qs,  u"order"_qs,    u"delivered"_qs,
    u"flight"_qs,   u"boarding"_qs,   u"meeting"_qs,   u"otp"_qs,      u"code"_qs,     u"verification"_qs,
    u"newsletter"_qs, u"digest"_qs,   u"weekly"_qs,    u"refund"_qs,   u"statement"_qs, u"e-statement"_qs,
    u"sale"_qs,     u"discount"_qs,   u"room"_qs,      u"read"_qs,     u"to"_qs,       u"lisbon"_qs,   u"caf\u00e9"_qs,
    u"cafe\u0301"_qs, u"2024"_qs,     u"30"_qs,        u"\u20b91,240"_qs, u"re:"_qs,   u"deck"_qs,     u"friday"_qs,
    u"review"_qs,   u"one-time"_qs,   u"2fa"_qs,       u"sign-in"_qs,  u"salary"_qs,   u"vudadevad"_qs, u"cloudnote"_qs,
    u"fieldnotes"_qs, u"Z\u00fcrich"_qs, u"STRASSE"_qs, u"stra\u00dfe"_qs, u"box"_qs,  u"boxes"_qs,    u"a"_qs,
    u"x"_qs,        u"delivery"_qs,   u"tracking"_qs,  u"bank"_qs,     u"anna"_qs,     u"notes"_qs};
// Other scripts: Cyrillic with ё, Greek with its final sigma, CJK, Devanagari with vowel signs, Arabic, Hangul,
// and the dotted capital I that lower-cases to two characters.
const QStringList otherScripts{u"\u0441\u0447\u0451\u0442"_qs, u"\u041c\u043e\u0441\u043a\u0432\u0430"_qs,
                               u"\u03a3\u0391\u03a3"_qs, u"\u03bb\u03bf\u03b3\u03b1\u03c1\u03b9\u03b1\u03c3\u03bc\u03cc\u03c2"_qs,
                               u"\u6771\u4eac"_qs, u"\u8acb\u6c42\u66f8"_qs, u"\u092d\u0941\u0917\u0924\u093e\u0928"_qs,
                               u"\u0641\u0627\u062a\u0648\u0631\u0629"_qs, u"\uacb0\uc81c"_qs, u"\u0130stanbul"_qs,
                               u"na\u00efve"_qs, u"\U0001F600ok"_qs};
// The empty name becomes the local part "info" in address(). The other entries mix case and
// accents.
const QStringList people{u"Anna Berg"_qs, u"Vudadevad Bank"_qs, u"Cloudnote"_qs, u"Fieldnotes Weekly"_qs,
                         u"Maya Chen"_qs, u"Jos\u00e9 N\u00fa\u00f1ez"_qs, u"BILLING Team"_qs, QString()};
const QStringList domains{u"vudadevad.bank"_qs, u"cloudnote.app"_qs, u"fieldnotes.io"_qs, u"shop.example"_qs,
                          u"berg.example"_qs};
// "last 0 days" gives a span of zero length as an edge case among the scope phrases.
const QStringList scopePhrases{u"today"_qs,        u"yesterday"_qs,  u"last 7 days"_qs, u"past 30 days"_qs,
                               u"this week"_qs,    u"last month"_qs, u"unread"_qs,      u"read emails"_qs,
                               u"starred"_qs,      u"with attachments"_qs, u"without attachments"_qs,
                               u"needs a reply"_qs, u"kal"_qs,       u"aaj"_qs,         u"last 0 days"_qs};
const QStringList fillerWords{u"show"_qs, u"me"_qs, u"please"_qs, u"from"_qs, u"the"_qs, u"ka"_qs, u"wala"_qs,
                              u"mails"_qs, u"with"_qs};
// FROM: repeats from: in capitals, so operator case is exercised.
const QStringList operators{u"from:"_qs, u"to:"_qs, u"cc:"_qs, u"subject:"_qs, u"has:"_qs, u"is:"_qs, u"in:"_qs,
                            u"label:"_qs, u"color:"_qs, u"FROM:"_qs};
const QStringList operatorValues{u"unread"_qs, u"read"_qs, u"starred"_qs, u"pinned"_qs, u"snoozed"_qs,
                                 u"attachment"_qs, u"photo"_qs, u"work"_qs, u"travel"_qs};

// Every choice is drawn from the one random member in call order. With a fixed seed, the same
// sequence of calls yields the same mailbox and queries, while any added or reordered call shifts
// all later draws.
class Generator
{
public:
    explicit Generator(quint32 seed) : random(seed) {}

    // Returns a value from 0 to n - 1.
    int below(int n) { return int(random.bounded(n)); }
    // chance(15) is true when the draw from 0 to 99 is below 15, which happens for 15 values out
    // of 100.
    bool chance(int percent) { return below(100) < percent; }
    template<typename T>
    const T &pick(const QList<T> &list) { return list[below(int(list.size()))]; }

    // Draws from words_, puts in one typo in 15 percent of cases, and separately upper-cases the
    // result in 10 percent.
    QString word()
    {
        QString w = pick(words_);
        if (chance(15))
            w = typo(w);
        if (chance(10))
            w = w.toUpper();
        return w;
    }

    // Words shorter than 3 characters come back unchanged. Otherwise i never points at the first
    // or last character, though a swap also moves character i - 1. Example: for "invoice" (7
    // characters), i is 1 + below(5), so 1 to 5. Then one of three edits is applied: the character
    // at i is deleted, swapped with the one before it, or replaced by a random lower-case letter.
    QString typo(QString w)
    {
        if (w.size() < 3)
            return w;
        const int i = 1 + below(int(w.size()) - 2);
        switch (below(3)) {
        case 0:
            w.remove(i, 1);
            break;
        case 1:
            std::swap(w[i], w[i - 1]);
            break;
        default:
            w[i] = QChar(u'a' + below(26));
        }
        return w;
    }

    // The count is uniform between from and to inclusive. words(1, 6) gives 1 to 6 words, and
    // words(0, 10) can give an empty string.
    QString words(int from, int to)
    {
        QStringList list;
        const int n = from + below(to - from + 1);
        for (int i = 0; i < n; ++i)
            list << word();
        return list.join(u' ');
    }

    MailAddress address()
    {
        const QString name = pick(people);
        QString local = name.isEmpty() ? u"info"_qs : name.split(u' ').first().toLower();
        if (chance(20))
            local = u"no-reply"_qs;
        return MailAddress{name, local + u'@' + pick(domains)};
    }

    // Joins one to four pieces, each chosen by a ten-way draw. The choices are an operator with a
    // listed value or a word, a negated word, a quoted phrase left unclosed about one time in
    // five, a scope phrase, a filler word, or an operator with a quoted value. The remaining four
    // of the ten cases give a plain word.
    QString query()
    {
        QStringList parts;
        const int n = 1 + below(4);
        for (int i = 0; i < n; ++i) {
            switch (below(10)) {
            case 0:
                parts << pick(operators) + (chance(50) ? pick(operatorValues) : word());
                break;
            case 1:
                parts << u'-' + word();
                break;
            case 2:
                parts << u'"' + words(1, 3) + (chance(80) ? u"\""_qs : QString());
                break;
            case 3:
                parts << pick(scopePhrases);
                break;
            case 4:
                parts << pick(fillerWords);
                break;
            case 5:
                parts << pick(operators) + u'"' + words(1, 2) + u'"';
                break;
            default:
                parts << word();
            }
        }
        // One query in ten uses triple spaces between pieces, and one in twenty ends with a stray
        // opening quote.
        QString joined = parts.join(chance(10) ? u"   "_qs : u" "_qs);
        if (chance(5))
            joined += u" \""_qs;
        return joined;
    }

    // Seeded once in the constructor.
    QRandomGenerator random;
    // A per-generator copy, so indexHoldsEveryMatch can add otherScripts to its own generator's
    // words alone.
    QStringList words_ = vocabulary;
};

// A mailbox of generated messages with labels, bodies (some long) and every flag.
void fillMailbox(FakeMailStore &store, Generator &g, int count)
{
    // Two labels share the word Work, and one has an empty name. Messages may also refer to
    // "missing", which has no entry here.
    store.labelList = {MailLabel{u"L1"_qs, u"Work"_qs, 0}, MailLabel{u"L2"_qs, u"Work Stuff"_qs, 0},
                       MailLabel{u"L3"_qs, u"Travel"_qs, 0}, MailLabel{u"L4"_qs, QString(), 0}};
    Account a;
    a.id = u"acc"_qs;
    a.name = u"Personal"_qs;
    store.accountList = {a};
    for (int i = 0; i < count; ++i) {
        // Every fifth message (i = 0, 5, 10, ...) goes to account "gone", which is absent from
        // accountList. The numbers passed to add start at 1.
        MessageSummary &m = store.add(i % 5 ? u"acc"_qs : u"gone"_qs, u"INBOX"_qs, std::uint32_t(i + 1));
        m.from = g.address();
        for (int r = g.below(4); r > 0; --r)
            m.to << g.address();
        for (int r = g.below(3); r > 0; --r)
            m.cc << g.address();
        m.subject = g.words(1, 6);
        m.preview = g.chance(80) ? g.words(0, 10) : QString();
        // Dates fall within the 60 days up to fixedNow. About one in ten is moved a day later,
        // which can place it up to a day after fixedNow.
        m.date = store.fixedNow - g.below(60 * 86400) + (g.chance(10) ? 86400 : 0);
        m.seen = g.chance(50);
        m.flagged = g.chance(20);
        m.pinned = g.chance(10);
        m.needsReply = g.chance(15);
        m.hasAttachments = g.chance(30);
        m.category = InboxCategory(g.below(4));
        if (g.chance(10))
            m.snoozedUntil = store.fixedNow + 3600;
        // Each id, the unknown "missing" included, is attached on its own 15 percent chance, so a
        // message may carry several labels or none.
        for (const QString &id : {u"L1"_qs, u"L2"_qs, u"L3"_qs, u"L4"_qs, u"missing"_qs}) {
            if (g.chance(15))
                m.labelIDs << id;
        }
        if (g.chance(20))
            m.gmailLabels << (g.chance(50) ? u"Receipts"_qs : u"\\Important"_qs);
        if (g.chance(15))
            m.code = u"482913"_qs;
        if (g.chance(20))
            m.listUnsubscribe = u"<mailto:u@x.example>"_qs;
        const QString id = m.id;
        if (g.chance(50)) {
            MessageBody body;
            body.text = g.words(0, 60);
            // 2857 copies of the seven-character "filler " make 19,999 characters. The 12
            // characters of " lisbon deck" bring the total to 20,011, so the searchable words sit
            // past the 20,000th character.
            if (g.chance(4))
                body.text = QString(u"filler "_qs).repeated(2857) + u" lisbon deck"_qs; // beyond 20,000 characters
            store.setBody(id, body);
        }
    }
}

// Casts draws of 0 to 9 and 0 to 2 to Field and Op. The value is empty, a category-like word in
// mixed case, a label-like name, or one or two generated words.
SmartRule randomRule(Generator &g)
{
    SmartRule r;
    r.field = SmartRule::Field(g.below(10));
    r.op = SmartRule::Op(g.below(3));
    switch (g.below(6)) {
    case 0:
        r.value = QString();
        break;
    case 1:
        r.value = QStringList{u"primary"_qs, u"Promotions"_qs, u"social"_qs, u"promo"_qs}[g.below(4)];
        break;
    case 2:
        r.value = QStringList{u"work"_qs, u"Work Stuff"_qs, u"receipts"_qs, u"personal"_qs}[g.below(4)];
        break;
    default:
        r.value = g.chance(50) ? g.word() : g.words(1, 2);
    }
    return r;
}

} // namespace

// Each slot rebuilds its own store from a fixed seed, so the slots share no mail.
class SearchDifferentialTest : public QObject
{
    Q_OBJECT

    static constexpr int shares = 6;

private slots:
    // Runs before each test function and each data row, so every row starts with empty matcher
    // caches.
    void init() { SearchMatcher::clearCaches(); }

    // Every row draws the same queries and mail changes and checks its share of the queries, dealt in turn:
    // together the rows check each query on each message once, and each row's caches are warm when the mail
    // changes under them. Rows run as separate CTest entries, side by side.
    void exactAndNaturalAgreeWithTheRules_data()
    {
        QTest::addColumn<int>("share");
        for (int share = 0; share < shares; ++share)
            QTest::addRow("queries %d of %d", share + 1, shares) << share;
    }

    void exactAndNaturalAgreeWithTheRules()
    {
        QFETCH(int, share);
        // Every row uses the same seed and draws all 1000 queries per round, skipped ones
        // included. So the mailbox, the queries and the later changes are identical in all rows.
        Generator g(20261213);
        FakeMailStore store;
        fillMailbox(store, g, 250);
        int queries = 0;
        qint64 evaluations = 0;
        int exactHits = 0;
        int naturalHits = 0;
        QStringList disagreements;
        for (int round = 0; round < 2; ++round) {
            for (int q = 0; q < 1000; ++q) {
                const QString query = g.query();
                // Row share k checks queries k, k + 6, k + 12 and so on. With share 0 that is 0,
                // 6, ..., 996, which is 167 queries per round.
                if (q % shares != share)
                    continue;
                ++queries;
                for (const MessageSummary &m : store.messageMap) {
                    const bool exact = SearchMatcher::exactMatches(m, query, store);
                    const bool natural = SearchMatcher::naturalMatches(m, query, store);
                    ++evaluations;
                    exactHits += exact;
                    naturalHits += natural;
                    // Both matcher modes are compared with the reference on each message for each
                    // query, and each mismatch is recorded with the query and the subject.
                    if (exact != SearchReference::exactMatches(m, query, store))
                        disagreements << u"exact  "_qs + query + u" | "_qs + m.subject;
                    if (natural != SearchReference::naturalMatches(m, query, store))
                        disagreements << u"natural "_qs + query + u" | "_qs + m.subject;
                }
            }
            // Change mail under the caches: new bodies, subjects, senders and labels must be seen at once.
            QStringList ids = store.messageMap.keys();
            // Sorting fixes the order of the generator draws below, so the changes are the same in
            // every row and every run.
            ids.sort();
            for (const QString &id : ids) {
                MessageSummary &m = *store.messageMap.edit(id);
                if (g.chance(30))
                    m.subject = g.words(1, 5);
                if (g.chance(20))
                    m.from = g.address();
                if (g.chance(20))
                    m.gmailLabels = {g.word()};
                // A new body in 30 percent of cases, otherwise removal in 10 percent of the rest,
                // so bodies appear, change and vanish between rounds.
                if (g.chance(30))
                    store.setBody(id, MessageBody{.text = g.words(0, 40)});
                else if (g.chance(10))
                    store.removeBody(id);
            }
        }
        qInfo("%d queries, %lld evaluations, %d exact and %d natural matches, %lld disagreements", queries, evaluations,
              exactHits, naturalHits, qint64(disagreements.size()));
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 20).join(u'\n')));
        // At least a thousand hits of each kind are required, so matchers that match nothing
        // cannot pass the test.
        QVERIFY(exactHits > 1000 && naturalHits > 1000);
    }

    // The word index gives every message the matchers accept, also as mail changes under it and while a query
    // is being typed, key by key.
    void indexHoldsEveryMatch()
    {
        Generator g(20261217);
        // Only this generator draws from the other scripts as well.
        g.words_ += otherScripts;
        FakeMailStore store;
        fillMailbox(store, g, 300);
        SearchIndex index;
        QStringList missed;
        int narrowed = 0;
        int queries = 0;
        int matches = 0;
        for (int round = 0; round < 3; ++round) {
            for (int q = 0; q < 400; ++q) {
                const QString whole = g.query();
                // Each query is tried whole and cut to a random prefix of 1 up to its full length,
                // as if typed key by key.
                for (const QString &query : {whole, whole.left(1 + g.below(int(whole.size())))}) {
                    ++queries;
                    // A nullopt result means the index gives no narrowing, so every message counts
                    // as offered and nothing can be missed.
                    const std::optional<QList<const MessageSummary *>> candidates = index.candidates(query, store.messageMap, store);
                    QSet<QString> offered;
                    if (candidates) {
                        for (const MessageSummary *m : *candidates)
                            offered.insert(m->id);
                        narrowed += offered.size() < store.messageMap.size();
                    }
                    for (const MessageSummary &m : store.messageMap) {
                        if (!SearchMatcher::exactMatches(m, query, store) && !SearchMatcher::naturalMatches(m, query, store))
                            continue;
                        ++matches;
                        // A miss is a match outside the returned list. Extra candidates that do
                        // not match are allowed.
                        if (candidates && !offered.contains(m.id))
                            missed << query + u" | "_qs + m.subject + u" | "_qs + m.from.email;
                    }
                }
            }
            // Change the mail under the index: words, senders, recipients, labels, codes, bodies, arrivals and
            // removals.
            QStringList ids = store.messageMap.keys();
            ids.sort();
            for (const QString &id : ids) {
                // About one message in twenty is removed, summary and body alike, before the
                // remaining ones are edited.
                if (g.chance(5)) {
                    store.messageMap.remove(id);
                    store.removeBody(id);
                    continue;
                }
                MessageSummary &m = *store.messageMap.edit(id);
                if (g.chance(20))
                    m.subject = g.words(1, 5);
                if (g.chance(10))
                    m.preview = g.words(0, 8);
                if (g.chance(10))
                    m.from = g.address();
                if (g.chance(10))
                    m.to = {g.address()};
                if (g.chance(10))
                    m.gmailLabels = {g.words(1, 1)};
                if (g.chance(10))
                    m.code = g.chance(50) ? std::optional<QString>(u"1234"_qs) : std::nullopt;
                if (g.chance(10))
                    m.listUnsubscribe = g.chance(50) ? std::optional<QString>(u"<mailto:u@x.example>"_qs) : std::nullopt;
                if (g.chance(10))
                    m.seen = !m.seen;
                if (g.chance(15))
                    store.setBody(id, MessageBody{.text = g.words(0, 40)});
                else if (g.chance(15))
                    store.removeBody(id);
            }
            // The second round reads another table, as when the store's mail is replaced whole.
            if (round == 0)
                store.messageMap.clear();
            // After round 0 the map is refilled with 200 new messages. After the later rounds, 40
            // more are added to what remains.
            fillMailbox(store, g, round == 0 ? 200 : 40);
        }
        qInfo("%d queries, %d matches, %d narrowed, %lld missed", queries, matches, narrowed, qint64(missed.size()));
        QVERIFY2(missed.isEmpty(), qPrintable(missed.mid(0, 20).join(u'\n')));
        QVERIFY(matches > 1000);
        // The index must narrow the candidates for more than a quarter of the queries, so
        // returning nullopt every time would fail.
        QVERIFY(narrowed > queries / 4);
    }

    void smartFoldersAgreeWithTheRules()
    {
        // A seed of its own, so this mailbox differs from the ones in the other tests.
        Generator g(1213);
        FakeMailStore store;
        fillMailbox(store, g, 250);
        QStringList disagreements;
        int matched = 0;
        for (int f = 0; f < 3000; ++f) {
            SmartFolder folder;
            folder.matchAll = g.chance(50);
            // Rule counts run from 0 to 3, so folders with no rules are checked too.
            for (int r = g.below(4); r > 0; --r)
                folder.rules << randomRule(g);
            for (const MessageSummary &m : store.messageMap) {
                const bool got = SmartFolderMatcher::matches(m, folder, store);
                matched += got;
                if (got != SearchReference::smartFolderMatches(m, folder, store))
                    disagreements << u"folder %1 rule fields %2 | %3"_qs.arg(f).arg(folder.rules.size()).arg(m.subject);
            }
        }
        qInfo("3000 folders, %d matches, %lld disagreements", matched, qint64(disagreements.size()));
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 20).join(u'\n')));
        // 3000 folders over 250 messages make 750,000 checks, of which more than 10,000 must
        // match.
        QVERIFY(matched > 10000);
    }
};

// Runs the test object from main without an application object. The generated .moc file is
// included because the QObject class is declared in this .cpp file.
QTEST_APPLESS_MAIN(SearchDifferentialTest)
#include "tst_SearchDifferential.moc"
