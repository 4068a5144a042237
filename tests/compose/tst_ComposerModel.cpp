/*
 * Drives ComposerModel through a MailStore kept in a temporary directory, with a manual clock, a
 * single recording engine and a composer registry that init rebuilds before each test function and
 * cleanup tears down after it. Tests either build a model directly with compose, which keeps it
 * out of the registry, or open it through the store's compose, which registers it. They then
 * attach a QTextDocument as the editor, change fields, and assert on the built OutgoingMessage,
 * the notice line, the outbox, the registry, or the appends, deletions and syncs the engine
 * recorded. Background work such as draft uploads, file staging and recovery writes is awaited
 * with QTRY macros, and time-based behaviour is stepped by advancing the clock.
 */
#include "ComposerModel.h"
#include "ComposerRecovery.h"
#include "ComposerRegistry.h"
#include "MIMEBuilder.h"
#include "ParsedMessage.h"
#include "Persistence.h"
#include "RichText.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "RecordingEngine.h"
#include "StoreFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

// Registers the request kind with Qt's meta-type system, so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ComposeRequest::Kind)

// The composer's set-up for each kind of request, signatures, templates, the content and title rules,
// validation, building and sending, the window registry and drafts, on a store with invented accounts.
class tst_ComposerModel : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, and cleanup after it, so
    // every row starts from a fresh store, engine and registry.
    void init();
    void cleanup();
    // Each slot ending in _data fills the table of rows, and QtTest runs the slot of the same name
    // without the suffix once for each row.
    void setUpPerKind_data();
    void setUpPerKind();
    void subjects_data();
    void subjects();
    void forwardBlock();
    void restoredDraft();
    void signatureSwitching();
    void fromAccountSwitchesSignature_data();
    void fromAccountSwitchesSignature();
    void templateInsertion();
    void initialBodies_data();
    void initialBodies();
    void hasContent_data();
    void hasContent();
    void windowTitle_data();
    void windowTitle();
    void validation_data();
    void validation();
    void buildReply();
    void buildHeaders_data();
    void buildHeaders();
    void builtMessageParsesBack();
    void sendRefusals_data();
    void sendRefusals();
    void forgottenAttachment_data();
    void forgottenAttachment();
    void sendQueuesOnceAndCloses();
    void registryClosing_data();
    void registryClosing();
    void recoveryCopies_data();
    void recoveryCopies();
    void sessionEndSavesDrafts();
    void draftRefusals_data();
    void draftRefusals();
    void draftUploads();
    void sampleDrafts();
    void editDraft_data();
    void editDraft();
    void attachFiles();
    void attachFolderFails();
    void stagedCopiesOnClose_data();
    void stagedCopiesOnClose();

private:
    // Builds a model directly on the store, so the registry never holds it; restoring is handed to
    // the model as a message to start from instead of what the request kind would derive.
    std::shared_ptr<ComposerModel> compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID,
                                           const std::optional<OutgoingMessage> &restoring = std::nullopt);
    std::shared_ptr<ComposerModel> newMessage() { return compose(ComposeRequest::Kind::new_, std::nullopt); }

    // Root of the store's files; staged attachment copies land under its Outgoing folder, as
    // setUpPerKind checks.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    // Shared with the store in init, so tests move time forward with advance instead of waiting.
    std::shared_ptr<ManualClock> m_clock;
    // The one engine the factory returns for every account, so appends, deletions and syncs of all
    // accounts are recorded in one place.
    std::shared_ptr<RecordingEngine> m_engine;
    // Composers opened through the store land here, and tests read them back with models() or
    // model(id).
    std::shared_ptr<ComposerRegistry> m_registry;
    // The work-account inbox message that replies and forwards are about; its subject holds angle
    // brackets and double quotes so escaping can be checked.
    MessageSummary m_answered;
};

namespace {

// Clock time when each test starts, in seconds; send times, reminders and message dates are
// compared as offsets from it.
constexpr double start = 1'800'000'000;
const QString inbox = u"INBOX"_qs;
const QString draftsPath = u"Drafts"_qs;
// UIDVALIDITY given to every Drafts folder; draftUploads raises work's by one to check which
// validity a deletion carries.
constexpr quint32 draftsValidity = 5;

MailAddress address(const QString &name, const QString &email)
{
    return MailAddress{name, email};
}

// When html is true the text is markup; sig-home uses it, and signatureSwitching expects its tags
// gone from the plain text.
Signature signature(const QString &id, const QString &text, bool html = false)
{
    Signature value;
    value.id = id;
    value.name = id;
    value.text = text;
    value.isHTML = html;
    return value;
}

// How many separate marked signature runs the body holds.
int signatureBlocks(const QTextDocument &document)
{
    int runs = 0;
    // inside carries over from one block to the next, so a signature spanning several paragraphs
    // counts once; empty paragraphs have no fragments and leave it unchanged.
    bool inside = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const bool marked = it.fragment().charFormat().hasProperty(RichText::FCSignature);
            // A run begins at each marked fragment that follows an unmarked one or the start:
            // marked, marked, plain, marked gives two.
            if (marked && !inside)
                ++runs;
            inside = marked;
        }
    }
    return runs;
}

} // namespace

void tst_ComposerModel::init()
{
    // A fresh temporary directory per row keeps files written by one test out of the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_store->removeDemo();
    m_clock = std::make_shared<ManualClock>(start);
    // From here on the store reads time from the manual clock.
    m_store->setClock(m_clock);

    // Work has an alias and its own signature, home an HTML signature, plain none, and sample is a
    // demo account; setUpPerKind expects new messages to start from work.
    Account work = StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs);
    work.aliases = {address(u"Noor Alias"_qs, u"alias@work.example"_qs)};
    work.signatureID = u"sig-work"_qs;
    Account home = StoreFixtures::account(u"home"_qs, u"noor@home.example"_qs);
    home.signatureID = u"sig-home"_qs;
    Account plain = StoreFixtures::account(u"plain"_qs, u"noor@plain.example"_qs);
    Account sample = StoreFixtures::account(u"sample"_qs, u"noor@sample.example"_qs);
    sample.isDemo = true;
    m_store->setAccounts({work, home, plain, sample});
    QHash<QString, QList<Folder>> folders;
    // Every account but plain gets an inbox and a Drafts folder with the same path and
    // UIDVALIDITY; plain has only an inbox, which draftRefusals relies on.
    for (const QString &id : {u"work"_qs, u"home"_qs, u"sample"_qs}) {
        Folder drafts = StoreFixtures::folder(id, draftsPath, FolderRole::drafts);
        drafts.uidValidity = draftsValidity;
        folders.insert(id, {StoreFixtures::folder(id, inbox, FolderRole::inbox), drafts});
    }
    folders.insert(u"plain"_qs, {StoreFixtures::folder(u"plain"_qs, inbox, FolderRole::inbox)});
    m_store->setFolders(folders);
    m_store->userCollections().setSignatures({signature(u"sig-work"_qs, u"Noor at work"_qs),
                                              signature(u"sig-home"_qs, u"<b>Noor</b> at home"_qs, true),
                                              signature(u"sig-default"_qs, u"Default sign-off"_qs)});
    // sig-default is what an account without its own signature falls back to, as the plain row of
    // fromAccountSwitchesSignature checks.
    m_store->changeSettings([](AppSettings &settings) { settings.defaultSignatureID = u"sig-default"_qs; });

    // Dated an hour before start.
    m_answered = StoreFixtures::message(u"work"_qs, inbox, 7, start - 3600);
    m_answered.subject = u"Plans <for> \"Friday\""_qs;
    m_answered.from = address(u"Ada Sender"_qs, u"ada@sender.example"_qs);
    // The first To address is the work account's own, so reply-all has to leave it out while
    // keeping bo.
    m_answered.to = {address(u"Noor Fixture"_qs, u"noor@work.example"_qs), address(QString(), u"bo@team.example"_qs)};
    m_answered.cc = {address(u"Cy"_qs, u"cy@team.example"_qs)};
    // An existing References list, which buildReply expects a reply to extend with this message's
    // Message-ID.
    m_answered.references = {u"root@sender.example"_qs};
    m_store->setMessages({{m_answered.id, m_answered}});
    MessageBody body;
    body.html = u"<html><body><p>Shall we meet?</p></body></html>"_qs;
    body.text = u"Shall we meet?"_qs;
    m_store->setBody(m_answered.id, body);

    m_engine = std::make_shared<RecordingEngine>();
    // The account id is ignored, so every account gets the same recording engine.
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
    m_registry = std::make_shared<ComposerRegistry>();
    m_store->setComposerWindows(m_registry);
}

void tst_ComposerModel::cleanup()
{
    // The registry and its composers go first, the directory last, after everything that may still
    // hold files under it.
    m_registry.reset();
    m_store.reset();
    m_engine.reset();
    m_dir.reset();
}

std::shared_ptr<ComposerModel> tst_ComposerModel::compose(ComposeRequest::Kind kind,
                                                          const std::optional<QString> &messageID,
                                                          const std::optional<OutgoingMessage> &restoring)
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = messageID;
    return std::make_shared<ComposerModel>(request, *m_store, restoring);
}

void tst_ComposerModel::setUpPerKind_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    // false points the request at an id the store never had.
    QTest::addColumn<bool>("aboutMessage");
    QTest::addColumn<QString>("requestTo");
    QTest::addColumn<QString>("requestSubject");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("showQuote");
    QTest::addColumn<QString>("quoteStart");
    QTest::addColumn<bool>("replyTo");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("body");

    using Kind = ComposeRequest::Kind;
    const QString subject = u"Plans <for> \"Friday\""_qs;
    const QString reSubject = u"Re: "_qs + subject;
    // The body's plain text when only the work signature is in it, after two empty paragraphs.
    const QString signedOff = u"\n\nNoor at work"_qs;
    // Reply quotes begin with this head; only the start is compared, since the rest depends on the
    // message.
    const QString quote = u"<br><br><div class=\"fc-quote-head\">"_qs;
    QTest::newRow("new, no message: first real account, its signature")
        << Kind::new_ << false << QString() << QString() << QStringList() << QStringList() << QString() << false
        << QString() << false << u"work"_qs << signedOff;
    // A new message about a message records it as the reply target but takes no recipients,
    // subject or quote from it.
    QTest::newRow("new about a message: the message's account, still a reply target")
        << Kind::new_ << true << QString() << QString() << QStringList() << QStringList() << QString() << false
        << QString() << true << u"work"_qs << signedOff;
    QTest::newRow("reply: the sender, no Cc, quote hidden")
        << Kind::reply << true << QString() << QString() << QStringList{u"ada@sender.example"_qs} << QStringList()
        << reSubject << false << quote << true << u"work"_qs << signedOff;
    // The work address in To is dropped; the remaining To and the Cc go to Cc, and the sender
    // alone is in To.
    QTest::newRow("reply all: others in Cc, own address left out")
        << Kind::replyAll << true << QString() << QString() << QStringList{u"ada@sender.example"_qs}
        << QStringList{u"bo@team.example"_qs, u"cy@team.example"_qs} << reSubject << false << quote << true
        << u"work"_qs << signedOff;
    QTest::newRow("forward: nobody, quote shown, no reply target")
        << Kind::forward << true << QString() << QString() << QStringList() << QStringList()
        << u"Fwd: "_qs + subject << true << u"<br><br><div>---------- Forwarded message ----------"_qs << false
        << u"work"_qs << signedOff;
    // The draft kind with no message to restore takes a reply's subject and quote but starts with
    // an empty body, without a signature.
    QTest::newRow("draft without a message to restore: no signature")
        << Kind::draft << true << QString() << QString() << QStringList() << QStringList() << reSubject << false
        << quote << true << u"work"_qs << QString();
    // requestTo is parsed as an address list; only the emails are compared, so the name Zed is not
    // checked.
    QTest::newRow("request's own recipients and subject win over the reply's")
        << Kind::reply << true << u"Zed <zed@else.example>, yu@else.example"_qs << u"Own subject"_qs
        << QStringList{u"zed@else.example"_qs, u"yu@else.example"_qs} << QStringList() << u"Own subject"_qs << false
        << quote << true << u"work"_qs << signedOff;
    // With its message missing, a reply gets no subject, quote or target, and the account still
    // comes out as work.
    QTest::newRow("reply to a message gone from the store: only the request")
        << Kind::reply << false << QString() << QString() << QStringList() << QStringList() << QString() << false
        << QString() << false << u"work"_qs << signedOff;
}

void tst_ComposerModel::setUpPerKind()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(bool, aboutMessage);
    QFETCH(QString, requestTo);
    QFETCH(QString, requestSubject);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QString, subject);
    QFETCH(bool, showQuote);
    QFETCH(QString, quoteStart);
    QFETCH(bool, replyTo);
    QFETCH(QString, account);
    QFETCH(QString, body);

    ComposeRequest request;
    request.kind = kind;
    // u"gone" is an id the store does not hold.
    request.messageID = aboutMessage ? m_answered.id : u"gone"_qs;
    request.to = requestTo;
    request.subject = requestSubject;
    // The prompt is expected to come through unchanged for every kind.
    request.aiPrompt = u"make it short"_qs;
    const QString note = m_dir->filePath(u"note.txt"_qs);
    StoreFixtures::writeFile(note, "note");
    // A file gone before the composer opened is passed over.
    request.attachments = {QUrl::fromLocalFile(note), QUrl::fromLocalFile(m_dir->filePath(u"gone.txt"_qs))};
    ComposerModel model(request, *m_store, std::nullopt);

    QStringList gotTo, gotCc;
    for (const MailAddress &each : model.to())
        gotTo.append(each.email);
    for (const MailAddress &each : model.cc())
        gotCc.append(each.email);
    QCOMPARE(gotTo, to);
    QCOMPARE(gotCc, cc);
    // The Cc/Bcc fields are expected shown exactly when Cc is filled.
    QCOMPARE(model.showCcBcc(), !cc.isEmpty());
    QCOMPARE(model.subject(), subject);
    QCOMPARE(model.showQuote(), showQuote);
    QVERIFY2(model.quoteHTML().startsWith(quoteStart), qPrintable(model.quoteHTML().left(80)));
    // startsWith with an empty expected start is always true, so this line makes sure an empty
    // expectation means no quote at all.
    QCOMPARE(model.quoteHTML().isEmpty(), quoteStart.isEmpty());
    QCOMPARE(model.replyToID().has_value(), replyTo);
    QCOMPARE(model.accountID(), account);
    // Every row sends from the work address.
    QCOMPARE(model.fromAddress().email, u"noor@work.example"_qs);
    QCOMPARE(model.initialBody().toPlainText(), body);
    // At most one signature run, none when the expected body is empty.
    QCOMPARE(signatureBlocks(model.initialBody()), body.isEmpty() ? 0 : 1);
    QCOMPARE(model.aiPrompt(), u"make it short"_qs);
    // Only note.txt is kept, so gone.txt, never written, was passed over without failing the
    // set-up.
    QCOMPARE(model.attachments().size(), 1);
    QCOMPARE(model.attachments().first().filename, u"note.txt"_qs);
    // The attachment points at a copy staged under the store's Outgoing folder, not at note.txt
    // itself.
    QVERIFY(model.attachments().first().localPath->startsWith(m_dir->path() + u"/Outgoing/"_qs));
}

void tst_ComposerModel::subjects_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("expected");
    using Kind = ComposeRequest::Kind;
    QTest::newRow("reply adds Re:") << Kind::reply << u"Lunch"_qs << u"Re: Lunch"_qs;
    // An existing prefix is found without regard to case and kept as written, so no second Re: is
    // added.
    QTest::newRow("reply keeps RE: as written") << Kind::reply << u"RE: Lunch"_qs << u"RE: Lunch"_qs;
    // An empty subject still gets the prefix and its space.
    QTest::newRow("reply to no subject") << Kind::reply << QString() << u"Re: "_qs;
    QTest::newRow("forward keeps FWD:") << Kind::forward << u"FWD: Lunch"_qs << u"FWD: Lunch"_qs;
    // Fw: is not taken as a forward prefix, so Fwd: goes in front of it.
    QTest::newRow("forward adds Fwd: before Fw:") << Kind::forward << u"Fw: Lunch"_qs << u"Fwd: Fw: Lunch"_qs;
}

void tst_ComposerModel::subjects()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(QString, original);
    QFETCH(QString, expected);
    MessageSummary message = m_answered;
    message.subject = original;
    // The changed summary is stored under m_answered's id, so compose with that id sees the new
    // subject.
    m_store->setMessage(message);
    QCOMPARE(compose(kind, message.id)->subject(), expected);
}

void tst_ComposerModel::forwardBlock()
{
    // One file on disk backs four attachment records that differ only in the field each case
    // depends on.
    const QString kept = m_dir->filePath(u"kept.pdf"_qs);
    StoreFixtures::writeFile(kept, "pdf");
    Attachment file;
    file.filename = u"kept.pdf"_qs;
    file.localPath = kept;
    Attachment inlinePicture = file;
    inlinePicture.isInline = true;
    Attachment missing = file;
    missing.localPath = m_dir->filePath(u"removed.pdf"_qs);
    Attachment neverDownloaded = file;
    neverDownloaded.localPath.reset();
    MessageBody body = *m_store->body(m_answered.id);
    // Of an inline picture, a record whose file is missing, a present file and one never
    // downloaded, only the present non-inline file is expected in the forward.
    body.attachments = {inlinePicture, missing, file, neverDownloaded};
    m_store->setBody(m_answered.id, body);

    const std::shared_ptr<ComposerModel> model = compose(ComposeRequest::Kind::forward, m_answered.id);
    // Header values are HTML-escaped: the brackets and quotes of the sender and subject become
    // entities, and the To entry without a name shows its address alone.
    const QString expectedHead = u"<br><br><div>---------- Forwarded message ----------<br>From: "
                                 "Ada Sender &lt;ada@sender.example&gt;<br>Date: "_qs
        + Drafter::localDate(m_answered.date, false)
        + u"<br>Subject: Plans &lt;for&gt; &quot;Friday&quot;<br>To: Noor Fixture &lt;noor@work.example&gt;, "
          "bo@team.example</div><br><p>Shall we meet?</p>"_qs;
    QCOMPARE(model->quoteHTML(), expectedHead);
    QCOMPARE(model->attachments(), QList<Attachment>{file});
    // Forwarded files are content: closing an untouched forward offers to keep it.
    QVERIFY(model->hasContent());

    // A failed download is never forwarded as its error text, nor are its files.
    MessageBody failed;
    // A body flagged as a failed load, with error text and a file that exists on disk.
    failed.text = u"This message couldn't be loaded. Timeout."_qs;
    failed.loadError = true;
    failed.attachments = {file};
    m_store->setBody(m_answered.id, failed);
    const std::shared_ptr<ComposerModel> again = compose(ComposeRequest::Kind::forward, m_answered.id);
    // In place of the error text the quote carries the summary's preview.
    QVERIFY(again->quoteHTML().contains(m_answered.preview));
    QVERIFY(!again->quoteHTML().contains(u"couldn't be loaded"_qs));
    QVERIFY(again->attachments().isEmpty());
    // With neither files nor a loaded body, the untouched forward is expected to hold nothing
    // worth keeping.
    QVERIFY(!again->hasContent());
}

void tst_ComposerModel::restoredDraft()
{
    // A message restored on the home account, with a Bcc, threading headers of its own and draft
    // UID 41.
    OutgoingMessage restoring;
    restoring.accountID = u"home"_qs;
    restoring.from = address(u"Noor"_qs, u"noor@home.example"_qs);
    restoring.to = {address(QString(), u"ada@sender.example"_qs)};
    restoring.bcc = {address(QString(), u"hidden@else.example"_qs)};
    restoring.subject = u"Restored"_qs;
    restoring.html = u"<p>Kept <b>words</b></p>"_qs;
    restoring.text = u"Kept words"_qs;
    restoring.draftUID = 41;
    restoring.inReplyTo = u"asked@sender.example"_qs;
    restoring.references = {u"root@sender.example"_qs, u"asked@sender.example"_qs};
    // Draft kind about m_answered; the restored fields take the place of what a reply would derive
    // from the message.
    const std::shared_ptr<ComposerModel> model = compose(ComposeRequest::Kind::draft, m_answered.id, restoring);

    QCOMPARE(model->accountID(), u"home"_qs);
    QCOMPARE(model->fromAddress(), restoring.from);
    QCOMPARE(model->bcc(), restoring.bcc);
    // A restored Bcc shows the Cc/Bcc fields even though Cc is empty.
    QVERIFY(model->showCcBcc());
    QCOMPARE(model->subject(), u"Restored"_qs);
    QCOMPARE(model->draftUID(), std::optional<quint32>(41));
    // No quote is added; the body is the restored text alone.
    QCOMPARE(model->quoteHTML(), QString());
    QCOMPARE(model->initialBody().toPlainText(), u"Kept words"_qs);
    // The request's message id still makes it a reply.
    QCOMPARE(model->replyToID(), std::optional<QString>(m_answered.id));
    QVERIFY(model->isReply());
    // The headers it was restored with, and the draft of its own account to replace.
    const std::optional<OutgoingMessage> built = model->build(start);
    QVERIFY(built);
    QCOMPARE(built->inReplyTo, restoring.inReplyTo);
    QCOMPARE(built->references, restoring.references);
    QCOMPARE(built->draftUID, std::optional<std::uint32_t>(41));
    // Sent from another account, the draft's UID means another message there.
    model->setFrom(*m_store->account(u"work"_qs));
    QCOMPARE(model->build(start)->draftUID, std::nullopt);
}

void tst_ComposerModel::signatureSwitching()
{
    const std::shared_ptr<ComposerModel> model = newMessage();
    QTextDocument editor;
    // The editor holds only the user's text, not the model's initial body with its signature.
    editor.setPlainText(u"Hello there"_qs);
    // From here on, signature switches edit this document.
    model->attachEditor(&editor);

    // The signature follows two empty paragraphs, and the HTML of sig-home shows as text without
    // its tags.
    model->switchSignature(u"sig-home"_qs);
    QCOMPARE(editor.toPlainText(), u"Hello there\n\nNoor at home"_qs);
    // The marked run is replaced, not joined by a second one.
    model->switchSignature(u"sig-work"_qs);
    QCOMPARE(editor.toPlainText(), u"Hello there\n\nNoor at work"_qs);
    QCOMPARE(signatureBlocks(editor), 1);
    QVERIFY(model->hasSignatureInBody());

    model->switchSignature(std::nullopt);
    // Removing the signature leaves the two separator paragraphs behind.
    QCOMPARE(editor.toPlainText(), u"Hello there\n\n"_qs);
    QVERIFY(!model->hasSignatureInBody());
    // Text typed where the block was is the user's, not the signature's.
    QTextCursor end(&editor);
    end.movePosition(QTextCursor::End);
    end.insertText(u"PS"_qs);
    QVERIFY(!model->hasSignatureInBody());

    // Extra blank lines above the old block shrink to two.
    editor.setPlainText(u"Hi\n\n\n\n"_qs);
    model->switchSignature(u"sig-work"_qs);
    QCOMPARE(editor.toPlainText(), u"Hi\n\nNoor at work"_qs);
    // A multi-line signature goes as a whole.
    m_store->userCollections().setSignatures({signature(u"sig-work"_qs, u"Noor\nTeam lead\n\nExample Ltd"_qs)});
    model->switchSignature(u"sig-work"_qs);
    // The new signature holds an empty paragraph of its own, which must not be mistaken for the
    // separator above it.
    QCOMPARE(editor.toPlainText(), u"Hi\n\nNoor\nTeam lead\n\nExample Ltd"_qs);
    model->switchSignature(std::nullopt);
    // Removing it deletes every paragraph of it, the empty one inside included, and keeps the
    // separators.
    QCOMPARE(editor.toPlainText(), u"Hi\n\n"_qs);

    // Without an editor only the choice changes.
    const std::shared_ptr<ComposerModel> detached = newMessage();
    // initialBody is the body the model started with; with no editor attached a switch records the
    // choice and leaves that body alone.
    const QString before = detached->initialBody().toPlainText();
    detached->switchSignature(u"sig-home"_qs);
    QCOMPARE(detached->signatureID(), std::optional<QString>(u"sig-home"_qs));
    QCOMPARE(detached->initialBody().toPlainText(), before);
}

void tst_ComposerModel::fromAccountSwitchesSignature_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("alias");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("from");
    // An alias of work keeps work's signature and changes only the sender address.
    QTest::newRow("alias of the same account keeps it") << u"work"_qs << true << u"sig-work"_qs
                                                        << u"alias@work.example"_qs;
    QTest::newRow("other account with its own signature") << u"home"_qs << false << u"sig-home"_qs
                                                          << u"noor@home.example"_qs;
    // plain has no signature id, so the default from the settings takes over.
    QTest::newRow("account without one: the default") << u"plain"_qs << false << u"sig-default"_qs
                                                       << u"noor@plain.example"_qs;
}

void tst_ComposerModel::fromAccountSwitchesSignature()
{
    QFETCH(QString, account);
    QFETCH(bool, alias);
    QFETCH(QString, signature);
    QFETCH(QString, from);
    const std::shared_ptr<ComposerModel> model = newMessage();
    QTextDocument editor;
    editor.setPlainText(u"Text"_qs);
    model->attachEditor(&editor);
    // sig-work first, so every row starts with one marked run to replace.
    model->switchSignature(u"sig-work"_qs);
    const Account *chosen = m_store->account(account);
    // An alias is passed only in the work row; the other rows expect the account's own address.
    model->setFrom(*chosen, alias ? std::optional<MailAddress>(chosen->aliases.first()) : std::nullopt);
    QCOMPARE(model->signatureID(), std::optional<QString>(signature));
    QCOMPARE(model->fromAddress().email, from);
    QCOMPARE(model->accountID(), account);
    // Whatever the switch, the editor ends with exactly one signature run.
    QCOMPARE(signatureBlocks(editor), 1);
}

void tst_ComposerModel::templateInsertion()
{
    Template chosen;
    chosen.id = u"tpl"_qs;
    chosen.subject = u"Weekly report"_qs;
    // Recipients in a template are a string, parsed as an address list.
    chosen.to = u"Boss <boss@work.example>"_qs;
    chosen.body = u"<b>Done</b> this week"_qs;
    m_store->userCollections().setTemplates({chosen});

    ComposeRequest request;
    request.kind = ComposeRequest::Kind::template_;
    request.templateID = u"tpl"_qs;
    ComposerModel started(request, *m_store, std::nullopt);
    // Opened from the template: subject, recipients and body come from it, with the work signature
    // after the body.
    QCOMPARE(started.subject(), u"Weekly report"_qs);
    QCOMPARE(started.to(), QList<MailAddress>{address(u"Boss"_qs, u"boss@work.example"_qs)});
    // A template is text, as the templates panel shows it and as inserting it later gives.
    QCOMPARE(started.initialBody().toPlainText(), u"<b>Done</b> this week\n\nNoor at work"_qs);

    // Inserted later: fills only what is empty, its text replaces the selection.
    const std::shared_ptr<ComposerModel> model = newMessage();
    // A subject typed first, which the template must leave in place.
    model->setSubject(u"Mine"_qs);
    QTextDocument editor;
    editor.setPlainText(u"Start XX end"_qs);
    QTextCursor selection(&editor);
    // "Start " is six characters, so positions 6 to 8 select the two X characters.
    selection.setPosition(6);
    selection.setPosition(8, QTextCursor::KeepAnchor);
    // The second argument gives the cursor to insert at; here it returns the selection made above.
    model->attachEditor(&editor, [&] { return selection; });
    model->insertTemplate(chosen);
    QCOMPARE(model->subject(), u"Mine"_qs);
    // The empty To is filled from the template.
    QCOMPARE(model->to(), QList<MailAddress>{address(u"Boss"_qs, u"boss@work.example"_qs)});
    // The body's markup is inserted as literal text in place of XX.
    QCOMPARE(editor.toPlainText(), u"Start <b>Done</b> this week end"_qs);
}

// Every road into a composer says whether its body is HTML: text is never read as markup.
void tst_ComposerModel::initialBodies_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("shown");
    using Kind = ComposeRequest::Kind;
    // Each plain row holds angle brackets that would vanish or become tags if the text were read
    // as HTML.
    const QString bob = u"Send it to Bob <bob@example.com> please.\n\nThanks,\nNoor"_qs;
    const QString agenda = u"Agenda for Friday:\n- budget <draft>\n- hiring > 2 people"_qs;
    const QString compare = u"if a < b and c > d\nthen stop"_qs;
    const QString placeholder = u"Best regards,\n<Your name>"_qs;
    QTest::newRow("note sent as email") << Kind::new_ << agenda << false << agenda;
    QTest::newRow("assistant draft") << Kind::new_ << compare << false << compare;
    QTest::newRow("assistant reply") << Kind::reply << placeholder << false << placeholder;
    QTest::newRow("inline reply's plain text") << Kind::reply << bob << false << bob;
    QTest::newRow("template from the panel") << Kind::template_ << placeholder << false << placeholder;
    // Entities decode to brackets, <br><br> gives the empty line, and the bold tag leaves only its
    // text.
    QTest::newRow("HTML hand-over keeps its lines") << Kind::replyAll
        << u"<div>Send it to Bob &lt;bob@example.com&gt; please.<br><br><b>Thanks</b></div>"_qs
        << true << u"Send it to Bob <bob@example.com> please.\n\nThanks"_qs;
}

void tst_ComposerModel::initialBodies()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(QString, body);
    QFETCH(bool, html);
    QFETCH(QString, shown);

    ComposeRequest request;
    request.kind = kind;
    // A template carries its body itself, and no HTML flag is set for it.
    if (kind == ComposeRequest::Kind::template_) {
        Template chosen;
        chosen.id = u"tpl"_qs;
        chosen.body = body;
        m_store->userCollections().setTemplates({chosen});
        request.templateID = chosen.id;
    } else {
        request.body = body;
        request.bodyIsHTML = html;
    }
    // Replies are about m_answered; new messages and templates are about nothing.
    if (kind != ComposeRequest::Kind::new_ && kind != ComposeRequest::Kind::template_)
        request.messageID = m_answered.id;
    // Opened through the store, so the registry holds exactly one composer.
    m_store->compose(request);
    QCOMPARE(m_registry->models().size(), 1);
    const ComposerModel &model = *m_registry->models().cbegin().value();
    // Every row is on the work account, so its signature follows the shown text after two empty
    // paragraphs.
    QCOMPARE(model.initialBody().toPlainText(), shown + u"\n\nNoor at work"_qs);
}

void tst_ComposerModel::hasContent_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    // "" for none, "only copy" for a message taken back from the outbox, "in Drafts" for a stored draft.
    QTest::addColumn<QString>("restored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("expected");
    using Kind = ComposeRequest::Kind;
    const QString none;
    // The signature alone is not content.
    QTest::newRow("new with only the signature") << Kind::new_ << none << QString() << QString() << QString() << false;
    QTest::newRow("new with only a recipient") << Kind::new_ << none << QString() << QString() << u"a@b.example"_qs << true;
    QTest::newRow("new with only a subject") << Kind::new_ << none << QString() << u"Hi"_qs << QString() << true;
    QTest::newRow("new with typed text") << Kind::new_ << none << u"Hello"_qs << QString() << QString() << true;
    // Recipients and a subject that the reply filled in itself do not count.
    QTest::newRow("reply with its filled recipients and subject") << Kind::reply << none << QString() << QString()
                                                                  << QString() << false;
    // On a reply even a typed subject is not content, unlike on a new message.
    QTest::newRow("reply with a subject typed") << Kind::reply << none << QString() << u"Other"_qs << QString() << false;
    QTest::newRow("reply with typed text") << Kind::reply << none << u"Yes"_qs << QString() << QString() << true;
    // Nothing else holds what was typed into a message taken back: closing would lose it.
    QTest::newRow("taken back, only a recipient") << Kind::draft << u"only copy"_qs << QString() << QString()
                                                  << u"a@b.example"_qs << true;
    QTest::newRow("taken back, only a subject") << Kind::draft << u"only copy"_qs << QString() << u"Hi"_qs
                                                << QString() << true;
    QTest::newRow("taken back, nothing") << Kind::draft << u"only copy"_qs << QString() << QString() << QString()
                                         << false;
    // Restored with a draft UID, so a copy sits in Drafts and a recipient alone does not count as
    // content.
    QTest::newRow("stored draft, only a recipient") << Kind::draft << u"in Drafts"_qs << QString() << QString()
                                                    << u"a@b.example"_qs << false;
}

void tst_ComposerModel::hasContent()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(QString, restored);
    QFETCH(QString, typed);
    QFETCH(QString, subject);
    QFETCH(QString, to);
    QFETCH(bool, expected);
    std::optional<OutgoingMessage> restoring;
    if (!restored.isEmpty()) {
        // restoring is set only for the two restored kinds; UID 41 marks the one that is in
        // Drafts.
        restoring.emplace();
        restoring->accountID = u"home"_qs;
        if (restored == u"in Drafts")
            restoring->draftUID = 41;
    }
    // Every row passes m_answered's id, the new_ rows included.
    const std::shared_ptr<ComposerModel> model = compose(kind, m_answered.id, restoring);
    if (!subject.isEmpty())
        model->setSubject(subject);
    if (!to.isEmpty())
        model->setTo(MailAddress::parseList(to));
    QTextDocument editor;
    // The editor starts from the model's own initial body, so untyped rows hold just what the
    // model put there.
    editor.setPlainText(model->initialBody().toPlainText());
    // A cursor built on the document sits at its start, so the typed text goes before the
    // signature.
    QTextCursor(&editor).insertText(typed);
    model->attachEditor(&editor);
    QCOMPARE(model->hasContent(), expected);
}

void tst_ComposerModel::windowTitle_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("title");
    using Kind = ComposeRequest::Kind;
    QTest::newRow("reply, no subject") << Kind::reply << QString() << u"Reply"_qs;
    QTest::newRow("new, no subject") << Kind::new_ << QString() << u"New Message"_qs;
    // A forward has no fallback title.
    QTest::newRow("forward, no subject stays empty") << Kind::forward << QString() << QString();
    QTest::newRow("draft with a subject") << Kind::draft << u"Plan"_qs << u"Plan"_qs;
}

void tst_ComposerModel::windowTitle()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(QString, subject);
    QFETCH(QString, title);
    // About no message, so the kind alone decides the title once the subject is empty.
    const std::shared_ptr<ComposerModel> model = compose(kind, std::nullopt);
    // Set even when empty, replacing whatever subject the kind derived.
    model->setSubject(subject);
    QCOMPARE(model->windowTitle(), title);
}

void tst_ComposerModel::validation_data()
{
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QStringList>("bcc");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("refusal");
    const QStringList good{u"a@b.example"_qs};
    QTest::newRow("fine") << good << QStringList() << QStringList() << u"work"_qs << QString();
    // A Bcc alone counts as a recipient.
    QTest::newRow("only Bcc is enough") << QStringList() << QStringList() << good << u"work"_qs << QString();
    QTest::newRow("nobody") << QStringList() << QStringList() << QStringList() << u"work"_qs
                            << u"Add someone to send it to."_qs;
    // With To empty, the bad Cc address is reported instead of the missing recipient.
    QTest::newRow("To empty, bad Cc: the address sentence")
        << QStringList() << QStringList{u"bob-at-example"_qs} << QStringList() << u"work"_qs
        << u"“bob-at-example” doesn't look like an address."_qs;
    // The bad To address is named, not the one in Bcc.
    QTest::newRow("first bad address in list order")
        << QStringList{u"ok@b.example"_qs, u"first-bad"_qs} << QStringList() << QStringList{u"second-bad"_qs}
        << u"work"_qs << u"“first-bad” doesn't look like an address."_qs;
    // Addresses are checked before the account.
    QTest::newRow("bad address comes before a missing account")
        << QStringList{u"worse"_qs} << QStringList() << QStringList() << u"gone"_qs
        << u"“worse” doesn't look like an address."_qs;
    QTest::newRow("no account") << good << QStringList() << QStringList() << u"gone"_qs
                                << u"Add an account to send from."_qs;
}

void tst_ComposerModel::validation()
{
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QStringList, bcc);
    QFETCH(QString, account);
    QFETCH(QString, refusal);
    // Addresses as a recipient field may hold them, valid or not; the display name is not quoted back.
    auto addresses = [](const QStringList &emails) {
        QList<MailAddress> list;
        for (const QString &email : emails)
            list.append(address(u"Named "_qs + email, email));
        return list;
    };
    const std::shared_ptr<ComposerModel> model = newMessage();
    model->setTo(addresses(to));
    model->setCc(addresses(cc));
    model->setBcc(addresses(bcc));
    // Any account but work is one StoreFixtures makes up, which the store does not hold.
    if (account != u"work")
        model->setFrom(StoreFixtures::account(account));
    // validate returns the refusal sentence, or nothing when the message may go.
    QCOMPARE(model->validate().value_or(QString()), refusal);
    // Sending stops with the same sentence on the notice line, nothing queued.
    model->send();
    QCOMPARE(model->notice().value_or(QString()), refusal);
    // A valid message is queued by send, so the outbox then holds exactly one.
    QCOMPARE(m_store->outgoing().size(), refusal.isEmpty() ? 1 : 0);
}

void tst_ComposerModel::buildReply()
{
    // 14.7 comes out as font-size:14px below, so the size is cut to whole pixels, not rounded.
    m_store->changeSettings([](AppSettings &settings) { settings.composeFontSize = 14.7; });
    const std::shared_ptr<ComposerModel> model = compose(ComposeRequest::Kind::reply, m_answered.id);
    QVERIFY(!model->showQuote());
    model->setRemindIfNoReply(true);
    // start + 5 × 86400 = start + 432000, a send time five days ahead.
    const double fiveDays = start + 5 * 86400;
    const std::optional<OutgoingMessage> message = model->build(fiveDays);
    QVERIFY(message);
    QVERIFY2(message->html.startsWith(u"<div style=\"font-family:-apple-system,Helvetica,Arial,sans-serif;"
                                      "font-size:14px;line-height:1.45\">"_qs),
             qPrintable(message->html.left(120)));
    // The hidden quote goes out all the same, after the body.
    QVERIFY(message->html.endsWith(u"</div>"_qs + model->quoteHTML()));
    // Skips the two newlines of the first blank line followed by "> ", so quoteText starts at the
    // first quoted line.
    const QString quoteText = message->text.mid(message->text.indexOf(u"\n\n> "_qs) + 2);
    // No editor is attached, so the text is the initial body, the signature after two empty lines,
    // followed by the quoted lines.
    QVERIFY2(message->text.startsWith(u"\n\nNoor at work\n\n> "_qs), qPrintable(message->text));
    // Every line after that point carries the > prefix.
    for (const QString &line : quoteText.split(u'\n'))
        QVERIFY2(line.startsWith(u"> "_qs), qPrintable(line));
    QVERIFY(quoteText.contains(u"> Shall we meet?"_qs));
    QCOMPARE(message->inReplyTo, std::optional<QString>(m_answered.messageID));
    // References keep the message's own list and add its Message-ID at the end.
    QCOMPARE(message->references, (QList<QString>{u"root@sender.example"_qs, m_answered.messageID}));
    QCOMPARE(message->replyToMessageID, std::optional<QString>(m_answered.id));
    // Three days from writing, not from the send time.
    QCOMPARE(message->remindIfNoReplyBy, std::optional<double>(start + 259200));
    QCOMPARE(message->sendAt, fiveDays);
    QCOMPARE(message->accountID, u"work"_qs);
    // The subject goes out as plain text, not escaped as in the quote.
    QCOMPARE(message->subject, u"Re: Plans <for> \"Friday\""_qs);
    // Building is idempotent apart from the record's own id.
    QVERIFY(model->build(fiveDays)->id != message->id);
}

void tst_ComposerModel::buildHeaders_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    QTest::addColumn<bool>("threaded");
    using Kind = ComposeRequest::Kind;
    QTest::newRow("reply threads") << Kind::reply << true;
    QTest::newRow("forward does not") << Kind::forward << false;
    QTest::newRow("new message about nothing does not") << Kind::new_ << false;
}

void tst_ComposerModel::buildHeaders()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(bool, threaded);
    // new_ rows are about no message; the others are about m_answered.
    const std::optional<QString> about = kind == ComposeRequest::Kind::new_ ? std::nullopt
                                                                            : std::optional<QString>(m_answered.id);
    const std::optional<OutgoingMessage> message = compose(kind, about)->build(start);
    QVERIFY(message);
    // All three threading fields are present together or all absent.
    QCOMPARE(message->inReplyTo.has_value(), threaded);
    QCOMPARE(message->references.isEmpty(), !threaded);
    QCOMPARE(message->replyToMessageID.has_value(), threaded);
}

void tst_ComposerModel::builtMessageParsesBack()
{
    // A small red PNG, turned into a data URL, so the body holds pictures without any file.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString pictureSource = u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
    const QString file = m_dir->filePath(u"notes.txt"_qs);
    StoreFixtures::writeFile(file, "notes\n");
    Attachment notes;
    notes.filename = u"notes.txt"_qs;
    notes.mimeType = u"text/plain"_qs;
    notes.localPath = file;

    const std::shared_ptr<ComposerModel> model = compose(ComposeRequest::Kind::reply, m_answered.id);
    model->setAttachments({notes});
    // The body mixes a non-ASCII word, bold, italic and the same picture twice; each img gives its
    // own inline part, so two content ids are expected.
    std::unique_ptr<QTextDocument> editor = RichText::attributed(
        u"<p>Grüße, <b>bold</b> and <i>tilted</i></p><p><img src=\""_qs + pictureSource + u"\"></p>"
        "<p><img src=\""_qs + pictureSource + u"\"> twice</p>"_qs);
    model->attachEditor(editor.get());
    const std::optional<OutgoingMessage> message = model->build(start);
    QVERIFY(message);
    // The staged files first, then the pictures of the body in body order.
    QCOMPARE(message->attachments.size(), 3);
    // The staged file keeps first place, unchanged.
    QCOMPARE(message->attachments.first(), notes);
    QStringList contentIDs;
    QList<std::pair<Attachment, QByteArray>> data;
    for (const Attachment &attachment : message->attachments) {
        if (attachment.isInline) {
            QVERIFY(attachment.contentID);
            contentIDs.append(*attachment.contentID);
            // Each inline part is referred to from the sent HTML by a cid: URL.
            QVERIFY2(message->html.contains(u"cid:"_qs + *attachment.contentID), qPrintable(message->html));
        }
        // Inline pictures have a local file too, whose bytes are read here for the MIME builder.
        data.append({attachment, StoreFixtures::readFile(*attachment.localPath)});
    }
    QCOMPARE(contentIDs.size(), 2);

    // Each attachment goes to the builder paired with its bytes.
    const QByteArray raw = MIMEBuilder::build(*message, u"built@work.example"_qs, data, false);
    const ParsedMessage parsed = ParsedMessage::from(raw);
    // The HTML parses back unchanged; the text only up to surrounding whitespace.
    QCOMPARE(parsed.html, std::optional<QString>(message->html));
    QCOMPARE(parsed.text.value_or(QString()).trimmed(), message->text.trimmed());
    QStringList parsedIDs = parsed.inlineParts.keys();
    parsedIDs.sort();
    contentIDs.sort();
    QCOMPARE(parsedIDs, contentIDs);
    // In-Reply-To goes out wrapped in angle brackets.
    QCOMPARE(parsed.headers.value(u"In-Reply-To"), std::optional<QString>(u"<"_qs + m_answered.messageID + u">"_qs));
}

void tst_ComposerModel::sendRefusals_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("notice");
    // A send time equal to the clock's time is refused as well.
    QTest::newRow("now is not the future") << 0.0 << u"Choose a send time in the future."_qs;
    QTest::newRow("an hour ago") << -3600.0 << u"Choose a send time in the future."_qs;
    // One second ahead is enough to be queued.
    QTest::newRow("a second ahead") << 1.0 << QString();
}

void tst_ComposerModel::sendRefusals()
{
    QFETCH(double, offset);
    QFETCH(QString, notice);
    const std::shared_ptr<ComposerModel> model = newMessage();
    model->setTo({address(QString(), u"a@b.example"_qs)});
    // The clock stands at start, so the offset alone decides past or future.
    model->send(start + offset);
    QCOMPARE(model->notice().value_or(QString()), notice);
    QCOMPARE(m_store->outgoing().size(), notice.isEmpty() ? 1 : 0);
    // The window starts closing only when the message was queued.
    QCOMPARE(model->closing(), notice.isEmpty());
    if (notice.isEmpty()) {
        QCOMPARE(m_store->outgoing().first().sendAt, start + offset);
        // A time passed to send marks the queued message as scheduled.
        QCOMPARE(m_store->outgoing().first().isScheduled, std::optional<bool>(true));
    }
}

void tst_ComposerModel::forgottenAttachment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("inQuote");
    QTest::addColumn<bool>("asked");
    QTest::newRow("plain body") << u"See you"_qs << false << false << false;
    // The check matches inside a longer word, so unattached asks too.
    QTest::newRow("inside a longer word") << u"it is unattached"_qs << false << false << true;
    // Matching ignores case.
    QTest::newRow("in capitals") << u"Enclosed is the plan"_qs << false << false << true;
    // German wording is recognised as well.
    QTest::newRow("German") << u"Datei angehängt"_qs << false << false << true;
    // A file attached means no question.
    QTest::newRow("a file is attached") << u"see attachment"_qs << true << false << false;
    // Words in the quote are not counted, only those in the body.
    QTest::newRow("only the quote mentions it") << u"Thanks"_qs << false << true << false;
}

void tst_ComposerModel::forgottenAttachment()
{
    QFETCH(QString, typed);
    QFETCH(bool, withFile);
    QFETCH(bool, inQuote);
    QFETCH(bool, asked);
    if (inQuote) {
        MessageBody body = *m_store->body(m_answered.id);
        // Only the HTML changes; the quote is expected to be built from it.
        body.html = u"<p>the report is attached</p>"_qs;
        m_store->setBody(m_answered.id, body);
    }
    const std::shared_ptr<ComposerModel> model = compose(ComposeRequest::Kind::reply, m_answered.id);
    // The quote holds the word exactly in the inQuote row, so that row really checks that the
    // quote is skipped.
    QVERIFY(model->quoteHTML().contains(u"attached"_qs) == inQuote);
    if (withFile) {
        const QString path = m_dir->filePath(u"plan.txt"_qs);
        StoreFixtures::writeFile(path, "plan");
        Attachment file;
        file.filename = u"plan.txt"_qs;
        file.localPath = path;
        model->setAttachments({file});
    }
    QTextDocument editor;
    editor.setPlainText(typed);
    model->attachEditor(&editor);
    int questions = 0;
    bool answer = false;
    // Counts the questions; answer starts false, meaning the user declines to send without a file.
    model->setConfirmNoAttachment([&] {
        ++questions;
        return answer;
    });
    model->send();
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(m_store->outgoing().size(), asked ? 0 : 1);
    // Declining leaves no notice; the send just stops.
    QVERIFY(!model->notice());
    if (!asked)
        return;
    // Saying yes to the same question queues the message.
    answer = true;
    model->send();
    QCOMPARE(m_store->outgoing().size(), 1);
}

void tst_ComposerModel::sendQueuesOnceAndCloses()
{
    // A five-second undo window and archive-on-send turned on.
    m_store->changeSettings([](AppSettings &settings) {
        settings.undoSendSeconds = 5;
        settings.sendAndArchive = true;
    });
    // Opened through the store, so the registry holds it and sending can close it there.
    m_store->compose(ComposeRequest::Kind::reply, m_answered.id);
    QCOMPARE(m_registry->models().size(), 1);
    const std::shared_ptr<ComposerModel> model = m_registry->models().begin().value();
    QTextDocument editor;
    editor.setPlainText(u"Yes, Friday works."_qs);
    model->attachEditor(&editor);

    // The first send says not to archive, against the setting; the second call must queue nothing
    // more.
    model->send(std::nullopt, false);
    model->send();
    QCOMPARE(m_store->outgoing().size(), 1);
    const OutgoingMessage &queued = m_store->outgoing().first();
    // sendAt is start + 5: the undo window added to the clock's time.
    QCOMPARE(queued.sendAt, start + 5);
    QCOMPARE(queued.archiveOnSend, std::optional<bool>(false));
    // A Message-ID is assigned when the message is queued.
    QVERIFY(queued.messageID);
    QVERIFY(model->closing());
    // Sending closed the window without the draft question.
    QVERIFY(m_registry->models().isEmpty());

    // The choice follows the setting when the button does not say.
    const std::shared_ptr<ComposerModel> other = newMessage();
    other->setTo({address(QString(), u"a@b.example"_qs)});
    other->send();
    // With no argument, archiveOnSend follows sendAndArchive, which is true.
    QCOMPARE(m_store->outgoing().last().archiveOnSend, std::optional<bool>(true));
}

// A private copy of a composer being written, a few seconds after the typing stops; a crash leaves it
// behind and the next start reopens it, and every way a composer closes takes it away.
void tst_ComposerModel::recoveryCopies_data()
{
    QTest::addColumn<QString>("closing");
    QTest::newRow("sent") << u"send"_qs;
    QTest::newRow("discarded") << u"discard"_qs;
    QTest::newRow("saved to Drafts") << u"save"_qs;
}

void tst_ComposerModel::recoveryCopies()
{
    QFETCH(QString, closing);
    // The folder of recovery copies under the store's persistence root.
    const QDir folder(ComposerRecovery::folder(m_store->persistence().root()));
    // Flushes first, so pending writes are on disk before the folder is listed.
    auto copies = [&] {
        m_store->persistence().flush();
        return folder.entryList({u"*.json"_qs}, QDir::Files);
    };
    auto recovery = std::make_unique<ComposerRecovery>(*m_registry, *m_store);
    // Opened through the store, so the recovery sees it in the registry.
    m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
    const std::shared_ptr<ComposerModel> model = m_registry->models().cbegin().value();
    QTextDocument editor;
    editor.setPlainText(u"Half a sentence <with brackets>\nand a second line"_qs);
    model->attachEditor(&editor);
    model->setTo({address(u"Ada"_qs, u"ada@sender.example"_qs)});
    model->setSubject(u"Unsent"_qs);
    // While the typing goes on nothing is written.
    m_clock->advance(ComposerRecovery::writeDelay / 2);
    model->setSubject(u"Unsent, still"_qs);
    m_clock->advance(ComposerRecovery::writeDelay / 2);
    QCOMPARE(copies(), QStringList());
    // One and a half delays after the last edit, a single copy exists.
    m_clock->advance(ComposerRecovery::writeDelay);
    const QStringList first = copies();
    QCOMPARE(first.size(), 1);
    const QFileInfo info(folder.filePath(first.first()));
    // No permission bits besides the owner's read and write.
    QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    // Neither group nor others may read the folder.
    QCOMPARE(QFileInfo(folder.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The program dies: nothing closes. The next start opens the message again, under a copy of its own.
    recovery.reset();
    // A new registry and recovery, as on the next start.
    m_registry = std::make_shared<ComposerRegistry>();
    m_store->setComposerWindows(m_registry);
    recovery = std::make_unique<ComposerRecovery>(*m_registry, *m_store);
    recovery->reopenLeftovers();
    QCOMPARE(m_registry->models().size(), 1);
    const std::shared_ptr<ComposerModel> reopened = m_registry->models().cbegin().value();
    QCOMPARE(reopened->subject(), u"Unsent, still"_qs);
    QCOMPARE(reopened->to(), QList<MailAddress>{address(u"Ada"_qs, u"ada@sender.example"_qs)});
    // The bracketed text and the line break survive, so the copy keeps text as text.
    QVERIFY2(reopened->initialBody().toPlainText().startsWith(u"Half a sentence <with brackets>\nand a second line"_qs),
             qPrintable(reopened->initialBody().toPlainText()));
    const QStringList second = copies();
    QCOMPARE(second.size(), 1);
    // Exactly one copy under a new name: the reopened composer writes its own and the leftover is
    // gone.
    QVERIFY(second != first);

    if (closing == u"send") {
        reopened->send();
        QCOMPARE(m_store->outgoing().size(), 1);
    } else if (closing == u"discard") {
        // Reopened content counts as content, so closing asks whether to keep a draft.
        QCOMPARE(m_registry->requestClose(reopened->id()), ComposerRegistry::CloseAnswer::askKeepDraft);
        m_registry->answerKeepDraft(reopened->id(), ComposerRegistry::KeepDraft::discard);
    } else {
        // Answering Save Draft uploads one append to Drafts and closes the composer.
        m_registry->answerKeepDraft(reopened->id(), ComposerRegistry::KeepDraft::saveDraft);
        QTRY_COMPARE(m_engine->appends.size(), 1);
    }
    // Whichever way it closed, the composer leaves the registry and no copy remains.
    QTRY_VERIFY(m_registry->models().isEmpty());
    QCOMPARE(copies(), QStringList());
}

// The session ends: each composer with content goes to Drafts without a question; an empty one stays.
void tst_ComposerModel::sessionEndSavesDrafts()
{
    m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
    const std::shared_ptr<ComposerModel> written = m_registry->models().cbegin().value();
    written->setTo({address(QString(), u"a@b.example"_qs)});
    written->setSubject(u"Before the logout"_qs);
    // A second composer with nothing in it.
    m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
    QCOMPARE(m_registry->models().size(), 2);
    bool ended = false;
    // The callback runs once saving is finished, possibly later, hence QTRY.
    m_registry->saveAllDrafts([&] { ended = true; });
    QTRY_VERIFY(ended);
    // Only the composer with content was uploaded.
    QCOMPARE(m_engine->appends.size(), 1);
    // The append is the raw message, so the subject is found as a header line.
    QVERIFY(m_engine->appends.first().data.contains("Subject: Before the logout"));
    QCOMPARE(m_registry->models().size(), 1);
    QVERIFY(!m_registry->models().contains(written->id()));
}

void tst_ComposerModel::registryClosing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("firstClose");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("uploads");
    using Close = ComposerRegistry::CloseAnswer;
    using Keep = ComposerRegistry::KeepDraft;
    // -1 means no keep-draft answer is given.
    QTest::newRow("nothing typed in a reply: closes without asking")
        << QString() << -1 << int(Close::closed) << false << 0;
    // Cancel keeps the window and its text.
    QTest::newRow("text, Cancel: stays with its content") << u"Draft text"_qs << int(Keep::cancel)
                                                          << int(Close::askKeepDraft) << true << 0;
    QTest::newRow("text, Delete: closes, nothing saved") << u"Draft text"_qs << int(Keep::discard)
                                                         << int(Close::askKeepDraft) << false << 0;
    QTest::newRow("text, Save Draft: closes once saved") << u"Draft text"_qs << int(Keep::saveDraft)
                                                         << int(Close::askKeepDraft) << false << 1;
}

void tst_ComposerModel::registryClosing()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(int, firstClose);
    QFETCH(bool, open);
    QFETCH(int, uploads);
    m_store->compose(ComposeRequest::Kind::reply, m_answered.id);
    m_store->compose(ComposeRequest::Kind::reply, m_answered.id);
    // Asking twice gives two composers.
    QCOMPARE(m_registry->models().size(), 2);
    // The first key of the registry's map; which of the two does not matter.
    const QString id = m_registry->models().begin().key();
    const std::shared_ptr<ComposerModel> model = m_registry->model(id);
    QTextDocument editor;
    // Typed text goes before the initial body, so an empty typed leaves the body as it started.
    editor.setPlainText(typed + model->initialBody().toPlainText());
    model->attachEditor(&editor);
    // The UID the engine hands back for the one append the Save Draft row makes.
    m_engine->appendUIDs = {12};

    // Compared as int, as the data rows hold it.
    QCOMPARE(int(m_registry->requestClose(id)), firstClose);
    if (answer >= 0)
        m_registry->answerKeepDraft(id, ComposerRegistry::KeepDraft(answer));
    // Saving runs in the background, so both counts are awaited.
    QTRY_COMPARE(m_engine->appends.size(), uploads);
    QTRY_COMPARE(m_registry->models().contains(id), open);
    // The other composer stays open in every row.
    QCOMPARE(m_registry->models().size(), open ? 2 : 1);
    if (open)
        QCOMPARE(editor.toPlainText(), typed + model->initialBody().toPlainText());
}

void tst_ComposerModel::draftRefusals_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("unreadableFile");
    QTest::addColumn<QString>("notice");
    // gone names no store account.
    QTest::newRow("no account") << u"gone"_qs << QString() << false
                                << u"Choose an account before saving this draft."_qs;
    // plain has no Drafts folder.
    QTest::newRow("no Drafts folder") << u"plain"_qs << QString() << false
                                      << u"This account has no Drafts folder. Choose one in Settings → Accounts."_qs;
    // lost.pdf is attached but never written to disk.
    QTest::newRow("unreadable attachment") << u"work"_qs << QString() << true
                                           << u"Couldn’t save the draft: Couldn’t read the attachment “lost.pdf”. "
                                              "Attach it again or remove it."_qs;
    // The engine's failure text follows the prefix.
    QTest::newRow("server refuses") << u"work"_qs << u"Mailbox is full"_qs << false
                                    << u"Couldn’t save the draft: Mailbox is full"_qs;
}

void tst_ComposerModel::draftRefusals()
{
    QFETCH(QString, account);
    QFETCH(QString, failure);
    QFETCH(bool, unreadableFile);
    QFETCH(QString, notice);
    const std::shared_ptr<ComposerModel> model = newMessage();
    model->setTo({address(QString(), u"a@b.example"_qs)});
    // An account the store lacks is made up by StoreFixtures, as in validation.
    model->setFrom(m_store->account(account) ? *m_store->account(account) : StoreFixtures::account(account));
    if (unreadableFile) {
        Attachment lost;
        lost.filename = u"lost.pdf"_qs;
        lost.localPath = m_dir->filePath(u"lost.pdf"_qs);
        model->setAttachments({lost});
    }
    // Only the server row reaches the engine; the other rows stop before any append, as the last
    // check shows.
    m_engine->appendFailure = failure;
    QList<bool> reports;
    model->saveDraft([&](bool saved) { reports.append(saved); });
    // The callback gets exactly one false.
    QTRY_COMPARE(reports, QList<bool>{false});
    QCOMPARE(model->notice().value_or(QString()), notice);
    // A failed save leaves no save running and no draft UID.
    QVERIFY(!model->savingDraft());
    QCOMPARE(model->draftUID(), std::nullopt);
    QCOMPARE(m_engine->appends.size(), failure.isEmpty() ? 0 : 1);
}

void tst_ComposerModel::draftUploads()
{
    const std::shared_ptr<ComposerModel> model = newMessage();
    model->setTo({address(QString(), u"a@b.example"_qs)});
    model->setBcc({address(QString(), u"hidden@b.example"_qs)});
    // UIDs returned by the three appends in order; the second repeats the first.
    m_engine->appendUIDs = {20, 20, 21};
    // Holding keeps the first upload pending until release.
    m_engine->holding = true;

    QList<bool> reports;
    model->saveDraft([&](bool saved) { reports.append(saved); });
    QVERIFY(model->savingDraft());
    // A second save while the first uploads is refused at once; so is a send.
    model->saveDraft([&](bool saved) { reports.append(saved); });
    // The second save answers false at once, before the first has reported.
    QCOMPARE(reports, QList<bool>{false});
    // A send during the upload queues nothing.
    model->send();
    QVERIFY(m_store->outgoing().isEmpty());
    m_engine->release();
    // After release the first save reports true, after the refused one.
    QTRY_COMPARE(reports, (QList<bool>{false, true}));
    QCOMPARE(model->draftUID(), std::optional<quint32>(20));
    QCOMPARE(m_store->toast()->message, u"Saved to Drafts"_qs);
    const RecordingEngine::Append &first = m_engine->appends.first();
    QCOMPARE(first.folder, draftsPath);
    // Drafts are stored flagged as draft and seen.
    QCOMPARE(first.flags, (QStringList{u"\\Draft"_qs, u"\\Seen"_qs}));
    // A draft keeps its Bcc.
    QVERIFY(first.data.contains("\r\nBcc: hidden@b.example\r\n"));
    // Drafts is synced once after the append.
    QTRY_COMPARE(m_engine->syncs, QList<QStringList>{{draftsPath}});

    // From here on uploads finish without a release.
    m_engine->holding = false;
    // The same UID again: the server replaced nothing, so nothing is deleted.
    model->saveDraft();
    QTRY_COMPARE(m_engine->appends.size(), 2);
    QCOMPARE(m_engine->deletions, QList<AccountEngine::UIDMap>());
    // A new UID: the copy it replaces goes.
    model->saveDraft();
    QTRY_COMPARE(m_engine->appends.size(), 3);
    // Once 21 comes back, UID 20 under UIDVALIDITY 5 in Drafts is deleted.
    QCOMPARE(m_engine->deletions, (QList<AccountEngine::UIDMap>{{{draftsPath, {{20}, draftsValidity}}}}));
    QCOMPARE(model->draftUID(), std::optional<quint32>(21));
    QCOMPARE(model->draftUIDValidity(), std::optional<quint32>(draftsValidity));

    // Drafts recreated on the server: the store learns a new UIDVALIDITY, under which UID 21 may name
    // another message. The copy is replaced only under the UIDVALIDITY it was saved with, which the
    // engine compares after selecting; the queued message carries the same pair.
    {
        // Raises only work's Drafts validity, from 5 to 6.
        QHash<QString, QList<Folder>> folders = m_store->folders();
        for (Folder &folder : folders[u"work"_qs]) {
            if (folder.role == FolderRole::drafts)
                folder.uidValidity = draftsValidity + 1;
        }
        m_store->setFolders(folders);
        m_engine->appendUIDs = {22};
        model->saveDraft();
        QTRY_COMPARE(m_engine->appends.size(), 4);
        QCOMPARE(m_engine->deletions.size(), 2);
        // The deleted copy is named with the validity it was saved under, 5, not the folder's new
        // 6.
        QCOMPARE(m_engine->deletions.last(), (AccountEngine::UIDMap{{draftsPath, {{21}, draftsValidity}}}));
        // The new copy is recorded under the new validity.
        QCOMPARE(model->draftUIDValidity(), std::optional<quint32>(draftsValidity + 1));
        const std::optional<OutgoingMessage> built = model->build(start);
        QCOMPARE(built->draftUID, std::optional<std::uint32_t>(22));
        QCOMPARE(built->draftUIDValidity, std::optional<std::uint32_t>(draftsValidity + 1));
        // Cleared so the next counts start from zero.
        m_engine->deletions.clear();
        m_engine->appends.clear();
    }

    // After moving to another account its draft with the same UID is left alone.
    model->setFrom(*m_store->account(u"home"_qs));
    // home's Drafts has the same path and validity and gets UID 22 again; only the account
    // differs, and nothing is deleted.
    m_engine->appendUIDs = {22};
    model->saveDraft();
    QTRY_COMPARE(m_engine->appends.size(), 1);
    QCOMPARE(m_engine->deletions.size(), 0);
}

void tst_ComposerModel::sampleDrafts()
{
    const std::shared_ptr<ComposerModel> model = newMessage();
    // sample is a demo account; its draft stays in the store and the engine is never asked.
    model->setFrom(*m_store->account(u"sample"_qs));
    model->setTo({address(QString(), u"a@b.example"_qs)});
    model->setSubject(u"Local only"_qs);
    QList<bool> reports;
    model->saveDraft([&](bool saved) { reports.append(saved); });
    // Reported true at once, without QTRY.
    QCOMPARE(reports, QList<bool>{true});
    // The expected UID is the message count after the save, less one, plus 60000.
    const quint32 firstUID = quint32(m_store->messages().size() - 1) + 60000;
    QCOMPARE(model->draftUID(), std::optional<quint32>(firstUID));
    // Message ids join account, folder path and UID with QChar(1) between them.
    const QString firstID = u"sample"_qs + QChar(1) + draftsPath + QChar(1) + QString::number(firstUID);
    QVERIFY(m_store->messages().value(firstID).isDraft);
    QVERIFY(m_store->drafter().isDraft(m_store->messages().value(firstID)));
    QCOMPARE(m_store->messages().value(firstID).subject, u"Local only"_qs);
    QVERIFY(m_store->body(firstID));
    QVERIFY(m_engine->appends.isEmpty());

    // Saving again replaces the copy and keeps it focused.
    m_store->setFocusedID(firstID);
    m_store->setSelectedIDs({firstID});
    model->setSubject(u"Local only, edited"_qs);
    model->saveDraft();
    QStringList held;
    for (const MessageSummary &each : m_store->messages()) {
        if (each.accountID == u"sample" && each.folderRawPath == draftsPath)
            held.append(each.id);
    }
    // The second save replaced the copy instead of adding one.
    QCOMPARE(held.size(), 1);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(held.first()));
    QCOMPARE(m_store->selectedIDs(), QSet<QString>{held.first()});
    QCOMPARE(m_store->messages().value(held.first()).subject, u"Local only, edited"_qs);
    // The kept copy's UID is the one the model now holds.
    QCOMPARE(m_store->messages().value(held.first()).uid, *model->draftUID());
}

void tst_ComposerModel::editDraft_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("body");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("toast");
    // body: 0 none anywhere, 1 in memory, 2 only on the server, 3 download fails
    QTest::newRow("body in memory: opens at once") << u"work"_qs << 1 << true << QString();
    QTest::newRow("body on the server: opens after the download") << u"work"_qs << 2 << true << QString();
    QTest::newRow("download fails: toast, no window")
        << u"work"_qs << 3 << false
        << u"Couldn't open the draft: it didn't download. Check the connection and try again."_qs;
    // A demo account with no body opens from the summary alone.
    QTest::newRow("sample account without a body: opens from the summary") << u"sample"_qs << 0 << true
                                                                            << QString();
}

void tst_ComposerModel::editDraft()
{
    QFETCH(QString, account);
    QFETCH(int, body);
    QFETCH(bool, opens);
    QFETCH(QString, toast);
    // UID 33 in Drafts, a minute before start, replying to m_answered by Message-ID.
    MessageSummary draft = StoreFixtures::message(account, draftsPath, 33, start - 60);
    draft.isDraft = true;
    draft.from = address(u"Noor"_qs, u"noor@work.example"_qs);
    draft.to = {address(QString(), u"ada@sender.example"_qs)};
    draft.inReplyTo = m_answered.messageID;
    draft.references = {m_answered.messageID};
    m_store->setMessage(draft);
    MessageBody stored;
    stored.html = u"<html><body><p>Half written</p></body></html>"_qs;
    stored.text = u"Half written"_qs;
    // The header is named BCC, yet it is expected to fill the Bcc field.
    stored.headers = {HeaderField{u"BCC"_qs, u"Hidden <hidden@else.example>"_qs}};
    // 1 puts the body in the store, 2 only in the engine for download; 0 and 3 put it nowhere.
    if (body == 1)
        m_store->setBody(draft.id, stored);
    if (body == 2)
        m_engine->body = stored;

    m_store->drafter().editDraft(draft.id);
    // QTRY, since a download opens the window later.
    QTRY_COMPARE(m_registry->models().size(), opens ? 1 : 0);
    if (!opens) {
        QTRY_COMPARE(m_store->toast() ? m_store->toast()->message : QString(), toast);
        return;
    }
    const std::shared_ptr<ComposerModel> model = m_registry->models().begin().value();
    QCOMPARE(model->draftUID(), std::optional<quint32>(33));
    QCOMPARE(model->accountID(), account);
    QCOMPARE(model->to(), draft.to);
    if (body == 0) {
        // With no body anywhere, the text is the summary's preview.
        QCOMPARE(model->initialBody().toPlainText(), draft.preview);
        return;
    }
    QCOMPARE(model->initialBody().toPlainText(), u"Half written"_qs);
    QCOMPARE(model->bcc(), QList<MailAddress>{address(u"Hidden"_qs, u"hidden@else.example"_qs)});
    // It answers the message of the same account whose Message-ID it replies to.
    QCOMPARE(model->replyToID(), std::optional<QString>(m_answered.id));
    // The built message keeps the draft's threading and UID 33, so saving replaces that copy.
    const std::optional<OutgoingMessage> built = model->build(start);
    QCOMPARE(built->inReplyTo, std::optional<QString>(m_answered.messageID));
    QCOMPARE(built->draftUID, std::optional<std::uint32_t>(33));
}

void tst_ComposerModel::attachFiles()
{
    const QString home = m_dir->filePath(u"home"_qs);
    QDir().mkpath(home + u"/Photos"_qs);
    StoreFixtures::writeFile(home + u"/a.txt"_qs, "a");
    StoreFixtures::writeFile(home + u"/Report.PDF"_qs, "pdf");
    StoreFixtures::writeFile(home + u"/Photos/b.jpg"_qs, "jpeg");
    const auto model = newMessage();
    model->setTo({address(QString(), u"ann@team.example"_qs)});
    // A file, a missing one, a folder and a file with an upper-case extension, in that order.
    model->addFiles({QUrl::fromLocalFile(home + u"/a.txt"_qs), QUrl::fromLocalFile(home + u"/gone.txt"_qs),
                     QUrl::fromLocalFile(home + u"/Photos"_qs), QUrl::fromLocalFile(home + u"/Report.PDF"_qs)});
    // Copying runs in the background.
    QVERIFY(model->staging());
    // A send before the copies are in would go without them.
    model->send();
    QCOMPARE(model->notice(), std::optional<QString>(u"Wait until the attachments are added, then send."_qs));
    QVERIFY(m_store->outgoing().isEmpty());
    QTRY_VERIFY(!model->staging());

    // In the order given; the missing one passed over without a word.
    const QList<Attachment> attached = model->attachments();
    QCOMPARE(attached.size(), 3);
    QCOMPARE(attached[0].filename, u"a.txt"_qs);
    // The folder arrives as a zip whose name ends in -Photos.zip; what comes before is not
    // checked.
    QVERIFY(attached[1].filename.endsWith(u"-Photos.zip"_qs));
    QCOMPARE(attached[1].mimeType, u"application/zip"_qs);
    QCOMPARE(attached[2].filename, u"Report.PDF"_qs);
    // The MIME type comes from the extension even in capitals.
    QCOMPARE(attached[2].mimeType, u"application/pdf"_qs);
    // The notice from the refused send is still shown once staging ends.
    QCOMPARE(model->notice(), std::optional<QString>(u"Wait until the attachments are added, then send."_qs));
    for (const Attachment &each : attached)
        QVERIFY(QFile::exists(*each.localPath));

    // Removing an attachment deletes its staged copy and leaves the others.
    model->removeAttachment(attached[1].id);
    QCOMPARE(model->attachments(), (QList<Attachment>{attached[0], attached[2]}));
    QVERIFY(!QFile::exists(*attached[1].localPath));
    QVERIFY(QFile::exists(*attached[0].localPath));
}

void tst_ComposerModel::attachFolderFails()
{
    QDir().mkpath(m_dir->filePath(u"Photos"_qs));
    StoreFixtures::writeFile(m_dir->filePath(u"Photos/a.jpg"_qs), "a");
    // A file where the Outgoing folder belongs: the archive cannot be written.
    StoreFixtures::writeFile(m_dir->filePath(u"Outgoing"_qs), "in the way");
    const auto model = newMessage();
    // The folder would be compressed into the Outgoing folder, which is a file here.
    model->addFile(QUrl::fromLocalFile(m_dir->filePath(u"Photos"_qs)));
    QTRY_VERIFY(!model->staging());
    QVERIFY(model->attachments().isEmpty());
    // The failure leaves no attachment and a notice naming the folder.
    QCOMPARE(model->notice(), std::optional<QString>(u"Couldn't compress the folder “Photos”."_qs));
}

void tst_ComposerModel::stagedCopiesOnClose_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<bool>("kept");
    // 0: deleted from the keep-as-draft question; 1: sent; 2: saved as a draft and closed;
    // 3: deleted while the file was still being copied.
    QTest::newRow("discarded") << 0 << false;
    // A sent message keeps its staged copy for the outbox.
    QTest::newRow("sent: the outbox needs them") << 1 << true;
    QTest::newRow("saved as a draft: the server holds the bytes") << 2 << false;
    QTest::newRow("discarded while copying") << 3 << false;
}

void tst_ComposerModel::stagedCopiesOnClose()
{
    QFETCH(int, ending);
    QFETCH(bool, kept);
    // One file used both as a forwarded attachment and as a newly added one.
    StoreFixtures::writeFile(m_dir->filePath(u"a.txt"_qs), "a");
    m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
    const QString id = m_registry->models().begin().key();
    const std::shared_ptr<ComposerModel> model = m_registry->model(id);
    model->setTo({address(QString(), u"ann@team.example"_qs)});
    // A forwarded file lives in the attachment cache: closing never deletes it.
    Attachment forwarded;
    forwarded.filename = u"a.txt"_qs;
    forwarded.localPath = m_dir->filePath(u"a.txt"_qs);
    // The forwarded record points at the file in the temporary directory, not at a staged copy.
    model->setAttachments({forwarded});
    // Adding the same file copies it under Outgoing, so the staged copy is the only file there.
    model->addFile(QUrl::fromLocalFile(m_dir->filePath(u"a.txt"_qs)));
    // Ending 3 closes while the copy is still running.
    if (ending != 3)
        QTRY_VERIFY(!model->staging());
    // The UID for the one append the draft row makes.
    m_engine->appendUIDs = {12};

    switch (ending) {
    case 1:
        model->send();
        QCOMPARE(m_store->outgoing().size(), 1);
        break;
    case 2:
        // Answering Save Draft uploads the message and then closes the composer.
        m_registry->answerKeepDraft(id, ComposerRegistry::KeepDraft::saveDraft);
        break;
    default:
        m_registry->answerKeepDraft(id, ComposerRegistry::KeepDraft::discard);
        break;
    }
    QTRY_VERIFY(!m_registry->models().contains(id));
    // Staging is awaited too, as ending 3 may still be copying.
    QTRY_VERIFY(!model->staging());
    // Only the sent case leaves the staged copy in Outgoing.
    QCOMPARE(QDir(m_dir->filePath(u"Outgoing"_qs)).entryList(QDir::Files).size(), kept ? 1 : 0);
    // The file behind the forwarded record is never deleted.
    QVERIFY(QFile::exists(*forwarded.localPath));
}

// Creates the application object and runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(tst_ComposerModel)
#include "tst_ComposerModel.moc"
