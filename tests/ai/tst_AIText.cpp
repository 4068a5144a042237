/*
 * Runs table-driven Qt tests over the helpers that shape text around the model. Each `_data` slot
 * builds rows of input and expected output, and the paired slot fetches one row at a time and
 * compares one static helper's result against it. Most checks are pure string functions.
 * `factualReply` and `highlightNames` first put messages into a `FakeMailStore` or use an
 * `AIStoreFixture`, so the helper can look up senders and the user's own address. The `DemoAI`
 * rows pin exact canned wording, so a change to those texts must be mirrored here.
 */
#include "AIAnswerText.h"
#include "AIInstruction.h"
#include "AIReplyText.h"
#include "AIStoreFixture.h"
#include "DemoAI.h"
#include "FakeMailStore.h"
#include "HighlightedSummary.h"

#include <QtTest>

// The text rules around the model: weekday guard, greeting notes, sign-off removal, subject lines,
// mailbox confirmations, reading JSON or plain answers, routing typed instructions, and the sample
// mailbox's canned texts.
class tst_AIText : public QObject {
    Q_OBJECT

private slots:
    void keepsRequestedDay_data();
    void keepsRequestedDay();
    void greetingNote_data();
    void greetingNote();
    void stripSignOff_data();
    void stripSignOff();
    void subjectLine_data();
    void subjectLine();
    void factualReply_data();
    void factualReply();
    void suggestions_data();
    void suggestions();
    void draft_data();
    void draft();
    void routing_data();
    void routing();
    void demoReply_data();
    void demoReply();
    void demoSummary_data();
    void demoSummary();
    void highlightNames();
    void highlightSpans_data();
    void highlightSpans();
};

// The weekday check applies only when the instruction names exactly one day; then the draft must
// name that day and no other. That is why the rows with two days asked or no day asked pass
// whatever the draft says. Matching ignores case, as the lowercase 'tuesday' row shows. A day must
// stand as a whole word, so the plural 'Mondays' does not count, while the possessive "Monday's"
// does.
void tst_AIText::keepsRequestedDay_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("same day") << u"Tuesday works for me."_qs << u"tell them Tuesday works"_qs << true;
    QTest::newRow("other day") << u"Wednesday works for me."_qs << u"tell them Tuesday works"_qs << false;
    QTest::newRow("no day in the draft") << u"That works for me."_qs << u"say tuesday"_qs << false;
    QTest::newRow("an extra day") << u"Tuesday, or next Monday."_qs << u"say Tuesday"_qs << false;
    QTest::newRow("two days asked: no check") << u"Sunday."_qs << u"Monday or Friday"_qs << true;
    QTest::newRow("no day asked: no check") << u"Sunday."_qs << u"say yes"_qs << true;
    QTest::newRow("mondays is not a weekday") << u"Mondays are busy."_qs << u"say Monday"_qs << false;
    QTest::newRow("Monday's is") << u"Monday's fine."_qs << u"say Monday"_qs << true;
}

void tst_AIText::keepsRequestedDay()
{
    QFETCH(QString, draft);
    QFETCH(QString, instruction);
    QFETCH(bool, keeps);
    QCOMPARE(AIReplyText::keepsRequestedDay(draft, instruction), keeps);
}

// A greeting note must be short and must carry a greeting word as a whole word, so 'hey' alone
// qualifies and 'they' does not. The same greeting stops counting once a longer request is
// appended. The Hinglish row shows that non-English greeting phrasing is recognised too.
void tst_AIText::greetingNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("greeting");
    QTest::newRow("say hi") << u"say hi to Tessa"_qs << true;
    QTest::newRow("too long") << u"say hi to Tessa and ask whether the invoice for March was paid"_qs << false;
    QTest::newRow("hey alone") << u"hey"_qs << true;
    QTest::newRow("they is not hey") << u"they moved"_qs << false;
    QTest::newRow("Hinglish") << u"Tessa ko kaise ho bolo"_qs << true;
}

void tst_AIText::greetingNote()
{
    QFETCH(QString, note);
    QFETCH(bool, greeting);
    QCOMPARE(AIReplyText::isGreetingNote(note), greeting);
}

// The sign-off block is removed only from the end: a closing word such as 'Best,' or 'Thanks!', a
// line holding one of the user's names, and trailing blank lines. The rows keep the text whole
// when the closing word opens a real sentence, when a sentence follows the closing word, or when
// the whole text is a single line.
void tst_AIText::stripSignOff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("Best, and the name") << u"Hi Ines,\n\nSee you.\n\nBest,\nNoor\n\n"_qs << u"Hi Ines,\n\nSee you."_qs;
    QTest::newRow("full name alone") << u"Hi,\nSee you.\nNoor Adler."_qs << u"Hi,\nSee you."_qs;
    QTest::newRow("Thanks!") << u"Hi,\nSee you.\nThanks!"_qs << u"Hi,\nSee you."_qs;
    QTest::newRow("a sentence starting with thanks") << u"Hi,\nThanks for the quick answer, see you on Monday"_qs
                                                     << u"Hi,\nThanks for the quick answer, see you on Monday"_qs;
    QTest::newRow("Cheers over a sentence") << u"Hi,\nCheers\nsee you on the fifth then"_qs
                                            << u"Hi,\nCheers\nsee you on the fifth then"_qs;
    QTest::newRow("one line stays") << u"Thanks"_qs << u"Thanks"_qs;
    // Blanks and tabs around each line are trimmed before matching, so the padded name line and
    // the tab-led closing still count as the sign-off, and the kept greeting loses its padding.
    QTest::newRow("blanks trimmed on each line") << u"  Hi,  \n\tBest regards,\n Noor "_qs << u"Hi,"_qs;
}

void tst_AIText::stripSignOff()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    // Both the full name and the first name are passed, so either one standing alone on a line is
    // treated as the signature.
    QCOMPARE(AIReplyText::stripSignOff(text, {u"Noor Adler"_qs, u"Noor"_qs}), stripped);
}

// Only a first line that starts with 'Subject:', in any letter case, is removed, together with the
// blank or whitespace-only lines right after it. The same text further down the answer stays. An
// answer made of nothing but a subject line, with or without its trailing newline, yields an empty
// string.
void tst_AIText::subjectLine_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("subject and blank line") << u"Subject: Re: Lunch\n\n  \nHi Ines,\nYes."_qs << u"Hi Ines,\nYes."_qs;
    QTest::newRow("any case") << u"SUBJECT: x\nHi"_qs << u"Hi"_qs;
    QTest::newRow("only a subject") << u"Subject: Re: Lunch\n"_qs << QString();
    QTest::newRow("a later subject line stays") << u"Hi,\nSubject: x\nBye"_qs << u"Hi,\nSubject: x\nBye"_qs;
    QTest::newRow("a trimmed lone subject") << u"Subject: Re: Lunch"_qs << QString();
}

void tst_AIText::subjectLine()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QCOMPARE(AIReplyText::withoutSubjectLine(answer), text);
}

// These are the sentences the app writes itself after a mailbox action, one wording per action
// kind. Ids the store cannot resolve are not counted. Sender names are de-duplicated and listed in
// string order, so two senders come out as 'Bo, Ines'. In the five-message search row there are
// four distinct senders, and only the first three in code-unit order appear. The lowercase name is
// the one dropped, since lowercase letters sort after capitals.
void tst_AIText::factualReply_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("archive three from Ines") << u"archive"_qs << QStringList{u"Ines"_qs, u"Ines"_qs, u"Ines"_qs}
                                             << u"Archived 3 messages from Ines."_qs;
    // This sender has no display name, so the sentence falls back to the part of its address
    // before '@'.
    QTest::newRow("archive one nameless") << u"archive"_qs << QStringList{u"@ops"_qs} << u"Archived 1 message from ops."_qs;
    QTest::newRow("mark read") << u"mark_read"_qs << QStringList{u"Ines"_qs, u"Bo"_qs}
                               << u"Marked 2 messages from Bo, Ines as read."_qs;
    QTest::newRow("star") << u"star"_qs << QStringList{u"Ines"_qs} << u"Starred 1 message from Ines."_qs;
    QTest::newRow("trash") << u"trash"_qs << QStringList{u"Ines"_qs} << u"Moved 1 message from Ines to the Trash."_qs;
    // A single search hit is named by its quoted subject rather than by a count.
    QTest::newRow("search, one") << u"search"_qs << QStringList{u"Ines"_qs} << u"Found one: “Subject 0” from Ines."_qs;
    QTest::newRow("search, five from four: three names in string order")
        << u"search"_qs << QStringList{u"dora"_qs, u"Cem"_qs, u"Ines"_qs, u"Bo"_qs, u"Bo"_qs}
        << u"Found 5 messages, from Bo, Cem, Ines."_qs;
    // Only the unresolvable id remains, so the helper reports that nothing matched instead of
    // giving a zero count.
    QTest::newRow("nothing left") << u"archive"_qs << QStringList() << u"I couldn't find any mail that matches."_qs;
}

void tst_AIText::factualReply()
{
    QFETCH(QString, action);
    QFETCH(QStringList, senders);
    QFETCH(QString, sentence);
    FakeMailStore store;
    // The list starts with an id that no stored message carries. The expected counts leave it out,
    // which proves unknown ids are skipped rather than counted.
    QStringList ids{u"gone"_qs};
    for (int i = 0; i < senders.size(); ++i) {
        MessageSummary &message = store.add(u"a"_qs, u"INBOX"_qs, std::uint32_t(i + 1));
        // A leading '@' marks a nameless sender: the name stays empty and the rest becomes the
        // local part of the address. Named senders get their lowercased name as the local part
        // instead.
        const bool nameless = senders[i].startsWith(u'@');
        message.from = MailAddress{nameless ? QString() : senders[i],
                                   (nameless ? senders[i].mid(1) : senders[i].toLower()) + u"@x.example"_qs};
        // Subjects are numbered from 0, which is why the single search hit reads 'Subject 0'.
        message.subject = u"Subject %1"_qs.arg(i);
        ids << message.id;
    }
    QCOMPARE(AIReplyText::factualReply(action, ids, store), sentence);
}

// A JSON object whose 'replies' array holds only strings wins. It may sit inside prose and a code
// fence, its entries are taken exactly as given with spaces intact, and at most three are kept.
// Otherwise every line is a candidate. List marks such as '1.', '2)', '-', '•' and '*' and
// surrounding quotes are stripped, along with trailing '.' or ')'. Lines left empty drop out, and
// again only three remain, which cuts the fourth and fifth lines.
void tst_AIText::suggestions_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("replies");
    QTest::newRow("four in JSON: first three") << uR"({"replies": ["a", "b", "c", "d"]})"_qs
                                               << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("two in JSON, as they came") << u"Sure:\n```json\n{\"replies\": [\" Yes. \", \"Yes.\"]}\n```"_qs
                                               << QStringList{u" Yes. "_qs, u"Yes."_qs};
    QTest::newRow("list marks and closing stop")
        << u"1. Sure, see you then.\n\n2) Sorry, I can't.\n- \"Maybe\"\n• Later\n* Fifth"_qs
        << QStringList{u"Sure, see you then"_qs, u"Sorry, I can't"_qs, u"Maybe"_qs};
    // Numbers at the end of a sentence are not list marks, so '10' and '5' stay while the closing
    // ')' and '.' after the 5 go.
    QTest::newRow("digits at the end stay") << u"See you at 10\nCall me at 5)."_qs << QStringList{u"See you at 10"_qs, u"Call me at 5"_qs};
    // An array of numbers does not count as JSON replies. The single-line answer then falls back
    // to the plain-text path and comes back whole as one suggestion.
    QTest::newRow("not an array of strings") << uR"({"replies": [1, 2]})"_qs << QStringList{u"{\"replies\": [1, 2]}"_qs};
    QTest::newRow("nothing usable") << u"1.\n- \n"_qs << QStringList();
}

void tst_AIText::suggestions()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, replies);
    QCOMPARE(AIAnswerText::suggestions(answer), replies);
}

// A JSON object with string 'subject' and 'body' fills both fields, even when it is wrapped in
// prose or a code fence, and extra keys are ignored. In each other case the subject is empty and
// the whole answer is the body: no object, a '}' before the '{', text between the braces that is
// not JSON, or a body that is not a string.
void tst_AIText::draft_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("object") << uR"({"subject": "Lunch", "body": "Hi Ines"})"_qs << u"Lunch"_qs << u"Hi Ines"_qs;
    QTest::newRow("in a code fence") << u"Here:\n```\n{\"subject\": \"Lunch\", \"body\": \"Hi\", \"x\": 1}\n```"_qs
                                     << u"Lunch"_qs << u"Hi"_qs;
    QTest::newRow("plain text") << u"Hi Ines, lunch?"_qs << QString() << u"Hi Ines, lunch?"_qs;
    QTest::newRow("body is a number") << uR"({"subject": "S", "body": 4})"_qs << u"S"_qs << uR"({"subject": "S", "body": 4})"_qs;
    QTest::newRow("braces in the wrong order") << u"} and {"_qs << QString() << u"} and {"_qs;
    QTest::newRow("not JSON") << u"{oops}"_qs << QString() << u"{oops}"_qs;
}

void tst_AIText::draft()
{
    QFETCH(QString, answer);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    const AIAnswerText::Draft read = AIAnswerText::draft(answer);
    QCOMPARE(read.subject, subject);
    QCOMPARE(read.body, body);
}

// Normalising lowercases and trims the instruction, drops the final '?' or '.', and turns an
// apostrophe into a space, so "can't" becomes 'can t'. A leading reply or write verb makes a
// directive, and a directive clears the reply-need flag. A bare 'write a reply' or 'reply to this
// email' is a plain reply request, while adding 'saying …' makes it not plain. A question counts
// only when it refers to this email or asks whether a reply is needed.
void tst_AIText::routing_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<bool>("directive");
    QTest::addColumn<bool>("replyNeed");
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("plainReply");
    QTest::newRow("do I need to reply") << u"Do I need to reply to this?"_qs << u"do i need to reply to this"_qs
                                        << false << true << true << false;
    QTest::newRow("directive wins over reply-need") << u"Reply saying I can't make it"_qs << u"reply saying i can t make it"_qs
                                                    << true << false << false << false;
    QTest::newRow("write a reply") << u"Write a reply"_qs << u"write a reply"_qs << true << false << false << true;
    QTest::newRow("reply to this email.") << u"  reply to this email. "_qs << u"reply to this email"_qs
                                          << true << false << false << true;
    QTest::newRow("write a reply saying yes") << u"write a reply saying yes"_qs << u"write a reply saying yes"_qs
                                              << true << false << false << false;
    QTest::newRow("question about this email") << u"When is the meeting in this email?"_qs
                                               << u"when is the meeting in this email"_qs << false << false << true << false;
    QTest::newRow("question without this email") << u"When is the meeting?"_qs << u"when is the meeting"_qs
                                                 << false << false << false << false;
    QTest::newRow("Hinglish reply need") << u"kya iska reply karna zaroori hai?"_qs << u"kya iska reply karna zaroori hai"_qs
                                         << false << true << true << false;
    QTest::newRow("ask me is no directive") << u"ask me later"_qs << u"ask me later"_qs << false << false << false << false;
}

void tst_AIText::routing()
{
    QFETCH(QString, instruction);
    QFETCH(QString, normalised);
    QFETCH(bool, directive);
    QFETCH(bool, replyNeed);
    QFETCH(bool, question);
    QFETCH(bool, plainReply);
    QCOMPARE(AIInstruction::normalised(instruction), normalised);
    const AIInstruction::Route route = AIInstruction::route(instruction);
    QCOMPARE(route.directive, directive);
    QCOMPARE(route.replyNeedQuestion, replyNeed);
    QCOMPARE(route.question, question);
    QCOMPARE(route.plainReplyRequest, plainReply);
}

// In every row the reply greets the sender by first name and closes with 'Best,' plus the given
// name, which is left blank when none is passed. An accepting instruction gets a fixed yes. A
// refusal wins even though 'interested' contains 'in'. Any other instruction is copied in as the
// body with its first letter capitalised.
void tst_AIText::demoReply_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("reply");
    QTest::newRow("sure, I'm in") << u"sure, I'm in"_qs << u"Noor"_qs
                                  << u"Hi Jonas,\n\nYes, count me in. Thanks for organising!\n\nBest,\nNoor"_qs;
    QTest::newRow("Not interested wins over in") << u"Not interested, thanks"_qs << u"Noor"_qs
                                                 << u"Hi Jonas,\n\nThank you for thinking of me. I'm not interested at the moment, but I appreciate you reaching out.\n\nBest,\nNoor"_qs;
    QTest::newRow("anything else: the instruction") << u"send the slides tomorrow"_qs << QString()
                                                    << u"Hi Jonas,\n\nSend the slides tomorrow\n\nBest,\n"_qs;
}

void tst_AIText::demoReply()
{
    QFETCH(QString, instruction);
    QFETCH(QString, me);
    QFETCH(QString, reply);
    // Only the sender is set, and the first name in the expected greeting comes from its display
    // name.
    MessageSummary message;
    message.from = MailAddress{u"Jonas Weller"_qs, u"jonas.weller@mailbox.example"_qs};
    QCOMPARE(DemoAI::reply(message, instruction, me), reply);
}

// Known subjects of the sample mailbox map to fixed summaries, checked only by their opening
// words. Any other subject, including a known one behind a 'Re:' prefix, gets a generic sentence
// that names the sender and quotes the subject.
void tst_AIText::demoSummary_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("start");
    QTest::newRow("newsletter") << u"Issue 114: Room to read"_qs << u"This week's issue is about tools"_qs;
    QTest::newRow("pricing page") << u"Q4 roadmap draft: comments by Friday"_qs << u"Tobin wants two changes"_qs;
    QTest::newRow("dinner") << u"Dinner on Saturday?"_qs << u"Jonas is booking the corner place"_qs;
    QTest::newRow("reply prefix: generic") << u"Re: Dinner on Saturday?"_qs << u"ops writes about “Re: Dinner on Saturday?”. "_qs;
}

void tst_AIText::demoSummary()
{
    QFETCH(QString, subject);
    QFETCH(QString, start);
    MessageSummary message;
    // The sender has no display name, so the generic summary names it by the local part of its
    // address.
    message.from = MailAddress{QString(), u"ops@desk.example"_qs};
    message.subject = subject;
    const QString summary = DemoAI::summary(message, {});
    // Printing the whole summary on failure shows exactly how a canned text changed.
    QVERIFY2(summary.startsWith(start), qPrintable(summary));
    // The sample speaks of this desktop, never of another platform.
    for (const char *other : {"Mac", "macOS", "iPhone", "Finder"})
        QVERIFY2(!summary.contains(QLatin1StringView(other)), qPrintable(summary));
}

// Collects the names worth colouring from a message's sender and recipients. Names are trimmed,
// and duplicates between from and cc collapse to one. These are left out: the user's own address
// (known to the fixture's store), names that are just the address, missing names, and the reply-to
// list. The expected list also holds the sender's first name on its own, while the other kept
// recipient gets no such extra entry.
void tst_AIText::highlightNames()
{
    AIStoreFixture fixture;
    MessageSummary message;
    message.accountID = AIStoreFixture::account;
    message.from = MailAddress{u" Ines Vega\t"_qs, u"ines@vega.example"_qs};
    message.to = {MailAddress{u"Noor Adler"_qs, AIStoreFixture::me}, MailAddress{u"Al Moreno"_qs, u"al@x.example"_qs},
                  MailAddress{u"bo@x.example"_qs, u"bo@x.example"_qs}, MailAddress{QString(), u"ops@x.example"_qs}};
    message.cc = {MailAddress{u"Ines Vega"_qs, u"ines@vega.example"_qs}};
    message.replyTo = {MailAddress{u"Reply Person"_qs, u"r@x.example"_qs}};
    QCOMPARE(HighlightedSummary::names({message}, fixture.store()),
             (QStringList{u"Al Moreno"_qs, u"Ines Vega"_qs, u"Ines"_qs}));
}

// Spans cover the given names plus amounts, dates, weekdays, clock times and relative phrases such
// as 'today' or 'end of the week'. Names match case-sensitively, as whole words and literally, so
// '.', '+' and parentheses in a name are plain characters. A full name is taken as one span before
// the shorter first name inside it can match.
void tst_AIText::highlightSpans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("coloured");
    const QStringList people{u"Ines Vega"_qs, u"Dr. Li+Jo (K) Wu"_qs, u"Ines"_qs};
    QTest::newRow("full name as one span, not the first name") << u"Ines Vega pays $1,200.50 on Friday, 12th at 7:30."_qs
                                                               << people
                                                               << QStringList{u"Ines Vega"_qs, u"$1,200.50"_qs, u"Friday, 12th"_qs, u"7:30"_qs};
    QTest::newRow("case-sensitive whole words") << u"ines and Inesa met Ines"_qs << people << QStringList{u"Ines"_qs};
    QTest::newRow("names are literal") << u"Ask Dr. Li+Jo (K) Wu today, not Dr. LiiJo K Wu"_qs << people
                                       << QStringList{u"Dr. Li+Jo (K) Wu"_qs, u"today"_qs};
    QTest::newRow("amounts and times") << u"€ 30 and 250 usd, 9am and 10 pm by end of the week"_qs << QStringList()
                                       << QStringList{u"€ 30"_qs, u"250 usd"_qs, u"9am"_qs, u"10 pm"_qs, u"end of the week"_qs};
    // Both day-month-year and month-day-year forms come out as one span each, ordinal suffix and
    // comma included.
    QTest::newRow("dates both ways") << u"From 3rd March 2025 to March 5, 2025."_qs << QStringList()
                                     << QStringList{u"3rd March 2025"_qs, u"March 5, 2025"_qs};
    // An empty text yields no spans even when names are given.
    QTest::newRow("nothing") << QString() << people << QStringList();
}

void tst_AIText::highlightSpans()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, coloured);
    QStringList found;
    // Each span is a start offset and a length into the text, so the test rebuilds the coloured
    // substrings with `mid()`.
    for (const HighlightedSummary::Span &span : HighlightedSummary::spans(text, names))
        found << text.mid(span.first, span.second);
    QCOMPARE(found, coloured);
    // Index 4 wraps back to the colour of index 0, and the colour at index 1 is pinned to an exact
    // packed value.
    QCOMPARE(HighlightedSummary::color(0), HighlightedSummary::color(4));
    QCOMPARE(HighlightedSummary::color(1), std::uint32_t(0xD946A8));
}

QTEST_GUILESS_MAIN(tst_AIText)
#include "tst_AIText.moc"
