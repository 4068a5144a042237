#include "Persistence.h"
#include "SyncEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The reader's body made from raw bytes: attachment names, inline pictures, text and language.
class tst_SyncBody : public QObject {
    Q_OBJECT
private slots:
    void attachmentsGetDistinctStableNames();
    void attachmentFilesAreOwnerOnly_data();
    void attachmentFilesAreOwnerOnly();
    void bodyFields_data();
    void bodyFields();
};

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
    const MessageBody first = SyncEngine::body(raw, u"acc\u0001INBOX\u00017"_qs, persistence);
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
    const MessageBody again = SyncEngine::body(raw, u"acc\u0001INBOX\u00017"_qs, persistence);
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
    const MessageBody body = SyncEngine::body(raw, id, persistence);
    QCOMPARE(body.attachments.size(), 1);
    QCOMPARE(body.attachments[0].localPath.value_or(QString()), path);
    QFile file(path);
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4\n"));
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
    QTemporaryDir root;
    Persistence persistence(root.path());
    const MessageBody body = SyncEngine::body(raw, u"id"_qs, persistence);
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

QTEST_GUILESS_MAIN(tst_SyncBody)
#include "tst_SyncBody.moc"
