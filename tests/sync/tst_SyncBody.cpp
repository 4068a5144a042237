#include "ParsedMessage.h"
#include "Persistence.h"
#include "SyncEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The reader's body made from raw bytes: attachment names, inline pictures, text and language.
class tst_SyncBody : public QObject {
    Q_OBJECT
private slots:
    void attachmentsGetDistinctStableNames();
    void attachmentFilesAreOwnerOnly_data();
    void attachmentFilesAreOwnerOnly();
    void bodyFields_data();
    void bodyFields();
    void pictureReferences_data();
    void pictureReferences();
};

namespace {

// A body made in a data root of its own, which lasts as long as this does.
struct MadeBody {
    QTemporaryDir root;
    MessageBody body;
    explicit MadeBody(const QByteArray &raw)
    {
        Persistence persistence(root.path());
        body = SyncEngine::body(raw, u"id"_qs, persistence.root());
    }
};

// A multipart/related mail: the HTML, then one base64 PNG part per content id, `size` bytes each.
QByteArray relatedMail(const QByteArray &html, const QList<QByteArray> &ids, qsizetype size)
{
    QByteArray raw = "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=r\r\n\r\n"
                     "--r\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QByteArray bytes(size, char('a' + i));
        raw += "--r\r\nContent-Type: image/png\r\nContent-ID: <" + ids[i] + ">\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + bytes.toBase64() + "\r\n";
    }
    return raw + "--r--\r\n";
}

// A multipart/related mail whose one PNG part of `size` bytes has no content id but a Content-Location,
// with `base` as the related part's own location when given.
QByteArray locatedMail(const QByteArray &html, const QByteArray &location, const QByteArray &base, qsizetype size)
{
    QByteArray raw = "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=r\r\n";
    if (!base.isEmpty())
        raw += "Content-Location: " + base + "\r\n";
    raw += "\r\n--r\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n--r\r\nContent-Type: image/png\r\n"
           "Content-Location: " + location + "\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + QByteArray(size, 'a').toBase64() + "\r\n--r--\r\n";
    return raw;
}

} // namespace

void tst_SyncBody::attachmentsGetDistinctStableNames()
{
    const QByteArray raw = "Subject: two files\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                           "--b\r\nContent-Type: text/plain\r\n\r\nsee files\r\n"
                           "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"Notes.txt\"\r\n\r\none\r\n"
                           "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"notes.TXT\"\r\n\r\ntwo\r\n"
                           "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"../../evil\"\r\n\r\nthree\r\n"
                           "--b--\r\n";
    QTemporaryDir root;
    Persistence persistence(root.path());
    const MessageBody first = SyncEngine::body(raw, u"acc\u0001INBOX\u00017"_qs, persistence.root());
    QCOMPARE(first.attachments.size(), 3);
    QSet<QString> names;
    const QString folder = root.path() + u"/Attachments/"_qs + Persistence::key(u"acc\u0001INBOX\u00017"_qs) + u'/';
    const QList<QByteArray> contents{"one", "two", "three"};
    for (qsizetype i = 0; i < first.attachments.size(); ++i) {
        const QString path = *first.attachments[i].localPath;
        QVERIFY2(path.startsWith(folder) && !path.mid(folder.size()).contains(u'/'), qPrintable(path));
        names.insert(path.toLower());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().trimmed(), contents[i]);
    }
    QCOMPARE(names.size(), 3);
    const MessageBody again = SyncEngine::body(raw, u"acc\u0001INBOX\u00017"_qs, persistence.root());
    for (qsizetype i = 0; i < again.attachments.size(); ++i)
        QCOMPARE(again.attachments[i].localPath, first.attachments[i].localPath);
}

void tst_SyncBody::attachmentFilesAreOwnerOnly_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("file of an earlier download, readable by all") << true;
}

// Attachments are the user's mail: whatever the umask, and whatever mode an older file had.
void tst_SyncBody::attachmentFilesAreOwnerOnly()
{
    QFETCH(bool, earlierFile);
    const QByteArray raw = "Subject: a file\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                           "--b\r\nContent-Type: text/plain\r\n\r\nsee file\r\n"
                           "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"pay.pdf\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--b--\r\n";
    QTemporaryDir root;
    Persistence persistence(root.path());
    const QString id = u"acc\u0001INBOX\u00013"_qs;
    const QString path = root.path() + u"/Attachments/"_qs + Persistence::key(id) + u"/pay.pdf"_qs;
    if (earlierFile) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stale");
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
    }
    const MessageBody body = SyncEngine::body(raw, id, persistence.root());
    QCOMPARE(body.attachments.size(), 1);
    QCOMPARE(body.attachments[0].localPath.value_or(QString()), path);
    QFile file(path);
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4\n"));
    // The message's folder too, also when an earlier download made it under the umask.
    QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_SyncBody::bodyFields_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("htmlHas");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    const QByteArray english = "The committee will meet on Thursday to review the budget and the plans for next year.";
    QTest::newRow("text only: no html, english") << QByteArray("Subject: s\r\n\r\n" + english) << QString() << QString::fromLatin1(english) << u"en"_qs;
    QTest::newRow("short text: no language") << QByteArray("Subject: s\r\n\r\nSee you at noon.") << QString() << u"See you at noon."_qs << QString();
    QTest::newRow("html only: text from html")
        << QByteArray("Subject: s\r\nContent-Type: text/html\r\n\r\n<p>Hello <b>there</b></p>") << u"<b>there</b>"_qs << u"Hello there"_qs << QString();
    QTest::newRow("cid in other case: picture embedded")
        << QByteArray("Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=r\r\n\r\n"
                      "--r\r\nContent-Type: text/html\r\n\r\n<img src=\"CID:Logo@X\">\r\n"
                      "--r\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n--r--\r\n")
        << u"data:image/png;base64,iVBORw0K"_qs << QString() << QString();
}

void tst_SyncBody::bodyFields()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, htmlHas);
    QFETCH(QString, text);
    QFETCH(QString, language);
    const MadeBody made(raw);
    const MessageBody &body = made.body;
    if (htmlHas.isEmpty()) {
        QVERIFY(!body.html);
        QCOMPARE(body.trackerCount, 0);
        QCOMPARE(body.remoteImageCount, 0);
    } else {
        QVERIFY2(body.html && body.html->contains(htmlHas), qPrintable(body.html.value_or(u"(none)"_qs)));
    }
    if (!text.isEmpty())
        QCOMPARE(body.text.value_or(QString()).trimmed(), text);
    QCOMPARE(body.language.value_or(QString()), language);
    QCOMPARE(body.rawSize, raw.size());
}

void tst_SyncBody::pictureReferences_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("embedded");
    // Content ids of the pictures left as hidden inline files, whose references stay "cid:".
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("one reference: embedded") << relatedMail("<img src=\"cid:p@x\">", {"p@x"}, 300) << 1 << QStringList();
    QTest::newRow("logo twice: both embedded")
        << relatedMail("<img src=\"cid:p@x\"><p>text</p><img src='cid:p@x'>", {"p@x"}, 3000) << 2 << QStringList();
    QTest::newRow("1,000 references to one 100 KB part")
        << relatedMail(QByteArray("<img src=\"cid:p@x\">").repeated(1000), {"p@x"}, 100'000) << 2 << QStringList{u"p@x"_qs};
    QTest::newRow("references in another case and percent-encoded")
        << relatedMail(QByteArray("<img src=\"CID:Pic%40X\">").repeated(400), {"pic@x"}, 20'000) << 2 << QStringList();
    QTest::newRow("one id the prefix of another")
        << relatedMail("<img src=\"cid:a\"><img src=\"cid:ab\">", {"a", "ab"}, 100) << 2 << QStringList();
    QTest::newRow("reference to no part stays") << relatedMail("<img src=\"cid:none\">", {"p@x"}, 100) << 0 << QStringList();
    // Past the budget the page names the part itself: its id written URL-encoded, so nothing in it ends
    // the attribute or the address.
    QTest::newRow("must stay one attribute: a quote and a space in the id")
        << relatedMail(QByteArray("<img src=\"cid:q%22%20onerror=%22x@y\">").repeated(1000), {"q\" onerror=\"x@y"},
                       100'000)
        << 2 << QStringList{u"q\" onerror=\"x@y"_qs};
    QTest::newRow("an id with ?, # and %")
        << relatedMail(QByteArray("<img src=\"cid:p%3F1%232%25@x\">").repeated(1000), {"p?1#2%@x"}, 100'000) << 2
        << QStringList{u"p?1#2%@x"_qs};
    // A picture without a content id is named by its Content-Location, as written or resolved against the
    // enclosing part's base, in an attribute or a CSS url(); a remote picture of another address stays remote.
    QTest::newRow("located, as written") << locatedMail("<img src=\"logo.png\">", "logo.png", {}, 300) << 1 << QStringList();
    QTest::newRow("located, absolute, in url()")
        << locatedMail("<td style=\"background:url('https://example.com/i/logo.png?a=1&amp;b=2')\">",
                       "https://example.com/i/logo.png?a=1&b=2", {}, 300)
        << 1 << QStringList();
    QTest::newRow("located, relative to the related part's base")
        << locatedMail("<img src=\"https://example.com/i/logo.png\"><img src='logo.png'>", "logo.png",
                       "https://example.com/i/", 300)
        << 2 << QStringList();
    QTest::newRow("located, folded header") << locatedMail("<img src=\"https://example.com/a/b/logo.png\">",
                                                           "https://example.com/a/\r\n b/logo.png", {}, 300)
                                            << 1 << QStringList();
    QTest::newRow("another address stays remote")
        << locatedMail("<img src=\"https://example.com/other.png\">", "https://example.com/logo.png", {}, 300) << 0
        << QStringList();
    QTest::newRow("located past the budget: served by its location")
        << locatedMail(QByteArray("<img src=\"https://example.com/logo.png\">").repeated(1000),
                       "https://example.com/logo.png", {}, 100'000)
        << 2 << QStringList{u"https://example.com/logo.png"_qs};
}

// However often a page names its pictures, the stored page stays within twice the message, and every
// picture it still names by content id is a hidden inline file the reader serves.
void tst_SyncBody::pictureReferences()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, embedded);
    QFETCH(QStringList, hidden);
    const MadeBody made(raw);
    const MessageBody &body = made.body;
    QVERIFY(body.html);
    const QString html = *body.html;
    QVERIFY2(html.size() <= 2 * raw.size(), qPrintable(QString::number(html.size())));
    QCOMPARE(html.count(u"data:image/png;base64,"_qs), embedded);
    QStringList files;
    for (const Attachment &attachment : body.attachments) {
        // A picture the page never shows is listed as a file, as it always was.
        if (!attachment.isInline || !attachment.contentID)
            continue;
        QVERIFY(attachment.localPath);
        files.append(*attachment.contentID);
        QFile file(*attachment.localPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), attachment.size);
        QVERIFY(!bytes.isEmpty() && bytes.count(bytes.front()) == bytes.size());
        QVERIFY(html.contains(ParsedMessage::reference(*attachment.contentID) + u'"'));
    }
    QCOMPARE(files, hidden);
    QVERIFY(!html.contains(u"\" onerror"_qs));
    // Every reference left names a part the reader can serve from its file ("none" names no part).
    QSet<QString> served;
    for (const Attachment &attachment : body.attachments)
        if (attachment.contentID && attachment.localPath && QFileInfo::exists(*attachment.localPath))
            served.insert(*attachment.contentID);
    for (qsizetype at = html.indexOf(u"cid:"_qs); at >= 0; at = html.indexOf(u"cid:"_qs, at + 1)) {
        const QString id = QUrl::fromPercentEncoding(html.sliced(at + 4, html.indexOf(u'"', at) - at - 4).toUtf8());
        QVERIFY2(served.contains(id) || id == u"none", qPrintable(id));
    }
    // Each data URL is one whole part (a run of one letter), never a part with a longer id's tail.
    const QString prefix = u"data:image/png;base64,"_qs;
    for (qsizetype at = html.indexOf(prefix); at >= 0; at = html.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        const QByteArray bytes = QByteArray::fromBase64(html.sliced(start, html.indexOf(QRegularExpression(u"[\"']"_qs), start) - start).toLatin1());
        QVERIFY(!bytes.isEmpty() && bytes.count(bytes.front()) == bytes.size());
    }
}

QTEST_GUILESS_MAIN(tst_SyncBody)
#include "tst_SyncBody.moc"
