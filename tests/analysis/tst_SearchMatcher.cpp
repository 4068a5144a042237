/*
 * Exercises SearchMatcher's query parsing and matching with data-driven Qt Test cases. These cover
 * splitting a query into terms, exact field and text matching, word splitting, fuzzy word
 * comparison, natural-language parsing into concepts, filters and exact terms, and natural
 * matching with its body index. Most functions look up messages by subject prefix in one shared
 * FakeMailStore, filled once by SampleMailbox::install. Others build a small store of their own to
 * control bodies, labels, dates or size. Caches are cleared before each test function, so a parse
 * or index entry made by one function cannot decide another's outcome.
 */
#include "FakeMailStore.h"
#include "SampleMailbox.h"
#include "SearchMatcher.h"

#include <QTest>

using Terms = QList<SearchMatcher::Term>;
// Registering the list type lets QTest::addColumn<Terms> and QFETCH carry a whole expected term
// list per row; QCOMPARE then relies on Term equality for each element.
Q_DECLARE_METATYPE(Terms)

namespace {

// Builds a Term with its members in the aggregate's order {field, value, negated, quoted}; the
// defaults give an unfielded, non-negated, unquoted term, so data rows spell out only what
// differs.
SearchMatcher::Term term(const QString &value, std::optional<QString> field = std::nullopt, bool negated = false,
                         bool quoted = false)
{
    return SearchMatcher::Term{field, value, negated, quoted};
}

// Returns the first message, in messageMap's iteration order, whose subject begins with
// subjectStart, or nullptr when none does; the test functions check the result with QVERIFY before
// dereferencing it.
const MessageSummary *find(const FakeMailStore &store, const QString &subjectStart)
{
    for (const MessageSummary &message : store.messageMap) {
        if (message.subject.startsWith(subjectStart))
            return &message;
    }
    return nullptr;
}

// The list's rule: word for word first, then natural search, exactly as the search checks define `hit`.
bool listHit(const QString &query, const MessageSummary &message, const MailStoreView &store)
{
    // A term fails when hit equals negated: a plain term that misses, or a negated term that hits.
    // Example: "-room" on the newsletter gives hit true and negated true, so exact search fails
    // and the verdict comes from natural search alone. An empty or blank query yields no terms and
    // is accepted without consulting natural search.
    for (const SearchMatcher::Term &t : SearchMatcher::terms(query)) {
        if (SearchMatcher::hit(t, message, store) == t.negated)
            return SearchMatcher::naturalMatches(message, query, store);
    }
    return true;
}

} // namespace

// Holds the shared sample mailbox; the test functions only read it, and build their own
// FakeMailStore when they need messages set up a particular way.
class SearchMatcherTest : public QObject
{
    Q_OBJECT

    FakeMailStore sample;

private slots:
    // Runs once before all test functions, so every data row sees the same sample messages.
    void initTestCase() { SampleMailbox::install(sample); }
    // Runs before each test function; clearing here keeps cached parses and indexed words from one
    // function out of the next.
    void init() { SearchMatcher::clearCaches(); }

    // Each row pairs a raw query with the exact term list it must split into: values are
    // lower-cased, whitespace (including no-break space) separates terms, and only a recognized
    // operator followed directly by a value becomes a field.
    void terms_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Terms>("expected");
        QTest::newRow("empty") << QString() << Terms();
        QTest::newRow("white space only") << u" \t\n "_qs << Terms();
        QTest::newRow("upper case") << u"ROOM TO READ"_qs << Terms{term(u"room"_qs), term(u"to"_qs), term(u"read"_qs)};
        QTest::newRow("runs of spaces") << u"  room   read  "_qs << Terms{term(u"room"_qs), term(u"read"_qs)};
        QTest::newRow("quoted phrase") << u"\"Room to read\""_qs
                                       << Terms{term(u"room to read"_qs, std::nullopt, false, true)};
        // A quote with nothing after it adds no term, while an unclosed quote followed by text
        // still yields a quoted term, as the next row shows.
        QTest::newRow("lone quote after a word") << u"room \""_qs << Terms{term(u"room"_qs)};
        QTest::newRow("unclosed quote") << u"\"zzzz"_qs << Terms{term(u"zzzz"_qs, std::nullopt, false, true)};
        QTest::newRow("operator with quotes") << u"from:\"field notes\""_qs
                                              << Terms{term(u"field notes"_qs, u"from"_qs, false, true)};
        QTest::newRow("operator") << u"from:billing"_qs << Terms{term(u"billing"_qs, u"from"_qs)};
        // The colon must touch the value: "from:" with nothing attached is dropped, so only
        // "billing" survives as plain text, the same as in the operator-alone row.
        QTest::newRow("space after colon") << u"from: billing"_qs << Terms{term(u"billing"_qs)};
        QTest::newRow("operator alone") << u"subject:"_qs << Terms();
        // A name the parser does not treat as an operator, or one starting with digits, leaves the
        // whole token as a plain word, colon included.
        QTest::newRow("unknown operator") << u"color:blue"_qs << Terms{term(u"color:blue"_qs)};
        QTest::newRow("digits before colon") << u"2fa:x"_qs << Terms{term(u"2fa:x"_qs)};
        QTest::newRow("in operator") << u"in:inbox"_qs << Terms{term(u"inbox"_qs, u"in"_qs)};
        QTest::newRow("negated") << u"-room"_qs << Terms{term(u"room"_qs, std::nullopt, true)};
        // A hyphen negates only when something follows it. On its own it is an ordinary word, and
        // in "--x" only the first hyphen is consumed, leaving "-x" as the negated value.
        QTest::newRow("lone hyphen") << u"-"_qs << Terms{term(u"-"_qs)};
        QTest::newRow("hyphen then space") << u"- room"_qs << Terms{term(u"-"_qs), term(u"room"_qs)};
        QTest::newRow("double hyphen") << u"--x"_qs << Terms{term(u"-x"_qs, std::nullopt, true)};
        QTest::newRow("negated operator") << u"-is:read"_qs << Terms{term(u"read"_qs, u"is"_qs, true)};
        QTest::newRow("upper-case operator") << u"FROM:Billing"_qs << Terms{term(u"billing"_qs, u"from"_qs)};
        // A closing quote ends the term even without a following space, whereas a quote in the
        // middle of a word stays part of that word; a quoted run of blanks produces no term.
        QTest::newRow("term right after closing quote") << u"\"a b\"c"_qs
                                                        << Terms{term(u"a b"_qs, std::nullopt, false, true), term(u"c"_qs)};
        QTest::newRow("quote inside a word") << u"ab\"cd"_qs << Terms{term(u"ab\"cd"_qs)};
        QTest::newRow("quoted spaces only") << u"\"   \" x"_qs << Terms{term(u"x"_qs)};
        QTest::newRow("no-break space separates") << u"a\u00a0b"_qs << Terms{term(u"a"_qs), term(u"b"_qs)};
    }
    void terms()
    {
        QFETCH(QString, query);
        QFETCH(Terms, expected);
        // QCOMPARE checks the full list, so order, field, value and both flags must all agree.
        QCOMPARE(SearchMatcher::terms(query), expected);
    }

    // Each row names a sample message by subject prefix and states whether exact search alone
    // accepts the query; together the rows fix which message parts each operator reads and which
    // parts count as free text.
    void exactMatches_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query") << u"Issue 114: Room to read"_qs << QString() << true;
        QTest::newRow("any order") << u"Issue 114: Room to read"_qs << u"read room"_qs << true;
        QTest::newRow("phrase") << u"Issue 114: Room to read"_qs << u"\"room to read\""_qs << true;
        QTest::newRow("reversed phrase") << u"Issue 114: Room to read"_qs << u"\"read to room\""_qs << false;
        // from: matches both the sender's name and part of the address, so "fieldnotes" and
        // "hello@fieldnotes" both hit while another sender's name misses.
        QTest::newRow("from by name") << u"Issue 114: Room to read"_qs << u"from:fieldnotes"_qs << true;
        QTest::newRow("from by address") << u"Issue 114: Room to read"_qs << u"from:hello@fieldnotes"_qs << true;
        QTest::newRow("from someone else") << u"Issue 114: Room to read"_qs << u"from:maya"_qs << false;
        QTest::newRow("subject") << u"Issue 114: Room to read"_qs << u"subject:room"_qs << true;
        QTest::newRow("minus") << u"Issue 114: Room to read"_qs << u"-room"_qs << false;
        QTest::newRow("minus of absent word") << u"Issue 114: Room to read"_qs << u"-zzzz"_qs << true;
        QTest::newRow("body text") << u"Issue 114: Room to read"_qs << u"full issue"_qs << true;
        // Although the parser gives "in" a field (see the terms rows), this sample message does
        // not satisfy in:inbox.
        QTest::newRow("in: is free text") << u"Issue 114: Room to read"_qs << u"in:inbox"_qs << false;
        // The unrecognized is:foo passes, so its negation fails; has:photo passes on the
        // newsletter, but "attachments" with an s does not, while "attachment" passes on the deck.
        QTest::newRow("is:foo") << u"Issue 114: Room to read"_qs << u"is:foo"_qs << true;
        QTest::newRow("-is:foo") << u"Issue 114: Room to read"_qs << u"-is:foo"_qs << false;
        QTest::newRow("has:photo") << u"Issue 114: Room to read"_qs << u"has:photo"_qs << true;
        QTest::newRow("has:attachment") << u"Issue 114: Room to read"_qs << u"has:attachments"_qs << false;
        QTest::newRow("has:attachment on deck") << u"Deck for Friday"_qs << u"has:attachment"_qs << true;
        QTest::newRow("cc") << u"Deck for Friday"_qs << u"cc:jonas"_qs << true;
        QTest::newRow("to address") << u"Deck for Friday"_qs << u"to:alex@"_qs << true;
        // Recipient names are reachable only through operators, recipient addresses are free text,
        // and cc addresses are reachable only through cc:.
        QTest::newRow("recipient name is not free text") << u"Deck for Friday"_qs << u"morgan"_qs << false;
        QTest::newRow("recipient address is free text") << u"Deck for Friday"_qs << u"alex@wren"_qs << true;
        QTest::newRow("cc is not free text") << u"Deck for Friday"_qs << u"berg.example"_qs << false;
        // Terms combine with AND: one failing field term rejects the message.
        QTest::newRow("two fields") << u"Deck for Friday"_qs << u"from:maya subject:deck"_qs << true;
        QTest::newRow("two fields, one fails") << u"Deck for Friday"_qs << u"from:maya subject:invoice"_qs << false;
        QTest::newRow("is:starred") << u"Deck for Friday"_qs << u"is:flagged is:unread"_qs << true;
        // The rupee sign and the comma inside the amount must survive term splitting for the
        // charge message to match.
        QTest::newRow("rupee amount") << u"Your card was charged"_qs << u"\u20b91,240"_qs << true;
    }
    void exactMatches()
    {
        QFETCH(QString, subject);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const MessageSummary *message = find(sample, subject);
        QVERIFY(message);
        QCOMPARE(SearchMatcher::exactMatches(*message, query, sample), matches);
    }

    void hitReadsLabelsAndState()
    {
        // A one-message store with two labels sharing the id L1, one id with no label, a
        // gmailLabels entry, a pin and a snooze time pins down which of these the label: and is:
        // operators look at.
        FakeMailStore store;
        store.labelList = {MailLabel{u"L1"_qs, u"Work Stuff"_qs, 0}, MailLabel{u"L1"_qs, u"Shadowed"_qs, 0}};
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        message.labelIDs = {u"gone"_qs, u"L1"_qs};
        message.gmailLabels = {u"Travel"_qs};
        message.pinned = true;
        message.snoozedUntil = 5.0;
        // label: matches by the display name of the label found for an id. The first label with id
        // L1 wins, so the second name never matches; the gmailLabels entry is not consulted; an id
        // with no label matches nothing by its id.
        QVERIFY(SearchMatcher::exactMatches(message, u"label:work"_qs, store));
        QVERIFY(!SearchMatcher::exactMatches(message, u"label:shadowed"_qs, store));
        QVERIFY(!SearchMatcher::exactMatches(message, u"label:travel"_qs, store));
        QVERIFY(!SearchMatcher::exactMatches(message, u"label:gone"_qs, store));
        // A pinned flag and a non-zero snoozedUntil make is:pinned and is:snoozed true; the
        // freshly added message counts as unread, so is:read fails.
        QVERIFY(SearchMatcher::exactMatches(message, u"is:pinned is:snoozed is:unread"_qs, store));
        QVERIFY(!SearchMatcher::exactMatches(message, u"is:read"_qs, store));
    }

    void bodyIsReadOnlyFromMemoryAndFollowsChanges()
    {
        // A body placed straight into savedBodies is not searched. Only bodies passed through
        // setBody are, and each later setBody replaces what is searched, including an html-only
        // body whose words are not matched.
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        message.subject = u"Hello"_qs;
        store.savedBodies.insert(message.id, MessageBody{.text = u"Lisbon"_qs});
        QVERIFY(!SearchMatcher::exactMatches(message, u"lisbon"_qs, store));
        store.setBody(message.id, MessageBody{.text = u"Meet in LISBON"_qs});
        QVERIFY(SearchMatcher::exactMatches(message, u"lisbon"_qs, store));
        store.setBody(message.id, MessageBody{.text = u"Meet in PORTO!"_qs});
        QVERIFY(!SearchMatcher::exactMatches(message, u"lisbon"_qs, store));
        QVERIFY(SearchMatcher::exactMatches(message, u"porto"_qs, store));
        store.setBody(message.id, MessageBody{.html = u"<p>porto</p>"_qs});
        QVERIFY(!SearchMatcher::exactMatches(message, u"porto"_qs, store));
    }

    // A freed body's storage is handed to the next body of the same size; an edit of the same length that
    // keeps every sampled character must still be seen.
    void bodyReplacedInReusedStorage()
    {
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        // Both words are six characters, so every body is exactly 3101 characters of x with the
        // word at positions 11 to 16, framed by spaces at 10 and 17; consecutive bodies differ
        // only inside that span.
        const auto bodyWith = [](QStringView word) {
            QString text(3101, u'x');
            text.replace(11, word.size(), word.toString());
            text[10] = u' ';
            text[11 + word.size()] = u' ';
            return text;
        };
        store.setBody(message.id, MessageBody{.text = bodyWith(u"lisbon")});
        QVERIFY(SearchMatcher::exactMatches(message, u"lisbon"_qs, store));
        QVERIFY(SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        // Each round frees the previous body before setting the next, so round 0 expects only
        // porto and round 1 only lisbon; a result left over from the earlier body would flip one
        // of these comparisons.
        for (int round = 0; round < 2; ++round) {
            store.removeBody(message.id);
            store.setBody(message.id, MessageBody{.text = bodyWith(round == 0 ? u"porto!" : u"lisbon")});
            QCOMPARE(SearchMatcher::exactMatches(message, u"lisbon"_qs, store), round == 1);
            QCOMPARE(SearchMatcher::naturalMatches(message, u"lisbon"_qs, store), round == 1);
            QCOMPARE(SearchMatcher::exactMatches(message, u"porto"_qs, store), round == 0);
        }
    }

    void canonicalEquivalence()
    {
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        // Matching treats canonical equivalents and case alike: a decomposed e plus U+0301 equals
        // the precomposed é in the subject, and upper-case U plus U+0308 matches ü, but dropping
        // the mark entirely does not match.
        message.subject = u"Caf\u00e9 Zürich"_qs;
        QVERIFY(SearchMatcher::exactMatches(message, u"cafe\u0301"_qs, store));
        QVERIFY(SearchMatcher::exactMatches(message, u"ZU\u0308RICH"_qs, store));
        QVERIFY(!SearchMatcher::exactMatches(message, u"zurich"_qs, store));
    }

    // Each row fixes how text splits into lower-cased words: inner hyphens keep a word whole, @
    // and . separate parts, hyphens at word edges are trimmed and lone hyphens dropped, repeats
    // stay in order, and a combining mark is composed with its base letter.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hyphenated stay whole") << u"2FA one-time e-statement"_qs
                                               << QStringList{u"2fa"_qs, u"one-time"_qs, u"e-statement"_qs};
        QTest::newRow("address splits") << u"hello@fieldnotes.io"_qs
                                        << QStringList{u"hello"_qs, u"fieldnotes"_qs, u"io"_qs};
        QTest::newRow("hyphens trimmed") << u"--x-- - -"_qs << QStringList{u"x"_qs};
        QTest::newRow("repeats kept") << u"a a"_qs << QStringList{u"a"_qs, u"a"_qs};
        QTest::newRow("combining mark stays in word") << u"cafe\u0301s"_qs << QStringList{u"caf\u00e9s"_qs};
        QTest::newRow("empty") << QString() << QStringList();
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SearchMatcher::words(text), expected);
    }

    // Each row asks whether a query word is like any listed token. Two letters need equality,
    // three letters match a token prefix but not its interior, and four letters match anywhere
    // inside. The stem rows expect a word with a final s to be judged as the word without it.
    void like_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<bool>("expected");
        // Typos are forgiven only for longer words sharing the first letter: delivred to delivered
        // and vudadevd to vudadevad pass, deliver to silver fails, and the four-letter abcd gets
        // no allowance against abce.
        QTest::newRow("small typo (check)") << u"delivred"_qs << QStringList{u"delivered"_qs} << true;
        QTest::newRow("no typo across first letter (check)") << u"deliver"_qs << QStringList{u"silver"_qs} << false;
        QTest::newRow("two letters equal only") << u"ab"_qs << QStringList{u"abc"_qs} << false;
        QTest::newRow("two letters equal") << u"ab"_qs << QStringList{u"ab"_qs} << true;
        QTest::newRow("three letters prefix") << u"abc"_qs << QStringList{u"abcd"_qs} << true;
        QTest::newRow("three letters not inside") << u"abc"_qs << QStringList{u"xabc"_qs} << false;
        QTest::newRow("four letters inside") << u"abcd"_qs << QStringList{u"xabcd"_qs} << true;
        QTest::newRow("stem of four inside") << u"abcds"_qs << QStringList{u"xabcdy"_qs} << true;
        QTest::newRow("stem equals") << u"payments"_qs << QStringList{u"payment"_qs} << true;
        QTest::newRow("stem of three is short") << u"abcs"_qs << QStringList{u"xabcx"_qs} << false;
        QTest::newRow("prefix") << u"charge"_qs << QStringList{u"charged"_qs} << true;
        QTest::newRow("typo 8 letters") << u"vudadevd"_qs << QStringList{u"vudadevad"_qs} << true;
        // A swapped pair costs two edits, which the nine-letter word tolerates but the six-letter
        // fligth does not; é against e also costs two, so resume is not like résume.
        QTest::newRow("swap 9 letters") << u"vudaedvad"_qs << QStringList{u"vudadevad"_qs} << true;
        QTest::newRow("swap 6 letters") << u"fligth"_qs << QStringList{u"flight"_qs} << false;
        QTest::newRow("accent costs two") << u"resume"_qs << QStringList{u"r\u00e9sume"_qs} << false;
        QTest::newRow("four letters no typo") << u"abcd"_qs << QStringList{u"abce"_qs} << false;
        // This passes because abcdef is a prefix of abcdefgh, whatever the length difference.
        QTest::newRow("length differs too much") << u"abcdef"_qs << QStringList{u"abcdefgh"_qs} << true;
        QTest::newRow("no tokens") << u"abc"_qs << QStringList() << false;
    }
    void like()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, tokens);
        QFETCH(bool, expected);
        QCOMPARE(SearchMatcher::like(word, tokens), expected);
    }

    // distance reports whether the edit distance between a and b is at most limit, counting
    // insertions, deletions and substitutions; the rows show that a transposition costs two and é
    // against e costs two.
    void distance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("expected");
        QTest::newRow("equal") << u"flight"_qs << u"flight"_qs << 0 << true;
        QTest::newRow("one substitution") << u"flight"_qs << u"flighx"_qs << 1 << true;
        QTest::newRow("swap is two") << u"flight"_qs << u"fligth"_qs << 1 << false;
        QTest::newRow("swap within two") << u"flight"_qs << u"fligth"_qs << 2 << true;
        QTest::newRow("accent is two bytes") << u"resume"_qs << u"r\u00e9sume"_qs << 1 << false;
        QTest::newRow("insertion at end") << u"abcde"_qs << u"abcdef"_qs << 1 << true;
        // Against an empty string, a three-letter word needs three deletions, which a limit of
        // three allows.
        QTest::newRow("empty second") << u"abc"_qs << QString() << 3 << true;
        // Eight substitutions are needed against a limit of two, so the answer is false.
        QTest::newRow("early stop") << u"aaaaaaaa"_qs << u"bbbbbbbb"_qs << 2 << false;
    }
    void distance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, limit);
        QFETCH(bool, expected);
        QCOMPARE(SearchMatcher::distance(a, b, limit), expected);
    }

    // Each row fixes how natural parses a query: which words become concepts and in what order,
    // whether any date or state filter was found, and how many terms were routed to exact
    // matching.
    void natural_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("conceptWords");
        QTest::addColumn<bool>("hasFilters");
        QTest::addColumn<int>("exactTerms");
        // Filler words produce no concepts, though "code" is kept even after "the", and a repeated
        // word yields one concept.
        QTest::newRow("filler only") << u"show me my mail please"_qs << QStringList() << false << 0;
        QTest::newRow("otp from cloudnote") << u"otp from cloudnote"_qs << QStringList{u"otp"_qs, u"cloudnote"_qs}
                                            << false << 0;
        QTest::newRow("code is never filler") << u"the code"_qs << QStringList{u"code"_qs} << false << 0;
        QTest::newRow("repeat taken once") << u"otp otp"_qs << QStringList{u"otp"_qs} << false << 0;
        // A date phrase such as "last 30 days" sets a filter and consumes its number, while a
        // number with no date phrase stays a concept.
        QTest::newRow("date drops numbers") << u"invoices last 30 days"_qs << QStringList{u"invoices"_qs} << true << 0;
        QTest::newRow("no date keeps numbers") << u"flight 2024"_qs << QStringList{u"flight"_qs, u"2024"_qs} << false << 0;
        QTest::newRow("unread is a filter") << u"unread"_qs << QStringList() << true << 0;
        // Negated, quoted and operator terms go to exact (three here) and the "from" between words
        // is dropped as filler; a date word inside an operator value sets no filter.
        QTest::newRow("operators go to exact") << u"newsletter from fieldnotes -room \"a b\" is:read"_qs
                                               << QStringList{u"newsletter"_qs, u"fieldnotes"_qs} << false << 3;
        QTest::newRow("operator words set no scope") << u"subject:today"_qs << QStringList() << false << 1;
        // "with attachments" becomes a filter and leaves only invoice as a concept.
        QTest::newRow("attachments are filler") << u"invoice with attachments"_qs << QStringList{u"invoice"_qs}
                                                << true << 0;
    }
    void natural()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, conceptWords);
        QFETCH(bool, hasFilters);
        QFETCH(int, exactTerms);
        const SearchMatcher::NaturalQuery parsed = SearchMatcher::natural(query, sample);
        QStringList got;
        // Only each concept's word is compared here; its options and flags are checked in
        // conceptFields.
        for (const SearchMatcher::Concept &c : parsed.concepts)
            got << c.word;
        QCOMPARE(got, conceptWords);
        QCOMPARE(parsed.hasFilters(), hasFilters);
        QCOMPARE(parsed.exact.size(), exactTerms);
    }

    void conceptFields()
    {
        // Concepts keep query order and carry expansions: verify is a code concept whose options
        // begin with otp, digest is a newsletter concept, invoices expands only to itself, and
        // zoom expands to five options with neither flag.
        const SearchMatcher::NaturalQuery parsed = SearchMatcher::natural(u"verify digest invoices zoom"_qs, sample);
        QCOMPARE(parsed.concepts.size(), 4);
        QVERIFY(parsed.concepts[0].isCode);
        QCOMPARE(parsed.concepts[0].options.first(), u"otp"_qs);
        QVERIFY(parsed.concepts[1].isNewsletter);
        QCOMPARE(parsed.concepts[2].options, QStringList{u"invoices"_qs});
        QCOMPARE(parsed.concepts[3].options.size(), 5);
        QVERIFY(!parsed.concepts[3].isCode && !parsed.concepts[3].isNewsletter);
    }

    // The parse of a query text is kept: asked again after midnight, "today" still means the first day.
    void lastQueryKeepsItsDay()
    {
        // init cleared the caches, so the first call parses "today" against fixedNow. Advancing
        // fixedNow by 86400 seconds leaves the verdict for the same text unchanged. "today " with
        // a trailing space is a new text, parsed for the next day, so it misses.
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        message.date = store.fixedNow;
        QVERIFY(SearchMatcher::naturalMatches(message, u"today"_qs, store));
        store.fixedNow += 86400;
        QVERIFY(SearchMatcher::naturalMatches(message, u"today"_qs, store));
        QVERIFY(!SearchMatcher::naturalMatches(message, u"today "_qs, store));
    }

    // Each row states whether natural search alone accepts the query for a sample message,
    // covering state and date filters, body words, recipient names, word groups and negated exact
    // terms.
    void naturalMatches_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // A query of operators only gives natural search nothing to match, so it rejects even a
        // message the exact path accepts.
        QTest::newRow("operators only") << u"Issue 114"_qs << u"from:fieldnotes"_qs << false;
        QTest::newRow("unread filter") << u"Deck for Friday"_qs << u"unread"_qs << true;
        QTest::newRow("unread filter on read mail") << u"Issue 114"_qs << u"unread"_qs << false;
        QTest::newRow("starred with attachments") << u"Deck for Friday"_qs << u"starred with attachments"_qs << true;
        QTest::newRow("without attachments") << u"Deck for Friday"_qs << u"slides without attachments"_qs << false;
        // "needs a reply" does not become a filter; reply stays a concept word that the deck
        // message lacks.
        QTest::newRow("needs a reply keeps reply as a word") << u"Deck for Friday"_qs << u"needs a reply"_qs << false;
        QTest::newRow("read emails") << u"Deck for Friday"_qs << u"read emails"_qs << false;
        // Date words are judged against the sample store's clock: the code message falls on today,
        // and the newsletter falls within the last three days but not the last one.
        QTest::newRow("today") << u"Your Cloudnote"_qs << u"cloudnote today"_qs << true;
        QTest::newRow("yesterday") << u"Your Cloudnote"_qs << u"cloudnote yesterday"_qs << false;
        QTest::newRow("last 3 days") << u"Issue 114"_qs << u"fieldnotes last 3 days"_qs << true;
        QTest::newRow("last 1 day") << u"Issue 114"_qs << u"fieldnotes last 1 day"_qs << false;
        QTest::newRow("body word") << u"Issue 114"_qs << u"full issue web"_qs << true;
        // Two-letter words such as on find nothing in the body.
        QTest::newRow("body needs three letters") << u"Issue 114"_qs << u"on"_qs << false;
        QTest::newRow("subject token") << u"Quote for"_qs << u"garden"_qs << true;
        // Unlike exact search, natural search matches a recipient's name.
        QTest::newRow("recipient name token") << u"Quote for"_qs << u"morgan"_qs << true;
        // debited reaches the charge message through its word group, and digest reaches the
        // newsletter as a newsletter concept.
        QTest::newRow("meaning group") << u"Your card was charged"_qs << u"debited"_qs << true;
        QTest::newRow("digest is newsletter") << u"Issue 114"_qs << u"digest"_qs << true;
        // A negated exact term still applies inside natural search and rejects the newsletter.
        QTest::newRow("negated exact") << u"Issue 114"_qs << u"fieldnotes -weekly"_qs << false;
        QTest::newRow("2fa is code") << u"Your Cloudnote"_qs << u"2fa"_qs << true;
    }
    void naturalMatches()
    {
        QFETCH(QString, subject);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const MessageSummary *message = find(sample, subject);
        QVERIFY(message);
        QCOMPARE(SearchMatcher::naturalMatches(*message, query, sample), matches);
    }

    void indexFollowsBodyAndIsBounded()
    {
        // A store of its own makes the index start with no body for this message, so each setBody
        // alone decides what natural search finds.
        FakeMailStore store;
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, 1);
        message.subject = u"Hello"_qs;
        QVERIFY(!SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        store.setBody(message.id, MessageBody{.text = u"See you in Lisbon"_qs});
        QVERIFY(SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        // Only the first 20,000 characters of a body are indexed.
        store.setBody(message.id, MessageBody{.text = QString(19995, u'x') + u" lisbon"_qs});
        // 19995 x's plus a space put lisbon at characters 19997 to 20002, past the limit; with
        // 19990 x's it ends at character 19997, inside.
        QVERIFY(!SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        store.setBody(message.id, MessageBody{.text = QString(19990, u'x') + u" lisbon"_qs});
        QVERIFY(SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        // A combining-mark flood is bounded in bytes as well.
        QString flood = u"a"_qs;
        // One a followed by 100,000 combining marks from U+0301 to U+0310; each mark takes two
        // bytes in UTF-8, about 200,000 bytes in all, so the byte bound must cut it to at most
        // 80,000.
        for (int i = 0; i < 100000; ++i)
            flood += QChar(0x0301 + i % 16);
        store.setBody(message.id, MessageBody{.text = flood});
        QVERIFY(!SearchMatcher::naturalMatches(message, u"lisbon"_qs, store));
        QVERIFY(SearchMatcher::indexStatistics().bodyBytes <= 80000);
    }

    // A large mailbox keeps the words of every message: the next key reads them instead of making them again.
    // Typos are still forgiven from the kept words.
    void indexKeepsEveryMessage()
    {
        // Cleared again here so that entries counts only the messages added below.
        SearchMatcher::clearCaches();
        FakeMailStore store;
        constexpr std::uint32_t messages = 30000;
        for (std::uint32_t uid = 1; uid <= messages; ++uid) {
            MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, uid);
            message.subject = u"Note "_qs + QString::number(uid);
            // Each message is matched once as it is added, which indexes it; all 30,000 must then
            // still be present.
            QVERIFY(SearchMatcher::naturalMatches(message, u"note"_qs, store));
        }
        QCOMPARE(SearchMatcher::indexStatistics().entries, messages);
        MessageSummary &last = store.add(u"a"_qs, u"INBOX"_qs, messages + 1);
        last.subject = u"Lisbon itinerary"_qs;
        // itinerery is one substitution away from itinerary in the new subject; this match, and
        // the entry count rising by exactly one, show the new message indexed alongside the old
        // ones.
        QVERIFY(SearchMatcher::naturalMatches(last, u"itinerery"_qs, store));
        QVERIFY(!SearchMatcher::naturalMatches(last, u"note"_qs, store));
        QCOMPARE(SearchMatcher::indexStatistics().entries, messages + 1);
    }

    // The search checks of the deep test, on the sample mailbox.
    void searchChecks_data()
    {
        // Rows run through listHit, so each expectation is the combined verdict: accepted when
        // every exact term passes, otherwise whatever natural search decides.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        const QString newsletter = u"Issue 114: Room to read"_qs;
        const QString code = u"Your Cloudnote sign-in code"_qs;
        const QString charge = u"Your card was charged"_qs;
        QTest::newRow("Words in any order") << newsletter << u"read room"_qs << true;
        QTest::newRow("Case doesn't matter") << newsletter << u"ROOM TO READ"_qs << true;
        QTest::newRow("from: by name") << newsletter << u"from:fieldnotes"_qs << true;
        QTest::newRow("from: by address") << newsletter << u"from:hello@fieldnotes"_qs << true;
        QTest::newRow("from: someone else doesn't match") << newsletter << u"from:maya"_qs << false;
        QTest::newRow("subject:") << newsletter << u"subject:room"_qs << true;
        QTest::newRow("A quoted phrase matches the phrase") << newsletter << u"\"room to read\""_qs << true;
        QTest::newRow("A quoted phrase that isn't there doesn't match") << newsletter << u"\"read to room\""_qs << false;
        QTest::newRow("Extra spaces are ignored") << newsletter << u"  room   read  "_qs << true;
        QTest::newRow("from: \"two words\" with quotes") << newsletter << u"from:\"fieldnotes\""_qs << true;
        QTest::newRow("A minus leaves out mail with that word") << newsletter << u"-room"_qs << false;
        QTest::newRow("A minus keeps mail without that word") << newsletter << u"-zzzz"_qs << true;
        QTest::newRow("An unknown field is searched as a word") << newsletter << u"color:blue"_qs << false;
        QTest::newRow("A lone quote doesn't break search") << newsletter << u"room \""_qs << true;
        QTest::newRow("A lone quote doesn't make a match") << newsletter << u"\"zzzz"_qs << false;
        // These rows lean on natural concepts: otp, code and verification reach the sign-in code,
        // typos and plurals of vudadevad reach the charge, and an absent word still finds nothing.
        QTest::newRow("otp from cloudnote finds the sign-in code") << code << u"otp from cloudnote"_qs << true;
        QTest::newRow("cloudnote ka otp finds it too") << code << u"cloudnote ka otp"_qs << true;
        QTest::newRow("verification code cloudnote finds it") << code << u"verification code cloudnote"_qs << true;
        QTest::newRow("otp from vudadevad doesn't find the bank's charge") << charge << u"otp from vudadevad"_qs
                                                                           << false;
        QTest::newRow("vudadevad bank payment finds the card charge") << charge << u"vudadevad bank payment"_qs << true;
        QTest::newRow("A typo still finds it (vudadevd charge)") << charge << u"vudadevd charge"_qs << true;
        QTest::newRow("A swapped pair still finds it (vudaedvad)") << charge << u"vudaedvad"_qs << true;
        QTest::newRow("Plural and singular match (payments vudadevad)") << charge << u"payments vudadevad"_qs << true;
        QTest::newRow("A word that isn't there still finds nothing") << code << u"otp from zzzbank"_qs << false;
        QTest::newRow("fieldnotes newsletter finds the newsletter") << newsletter << u"fieldnotes newsletter"_qs << true;
        QTest::newRow("Words that are nowhere still don't match") << newsletter << u"lisbon boarding pass"_qs << false;
        // newsletter and fieldnotes alone would match, but the negated room term excludes the
        // newsletter.
        QTest::newRow("SearchMatcher keeps a minus term in natural search")
            << newsletter << u"newsletter from fieldnotes -room"_qs << false;
    }
    void searchChecks()
    {
        QFETCH(QString, message);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        const MessageSummary *found = find(sample, message);
        QVERIFY(found);
        QCOMPARE(listHit(query, *found, sample), expected);
    }

    void searchChecksOverTheMailbox()
    {
        const MessageSummary *charge = find(sample, u"Your card was charged"_qs);
        // A query made only of filler words matches nothing.
        QVERIFY(!SearchMatcher::naturalMatches(*charge, u"show me my mail please"_qs, sample));
        bool sawFlagged = false;
        bool sawAttachment = false;
        bool sawNoAttachment = false;
        // Every sample message is checked: is:starred, is:read and has:attachment must agree with
        // flagged, seen and hasAttachments, and is:unread must always be the opposite of is:read.
        for (const MessageSummary &message : sample.messageMap) {
            QCOMPARE(listHit(u"is:starred"_qs, message, sample), message.flagged);
            QCOMPARE(listHit(u"is:read"_qs, message, sample), message.seen);
            QVERIFY(listHit(u"is:unread"_qs, message, sample) != listHit(u"is:read"_qs, message, sample));
            QCOMPARE(listHit(u"has:attachment"_qs, message, sample), message.hasAttachments);
            sawFlagged = sawFlagged || message.flagged;
            sawAttachment = sawAttachment || message.hasAttachments;
            sawNoAttachment = sawNoAttachment || !message.hasAttachments;
        }
        // Requires the sample to hold both kinds of message, so the loop's comparisons cannot all
        // pass on one side only.
        QVERIFY(sawFlagged && sawAttachment && sawNoAttachment);
        // Repeats the two like rows marked check in like_data.
        QVERIFY(SearchMatcher::like(u"delivred"_qs, {u"delivered"_qs}));
        QVERIFY(!SearchMatcher::like(u"deliver"_qs, {u"silver"_qs}));
    }
};

// No QApplication is created, since none of these tests needs an event loop; the moc include
// supplies the Q_OBJECT code for the class defined in this .cpp file.
QTEST_APPLESS_MAIN(SearchMatcherTest)
#include "tst_SearchMatcher.moc"
