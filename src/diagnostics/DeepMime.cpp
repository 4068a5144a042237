/*
 * Round-trips one OutgoingMessage through MIMEBuilder::build and ParsedMessage::from, then parses
 * the hand-written received message from receivedMessage(). It ends by checking the small codecs
 * directly: quoted-printable, encoded words, charsets, mail dates and HTML/text conversion. The
 * built bytes are checked two ways. Parsed, they must give back the headers, bodies and
 * attachments. As raw text, they must have no Bcc, only CRLF endings and no over-long lines. The
 * helpers decode headers, print optionals as "nil" in failure messages and convert HTML with no
 * length limit.
 */
#include "DeepTest.h"

#include "Charset.h"
#include "HTMLText.h"
#include "MIMEBuilder.h"
#include "MIMEWords.h"
#include "MailDate.h"
#include "OutgoingMessage.h"
#include "ParsedMessage.h"
#include "TransferEncoding.h"
#include "Timestamp.h"
#include "Uuid.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// A missing header decodes as an empty string.
QString decodedHeader(const ParsedMessage &message, QStringView name)
{
    return MIMEWords::decode(message.headers.value(name).value_or(QString()));
}

// The default length keeps the whole text; callers pass a length to shorten what a failure message
// shows.
QString orNil(const std::optional<QString> &text, qsizetype length = std::numeric_limits<qsizetype>::max())
{
    return text ? text->left(length) : u"nil"_qs;
}

QString toText(const QString &html)
{
    // The maximum length sets no practical cap on the converted text.
    return HTMLText::toText(html, std::numeric_limits<qsizetype>::max());
}

// Nests multipart/alternative (flowed plain text plus base64 HTML) inside multipart/mixed, along
// with an inline PNG found by its Content-ID and a PDF whose filename is given in RFC 2231 form.
QByteArray receivedMessage()
{
    // Encoded at run time to one base64 line; its cid:logo@x points at the image part's
    // Content-ID.
    const QByteArray html = QByteArray("<p>Hello <b>there</b></p><img src=\"cid:logo@x\">").toBase64();
    const QList<QByteArray> lines{
        "From: sender@received.example",
        "Subject: =?UTF-8?Q?Caf=C3=A9?=",
        "MIME-Version: 1.0",
        "Content-Type: multipart/mixed; boundary=\"outer\"",
        "",
        "--outer",
        "Content-Type: multipart/alternative; boundary=\"inner\"",
        "",
        "--inner",
        "Content-Type: text/plain; charset=utf-8; format=flowed",
        "",
        "This line is wrapped ",
        "by the sender.",
        "--inner",
        "Content-Type: text/html; charset=utf-8",
        "Content-Transfer-Encoding: base64",
        "",
        html,
        "--inner--",
        "--outer",
        "Content-Type: image/png",
        "Content-ID: <logo@x>",
        "Content-Disposition: inline",
        "Content-Transfer-Encoding: base64",
        "",
        "iVBORw0KGgo=",
        "--outer",
        "Content-Type: application/pdf; name=\"x.pdf\"",
        "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf",
        "Content-Transfer-Encoding: base64",
        "",
        "JVBERi0=",
        "--outer--",
    };
    QByteArray raw;
    for (const QByteArray &line : lines)
        raw += line + "\r\n";
    return raw;
}

} // namespace

// Writing a message and reading it back, typical received mail, and the small text codecs.
void DeepTest::mime()
{
    header(u"\nWriting and reading mail (MIME)"_qs);

    const QString idN = u"<written.7f3a@codec.example>"_qs;
    const QString idP = u"<parent.51c2@codec.example>"_qs;
    const QString idR = u"<root.0b9e@codec.example>"_qs;
    const QString subject = u"Héllo — 你好 ✓ a subject long enough to need folding across more than one header line for sure"_qs;
    const QString senderName = u"Ravi Kumār"_qs;
    const QString ccAddress = u"copy@codec.example"_qs;
    // Four hundred repeats of "word " make 2000 characters in one paragraph, so the builder must
    // wrap body lines to pass the 998 limit checked below.
    const QString word = QString(u"word "_qs).repeated(400);

    Attachment attachment;
    attachment.id = Uuid::make();
    attachment.filename = u"रिपोर्ट résumé.pdf"_qs;
    attachment.mimeType = u"application/pdf"_qs;
    attachment.size = 3000;
    // Bytes cycle through 0 to 250, covering zero and high bytes, so any transfer encoding that
    // alters binary data shows up.
    QByteArray bytes(3000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);

    OutgoingMessage message;
    message.id = Uuid::make();
    message.accountID = u"x"_qs;
    message.from = MailAddress{senderName, u"ravi@codec.example"_qs};
    message.to = {MailAddress{u"Mia Berg"_qs, u"mia@codec.example"_qs}};
    message.cc = {MailAddress{QString(), ccAddress}};
    message.bcc = {MailAddress{QString(), u"secret-bcc@codec.example"_qs}};
    message.subject = subject;
    message.html = u"<p>Namaste 🙏 你好</p><p>"_qs + word + u"</p>"_qs;
    message.text = u"Namaste 🙏 你好\n\n"_qs + word;
    message.attachments = {attachment};
    message.inReplyTo = idP;
    message.references = {idR, idP};
    message.sendAt = Timestamp::now();

    // The last argument is false here and true for the draft built below; the checks expect Bcc
    // only in the draft.
    const QByteArray built = MIMEBuilder::build(message, idN, {{attachment, bytes}}, false);
    const QString text = QString::fromUtf8(built);
    // q is the parsed send form, while text keeps the raw bytes for the checks on what was
    // actually written.
    const ParsedMessage q = ParsedMessage::from(built);

    const QString gotSubject = decodedHeader(q, u"Subject");
    check(u"Subject with accents, Chinese and symbols comes back the same"_qs, gotSubject == subject,
          [&] { return gotSubject; });
    check(u"Sender's name with an accent comes back"_qs, decodedHeader(q, u"From").contains(senderName),
          [&] { return q.headers.value(u"From").value_or(QString()); });

    const ParsedMessage q2 = ParsedMessage::from(MIMEBuilder::build(message, u"draft.1@codec.example"_qs, {}, true));
    // Needs the Bcc address in the draft and no Bcc header at all in the send form.
    check(u"Draft MIME preserves Bcc without exposing it on send"_qs,
          q2.headers.value(u"Bcc").value_or(QString()).contains(u"secret-bcc@codec.example")
              && !q.headers.value(u"Bcc"));
    // Lower-casing catches the address in any case anywhere in the message, headers or body.
    check(u"Bcc is never written into the message"_qs, !text.toLower().contains(u"secret-bcc"),
          [] { return u"Bcc leaked into the headers"_qs; });
    check(u"Cc is written"_qs, text.contains(ccAddress));
    // Stored values must equal the bracketed ids exactly, so brackets must not be doubled;
    // References keeps the given order, root then parent.
    check(u"Message IDs have exactly one pair of angle brackets"_qs,
          q.headers.value(u"Message-ID") == idN && q.headers.value(u"In-Reply-To") == idP
              && q.headers.value(u"References") == idR + u' ' + idP);
    check(u"Date, Message-ID and MIME-Version are there"_qs,
          q.headers.value(u"Date") && q.headers.value(u"Message-ID") && q.headers.value(u"MIME-Version"));
    check(u"HTML body survives (emoji, Chinese)"_qs,
          q.html && q.html->contains(u"你好") && q.html->contains(u"🙏"), [&] { return orNil(q.html, 80); });
    check(u"Plain-text body survives"_qs, q.text && q.text->contains(u"Namaste"));
    check(u"Attachment name in Hindi and French comes back"_qs,
          !q.attachments.isEmpty() && q.attachments.first().first.filename == attachment.filename,
          [&] { return q.attachments.isEmpty() ? u"none"_qs : q.attachments.first().first.filename; });
    check(u"Attachment bytes come back unchanged"_qs,
          !q.attachments.isEmpty() && q.attachments.first().second == bytes, [&] {
              return QString::number(q.attachments.isEmpty() ? -1 : q.attachments.first().second.size()) + u" bytes"_qs;
          });
    // With every CRLF pair removed, any newline left over was a bare LF.
    check(u"Every line ends in CRLF (no bare LF)"_qs, !QString(text).remove(u"\r\n"_qs).contains(u'\n'));
    qsizetype longest = 0;
    // Lengths are counted in UTF-8 bytes because the 998 limit is in octets; "你" counts as three.
    for (const QString &line : text.split(u"\r\n"_qs))
        longest = std::max(longest, line.toUtf8().size());
    check(u"No line longer than 998 characters"_qs, longest <= 998, [&] { return QString::number(longest); });

    // "=C3=A9" is the two UTF-8 bytes of é, and "=\r\n" is a soft break that joins "soft" and
    // "break".
    const QString qp = QString::fromUtf8(TransferEncoding::quotedPrintable("=C3=A9t=C3=A9 soft=\r\nbreak", false));
    check(u"Quoted-printable: é and soft line breaks"_qs, qp == u"été softbreak", [&] { return qp; });
    // The space between two adjacent encoded words is dropped, even when one is B-encoded and the
    // other Q-encoded.
    const QString joined = MIMEWords::decode(u"=?UTF-8?B?5L2g5aW9?= =?UTF-8?Q?caf=C3=A9?="_qs);
    check(u"Encoded words side by side join without a space"_qs, joined == u"你好café", [&] { return joined; });
    // In Q encoding an underscore stands for a space.
    const QString underscores = MIMEWords::decode(u"=?iso-8859-1?Q?Caf=E9_au_lait?="_qs);
    check(u"Encoded word with underscores as spaces"_qs, underscores == u"Café au lait", [&] { return underscores; });
    check(u"Latin-1 text decodes"_qs, Charset::decode(QByteArray::fromHex("436166e9"), u"iso-8859-1"_qs) == u"Café");
    check(u"Windows-1252 smart quotes decode"_qs,
          Charset::decode(QByteArray::fromHex("93486994"), u"windows-1252"_qs) == u"“Hi”");
    // An unknown charset name must still give some text instead of failing.
    check(u"Unknown charset still gives text"_qs, !Charset::decode("plain", u"x-made-up"_qs).isEmpty());
    const QString plain = MIMEWords::encodeIfNeeded(u"Plain subject"_qs, false);
    check(u"Plain ASCII subject is left alone"_qs, plain == u"Plain subject", [&] { return plain; });
    // Thirty repeats of "Grüße " make 180 characters, too long for one encoded word, so it must be
    // split.
    const QString encoded = MIMEWords::encodeIfNeeded(QString(u"Grüße "_qs).repeated(30), false);
    static const QRegularExpression horizontalSpace(u"[ \\t]+"_qs);
    bool short75 = true;
    // Splitting on spaces and tabs removes the folding whitespace; only pieces that start with
    // "=?" are held to the 75-character limit for encoded words.
    for (const QString &piece : encoded.split(horizontalSpace, Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.startsWith(u"=?") && trimmed.size() > 75)
            short75 = false;
    }
    check(u"Long non-ASCII subject is split into words of 75 characters or less"_qs, short75,
          [&] { return encoded.left(120); });

    const ParsedMessage r2 = ParsedMessage::from(receivedMessage());
    check(u"multipart/alternative: the HTML part is chosen"_qs, r2.html && r2.html->contains(u"<b>there</b>"),
          [&] { return orNil(r2.html); });
    // The first plain line ends in a space, which under format=flowed marks a soft break, so the
    // two lines must join into one.
    check(u"format=flowed text is joined back into one line"_qs,
          r2.text && r2.text->contains(u"This line is wrapped by the sender."), [&] { return orNil(r2.text); });
    // The key is accepted with or without its angle brackets.
    check(u"Inline picture is found by its Content-ID"_qs,
          r2.inlineParts.contains(u"logo@x"_qs) || r2.inlineParts.contains(u"<logo@x>"_qs), [&] {
              QStringList keys;
              for (const QString &key : r2.inlineParts.keys())
                  keys.append(u'"' + key + u'"');
              return u'[' + keys.join(u", "_qs) + u']';
          });
    QStringList names;
    for (const auto &[part, data] : r2.attachments)
        names.append(part.filename);
    // filename*=UTF-8''r%C3%A9sum%C3%A9.pdf must be percent-decoded as UTF-8.
    check(u"RFC 2231 file name (résumé.pdf) is decoded"_qs, names.contains(u"résumé.pdf"_qs),
          [&] { return names.join(u", "_qs); });
    check(u"Encoded subject in a received message"_qs, decodedHeader(r2, u"Subject") == u"Café");

    check(u"Date header with a +0530 zone parses"_qs, MailDate::parse(u"Sun, 6 Dec 2026 12:18:00 +0530"_qs).has_value());
    check(u"Date header with (IST) comment parses"_qs,
          MailDate::parse(u"Sun, 6 Dec 2026 12:18:00 +0530 (IST)"_qs).has_value());
    // A round trip through rfc2822 may differ by under a second, since the written date holds
    // whole seconds.
    const double d = 1'800'000'000;
    const std::optional<double> back = MailDate::parse(MailDate::rfc2822(d));
    check(u"Dates written and read back match"_qs, back && std::abs(*back - d) < 1,
          [&] { return MailDate::rfc2822(d); });

    // &nbsp; must become a plain space and &#8217; a right single quote for the expected substring
    // to match.
    const QString tomAndJerry = toText(u"<p>Tom&amp;Jerry&nbsp;it&#8217;s <b>bold</b></p><script>x()</script>"_qs);
    check(u"HTML to text drops tags and decodes &amp; &nbsp; &#8217;"_qs,
          tomAndJerry.contains(u"Tom&Jerry it’s bold"),
          [] { return toText(u"<p>Tom&amp;Jerry&nbsp;it&#8217;s <b>bold</b></p>"_qs); });
    const QString scripted = toText(u"<style>.a{}</style><script>alert(1)</script>Hi"_qs);
    check(u"HTML to text leaves out scripts and styles"_qs, !scripted.contains(u"alert"), [&] { return scripted; });
    // Checks only the escaped opening tag and the escaped ampersand.
    check(u"Escaping for HTML"_qs,
          HTMLText::escape(u"<b>\"Tom\" & 'Jerry'</b>").startsWith(u"&lt;b&gt;")
              && HTMLText::escape(u"&").contains(u"&amp;"));
    const QString fromText = HTMLText::fromText(u"a<b>\nb");
    // Needs both the escaped tag and a <br for a newline.
    check(u"Text to HTML keeps line breaks and escapes tags"_qs,
          fromText.contains(u"&lt;b&gt;") && HTMLText::fromText(u"a\nb").contains(u"<br"), [&] { return fromText; });
}
