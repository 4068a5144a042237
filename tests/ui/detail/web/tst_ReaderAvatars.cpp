#include "NoPictureFetcher.h"
#include "ReaderAvatars.h"
#include "SenderPhotos.h"
#include "TestPicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

namespace {

using TestSupport::pngOf;

MessageSummary from(const QString &id, const QString &email)
{
    MessageSummary message;
    message.id = id;
    message.from = MailAddress{u"Sender"_qs, email};
    return message;
}

// A page of two messages over a private picture service; every script the page is sent is kept, as
// the token and source it carries.
struct Page {
    QTemporaryDir root;
    std::shared_ptr<TestSupport::NoPictureFetcher> fetcher = std::make_shared<TestSupport::NoPictureFetcher>();
    SenderPhotos photos{root.path() + u"/SenderPhotos"_qs, fetcher};
    QList<QJsonArray> written;
    ReaderAvatars avatars{photos, [this](const QString &script, std::function<void(const QVariant &)>) {
                              const qsizetype open = script.lastIndexOf(u".apply(null,"_qs);
                              const QString json = script.mid(open + 12).chopped(1);
                              written.append(QJsonDocument::fromJson(json.toUtf8()).array());
                          }};
    QList<MessageSummary> thread{from(u"a"_qs, u"Ann@Elm.example"_qs), from(u"b"_qs, u"bo@oak.example"_qs)};

    void showPicture(const QString &email, QColor colour)
    {
        Account account;
        account.email = email;
        account.profilePhoto = pngOf({40, 40}, colour);
        photos.updateAccountPhotos({account});
    }

    void load() { avatars.pageLoading(thread, {{u"m0"_qs, u"a"_qs}, {u"m1"_qs, u"b"_qs}}); }

    // The token of each write, and whether it put a picture in.
    QList<std::pair<QString, bool>> writes() const
    {
        QList<std::pair<QString, bool>> out;
        for (const QJsonArray &arguments : written)
            out.append({arguments.at(0).toString(), arguments.at(1).toString().startsWith(u"data:image/png;base64,")});
        return out;
    }
};

using Writes = QList<std::pair<QString, bool>>;

} // namespace

// The open page's sender pictures follow the picture service: written once the page is ready, again
// only when a picture changes, taken out when it goes; none asked for while pictures are off.
class tst_ReaderAvatars : public QObject
{
    Q_OBJECT

private slots:
    void writtenOnceThePageIsReady();
    void followsChangesWithoutRepeating();
    void pictureOffAsksNothingAndTakesPicturesOut();
    void sendersAreAskedForOnce();
    void sourceDecodesToThePicture();
};

void tst_ReaderAvatars::writtenOnceThePageIsReady()
{
    Page page;
    page.showPicture(u"ann@elm.example"_qs, Qt::red);
    page.load();
    QVERIFY(page.written.isEmpty());
    page.avatars.pageReady();
    // The sender's address as written in another case still finds the account picture.
    QCOMPARE(page.writes(), (Writes{{u"m0"_qs, true}}));

    // A new page starts again from initials.
    page.written.clear();
    page.load();
    page.avatars.pageReady();
    QCOMPARE(page.writes(), (Writes{{u"m0"_qs, true}}));
}

void tst_ReaderAvatars::followsChangesWithoutRepeating()
{
    Page page;
    page.load();
    page.avatars.pageReady();
    QVERIFY(page.written.isEmpty());

    page.showPicture(u"bo@oak.example"_qs, Qt::blue);
    QCOMPARE(page.writes(), (Writes{{u"m1"_qs, true}}));
    page.avatars.refresh();
    QCOMPARE(page.written.size(), 1);

    page.showPicture(u"bo@oak.example"_qs, Qt::green);
    QCOMPARE(page.writes(), (Writes{{u"m1"_qs, true}, {u"m1"_qs, true}}));
    QVERIFY(page.written[0] != page.written[1]);

    page.photos.updateAccountPhotos({});
    QCOMPARE(page.writes(), (Writes{{u"m1"_qs, true}, {u"m1"_qs, true}, {u"m1"_qs, false}}));
    QVERIFY(page.written.back().at(1).isNull());
    page.avatars.refresh();
    QCOMPARE(page.written.size(), 3);

    page.avatars.pageGone();
    page.showPicture(u"bo@oak.example"_qs, Qt::blue);
    QCOMPARE(page.written.size(), 3);
}

void tst_ReaderAvatars::pictureOffAsksNothingAndTakesPicturesOut()
{
    Page page;
    page.showPicture(u"ann@elm.example"_qs, Qt::red);
    page.photos.setEnabled(false);
    page.load();
    page.avatars.pageReady();
    QTest::qWait(300);
    QCOMPARE(page.fetcher->asked, 0);
    QVERIFY(page.written.isEmpty());

    page.photos.setEnabled(true);
    QCOMPARE(page.writes(), (Writes{{u"m0"_qs, true}}));
    page.photos.setEnabled(false);
    QCOMPARE(page.writes(), (Writes{{u"m0"_qs, true}, {u"m0"_qs, false}}));
}

void tst_ReaderAvatars::sendersAreAskedForOnce()
{
    Page page;
    page.showPicture(u"ann@elm.example"_qs, Qt::red);
    page.load();
    // The account's own address is never looked up; the other sender is, once.
    QTRY_COMPARE(page.fetcher->asked, 1);
    page.load();
    page.avatars.pageReady();
    QTest::qWait(300);
    QCOMPARE(page.fetcher->asked, 1);
}

void tst_ReaderAvatars::sourceDecodesToThePicture()
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    const std::optional<QString> source = ReaderAvatars::dataURL(picture);
    QVERIFY(source);
    const QByteArray png = QByteArray::fromBase64(source->sliced(22).toLatin1());
    QCOMPARE(QImage::fromData(png, "PNG").pixelColor(4, 4), QColor(Qt::magenta));
    QVERIFY(!ReaderAvatars::dataURL(QImage()));
}

QTEST_MAIN(tst_ReaderAvatars)
#include "tst_ReaderAvatars.moc"
