/*
 * Tests AIService features against MockModelServer, whose requests list records what was sent and
 * whose replies list holds the status and body to answer with. init builds a fresh server and
 * AIStoreFixture and points the store's settings at the server with the ollama provider. cleanup
 * destroys the fixture before the server. system() and prompt() read the first and second message
 * of a recorded request, and answer() replaces the queued replies. Each test adds messages to the
 * fixture and runs a service call through TestSupport::run, or through AITestSupport::failureOf
 * for its error sentence. It then checks both the result and the text that reached the server.
 */
#include "AICancelled.h"
#include "AIError.h"
#include "AIPrompts.h"
#include "AIService.h"
#include "AIStoreFixture.h"
#include "AITestSupport.h"
#include "MockModelServer.h"
#include "RunTask.h"
#include "TestModes.h"

#include <QJsonArray>
#include <QtTest>

// Summaries, reply and new-message drafts, suggested replies and typed instructions over a local
// model server on loopback: what each sends, how its answer is read, its failures and cancellation.
class tst_AIFeatures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void summaryTakesNewestTwelve();
    void summaryOnDeviceFailsWithItsSentence();
    void draftReply_data();
    void draftReply();
    void revisionTooLongOnDevice();
    void draftNewReadsJSON_data();
    void draftNewReadsJSON();
    void suggestions_data();
    void suggestions();
    void assistWithReply_data();
    void assistWithReply();
    void sampleAccountGetsCannedReply();
    void replySourceFollowsInReplyTo();
    void stopEndsRequestInFlight();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();

private:
    QString system(qsizetype request = 0) const;
    QString prompt(qsizetype request = 0) const;
    void answer(const QList<QString> &texts);

    // Created fresh for each test in init and destroyed in cleanup after the fixture.
    std::unique_ptr<MockModelServer> m_server;
    std::unique_ptr<AIStoreFixture> m_fixture;
};

namespace {

// Sender used by most tests. Its first name shows up in the expected greetings.
const MailAddress ines{u"Ines Vega"_qs, u"ines@vega.example"_qs};
// Seconds in a day, for timestamps relative to AIStoreFixture::now().
constexpr double day = 86'400;

// Body of a successful chat reply: a compact JSON object whose message holds the assistant's
// content.
QByteArray ollamaAnswer(const QString &text)
{
    return QJsonDocument(QJsonObject{{u"message"_qs, QJsonObject{{u"role"_qs, u"assistant"_qs}, {u"content"_qs, text}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

void tst_AIFeatures::initTestCase()
{
    // Only the program name, so no selftest mode is active.
    TestModes::setArguments({u"tst_AIFeatures"_qs});
    // A fixed time zone and locale keep the date text expected in draftNewReadsJSON the same on
    // every machine.
    qputenv("TZ", "Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_AIFeatures::init()
{
    m_server = std::make_unique<MockModelServer>();
    m_fixture = std::make_unique<AIStoreFixture>();
    AppSettings settings = m_fixture->store().settings();
    // Every test starts on the ollama provider aimed at the mock server. Tests that need another
    // provider change it afterwards.
    settings.aiProvider = AIProvider::ollama;
    settings.ollamaURL = m_server->base();
    m_fixture->store().setSettings(settings);
}

void tst_AIFeatures::cleanup()
{
    // The fixture goes first, then the server it points at.
    m_fixture.reset();
    m_server.reset();
}

QString tst_AIFeatures::system(qsizetype request) const
{
    // Message 0 of a recorded request is the system text. QList::value gives a default request
    // when the index is out of range.
    return m_server->requests.value(request).message(0);
}

QString tst_AIFeatures::prompt(qsizetype request) const
{
    // Message 1 of a recorded request is the user prompt.
    return m_server->requests.value(request).message(1);
}

void tst_AIFeatures::answer(const QList<QString> &texts)
{
    // Replaces any queued replies with one status-200 reply per text, in the order the requests
    // are expected.
    m_server->replies.clear();
    for (const QString &text : texts)
        m_server->replies.append({200, ollamaAnswer(text)});
}

void tst_AIFeatures::summaryTakesNewestTwelve()
{
    QList<MessageSummary> thread;
    // uid 1 to 15 are dated 19 down to 5 days before now, so uid 15 is newest. The unsigned 20 -
    // uid stays positive up to 15. Prepending makes the thread newest first.
    for (std::uint32_t uid = 1; uid <= 15; ++uid) {
        const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, uid, AIStoreFixture::now() - (20 - uid) * day,
                                                      ines, u"Plan %1"_qs.arg(uid), u"p"_qs);
        // Each body is 3000 characters, more than the 2500 that are kept.
        m_fixture->commit(message, QString(3000, u'x'));
        thread.prepend(message);
    }
    AppSettings settings = m_fixture->store().settings();
    settings.summaryKind = SummaryKind::points;
    settings.summaryInstructions = u"in German"_qs;
    m_fixture->store().setSettings(settings);
    answer({u"• Plan agreed"_qs});

    QCOMPARE(TestSupport::run(AIService::summarize(thread, m_fixture->store())), u"• Plan agreed"_qs);
    QCOMPARE(m_server->requests.size(), 1);
    const QJsonObject body = m_server->requests[0].json();
    QCOMPARE(m_server->requests[0].path, QByteArray("/api/chat"));
    // A summary is asked for as a single non-streamed chat reply with no JSON format.
    QCOMPARE(body.value(u"stream"_qs), QJsonValue(false));
    QVERIFY(!body.contains(u"format"_qs));
    QCOMPARE(system(), AIPrompts::summarySystem(SummaryKind::points, u"in German"_qs));
    // Passed newest first, sent oldest first: the newest twelve, each body cut to 2500 characters.
    const QStringList parts = prompt().split(u"\n\n=====\n\n"_qs);
    // Twelve of fifteen are kept, uid 4 to 15, so the three oldest are left out.
    QCOMPARE(parts.size(), 12);
    QVERIFY(parts.first().contains(u"Subject: Plan 4\n"_qs));
    QVERIFY(parts.last().contains(u"Subject: Plan 15\n"_qs));
    // The oldest kept part ends with exactly 2500 of its 3000 characters.
    QVERIFY(parts.first().endsWith(u"Message: "_qs + QString(2500, u'x')));
}

void tst_AIFeatures::summaryOnDeviceFailsWithItsSentence()
{
    AppSettings settings = m_fixture->store().settings();
    // The on-device provider fails with its own sentence and sends nothing to the server.
    settings.aiProvider = AIProvider::apple;
    m_fixture->store().setSettings(settings);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"S"_qs, u"p"_qs);
    QCOMPARE(AITestSupport::failureOf(AIService::summarize({message}, m_fixture->store())),
             u"This computer can't run an on-device model. Choose an AI in Settings → AI."_qs);
    QVERIFY(m_server->requests.isEmpty());
}

void tst_AIFeatures::draftReply_data()
{
    // In each row, errors are written as "error: " followed by the sentence.
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain reply") << u"say yes"_qs << QString() << QStringList{u"Hi Ines,\nYes.\nNoor"_qs} << 1
                                 << u"Hi Ines,\nYes.\nNoor"_qs;
    // A leading Subject line and the blank line after it are removed from the answer.
    QTest::newRow("subject line removed") << u"say yes"_qs << QString() << QStringList{u"Subject: Re: Lunch\n\nHi Ines"_qs}
                                          << 1 << u"Hi Ines"_qs;
    // Removing the Subject line leaves nothing, so the call fails with the no-answer sentence.
    QTest::newRow("only a subject: no answer") << u"say yes"_qs << QString() << QStringList{u"Subject: Re: Lunch\n"_qs} << 1
                                               << u"error: The AI didn't answer."_qs;
    // The instruction names Tuesday and the first answer Wednesday, so a second request is made.
    // Its Tuesday answer is kept.
    QTest::newRow("wrong day, asked again") << u"tell them Tuesday works"_qs << QString()
                                            << QStringList{u"Wednesday works."_qs, u"Tuesday works."_qs} << 2
                                            << u"Tuesday works."_qs;
    // Both answers name another day, so the call fails after two requests.
    QTest::newRow("wrong day twice") << u"tell them Tuesday works"_qs << QString()
                                     << QStringList{u"Wednesday works."_qs, u"Friday works."_qs} << 2
                                     << u"error: The draft changed the day from your request. Try rephrasing the reply."_qs;
    // A current draft of only whitespace counts as none.
    QTest::newRow("blank current: a new reply") << u"say yes"_qs << u" \n "_qs << QStringList{u"Yes."_qs} << 1 << u"Yes."_qs;
    // Non-blank current text switches to revising, and its spaces are trimmed in the prompt.
    QTest::newRow("revision") << u"make it warmer"_qs << u"  Yes.  "_qs << QStringList{u"Yes, gladly!"_qs} << 1
                              << u"Yes, gladly!"_qs;
}

void tst_AIFeatures::draftReply()
{
    QFETCH(QString, instruction);
    QFETCH(QString, current);
    QFETCH(QStringList, answers);
    QFETCH(int, requests);
    QFETCH(QString, result);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Lunch"_qs, u"Tuesday?"_qs);
    m_fixture->commit(message, u"Does Tuesday work?"_qs);
    answer(answers);
    QString got;
    try {
        // Errors become "error: " plus the description, so one string compares both outcomes.
        got = TestSupport::run(AIService::draftReply(message, instruction, m_fixture->store(), current));
    } catch (const AIError &error) {
        got = u"error: "_qs + error.description();
    }
    QCOMPARE(got, result);
    QCOMPARE(m_server->requests.size(), requests);
    // Matches the blank-draft row: revising applies only when the trimmed draft is non-empty.
    const bool revision = !current.trimmed().isEmpty();
    QVERIFY(system().startsWith(revision ? u"Revise the user's existing draft."_qs : u"Write a short email reply. Write from"_qs));
    // The user's request closes the system text in both modes. The apostrophe in it is the
    // typographic one.
    QVERIFY(system().endsWith(u"User’s request for this reply: "_qs + instruction));
    if (revision) {
        // A revision sends only the request and the trimmed draft, without the email.
        QCOMPARE(prompt(), u"Revision requested: "_qs + instruction + u"\n\nCurrent draft:\n"_qs + current.trimmed());
    } else {
        // A new reply sends the email's header and body, then the request.
        QVERIFY(prompt().startsWith(u"Email context:\nEmail to reply to:\nFrom: Ines Vega <ines@vega.example>\n"_qs));
        QVERIFY(prompt().endsWith(u"Message: Does Tuesday work?\n\nWrite the reply requested by the user: "_qs + instruction));
    }
    if (requests == 2) {
        // The second attempt does not send the conversation again.
        QCOMPARE(system(1), system(0));
        QCOMPARE(prompt(1), u"Write a reply with this exact message: "_qs + instruction);
    }
}

void tst_AIFeatures::revisionTooLongOnDevice()
{
    AppSettings settings = m_fixture->store().settings();
    settings.aiProvider = AIProvider::apple;
    m_fixture->store().setSettings(settings);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Lunch"_qs, u"p"_qs);
    // The on-device provider rejects a 6000-character draft before anything is sent.
    QCOMPARE(AITestSupport::failureOf(AIService::draftReply(message, u"shorter"_qs, m_fixture->store(), QString(6000, u'a'))),
             u"This draft is too long to revise in one pass. Shorten it and try again."_qs);
    // A hosted provider is sent the same draft.
    settings.aiProvider = AIProvider::ollama;
    m_fixture->store().setSettings(settings);
    answer({u"Short."_qs});
    QCOMPARE(TestSupport::run(AIService::draftReply(message, u"shorter"_qs, m_fixture->store(), QString(6000, u'a'))),
             u"Short."_qs);
}

void tst_AIFeatures::draftNewReadsJSON_data()
{
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    // The text before the JSON object is ignored and the subject is trimmed. With a signature, the
    // trailing sign-off and the blank line before it are removed.
    QTest::newRow("signed: sign-off removed") << true << uR"(Sure: {"subject": " Lunch ", "body": "Hi Ines,\n\nLunch?\n\nBest,\nNoor\n"})"_qs
                                              << u"Lunch"_qs << u"Hi Ines,\n\nLunch?"_qs;
    // Without a signature, the body comes back as given.
    QTest::newRow("unsigned: sign-off kept") << false << uR"({"subject": "Lunch", "body": "Hi Ines,\nLunch?\nBest,\nNoor"})"_qs
                                             << u"Lunch"_qs << u"Hi Ines,\nLunch?\nBest,\nNoor"_qs;
    // An answer that isn't JSON becomes the trimmed body, with no subject.
    QTest::newRow("plain text answer") << false << u" Hi Ines, lunch? "_qs << QString() << u"Hi Ines, lunch?"_qs;
}

void tst_AIFeatures::draftNewReadsJSON()
{
    QFETCH(bool, signature);
    QFETCH(QString, reply);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    // Sent two days ago by the recipient, so it is listed under the recent emails in the prompt.
    MessageSummary &older = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now() - 2 * day, ines, u"Lunch on Friday?"_qs,
                                           u"Shall we try the new place?"_qs);
    m_fixture->commit(older);
    answer({reply});
    const AIAnswerText::Draft draft = TestSupport::run(
        AIService::draftNew(u"ask Ines about lunch"_qs, m_fixture->store(), QString(), {ines}, QString(),
                            AIStoreFixture::account, signature));
    QCOMPARE(draft.subject, subject);
    QCOMPARE(draft.body, body);
    // A new message asks the server for JSON output.
    QCOMPARE(m_server->requests[0].json().value(u"format"_qs).toString(), u"json"_qs);
    QVERIFY(system().startsWith(u"You write emails for Noor Adler. "_qs));
    // The greeting uses the recipient's first name.
    QVERIFY(system().contains(u"first name (Ines), like \"Hi Ines,\".\n"_qs));
    QVERIFY(system().endsWith(u"\nAnswer only with JSON: {\"subject\": \"…\", \"body\": \"…\"}"_qs));
    // The prompt lists the recipient, then the earlier message's date, subject and preview text,
    // then the user's note.
    QCOMPARE(prompt(), u"To: Ines Vega <ines@vega.example>\nRecent emails with them:\n- 7 Dec, they wrote: Lunch on Friday?. "
                       u"Shall we try the new place?\n\nThe user's note: ask Ines about lunch\n\nWrite the email."_qs);
}

void tst_AIFeatures::suggestions_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("suggestions");
    QTest::addColumn<int>("requests");
    // Both entries of the replies array are kept as given, full stops included.
    QTest::newRow("JSON") << ines.email << uR"({"replies": ["Yes, Tuesday works.", "Can we do 3pm?"]})"_qs
                          << QStringList{u"Yes, Tuesday works."_qs, u"Can we do 3pm?"_qs} << 1;
    // Numbered lines starting "1." or "2)" lose their number and their final full stop.
    QTest::newRow("lines") << ines.email << u"1. Sure, see you then.\n2) Sorry, I can't."_qs
                           << QStringList{u"Sure, see you then"_qs, u"Sorry, I can't"_qs} << 1;
    // A no-reply sender gets no suggestions, and no request is sent.
    QTest::newRow("automated: no request") << u"no-reply@shop.example"_qs << QString() << QStringList() << 0;
}

void tst_AIFeatures::suggestions()
{
    QFETCH(QString, from);
    QFETCH(QString, reply);
    QFETCH(QStringList, suggestions);
    QFETCH(int, requests);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), MailAddress{u"Ines"_qs, from},
                                                  u"Lunch"_qs, u"Tuesday?"_qs);
    m_fixture->commit(message, u"Does Tuesday work?"_qs);
    answer({reply});
    QCOMPARE(TestSupport::run(AIService::suggestReplies(message, m_fixture->store())), suggestions);
    QCOMPARE(m_server->requests.size(), requests);
    if (requests) {
        QCOMPARE(system(), AIPrompts::suggestionsSystem() + AIPrompts::suggestionsJSONSuffix);
        QVERIFY(prompt().startsWith(u"Email to reply to:\n"_qs));
    }
}

void tst_AIFeatures::assistWithReply_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("isAnswer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("requests");
    const QString person = ines.email;
    const QString shop = u"orders@notify.shop.example"_qs;
    // Asked whether to reply to automated mail, the service returns the fixed explanation and
    // sends no request.
    QTest::newRow("reply need on automated mail") << shop << u"Your receipt"_qs << u"Do I need to reply to this?"_qs << true
                                                  << u"This email was sent automatically. A reply is usually unnecessary. If it asks you to take action, follow the instructions in the email."_qs
                                                  << 0;
    // An order-notice subject gets a fixed answer, even though a reply is asked for.
    QTest::newRow("new order notice") << shop << u"New order #1042"_qs << u"write a reply"_qs << true
                                      << u"This is an automated sale notification. No reply needed."_qs << 0;
    // A plain directive still drafts a reply for automated mail, through the server.
    QTest::newRow("directive on automated mail drafts") << shop << u"Your receipt"_qs << u"Reply saying I can't make it"_qs
                                                        << false << u"model text"_qs << 1;
    // A question about the email is answered by the model, and its surrounding spaces are trimmed
    // in the prompt.
    QTest::newRow("question about this email") << person << u"Lunch"_qs << u" When is the meeting in this email? "_qs << true
                                               << u"model text"_qs << 1;
    // A plain reply request to a person is drafted as a reply.
    QTest::newRow("plain reply request to a person") << person << u"Lunch"_qs << u"reply to this email."_qs << false
                                                     << u"model text"_qs << 1;
}

void tst_AIFeatures::assistWithReply()
{
    QFETCH(QString, from);
    QFETCH(QString, subject);
    QFETCH(QString, instruction);
    QFETCH(bool, isAnswer);
    QFETCH(QString, text);
    QFETCH(int, requests);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), MailAddress{u"Sender"_qs, from},
                                                  subject, u"p"_qs);
    m_fixture->commit(message, u"The meeting is on Friday."_qs);
    // Every row queues the same answer, so text shows whether the server was used.
    answer({u"model text"_qs});
    const AIService::ReplyAssistance result
        = TestSupport::run(AIService::assistWithReply(message, instruction, m_fixture->store(), QString()));
    QCOMPARE(result.kind == AIService::ReplyAssistance::Kind::answer, isAnswer);
    QCOMPARE(result.text, text);
    QCOMPARE(m_server->requests.size(), requests);
    if (requests && isAnswer) {
        QCOMPARE(system(), AIPrompts::questionSystem());
        // The trimmed question leads the prompt, followed by the email's header.
        QVERIFY(prompt().startsWith(u"Question: When is the meeting in this email?\n\nFrom: Sender <"_qs));
    }
}

void tst_AIFeatures::sampleAccountGetsCannedReply()
{
    QList<Account> accounts = m_fixture->store().accounts();
    // A demo account on the on-device provider gets a fixed reply text, and no request is sent.
    accounts[0].isDemo = true;
    m_fixture->store().setAccounts(accounts);
    AppSettings settings = m_fixture->store().settings();
    settings.aiProvider = AIProvider::apple;
    m_fixture->store().setSettings(settings);
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Dinner"_qs, u"p"_qs);
    const AIService::ReplyAssistance result
        = TestSupport::run(AIService::assistWithReply(message, u"  yes please "_qs, m_fixture->store(), QString()));
    QCOMPARE(result.kind, AIService::ReplyAssistance::Kind::reply);
    QCOMPARE(result.text, u"Hi Ines,\n\nYes, count me in. Thanks for organising!\n\nBest,\nNoor"_qs);
    QVERIFY(m_server->requests.isEmpty());
}

void tst_AIFeatures::replySourceFollowsInReplyTo()
{
    MessageSummary &first = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now() - 2 * day, ines, u"Plan"_qs, u"a"_qs);
    first.messageID = u"first@vega.example"_qs;
    m_fixture->commit(first);
    MessageSummary &second = m_fixture->add(AIStoreFixture::inbox, 2, AIStoreFixture::now() - day, ines, u"Plan"_qs, u"b"_qs);
    second.messageID = u"second@vega.example"_qs;
    m_fixture->commit(second);
    // Copy of the second message, for the final check on a received message.
    const MessageSummary theirs = second;
    MessageSummary &mine = m_fixture->add(AIStoreFixture::sent, 3, AIStoreFixture::now(),
                                          MailAddress{u"Noor"_qs, AIStoreFixture::me}, u"Re: Plan"_qs, u"c"_qs);
    mine.inReplyTo = u"first@vega.example"_qs;
    mine.references = {u"first@vega.example"_qs, u"second@vega.example"_qs};
    m_fixture->commit(mine);
    // With In-Reply-To set, the message it names is the source, even though a later one is listed
    // in references.
    QCOMPARE(AIService::replySource(mine, m_fixture->store()).messageID, u"first@vega.example"_qs);
    mine.inReplyTo.reset();
    // Without In-Reply-To, the last entry of references is used.
    QCOMPARE(AIService::replySource(mine, m_fixture->store()).messageID, u"second@vega.example"_qs);
    // A message received from someone else is its own source.
    QCOMPARE(AIService::replySource(theirs, m_fixture->store()).id, theirs.id);
}

void tst_AIFeatures::stopEndsRequestInFlight()
{
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Lunch"_qs, u"p"_qs);
    m_fixture->commit(message, u"Lunch?"_qs);
    // The server never answers: only the stop can end the request.
    m_server->replies = {{0, QByteArray()}};
    std::stop_source stop;
    // Fires while run waits on the request. The much larger limit passed to run leaves the stop as
    // the only way out.
    QTimer::singleShot(300, [&] { stop.request_stop(); });
    bool cancelled = false;
    try {
        TestSupport::run(AIService::summarize({message}, m_fixture->store(), stop.get_token()), 20'000);
    } catch (const AICancelled &) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    // The request did reach the server before it was stopped.
    QCOMPARE(m_server->requests.size(), 1);

    // Stopped before the request: nothing is sent.
    bool early = false;
    try {
        // The token was stopped above, so suggestReplies throws AICancelled before anything is
        // sent.
        TestSupport::run(AIService::suggestReplies(message, m_fixture->store(), stop.get_token()));
    } catch (const AICancelled &) {
        early = true;
    }
    QVERIFY(early);
    // The count is unchanged, so the stopped call sent nothing.
    QCOMPARE(m_server->requests.size(), 1);
}

void tst_AIFeatures::failuresReachTheCaller_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");
    // With AI off, the off sentence is given without a request.
    QTest::newRow("AI off") << int(AIProvider::off) << 200 << u"AI is off. Turn it on in Settings → AI."_qs;
    // A 404 is reported with the model's name.
    QTest::newRow("model missing") << int(AIProvider::ollama) << 404
                                   << u"Ollama answered 404. Is the model llama3.2 pulled?"_qs;
    // A status-200 reply with empty content gives the no-answer sentence.
    QTest::newRow("empty answer") << int(AIProvider::ollama) << 200 << u"The AI didn't answer."_qs;
}

void tst_AIFeatures::failuresReachTheCaller()
{
    QFETCH(int, provider);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    AppSettings settings = m_fixture->store().settings();
    settings.aiProvider = AIProvider(provider);
    m_fixture->store().setSettings(settings);
    // The single queued reply carries the row's status and empty content.
    m_server->replies = {{status, ollamaAnswer(QString())}};
    const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Lunch"_qs, u"p"_qs);
    m_fixture->commit(message, u"Lunch?"_qs);
    // The same sentence must reach summarize, draftReply and suggestReplies.
    QCOMPARE(AITestSupport::failureOf(AIService::summarize({message}, m_fixture->store())), sentence);
    QCOMPARE(AITestSupport::failureOf(AIService::draftReply(message, u"yes"_qs, m_fixture->store(), QString())), sentence);
    bool threw = false;
    try {
        TestSupport::run(AIService::suggestReplies(message, m_fixture->store()));
    } catch (const AIError &error) {
        // threw stays false if nothing was thrown or if the sentence differs.
        threw = error.description() == sentence;
    }
    QVERIFY(threw);
}

QTEST_GUILESS_MAIN(tst_AIFeatures)
#include "tst_AIFeatures.moc"
