/*
 * Tests the address reader and the address value type with Qt Test, mostly as data-driven pairs in
 * which each `_data` slot fills a table of rows and its partner slot runs once per row. The pairs
 * cover `parseList`, `parseOne`, `isValid` and the derived strings, and separate slots check
 * `headerValue` and equality. `agreesWithPython` reads From and To fields from message corpora
 * through `addressHeaders` and sends their values as one JSON array to a Python script. It then
 * checks that every header where `parseList` and Python disagree is keyed in
 * `expectedDifferences`, and that every keyed entry still disagrees.
 */
#include "MailAddress.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// Registering the type lets `derivedValues_data` use `MailAddress` as a column type.
Q_DECLARE_METATYPE(MailAddress)

namespace {

using Addresses = QList<MailAddress>;

QString printed(const Addresses &addresses)
{
    QStringList parts;
    for (const MailAddress &address : addresses)
        parts.append(u"(\""_qs + address.name + u"\", \""_qs + address.email + u"\")"_qs);
    return u"["_qs + parts.join(u", "_qs) + u"]"_qs;
}

// One header field as read from a message file, after unfolding (RFC 5322 section 2.2.3).
struct HeaderLine {
    // Base name only, without the folder, because it forms the first half of the difference-table
    // key.
    QString file;
    // Always lower case, and only "from" or "to".
    QString name;
    // The text after the first colon, decoded as UTF-8 and trimmed, with continuation lines joined
    // on.
    QString value;
};

// Returns the From and To fields of one message in file order, with several per file if it repeats
// them.
QList<HeaderLine> addressHeaders(const QString &path)
{
    QFile file(path);
    // An unreadable file adds no headers and doesn't fail the test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    // Turning CRLF into LF lets one search find the blank line that ends the header block in
    // either line-ending style.
    data.replace("\r\n", "\n");
    const qsizetype end = data.indexOf("\n\n");
    // Without a blank line the whole file is read as headers.
    const QList<QByteArray> lines = (end < 0 ? data : data.first(end)).split('\n');
    QList<QByteArray> fields;
    for (const QByteArray &line : lines) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty())
            fields.last() += line;
        else
            fields.append(line);
    }
    QList<HeaderLine> headers;
    for (const QByteArray &field : fields) {
        const qsizetype colon = field.indexOf(':');
        // Skips lines with no colon, and lines that start with one and so have an empty name.
        if (colon <= 0)
            continue;
        // Lowercasing and trimming let "FROM" or "To " match.
        const QByteArray name = field.first(colon).trimmed().toLower();
        if (name != "from" && name != "to")
            continue;
        headers.append({QFileInfo(path).fileName(), QString::fromLatin1(name),
                        QString::fromUtf8(field.sliced(colon + 1)).trimmed()});
    }
    return headers;
}

// Addresses where this client reads a header differently from Python's email package on
// purpose. Key: file name and header name; value: the reason, a rule of the address reader.
const QHash<QString, QString> &expectedDifferences()
{
    // Built once, on the first call, from the key and reason pairs in the included file.
    static const QHash<QString, QString> differences{
#include "data/address_differences.inc"
    };
    return differences;
}

} // namespace

// Each `_data` slot defines columns and rows, and Qt Test runs the matching slot once per row with
// QFETCH reading that row.
class MailAddressTest : public QObject {
    Q_OBJECT

private slots:
    void parseList_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Addresses>("expected");

        // Shorthands reused as expected emails in several rows.
        const QString a = u"ana@example.com"_qs;
        const QString b = u"bo@example.org"_qs;
        QTest::newRow("a quoted name with a comma stays one person")
            << u"\"Lovelace, Ada\" <ana@example.com>, bo@example.org"_qs
            << Addresses{{u"Lovelace, Ada"_qs, a}, {QString(), b}};
        QTest::newRow("an encoded name is decoded")
            << u"=?UTF-8?B?QWRhIEzDtnZlbGFjZQ==?= <ana@example.com>"_qs << Addresses{{u"Ada Lövelace"_qs, a}};
        // A group with no members yields an empty list, not an entry for the group name.
        QTest::newRow("undisclosed-recipients:; is nobody") << u"undisclosed-recipients:;"_qs << Addresses{};
        QTest::newRow("a group's members are read without its name")
            << u"Team: ana@example.com, bo@example.org;"_qs << Addresses{{QString(), a}, {QString(), b}};
        QTest::newRow("the old form address (Name)")
            << u"ana@example.com (Ada Lovelace)"_qs << Addresses{{u"Ada Lovelace"_qs, a}};
        QTest::newRow("an escaped quote inside a name doesn't split the list")
            << u"\"Ada \\\"Countess\\\" Lovelace\" <ana@example.com>, bo@example.org"_qs
            << Addresses{{u"Ada \"Countess\" Lovelace"_qs, a}, {QString(), b}};
        QTest::newRow("an escaped backslash in a quoted name is one backslash")
            << u"\"Sales \\\\ Ops\" <ana@example.com>"_qs << Addresses{{u"Sales \\ Ops"_qs, a}};
        QTest::newRow("<address> alone") << u"<a@b.co>"_qs << Addresses{{QString(), u"a@b.co"_qs}};
        QTest::newRow("trailing commas and spaces are ignored") << u" a@b.co , , "_qs
                                                                << Addresses{{QString(), u"a@b.co"_qs}};
        QTest::newRow("a word after the closing bracket is ignored")
            << u"<a@b.co> alone"_qs << Addresses{{QString(), u"a@b.co"_qs}};
        QTest::newRow("semicolons separate like commas") << u"a@b.co; c@d.co"_qs
                                                         << Addresses{{QString(), u"a@b.co"_qs}, {QString(), u"c@d.co"_qs}};
        QTest::newRow("a comma inside angle brackets does not split")
            << u"Ann <a,x@b.co>, c@d.co"_qs << Addresses{{u"Ann"_qs, u"a,x@b.co"_qs}, {QString(), u"c@d.co"_qs}};
        // "Ann" and "<nobody>" have no @, so only the middle piece survives.
        QTest::newRow("pieces without @ are dropped") << u"Ann, bo@example.org, <nobody>"_qs
                                                      << Addresses{{QString(), b}};
        // With no closing quote the comma never splits, and the bare form strips the lone leading
        // quote, leaving one email holding all the rest.
        QTest::newRow("unclosed quote swallows the rest") << u"\"Ann, a@b.co, c@d.co"_qs
                                                          << Addresses{{QString(), u"Ann, a@b.co, c@d.co"_qs}};
        // "a@b" fails `isValid` (one-label domain) yet is returned twice, so parseList neither
        // validates nor merges.
        QTest::newRow("no de-duplication and no validity filter")
            << u"a@b, a@b"_qs << Addresses{{QString(), u"a@b"_qs}, {QString(), u"a@b"_qs}};
        QTest::newRow("folded header white space is trimmed")
            << u"\r\n Ann Bee\r\n <a@b.co>\r\n"_qs << Addresses{{u"Ann Bee"_qs, u"a@b.co"_qs}};
        // U+0040 followed by U+0301 is not read as an at sign, so the first piece has no @ and is
        // dropped.
        QTest::newRow("an @ carrying a combining mark is no at sign")
            << u"a\u0040\u0301b.co, c@d.co"_qs << Addresses{{QString(), u"c@d.co"_qs}};
        // The comma followed by U+0301 doesn't separate, so the whole input stays one address.
        QTest::newRow("a comma carrying a combining mark does not split")
            << u"a@b.co,\u0301c@d.co"_qs << Addresses{{QString(), u"a@b.co,\u0301c@d.co"_qs}};
        // A null string gives an empty list.
        QTest::newRow("empty") << QString() << Addresses{};
    }

    void parseList()
    {
        QFETCH(QString, input);
        QFETCH(Addresses, expected);
        const Addresses actual = MailAddress::parseList(input);
        // The message prints the actual list first, then the expected one.
        QVERIFY2(actual == expected, qPrintable(printed(actual) + u" instead of "_qs + printed(expected)));
    }

    void parseOne_data()
    {
        QTest::addColumn<QString>("input");
        // False means `parseOne` returns no value, and in such rows the name and email columns
        // aren't checked.
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");

        // A colon marks a group name only before any @, < or quote, as this row and the next two
        // show.
        QTest::newRow("colon after @ is no group") << u"a@b.co:x"_qs << true << QString() << u"a@b.co:x"_qs;
        QTest::newRow("colon after < is no group") << u"Ann <a@b.co:25>"_qs << true << u"Ann"_qs << u"a@b.co:25"_qs;
        QTest::newRow("colon after a quote is no group")
            << u"\"Re: Ann\" <a@b.co>"_qs << true << u"Re: Ann"_qs << u"a@b.co"_qs;
        QTest::newRow("group name then an address") << u"Team: Ann <a@b.co>"_qs << true << u"Ann"_qs << u"a@b.co"_qs;
        QTest::newRow("empty group") << u"Team:   "_qs << false << QString() << QString();
        // Without a closing bracket the bracket and name stay in the email, and only the outer
        // spaces are trimmed.
        QTest::newRow("no closing bracket falls back to the bare form")
            << u"  Ann Bee <a@b.co  "_qs << true << QString() << u"Ann Bee <a@b.co"_qs;
        QTest::newRow("comment form without @ gives nothing even with a bracket later")
            << u"nobody (Ann)"_qs << false << QString() << QString();
        QTest::newRow("comment with an encoded word")
            << u"a@b.co (=?iso-8859-1?q?Ren=E9?=)"_qs << true << u"René"_qs << u"a@b.co"_qs;
        QTest::newRow("angle form without @") << u"Ann <local>"_qs << false << QString() << QString();
        QTest::newRow("a single quote character is kept") << u"\" <a@b.co>"_qs << true << u"\""_qs << u"a@b.co"_qs;
        QTest::newRow("quotes kept when only one end has one")
            << u"\"Ann <a@b.co>"_qs << true << u"\"Ann"_qs << u"a@b.co"_qs;
        // The last bracket pair gives the email, and everything before it, earlier brackets
        // included, becomes the name.
        QTest::newRow("last brackets win") << u"<x@y.z> Ann <a@b.co>"_qs << true << u"<x@y.z> Ann"_qs << u"a@b.co"_qs;
        QTest::newRow("bare form strips brackets, quotes and spaces at the ends")
            << u"  \"<a@b.co\" "_qs << true << QString() << u"a@b.co"_qs;
        QTest::newRow("quoted local part keeps its quotes")
            << u"\"john doe\"@example.org"_qs << true << QString() << u"\"john doe\"@example.org"_qs;
        QTest::newRow("quoted local part in brackets") << u"<\"john doe\"@example.org>"_qs << true << QString()
                                                       << u"\"john doe\"@example.org"_qs;
        QTest::newRow("leading comment dropped") << u"(lead) v@example.org"_qs << true << QString() << u"v@example.org"_qs;
        QTest::newRow("nested leading comment dropped")
            << u"(a (b) c) Ann <v@example.org>"_qs << true << u"Ann"_qs << u"v@example.org"_qs;
        // A comment is dropped only when it is closed.
        QTest::newRow("unclosed leading comment is kept") << u"(lead v@example.org"_qs << true << QString()
                                                                << u"(lead v@example.org"_qs;
        // The route part up to and including the colon inside the brackets is removed.
        QTest::newRow("obsolete route dropped") << u"<@relay.example:user@example.org>"_qs << true << QString()
                                                << u"user@example.org"_qs;
        QTest::newRow("obsolete route of two relays dropped")
            << u"Ann <@a.example,@b.example:user@example.org>"_qs << true << u"Ann"_qs << u"user@example.org"_qs;
        // Inside quotes a backslash escapes the next character and is removed, while the next row
        // shows that outside quotes it is kept.
        QTest::newRow("quoted-pair in a quoted name") << u"\"a\\b\" <v@example.org>"_qs << true << u"ab"_qs
                                                      << u"v@example.org"_qs;
        QTest::newRow("backslash in an unquoted name stays") << u"DOMAIN\\user <v@example.org>"_qs << true
                                                             << u"DOMAIN\\user"_qs << u"v@example.org"_qs;
        // U+2028 counts as white space along with the ASCII characters.
        QTest::newRow("only white space") << u" \t\r\n\u2028"_qs << false << QString() << QString();
    }

    void parseOne()
    {
        QFETCH(QString, input);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, email);
        const std::optional<MailAddress> address = MailAddress::parseOne(input);
        // Presence is compared first, and the fields only when an address came back.
        QCOMPARE(address.has_value(), found);
        if (address) {
            QCOMPARE(address->name, name);
            QCOMPARE(address->email, email);
        }
    }

    void isValid_data()
    {
        // The rows show that a valid address needs one @, a non-empty local part, a domain of at
        // least two labels with no empty label and no hyphen at a label's edge, and no white
        // space, brackets or commas anywhere, with nothing trimmed.
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("short address") << u"a@b.co"_qs << true;
        QTest::newRow("dots and plus, three labels") << u"ada.lovelace+mail@mx.example.com"_qs << true;
        QTest::newRow("non-ASCII domain") << u"a@müller.de"_qs << true;
        QTest::newRow("one-letter labels") << u"a@b.c"_qs << true;
        QTest::newRow("one-label domain") << u"a@b"_qs << false;
        QTest::newRow("doubled at sign") << u"a@@b.co"_qs << false;
        QTest::newRow("space inside") << u"a b@example.com"_qs << false;
        QTest::newRow("empty local part") << u"@b.co"_qs << false;
        QTest::newRow("doubled dot") << u"a@b..co"_qs << false;
        QTest::newRow("dot after the at sign") << u"a@.b.co"_qs << false;
        QTest::newRow("dot at the end") << u"a@b.co."_qs << false;
        QTest::newRow("hyphen after the at sign") << u"a@-b.co"_qs << false;
        QTest::newRow("hyphen ending a label") << u"a@b-.co"_qs << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no-break space is white space") << u"a\u00a0@b.co"_qs << false;
        QTest::newRow("line separator") << u"a@b.co\u2028"_qs << false;
        QTest::newRow("bracket") << u"<a@b.co"_qs << false;
        QTest::newRow("comma") << u"a,c@b.co"_qs << false;
        QTest::newRow("trailing newline is not trimmed") << u"a@b.co\n"_qs << false;
    }

    void isValid()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        // The name is left empty so each row varies only the email.
        QCOMPARE((MailAddress{QString(), email}.isValid()), valid);
    }

    // `display` is the name if non-empty, else the part before @, `plain` is "name <email>" or the
    // bare email, `id` is the lowercased email, and `domain` is lowercased.
    void derivedValues_data()
    {
        QTest::addColumn<MailAddress>("address");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("id");

        QTest::newRow("name and address") << MailAddress{u"Ada Lovelace"_qs, u"Ada@Example.COM"_qs} << u"Ada Lovelace"_qs
                                          << u"Ada Lovelace <Ada@Example.COM>"_qs << u"Ada"_qs << u"example.com"_qs
                                          << u"ada@example.com"_qs;
        QTest::newRow("no name") << MailAddress{QString(), u"bo@example.org"_qs} << u"bo"_qs << u"bo@example.org"_qs
                                 << u"bo"_qs << u"example.org"_qs << u"bo@example.org"_qs;
        QTest::newRow("spaces-only name counts") << MailAddress{u"  "_qs, u"bo@x.org"_qs} << u"  "_qs
                                                 << u"   <bo@x.org>"_qs << u"  "_qs << u"x.org"_qs << u"bo@x.org"_qs;
        // Without @ the domain is the whole lowercased email.
        QTest::newRow("no at sign") << MailAddress{QString(), u"LOCAL"_qs} << u"LOCAL"_qs << u"LOCAL"_qs << u"LOCAL"_qs
                                    << u"local"_qs << u"local"_qs;
        QTest::newRow("at sign last") << MailAddress{QString(), u"Bo@"_qs} << u"Bo"_qs << u"Bo@"_qs << u"Bo"_qs
                                      << u"bo"_qs << u"bo@"_qs;
        // With "@@" both sides of every at sign are empty, so display falls back to the whole
        // email and the domain is empty.
        QTest::newRow("only at signs") << MailAddress{QString(), u"@@"_qs} << u"@@"_qs << u"@@"_qs << u"@@"_qs
                                       << QString() << u"@@"_qs;
        // With nothing before the @, display falls back to the domain.
        QTest::newRow("leading at sign") << MailAddress{QString(), u"@host.org"_qs} << u"host.org"_qs
                                         << u"@host.org"_qs << u"host.org"_qs << u"host.org"_qs << u"@host.org"_qs;
        QTest::newRow("empty") << MailAddress{} << QString() << QString() << QString() << QString() << QString();
    }

    void derivedValues()
    {
        QFETCH(MailAddress, address);
        // QTEST compares each value with the named column of the current row.
        QTEST(address.display(), "display");
        QTEST(address.plain(), "plain");
        QTEST(address.firstName(), "firstName");
        QTEST(address.domain(), "domain");
        QTEST(address.id(), "id");
    }

    void headerValueEncodesTheName()
    {
        // Without a name the header value is the bare email with no brackets.
        QCOMPARE((MailAddress{QString(), u"a@b.co"_qs}.headerValue()), u"a@b.co"_qs);
        QCOMPARE((MailAddress{u"Ann Bee"_qs, u"a@b.co"_qs}.headerValue()), u"Ann Bee <a@b.co>"_qs);
        const QString encoded = MailAddress{u"Zoë"_qs, u"z@b.co"_qs}.headerValue();
        // Only the encoded-word delimiters are checked, so the charset and encoding chosen inside
        // are not pinned down.
        QVERIFY2(encoded.startsWith(u"=?"_qs) && encoded.endsWith(u"?= <z@b.co>"_qs), qPrintable(encoded));
        // The written form reads back to the same address.
        for (const QString &name : {u"Zoë"_qs, u"Lovelace, Ada"_qs, u"Ann \"Q\" Bee"_qs}) {
            const MailAddress address{name, u"x@b.co"_qs};
            // Names with non-ASCII text, a comma and double quotes must come out of `headerValue`
            // in a form that parseList reads back as exactly one equal address.
            QCOMPARE(MailAddress::parseList(address.headerValue()), QList<MailAddress>{address});
        }
    }

    void equalityIsExact()
    {
        const MailAddress lower{u"Ann"_qs, u"a@b.co"_qs};
        const MailAddress upper{u"Ann"_qs, u"A@B.CO"_qs};
        // Equality compares the email case-sensitively, while `id` folds case, so these two are
        // unequal but share an id.
        QVERIFY(lower != upper);
        QCOMPARE(lower.id(), upper.id());
        // A different name alone makes two addresses unequal.
        QVERIFY(lower != (MailAddress{u"Anne"_qs, u"a@b.co"_qs}));
    }

    // From and To of real-world and hostile messages, against Python's email package.
    void agreesWithPython()
    {
        const QStringList folders{TestSupport::corpusFolder() + u"/mimekit/messages"_qs,
                                  u"/usr/lib/python3.11/test/test_email/data"_qs};
        QList<HeaderLine> headers;
        for (const QString &folder : folders) {
            const QDir dir(folder);
            // One missing folder skips the whole comparison, not just that folder.
            if (!dir.exists())
                QSKIP(qPrintable(folder + u" is absent: the corpus comparison needs it"_qs));
            // Sorting by name keeps the header order, and so the result indices, the same between
            // runs.
            for (const QString &name : dir.entryList({u"*.txt"_qs, u"*.eml"_qs}, QDir::Files, QDir::Name))
                headers += addressHeaders(dir.filePath(name));
        }
        if (!QFile::exists(u"/usr/bin/python3"_qs))
            QSKIP("/usr/bin/python3 is absent");
        // Guards against a corpus that yields too few headers for the comparison to mean anything.
        QVERIFY(headers.size() > 100);

        QJsonArray values;
        for (const HeaderLine &header : headers)
            values.append(header.value);
        QProcess python;
        // The script reads the JSON array from standard input and writes one result per value to
        // standard output.
        python.start(u"/usr/bin/python3"_qs, {TestSupport::testDataFolder() + u"/getaddresses.py"_qs});
        QVERIFY(python.waitForStarted());
        python.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
        // Closing the write channel gives the script end of input, without which it would wait
        // until the 60 s timeout.
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Output that is not a JSON array parses as an empty array, which the size check then
        // catches.
        const QJsonArray results = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // Results must line up one for one with `headers`, in order.
        QCOMPARE(results.size(), headers.size());

        QStringList unexpected;
        QSet<QString> seenDifferences;
        int agreed = 0;
        for (qsizetype i = 0; i < headers.size(); ++i) {
            Addresses theirs;
            // An object result means Python raised, and it becomes a single address named "<Python
            // raised>" carrying the error text, which can only match through a listed difference.
            if (results[i].isObject())
                theirs.append({u"<Python raised>"_qs, results[i].toObject().value(u"error"_qs).toString()});
            // For an object result `toArray` is empty, so this loop adds nothing.
            for (const QJsonValue &pair : results[i].toArray()) {
                const QString email = pair.toArray()[1].toString();
                // getaddresses reports "nothing here" as an empty pair.
                if (!email.isEmpty() || !pair.toArray()[0].toString().isEmpty())
                    theirs.append({pair.toArray()[0].toString(), email});
            }
            const Addresses ours = MailAddress::parseList(headers[i].value);
            // The key is the file name, a space and the header name, such as "x.eml from", shared
            // by every field of that name in the file.
            const QString key = headers[i].file + u' ' + headers[i].name;
            if (ours == theirs) {
                ++agreed;
                // A listed header that now agrees fails the test, so stale entries don't pile up.
                QVERIFY2(!expectedDifferences().contains(key),
                         qPrintable(key + u" now agrees with Python: remove it from the difference table"_qs));
                continue;
            }
            seenDifferences.insert(key);
            if (!expectedDifferences().contains(key)) {
                // Long values are cut to keep each warning readable.
                unexpected.append(key + u": "_qs + headers[i].value.left(160) + u"\n    ours   "_qs
                                  + printed(ours).left(300) + u"\n    Python "_qs + printed(theirs).left(300));
            }
        }
        // Every listed key must still be seen disagreeing, which catches entries for files that
        // were removed.
        for (auto it = expectedDifferences().cbegin(); it != expectedDifferences().cend(); ++it)
            QVERIFY2(seenDifferences.contains(it.key()), qPrintable(it.key() + u" is listed but not seen"_qs));
        qInfo("%d of %lld headers read identically; %lld listed differences", agreed, qlonglong(headers.size()),
              qlonglong(seenDifferences.size()));
        // Every unlisted difference is printed before the single failure, so one run shows them
        // all.
        for (const QString &difference : std::as_const(unexpected))
            qWarning("unlisted difference: %s", qPrintable(difference));
        QVERIFY2(unexpected.isEmpty(), "headers read differently from Python and not listed (see the warnings above)");
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(MailAddressTest)
#include "tst_MailAddress.moc"
