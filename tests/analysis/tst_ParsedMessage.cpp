/*
 * Feeds hand-built MIME messages to ParsedMessage::from and checks what comes back. The helpers in
 * the anonymous namespace assemble the raw bytes from header and body pieces. Each test parses one
 * message and compares the text and HTML bodies, the inline parts keyed by Content-ID, the
 * attachment records with their decoded bytes, and the root header fields. The data-driven slots
 * pair a *_data table with a fetching slot that parses once per row. The expectations cover which
 * parts become body, inline picture or attachment, how transfer encodings and charsets decode, how
 * odd line ends and boundaries are read, and limits on nesting and buffer size.
 */
#include "ParsedMessage.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// A message from lines joined with CR LF.
QByteArray crlf(const QList<QByteArray> &lines)
{
    // Every line, the last included, gets its own terminator, so a non-empty result always ends in
    // CR LF and an empty list gives an empty array. An empty entry becomes a bare CR LF, which
    // headersOfTheRootOnly uses to end its header block.
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// One MIME entity: the CR LF that ends the last header, then an empty line, then the body. headers
// must not end in CR LF itself, or the body would start with an extra line break.
QByteArray part(const QByteArray &headers, const QByteArray &body)
{
    return headers + "\r\n\r\n" + body;
}

// The boundary is quoted in the Content-Type parameter, and each part follows a delimiter line.
// The CR LF after a part comes before the next delimiter or the closing "--boundary--". The result
// has only a Content-Type header, so it can itself be passed as a part to another multipart call,
// as the nested rows do. Example: type "mixed", boundary "m" and one part P give the header, a
// blank line, "--m", P, then "--m--".
QByteArray multipart(const QByteArray &type, const QByteArray &boundary, const QList<QByteArray> &parts)
{
    QByteArray out = "Content-Type: multipart/" + type + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray &p : parts)
        out += "--" + boundary + "\r\n" + p + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

// Keeps the attachments' order, so a test checks both the names and their sequence against a plain
// list.
QStringList attachmentNames(const ParsedMessage &message)
{
    QStringList names;
    for (const auto &[attachment, bytes] : message.attachments)
        names.append(attachment.filename);
    return names;
}

using OptionalText = std::optional<QString>;

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without that
// suffix, which Qt Test then runs once per row.
class tst_ParsedMessage : public QObject
{
    Q_OBJECT

private slots:
    void bodies_data();
    void bodies();
    void mixedWithInlinePictureAndPdf();
    void unshownInlinePictures_data();
    void unshownInlinePictures();
    void pictureWithAttachmentDisposition();
    void forwardedMessage();
    void attachmentRecord();
    void attachmentBytes_data();
    void attachmentBytes();
    void unencodedAttachmentDoesNotHoldTheMessage();
    void emptyInput();
    void headersOfTheRootOnly();
    void deepMessageChainKeepsTheRestAsAttachment();
};

// An empty OptionalText means no body of that kind is expected. This is not the same as an empty
// string, because QCOMPARE on std::optional tells the two apart.
void tst_ParsedMessage::bodies_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<OptionalText>("text");
    QTest::addColumn<OptionalText>("html");
    QTest::addColumn<QStringList>("attachments");

    // With no Content-Type, the part after the blank line is taken as plain text, and no HTML is
    // produced.
    QTest::newRow("no MIME headers") << QByteArray("Subject: x\r\n\r\nhi") << OptionalText(u"hi"_qs) << OptionalText()
                                     << QStringList();
    // The flowed plain part's soft break, a trailing space before CR LF, joins the two lines into
    // one, and the expected text ends in LF. Both bodies come from the same alternative.
    QTest::newRow("alternative gives both, flowed plain unwrapped")
        << multipart("alternative", "a",
                     {part("Content-Type: text/plain; format=flowed", "This line is wrapped \r\nby the sender."),
                      part("Content-Type: text/html", "<p>x</p>")})
        << OptionalText(u"This line is wrapped by the sender.\n"_qs) << OptionalText(u"<p>x</p>"_qs) << QStringList();
    // The parameter name and value are given here in mixed case (Flowed, YES) and still take
    // effect. With delsp the space before the soft break is removed too, so "wrap " and "ped"
    // become "wrapped".
    QTest::newRow("flowed with delsp")
        << part("Content-Type: text/plain; format=Flowed; delsp=YES", "wrap \r\nped")
        << OptionalText(u"wrapped\n"_qs) << OptionalText() << QStringList();
    // The line ends are normalised only in the text body. The HTML keeps its CR LF unchanged.
    QTest::newRow("CR LF becomes LF in plain text, not in HTML")
        << multipart("mixed", "m", {part("Content-Type: text/plain", "a\r\nb"), part("Content-Type: text/html", "<p>\r\n</p>")})
        << OptionalText(u"a\nb"_qs) << OptionalText(u"<p>\r\n</p>"_qs) << QStringList();
    QTest::newRow("two plain parts joined by two LFs")
        << multipart("mixed", "m", {part("Content-Type: text/plain", "a"), part("Content-Type: text/plain", "b")})
        << OptionalText(u"a\n\nb"_qs) << OptionalText() << QStringList();
    // Unlike the plain parts in the previous row, HTML parts are joined with no separator at all.
    QTest::newRow("two HTML parts joined directly")
        << multipart("mixed", "m", {part("Content-Type: text/html", "a"), part("Content-Type: text/html", "b")})
        << OptionalText() << OptionalText(u"ab"_qs) << QStringList();
    // Once an HTML part has been seen, a later plain part adds nothing: the text stays "y" and the
    // trailing "z" is not appended.
    QTest::newRow("plain after HTML is dropped")
        << multipart("mixed", "m",
                     {part("Content-Type: text/plain", "y"), part("Content-Type: text/html", "x"),
                      part("Content-Type: text/plain", "z")})
        << OptionalText(u"y"_qs) << OptionalText(u"x"_qs) << QStringList();
    // A nested alternative after an HTML part still supplies its plain text. Its HTML neither
    // replaces nor extends the earlier "first".
    QTest::newRow("alternative after HTML leaves HTML alone")
        << multipart("mixed", "m",
                     {part("Content-Type: text/html", "first"),
                      multipart("alternative", "a",
                                {part("Content-Type: text/plain", "alt plain"), part("Content-Type: text/html", "alt html")})})
        << OptionalText(u"alt plain"_qs) << OptionalText(u"first"_qs) << QStringList();
    // Within one alternative, a later HTML part replaces the earlier one instead of being joined
    // to it.
    QTest::newRow("last HTML of an alternative counts")
        << multipart("alternative", "a", {part("Content-Type: text/html", "one"), part("Content-Type: text/html", "two")})
        << OptionalText() << OptionalText(u"two"_qs) << QStringList();
    // The related part nested in the alternative supplies the HTML. The GIF it references by cid
    // is not listed as an attachment.
    QTest::newRow("related inside alternative is visited")
        << multipart("alternative", "a",
                     {part("Content-Type: text/plain", "p"),
                      multipart("related", "r", {part("Content-Type: text/html", "<img src=\"cid:c1\">"),
                                                 part("Content-Type: image/gif\r\nContent-ID: <c1>", "GIF")})})
        << OptionalText(u"p"_qs) << OptionalText(u"<img src=\"cid:c1\">"_qs) << QStringList();
    // In a mixed message, a text/calendar part is taken as text and joined like any other plain
    // part, with a blank line before it.
    QTest::newRow("calendar in mixed is text")
        << multipart("mixed", "m", {part("Content-Type: text/plain", "a"), part("Content-Type: text/calendar", "BEGIN")})
        << OptionalText(u"a\n\nBEGIN"_qs) << OptionalText() << QStringList();
    // In an alternative, only the plain and HTML parts are picked, so the calendar part
    // contributes nothing.
    QTest::newRow("calendar in alternative is ignored")
        << multipart("alternative", "a", {part("Content-Type: text/plain", "a"), part("Content-Type: text/calendar", "BEGIN")})
        << OptionalText(u"a"_qs) << OptionalText() << QStringList();
    // The PDF inside the alternative neither becomes a body nor is listed as an attachment.
    QTest::newRow("attachment in alternative is ignored")
        << multipart("alternative", "a",
                     {part("Content-Type: text/plain", "a"), part("Content-Type: application/pdf; name=x.pdf", "%PDF")})
        << OptionalText(u"a"_qs) << OptionalText() << QStringList();
    // A Content-Disposition of attachment takes the text/plain part out of the body, and its
    // filename parameter names the file.
    QTest::newRow("text attachment is not body")
        << multipart("mixed", "m",
                     {part("Content-Type: text/plain", "body"),
                      part("Content-Type: text/plain\r\nContent-Disposition: attachment; filename=notes.txt", "notes")})
        << OptionalText(u"body"_qs) << OptionalText() << QStringList{u"notes.txt"_qs};
    // With no boundary parameter the parts cannot be split, so neither the raw content nor any
    // attachment is kept.
    QTest::newRow("multipart without boundary keeps nothing")
        << QByteArray("Content-Type: multipart/mixed\r\n\r\n--x\r\n\r\nlost\r\n--x--\r\n") << OptionalText() << OptionalText()
        << QStringList();
    // The input uses bare LF line ends, and "Hello Ann," is not a header field. So the whole
    // input, blank line included, is expected as the text body.
    QTest::newRow("text without fields keeps its first paragraph")
        << QByteArray("Hello Ann,\nthe report is attached.\n\nRegards") << OptionalText(u"Hello Ann,\nthe report is attached.\n\nRegards"_qs)
        << OptionalText() << QStringList();
    // LF-only input whose first part is empty, because one delimiter follows the other directly.
    // The second part has no headers, and its "one" is the whole text, with no leading separator.
    QTest::newRow("empty first part does not take the text body")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\n\none\n--b--\n") << OptionalText(u"one"_qs)
        << OptionalText() << QStringList();
    // Each digest part has no headers and carries a message of its own. The bodies of those
    // messages are joined into the text with a blank line between them, and their Subject lines do
    // not appear.
    QTest::newRow("digest messages show their bodies")
        << QByteArray("Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n"
                      "--d\n\nSubject: two\n\nsecond\n--d--\n")
        << OptionalText(u"first\n\nsecond"_qs) << OptionalText() << QStringList();
    // A Content-Type of just "text", with no slash or subtype, is still read as plain text.
    QTest::newRow("type without subtype is the text body")
        << part("Content-Type: text; charset=us-ascii", "hi") << OptionalText(u"hi"_qs) << OptionalText() << QStringList();
    // An empty quoted boundary makes each delimiter a bare "--" and the close "----". The first
    // part has no headers and counts as plain text, while the second is HTML.
    QTest::newRow("empty boundary")
        << QByteArray("Content-Type: multipart/alternative; boundary=\"\"\r\n\r\n--\r\n\r\nplain\r\n--\r\n"
                      "Content-Type: text/html\r\n\r\n<p>x</p>\r\n----\r\n")
        << OptionalText(u"plain"_qs) << OptionalText(u"<p>x</p>"_qs) << QStringList();
    // With lone CR line ends, the header block and the body are still found. The body's final CR
    // is kept in the text, unlike the CR LF in the row that turns CR LF into LF.
    QTest::newRow("lone CR line ends") << QByteArray("Subject: s\rContent-Type: text/plain\r\rhi\r")
                                       << OptionalText(u"hi\r"_qs) << OptionalText() << QStringList();
    // CR CR LF is read as one line end, so the headers end at the blank line and the HTML body
    // carries no stray CR.
    QTest::newRow("CR CR LF line ends") << QByteArray("Subject: s\r\r\nContent-Type: text/html\r\r\n\r\r\n<p>hi</p>")
                                        << OptionalText() << OptionalText(u"<p>hi</p>"_qs) << QStringList();
    // filename= with no value gives the same name "Attachment" as a part with no name at all.
    QTest::newRow("empty file name falls back to the default")
        << multipart("mixed", "m", {part("Content-Type: application/zip\r\nContent-Disposition: attachment; filename=", "PK")})
        << OptionalText() << OptionalText() << QStringList{u"Attachment"_qs};
    // The =E9 escape is decoded to one byte and then read in the declared Latin-1 charset, which
    // gives é in the HTML body.
    QTest::newRow("quoted-printable HTML in Latin-1")
        << part("Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable", "caf=E9")
        << OptionalText() << OptionalText(u"café"_qs) << QStringList();
}

// Parses the row's message once and checks the three expectations on that one result.
void tst_ParsedMessage::bodies()
{
    QFETCH(QByteArray, message);
    QFETCH(OptionalText, text);
    QFETCH(OptionalText, html);
    QFETCH(QStringList, attachments);
    const ParsedMessage parsed = ParsedMessage::from(message);
    QCOMPARE(parsed.text, text);
    QCOMPARE(parsed.html, html);
    QCOMPARE(attachmentNames(parsed), attachments);
}

// The HTML references the picture, so it is shown in place and not listed as a file.
void tst_ParsedMessage::mixedWithInlinePictureAndPdf()
{
    // The expected bytes are decoded from the same Base64 text the picture part carries, so the
    // comparison needs no literal bytes.
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgo=");
    // The outer mixed part holds an alternative with plain and HTML parts, an inline PNG whose
    // Content-ID the HTML references, and a PDF. The PDF's name is given in the filename* form
    // with percent-encoded UTF-8.
    const QByteArray message = multipart(
        "mixed", "outer",
        {multipart("alternative", "inner",
                   {part("Content-Type: text/plain", "plain"),
                    part("Content-Type: text/html", "<p>x</p><img src=\"cid:logo.1\">")}),
         part("Content-Type: image/png\r\nContent-ID: <logo.1>\r\nContent-Disposition: inline\r\n"
              "Content-Transfer-Encoding: base64",
              "iVBORw0KGgo="),
         part("Content-Type: application/pdf\r\nContent-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf\r\n"
              "Content-Transfer-Encoding: base64",
              "JVBERi0=")});
    const ParsedMessage parsed = ParsedMessage::from(message);
    QCOMPARE(parsed.text, u"plain"_qs);
    // The cid reference must still be in the HTML. The body is not rewritten to point elsewhere.
    QVERIFY(parsed.html && parsed.html->contains(u"cid:logo.1"));
    QCOMPARE(parsed.inlineParts.size(), 1);
    // The key is the Content-ID without its angle brackets. The value holds the MIME type and the
    // decoded bytes.
    QCOMPARE(parsed.inlineParts.value(u"logo.1"_qs), (ParsedMessage::InlinePart{u"image/png"_qs, png}));
    QCOMPARE(parsed.attachments.size(), 1);
    const auto &[pdf, bytes] = parsed.attachments.first();
    QCOMPARE(pdf.filename, u"résumé.pdf"_qs);
    QCOMPARE(pdf.mimeType, u"application/pdf"_qs);
    // isInline follows the part's own disposition, and the PDF's disposition is attachment.
    QCOMPARE(pdf.isInline, false);
    QCOMPARE(bytes, QByteArray("%PDF-"));
}

// An inline picture the reader would never show is also listed as a file, in its place among the
// attachments, so that it is not lost.
void tst_ParsedMessage::unshownInlinePictures_data()
{
    // Each row gives the expected attachment names in message order and the Content-IDs present in
    // inlineParts, sorted.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QStringList>("inlineIDs");

    // The Content-ID has spaces inside its angle brackets. The expected key part7 shows that they
    // are trimmed.
    const QByteArray picture = part("Content-Type: image/png; name=pic.png\r\nContent-ID: < part7 >", "PNG");
    const QByteArray pdf = part("Content-Type: application/pdf; name=a.pdf", "%PDF");
    // The HTML's cid:part7 reference shows the picture in place. So it is kept in inlineParts and
    // is absent from the attachments.
    QTest::newRow("referenced by the HTML")
        << multipart("related", "r", {part("Content-Type: text/html", "<img src=\"cid:part7\">"), picture})
        << QStringList() << QStringList{u"part7"_qs};
    // The scheme may be written in capitals, and the id may be percent-encoded in the HTML:
    // CID:a%40b still matches the Content-ID a@b.
    QTest::newRow("reference in capitals, percent-encoded id")
        << multipart("related", "r",
                     {part("Content-Type: text/html", "<img src='CID:a%40b'>"),
                      part("Content-Type: image/png\r\nContent-ID: <a@b>", "PNG")})
        << QStringList() << QStringList{u"a@b"_qs};
    // With no reference, the picture stays in inlineParts and is also listed after the PDF, in the
    // order the parts come in the message.
    QTest::newRow("HTML never references it")
        << multipart("mixed", "m", {part("Content-Type: text/html", "<p>no picture</p>"), pdf, picture})
        << QStringList{u"a.pdf"_qs, u"pic.png"_qs} << QStringList{u"part7"_qs};
    // A plain-text message references nothing, so the picture is listed too, ahead of the PDF
    // because it comes first.
    QTest::newRow("plain-text message keeps its place among attachments")
        << multipart("mixed", "m", {part("Content-Type: text/plain", "t"), picture, pdf})
        << QStringList{u"pic.png"_qs, u"a.pdf"_qs} << QStringList{u"part7"_qs};
    // Two parts share part7. The later GIF takes the inlineParts entry the HTML points to, and the
    // earlier PNG, which can no longer be reached, is listed as a file.
    QTest::newRow("picture replaced by a later one with the same id")
        << multipart("related", "r",
                     {part("Content-Type: text/html", "<img src=\"cid:part7\">"), picture,
                      part("Content-Type: image/gif; name=second.gif\r\nContent-ID: <part7>", "GIF")})
        << QStringList{u"pic.png"_qs} << QStringList{u"part7"_qs};
}

void tst_ParsedMessage::unshownInlinePictures()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, attachments);
    QFETCH(QStringList, inlineIDs);
    const ParsedMessage parsed = ParsedMessage::from(message);
    QCOMPARE(attachmentNames(parsed), attachments);
    // Sorting makes the comparison independent of the order in which the map returns its keys.
    QStringList ids = parsed.inlineParts.keys();
    ids.sort();
    QCOMPARE(ids, inlineIDs);
    // Any picture that is listed must still carry its Content-ID, trimmed to part7.
    for (const auto &[attachment, bytes] : parsed.attachments) {
        if (attachment.mimeType.startsWith(u"image/"))
            QCOMPARE(attachment.contentID, u"part7"_qs);
    }
}

// A referenced picture marked attachment is both shown in place and listed, with isInline false.
// An unreferenced JPEG marked inline, with no Content-ID, is listed with isInline true and the
// default name.
void tst_ParsedMessage::pictureWithAttachmentDisposition()
{
    const ParsedMessage parsed = ParsedMessage::from(multipart(
        "mixed", "m",
        {part("Content-Type: text/html", "<img src=\"cid:p\">"),
         part("Content-Type: image/png\r\nContent-ID: <p>\r\nContent-Disposition: attachment", "PNG"),
         part("Content-Type: image/jpeg\r\nContent-Disposition: inline", "JPG")}));
    QCOMPARE(parsed.inlineParts.keys(), QStringList{u"p"_qs});
    QCOMPARE(parsed.attachments.size(), 2);
    QCOMPARE(parsed.attachments[0].first.contentID, u"p"_qs);
    QCOMPARE(parsed.attachments[0].first.isInline, false);
    QCOMPARE(parsed.attachments[1].first.contentID, std::nullopt);
    QCOMPARE(parsed.attachments[1].first.isInline, true);
    QCOMPARE(parsed.attachments[1].first.filename, u"Attachment"_qs);
}

// Covers both ways a message/rfc822 part is handled. With no disposition, its content is merged
// into the outer result. With Content-Disposition attachment, it is kept whole as a file.
void tst_ParsedMessage::forwardedMessage()
{
    const QByteArray inner = multipart("mixed", "i",
                                       {part("Content-Type: text/plain", "inner text"),
                                        part("Content-Type: application/zip; name=in.zip", "PK")});
    // The inner message starts with a Subject field followed by the multipart's Content-Type, so
    // its header block holds both.
    const QByteArray innerMessage = "Subject: inner\r\n" + inner;
    const ParsedMessage merged = ParsedMessage::from(
        multipart("mixed", "o", {part("Content-Type: text/plain", "outer"), part("Content-Type: message/rfc822", innerMessage)}));
    // The inner text is joined to the outer text with a blank line, and the inner zip becomes an
    // attachment of the outer result.
    QCOMPARE(merged.text, u"outer\n\ninner text"_qs);
    QCOMPARE(attachmentNames(merged), QStringList{u"in.zip"_qs});
    // Only the root's fields are exposed, and the root has just Content-Type, so the inner Subject
    // must not show up.
    QCOMPARE(merged.headers[u"Subject"], std::nullopt);

    const ParsedMessage attached = ParsedMessage::from(multipart(
        "mixed", "o",
        {part("Content-Type: text/plain", "outer"),
         part("Content-Type: message/rfc822\r\nContent-Disposition: attachment", innerMessage),
         part("Content-Type: message/rfc822\r\nContent-Disposition: attachment; filename=fwd.eml", innerMessage)}));
    QCOMPARE(attached.text, u"outer"_qs);
    // An attached message with no filename is named "Message.eml". An explicit filename is used as
    // given.
    QCOMPARE(attachmentNames(attached), (QStringList{u"Message.eml"_qs, u"fwd.eml"_qs}));
    // The stored bytes equal the inner message exactly as it appeared in the part body.
    QCOMPARE(attached.attachments[0].second, innerMessage);
    QCOMPARE(attached.attachments[0].first.mimeType, u"message/rfc822"_qs);
}

void tst_ParsedMessage::attachmentRecord()
{
    const ParsedMessage parsed = ParsedMessage::from(multipart(
        "mixed", "m",
        {part("Content-Type: application/octet-stream\r\nContent-ID: <x@y>\r\nContent-Transfer-Encoding: base64", "AAEC"),
         part("Content-Type: application/octet-stream", "raw")}));
    QCOMPARE(parsed.attachments.size(), 2);
    const Attachment &first = parsed.attachments[0].first;
    // The id must be an upper-case hex UUID in 8-4-4-4-12 groups, without braces.
    static const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_qs);
    QVERIFY2(uuid.match(first.id).hasMatch(), qPrintable(first.id));
    // Each attachment gets its own id, even when other fields are alike.
    QVERIFY(first.id != parsed.attachments[1].first.id);
    QCOMPARE(first.filename, u"Attachment"_qs);
    // size is the decoded length: the four Base64 characters "AAEC" give the three bytes checked
    // on the next line.
    QCOMPARE(first.size, 3);
    QCOMPARE(parsed.attachments[0].second, QByteArray("\x00\x01\x02", 3));
    // The Content-ID is stored without its angle brackets.
    QCOMPARE(first.contentID, u"x@y"_qs);
    // localPath is still unset straight after parsing.
    QCOMPARE(first.localPath, std::nullopt);
    // Without a transfer encoding, the body "raw" is taken as it is: three bytes.
    QCOMPARE(parsed.attachments[1].first.size, 3);
}

// A 7bit body is a slice of the message; the attachment must not keep the whole message's buffer alive.
void tst_ParsedMessage::attachmentBytes_data()
{
    // Each row holds exactly one attachment. The slot checks its name, its decoded bytes, and that
    // size equals their count.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // This part is written without part(), so no empty line separates its fields from the Base64
    // line. The expected bytes show that a line without a colon is still taken as the start of the
    // body.
    QTest::newRow("body right after the fields")
        << multipart("mixed", "m",
                     {part("Content-Type: text/plain", "see attached"),
                      "Content-Type: application/zip; name=a.zip\r\nContent-Transfer-Encoding: base64\r\nUEsDBAo="})
        << u"a.zip"_qs << QByteArray("PK\x03\x04\x0a");
    // The uuencoded block between "begin" and "end" is decoded to the three bytes "abc" the row
    // expects.
    QTest::newRow("x-uuencode")
        << multipart("mixed", "m",
                     {part("Content-Type: application/octet-stream; name=a.txt\r\nContent-Transfer-Encoding: x-uuencode",
                           "begin 644 a.txt\n#86)C\n`\nend\n")})
        << u"a.txt"_qs << QByteArray("abc");
    // The stray "-" line is skipped, and the Base64 lines on either side still decode together to
    // "ABCDEF".
    QTest::newRow("base64 with a stray line")
        << multipart("mixed", "m",
                     {part("Content-Type: application/octet-stream; name=a.bin\r\nContent-Transfer-Encoding: base64",
                           "QUJD\n-\nREVG\n")})
        << u"a.bin"_qs << QByteArray("ABCDEF");
    // A soft-break "=" at the very end, with nothing after it, is dropped, so only "ab" remains.
    QTest::newRow("quoted-printable ending in =")
        << multipart("mixed", "m",
                     {part("Content-Type: application/octet-stream; name=a.bin\r\nContent-Transfer-Encoding: quoted-printable",
                           "ab=")})
        << u"a.bin"_qs << QByteArray("ab");
    // With the filename parameter repeated, the first value, a.zip, is the one used.
    QTest::newRow("first of two file names")
        << multipart("mixed", "m", {part("Content-Type: application/zip\r\nContent-Disposition: attachment; "
                                         "filename=a.zip; filename=a.txt", "PK")})
        << u"a.zip"_qs << QByteArray("PK");
}

void tst_ParsedMessage::attachmentBytes()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const ParsedMessage parsed = ParsedMessage::from(message);
    QCOMPARE(parsed.attachments.size(), 1);
    QCOMPARE(parsed.attachments.first().first.filename, name);
    QCOMPARE(parsed.attachments.first().second, bytes);
    // size must match the decoded byte count, not the length of the encoded body.
    QCOMPARE(parsed.attachments.first().first.size, bytes.size());
}

// The text part is 1 << 20 = 1,048,576 bytes of 'x', placed after a four-byte unencoded
// attachment. A capacity under 1024 shows the attachment holds its own small copy instead of
// sharing the message's large buffer.
void tst_ParsedMessage::unencodedAttachmentDoesNotHoldTheMessage()
{
    const QByteArray message = multipart("mixed", "m",
                                         {part("Content-Type: application/octet-stream; name=small.bin", "tiny"),
                                          part("Content-Type: text/plain", QByteArray(1 << 20, 'x'))});
    const ParsedMessage parsed = ParsedMessage::from(message);
    QCOMPARE(parsed.attachments.size(), 1);
    QCOMPARE(parsed.attachments.first().second, QByteArray("tiny"));
    QVERIFY(parsed.attachments.first().second.capacity() < 1024);
}

// Comparing text with QString() requires that text is present and empty. The rows above that
// expect no body at all compare with an empty optional instead.
void tst_ParsedMessage::emptyInput()
{
    const ParsedMessage parsed = ParsedMessage::from(QByteArray());
    QVERIFY(parsed.headers.fields.isEmpty());
    QCOMPARE(parsed.html, std::nullopt);
    QCOMPARE(parsed.text, QString());
    QVERIFY(parsed.attachments.isEmpty());
}

void tst_ParsedMessage::headersOfTheRootOnly()
{
    // The root has three fields, while the single part carries X-Inner as a field of its own. The
    // empty entry in the list ends the root's header block.
    const ParsedMessage parsed = ParsedMessage::from(crlf({"From: a@example.com", "Subject: =?UTF-8?Q?Caf=C3=A9?=",
                                                           "Content-Type: multipart/mixed; boundary=b", "", "--b",
                                                           "X-Inner: 1", "", "body", "--b--"}));
    QCOMPARE(parsed.headers.fields.size(), 3);
    // Lookup ignores case, and the encoded word in Subject is returned undecoded, exactly as
    // written.
    QCOMPARE(parsed.headers[u"subject"], u"=?UTF-8?Q?Caf=C3=A9?="_qs);
    QCOMPARE(parsed.headers[u"X-Inner"], std::nullopt);
    QCOMPARE(parsed.text, u"body"_qs);
}

void tst_ParsedMessage::deepMessageChainKeepsTheRestAsAttachment()
{
    // Prepending the same header 10,000 times wraps the small message in that many nested
    // message/rfc822 levels, with the innermost body at the end.
    QByteArray message = "Subject: bottom\r\n\r\ndeep text\r\n";
    for (int level = 0; level < 10000; ++level)
        message.prepend("Content-Type: message/rfc822\r\n\r\n");
    const ParsedMessage parsed = ParsedMessage::from(message);
    // No text is expected: parsing stops descending before the bottom and keeps the remaining
    // chain as one Message.eml attachment that still ends with the innermost body.
    QCOMPARE(parsed.text, std::nullopt);
    QCOMPARE(parsed.attachments.size(), 1);
    QCOMPARE(parsed.attachments.first().first.filename, u"Message.eml"_qs);
    QVERIFY(parsed.attachments.first().second.endsWith("deep text\r\n"));
}

// Builds a main that runs the test object without creating an application object. The .moc include
// that follows is needed because this QObject class is declared in the .cpp file.
QTEST_APPLESS_MAIN(tst_ParsedMessage)
#include "tst_ParsedMessage.moc"
