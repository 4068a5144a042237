/*
 * Tests the composing path of MailStore against a temporary directory, a ComposerRecorder that
 * records each composer request instead of showing a window, and a ScriptedEngine whose fetch
 * results the tests script. init builds a fresh store for every row, with three accounts, one of
 * them a sample, and one inbox each. cleanup tears the store down before its engine and directory.
 * The Drafter checks cover the sending account, reply recipients, the quote block and document
 * stripping. The compose checks cover whether a window opens at once or only after a body
 * download, and which body the store then keeps.
 */
#include "ComposerRecorder.h"
#include "HTMLText.h"
#include "MailStore.h"
#include "Persistence.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

// These types serve as QTest data columns, which need them registered with the meta-type system.
Q_DECLARE_METATYPE(MailAddress)
Q_DECLARE_METATYPE(MailboxSelection)
Q_DECLARE_METATYPE(ComposeRequest::Kind)
Q_DECLARE_METATYPE(std::optional<MessageBody>)

// Opening composers for replies, forwards and drafts, the sending account, reply recipients and the
// quote block.
class tst_Compose : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendingAccount_data();
    void sendingAccount();
    void replyRecipients_data();
    void replyRecipients();
    void quoteHTML_data();
    void quoteHTML();
    void stripDocument_data();
    void stripDocument();
    void composeOpensWhenTheBodyIsAtHand_data();
    void composeOpensWhenTheBodyIsAtHand();
    void composeWaitsForTheDownload_data();
    void composeWaitsForTheDownload();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    // Shared with the store, so the tests can read each request it opened and how many there were.
    std::shared_ptr<ComposerRecorder> m_windows;
    // Shared with the store through the factory set in init, so the tests can script its body,
    // hold its fetch and count its calls.
    std::shared_ptr<ScriptedEngine> m_engine;
};

namespace {

const QString inbox = u"INBOX"_qs;

MailAddress address(const QString &name, const QString &email)
{
    return MailAddress{name, email};
}

} // namespace

void tst_Compose::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_store->removeDemo();
    Account work = StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs);
    // The alias is stored in mixed case while the replyRecipients rows use it lower-cased, so own
    // addresses must be matched regardless of letter case.
    work.aliases = {address(QString(), u"Noor.Alias@Work.example"_qs)};
    Account home = StoreFixtures::account(u"home"_qs, u"noor@home.example"_qs);
    Account sample = StoreFixtures::account(u"sample"_qs, u"noor@sample.example"_qs);
    sample.isDemo = true;
    // The sample account is listed first so that the sendingAccount rows can show a real account
    // being chosen ahead of an earlier sample one.
    m_store->setAccounts({sample, work, home});
    m_store->setFolders({{u"work"_qs, {StoreFixtures::folder(u"work"_qs, inbox, FolderRole::inbox)}},
                         {u"home"_qs, {StoreFixtures::folder(u"home"_qs, inbox, FolderRole::inbox)}},
                         {u"sample"_qs, {StoreFixtures::folder(u"sample"_qs, inbox, FolderRole::inbox)}}});
    m_windows = std::make_shared<ComposerRecorder>();
    m_store->setComposerWindows(m_windows);
    m_engine = std::make_shared<ScriptedEngine>();
    // Every account gets the same engine here; composeOpensWhenTheBodyIsAtHand replaces this
    // factory with one that serves work only.
    m_store->setEngineFactory([engine = m_engine](const QString &, MailStore &) { return engine; });
}

void tst_Compose::cleanup()
{
    // The store goes first, before the engine it was handed and the directory it writes to.
    m_store.reset();
    m_engine.reset();
    m_dir.reset();
}

void tst_Compose::sendingAccount_data()
{
    QTest::addColumn<bool>("fromMessage");
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("expected");

    const MailboxSelection all = MailboxSelection::allInboxes();
    // The message lives in home, so a reply goes out from home even though the inbox of work is
    // selected.
    QTest::newRow("reply from the account the mail came to") << true << MailboxSelection::accountInbox(u"work"_qs)
                                                             << QString() << QString() << u"home"_qs;
    // A selected folder outranks the focused account.
    QTest::newRow("selected folder") << false << MailboxSelection::folder(u"home"_qs, inbox) << u"work"_qs
                                     << QString() << u"home"_qs;
    QTest::newRow("selected account inbox") << false << MailboxSelection::accountInbox(u"home"_qs) << QString()
                                            << QString() << u"home"_qs;
    QTest::newRow("unified mailbox: focused account") << false << all << u"home"_qs << u"ws"_qs << u"home"_qs;
    // The workspace lists gone first, and no such account exists, so the next one listed, home, is
    // chosen.
    QTest::newRow("unified mailbox: workspace's first existing account")
        << false << all << QString() << u"ws"_qs << u"home"_qs;
    // With no focus and no workspace, work is chosen over sample, which comes earlier in the
    // account list.
    QTest::newRow("unified mailbox: first real account before a sample one")
        << false << all << QString() << QString() << u"work"_qs;
    // An account missing from the store in the selection leads to the same choice as the unified
    // case with nothing set.
    QTest::newRow("selected folder of a removed account") << false << MailboxSelection::folder(u"gone"_qs, inbox)
                                                          << QString() << QString() << u"work"_qs;
}

void tst_Compose::sendingAccount()
{
    QFETCH(bool, fromMessage);
    QFETCH(MailboxSelection, selection);
    QFETCH(QString, focused);
    QFETCH(QString, workspace);
    QFETCH(QString, expected);

    // Only the rows with fromMessage set pass this message's id to sendingAccount.
    const MessageSummary message = StoreFixtures::message(u"home"_qs, inbox, 4, 1'700'000'000);
    m_store->setMessages({{message.id, message}});
    Workspace space;
    space.id = u"ws"_qs;
    space.accountIDs = {u"gone"_qs, u"home"_qs, u"work"_qs};
    m_store->setWorkspaces({space});
    // An empty value in a row leaves that setting untouched.
    if (!workspace.isEmpty())
        m_store->setWorkspaceID(workspace);
    if (!focused.isEmpty())
        m_store->listScope().setFocusedAccountID(focused);
    m_store->setSelection(selection);

    // sendingAccount may return null; QVERIFY ends the row before chosen is dereferenced.
    const Account *chosen = m_store->drafter().sendingAccount(fromMessage ? std::optional(message.id) : std::nullopt);
    QVERIFY(chosen);
    QCOMPARE(chosen->id, expected);
}

void tst_Compose::replyRecipients_data()
{
    QTest::addColumn<MailAddress>("from");
    QTest::addColumn<QList<MailAddress>>("replyTo");
    QTest::addColumn<QList<MailAddress>>("to");
    QTest::addColumn<QList<MailAddress>>("cc");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<MailAddress>>("expectedTo");
    QTest::addColumn<QList<MailAddress>>("expectedCc");

    const MailAddress ada = address(u"Ada"_qs, u"ada@sender.example"_qs);
    const MailAddress list = address(u"List"_qs, u"list@lists.example"_qs);
    const MailAddress me = address(u"Noor"_qs, u"noor@work.example"_qs);
    // The own home address, upper-cased and with no name, checks that own addresses are found
    // regardless of case.
    const MailAddress meUpper = address(QString(), u"NOOR@HOME.EXAMPLE"_qs);
    const MailAddress alias = address(QString(), u"noor.alias@work.example"_qs);
    const MailAddress bea = address(u"Bea"_qs, u"bea@team.example"_qs);
    // The same mailbox as bea with another case and name; reply all keeps only the first one seen.
    const MailAddress beaAgain = address(u"B."_qs, u"BEA@team.example"_qs);
    const MailAddress cal = address(u"Cal"_qs, u"cal@team.example"_qs);
    const QList<MailAddress> none;

    QTest::newRow("reply goes to the sender") << ada << none << QList{me, bea} << QList{cal} << false
                                              << QList{ada} << none;
    QTest::newRow("reply goes to Reply-To") << ada << QList{list} << QList{me} << none << false << QList{list}
                                            << none;
    // Traced: To becomes {ada}; of To and Cc, me, alias and meUpper are dropped as own addresses,
    // beaAgain as a repeat of bea, and ada because ada is already in To, leaving Cc {bea, cal}.
    QTest::newRow("reply all: own addresses and aliases left out in any case, repeats once")
        << ada << none << QList{me, bea, alias, cal} << QList{beaAgain, meUpper, ada} << true << QList{ada}
        << QList{bea, cal};
    // list already answers through Reply-To, so its place in the original To is not repeated in
    // Cc.
    QTest::newRow("reply all: Reply-To addresses not repeated in Cc")
        << ada << QList{list} << QList{me, list, bea} << none << true << QList{list} << QList{bea};
    // From is an own address, so the reply goes back to the original To unchanged, the upper-cased
    // own address included.
    QTest::newRow("reply to own message goes to its To again") << me << none << QList{bea, meUpper} << QList{cal}
                                                               << false << QList{bea, meUpper} << none;
    // From is the alias, so this counts as an own message: Reply-To is passed over and Cc is kept
    // as it was, me included.
    QTest::newRow("reply all to own message adds its Cc unchanged")
        << alias << QList{list} << QList{bea} << QList{cal, me} << true << QList{bea} << QList{cal, me};
}

void tst_Compose::replyRecipients()
{
    QFETCH(MailAddress, from);
    QFETCH(QList<MailAddress>, replyTo);
    QFETCH(QList<MailAddress>, to);
    QFETCH(QList<MailAddress>, cc);
    QFETCH(bool, all);
    QFETCH(QList<MailAddress>, expectedTo);
    QFETCH(QList<MailAddress>, expectedCc);

    MessageSummary message = StoreFixtures::message(u"work"_qs, inbox, 1, 1'700'000'000);
    message.from = from;
    message.replyTo = replyTo;
    message.to = to;
    message.cc = cc;
    const Drafter::ReplyRecipients reply = m_store->drafter().replyRecipients(message, all);
    QCOMPARE(reply.to, expectedTo);
    QCOMPARE(reply.cc, expectedCc);
}

void tst_Compose::quoteHTML_data()
{
    QTest::addColumn<std::optional<MessageBody>>("body");
    QTest::addColumn<QString>("quoted");

    MessageBody html;
    html.html = u"<html><head><title>t</title></head><BODY class=\"x\"><p>Agenda</p><script>x()</script></BODY></html>"_qs;
    html.text = u"ignored"_qs;
    MessageBody text;
    text.text = u"Agenda"_qs;
    MessageBody failed;
    failed.text = u"This message couldn't be loaded.\n\nThe server closed the connection."_qs;
    failed.loadError = true;
    MessageBody empty;

    // Only the content of the body is quoted, with the script removed and the plain text ignored.
    QTest::newRow("HTML body, stripped") << std::optional(html) << u"<p>Agenda</p>"_qs;
    QTest::newRow("text body") << std::optional(text) << HTMLText::fromText(u"Agenda"_qs);
    // A body with loadError set is not quoted; the preview is used instead, and the final check of
    // quoteHTML confirms the error text never appears.
    QTest::newRow("failed body quotes the preview") << std::optional(failed) << HTMLText::fromText(u"The preview"_qs);
    QTest::newRow("no body quotes the preview") << std::optional<MessageBody>() << HTMLText::fromText(u"The preview"_qs);
    QTest::newRow("body with neither quotes the preview") << std::optional(empty)
                                                          << HTMLText::fromText(u"The preview"_qs);
}

void tst_Compose::quoteHTML()
{
    QFETCH(std::optional<MessageBody>, body);
    QFETCH(QString, quoted);

    MessageSummary message = StoreFixtures::message(u"work"_qs, inbox, 1, 1'700'000'000);
    // The ampersand and quotes check that the header line HTML-escapes the sender's name and
    // address.
    message.from = address(u"Tom & \"Jerry\""_qs, u"tj@cartoon.example"_qs);
    message.preview = u"The preview"_qs;
    m_store->setMessages({{message.id, message}});
    if (body)
        m_store->setBody(message.id, *body);

    const QString quote = m_store->drafter().quoteHTML(message);
    const QString head = u"<br><br><div class=\"fc-quote-head\">On "_qs;
    const QString sender =
        u", Tom &amp; &quot;Jerry&quot; &lt;tj@cartoon.example&gt; wrote:</div><blockquote type=\"cite\" "
        "style=\"margin:0 0 0 .8ex;border-left:2px solid #d0d0d0;padding-left:1ex;color:#555\">"_qs;
    QVERIFY2(quote.startsWith(head), qPrintable(quote));
    const qsizetype senderAt = quote.indexOf(sender);
    // The date text between the head and the sender is not compared; this check only shows the
    // sender line comes after the head with something between.
    QVERIFY2(senderAt > head.size(), qPrintable(quote));
    // Everything after the sender line must be exactly the quoted body followed by the closing
    // blockquote.
    QCOMPARE(quote.mid(senderAt + sender.size()), quoted + u"</blockquote>"_qs);
    QVERIFY(!quote.contains(u"couldn't be loaded"_qs));
}

void tst_Compose::stripDocument_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("stripped");

    // Cut down to the content of the body, found despite the upper-case tag and its attribute,
    // with the script removed.
    QTest::newRow("whole document, upper-case body with attribute and a script")
        << u"<html><head><style>p{}</style></head><BODY style=\"margin:0\">Hi<script type=\"x\">alert(1)</script></BODY></html>"_qs
        << u"Hi"_qs;
    QTest::newRow("fragment unchanged") << u"<p>Hi</p>"_qs << u"<p>Hi</p>"_qs;
    // Without a body tag nothing is cut, but scripts are removed in either letter case.
    QTest::newRow("no body tag keeps the head, drops scripts")
        << u"<head><title>T</title></head><p>Hi</p><SCRIPT>a</SCRIPT><script>b</script>"_qs
        << u"<head><title>T</title></head><p>Hi</p>"_qs;
    // A body tag that is never closed leaves the text as it is.
    QTest::newRow("body tag never closed: nothing cut at the start") << u"Hi <body"_qs << u"Hi <body"_qs;
    // A greedy match would also swallow kept, so each script has to be matched up to its own
    // closing tag.
    QTest::newRow("shortest script match keeps what lies between")
        << u"<body><script>a</script>kept<script>b</script></body>"_qs << u"kept"_qs;
}

void tst_Compose::stripDocument()
{
    QFETCH(QString, html);
    QFETCH(QString, stripped);
    QCOMPARE(Drafter::stripDocument(html), stripped);
}

void tst_Compose::composeOpensWhenTheBodyIsAtHand_data()
{
    QTest::addColumn<ComposeRequest::Kind>("kind");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("bodyKept");

    QTest::newRow("reply, body in memory") << ComposeRequest::Kind::reply << u"work"_qs << u"memory"_qs << true;
    QTest::newRow("forward, body on disk only is loaded")
        << ComposeRequest::Kind::forward << u"work"_qs << u"disk"_qs << true;
    // The sample account has no engine and no body, yet the window opens without waiting and
    // nothing is kept.
    QTest::newRow("draft of a sample account opens at once")
        << ComposeRequest::Kind::draft << u"sample"_qs << u"nowhere"_qs << false;
    QTest::newRow("new message needs no body") << ComposeRequest::Kind::new_ << u"work"_qs << u"nowhere"_qs << false;
    // home has no engine, so the failed body is kept and the window opens with it instead of
    // waiting.
    QTest::newRow("failed body and no engine: opens with what there is")
        << ComposeRequest::Kind::replyAll << u"home"_qs << u"failed"_qs << true;
}

void tst_Compose::composeOpensWhenTheBodyIsAtHand()
{
    QFETCH(ComposeRequest::Kind, kind);
    QFETCH(QString, account);
    QFETCH(QString, where);
    QFETCH(bool, bodyKept);

    // Only "work" has an engine here.
    m_store->setEngineFactory([engine = m_engine](const QString &id, MailStore &) {
        return id == u"work" ? engine : nullptr;
    });
    const MessageSummary message = StoreFixtures::message(account, inbox, 9, 1'700'000'000);
    m_store->setMessages({{message.id, message}});
    MessageBody body;
    body.text = u"Hello"_qs;
    if (where == u"memory")
        m_store->setBody(message.id, body);
    if (where == u"disk") {
        // The body is written to disk only; the row expects bodies() to contain it afterwards, so
        // compose has to load it from there.
        m_store->persistence().saveBody(body, message.id);
        // Flushing makes sure the saved body is on disk before compose looks for it.
        m_store->persistence().flush();
    }
    if (where == u"failed") {
        body.loadError = true;
        m_store->setBody(message.id, body);
    }
    // Captured so the final check can show that opening at once leaves the toast as it was.
    const std::optional<Toast> toastBefore = m_store->toast();

    m_store->compose(kind, message.id, u"ada@sender.example"_qs, u"Re: Plans"_qs, u"<p>Hi</p>"_qs,
                     {QUrl::fromLocalFile(u"/tmp/a.pdf"_qs)}, u"shorter"_qs);

    QCOMPARE(m_windows->opened.size(), 1);
    const ComposeRequest &request = m_windows->opened.first().first;
    QCOMPARE(request.kind, kind);
    QCOMPARE(request.messageID, std::optional(message.id));
    QCOMPARE(request.to, u"ada@sender.example"_qs);
    QCOMPARE(request.subject, u"Re: Plans"_qs);
    QCOMPARE(request.body, u"<p>Hi</p>"_qs);
    QCOMPARE(request.attachments, QList{QUrl::fromLocalFile(u"/tmp/a.pdf"_qs)});
    QCOMPARE(request.aiPrompt, std::optional(u"shorter"_qs));
    QVERIFY(!m_windows->opened.first().second);
    QCOMPARE(m_store->bodies().contains(message.id), bodyKept);
    // No row fetches: the work rows have their body in memory or on disk, or need none, and the
    // other accounts get no engine.
    QVERIFY(m_engine->fetchCalls.isEmpty());
    QCOMPARE(m_store->toast(), toastBefore);
}

void tst_Compose::composeWaitsForTheDownload_data()
{
    QTest::addColumn<bool>("downloads");
    QTest::newRow("download works") << true;
    QTest::newRow("download fails: the window still opens") << false;
}

void tst_Compose::composeWaitsForTheDownload()
{
    QFETCH(bool, downloads);

    const MessageSummary message = StoreFixtures::message(u"work"_qs, inbox, 9, 1'700'000'000);
    m_store->setMessages({{message.id, message}});
    if (downloads) {
        MessageBody body;
        body.text = u"Downloaded"_qs;
        m_engine->body = body;
    }
    // holding keeps the fetch from finishing until release, so the state during the wait can be
    // checked.
    m_engine->holding = true;

    m_store->compose(ComposeRequest::Kind::reply, message.id);
    // A second request for the same message while the first download is pending; it must not start
    // a fetch of its own.
    m_store->compose(ComposeRequest::Kind::forward, message.id);

    QVERIFY(m_store->toast());
    QCOMPARE(m_store->toast()->message, u"Loading the message…"_qs);
    QCOMPARE(m_store->toast()->icon, std::optional(u"mail-receive-01"_qs));
    QVERIFY(!m_store->toast()->actionTitle);
    QCOMPARE(m_store->toast()->seconds, 2.0);
    QVERIFY(m_windows->opened.isEmpty());
    // Neither window opens while the fetch is held, and the engine reports that a fetch is
    // waiting.
    QVERIFY(m_engine->waiting());

    m_engine->release();
    // The second request waits behind the first download and finds its body once it is kept.
    QTRY_COMPARE(m_windows->opened.size(), 2);
    QCOMPARE(m_windows->opened[0].first.kind, ComposeRequest::Kind::reply);
    QCOMPARE(m_windows->opened[1].first.kind, ComposeRequest::Kind::forward);
    QCOMPARE(m_engine->fetchCalls.size(), 1);
    // When the download fails, the body kept has loadError set; value_or(false) reads an unset
    // flag as no error.
    QCOMPARE(m_store->body(message.id)->loadError.value_or(false), !downloads);
}

QTEST_GUILESS_MAIN(tst_Compose)
#include "tst_Compose.moc"
