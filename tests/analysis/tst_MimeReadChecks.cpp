/*
 * Runs, as QTest rows, a single table of named checks on the text codecs (quoted-printable,
 * encoded words, charsets), on dates, and on a ParsedMessage read of one built multipart message.
 * Each check returns whether it held and a detail string that is printed when it did not.
 * check_data adds one row per table entry, named by its title and carrying its index. check looks
 * the entry up again by that index and runs it. Both reach the table through checks(), whose
 * function-local static gives them the same list.
 */
#include "Charset.h"
#include "MIMEWords.h"
#include "MailDate.h"
#include "ParsedMessage.h"
#include "TransferEncoding.h"

#include <QTest>

#include <cmath>
#include <functional>

// The codec and reading checks run by the app's deep self-test, as one table: each row says what must hold
// for received mail and the small text codecs, and what to print when it does not.
namespace {

struct Check {
    const char *title;
    // Whether it holds, and the detail to show when it does not.
    std::function<std::pair<bool, QString>()> run;
};

// Builds a multipart/mixed message holding three parts. The first is an alternative pair: flowed
// plain text and base64 HTML that refers to cid:logo@x. The second is an inline PNG carrying that
// Content-ID. The third is a PDF whose filename uses the RFC 2231 UTF-8 form.
QByteArray receivedMessage()
{
    // The HTML is encoded as one base64 line and placed as a single body line below.
    const QByteArray html = QByteArray("<p>Hello <b>there</b></p><img src=\"cid:logo@x\">").toBase64();
    const QList<QByteArray> lines = {
        "From: sender@example.com",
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
    QByteArray out;
    // Every line, including the closing boundary, ends in CRLF.
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

const ParsedMessage &received()
{
    // Parsed once on first use and shared by every check that reads the message. A function-local
    // static is initialised only once, even across threads.
    static const ParsedMessage parsed = ParsedMessage::from(receivedMessage());
    return parsed;
}

QString orNil(const std::optional<QString> &text)
{
    // Shows "nil" in the failure detail when a body was not chosen.
    return text.value_or(u"nil"_qs);
}

const QList<Check> &checks()
{
    static const QList<Check> table = {
        {"Quoted-printable: é and soft line breaks",
         [] {
             // "=\r\n" is a soft line break and is removed, so "soft" and "break" join with no
             // space between them.
             const QString text = QString::fromUtf8(TransferEncoding::quotedPrintable("=C3=A9t=C3=A9 soft=\r\nbreak", false));
             return std::pair{text == u"été softbreak", text};
         }},
        {"Encoded words side by side join without a space",
         [] {
             // Whitespace between two adjacent encoded words is dropped, so the two decoded texts
             // must touch.
             const QString text = MIMEWords::decode(u"=?UTF-8?B?5L2g5aW9?= =?UTF-8?Q?caf=C3=A9?="_qs);
             return std::pair{text == u"你好café", text};
         }},
        {"Encoded word with underscores as spaces",
         [] {
             // In Q encoding an underscore stands for a space.
             const QString text = MIMEWords::decode(u"=?iso-8859-1?Q?Caf=E9_au_lait?="_qs);
             return std::pair{text == u"Café au lait", text};
         }},
        {"Latin-1 text decodes",
         [] {
             const QString text = Charset::decode(QByteArray("\x43\x61\x66\xE9"), u"iso-8859-1"_qs);
             return std::pair{text == u"Café", text};
         }},
        {"Windows-1252 smart quotes decode",
         [] {
             const QString text = Charset::decode(QByteArray("\x93\x48\x69\x94"), u"windows-1252"_qs);
             return std::pair{text == u"“Hi”", text};
         }},
        {"Unknown charset still gives text",
         [] {
             const QString text = Charset::decode(QByteArray("plain"), u"x-made-up"_qs);
             // Only non-empty output is required, so any fallback decoding passes.
             return std::pair{!text.isEmpty(), text};
         }},
        {"Plain ASCII subject is left alone",
         [] {
             const QString text = MIMEWords::encodeIfNeeded(u"Plain subject"_qs, false);
             return std::pair{text == u"Plain subject", text};
         }},
        {"Long non-ASCII subject is split into words of 75 characters or less",
         [] {
             // 30 repeats of "Grüße " make 180 characters, which is too long for a single encoded
             // word.
             const QString encoded = MIMEWords::encodeIfNeeded(u"Grüße "_qs.repeated(30), false);
             bool ok = encoded.contains(u"=?");
             QString piece;
             // Splits the output on spaces and tabs. Any piece that starts with "=?" and is longer
             // than 75 characters fails the check.
             const auto endPiece = [&] {
                 if (piece.startsWith(u"=?") && piece.size() > 75)
                     ok = false;
                 piece.clear();
             };
             for (QChar c : encoded) {
                 if (c == u' ' || c == u'\t')
                     endPiece();
                 else
                     piece.append(c);
             }
             endPiece();
             // Only the first 120 characters are shown on failure, to keep the message short.
             return std::pair{ok, encoded.left(120)};
         }},
        {"multipart/alternative: the HTML part is chosen",
         [] {
             const auto &html = received().html;
             return std::pair{html && html->contains(u"<b>there</b>"), orNil(html)};
         }},
        {"format=flowed text is joined back into one line",
         [] {
             const auto &text = received().text;
             return std::pair{text && text->contains(u"This line is wrapped by the sender."), orNil(text)};
         }},
        {"Inline picture is found by its Content-ID",
         [] {
             const auto &inlineParts = received().inlineParts;
             // The Content-ID is accepted with or without its angle brackets.
             return std::pair{inlineParts.contains(u"logo@x"_qs) || inlineParts.contains(u"<logo@x>"_qs),
                              u"[\""_qs + inlineParts.keys().join(u"\", \""_qs) + u"\"]"_qs};
         }},
        {"RFC 2231 file name (résumé.pdf) is decoded",
         [] {
             QStringList names;
             for (const auto &[attachment, bytes] : received().attachments)
                 names.append(attachment.filename);
             return std::pair{names.contains(u"résumé.pdf"_qs), names.join(u", "_qs)};
         }},
        {"Encoded subject in a received message",
         [] {
             // A missing Subject header reads as an empty string, which fails the comparison.
             const QString subject = MIMEWords::decode(received().headers[u"Subject"].value_or(QString()));
             return std::pair{subject == u"Café", subject};
         }},
        {"Date header with a +0530 zone parses",
         [] { return std::pair{MailDate::parse(u"Sun, 6 Dec 2026 12:18:00 +0530"_qs).has_value(), QString()}; }},
        {"Date header with (IST) comment parses",
         [] {
             const auto plain = MailDate::parse(u"Sun, 6 Dec 2026 12:18:00 +0530"_qs);
             const auto commented = MailDate::parse(u"Sun, 6 Dec 2026 12:18:00 +0530 (IST)"_qs);
             // The trailing comment must be ignored, giving the same value as the plain date.
             return std::pair{commented.has_value() && commented == plain, QString()};
         }},
        {"Dates written and read back match",
         [] {
             // The written form carries whole seconds, so the round trip may differ from the input
             // by less than one.
             const double date = 1'800'000'000;
             const QString written = MailDate::rfc2822(date);
             const auto read = MailDate::parse(written);
             return std::pair{read && std::abs(*read - date) < 1, written};
         }},
    };
    return table;
}

} // namespace

class tst_MimeReadChecks : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_MimeReadChecks::check_data()
{
    // Rows carry only an index. The title becomes the data tag, so each check is reported under
    // its title.
    QTest::addColumn<qsizetype>("index");
    for (qsizetype i = 0; i < checks().size(); ++i)
        QTest::newRow(checks()[i].title) << i;
}

void tst_MimeReadChecks::check()
{
    QFETCH(qsizetype, index);
    // The detail string is printed only when ok is false.
    const auto [ok, detail] = checks()[index].run();
    QVERIFY2(ok, qPrintable(detail));
}

QTEST_APPLESS_MAIN(tst_MimeReadChecks)
#include "tst_MimeReadChecks.moc"
