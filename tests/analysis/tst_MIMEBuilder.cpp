/*
 * Checks MIMEBuilder::build, which turns an OutgoingMessage and its attachment bytes into raw
 * CRLF-delimited message bytes, and newMessageID. Helpers in the anonymous namespace read the
 * output back with plain string splitting: they unfold header fields, pick single fields, cut out
 * the last file part and measure line lengths. Layout tests compare the whole output after masking
 * random boundaries and the Date field. Field tests feed crafted input, such as line breaks, NULs,
 * odd IDs, long lists and non-ASCII names, and check each resulting field. roundTrip builds 40
 * seeded random messages, has a Python script and ParsedMessage read them back, and compares every
 * part with what went in.
 */
#include "HTMLText.h"
#include "MIMEBuilder.h"
#include "MIMEWords.h"
#include "ParsedMessage.h"
#include "TestPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using AttachmentData = QList<std::pair<Attachment, QByteArray>>;

namespace {

// roundTrip skips its Python half when nothing exists at this path.
const QString pythonPath = u"/usr/bin/python3"_qs;

// The baseline message: one recipient with an empty name, so To is written as a bare address, plus
// a short text and HTML body.
OutgoingMessage simpleMessage()
{
    OutgoingMessage message;
    message.accountID = u"a1"_qs;
    message.from = {u"Ann"_qs, u"ann@example.com"_qs};
    message.to = {{QString(), u"bob@example.com"_qs}};
    message.subject = u"Hello"_qs;
    message.text = u"Hi\n"_qs;
    message.html = u"<p>Hi</p>"_qs;
    return message;
}

Attachment file(const QString &filename, const QString &mimeType, std::optional<QString> contentID = std::nullopt,
                bool isInline = false)
{
    Attachment attachment;
    attachment.filename = filename;
    attachment.mimeType = mimeType;
    attachment.contentID = contentID;
    attachment.isInline = isInline;
    return attachment;
}

// Builds with a fixed message ID, no files and Bcc left out unless asked for, and decodes the
// bytes as UTF-8 so they can be matched as text.
QString built(const OutgoingMessage &message, const QString &messageID = u"id1@example.com"_qs,
              const AttachmentData &files = {}, bool includeBcc = false)
{
    return QString::fromUtf8(MIMEBuilder::build(message, messageID, files, includeBcc));
}

// The header fields of a built message, unfolded (RFC 5322 2.2.3), as "Name: value" lines.
QStringList headerLines(const QString &raw)
{
    // The header ends at the first blank line. If there is none, indexOf gives -1, and left(-1)
    // keeps the whole string.
    const QString header = raw.left(raw.indexOf(u"\r\n\r\n"_qs));
    QString unfolded = header;
    // Unfolding removes only the CRLF and keeps the following blank or tab, so a folded value
    // reads back exactly as it was before folding.
    unfolded.replace(u"\r\n "_qs, u" "_qs);
    unfolded.replace(u"\r\n\t"_qs, u"\t"_qs);
    return unfolded.split(u"\r\n"_qs);
}

// Returns the first field whose name matches case-insensitively, or nullopt if none does. The
// match needs ": " after the name, and the value is everything after it.
std::optional<QString> headerValue(const QString &raw, const QString &name)
{
    for (const QString &line : headerLines(raw)) {
        if (line.startsWith(name + u": "_qs, Qt::CaseInsensitive))
            return line.mid(name.size() + 2);
    }
    return std::nullopt;
}

// Header lines of the last file part, unfolded.
QStringList lastFilePartHeader(const QString &raw)
{
    // Splitting on the mixed delimiter gives: the text before the first part, one piece per part,
    // and then the closing "--" piece. The last file part is therefore second from the end. Fewer
    // than three pieces means there is no mixed part at all.
    const QStringList parts = raw.split(u"\r\n--mix-"_qs);
    if (parts.size() < 3)
        return {};
    QString block = parts[parts.size() - 2];
    block = block.left(block.indexOf(u"\r\n\r\n"_qs));
    block.replace(u"\r\n "_qs, u" "_qs);
    // The block starts with the rest of the boundary line, which mid(1) drops, leaving only field
    // lines. Only blank-led continuations are unfolded here.
    return block.split(u"\r\n"_qs).mid(1);
}

// Counts the octets of each line without its CR, for the 998-octet line limit.
qsizetype longestLine(const QByteArray &raw)
{
    qsizetype longest = 0;
    for (const QByteArray &line : raw.split('\n'))
        longest = std::max(longest, line.endsWith('\r') ? line.size() - 1 : line.size());
    return longest;
}

// Readers hand line ends back as CRLF, while the source texts use LF, so both are compared in LF
// form.
QString normalisedBreaks(QString text)
{
    return text.replace(u"\r\n"_qs, u"\n"_qs);
}

// Removes C0 controls, tab included, and DEL. This is the form in which outside text is expected
// to come back from a header, as the control-character rows show.
QString withoutControls(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return text;
}

// Message texts for the round trip: names and file names with every kind of trouble a header can meet.
struct Generator {
    QRandomGenerator random;

    explicit Generator(quint32 seed) : random(seed) {}

    template<typename T>
    T pick(const QList<T> &list)
    {
        // Draws an index uniformly; the list must not be empty.
        return list[random.bounded(int(list.size()))];
    }

    QString name()
    {
        // Covers quoting specials (comma, quote, backslash), several scripts, emoji, an empty
        // name, NUL/tab/DEL, and a line break followed by text shaped like another header field.
        return pick<QString>({u"Ann Smith"_qs, u"Zoë Ångström"_qs, u"山田 太郎"_qs, u"Sales, North"_qs,
                              u"O'Brien \"Bob\" \\ Jr."_qs, u"Ravi Kumār"_qs, u"Evil\r\nBcc: victim@example.org"_qs,
                              u"Tab\tand\u0000nul\u007f"_qs, u"Фёдор"_qs, QString(), u"🙂 Emoji"_qs});
    }

    MailAddress address(int n)
    {
        QString email = u"user%1@example.%2"_qs.arg(n).arg(pick<QString>({u"com"_qs, u"org"_qs, u"net"_qs}));
        // One address in eight gets a CRLF after its second character.
        if (random.bounded(8) == 0)
            email.insert(2, u"\r\n"_qs);
        return {name(), email};
    }

    QString subject()
    {
        switch (random.bounded(5)) {
        case 0: return u"Plain subject"_qs;
        // The non-ASCII subject is repeated up to 40 times, so it must be split into several
        // encoded words.
        case 1: return u"Héllo — 你好 ✓ "_qs.repeated(1 + random.bounded(40));
        // 300 copies of "word " trimmed give 1499 characters, more than one line may hold, so the
        // field must fold.
        case 2: return u"word "_qs.repeated(300).trimmed();
        case 3: return u"Line\r\nbreak and\ttab"_qs;
        default: return QString();
        }
    }

    QString body(bool html)
    {
        QStringList lines;
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i) {
            switch (random.bounded(6)) {
            // Lines of up to 2499 characters must be broken by the body encoding to keep every
            // line within 998 octets.
            case 0: lines.append(u"x"_qs.repeated(random.bounded(2500))); break;
            case 1: lines.append(u"trailing space "_qs); break;
            case 2: lines.append(u"a=b, 100% €, 你好 🙏"_qs); break;
            case 3: lines.append(u"> quoted line"_qs); break;
            case 4: lines.append(QString()); break;
            default: lines.append(html ? u"<p>Namaste <b>bold</b></p>"_qs : u"Dear Zoë,"_qs);
            }
        }
        return lines.join(u'\n');
    }

    QByteArray bytes()
    {
        // Up to 5999 bytes of any value, so base64 has to carry every possible byte.
        QByteArray data(random.bounded(6000), Qt::Uninitialized);
        for (char &c : data)
            c = char(random.bounded(256));
        return data;
    }

    std::pair<Attachment, QByteArray> attachment(int n)
    {
        // One attachment in three is an inline PNG with a content ID; generatedMessages then
        // refers to it from the HTML.
        if (random.bounded(3) == 0)
            return {file(u"picture%1.png"_qs.arg(n), u"image/png"_qs, u"img%1@wrenfield"_qs.arg(n), true), bytes()};
        const QString filename = pick<QString>({u"report.pdf"_qs, u"रिपोर्ट résumé.pdf"_qs, u"quote\"d.txt"_qs,
                                                u"back\\slash.bin"_qs, u"line\r\nbreak.zip"_qs,
                                                u"é"_qs.repeated(400) + u".txt"_qs, u"a"_qs.repeated(1200) + u".bin"_qs,
                                                u"with spaces and (parens).doc"_qs});
        const QString mimeType =
            pick<QString>({u"application/pdf"_qs, QString(), u"application/zip"_qs, u"application/octet-stream"_qs});
        return {file(filename, mimeType), bytes()};
    }

    OutgoingMessage message()
    {
        OutgoingMessage message;
        message.accountID = u"x"_qs;
        message.from = address(0);
        // Half the time the inner draw is 0–2, and the loop runs down to 0 inclusive, giving 1 to
        // 3 recipients. Otherwise it gives 1 to 80, enough to force folding.
        for (int i = random.bounded(random.bounded(2) ? 3 : 80); i >= 0; --i)
            message.to.append(address(i + 1));
        for (int i = random.bounded(3); i > 0; --i)
            message.cc.append(address(100 + i));
        for (int i = random.bounded(2); i > 0; --i)
            message.bcc.append(address(200 + i));
        message.subject = subject();
        message.text = body(false);
        message.html = body(true);
        if (random.bounded(2))
            message.inReplyTo = u"<parent@example.com>"_qs;
        // References run 0–2 or 0–59, each made distinct by a random number.
        for (int i = random.bounded(random.bounded(2) ? 3 : 60); i > 0; --i)
            message.references.append(u"<ref%1.%2@lists.example.com>"_qs.arg(i).arg(random.generate()));
        return message;
    }
};

// Keeps each random input next to its built bytes for the later comparison.
struct Generated {
    OutgoingMessage message;
    AttachmentData files;
    QByteArray raw;
};

QList<Generated> generatedMessages()
{
    Generator generator(20261213);
    QList<Generated> all;
    for (int i = 0; i < 40; ++i) {
        Generated g;
        g.message = generator.message();
        for (int k = generator.random.bounded(4); k > 0; --k) {
            // Numbering by i*10+k keeps the content IDs distinct within a message, since k is at
            // most 3.
            g.files.append(generator.attachment(i * 10 + k));
            // The composer places inline pictures in the body.
            if (const Attachment &a = g.files.last().first; a.isInline)
                g.message.html += u"<img src=\"cid:"_qs + *a.contentID + u"\">"_qs;
        }
        // Even-numbered messages include Bcc; each one gets a fresh ID made from its sender.
        g.raw = MIMEBuilder::build(g.message, MIMEBuilder::newMessageID(g.message.from), g.files, i % 2 == 0);
        all.append(g);
    }
    return all;
}

// Writes each message to its own file in a temporary folder and runs the script once over all the
// paths. It waits up to 120000 ms. It expects one JSON object per non-empty output line, in path
// order. Any failure sets *error and returns an empty list, so the caller's size check fails with
// that text.
QList<QJsonObject> readWithPython(const QList<Generated> &messages, QString *error)
{
    QTemporaryDir dir;
    QStringList paths;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString path = dir.filePath(u"m%1.eml"_qs.arg(i));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(messages[i].raw) != messages[i].raw.size()) {
            *error = u"cannot write "_qs + path;
            return {};
        }
        paths.append(path);
    }
    QProcess python;
    python.start(pythonPath, QStringList{TestSupport::testDataFolder() + u"/check_built_message.py"_qs} + paths);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QList<QJsonObject> results;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            results.append(QJsonDocument::fromJson(line).object());
    }
    return results;
}

// The address list in the form the script reports it, with control characters removed the way the
// builder removes them.
QJsonArray jsonAddresses(const QList<MailAddress> &addresses)
{
    QJsonArray list;
    for (const MailAddress &address : addresses)
        list.append(QJsonObject{{u"name"_qs, withoutControls(address.name)}, {u"email"_qs, withoutControls(address.email)}});
    return list;
}

} // namespace

class MIMEBuilderTest : public QObject
{
    Q_OBJECT

private slots:
    // A stored message rebuilt (its source shown, saved as a file) is the same bytes each time, with or
    // without files; a message on its way out gets boundaries of its own each time.
    void rebuiltMessageIsTheSameEachTime()
    {
        const OutgoingMessage message = simpleMessage();
        const AttachmentData files{{file(u"a.txt"_qs, u"text/plain"_qs), "a"}};
        // Passing an explicit date fixes the Date field; the comparisons below show that the
        // boundaries also repeat for the same date.
        const double date = 1'700'000'000;
        for (const AttachmentData &withFiles : {AttachmentData(), files}) {
            const QByteArray once = MIMEBuilder::build(message, u"id1@example.com"_qs, withFiles, false, date);
            QCOMPARE(MIMEBuilder::build(message, u"id1@example.com"_qs, withFiles, false, date), once);
            QVERIFY(MIMEBuilder::build(message, u"id1@example.com"_qs, withFiles, false)
                    != MIMEBuilder::build(message, u"id1@example.com"_qs, withFiles, false));
        }
    }

    void layoutWithoutFiles()
    {
        QString raw = built(simpleMessage());
        // The boundaries carry random characters and the Date field carries the clock, so both are
        // masked before comparing.
        raw.replace(QRegularExpression(u"alt-[0-9A-F-]{16}"_qs), u"ALT"_qs);
        raw.replace(QRegularExpression(u"Date: [^\r]*"_qs), u"Date: DATE"_qs);
        // Without files, the top-level type is multipart/alternative. Both bodies are UTF-8
        // quoted-printable. The text "Hi\n" becomes "Hi" plus CRLF, and the CRLF that belongs to
        // the next delimiter leaves a blank line.
        QCOMPARE(raw,
                 u"From: Ann <ann@example.com>\r\n"
                 "To: bob@example.com\r\n"
                 "Subject: Hello\r\n"
                 "Date: DATE\r\n"
                 "Message-ID: <id1@example.com>\r\n"
                 "MIME-Version: 1.0\r\n"
                 "Content-Type: multipart/alternative; boundary=\"ALT\"\r\n"
                 "\r\n"
                 "--ALT\r\n"
                 "Content-Type: text/plain; charset=utf-8\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "\r\n"
                 "Hi\r\n"
                 "\r\n"
                 "--ALT\r\n"
                 "Content-Type: text/html; charset=utf-8\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "\r\n"
                 "<p>Hi</p>\r\n"
                 "--ALT--\r\n"_qs);
    }

    void layoutWithFile()
    {
        OutgoingMessage message = simpleMessage();
        message.text.clear();
        const QString rawText = built(message, u"id1@example.com"_qs,
                                      {{file(u"logo.png"_qs, u"image/png"_qs, u"logo1"_qs, true), QByteArray("\x89PNG", 4)}});
        QString raw = rawText;
        raw.replace(QRegularExpression(u"alt-[0-9A-F-]{16}"_qs), u"ALT"_qs);
        raw.replace(QRegularExpression(u"mix-[0-9A-F-]{16}"_qs), u"MIX"_qs);
        raw.replace(QRegularExpression(u"Date: [^\r]*"_qs), u"Date: DATE"_qs);
        // The four file bytes become eight base64 characters, two of them padding.
        QCOMPARE(raw,
                 u"From: Ann <ann@example.com>\r\n"
                 "To: bob@example.com\r\n"
                 "Subject: Hello\r\n"
                 "Date: DATE\r\n"
                 "Message-ID: <id1@example.com>\r\n"
                 "MIME-Version: 1.0\r\n"
                 "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n"
                 "\r\n"
                 "--MIX\r\n"
                 "Content-Type: multipart/alternative; boundary=\"ALT\"\r\n"
                 "\r\n"
                 "--ALT\r\n"
                 "Content-Type: text/plain; charset=utf-8\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "\r\n"
                 "\r\n"
                 "--ALT\r\n"
                 "Content-Type: text/html; charset=utf-8\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "\r\n"
                 "<p>Hi</p>\r\n"
                 "--ALT--\r\n"
                 "--MIX\r\n"
                 "Content-Type: image/png; name=\"logo.png\"\r\n"
                 "Content-Disposition: inline; filename=\"logo.png\"\r\n"
                 "Content-ID: <logo1>\r\n"
                 "Content-Transfer-Encoding: base64\r\n"
                 "\r\n"
                 "iVBORw==\r\n"
                 "--MIX--\r\n"_qs);
        // Boundaries: "alt-"/"mix-" and the first 16 characters of an upper-case UUID.
        QVERIFY(QRegularExpression(u"boundary=\"alt-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{2}\""_qs).match(rawText).hasMatch());
    }

    void everyCallIsFresh()
    {
        // With no usable ID given, each build invents a new Message-ID and new boundaries.
        const QString a = built(simpleMessage(), QString());
        const QString b = built(simpleMessage(), QString());
        QVERIFY(headerValue(a, u"Content-Type"_qs) != headerValue(b, u"Content-Type"_qs));
        QVERIFY(headerValue(a, u"Message-ID"_qs) != headerValue(b, u"Message-ID"_qs));
    }

    void messageIDField_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<std::optional<QString>>("queued"); // the message's own, fixed when it was queued
        QTest::addColumn<QString>("field");                  // "FRESH" for a new id at the sender's domain
        // A usable ID is trimmed of blanks and angle brackets and then bracketed once. An empty
        // ID, or one with a blank, bracket, control character or too much length, is replaced by a
        // fresh one. A usable queued ID wins over the given one; a blank queued ID falls back to
        // the given one.
        QTest::newRow("bare id") << u"a.b@example.com"_qs << std::optional<QString>() << u"<a.b@example.com>"_qs;
        QTest::newRow("brackets and blanks") << u" \t<a.b@example.com> \n"_qs << std::optional<QString>()
                                             << u"<a.b@example.com>"_qs;
        QTest::newRow("empty") << QString() << std::optional<QString>() << u"FRESH"_qs;
        QTest::newRow("blank inside") << u"a b@example.com"_qs << std::optional<QString>() << u"FRESH"_qs;
        QTest::newRow("bracket inside") << u"a<b@example.com"_qs << std::optional<QString>() << u"FRESH"_qs;
        QTest::newRow("line break inside") << u"a\r\nBcc: x@y.org"_qs << std::optional<QString>() << u"FRESH"_qs;
        QTest::newRow("NUL inside") << u"a\u0000b@example.com"_qs << std::optional<QString>() << u"FRESH"_qs;
        QTest::newRow("too long for a line") << u"a"_qs.repeated(1000) + u"@x.org"_qs << std::optional<QString>()
                                             << u"FRESH"_qs;
        QTest::newRow("queued id wins") << u"new@example.com"_qs << std::optional<QString>(u"<kept@example.com>"_qs)
                                        << u"<kept@example.com>"_qs;
        QTest::newRow("unusable queued id") << u"new@example.com"_qs << std::optional<QString>(u" "_qs)
                                            << u"<new@example.com>"_qs;
    }
    void messageIDField()
    {
        QFETCH(QString, given);
        QFETCH(std::optional<QString>, queued);
        QFETCH(QString, field);
        OutgoingMessage message = simpleMessage();
        message.messageID = queued;
        const QString value = headerValue(built(message, given), u"Message-ID"_qs).value_or(QString());
        if (field == u"FRESH"_qs)
            QVERIFY2(QRegularExpression(u"^<[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@example\\.com>$"_qs)
                         .match(value)
                         .hasMatch(),
                     qPrintable(value));
        else
            QCOMPARE(value, field);
    }

    void threadFields_data()
    {
        QTest::addColumn<std::optional<QString>>("inReplyTo");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<std::optional<QString>>("inReplyToField");
        QTest::addColumn<std::optional<QString>>("referencesField");
        QTest::newRow("none") << std::optional<QString>() << QStringList() << std::optional<QString>()
                              << std::optional<QString>();
        // A blank parent writes no In-Reply-To at all. Empty references are dropped, bare ones are
        // bracketed and the rest are joined by single blanks. If none are usable, no References
        // field is written.
        QTest::newRow("blank parent") << std::optional<QString>(u"  \t"_qs) << QStringList() << std::optional<QString>()
                                      << std::optional<QString>();
        QTest::newRow("parent and mixed references")
            << std::optional<QString>(u"p@x.org"_qs) << QStringList{u"<r@x.org>"_qs, QString(), u"p@x.org"_qs}
            << std::optional<QString>(u"<p@x.org>"_qs) << std::optional<QString>(u"<r@x.org> <p@x.org>"_qs);
        QTest::newRow("only unusable references")
            << std::optional<QString>() << QStringList{u"a b"_qs, u"<>"_qs} << std::optional<QString>()
            << std::optional<QString>();
    }
    void threadFields()
    {
        QFETCH(std::optional<QString>, inReplyTo);
        QFETCH(QStringList, references);
        QFETCH(std::optional<QString>, inReplyToField);
        QFETCH(std::optional<QString>, referencesField);
        OutgoingMessage message = simpleMessage();
        message.inReplyTo = inReplyTo;
        message.references = references;
        const QString raw = built(message);
        QCOMPARE(headerValue(raw, u"In-Reply-To"_qs), inReplyToField);
        QCOMPARE(headerValue(raw, u"References"_qs), referencesField);
    }

    void recipients_data()
    {
        QTest::addColumn<bool>("includeBcc");
        QTest::addColumn<bool>("hasBcc");
        QTest::addColumn<bool>("bccField");
        // Bcc is written only when includeBcc is set and the message has Bcc recipients. Otherwise
        // the Bcc address appears nowhere in the output.
        QTest::newRow("sending hides Bcc") << false << true << false;
        QTest::newRow("draft keeps Bcc") << true << true << true;
        QTest::newRow("draft without Bcc") << true << false << false;
    }
    void recipients()
    {
        QFETCH(bool, includeBcc);
        QFETCH(bool, hasBcc);
        QFETCH(bool, bccField);
        OutgoingMessage message = simpleMessage();
        message.to = {{u"Zoë"_qs, u"zoe@example.com"_qs}, {u"Sales, North"_qs, u"sales@example.com"_qs}};
        message.cc = {{QString(), u"cc@example.com"_qs}};
        if (hasBcc)
            message.bcc = {{QString(), u"secret-bcc@example.com"_qs}};
        const QString raw = built(message, u"id@x"_qs, {}, includeBcc);
        QCOMPARE(headerValue(raw, u"To"_qs),
                 u"=?UTF-8?B?Wm/Dqw==?= <zoe@example.com>, \"Sales, North\" <sales@example.com>"_qs);
        QCOMPARE(headerValue(raw, u"Cc"_qs), u"cc@example.com"_qs);
        QCOMPARE(headerValue(raw, u"Bcc"_qs).has_value(), bccField);
        QCOMPARE(raw.contains(u"secret-bcc"_qs), bccField);
    }

    void subjectField_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"Plain subject"_qs << u"Plain subject"_qs;
        // An empty subject is still written as "Subject: " followed by CRLF. A line break in the
        // subject travels inside the encoded word instead of breaking the field.
        QTest::newRow("empty is still written") << QString() << QString();
        QTest::newRow("non-ASCII") << u"Café"_qs << u"=?UTF-8?B?Q2Fmw6k=?="_qs;
        QTest::newRow("line break is encoded, not written") << u"a\r\nBcc: x@y.org"_qs
                                                           << u"=?UTF-8?B?YQ0KQmNjOiB4QHkub3Jn?="_qs;
    }
    void subjectField()
    {
        QFETCH(QString, subject);
        QFETCH(QString, field);
        OutgoingMessage message = simpleMessage();
        message.subject = subject;
        const QString raw = built(message);
        QVERIFY(raw.contains(u"\r\nSubject: "_qs + field + u"\r\n"_qs));
    }

    // Outside text never brings its own line breaks or NULs into a header.
    void controlCharactersNeverReachHeaders_data()
    {
        QTest::addColumn<MailAddress>("from");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("contentID");
        QTest::addColumn<QString>("fromField");
        QTest::addColumn<QString>("typeField");
        QTest::addColumn<QString>("dispositionField");
        QTest::addColumn<QString>("idField");
        // Line breaks are dropped from the From name and address, the file name, the media type
        // and the content ID. The name then contains a colon, so it is quoted.
        QTest::newRow("line breaks")
            << MailAddress{u"Eve\r\nBcc: v@x.org"_qs, u"eve@x.org\r\nX: y"_qs} << u"a\r\nb.txt"_qs
            << u"text/plain\r\nX: y"_qs << u"c\r\nid"_qs << u"\"EveBcc: v@x.org\" <eve@x.orgX: y>"_qs
            << u"Content-Type: text/plainX: y; name=\"ab.txt\""_qs
            << u"Content-Disposition: attachment; filename=\"ab.txt\""_qs << u"Content-ID: <cid>"_qs;
        // An empty media type becomes application/octet-stream; tab is dropped like the other
        // controls.
        QTest::newRow("NUL, tab and DEL")
            << MailAddress{u"A\u0000B\tC\u007f"_qs, u"a\u0000@x.org"_qs} << u"\u0000x\u007f.bin"_qs << QString()
            << u"\tx"_qs << u"ABC <a@x.org>"_qs << u"Content-Type: application/octet-stream; name=\"x.bin\""_qs
            << u"Content-Disposition: attachment; filename=\"x.bin\""_qs << u"Content-ID: <x>"_qs;
        // The name parameter carries the quote and backslash escaped in a quoted string. The
        // filename parameter switches to the percent-encoded UTF-8 form, where even the dot is
        // encoded.
        QTest::newRow("quote and backslash in a file name")
            << MailAddress{u"A"_qs, u"a@x.org"_qs} << u"a\\b\".txt"_qs << u"text/plain"_qs << u"x"_qs
            << u"A <a@x.org>"_qs << u"Content-Type: text/plain; name=\"a\\\\b\\\".txt\""_qs
            << u"Content-Disposition: attachment; filename*=UTF-8''a%5Cb%22%2Etxt"_qs << u"Content-ID: <x>"_qs;
        QTest::newRow("non-ASCII file name")
            << MailAddress{u"A"_qs, u"a@x.org"_qs} << u"résumé.pdf"_qs << u"application/pdf"_qs << u"x"_qs
            << u"A <a@x.org>"_qs << u"Content-Type: application/pdf; name*=UTF-8''r%C3%A9sum%C3%A9%2Epdf"_qs
            << u"Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9%2Epdf"_qs << u"Content-ID: <x>"_qs;
    }
    void controlCharactersNeverReachHeaders()
    {
        QFETCH(MailAddress, from);
        QFETCH(QString, filename);
        QFETCH(QString, mimeType);
        QFETCH(QString, contentID);
        QFETCH(QString, fromField);
        QFETCH(QString, typeField);
        QFETCH(QString, dispositionField);
        QFETCH(QString, idField);
        OutgoingMessage message = simpleMessage();
        message.from = from;
        // A file that is not inline gets an "attachment" disposition; it is the only file, so it
        // is the last part.
        const QString raw = built(message, u"id@x.org"_qs, {{file(filename, mimeType, contentID), QByteArray("x")}});
        QCOMPARE(headerValue(raw, u"From"_qs), fromField);
        const QStringList lastPart = lastFilePartHeader(raw);
        QCOMPARE(lastPart.value(0), typeField);
        QCOMPARE(lastPart.value(1), dispositionField);
        QCOMPARE(lastPart.value(2), idField);
        // Splitting on CRLF leaves no control characters in any line, header or body, so no lone
        // CR, LF or NUL survives anywhere.
        for (const QString &line : raw.split(u"\r\n"_qs))
            QVERIFY2(std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }),
                     qPrintable(line));
    }

    void filePartForms_data()
    {
        QTest::addColumn<Attachment>("attachment");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("inline picture")
            << file(u"logo.png"_qs, u"image/png"_qs, u"logo1"_qs, true)
            << QStringList{u"Content-Type: image/png; name=\"logo.png\""_qs,
                           u"Content-Disposition: inline; filename=\"logo.png\""_qs, u"Content-ID: <logo1>"_qs,
                           u"Content-Transfer-Encoding: base64"_qs};
        // A missing media type reads as application/octet-stream, and a file without a content ID
        // gets no Content-ID line.
        QTest::newRow("no media type")
            << file(u"data"_qs, QString())
            << QStringList{u"Content-Type: application/octet-stream; name=\"data\""_qs,
                           u"Content-Disposition: attachment; filename=\"data\""_qs,
                           u"Content-Transfer-Encoding: base64"_qs};
    }
    void filePartForms()
    {
        QFETCH(Attachment, attachment);
        QFETCH(QStringList, lines);
        const QString raw = built(simpleMessage(), u"id@x.org"_qs, {{attachment, QByteArray(100, 'z')}});
        QCOMPARE(lastFilePartHeader(raw), lines);
    }

    void base64Lines()
    {
        const QByteArray bytes(1000, '\x01');
        const QString raw = built(simpleMessage(), u"id@x.org"_qs, {{file(u"a"_qs, u"x/y"_qs), bytes}});
        // 10 is the length of "base64" plus the two CRLFs before the data.
        const qsizetype start = raw.indexOf(u"base64\r\n\r\n"_qs) + 10;
        const QStringList lines = raw.mid(start, raw.indexOf(u"\r\n--mix-"_qs, start) - start).split(u"\r\n"_qs);
        // 1000 bytes give 4 × ⌈1000/3⌉ = 1336 base64 characters. At 76 per line that makes 18
        // lines: 17 full lines and a last line of 44.
        QCOMPARE(lines.size(), (1336 + 75) / 76);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines[i].size(), 76);
        QCOMPARE(QByteArray::fromBase64(lines.join(QString()).toLatin1()), bytes);
    }

    // Long fields are folded at blanks only when they would pass the 998-octet line limit, and unfold to the
    // same value.
    void longFields_data()
    {
        QTest::addColumn<int>("recipients");
        QTest::addColumn<int>("references");
        QTest::addColumn<bool>("folded");
        // Twenty recipients make a To value of about 560 characters, under the limit, so nothing
        // in the message folds. Two hundred recipients, or 120 references of 16–18 characters
        // each, go well past it.
        QTest::newRow("short To list on one line") << 20 << 0 << false;
        QTest::newRow("long To list") << 200 << 0 << true;
        QTest::newRow("long References") << 1 << 120 << true;
    }
    void longFields()
    {
        QFETCH(int, recipients);
        QFETCH(int, references);
        QFETCH(bool, folded);
        OutgoingMessage message = simpleMessage();
        message.to.clear();
        QStringList to;
        for (int i = 0; i < recipients; ++i) {
            message.to.append({u"Person %1"_qs.arg(i), u"p%1@example.com"_qs.arg(i)});
            to.append(u"Person %1 <p%1@example.com>"_qs.arg(i));
        }
        QStringList ids;
        for (int i = 0; i < references; ++i) {
            message.references.append(u"r%1@example.com"_qs.arg(i));
            ids.append(u"<r%1@example.com>"_qs.arg(i));
        }
        const QByteArray raw = MIMEBuilder::build(message, u"id@x.org"_qs, {}, false);
        QVERIFY(longestLine(raw) <= 998);
        QCOMPARE(raw.contains("\r\n "), folded);
        // Unfolding gives back exactly the joined list, so folding only puts a CRLF before a blank
        // that was already there.
        QCOMPARE(headerValue(QString::fromUtf8(raw), u"To"_qs), to.join(u", "_qs));
        if (references > 0)
            QCOMPARE(headerValue(QString::fromUtf8(raw), u"References"_qs), ids.join(u' '));
    }

    void longFileNameIsContinued()
    {
        // Each "é" percent-encodes to six characters, so the name needs about 2400, too many for
        // one line. It is split into numbered RFC 2231 continuations, and only the first one
        // carries the charset.
        const QString name = u"é"_qs.repeated(400) + u".txt"_qs;
        const QByteArray raw = MIMEBuilder::build(simpleMessage(), u"id@x.org"_qs, {{file(name, u"text/plain"_qs), "x"}}, false);
        QVERIFY(longestLine(raw) <= 998);
        QVERIFY(raw.contains("filename*0*=UTF-8''%C3%A9"));
        QVERIFY(raw.contains(" filename*1*=%C3%A9"));
        // ParsedMessage must join the continuations back into the original name.
        const ParsedMessage parsed = ParsedMessage::from(raw);
        QCOMPARE(parsed.attachments.size(), 1);
        QCOMPARE(parsed.attachments.first().first.filename, name);
    }

    void newMessageID_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("domain");
        // The domain is the lower-cased text after "@". An address without "@" is used whole. An
        // empty address or a domain with a blank or bracket gets the fallback domain.
        QTest::newRow("ordinary") << u"ann@Mail.Example.COM"_qs << u"mail.example.com"_qs;
        QTest::newRow("empty address") << QString() << u"wrenfield.local"_qs;
        QTest::newRow("no at sign") << u"LocalHost"_qs << u"localhost"_qs;
        QTest::newRow("domain with a blank") << u"a@b c"_qs << u"wrenfield.local"_qs;
        QTest::newRow("domain with a bracket") << u"a@b>c"_qs << u"wrenfield.local"_qs;
    }
    void newMessageID()
    {
        QFETCH(QString, email);
        QFETCH(QString, domain);
        const QString id = MIMEBuilder::newMessageID({QString(), email});
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@"_qs).match(id).hasMatch(),
                 qPrintable(id));
        // 37 skips the 36-character UUID and the "@".
        QCOMPARE(id.mid(37), domain);
        QVERIFY(id != MIMEBuilder::newMessageID({QString(), email}));
    }

    void roundTrip()
    {
        const QList<Generated> messages = generatedMessages();
        // The line limit is checked for all 40 messages even when Python is absent.
        for (const Generated &g : messages)
            QVERIFY(longestLine(g.raw) <= 998);

        if (!QFile::exists(pythonPath))
            QSKIP("no /usr/bin/python3");
        QString error;
        const QList<QJsonObject> python = readWithPython(messages, &error);
        QVERIFY2(python.size() == messages.size(), qPrintable(error));

        for (qsizetype i = 0; i < messages.size(); ++i) {
            const Generated &g = messages[i];
            const QJsonObject &p = python[i];
            const QString where = u"message %1"_qs.arg(i);
            // The script reports whatever defects its parser noticed; any defect fails the
            // message, with the list shown.
            QVERIFY2(p[u"defects"_qs].toArray().isEmpty(),
                     qPrintable(where + u": "_qs + QString::fromUtf8(QJsonDocument(p[u"defects"_qs].toArray()).toJson())));
            QVERIFY2(p[u"longestLine"_qs].toInt() <= 998, qPrintable(where));
            // Every line must end in CRLF; a bare LF counts against the message.
            QCOMPARE(p[u"bareLineFeeds"_qs].toInt(), 0);
            QCOMPARE(p[u"from"_qs].toArray(), jsonAddresses({g.message.from}));
            QCOMPARE(p[u"to"_qs].toArray(), jsonAddresses(g.message.to));
            QCOMPARE(p[u"subject"_qs].toString(), g.message.subject);
            QCOMPARE(normalisedBreaks(p[u"text"_qs].toString()), g.message.text);
            QCOMPARE(normalisedBreaks(p[u"html"_qs].toString()), g.message.html);
            const QJsonArray files = p[u"files"_qs].toArray();
            QCOMPARE(files.size(), g.files.size());
            for (qsizetype k = 0; k < g.files.size(); ++k) {
                const auto &[attachment, bytes] = g.files[k];
                const QJsonObject f = files[k].toObject();
                QCOMPARE(f[u"filename"_qs].toString(), withoutControls(attachment.filename));
                QCOMPARE(f[u"disposition"_qs].toString(), attachment.isInline ? u"inline"_qs : u"attachment"_qs);
                // The script returns file contents as base64 inside its JSON.
                QCOMPARE(QByteArray::fromBase64(f[u"bytes"_qs].toString().toLatin1()), bytes);
            }
        }

        // The same messages are read back with ParsedMessage as well.
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const Generated &g = messages[i];
            const ParsedMessage parsed = ParsedMessage::from(g.raw);
            // A missing text or HTML part reads as "(none)" and so fails the comparison, even when
            // the source body is empty.
            QCOMPARE(parsed.text.value_or(u"(none)"_qs), g.message.text);
            QCOMPARE(normalisedBreaks(parsed.html.value_or(u"(none)"_qs)), g.message.html);
            // The subject must decode back exactly, line breaks and tabs included, since these
            // travel inside encoded words.
            QCOMPARE(MIMEWords::decode(parsed.headers.value(u"Subject").value_or(QString())), g.message.subject);
            const auto from = MailAddress::parseOne(parsed.headers.value(u"From").value_or(QString()));
            QVERIFY(from.has_value());
            QCOMPARE(from->name, withoutControls(g.message.from.name));
            QCOMPARE(from->email, withoutControls(g.message.from.email));
            // A reader may also list an inline picture as a file; only the other files are counted here.
            QList<std::pair<Attachment, QByteArray>> files;
            for (const auto &entry : parsed.attachments) {
                if (!entry.first.contentID || !parsed.inlineParts.contains(*entry.first.contentID))
                    files.append(entry);
            }
            qsizetype next = 0;
            for (const auto &[attachment, bytes] : g.files) {
                // Inline pictures are matched by content ID among the inline parts. Every other
                // file is matched in order against the remaining attachments, with an empty media
                // type expected to come back as application/octet-stream.
                if (attachment.isInline && attachment.contentID && attachment.mimeType.startsWith(u"image/"_qs)) {
                    QCOMPARE(parsed.inlineParts.value(*attachment.contentID).mime, attachment.mimeType);
                    QCOMPARE(parsed.inlineParts.value(*attachment.contentID).data, bytes);
                    continue;
                }
                QVERIFY(next < files.size());
                const auto &[back, backBytes] = files[next++];
                QCOMPARE(back.filename, withoutControls(attachment.filename));
                QCOMPARE(backBytes, bytes);
                QCOMPARE(back.mimeType, attachment.mimeType.isEmpty() ? u"application/octet-stream"_qs : attachment.mimeType);
            }
            // No attachments may be left over beyond those that were sent.
            QCOMPARE(next, files.size());
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(MIMEBuilderTest)
#include "tst_MIMEBuilder.moc"
