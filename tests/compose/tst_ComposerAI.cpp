/*
 * Qt Test suite that drives the composer's AI actions against a mock model server and checks the
 * editor text, subject, prompt, notices, signature marking and activity log that result. Before
 * each row, init builds a fresh MailStore in a temporary directory with one work account, an
 * inbox, a signature and one message to answer. It then points the settings at the mock server as
 * an Ollama provider. Each test composes a model over a cloned editor document, queues a canned
 * reply with answer, calls runAI or fixGrammar, and waits until aiWorking turns false. cleanup
 * tears everything down before the next row.
 */
#include "ComposerBody.h"
#include "ComposerModel.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "MockModelServer.h"
#include "RecordingEngine.h"
#include "RichText.h"
#include "StoreFixtures.h"
#include "TestModes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

// Registering the enum lets addColumn and QFETCH carry the compose kind through the data tables.
Q_DECLARE_METATYPE(ComposeRequest::Kind)

// The composer's AI help against a model service on loopback and with the AI off: drafting a new
// message, the reply road's drafts, answers and edits made while it worked, the grammar fix, and how
// the user's text is replaced in front of the signature.
class tst_ComposerAI : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first row of the first test, unlike init and cleanup, which wrap every
    // data row.
    void initTestCase();
    void init();
    void cleanup();
    void newMessageDraft_data();
    void newMessageDraft();
    void replyRoad_data();
    void replyRoad();
    void refusedInstructions_data();
    void refusedInstructions();
    void replaceBody_data();
    void replaceBody();
    void grammarFix_data();
    void grammarFix();
    void failures_data();
    void failures();

private:
    // A composer with a live editor holding its initial body.
    std::shared_ptr<ComposerModel> compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID);
    // Precondition: compose must already have run in this test, because this reads the last entry
    // of m_editors.
    QTextDocument &editor() { return *m_editors.back(); }
    // Replaces the mock's queued replies with exactly one HTTP 200 chat reply carrying the text.
    void answer(const QString &text);
    // The system text and the prompt of a request to the model.
    QString system(qsizetype request) const;
    QString prompt(qsizetype request) const;
    // How many activity entries of kind `ai` carry the title.
    int logged(const QString &title) const;

    // Recreated for every row, so its recorded requests and queued replies start empty each time.
    std::unique_ptr<MockModelServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<RecordingEngine> m_engine;
    // Owns the cloned documents the models edit, so each editor outlives the model attached to it
    // within a test.
    std::vector<std::unique_ptr<QTextDocument>> m_editors;
    // The message that reply and forward rows refer to, seeded by init with a one-line body.
    MessageSummary m_answered;
};

namespace {

// Seeds the ManualClock; the answered message is dated 3600 before it.
constexpr double start = 1'800'000'000;
const QString inbox = u"INBOX"_qs;
// The only signature's text; tests look for it in the editor and check that it never reaches a
// prompt.
const QString signatureLine = u"Noor at work"_qs;
// Compared whole with the system text of the grammar request, so any change to the composer's
// wording must be mirrored here.
const QString grammarSystem
    = u"Fix the grammar, spelling and punctuation of the user's text, in its own language, including verb tenses "
      u"and word order (\"I have sent it yesterday\" becomes \"I sent it yesterday\"). Keep its meaning, tone, line "
      u"breaks and length. Answer with the corrected text only."_qs;

// Builds a non-streaming chat reply body, {"message":{"role":"assistant","content":text}}, as the
// mock returns it.
QByteArray ollamaAnswer(const QString &text)
{
    return QJsonDocument(QJsonObject{{u"message"_qs, QJsonObject{{u"role"_qs, u"assistant"_qs}, {u"content"_qs, text}}}})
        .toJson(QJsonDocument::Compact);
}

// Draft replies are JSON with subject and body, serialized to a string that becomes the content of
// ollamaAnswer.
QString draftJSON(const QString &subject, const QString &body)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"subject"_qs, subject}, {u"body"_qs, body}}).toJson(QJsonDocument::Compact));
}

// Whether every character of the signature line still carries the mark.
bool signatureMarked(const QTextDocument &document)
{
    // Only the first occurrence is checked; a missing signature counts as unmarked.
    const int at = int(document.toPlainText().indexOf(signatureLine));
    if (at < 0)
        return false;
    for (int i = at; i < at + signatureLine.size(); ++i) {
        // QTextCursor needs a non-const document, but this cursor only reads formats.
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        // charFormat reports the character before the cursor, so position i + 1 inspects character
        // i.
        cursor.setPosition(i + 1);
        if (!cursor.charFormat().hasProperty(RichText::FCSignature))
            return false;
    }
    return true;
}

} // namespace

void tst_ComposerAI::initTestCase()
{
    TestModes::setArguments({u"tst_ComposerAI"_qs});
}

void tst_ComposerAI::init()
{
    // A fresh server, store and engine per row keep requests, activity and settings from leaking
    // between rows.
    m_server = std::make_unique<MockModelServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_store->removeDemo();
    // A fixed clock keeps the timestamps of the message and the activity entries predictable.
    m_store->setClock(std::make_shared<ManualClock>(start));
    Account work = StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs);
    work.signatureID = u"sig-work"_qs;
    m_store->setAccounts({work});
    m_store->setFolders({{u"work"_qs, {StoreFixtures::folder(u"work"_qs, inbox, FolderRole::inbox)}}});
    Signature signature;
    signature.id = u"sig-work"_qs;
    signature.name = signature.id;
    signature.text = signatureLine;
    m_store->userCollections().setSignatures({signature});

    // Message 7 in the inbox, one hour before the clock's time.
    m_answered = StoreFixtures::message(u"work"_qs, inbox, 7, start - 3600);
    m_answered.subject = u"Lunch"_qs;
    m_answered.from = MailAddress{u"Ines Vega"_qs, u"ines@vega.example"_qs};
    m_answered.to = {MailAddress{u"Noor"_qs, u"noor@work.example"_qs}};
    m_store->setMessages({{m_answered.id, m_answered}});
    MessageBody body;
    body.text = u"Shall we meet on Friday at noon?"_qs;
    m_store->setBody(m_answered.id, body);

    m_engine = std::make_shared<RecordingEngine>();
    // Every account gets the same RecordingEngine, so tests can hold and release draft saves
    // through m_engine.
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
    // The server's base URL is captured by value into the settings change.
    m_store->changeSettings([base = m_server->base()](AppSettings &settings) {
        settings.aiProvider = AIProvider::ollama;
        settings.ollamaURL = base;
    });
}

void tst_ComposerAI::cleanup()
{
    // The store goes first, dropping its engine and files before the directory is deleted; the
    // server goes last.
    m_store.reset();
    m_engine.reset();
    m_editors.clear();
    m_dir.reset();
    m_server.reset();
}

std::shared_ptr<ComposerModel> tst_ComposerAI::compose(ComposeRequest::Kind kind,
                                                       const std::optional<QString> &messageID)
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = messageID;
    auto model = std::make_shared<ComposerModel>(request, *m_store, std::nullopt);
    // clone() with no parent returns an unowned document, which m_editors takes over.
    m_editors.push_back(std::unique_ptr<QTextDocument>(model->initialBody().clone()));
    // Attached only after the clone is stored, so the pointer stays valid while the vector owns
    // it.
    model->attachEditor(m_editors.back().get());
    return model;
}

void tst_ComposerAI::answer(const QString &text)
{
    m_server->replies = {{200, ollamaAnswer(text)}};
}

QString tst_ComposerAI::system(qsizetype request) const
{
    // Message 0 of the request is the system text and message 1 is the user prompt.
    return m_server->requests.value(request).json().value(u"messages"_qs).toArray().at(0).toObject().value(u"content"_qs).toString();
}

QString tst_ComposerAI::prompt(qsizetype request) const
{
    return m_server->requests.value(request).json().value(u"messages"_qs).toArray().at(1).toObject().value(u"content"_qs).toString();
}

int tst_ComposerAI::logged(const QString &title) const
{
    int count = 0;
    for (const ActivityItem &item : m_store->activity())
        count += item.kind == ActivityItem::Kind::ai && item.title == title;
    return count;
}

void tst_ComposerAI::newMessageDraft_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    // The answered message has left the store by the time the instruction runs.
    QTest::addColumn<bool>("answeredGone");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("aiSubject");
    QTest::addColumn<QString>("expected");

    using Kind = ComposeRequest::Kind;
    // Rule the rows pin down: a new message takes a non-empty AI subject, while a forward keeps
    // its own. A reply whose message is gone keeps a non-empty subject and otherwise takes the
    // AI's, which may itself be empty.
    QTest::newRow("new, empty subject: taken") << Kind::new_ << false << QString() << u"Budget"_qs << u"Budget"_qs;
    QTest::newRow("new with a subject: replaced") << Kind::new_ << false << u"Old"_qs << u"Budget"_qs << u"Budget"_qs;
    QTest::newRow("new, empty AI subject: kept") << Kind::new_ << false << u"Old"_qs << QString() << u"Old"_qs;
    QTest::newRow("forward with a subject: kept") << Kind::forward << false << u"Fwd: Lunch"_qs << u"Budget"_qs
                                                  << u"Fwd: Lunch"_qs;
    QTest::newRow("reply, message gone, with a subject: kept")
        << Kind::reply << true << u"Re: Lunch"_qs << u"Budget"_qs << u"Re: Lunch"_qs;
    QTest::newRow("reply, message gone, empty subject: taken")
        << Kind::reply << true << QString() << u"Budget"_qs << u"Budget"_qs;
    QTest::newRow("reply, message gone, both empty") << Kind::reply << true << QString() << QString() << QString();
}

void tst_ComposerAI::newMessageDraft()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(bool, answeredGone);
    QFETCH(QString, subject);
    QFETCH(QString, aiSubject);
    QFETCH(QString, expected);

    // A new message has no source message, so no ID is passed.
    const bool aboutMessage = kind != ComposeRequest::Kind::new_;
    const auto model = compose(kind, aboutMessage ? std::optional<QString>(m_answered.id) : std::nullopt);
    model->setSubject(subject);
    model->setTo({MailAddress{u"Ines Vega"_qs, u"ines@vega.example"_qs}});
    // The model was built while the message existed; only the AI run sees it gone.
    if (answeredGone)
        m_store->setMessages({});
    answer(draftJSON(aiSubject, u"Here is the budget."_qs));
    // The padding checks that the prompt and the logged detail are trimmed.
    model->setAIPrompt(u"  send Ines the budget \n"_qs);
    model->runAI();
    // runAI answers asynchronously: it is still working right after the call, and QTRY_VERIFY
    // spins the event loop until the reply lands.
    QVERIFY(model->aiWorking());
    QTRY_VERIFY(!model->aiWorking());

    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(prompt(0).contains(u"send Ines the budget"_qs));
    QCOMPARE(model->subject(), expected);
    // The draft body is followed by one empty line that separates it from the signature.
    QCOMPARE(model->userText(), u"Here is the budget.\n\n"_qs);
    QVERIFY(signatureMarked(editor()));
    QCOMPARE(model->aiPrompt(), QString());
    QCOMPARE(model->notice(), std::nullopt);
    QCOMPARE(logged(u"Drafted with AI"_qs), 1);
    // The first activity entry carries the trimmed instruction as its detail.
    QCOMPARE(m_store->activity().first().detail, u"send Ines the budget"_qs);
}

void tst_ComposerAI::replyRoad_data()
{
    QTest::addColumn<QString>("instruction");
    // The user adds " sure" to the first line while the request runs.
    QTest::addColumn<bool>("typesMeanwhile");
    QTest::addColumn<QString>("guidance");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("promptLeft");
    QTest::addColumn<int>("drafted");

    // Shadows the namespace clock value; this is the user's greeting followed by the reply's empty
    // lines.
    const QString start = u"Hi Ines,\n\n"_qs;
    QTest::newRow("draft replaces the user's text")
        << u"Reply saying yes"_qs << false << QString() << u"model text\n\n"_qs << QString() << 1;
    // A question comes back as guidance, with the body, prompt handling and log left as they were,
    // and the prompt cleared.
    QTest::newRow("question: answer only, body untouched")
        << u"When is the meeting in this email?"_qs << false << u"model text"_qs << start << QString() << 0;
    QTest::newRow("typed during the request: draft dropped, prompt kept")
        << u"Reply saying yes"_qs << true
        << u"You edited the reply while AI was working. Ask again to revise your latest version."_qs
        << u"Hi Ines, sure\n\n"_qs << u"Reply saying yes"_qs << 0;
}

void tst_ComposerAI::replyRoad()
{
    QFETCH(QString, instruction);
    QFETCH(bool, typesMeanwhile);
    QFETCH(QString, guidance);
    QFETCH(QString, userText);
    QFETCH(QString, promptLeft);
    QFETCH(int, drafted);

    const auto model = compose(ComposeRequest::Kind::reply, m_answered.id);
    // Inserted at position 0, ahead of whatever the reply's initial body holds.
    QTextCursor(&editor()).insertText(u"Hi Ines,"_qs);
    const QString subject = model->subject();
    answer(u"model text"_qs);
    model->setAIPrompt(instruction);
    model->runAI();
    // The reply arrives through the event loop, so this edit lands after the request is sent but
    // before it is answered.
    if (typesMeanwhile) {
        QTextCursor at(&editor());
        at.movePosition(QTextCursor::EndOfBlock);
        at.insertText(u" sure"_qs);
    }
    QTRY_VERIFY(!model->aiWorking());

    QCOMPARE(model->notice(), std::nullopt);
    QCOMPARE(model->aiGuidance().value_or(QString()), guidance);
    QCOMPARE(model->userText(), userText);
    // The reply road never changes the subject, even when it drafts.
    QCOMPARE(model->subject(), subject);
    QCOMPARE(model->aiPrompt(), promptLeft);
    QVERIFY(signatureMarked(editor()));
    QCOMPARE(logged(u"Drafted with AI"_qs), drafted);
    // The current text goes with a revision; the signature never does.
    QVERIFY(!prompt(0).contains(signatureLine));
}

void tst_ComposerAI::refusedInstructions_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("whileSaving");
    QTest::addColumn<bool>("whileWorking");
    QTest::newRow("only white space") << u" \n\t "_qs << false << false;
    QTest::newRow("while a draft is saved") << u"Say hello"_qs << true << false;
    QTest::newRow("while a request runs") << u"Say hello"_qs << false << true;
}

void tst_ComposerAI::refusedInstructions()
{
    QFETCH(QString, instruction);
    QFETCH(bool, whileSaving);
    QFETCH(bool, whileWorking);

    // A Drafts folder gives saveDraft somewhere to save.
    m_store->setFolders({{u"work"_qs,
                          {StoreFixtures::folder(u"work"_qs, inbox, FolderRole::inbox),
                           StoreFixtures::folder(u"work"_qs, u"Drafts"_qs, FolderRole::drafts)}}});
    const auto model = compose(ComposeRequest::Kind::new_, std::nullopt);
    model->setTo({MailAddress{QString(), u"ines@vega.example"_qs}});
    // Holding keeps the engine's save pending until release at the end, so savingDraft stays true.
    m_engine->holding = whileSaving;
    if (whileSaving) {
        model->saveDraft();
        QVERIFY(model->savingDraft());
    }
    // A request already running holds the model service's answer back.
    if (whileWorking) {
        // This reply keeps the first request unanswered, so the model stays busy.
        m_server->replies = {{0, {}}};
        model->setAIPrompt(u"First"_qs);
        model->runAI();
        // Waits until the first request has reached the server before trying a second.
        QTRY_COMPARE(m_server->requests.size(), 1);
    }
    const qsizetype before = m_server->requests.size();
    const QString body = editor().toPlainText();
    model->setAIPrompt(instruction);
    model->runAI();
    // Only the row with a running request is still working; the refused call starts nothing of its
    // own.
    QCOMPARE(model->aiWorking(), whileWorking);
    // Gives any wrongly sent request time to reach the server before counting.
    QTest::qWait(50);
    QCOMPARE(m_server->requests.size(), before);
    QCOMPARE(editor().toPlainText(), body);
    // The instruction stays in place so the user can run it again.
    QCOMPARE(model->aiPrompt(), instruction);
    // Lets a held save finish before cleanup tears the store down.
    m_engine->release();
}

void tst_ComposerAI::replaceBody_data()
{
    QTest::addColumn<bool>("signed_");
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("above the signature: one empty line, signature kept")
        << true << QString() << u"Fixed text.\n\nNoor at work"_qs;
    QTest::newRow("text typed after the signature stays") << true << u"\nPS: bring cake"_qs
                                                         << u"Fixed text.\n\nNoor at work\nPS: bring cake"_qs;
    QTest::newRow("no signature: whole body, no empty line") << false << QString() << u"Fixed text."_qs;
}

void tst_ComposerAI::replaceBody()
{
    QFETCH(bool, signed_);
    QFETCH(QString, typedAfter);
    QFETCH(QString, expected);

    const auto model = compose(ComposeRequest::Kind::new_, std::nullopt);
    // Removes the signature from the body, so the whole body is the user's text.
    if (!signed_)
        model->switchSignature(std::nullopt);
    // Inserted at the start, ahead of the signature, across two lines.
    QTextCursor(&editor()).insertText(u"Fiksed  text\nover two lines"_qs);
    if (!typedAfter.isEmpty()) {
        QTextCursor end(&editor());
        end.movePosition(QTextCursor::End);
        QTextCharFormat plain;
        // A plain format keeps this text free of the signature mark, so it counts as user text
        // after the signature.
        end.insertText(typedAfter, plain);
    }
    const QString before = editor().toPlainText();
    // Replaces only the text above the signature and leaves the signature and anything typed after
    // it.
    model->replaceBody(u"Fixed text."_qs);
    QCOMPARE(editor().toPlainText(), expected);
    QCOMPARE(model->hasSignatureInBody(), signed_);
    if (signed_)
        QVERIFY(signatureMarked(editor()));

    // One undo step brings the previous body back.
    editor().undo();
    QCOMPARE(editor().toPlainText(), before);
    if (signed_)
        QVERIFY(signatureMarked(editor()));
}

void tst_ComposerAI::grammarFix_data()
{
    QTest::addColumn<QString>("userText");
    QTest::addColumn<bool>("sent");
    QTest::newRow("user text above the signature") << u"  I have sent it yesterday \n"_qs << true;
    QTest::newRow("empty body, signature only") << QString() << false;
    QTest::newRow("only white space") << u" \n "_qs << false;
}

void tst_ComposerAI::grammarFix()
{
    QFETCH(QString, userText);
    QFETCH(bool, sent);

    const auto model = compose(ComposeRequest::Kind::new_, std::nullopt);
    model->setSubject(u"Report"_qs);
    QTextCursor(&editor()).insertText(userText);
    answer(u"I sent it yesterday."_qs);
    model->fixGrammar();
    // A request starts only when there is non-blank text above the signature.
    QCOMPARE(model->aiWorking(), sent);
    QTRY_VERIFY(!model->aiWorking());
    // Rows that send nothing still get time for a stray request to show up.
    QTest::qWait(sent ? 0 : 50);
    QCOMPARE(m_server->requests.size(), sent ? 1 : 0);
    if (!sent) {
        QCOMPARE(logged(u"Fixed the grammar"_qs), 0);
        return;
    }
    QCOMPARE(system(0), grammarSystem);
    // The prompt holds the trimmed user text and never the signature.
    QCOMPARE(prompt(0), u"I have sent it yesterday"_qs);
    // The corrected text replaces the user's text, followed by one empty line and the signature.
    QCOMPARE(editor().toPlainText(), u"I sent it yesterday.\n\nNoor at work"_qs);
    QVERIFY(signatureMarked(editor()));
    QCOMPARE(logged(u"Fixed the grammar"_qs), 1);
    // The grammar entry's detail is the subject.
    QCOMPARE(m_store->activity().first().detail, u"Report"_qs);
}

void tst_ComposerAI::failures_data()
{
    QTest::addColumn<bool>("off");
    QTest::addColumn<bool>("grammar");
    QTest::addColumn<QString>("error");
    const QString offSentence = u"AI is off. Turn it on in Settings → AI."_qs;
    QTest::newRow("instruction, AI off") << true << false << offSentence;
    QTest::newRow("grammar, AI off") << true << true << offSentence;
    QTest::newRow("instruction, server error") << false << false << QString();
    QTest::newRow("grammar, server error") << false << true << QString();
}

void tst_ComposerAI::failures()
{
    QFETCH(bool, off);
    QFETCH(bool, grammar);
    QFETCH(QString, error);

    // With AI off, the refusal comes without any request to the server.
    if (off)
        m_store->changeSettings([](AppSettings &settings) { settings.aiProvider = AIProvider::off; });
    // Rows with AI on get an HTTP 500 whose body names the failure.
    m_server->replies = {{500, R"({"error":"model not loaded"})"}};
    const auto model = compose(ComposeRequest::Kind::new_, std::nullopt);
    model->setSubject(u"Kept"_qs);
    QTextCursor(&editor()).insertText(u"My own words"_qs);
    const QString body = editor().toPlainText();
    // Set for the grammar rows too, to show that a failed fix leaves the prompt alone.
    model->setAIPrompt(u"Make it shorter"_qs);
    if (grammar)
        model->fixGrammar();
    else
        model->runAI();
    QTRY_VERIFY(!model->aiWorking());

    // Every failure leaves a notice: the fixed sentence when AI is off, otherwise some non-empty
    // text.
    QVERIFY(model->notice());
    if (!error.isEmpty())
        QCOMPARE(*model->notice(), error);
    else
        QVERIFY2(!model->notice()->isEmpty(), "the server's failure has a sentence");
    QCOMPARE(m_server->requests.size(), off ? 0 : 1);
    QCOMPARE(editor().toPlainText(), body);
    QCOMPARE(model->subject(), u"Kept"_qs);
    QCOMPARE(model->aiPrompt(), u"Make it shorter"_qs);
    // A failed run logs neither kind of entry.
    QCOMPARE(logged(u"Drafted with AI"_qs) + logged(u"Fixed the grammar"_qs), 0);
}

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(tst_ComposerAI)
#include "tst_ComposerAI.moc"
