/*
 * Drives InlineReplyController directly, without a window, against a fresh sample mailbox built
 * for each test. Each case opens the card through open(), which stores and focuses the message and
 * places the inline reply request in the window state before the controller is built. The fake
 * assistant from assistant() records what it was asked into m_asked, runs m_meanwhile so a test
 * can act while a request is in flight, then answers or throws as m_answer says. ComposerRecorder
 * catches hand-overs to full windows, and staged() lists the attachment copies on disk. Every
 * helper goes through m_store, so init() must have run first.
 */
#include "AIError.h"
#include "AIPrompts.h"
#include "ComposerRecorder.h"
#include "InlineReplyController.h"
#include "MailStore.h"
#include "Persistence.h"
#include "StagedCopies.h"
#include "TextFormat.h"
#include "TextView.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThreadPool>
#include <QtTest>

namespace {

// Builds an address from a display name and an email; rows pass an empty name to check how
// nameless people are shown.
MailAddress person(const QString &name, const QString &email) { return MailAddress{name, email}; }

// What the fake assistant answers.
enum class Answer { draft, answer, failure };

} // namespace

// The inline reply's rules without a window, on the sample mailbox: whom it names, what it queues,
// and each way it ends.
class tst_InlineReply : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated by init() for each test under a randomly suffixed root inside m_dir, so no row
    // sees another's state.
    std::unique_ptr<MailStore> m_store;
    // Handed to the store through setComposerWindows(), so pop-out and forward land in its opened
    // list instead of real windows.
    std::shared_ptr<ComposerRecorder> m_composers;

    // The fake assistant: what it answers, what it was asked, and what the user does while it works.
    Answer m_answer = Answer::draft;
    // The two strings of the last assistant call: instruction and current reply for the assistant
    // field, system text and prompt for the grammar fix.
    QStringList m_asked;
    // Runs inside either fake after the request is recorded but before it answers, so a test can
    // inspect the busy card or edit its text; empty means nothing happens.
    std::function<void()> m_meanwhile;

    // The first lambda serves the assistant field and yields a reply draft when m_answer is draft,
    // otherwise an answer to show as guidance. The second serves plain prompts such as the grammar
    // fix and always returns the same corrected sentence.
    InlineReplyController::Assistant assistant()
    {
        return {[this](MessageSummary, QString instruction, MailStore &, QString current)
                    -> QCoro::Task<AIService::ReplyAssistance> {
                    m_asked = {instruction, current};
                    if (m_meanwhile)
                        m_meanwhile();
                    // Thrown inside the coroutine, so it reaches the controller only when it
                    // awaits the task, after m_meanwhile has run.
                    if (m_answer == Answer::failure)
                        throw AIError::http(u"The AI didn't answer."_qs);
                    co_return AIService::ReplyAssistance{m_answer == Answer::draft ? AIService::ReplyAssistance::Kind::reply
                                                                                  : AIService::ReplyAssistance::Kind::answer,
                                                         u"From the assistant"_qs};
                },
                [this](QString system, QString prompt, MailStore &) -> QCoro::Task<QString> {
                    m_asked = {system, prompt};
                    if (m_meanwhile)
                        m_meanwhile();
                    if (m_answer == Answer::failure)
                        throw AIError::http(u"The AI didn't answer."_qs);
                    co_return u"I sent it yesterday."_qs;
                }};
    }
    // A file of `bytes` bytes in the test's folder.
    QUrl file(const QString &name, int bytes = 10)
    {
        // Any open failure or short write ends the run through qFatal, since later checks depend
        // on the exact byte count.
        QFile out(m_dir->filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(bytes, 'x')) != bytes)
            qFatal("cannot write %s", qPrintable(name));
        out.close();
        // A local file URL, the form add() takes for attachment sources.
        return QUrl::fromLocalFile(out.fileName());
    }
    QStringList staged() const
    {
        // Only regular files are listed, so a count of zero means every staged copy was deleted.
        return QDir(StagedCopies::folder(m_store->persistence().root())).entryList(QDir::Files);
    }

    MailStore &store() { return *m_store; }
    // The sample's dinner invitation as the store first holds it.
    MessageSummary m_dinner;
    // The sample mailbox is expected to hold a message whose subject starts with Dinner; without
    // one the run stops through qFatal.
    MessageSummary dinner() const
    {
        for (const MessageSummary &message : m_store->messages()) {
            if (message.subject.startsWith(u"Dinner"))
                return message;
        }
        qFatal("no sample dinner");
    }
    // A message the user received from a person, as the sample's first account holds it.
    MessageSummary received(QList<MailAddress> to, QList<MailAddress> cc = {}) const
    {
        // Starting from the stored dinner keeps the account, message id and subject valid for the
        // store; only the people change.
        MessageSummary message = m_dinner;
        message.from = person(u"Jonas Berg"_qs, u"jonas@example.net"_qs);
        message.to = std::move(to);
        message.cc = std::move(cc);
        // With Reply-To cleared, replies go to the sender unless a row sets one, as the
        // withReplyTo send row does.
        message.replyTo.clear();
        return message;
    }
    // The user's own address on the dinner's account, used to put the user among the recipients
    // or, in some tests, as the sender.
    QString mine() const { return m_store->account(m_dinner.accountID)->address().email; }
    std::unique_ptr<InlineReplyController> open(const MessageSummary &message, InlineReplyRequest request = {})
    {
        // The message is stored and focused and the request placed in the window state before the
        // controller exists; requestChangesWhileOpen expects the card's starting text to come from
        // that request.
        store().setMessage(message);
        store().open(message.id);
        store().windowState().setInlineReply(request);
        return std::make_unique<InlineReplyController>(store(), message, assistant());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The random suffix gives each test its own store root.
        m_store = std::make_unique<MailStore>(m_dir->path() + u"/root-"_qs
                                              + QString::number(QRandomGenerator::global()->generate()));
        m_composers = std::make_shared<ComposerRecorder>();
        store().setComposerWindows(m_composers);
        store().changeSettings([](AppSettings &s) { s.undoSendSeconds = 30; });
        // Read after the store has loaded the sample, so received() copies the dinner as this
        // store holds it.
        m_dinner = dinner();
        m_answer = Answer::draft;
        // Cleared for every test, because a leftover lambda would reference a previous test's
        // destroyed reply.
        m_meanwhile = {};
        m_asked.clear();
    }
    void cleanup()
    {
        // The store goes before the directory that holds its files.
        m_store.reset();
        m_dir.reset();
    }

    void recipientLine_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<MailAddress>>("cc");
        QTest::addColumn<QString>("line");
        const QList<MailAddress> two{person(QString(), u"ana@example.net"_qs), person(u"Li"_qs, u"li@example.net"_qs)};
        QTest::newRow("sender alone") << false << two << u"Jonas Berg (jonas@example.net)"_qs;
        QTest::newRow("everyone: three") << true << two << u"Jonas Berg (jonas@example.net) and 2 more"_qs;
    }
    void recipientLine()
    {
        QFETCH(bool, all);
        QFETCH(QList<MailAddress>, cc);
        QFETCH(QString, line);
        auto reply = open(received({person(u"Me"_qs, mine())}, cc), InlineReplyRequest{all, {}});
        QCOMPARE(reply->recipientLine(), line);
    }

    // No recipient gives an empty line; a recipient without a name shows as the bare address.
    void recipientLineEdges()
    {
        MessageSummary nameless = received({person(u"Me"_qs, mine())});
        nameless.from = person(QString(), u"jonas@example.net"_qs);
        QCOMPARE(open(nameless)->recipientLine(), u"jonas@example.net"_qs);
        // Sent by the user to nobody, so the reply has no recipient at all.
        MessageSummary nobody = received({});
        nobody.from = person(u"Me"_qs, mine());
        QCOMPARE(open(nobody)->recipientLine(), QString());
    }

    // What send() queues, one behaviour per row: recipients, subject, threading, body.
    void send_data()
    {
        // Subjects already starting with Re:, in any case and with or without a space, stay as
        // they are; another language's prefix gets Re: put in front. withMessageID toggles
        // threading; withReplyTo makes the reply go to the Reply-To address instead of the sender.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("replySubject");
        QTest::addColumn<bool>("withMessageID");
        QTest::addColumn<bool>("withReplyTo");
        QTest::newRow("plain subject") << u"Dinner"_qs << u"Re: Dinner"_qs << true << false;
        QTest::newRow("re: in lower case") << u"re:Dinner"_qs << u"re:Dinner"_qs << true << false;
        QTest::newRow("RE: with space") << u"RE: Dinner"_qs << u"RE: Dinner"_qs << false << false;
        QTest::newRow("another language's prefix") << u"AW: Dinner"_qs << u"Re: AW: Dinner"_qs << true << true;
    }
    void send()
    {
        QFETCH(QString, subject);
        QFETCH(QString, replySubject);
        QFETCH(bool, withMessageID);
        QFETCH(bool, withReplyTo);
        MessageSummary message = received({person(u"Me"_qs, mine())});
        message.subject = subject;
        message.references = {u"<a@example.net>"_qs};
        // Without a Message-ID the reply has no In-Reply-To and its References are the original's
        // alone.
        message.messageID = withMessageID ? u"<b@example.net>"_qs : QString();
        if (withReplyTo)
            message.replyTo = {person(u"Desk"_qs, u"desk@example.net"_qs)};
        auto reply = open(message);
        // The surrounding spaces and the trailing newline are expected to be trimmed from the
        // plain text.
        reply->setText(u"  See you there!\n"_qs);
        QVERIFY(reply->canSend());
        reply->send();
        QCOMPARE(store().outgoing().size(), 1);
        const OutgoingMessage &out = store().outgoing().first();
        QCOMPARE(out.subject, replySubject);
        QCOMPARE(out.text, u"See you there!"_qs);
        QCOMPARE(out.to.first().email, withReplyTo ? u"desk@example.net"_qs : u"jonas@example.net"_qs);
        QVERIFY(out.cc.isEmpty());
        QCOMPARE(out.inReplyTo, withMessageID ? std::optional<QString>(u"<b@example.net>"_qs) : std::nullopt);
        const QList<QString> references = withMessageID ? QList<QString>{u"<a@example.net>"_qs, u"<b@example.net>"_qs}
                                                         : QList<QString>{u"<a@example.net>"_qs};
        QCOMPARE(out.references, references);
        QCOMPARE(out.replyToMessageID, std::optional<QString>(message.id));
        // The HTML body holds both the typed text and the quote header.
        QVERIFY(out.html.contains(u"See you there!"));
        QVERIFY(out.html.contains(u"fc-quote-head"));
        QCOMPARE(out.from.email, mine());
        // A successful send clears the inline reply request, which closes the card.
        QCOMPARE(store().inlineReply(), std::nullopt);
    }

    // A message the user sent goes back to its own recipients.
    void sentByTheUser()
    {
        MessageSummary message = received({person(u"Ana"_qs, u"ana@example.net"_qs)});
        message.from = person(u"Me"_qs, mine());
        auto reply = open(message);
        reply->setText(u"Following up."_qs);
        reply->send();
        QCOMPARE(store().outgoing().size(), 1);
        QCOMPARE(store().outgoing().first().to.first().email, u"ana@example.net"_qs);
    }

    // Nothing is queued: blank text, an invalid recipient (which the error line names).
    void nothingQueued()
    {
        MessageSummary message = received({person(u"Me"_qs, mine())});
        auto reply = open(message);
        // Whitespace-only text with no files cannot be sent, and send() then does nothing, without
        // an error line.
        reply->setText(u" \n\t"_qs);
        QVERIFY(!reply->canSend());
        reply->send();
        QVERIFY(store().outgoing().isEmpty());
        QVERIFY(!reply->showsError());
        // A sender field that is not an address leaves no valid recipient: send() queues nothing,
        // names the problem, and the card stays open.
        message.from = person(u"Jonas"_qs, u"not an address"_qs);
        reply = open(message);
        reply->setText(u"Hello"_qs);
        reply->send();
        QVERIFY(store().outgoing().isEmpty());
        QCOMPARE(reply->error(), u"This reply has no valid recipient. Open it in the composer to edit the address."_qs);
        QVERIFY(store().inlineReply().has_value());
        reply->dismissError();
        QVERIFY(!reply->showsError());
    }

    // The account's signature wins over the default one; an unknown id adds nothing.
    void signature_data()
    {
        // In the unknown row the account points at an id missing from the list and there is no
        // default, so no signature block is added. The shown text for the account's signature is
        // the inner text of its bold HTML.
        QTest::addColumn<QString>("accountSignature");
        QTest::addColumn<QString>("defaultSignature");
        QTest::addColumn<QString>("shown");
        QTest::newRow("account's") << u"work"_qs << u"home"_qs << u"Work desk"_qs;
        QTest::newRow("default") << QString() << u"home"_qs << u"At home"_qs;
        QTest::newRow("unknown") << u"gone"_qs << QString() << QString();
    }
    void signature()
    {
        QFETCH(QString, accountSignature);
        QFETCH(QString, defaultSignature);
        QFETCH(QString, shown);
        store().userCollections().setSignatures({Signature{u"work"_qs, u"Work"_qs, u"<b>Work desk</b>"_qs, true},
                                                 Signature{u"home"_qs, u"Home"_qs, u"At home"_qs, false}});
        MessageSummary message = received({person(u"Me"_qs, mine())});
        QList<Account> accounts = store().accounts();
        for (Account &account : accounts) {
            if (account.id == message.accountID)
                account.signatureID = accountSignature.isEmpty() ? std::nullopt : std::optional(accountSignature);
        }
        store().setAccounts(accounts);
        store().changeSettings([&](AppSettings &s) {
            s.defaultSignatureID = defaultSignature.isEmpty() ? std::nullopt : std::optional(defaultSignature);
        });
        auto reply = open(message);
        reply->setText(u"Hi"_qs);
        reply->send();
        const QString html = store().outgoing().first().html;
        // The fc-signature block must be present exactly when some signature is expected.
        QCOMPARE(html.contains(u"fc-signature"), !shown.isEmpty());
        if (!shown.isEmpty())
            QVERIFY(html.contains(shown));
    }

    // A new request while the card is open sets `all`; its text replaces the typed one only when
    // it has text; a cleared request changes nothing.
    void requestChangesWhileOpen()
    {
        auto reply = open(received({person(u"Me"_qs, mine())}), InlineReplyRequest{false, u"Hi"_qs});
        QCOMPARE(reply->text(), u"Hi"_qs);
        reply->setText(u"Typed"_qs);
        // A request with empty text changes only the all flag; the typed text stays.
        store().windowState().setInlineReply(InlineReplyRequest{true, QString()});
        // Each change is followed by processEvents so any queued reaction has run before the
        // check.
        QCoreApplication::processEvents();
        QVERIFY(reply->all());
        QCOMPARE(reply->text(), u"Typed"_qs);
        store().windowState().setInlineReply(InlineReplyRequest{false, u"Sure!"_qs});
        QCoreApplication::processEvents();
        QVERIFY(!reply->all());
        QCOMPARE(reply->text(), u"Sure!"_qs);
        store().windowState().setInlineReply(std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(reply->text(), u"Sure!"_qs);
    }

    // The hand-overs: the text goes along, the card closes.
    void handOvers_data()
    {
        // Pop-out opens a reply or reply-all composer matching all; forward opens a forward
        // composer even with all set. The draft text goes along as the body either way.
        QTest::addColumn<bool>("popOut");
        QTest::addColumn<bool>("all");
        QTest::addColumn<ComposeRequest::Kind>("kind");
        QTest::newRow("full window") << true << false << ComposeRequest::Kind::reply;
        QTest::newRow("full window, all") << true << true << ComposeRequest::Kind::replyAll;
        QTest::newRow("forward") << false << true << ComposeRequest::Kind::forward;
    }
    void handOvers()
    {
        QFETCH(bool, popOut);
        QFETCH(bool, all);
        QFETCH(ComposeRequest::Kind, kind);
        const MessageSummary message = received({person(u"Me"_qs, mine())});
        auto reply = open(message, InlineReplyRequest{all, u"Draft text"_qs});
        if (popOut)
            reply->popOut();
        else
            reply->forward();
        QCOMPARE(store().inlineReply(), std::nullopt);
        // QTRY allows the composer to open after the call has returned.
        QTRY_COMPARE(m_composers->opened.size(), 1);
        QCOMPARE(m_composers->opened.first().kind, kind);
        QCOMPARE(m_composers->opened.first().messageID, std::optional<QString>(message.id));
        QCOMPARE(m_composers->opened.first().body, u"Draft text"_qs);
        QVERIFY(store().outgoing().isEmpty());
    }

    // Return sends only with the setting on and something to send; Escape closes only an empty card.
    void keys_data()
    {
        // In the blank row whitespace counts as typed text for Escape, so the card stays open, yet
        // there is nothing to send.
        QTest::addColumn<bool>("returnSends");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("escapeCloses");
        QTest::newRow("sends") << true << u"Yes"_qs << true << false;
        QTest::newRow("setting off") << false << u"Yes"_qs << false << false;
        QTest::newRow("nothing typed") << true << QString() << false << true;
        QTest::newRow("blank") << true << u"  "_qs << false << false;
    }
    void keys()
    {
        QFETCH(bool, returnSends);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(bool, escapeCloses);
        store().changeSettings([returnSends](AppSettings &s) { s.quickReplyReturnSends = returnSends; });
        auto reply = open(received({person(u"Me"_qs, mine())}));
        reply->setText(text);
        // returnPressed returns true exactly when it sent the reply.
        QCOMPARE(reply->returnPressed(), sent);
        QCOMPARE(store().outgoing().size(), sent ? 1 : 0);
        // A sent reply has already closed the card, so Escape is not tried.
        if (sent)
            return;
        QCOMPARE(reply->escapePressed(), escapeCloses);
        QCOMPARE(store().inlineReply().has_value(), !escapeCloses);
    }

    // The assistant field: an answer shows under it, a draft replaces the reply unless the user edited
    // it meanwhile, a failure names itself; one request at a time.
    void write_data()
    {
        // logged counts new activity entries: only a draft taken into the reply logs one. prompt
        // is what the field keeps afterwards: cleared on success, kept untrimmed when the draft is
        // dropped or the call fails, so the user can ask again.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("editMeanwhile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("guidance");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("logged");
        const QString edited = u"You edited the reply while AI was working. Ask again to revise your latest version."_qs;
        QTest::newRow("draft") << Answer::draft << false << u"From the assistant"_qs << QString() << QString() << QString() << 1;
        QTest::newRow("draft after an edit") << Answer::draft << true << u"Typed meanwhile"_qs << QString() << edited
                                             << u"  Say yes\n"_qs << 0;
        QTest::newRow("answer") << Answer::answer << false << u"Hi"_qs << u"From the assistant"_qs << QString() << QString() << 0;
        QTest::newRow("failure") << Answer::failure << false << u"Hi"_qs << QString() << u"The AI didn't answer."_qs
                                 << u"  Say yes\n"_qs << 0;
    }
    void write()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, editMeanwhile);
        QFETCH(QString, text);
        QFETCH(QString, guidance);
        QFETCH(QString, error);
        QFETCH(QString, prompt);
        QFETCH(int, logged);
        // A hosted provider is chosen so the assistant field is available.
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::openAI; });
        auto reply = open(received({person(u"Me"_qs, mine())}), InlineReplyRequest{false, u"Hi"_qs});
        QVERIFY(!reply->aiOpen());
        reply->toggleAssistant();
        m_answer = answer;
        // Runs while the request is in flight: the card must report working and refuse to send; in
        // the edit rows it types new text, which should make the draft be dropped.
        m_meanwhile = [&] {
            QVERIFY(reply->working());
            QVERIFY(!reply->canSend());
            if (editMeanwhile)
                reply->setText(u"Typed meanwhile"_qs);
        };
        const qsizetype before = store().activity().size();
        // The prompt is trimmed before it is sent, so m_asked expects "Say yes" paired with the
        // card's text "Hi".
        reply->setPrompt(u"  Say yes\n"_qs);
        reply->write();
        // QTRY lets the coroutine finish on the event loop.
        QTRY_VERIFY(!reply->working());
        QCOMPARE(m_asked, (QStringList{u"Say yes"_qs, u"Hi"_qs}));
        QCOMPARE(reply->text(), text);
        QCOMPARE(reply->guidance(), guidance);
        QCOMPARE(reply->error(), error);
        QCOMPARE(reply->prompt(), prompt);
        // An accepted draft closes the assistant field; every other outcome leaves it open.
        QCOMPARE(reply->aiOpen(), !(answer == Answer::draft && !editMeanwhile));
        QCOMPARE(store().activity().size() - before, logged);
        if (logged)
            QCOMPARE(store().activity().first().title, u"Wrote a reply to Jonas Berg"_qs);
    }

    // The grammar fix sends the reply with the one grammar instruction; an answer to a text edited
    // meanwhile is dropped with the same sentence as the assistant's, a failure shows its own.
    void grammar_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("editMeanwhile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("corrected") << Answer::draft << false << u"I sent it yesterday."_qs << QString();
        QTest::newRow("edited meanwhile") << Answer::draft << true << u"Typed meanwhile"_qs
                                          << u"You edited the reply while AI was working. Ask again to revise your latest version."_qs;
        QTest::newRow("failure") << Answer::failure << false << u"I have sent it yesterday"_qs << u"The AI didn't answer."_qs;
    }
    void grammar()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, editMeanwhile);
        QFETCH(QString, text);
        QFETCH(QString, error);
        auto reply = open(received({person(u"Me"_qs, mine())}), InlineReplyRequest{false, u"I have sent it yesterday"_qs});
        m_answer = answer;
        m_meanwhile = [&] {
            if (editMeanwhile)
                reply->setText(u"Typed meanwhile"_qs);
        };
        // The grammar fix is offered as a drop item whose action starts the request.
        std::optional<DropItem> item = reply->grammarItem();
        QVERIFY(item);
        QCOMPARE(item->title, u"Fix Grammar with WrenfieldAI"_qs);
        item->action();
        QTRY_COMPARE(reply->text(), text);
        // The request pairs the fixed grammar system text with the card's text as it stood before
        // any edit.
        QCOMPARE(m_asked, (QStringList{AIPrompts::grammarSystem, u"I have sent it yesterday"_qs}));
        QCOMPARE(reply->error(), error);
    }

    // Without an assistant there is no grammar item, no assistant icon and no open field; a blank reply
    // asks nothing.
    void noAssistant()
    {
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        auto reply = open(received({person(u"Me"_qs, mine())}));
        QVERIFY(!reply->grammarItem());
        QVERIFY(!reply->offersAssistant());
        QVERIFY(!reply->aiOpen());
        // Turning the provider back on shows that blank text alone stops the request.
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::openAI; });
        reply->setText(u"  "_qs);
        reply->fixGrammar();
        QCoreApplication::processEvents();
        QVERIFY(m_asked.isEmpty());
    }

    // Each source is attached once, a folder as a zip archive; removing a chip deletes its staged copy.
    void addAndRemove()
    {
        auto reply = open(received({person(u"Me"_qs, mine())}));
        const QUrl notes = file(u"notes.txt"_qs, 1500);
        QDir(m_dir->path()).mkpath(u"photos/day1"_qs);
        file(u"photos/day1/a.jpg"_qs);
        const QUrl photos = QUrl::fromLocalFile(m_dir->filePath(u"photos"_qs));
        // Duplicates within one add and across adds are dropped: two adds of three sources give
        // two attachments.
        reply->add({notes, notes});
        reply->add({photos, notes});
        QTRY_COMPARE(reply->attachments().size(), 2);
        // A second check after the event loop runs shows no late duplicate arrives.
        QCoreApplication::processEvents();
        QCOMPARE(reply->attachments().size(), 2);
        const QVariantMap chip = reply->files().first().toMap();
        QCOMPARE(chip[u"filename"_qs], u"notes.txt"_qs);
        // 1500 bytes is expected to read as "2 KB".
        QCOMPARE(chip[u"size"_qs], u"2 KB"_qs);
        QCOMPARE(chip[u"removeHelp"_qs], u"Remove notes.txt"_qs);
        // The folder is staged as a zip and stays second, in the order it was added.
        QCOMPARE(reply->attachments().at(1).mimeType, u"application/zip"_qs);
        QCOMPARE(staged().size(), 2);
        const QString copy = *reply->attachments().first().localPath;
        // Removing by id deletes the staged copy from disk; an unknown id changes nothing.
        reply->remove(reply->attachments().first().id);
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(reply->attachments().size(), 1);
        reply->remove(u"no such id"_qs);
        QCOMPARE(reply->attachments().size(), 1);
    }

    // However the card ends without sending, its staged copies go with it; a sent reply's stay for the
    // outbox. Only a full window gets the files, as their sources.
    void closing_data()
    {
        // handedFiles is -1 when no composer opens, otherwise how many file URLs the composer
        // gets: none for forward, the one original source for pop-out.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("copiesStay");
        QTest::addColumn<int>("handedFiles");
        QTest::newRow("Discard") << u"discard"_qs << false << -1;
        QTest::newRow("Escape") << u"escape"_qs << false << -1;
        QTest::newRow("Forward") << u"forward"_qs << false << 0;
        QTest::newRow("full window") << u"popOut"_qs << false << 1;
        QTest::newRow("another message") << u"focus"_qs << false << -1;
        QTest::newRow("sent") << u"send"_qs << true << -1;
    }
    void closing()
    {
        QFETCH(QString, way);
        QFETCH(bool, copiesStay);
        QFETCH(int, handedFiles);
        auto reply = open(received({person(u"Me"_qs, mine())}));
        const QUrl notes = file(u"notes.txt"_qs);
        reply->add({notes});
        QTRY_COMPARE(reply->attachments().size(), 1);
        if (way == u"discard")
            reply->close();
        else if (way == u"escape")
            QVERIFY(reply->escapePressed());
        else if (way == u"forward")
            reply->forward();
        else if (way == u"popOut")
            reply->popOut();
        else if (way == u"focus")
            store().open(std::find_if(store().messages().cbegin(), store().messages().cend(), [&](const MessageSummary &m) {
                             return m.id != m_dinner.id;
                         })->id);
        else
            reply->send();
        QCOMPARE(store().inlineReply(), std::nullopt);
        // The reading card drops the card with its request.
        reply.reset();
        // Counted after the controller is destroyed, so cleanup done when it goes is included.
        QCOMPARE(staged().size(), copiesStay ? 1 : 0);
        if (copiesStay)
            QCOMPARE(store().outgoing().first().attachments.size(), 1);
        if (handedFiles < 0)
            return;
        QTRY_COMPARE(m_composers->opened.size(), 1);
        QCOMPARE(m_composers->opened.first().attachments.size(), handedFiles);
        if (handedFiles)
            QCOMPARE(m_composers->opened.first().attachments.first(), notes);
    }

    // A card closed while a file is still being staged leaves no copy behind.
    void closedWhileStaging()
    {
        auto reply = open(received({person(u"Me"_qs, mine())}));
        // 4 << 20 is 4 MiB, large enough that staging is likely still under way when the card is
        // destroyed.
        reply->add({file(u"big.bin"_qs, 4 << 20)});
        reply.reset();
        // The copy is made on the pool; its end then reaches the closed card's run on this thread.
        QThreadPool::globalInstance()->waitForDone();
        // QTRY gives the finished copy's cleanup time to run on this thread.
        QTRY_COMPARE(staged().size(), 0);
    }

    // Blank text with a file sends the file with an empty text and a body of quote alone; typed text goes
    // out as the editor's rich text, its pictures inline after the files.
    void sendsFilesAndRichText()
    {
        // With no signatures, the blank reply's body holds the quote alone.
        store().userCollections().setSignatures({});
        auto reply = open(received({person(u"Me"_qs, mine())}));
        reply->add({file(u"notes.txt"_qs)});
        QTRY_COMPARE(reply->attachments().size(), 1);
        reply->setText(u" \n"_qs);
        QVERIFY(reply->canSend());
        reply->send();
        QCOMPARE(store().outgoing().size(), 1);
        const OutgoingMessage blank = store().outgoing().first();
        QCOMPARE(blank.text, QString());
        // Either the body starts with the quote header or it has no paragraph at all.
        QVERIFY(blank.html.startsWith(u"<div class=\"fc-quote-head\"") || !blank.html.contains(u"<p"));
        QCOMPARE(blank.attachments.size(), 1);

        // Assigning a new card destroys the first, whose reply is already queued.
        reply = open(received({person(u"Me"_qs, mine())}));
        reply->add({file(u"plan.txt"_qs)});
        QTRY_COMPARE(reply->attachments().size(), 1);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // A real rich-text TextEdit supplies the QQuickTextDocument the editor attaches to.
        component.setData("import QtQuick\nTextEdit { width: 320; textFormat: TextEdit.RichText }", QUrl());
        std::unique_ptr<QQuickItem> edit(qobject_cast<QQuickItem *>(component.create()));
        reply->editor()->attach(edit->property("textDocument").value<QQuickTextDocument *>());
        QTextCursor(reply->editor()->document()).insertText(u"See you"_qs);
        QCOMPARE(reply->text(), u"See you"_qs);
        // Positions 0 to 3 select "See" for the bold check.
        reply->editor()->select(0, 3);
        reply->formatBar()->toggleBold();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir->filePath(u"dot.png"_qs)));
        // A collapsed selection at 7, the end of "See you", places the picture after the text.
        reply->editor()->select(7, 7);
        QVERIFY(reply->formatBar()->insertPicture(QUrl::fromLocalFile(m_dir->filePath(u"dot.png"_qs))));
        reply->send();
        QCOMPARE(store().outgoing().size(), 2);
        const OutgoingMessage rich = store().outgoing().last();
        // Bold may be written as a b tag or as a font-weight style; either passes.
        QVERIFY2(rich.html.contains(u"<b>See</b>") || rich.html.contains(u"font-weight"), qPrintable(rich.html));
        // The file comes first and the picture follows as an inline part.
        QCOMPARE(rich.attachments.size(), 2);
        QCOMPARE(rich.attachments.at(0).filename, u"plan.txt"_qs);
        QVERIFY(rich.attachments.at(1).isInline);
    }
};

QTEST_MAIN(tst_InlineReply)
#include "tst_InlineReply.moc"
