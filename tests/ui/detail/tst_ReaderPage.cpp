/*
 * Tests ReaderPage::build, which turns a thread of MessageSummary values, the focused one and a
 * ReaderPageInput into a Page whose html, tokens, handlers and nonce are checked. The inputs come
 * from ReaderPageFixture helpers (message, input, htmlBody, textBody), and each test changes a
 * field or two before building. frameDocuments pulls each message's frame document out of the page
 * html, indexed in thread order, and handlerAttributes lists the inline handlers. Since the checks
 * search for exact fragments, these strings fix the markup ReaderPage emits. Smaller tests cover
 * scopedParts and partKey, toLine, key, IconSVG::svg and ReaderPageColors::hexString.
 */
#include "ReaderPage.h"
#include "ReaderPageFixture.h"
#include "ReaderPageStyle.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace ReaderPageFixture;

class tst_ReaderPage : public QObject
{
    Q_OBJECT

private slots:
    void tokensAndExpansion_data();
    void tokensAndExpansion();
    void collapsedPreviewIsCut();
    void picturesNotice_data();
    void picturesNotice();
    void trackersStrippedUnlessLoadAll_data();
    void trackersStrippedUnlessLoadAll();
    void unsubscribePill();
    void codeTiles();
    void frameKinds();
    void headInsertion_data();
    void headInsertion();
    void frameDocumentSurvivesEscaping();
    void partsAreTheMessagesOwn_data();
    void partsAreTheMessagesOwn();
    void hostileStringsStayText_data();
    void hostileStringsStayText();
    void policyAdmitsOnlyTheGeneratedHandlers();
    void framePicturePolicy();
    void attachments();
    void toLine_data();
    void toLine();
    void key();
    void iconLines_data();
    void iconLines();
    void hexString_data();
    void hexString();
};

void tst_ReaderPage::tokensAndExpansion_data()
{
    // One read flag per message, in thread order.
    QTest::addColumn<QList<bool>>("seen");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QStringList>("expected"); // per token: "e" expanded, "c" collapsed

    QTest::newRow("one message") << QList<bool>{true} << 0 << QStringList{u"e"_qs};
    // With all read and the first focused, the first and last are expanded and the middle
    // collapsed.
    QTest::newRow("three read, first focused") << QList<bool>{true, true, true} << 0
                                               << QStringList{u"e"_qs, u"c"_qs, u"e"_qs};
    // Focusing the last leaves the read first message collapsed, while the unread middle one is
    // expanded along with the focused one.
    QTest::newRow("unread middle") << QList<bool>{true, false, true} << 2 << QStringList{u"c"_qs, u"e"_qs, u"e"_qs};
}

void tst_ReaderPage::tokensAndExpansion()
{
    QFETCH(QList<bool>, seen);
    QFETCH(int, focused);
    QFETCH(QStringList, expected);
    QList<MessageSummary> thread;
    for (int i = 0; i < seen.size(); ++i)
        thread.append(message(i, seen[i]));
    // Every message's body comes from input(), unchanged here.
    const ReaderPage::Page page = ReaderPage::build(thread, thread[focused], input());

    // Tokens "m0", "m1", … map to message ids by their position in the thread.
    QCOMPARE(page.tokens.size(), thread.size());
    for (int i = 0; i < thread.size(); ++i) {
        const QString token = u"m"_qs + QString::number(i);
        QCOMPARE(page.tokens.value(token), thread[i].id);
        // The two section openings differ only in the class, so exactly one of them must match per
        // message.
        const bool collapsed = page.html.contains(u"<section class=\"msg collapsed\" data-id=\""_qs + token + u'"');
        const bool expanded = page.html.contains(u"<section class=\"msg\" data-id=\""_qs + token + u'"');
        QCOMPARE(expanded, expected[i] == u"e");
        QCOMPARE(collapsed, expected[i] == u"c");
    }
    // A count badge appears only for threads of two or more.
    QCOMPARE(page.html.contains(u"class=\"count\""_qs), thread.size() >= 2);
}

void tst_ReaderPage::collapsedPreviewIsCut()
{
    QList<MessageSummary> thread{message(0), message(1)};
    // A 141-character preview on the collapsed first message; the expected text keeps the first
    // 140, 139 a's and one b.
    thread[0].preview = QString(139, u'a') + u"bc"_qs;
    const QString html = ReaderPage::build(thread, thread[1], input()).html;
    QVERIFY(html.contains(u"<div class=\"to\">"_qs + QString(139, u'a') + u"b</div>"_qs));
}

void tst_ReaderPage::picturesNotice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("trackers");
    QTest::addColumn<int>("remote");
    QTest::addColumn<bool>("allowedByUser");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clickable");

    // Modes are stored as int columns and cast back to PictureMode in the test.
    const int ask = int(PictureMode::askFirst);
    // Trackers and hidden pictures are joined by a dot, and only then is the notice clickable to
    // load them.
    QTest::newRow("ask, 2 trackers, 5 pictures") << ask << 2 << 5 << false
                                                  << u"2 trackers blocked · Pictures hidden — Load"_qs << true;
    QTest::newRow("ask, no trackers, pictures") << ask << 0 << 3 << false << u"Pictures hidden — Load"_qs << true;
    // One tracker among one remote picture gives the singular, no picture part and no click.
    QTest::newRow("ask, 1 tracker, 1 picture") << ask << 1 << 1 << false << u"1 tracker blocked"_qs << false;
    // Once the user allowed pictures and no trackers were found, the notice says the pictures are
    // shown.
    QTest::newRow("ask, allowed, no trackers") << ask << 0 << 2 << true << u"Pictures shown"_qs << false;
    QTest::newRow("ask, nothing") << ask << 0 << 0 << false << u"No trackers"_qs << false;
    // In block-trackers mode only the tracker count shows, never a load offer.
    QTest::newRow("block trackers, 3") << int(PictureMode::blockTrackers) << 3 << 4 << false << u"3 trackers blocked"_qs
                                       << false;
    QTest::newRow("load all, pictures") << int(PictureMode::loadAll) << 0 << 4 << false << u"No trackers"_qs << false;
}

void tst_ReaderPage::picturesNotice()
{
    QFETCH(int, mode);
    QFETCH(int, trackers);
    QFETCH(int, remote);
    QFETCH(bool, allowedByUser);
    QFETCH(QString, text);
    QFETCH(bool, clickable);
    ReaderPageInput in = input();
    in.settings.pictureMode = PictureMode(mode);
    const MessageSummary m = message(0);
    MessageBody body = htmlBody(u"<p>x</p>"_qs);
    body.trackerCount = trackers;
    body.remoteImageCount = remote;
    in.bodies.insert(m.id, body);
    if (allowedByUser)
        in.allowImages.insert(m.id);
    const QString html = ReaderPage::build({m}, m, in).html;
    // The text sits in an inner span closing just before its outer span, so a longer text would
    // not match.
    QVERIFY2(html.contains(u"<span>"_qs + text + u"</span></span>"_qs), qPrintable(text));
    // The clickable notice posts 'images' with the message's token m0.
    QCOMPARE(html.contains(u"class=\"trk click\" title=\"Load pictures\" onclick=\"FC.post('images','m0')\""_qs), clickable);
}

void tst_ReaderPage::trackersStrippedUnlessLoadAll_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("kept");
    QTest::newRow("block trackers") << int(PictureMode::blockTrackers) << false;
    QTest::newRow("ask first") << int(PictureMode::askFirst) << false;
    QTest::newRow("load all") << int(PictureMode::loadAll) << true;
}

void tst_ReaderPage::trackersStrippedUnlessLoadAll()
{
    QFETCH(int, mode);
    QFETCH(bool, kept);
    ReaderPageInput in = input();
    in.settings.pictureMode = PictureMode(mode);
    const MessageSummary m = message(0);
    // A one-by-one remote picture, counted as a tracker except when all pictures load.
    in.bodies.insert(m.id, htmlBody(u"<p>Hi</p><img src=\"https://example.com/open.gif\" width=\"1\" height=\"1\">"_qs));
    const QStringList frames = frameDocuments(ReaderPage::build({m}, m, in).html);
    // One message gives exactly one frame document.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].contains(u"open.gif"_qs), kept);
}

void tst_ReaderPage::unsubscribePill()
{
    MessageSummary m = message(0);
    QString html = ReaderPage::build({m}, m, input()).html;
    // Without a List-Unsubscribe value no unsubscribe pill appears, though the tracker notice and
    // its group still do.
    QVERIFY(!html.contains(u"title=\"Unsubscribe\""_qs));
    QVERIFY(html.contains(u"class=\"trk\""_qs));
    QVERIFY(html.contains(u"class=\"trgroup\""_qs));
    // An angle-bracketed address is enough to add the pill, which posts 'unsub' with the message's
    // token.
    m.listUnsubscribe = u"<https://example.com/u>"_qs;
    html = ReaderPage::build({m}, m, input()).html;
    QVERIFY(html.contains(u"title=\"Unsubscribe\" onclick=\"FC.post('unsub','m0')\""_qs));
}

void tst_ReaderPage::codeTiles()
{
    MessageSummary m = message(0);
    m.code = u"123-456"_qs;
    const QString html = ReaderPage::build({m}, m, input()).html;
    // "123-456" gives six digit tiles and one separator for the dash.
    QCOMPARE(html.count(u"class=\"otp-d\""_qs), 6);
    QCOMPARE(html.count(u"class=\"otp-sep\""_qs), 1);
    // The --i index counts digits only, so the tile for 4 after the separator has index 3.
    QVERIFY(html.contains(u"--i:2\">3</span><span class=\"otp-sep\"></span><span class=\"otp-d\" style=\"--i:3\">4"_qs));
    QVERIFY(html.contains(u"--i:5\">6<"_qs));
    QVERIFY(html.contains(u"id=\"otp-m0\""_qs));
    // The fixture's message(1), with no code set, gets no code block.
    QVERIFY(!ReaderPage::build({message(1)}, message(1), input()).html.contains(u"class=\"otp\""_qs));
}

void tst_ReaderPage::frameKinds()
{
    ReaderPageInput in = input();
    const MessageSummary plain = message(0, false), rich = message(1, false);
    in.bodies.insert(plain.id, textBody(u"Hello\n> quoted"_qs));
    in.bodies.insert(rich.id, htmlBody(u"<p>Hello</p>"_qs));
    // Dark page colours, yet the HTML frame's body stays white while the plain frame gets no white
    // background.
    in.colors = ReaderPageColors::dark();
    const QString html = ReaderPage::build({plain, rich}, rich, in).html;
    QVERIFY(html.contains(u"<iframe class=\"mail plain\" data-id=\"m0\""_qs));
    QVERIFY(html.contains(u"<iframe class=\"mail html\" data-id=\"m1\""_qs));
    // Frames may share origin and open popups, but never run scripts.
    QVERIFY(html.contains(u"sandbox=\"allow-same-origin allow-popups\""_qs));
    QVERIFY(!html.contains(u"allow-scripts"_qs));
    const QStringList frames = frameDocuments(html);
    QVERIFY(frames[0].contains(u"<body class=\"fc-plaindoc\"><div class=\"fc-plain\">"_qs));
    QVERIFY(!frames[0].contains(u"background:#FFFFFF"_qs));
    QVERIFY(frames[1].contains(u"body{padding:18px 24px 20px;background:#FFFFFF}"_qs));
    // Plain text and the page's own text are set in the interface's typeface, as the list is; HTML
    // mail keeps the fonts it names.
    QVERIFY(frames[0].contains(u"body.fc-plaindoc{font-family:Inter,sans-serif;"_qs));
    // The page style for the same colours.
    const QString pageStyle = ReaderPageStyle::css(in.colors);
    QVERIFY(pageStyle.contains(u"body{font:13px/16px Inter,sans-serif;"_qs));
    QVERIFY2(!pageStyle.contains(u"-apple-system"_qs), "a platform's own family stands in no rule");
}

void tst_ReaderPage::headInsertion_data()
{
    QTest::addColumn<QString>("mail");
    // Each mail must end up with exactly one head, whether it has its own, only a header element,
    // or "<head>" inside an attribute value.
    QTest::newRow("own head") << u"<html><head><title>T</title></head><body>x</body></html>"_qs;
    QTest::newRow("header element only") << u"<header>x</header>"_qs;
    QTest::newRow("head text in a value") << u"<p title=\"<head>\">x</p>"_qs;
}

void tst_ReaderPage::headInsertion()
{
    QFETCH(QString, mail);
    ReaderPageInput in = input();
    const MessageSummary m = message(0);
    in.bodies.insert(m.id, htmlBody(mail));
    const QString frame = frameDocuments(ReaderPage::build({m}, m, in).html).value(0);
    QCOMPARE(frame.count(u"<head>"_qs), 1);
    // The base target is the first thing in the head, so links open outside the frame.
    QVERIFY(frame.startsWith(u"<html><head><base target=\"_blank\">"_qs));
}

void tst_ReaderPage::frameDocumentSurvivesEscaping()
{
    ReaderPageInput in = input();
    const MessageSummary m = message(0);
    // Quotes and references in the mail must come back out of the frame's escaping as the
    // canonical document shows them.
    in.bodies.insert(m.id, htmlBody(u"<p title='say \"hi\"'>Tom &amp; Jerry &quot;q&quot;</p>"_qs));
    const QString frame = frameDocuments(ReaderPage::build({m}, m, in).html).value(0);
    QVERIFY2(frame.contains(u"<p title=\"say &quot;hi&quot;\">Tom &amp; Jerry &quot;q&quot;</p>"_qs), qPrintable(frame));
}

void tst_ReaderPage::partsAreTheMessagesOwn_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("scoped");
    // scopedParts puts the message's token before each cid: content id, in quoted and bare
    // attributes, CSS url(), srcset and SVG image.
    QTest::newRow("quoted attribute") << u"<img src=\"cid:logo@x\">"_qs << u"<img src=\"cid:m1/logo@x\">"_qs;
    // The scheme's and the id's capitals are kept.
    QTest::newRow("bare attribute, capitals") << u"<img src=CID:Logo>"_qs << u"<img src=CID:m1/Logo>"_qs;
    QTest::newRow("CSS url()") << u"<div style=\"background:url('cid:a')\">"_qs
                               << u"<div style=\"background:url('cid:m1/a')\">"_qs;
    QTest::newRow("srcset") << u"<img srcset=\"cid:a 1x, cid:b 2x\">"_qs << u"<img srcset=\"cid:m1/a 1x, cid:m1/b 2x\">"_qs;
    QTest::newRow("SVG image") << u"<svg><image href=\"cid:logo@x\"></image></svg>"_qs
                               << u"<svg><image href=\"cid:m1/logo@x\"></image></svg>"_qs;
    // cid: in text is not an address and stays as it was.
    QTest::newRow("text stays text") << u"<p>see cid:logo@x</p>"_qs << u"<p>see cid:logo@x</p>"_qs;
}

// Two messages of a thread may name different pictures by one content id: each frame's addresses name
// its own message, so the reader serves each message its own part, and never another's file.
void tst_ReaderPage::partsAreTheMessagesOwn()
{
    QFETCH(QString, content);
    QFETCH(QString, scoped);
    QCOMPARE(ReaderPage::scopedParts(content, u"m1"_qs), scoped);
    // A part key joins the token and the content id with a slash, the same form scopedParts
    // writes.
    QCOMPARE(ReaderPage::partKey(u"m1"_qs, u"logo@x"_qs), u"m1/logo@x"_qs);
}

void tst_ReaderPage::hostileStringsStayText_data()
{
    QTest::addColumn<QString>("text");
    // Each row sets one string into every text field of a message, to check it stays text wherever
    // it is shown.
    QTest::newRow("markup") << u"<img src=x onerror=alert(1)>"_qs;
    QTest::newRow("quote breaking the attribute") << u"\" onmouseover=\"alert(1)"_qs;
    QTest::newRow("apostrophe and backslash") << u"O'Brien \\' );alert(1);//"_qs;
    // U+2028 ends a line in older script parsers, and "</script>" would end a script element.
    QTest::newRow("line terminators") << u"a\u2028b\nc\r</script>"_qs;
    QTest::newRow("entity in a handler argument") << u"&#39;);alert(1);//"_qs;
    // Characters that parsers replace or treat specially.
    QTest::newRow("characters parsers replace") << u"\u0080" "5\uFFFD>\uFDD0\U0001F600"_qs;
}

void tst_ReaderPage::hostileStringsStayText()
{
    QFETCH(QString, text);
    ReaderPageInput in = input();
    MessageSummary m = message(0);
    // Sender name, subject, recipient, code, body, attachment name and target language all carry
    // the same text.
    m.from = {text, text + u"@example.com"_qs};
    m.subject = text;
    m.to = {{text, u"x@example.com"_qs}};
    m.code = text;
    MessageBody body = textBody(text);
    Attachment attachment;
    attachment.filename = text;
    body.attachments = {attachment};
    in.bodies.insert(m.id, body);
    in.targetLanguageName = text;
    const ReaderPage::Page page = ReaderPage::build({m}, m, in);

    // The name reaches the address handler as the script string it was, whatever it holds.
    QVERIFY(page.handlers.contains(u"FC.addr(event,'"_qs + ReaderPage::scriptString(m.from.email) + u"','"_qs
                                   + ReaderPage::scriptString(text) + u"')"_qs));
    // Every inline handler in the page must be one of the generated handlers; the source is
    // everything after the first '='.
    for (const QString &handler : handlerAttributes(page.html)) {
        const QString source = handler.section(u'=', 1);
        QVERIFY2(page.handlers.contains(source), qPrintable(handler));
    }
    // The markup row's text must never have become a real img element.
    QVERIFY(!page.html.contains(u"<img "_qs));
    // onerror may appear only as the row's own escaped text.
    QVERIFY(!page.html.contains(u"onerror"_qs) || text.contains(u"onerror"));
    // The count stays two whatever the text holds, so a "</script>" in it was escaped.
    QCOMPARE(page.html.count(u"</script>"_qs), 2);
}

void tst_ReaderPage::policyAdmitsOnlyTheGeneratedHandlers()
{
    const MessageSummary m = message(0);
    const ReaderPage::Page first = ReaderPage::build({m}, m, input());
    const ReaderPage::Page second = ReaderPage::build({m}, m, input());
    // The nonce is at least 16 characters long and fresh for each build.
    QVERIFY(first.nonce.size() >= 16);
    QVERIFY(first.nonce != second.nonce);
    // The nonce appears on exactly two elements.
    QCOMPARE(first.html.count(u"nonce=\""_qs + first.nonce + u'"'), 2);
    const QRegularExpression policy(u"http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\""_qs);
    const QString csp = policy.match(first.html).captured(1);
    // Scripts are admitted by the nonce, and inline handlers only through their hashes, one sha256
    // per generated handler.
    QVERIFY(csp.contains(u"script-src 'nonce-"_qs + first.nonce + u"' 'unsafe-hashes'"_qs));
    QCOMPARE(csp.count(u"'sha256-"_qs), first.handlers.size());
    for (const QString &handler : first.handlers) {
        // Each hash is the base64 of the SHA-256 of the handler's UTF-8 text, the form a Content
        // Security Policy hash source uses.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(handler.toUtf8(), QCryptographicHash::Sha256).toBase64());
        QVERIFY2(csp.contains(hash), qPrintable(handler));
    }
    // unsafe-inline must not appear in the script rule beside the nonce or as its first source.
    QVERIFY(!csp.contains(u"unsafe-inline' 'nonce"_qs) && !csp.contains(u"script-src 'unsafe-inline'"_qs));
}

void tst_ReaderPage::framePicturePolicy()
{
    ReaderPageInput in = input();
    in.settings.pictureMode = PictureMode::askFirst;
    const MessageSummary allowed = message(0, false), held = message(1, false);
    in.bodies.insert(allowed.id, htmlBody(u"<img src=\"https://example.com/a.png\">"_qs));
    in.bodies.insert(held.id, htmlBody(u"<img src=\"https://example.com/b.png\">"_qs));
    in.allowImages.insert(allowed.id);
    const QStringList frames = frameDocuments(ReaderPage::build({allowed, held}, held, in).html);
    // The message whose pictures were allowed gets no policy in its frame.
    QVERIFY(!frames[0].contains(u"Content-Security-Policy"_qs));
    // The held message's frame admits images only from data:, cid: and wrmail:, so its remote
    // picture is not fetched.
    QVERIFY(frames[1].contains(u"<head><meta http-equiv=\"Content-Security-Policy\" content=\"img-src data: cid: wrmail:;"_qs));
}

void tst_ReaderPage::attachments()
{
    ReaderPageInput in = input();
    const MessageSummary m = message(0);
    MessageBody body = htmlBody(u"<p>x</p>"_qs);
    Attachment picture;
    picture.filename = u"logo.png"_qs;
    picture.isInline = true;
    picture.contentID = u"logo@x"_qs;
    Attachment pdf;
    pdf.filename = u"report.pdf"_qs;
    pdf.size = 1500;
    body.attachments = {picture, pdf};
    in.bodies.insert(m.id, body);
    const QString html = ReaderPage::build({m}, m, in).html;
    // Only the PDF is listed; the inline picture with a content id is not shown as an attachment.
    QCOMPARE(html.count(u"class=\"att\""_qs), 1);
    // The handler index is 0 although the PDF is second in the body's list.
    QVERIFY(html.contains(u"onclick=\"FC.post('att','m0',{i:0})\""_qs));
    QVERIFY(html.contains(u"<span class=\"an\">report.pdf</span>"_qs));
    QVERIFY(!html.contains(u"logo.png"_qs));
}

void tst_ReaderPage::toLine_data()
{
    QTest::addColumn<int>("recipients");
    QTest::addColumn<bool>("secondAccount");
    QTest::addColumn<QString>("expected");

    // With no other recipients only Me is named.
    QTest::newRow("only me") << 0 << false << u"To: Me"_qs;
    // Six cc addresses give Me and three names, then "and 3 more"; the nameless address is shown
    // by its local part, b2.
    QTest::newRow("seven") << 6 << false << u"To: Me, Ann, b2, Cy and 3 more"_qs;
    // With a second account the line also names the account the message reached.
    QTest::newRow("two accounts name the account") << 0 << true << u"To: Me · Me (Any IMAP)"_qs;
}

void tst_ReaderPage::toLine()
{
    QFETCH(int, recipients);
    QFETCH(bool, secondAccount);
    QFETCH(QString, expected);
    ReaderPageInput in = input();
    if (secondAccount) {
        Account other;
        other.id = u"other"_qs;
        other.email = u"other@example.net"_qs;
        in.accounts.append(other);
    }
    MessageSummary m = message(0);
    const QList<MailAddress> more{{u"Ann"_qs, u"a@x.org"_qs}, {QString(), u"b2@x.org"_qs}, {u"Cy"_qs, u"c@x.org"_qs},
                                  {u"Di"_qs, u"d@x.org"_qs}, {u"Ed"_qs, u"e@x.org"_qs}, {u"Fay"_qs, u"f@x.org"_qs}};
    // Takes the first recipients entries of the list as cc.
    m.cc = more.first(recipients);
    QCOMPARE(ReaderPage::toLine(m, in), expected);
}

void tst_ReaderPage::key()
{
    ReaderPageInput in = input();
    MessageSummary m = message(0, false);
    // A change of the read flag leaves the key as it was.
    const QString before = ReaderPage::key({m}, in);
    m.seen = true;
    QCOMPARE(ReaderPage::key({m}, in), before);
    m.flagged = true;
    // The flag and the page colours each change the key.
    const QString flagged = ReaderPage::key({m}, in);
    QVERIFY(flagged != before);
    in.colors.card = QColor(250, 250, 250);
    QVERIFY(ReaderPage::key({m}, in) != flagged);
}

void tst_ReaderPage::iconLines_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("inner");

    // In these rows the first field is the shape, the second turns on fill, the third stroke, the
    // fourth gives the stroke width, and the last holds the geometry.
    QTest::newRow("stroked path") << u"p|0|1|1.5|1|M1 2L3 4"_qs
                                  << u"<path d=\"M1 2L3 4\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.5\" "
                                     "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"_qs;
    QTest::newRow("filled circle") << u"c|1|0|0|1|12 12 3"_qs << u"<circle cx=\"12\" cy=\"12\" r=\"3\" fill=\"currentColor\"/>"_qs;
    // A rectangle without a given radius gets rx="0".
    QTest::newRow("rect without radius") << u"r|1|0|0|1|1 2 3 4"_qs
                                         << u"<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" rx=\"0\" fill=\"currentColor\"/>"_qs;
    // A line with too few fields, a shape with too few numbers and an unknown kind are each
    // skipped, leaving an empty svg.
    QTest::newRow("skipped: short line, few numbers, unknown kind")
        << u"p|0|1|1\ne|1|0|0|1|1 2 3\nx|1|0|0|1|1"_qs << QString();
    // A name the source does not know also gives an empty svg.
    QTest::newRow("unknown icon") << QString() << QString();
}

void tst_ReaderPage::iconLines()
{
    QFETCH(QString, data);
    QFETCH(QString, inner);
    // The source gives the row's data only for the name "known".
    const IconSVG::Source source = [&](QStringView name) { return name == u"known" ? data : QString(); };
    // A size of 15.7 is written as 15 for width and height.
    QCOMPARE(IconSVG::svg(source, u"known", 15.7, u"ic"),
             u"<svg class=\"ic\" width=\"15\" height=\"15\" viewBox=\"0 0 24 24\" fill=\"none\" aria-hidden=\"true\">"_qs
                 + inner + u"</svg>"_qs);
}

void tst_ReaderPage::hexString_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("css");
    QTest::newRow("opaque") << QColor(63, 134, 247) << u"#3F86F7"_qs;
    // 0.5 × 255 = 127.5 is written as 127, and a colour with alpha below one is written as rgba
    // with three decimals.
    QTest::newRow("half") << QColor::fromRgbF(1, 0.5, 0, 0.5) << u"rgba(255,127,0,0.500)"_qs;
    // An invalid colour is written as black.
    QTest::newRow("invalid") << QColor() << u"#000000"_qs;
}

void tst_ReaderPage::hexString()
{
    QFETCH(QColor, colour);
    QFETCH(QString, css);
    QCOMPARE(ReaderPageColors::hexString(colour), css);
}

// Runs the slots without a GUI application; the moc include serves the Q_OBJECT class declared in
// this file.
QTEST_GUILESS_MAIN(tst_ReaderPage)
#include "tst_ReaderPage.moc"
