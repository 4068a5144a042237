/*
 * Tests the sender-picture cache and the network fetcher behind it. SenderPhotosTest drives
 * SenderPhotos through a Fixture that holds a temporary directory, a fake fetcher answering from a
 * table, and a clock the test moves by hand. Fixture::reopen builds a fresh SenderPhotos over the
 * same directory, so anything that must outlive a restart is checked through files alone.
 * NetworkFetcherTest runs NetworkPictureFetcher against LoopbackServer, a small HTTP server on a
 * local address, replacing its address check and name resolver where a case needs it. main runs
 * both classes in one application and combines their exit statuses.
 */
#include "NetworkPictureFetcher.h"
#include "RunTask.h"
#include "SenderPhotos.h"
#include "TestPicture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <atomic>

namespace {

using TestSupport::pngOf;

// Answers from a table by URL; with `hold` set every answer waits for `release`.
class FakeFetcher : public QObject, public PictureFetcher {
    Q_OBJECT

public:
    // Keyed by the full URL string as requested. A URL not in the table gets a 404 answer.
    QHash<QString, Answer> answers;
    // Every URL asked for, in order. It is appended before any hold, so a held fetch already
    // counts, which lets tests count fetches in flight.
    QStringList asked;
    bool hold = false;

    // The byte limit and the redirect rule are ignored here, so the bounds SenderPhotos applies to
    // a body are tested on their own.
    QCoro::Task<std::optional<Answer>> get(QUrl url, qint64, RedirectRule) override
    {
        asked.append(url.toString());
        // Every held fetch resumes on a single emit of released. Tests clear hold before emitting
        // so that fetches started afterwards are not held too.
        if (hold)
            co_await qCoro(this, &FakeFetcher::released);
        const auto found = answers.constFind(url.toString());
        if (found == answers.cend())
            co_return std::optional<Answer>(Answer{404, QByteArray(200, 'x'), QString(), url});
        Answer answer = *found;
        // finalUrl is always the requested URL, so table entries can leave it empty and the fake
        // never reports a redirect.
        answer.finalUrl = url;
        co_return answer;
    }

signals:
    void released();
};

// A 200 answer holding a PNG of the given size. finalUrl is left empty because get fills it in.
PictureFetcher::Answer picture(QSize size)
{
    return {200, pngOf(size), u"image/png"_qs, {}};
}

// Builds the URL SenderPhotos is expected to ask for, from the hex SHA-256 of the key's UTF-8
// bytes. Tests compare it with the asked list as a string, so the key must already be normalised,
// and the query must match exactly.
QString gravatarOf(const QString &key)
{
    return u"https://gravatar.com/avatar/"_qs
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
        + u"?s=160&d=404"_qs;
}

} // namespace

class SenderPhotosTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // A new directory for each Fixture. The cache lives in a subdirectory of it, which
        // survives reopen.
        QTemporaryDir root;
        // Shared with SenderPhotos, so a test can add answers and read asked after handing the
        // fetcher over.
        std::shared_ptr<FakeFetcher> fetcher = std::make_shared<FakeFetcher>();
        // Read through the lambda passed in reopen, so moving it changes what the photos see as
        // now, even for an instance already built.
        QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        std::unique_ptr<SenderPhotos> photos;

        Fixture() { reopen(); }
        void reopen()
        {
            // The old instance is destroyed before the new one is made, so two never run on the
            // directory together. The new one starts from what is on disk, as after a restart.
            photos.reset();
            // The clock lambda captures this, so a Fixture must stay where it was built for as
            // long as photos lives.
            photos = std::make_unique<SenderPhotos>(root.path() + u"/SenderPhotos"_qs, fetcher,
                                                    [this] { return now; });
        }
    };

private slots:
    // One address, however written, is one key, one cache file and one Gravatar hash.
    void keysAndFiles_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("as is") << u"ada@example.com"_qs;
        // Leading and trailing whitespace, including the newline, is dropped and capitals are
        // lowered.
        QTest::newRow("spaces and capitals") << u"  Ada@Example.COM \n"_qs;
    }
    void keysAndFiles()
    {
        QFETCH(QString, address);
        // Both rows must give the same key, and hence the same cache file names below.
        const QString key = SenderPhotos::addressKey(address);
        QCOMPARE(key, u"ada@example.com"_qs);
        // The cache file name is taken from the prefixed key: "e:" for an address and "d:" for a
        // domain logo. The expected names are fixed strings.
        QCOMPARE(SenderPhotos::cacheFileName(u"e:"_qs + key), u"60cf948438e515fc63ecee8fa1e6dab7.png"_qs);
        QCOMPARE(SenderPhotos::cacheFileName(u"d:acme.co.uk"_qs), u"722a1277dea349afe54563bfc27001c8.png"_qs);
    }

    void logoDomain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("domain"); // empty: none
        // Host labels below the registrable domain are dropped, so mail.acme.com gives acme.com.
        QTest::newRow("company") << u"ada@mail.acme.com"_qs << u"acme.com"_qs;
        // A trailing ">" and dot are stripped and capitals lowered before the domain is taken.
        QTest::newRow("bracket, dot, capitals") << u"Ada@ACME.com.>"_qs << u"acme.com"_qs;
        QTest::newRow("two-part suffix, three labels") << u"a@acme.co.uk"_qs << u"acme.co.uk"_qs;
        // With a two-part suffix, three labels are kept rather than two.
        QTest::newRow("two-part suffix, four labels") << u"a@mail.acme.co.uk"_qs << u"acme.co.uk"_qs;
        // A bare two-part suffix is returned as it stands.
        QTest::newRow("only a two-part suffix") << u"a@co.uk"_qs << u"co.uk"_qs;
        QTest::newRow("no at sign") << u"acme.com"_qs << QString();
        QTest::newRow("one label") << u"a@localhost"_qs << QString();
        // Reserved names such as example, test and local give no domain.
        QTest::newRow("reserved: example") << u"a@shop.example"_qs << QString();
        QTest::newRow("reserved: test") << u"a@acme.test"_qs << QString();
        QTest::newRow("reserved: local") << u"a@printer.local"_qs << QString();
        // Personal mail domains give no logo domain. So do their subdomains, their regional forms
        // and hosts under one of their names.
        QTest::newRow("personal") << u"a@gmail.com"_qs << QString();
        QTest::newRow("under a personal domain") << u"a@eu.fastmail.com"_qs << QString();
        QTest::newRow("yahoo region") << u"a@yahoo.co.uk"_qs << QString();
        QTest::newRow("yahoo host") << u"a@yahoo.acme.com"_qs << QString();
        QTest::newRow("hotmail region") << u"a@hotmail.fr"_qs << QString();
        QTest::newRow("outlook region") << u"a@outlook.de"_qs << QString();
    }
    void logoDomain()
    {
        QFETCH(QString, address);
        QFETCH(QString, domain);
        // value_or(QString()) turns "none" into an empty string, which is what the empty column
        // means.
        QCOMPARE(SenderPhotos::logoDomain(address).value_or(QString()), domain);
    }

    void iconLinks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("links");
        // A sized icon ranks first, then the touch icon, then a plain unsized icon. Tag and
        // attribute names match in any case, and quotes are optional.
        QTest::newRow("ranked")
            << u"<link rel=\"apple-touch-icon\" href=\"/t.png\"><LINK REL='icon' sizes='192x192' href='/192.png'>"
               "<link rel=icon href=/i.svg>"_qs
            << QStringList{u"/192.png"_qs, u"/t.png"_qs, u"/i.svg"_qs};
        // "shortcut icon" scores the same as "icon", so the two links keep the order of the page.
        QTest::newRow("equal scores keep document order")
            << u"<link rel=\"icon\" href=\"a.ico\"><link rel=\"shortcut icon\" href=\"b.ico\">"_qs
            << QStringList{u"a.ico"_qs, u"b.ico"_qs};
        // Only the first size of a list counts. A numeric 16 still ranks ahead of "any".
        QTest::newRow("first size of a list")
            << u"<link rel=icon sizes=\"16x16 32x32\" href=x.png><link rel=icon sizes=any href=y.png>"_qs
            << QStringList{u"x.png"_qs, u"y.png"_qs};
        // Masks, data URLs, stylesheets and links without a rel are skipped, as is a tag whose
        // name only begins with "link".
        QTest::newRow("never candidates: mask, data, stylesheet, no rel")
            << u"<link rel=\"mask-icon\" href=\"m.svg\"><link rel=icon href=\"data:image/png;base64,AA\">"
               "<link rel=stylesheet href=s.css><link href=n.ico><linkx rel=icon href=z.ico>"_qs
            << QStringList{};
        // HTML entities in the href are decoded, so "&amp;" becomes "&".
        QTest::newRow("entity in query") << u"<link rel=icon href=\"/i.png?a=1&amp;b=2\">"_qs
                                         << QStringList{u"/i.png?a=1&b=2"_qs};
        QTest::newRow("no tags") << u"<html><body>hello</body></html>"_qs << QStringList{};
    }
    void iconLinks()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, links);
        QCOMPARE(SenderPhotos::iconLinks(html), links);
    }

    void attr_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value"); // "-" : none
        // Spaces around "=" are allowed, and the quoted value keeps its inner space.
        QTest::newRow("double") << u"href"_qs << u"<link href = \"a b\">"_qs << u"a b"_qs;
        // The attribute name matches in any case.
        QTest::newRow("single") << u"HREF"_qs << u"<link href='x'>"_qs << u"x"_qs;
        QTest::newRow("unquoted") << u"href"_qs << u"<link href=x.png>"_qs << u"x.png"_qs;
        // An empty quoted value is found and gives an empty string, not "none".
        QTest::newRow("empty quoted") << u"href"_qs << u"<link href=\"\">"_qs << QString();
        // The name must start a word, so "ref" does not match inside "href".
        QTest::newRow("not at a word start") << u"ref"_qs << u"<link href=x>"_qs << u"-"_qs;
        QTest::newRow("absent") << u"sizes"_qs << u"<link href=x>"_qs << u"-"_qs;
    }
    void attr()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        const std::optional<QString> got = SenderPhotos::attr(name, tag);
        // "-" stands for "none", because an empty string is a real result here.
        QCOMPARE(got.has_value(), value != u"-");
        if (got)
            QCOMPARE(*got, value);
    }

    // A 64 x 32 picture: scaled to 256 x 128 between white bands of 64 pixels.
    void squarePadding()
    {
        QImage wide(64, 32, QImage::Format_ARGB32);
        wide.fill(Qt::blue);
        // A factor of 4 takes 64 x 32 to 256 x 128. Centred in 256 rows, the picture fills rows 64
        // to 191, and the rows outside are white.
        const std::optional<QByteArray> png = SenderPhotos::squarePNG(wide);
        QVERIFY(png);
        const QImage square = QImage::fromData(*png, "PNG");
        QCOMPARE(square.size(), QSize(256, 256));
        // Rows 10 and 245 lie in the white bands. Rows 66 and 189 lie just inside the picture.
        QCOMPARE(square.pixelColor(128, 10), QColor(Qt::white));
        QCOMPARE(square.pixelColor(128, 245), QColor(Qt::white));
        QCOMPARE(square.pixelColor(128, 66), QColor(Qt::blue));
        QCOMPARE(square.pixelColor(128, 189), QColor(Qt::blue));
        // Column 2 is blue, so the scaled picture fills the whole width with no side bands.
        QCOMPARE(square.pixelColor(2, 128), QColor(Qt::blue));
    }

    // Account pictures: upright, at most 256 on the longer side; a text file is no picture.
    void profilePhoto_data()
    {
        QTest::addColumn<QSize>("size");
        // Only 6 is acted on below. It asks the writer for a 90-degree turn.
        QTest::addColumn<int>("orientation"); // EXIF orientation, 0: none
        QTest::addColumn<QSize>("stored");
        // The longer side goes to 256, and the other scales with it: 3000 * 256 / 4000 = 192.
        QTest::newRow("large photograph") << QSize(4000, 3000) << 0 << QSize(256, 192);
        QTest::newRow("small stays") << QSize(100, 50) << 0 << QSize(100, 50);
        // Written as 400 x 300 with a turn recorded. Read upright it is 300 x 400, which scales to
        // 192 x 256.
        QTest::newRow("rotated by the camera") << QSize(400, 300) << 6 << QSize(192, 256);
    }
    void profilePhoto()
    {
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photo.jpg"_qs);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        QImageWriter writer(path, "jpeg");
        if (orientation == 6)
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(image));
        const std::optional<QByteArray> png = SenderPhotos::profilePhoto(path);
        QVERIFY(png);
        QCOMPARE(QImage::fromData(*png, "PNG").size(), stored);

        QFile text(dir.filePath(u"note.txt"_qs));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // A file that does not decode as an image gives no picture.
        QVERIFY(!SenderPhotos::profilePhoto(text.fileName()));
    }

    // Bounds of an accepted answer: more than 100 bytes and under 2,000,000; the shorter side at
    // least 40 for Gravatar; SVG whatever its size.
    void downloadBounds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("accepted");
        // The shorter side is 39, one under the floor of 40 for a Gravatar answer, so it is
        // refused although the PNG is valid.
        QTest::newRow("39 pixels") << pngOf({39, 80}) << u"image/png"_qs << false;
        QTest::newRow("40 pixels") << pngOf({40, 80}) << u"image/png"_qs << true;
        // Exactly 100 bytes is refused, since the body must be more than 100 bytes.
        QTest::newRow("100 bytes") << QByteArray(100, 'x') << u"image/png"_qs << false;
        // A valid PNG padded with zeros to exactly 2,000,000 bytes is refused on length alone.
        QTest::newRow("2,000,000 bytes") << pngOf({64, 64}).leftJustified(2'000'000, '\0') << u"image/png"_qs << false;
        QTest::newRow("not a picture") << QByteArray(500, 'x') << u"image/png"_qs << false;
        // Padded with spaces to 200 bytes to clear the byte floor. An 8 x 8 SVG passes, because no
        // pixel floor applies to SVG.
        QTest::newRow("small svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                                 "<rect width='8' height='8' fill='red'/></svg>").leftJustified(200, ' ')
                                   << u"image/svg+xml"_qs << true;
        // The header of a 1 x 1 PNG is rewritten to claim a very large size. The answer must be
        // refused.
        QTest::newRow("huge claimed size") << pngOf({1, 1}).replace(QByteArray("\0\0\0\1\0\0\0\1", 8), QByteArray("\0\1\0\0\0\1\0\0", 8))
                                           << u"image/png"_qs << false;
    }
    void downloadBounds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, mime);
        QFETCH(bool, accepted);
        Fixture f;
        // A personal domain has no logo domain, so the Gravatar answer is the only lookup made.
        const QString key = u"ada@gmail.com"_qs;
        f.fetcher->answers.insert(gravatarOf(key), {200, body, mime, {}});
        QSignalSpy changed(f.photos.get(), &SenderPhotos::pictureChanged);
        f.photos->request(key);
        // Waits for either outcome: a recorded miss or a picture shown.
        QTRY_VERIFY(f.photos->recentlyMissed(u"e:"_qs + key) || !changed.isEmpty());
        QCOMPARE(!f.photos->image(key).isNull(), accepted);
        // The cache file is written on a worker after the picture is shown.
        const QString cached = f.photos->dir() + u'/' + SenderPhotos::cacheFileName(u"e:"_qs + key);
        if (accepted)
            QTRY_VERIFY(QFile::exists(cached));
        else
            QVERIFY(!QFile::exists(cached));
    }

    // A Gravatar miss is remembered for exactly 7 days, across restarts.
    void missWindow_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("asksAgain");
        // 604,800 s is 7 x 86,400. One second short of it the miss still holds, and at exactly
        // that age Gravatar is asked again.
        QTest::newRow("604,799 s") << qint64(604'799) << false;
        QTest::newRow("604,800 s") << qint64(604'800) << true;
    }
    void missWindow()
    {
        QFETCH(qint64, age);
        QFETCH(bool, asksAgain);
        Fixture f;
        const QString key = u"ada@gmail.com"_qs;
        // No answer is in the table, so the fetch gets a 404 and is recorded as a miss.
        f.photos->request(key);
        QTRY_VERIFY(f.photos->recentlyMissed(u"e:"_qs + key));
        // Written once, about 2 s after the burst.
        const QString misses = f.photos->dir() + u"/misses.json"_qs;
        // Checked right after the miss: the file is not yet written.
        QVERIFY(!QFile::exists(misses));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(misses), 4000);
        // The clock moves and the photos reopen, so the only record of the miss is misses.json.
        f.now = f.now.addSecs(age);
        f.reopen();
        f.fetcher->asked.clear();
        f.photos->request(key);
        // "Not asked" cannot be waited for with QTRY, so the test waits a fixed 200 ms.
        QTest::qWait(200);
        QCOMPARE(f.fetcher->asked.contains(gravatarOf(key)), asksAgain);
    }

    void damagedMissesIgnored()
    {
        Fixture f;
        QFile file(f.photos->dir() + u"/misses.json"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One entry holds a number and the other a string. After reopening, the first address
        // still counts as not missed, so these contents give no miss at all.
        file.write(R"({"e:ada@gmail.com": 800000000, "e:bob@gmail.com": "soon"})");
        file.close();
        f.reopen();
        QVERIFY(!f.photos->recentlyMissed(u"e:ada@gmail.com"_qs));
        QVERIFY(QFile::remove(file.fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Seconds since 2001: the clock's now, less one day.
        file.write(QByteArray::number(f.now.toSecsSinceEpoch() - 978'307'200 - 86'400).prepend(R"({"e:ada@gmail.com": )").append("}"));
        file.close();
        f.reopen();
        QVERIFY(f.photos->recentlyMissed(u"e:ada@gmail.com"_qs));
    }

    // Five addresses at once: four fetches run, the fifth starts when one ends.
    void fourAtATime()
    {
        Fixture f;
        // Every fetch blocks until released, so the in-flight count can be read.
        f.fetcher->hold = true;
        for (int i = 0; i < 5; ++i)
            f.photos->request(u"p%1@gmail.com"_qs.arg(i));
        QTRY_COMPARE(f.fetcher->asked.size(), 4);
        // The wait shows the fifth fetch does not start while four are held.
        QTest::qWait(100);
        QCOMPARE(f.fetcher->asked.size(), 4);
        // Each address first looks in the cache on a worker, so which one waits is not fixed.
        QString waiting;
        for (int i = 0; i < 5; ++i) {
            const QString url = gravatarOf(u"p%1@gmail.com"_qs.arg(i));
            if (!f.fetcher->asked.contains(url))
                waiting = url;
        }
        QVERIFY(!waiting.isEmpty());
        f.fetcher->hold = false;
        // All four held fetches resume together. As they end, the fifth starts.
        emit f.fetcher->released();
        QTRY_COMPARE(f.fetcher->asked.size(), 5);
        // The fifth address, whichever it was, is the last one asked for.
        QCOMPARE(f.fetcher->asked.last(), waiting);
    }

    // After a Gravatar miss a company address gets its company's logo, and so does every address
    // of that company already asked for; the logo is cached under the domain.
    void logoAfterGravatarMiss()
    {
        Fixture f;
        // Only the www touch icon answers. The bare-domain URL gets a 404.
        f.fetcher->answers.insert(u"https://www.acme.com/apple-touch-icon.png"_qs, picture({180, 180}));
        // Both Gravatar lookups are held, so both addresses are still waiting when the logo search
        // runs.
        f.fetcher->hold = true;
        f.photos->request(u"ada@acme.com"_qs);
        f.photos->request(u"bob@acme.com"_qs);
        // Two asks, one Gravatar lookup per address, before either is released.
        QTRY_COMPARE(f.fetcher->asked.size(), 2);
        f.fetcher->hold = false;
        emit f.fetcher->released();
        QTRY_VERIFY(!f.photos->image(u"ada@acme.com"_qs).isNull());
        QTRY_VERIFY(!f.photos->image(u"bob@acme.com"_qs).isNull());
        // The logo is stored once, under the "d:" key of the domain, not under each address.
        QTRY_VERIFY(QFile::exists(f.photos->dir() + u'/' + SenderPhotos::cacheFileName(u"d:acme.com"_qs)));
        // The bare domain was tried first, then www; the home page was never fetched.
        QVERIFY(f.fetcher->asked.contains(u"https://acme.com/apple-touch-icon.png"_qs));
        // The touch icon found at www ends the search before the home page would be fetched.
        QVERIFY(!f.fetcher->asked.contains(u"https://www.acme.com/"_qs));

        // Next start, within the miss window: the logo comes from disk with no request at all.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.photos->dir() + u"/misses.json"_qs), 4000);
        f.reopen();
        f.fetcher->asked.clear();
        f.photos->request(u"ada@acme.com"_qs);
        QTRY_VERIFY(!f.photos->image(u"ada@acme.com"_qs).isNull());
        QTest::qWait(100);
        // The Gravatar miss comes from misses.json and the logo from the domain cache file, so
        // nothing is fetched.
        QCOMPARE(f.fetcher->asked, QStringList());
    }

    // A home page's icon links are followed only within the sender's domain over https,
    // resolved against the page's final address; the favicon comes last.
    void pageLinksStayInDomain()
    {
        Fixture f;
        // Three links: one https link off the domain, one plain http link on it, and one relative
        // link with an entity in its query.
        PictureFetcher::Answer page{200, "<link rel=icon sizes=64x64 href=\"https://evil.example.net/i.png\">"
                                         "<link rel=icon sizes=48x48 href=\"http://www.acme.com/plain.png\">"
                                         "<link rel=icon sizes=32x32 href=\"/rel.png?a=1&amp;b=2\">",
                                    u"text/html"_qs, {}};
        // Only the www home page answers. Every icon gets a 404, so the search runs to its end and
        // records a miss for the domain.
        f.fetcher->answers.insert(u"https://www.acme.com/"_qs, page);
        f.photos->request(u"ada@acme.com"_qs);
        // The favicon is tried last, so once it appears every earlier candidate has been asked
        // for.
        QTRY_VERIFY(f.fetcher->asked.contains(u"https://acme.com/favicon.ico"_qs));
        // The relative link is resolved against the www page and its entity is decoded.
        QVERIFY(f.fetcher->asked.contains(u"https://www.acme.com/rel.png?a=1&b=2"_qs));
        for (const QString &url : std::as_const(f.fetcher->asked))
            QVERIFY2(SenderPhotos::logoURLAllowed(QUrl(url), u"acme.com"_qs) || url.startsWith(u"https://gravatar.com/"), qPrintable(url));
        QTRY_VERIFY(f.photos->recentlyMissed(u"d:acme.com"_qs));
    }

    // Nothing is looked up while pictures are off, for invalid addresses, or for a personal
    // address with no Gravatar picture beyond that one request.
    void noLookups_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("pictures off") << u"ada@acme.com"_qs << false;
        QTest::newRow("no at sign") << u"ada.acme.com"_qs << true;
        QTest::newRow("space inside") << u"ada lovelace@acme.com"_qs << true;
        QTest::newRow("two at signs") << u"a@b@acme.com"_qs << true;
    }
    void noLookups()
    {
        QFETCH(QString, address);
        QFETCH(bool, enabled);
        Fixture f;
        // Spied before setEnabled, so the count covers that call alone.
        QSignalSpy revision(f.photos.get(), &SenderPhotos::revisionChanged);
        f.photos->setEnabled(enabled);
        // Turning pictures off emits one revision. Turning them on when they are already on emits
        // none.
        QCOMPARE(revision.size(), enabled ? 0 : 1);
        f.photos->request(address);
        // A fixed wait, as nothing is expected to be asked.
        QTest::qWait(200);
        QCOMPARE(f.fetcher->asked, QStringList());
    }

    // Forgetting drops remote pictures, misses and files; account pictures stay.
    void forgetAll()
    {
        Fixture f;
        Account own;
        own.email = u"me@acme.com"_qs;
        // An account's own picture comes from the account list, never from a fetch.
        own.profilePhoto = pngOf({64, 64});
        f.photos->updateAccountPhotos({own});
        // The first address has a Gravatar picture; the second, on a personal domain, gets a miss.
        f.fetcher->answers.insert(gravatarOf(u"ada@acme.com"_qs), picture({80, 80}));
        f.photos->request(u"ada@acme.com"_qs);
        f.photos->request(u"bob@gmail.com"_qs);
        QTRY_VERIFY(!f.photos->image(u"ada@acme.com"_qs).isNull());
        QTRY_VERIFY(f.photos->recentlyMissed(u"e:bob@gmail.com"_qs));
        // An account's own address is never looked up.
        f.photos->request(u"ME@acme.com"_qs);
        QVERIFY(!f.fetcher->asked.contains(gravatarOf(u"me@acme.com"_qs)));
        // Cached pictures, misses and every file in the directory go, including misses.json and
        // the cache files.
        f.photos->forgetAll();
        QVERIFY(f.photos->image(u"ada@acme.com"_qs).isNull());
        QVERIFY(!f.photos->recentlyMissed(u"e:bob@gmail.com"_qs));
        // The account picture is still shown after forgetting.
        QVERIFY(!f.photos->image(u"me@acme.com"_qs).isNull());
        QCOMPARE(QDir(f.photos->dir()).entryList(QDir::Files), QStringList());
    }

    // The login picture stands in for an account without one of its own, and a new login picture
    // file reaches the addresses already shown.
    void loginPicture()
    {
        Fixture f;
        QTemporaryDir faces;
        const QString first = faces.filePath(u"first.png"_qs);
        const QString second = faces.filePath(u"second.jpg"_qs);
        QVERIFY(QImage(QSize(300, 150), QImage::Format_RGB32).save(first));
        QImage tall(QSize(20, 40), QImage::Format_RGB32);
        tall.fill(Qt::red);
        QVERIFY(tall.save(second));
        Account own;
        own.email = u"me@acme.com"_qs;
        Account pictured = own;
        pictured.email = u"other@acme.com"_qs;
        pictured.profilePhoto = pngOf({64, 64});

        // A login picture file that does not exist leaves an account without a picture of its own
        // with none at all.
        f.photos->setLoginPictureFile(faces.filePath(u"none.png"_qs));
        f.photos->updateAccountPhotos({own, pictured});
        QVERIFY(f.photos->image(u"me@acme.com"_qs).isNull());
        QSignalSpy revision(f.photos.get(), &SenderPhotos::revisionChanged);
        // A readable file is loaded and applied at once, with exactly one revision.
        f.photos->setLoginPictureFile(first);
        QCOMPARE(revision.size(), 1);
        // At most 256 pixels on the longer side.
        QCOMPARE(f.photos->image(u"me@acme.com"_qs).size(), QSize(256, 128));
        f.photos->setLoginPictureFile(second);
        // 20 x 40 is below the bound and is kept as it is.
        QCOMPARE(f.photos->image(u"me@acme.com"_qs).size(), QSize(20, 40));
        // An account with its own picture keeps it over the login picture.
        QCOMPARE(f.photos->image(u"other@acme.com"_qs).size(), QSize(64, 64));
        f.photos->setLoginPictureFile(second);
        // Of the two calls with the second file, only one emits a revision, so the count ends at
        // 2.
        QCOMPARE(revision.size(), 2);
    }

    // The same account list twice redraws nothing the second time; aliases share the picture.
    void accountPictures()
    {
        Fixture f;
        Account own;
        own.email = u"me@acme.com"_qs;
        // The alias is written with capitals and is looked up below in lower case.
        own.aliases = {MailAddress{QString(), u"Alias@Acme.com"_qs}};
        own.profilePhoto = pngOf({64, 64});
        QSignalSpy revision(f.photos.get(), &SenderPhotos::revisionChanged);
        f.photos->updateAccountPhotos({own});
        QCOMPARE(revision.size(), 1);
        QVERIFY(!f.photos->image(u"alias@acme.com"_qs).isNull());
        f.photos->updateAccountPhotos({own});
        // An unchanged account list emits no revision.
        QCOMPARE(revision.size(), 1);
        f.photos->setEnabled(false);
        // With pictures off, even account pictures are hidden.
        QVERIFY(f.photos->image(u"me@acme.com"_qs).isNull());
    }
};

// The network fetcher against a loopback server of the test's own: it never connects to a
// private or loopback address unless told to, and follows a redirect only where the rule allows.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    QTcpServer server;
    // The request target of each request, in arrival order.
    QStringList paths;
    // The Host header of each request, as sent.
    QStringList hosts;

    // Port 0 lets the system pick a free port. A caller can pass a port to share it with a second
    // server on another address.
    explicit LoopbackServer(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0)
    {
        server.listen(address, port);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Assumes the whole request head arrives in one read. The path is the second
                    // space-separated field of the request line.
                    const QByteArray head = socket->readAll();
                    const QByteArray path = head.split(' ').value(1);
                    paths.append(QString::fromLatin1(path));
                    static const QRegularExpression hostField(u"\r\nhost: *([^\r]*)"_qs, QRegularExpression::CaseInsensitiveOption);
                    hosts.append(hostField.match(QString::fromLatin1(head)).captured(1));
                    QByteArray reply;
                    // "/go?to=" plus a percent-encoded URL answers 302 with that URL, decoded, in
                    // Location. Any other path gets a 48 x 48 PNG.
                    if (path.startsWith("/go?to=")) {
                        reply = "HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromPercentEncoding(path.mid(7))
                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    } else {
                        const QByteArray body = pngOf({48, 48});
                        reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    }
                    socket->write(reply);
                    // Every reply closes the connection after writing, as its Connection header
                    // says.
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once closed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const { return u"http://127.0.0.1:%1%2"_qs.arg(server.serverPort()).arg(path); }
};

class NetworkFetcherTest : public QObject {
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("public v4") << u"93.184.216.34"_qs << true;
        QTest::newRow("loopback") << u"127.0.0.1"_qs << false;
        QTest::newRow("private 10") << u"10.1.2.3"_qs << false;
        QTest::newRow("private 172.16") << u"172.20.0.1"_qs << false;
        QTest::newRow("private 192.168") << u"192.168.1.1"_qs << false;
        QTest::newRow("link-local") << u"169.254.169.254"_qs << false;
        QTest::newRow("carrier NAT") << u"100.64.0.1"_qs << false;
        QTest::newRow("unspecified") << u"0.0.0.0"_qs << false;
        QTest::newRow("v6 loopback") << u"::1"_qs << false;
        QTest::newRow("v6 unique local") << u"fd00::1"_qs << false;
        QTest::newRow("v6 link-local") << u"fe80::1"_qs << false;
        // A private IPv4 address written in IPv4-mapped IPv6 form is refused as well.
        QTest::newRow("v4-mapped private") << u"::ffff:192.168.0.1"_qs << false;
        QTest::newRow("public v6") << u"2606:2800:220:1::1"_qs << true;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(PublicAddress::isPublic(QHostAddress(address)), allowed);
    }

    // By default nothing reaches the loopback server, by address or by name.
    void loopbackRefused()
    {
        LoopbackServer peer;
        NetworkPictureFetcher fetcher;
        const QString byName = u"http://localhost:%1/x.png"_qs.arg(peer.server.serverPort());
        for (const QString &url : {peer.url(u"/x.png"_qs), byName}) {
            const auto answer = TestSupport::run(fetcher.get(QUrl(url), 100'000, {}));
            // Refused both by IP literal and by the name localhost.
            QVERIFY(!answer);
        }
        // Nothing reached the server, so refusal happens before connecting.
        QCOMPARE(peer.paths, QStringList());
    }

    // With loopback opened for the test, a redirect is followed only where the rule allows, and
    // never to a private address.
    void redirects_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("allowed by the rule") << u"/ok.png"_qs << true;
        QTest::newRow("another host") << u"https://elsewhere.example.net/x.png"_qs << false;
        QTest::newRow("private address") << u"http://10.0.0.1/x.png"_qs << false;
    }
    void redirects()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        LoopbackServer peer;
        NetworkPictureFetcher fetcher;
        fetcher.addressAllowed = [](const QHostAddress &a) { return a.isLoopback(); };
        // A relative target becomes a URL on this server.
        const QString absolute = target.startsWith(u'/') ? peer.url(target) : target;
        const QUrl start(peer.url(u"/go?to="_qs + QString::fromLatin1(QUrl::toPercentEncoding(absolute))));
        const QString origin = peer.url(QString());
        const auto answer = TestSupport::run(
            fetcher.get(start, 100'000, [origin](const QUrl &url) { return url.toString().startsWith(origin); }));
        QCOMPARE(answer.has_value(), followed);
        // When followed, the server sees the redirect and then the target. When not followed, it
        // sees only the redirect.
        QCOMPARE(peer.paths.size(), followed ? 2 : 1);
        if (followed) {
            QCOMPARE(answer->status, 200);
            QCOMPARE(answer->finalUrl.path(), u"/ok.png"_qs);
        }
    }

    // The name is looked up once: a second answer (a zero-lifetime DNS record turned to this machine)
    // must not take the request to a local service. Here 127.0.0.2 stands for the public address the
    // first answer gave, and the service on 127.0.0.1 for what a second lookup would reach.
    void connectsToTheCheckedAddress()
    {
        const QHostAddress checked(u"127.0.0.2"_qs);
        LoopbackServer site(checked);
        QVERIFY(site.server.isListening());
        LoopbackServer localService(QHostAddress::LocalHost, site.server.serverPort());
        QVERIFY(localService.server.isListening());
        NetworkPictureFetcher fetcher;
        // Only the address from the first lookup is allowed.
        fetcher.addressAllowed = [checked](const QHostAddress &a) { return a == checked; };
        auto lookups = std::make_shared<std::atomic<int>>(0);
        // The first lookup gives the checked address; any later lookup would give 127.0.0.1.
        fetcher.resolver = [lookups, checked](const QString &) {
            return QList<QHostAddress>{++*lookups == 1 ? checked : QHostAddress(QHostAddress::LocalHost)};
        };
        const QString host = u"localhost:%1"_qs.arg(site.server.serverPort());
        const auto answer = TestSupport::run(fetcher.get(QUrl(u"http://"_qs + host + u"/x.png"_qs), 100'000, {}));
        QCOMPARE(localService.paths, QStringList());
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(site.paths, QStringList{u"/x.png"_qs});
        // The Host header keeps the original name and port, though the connection went to the
        // checked address.
        QCOMPARE(site.hosts, QStringList{host});
        QCOMPARE(lookups->load(), 1);
    }

    // A name with two checked addresses, the first of which nothing answers on (the other address
    // family missing on this network): the request goes to the second.
    void fallsBackToTheNextCheckedAddress()
    {
        const QHostAddress answering(u"127.0.0.2"_qs);
        const QHostAddress silent(u"127.0.0.3"_qs);
        LoopbackServer site(answering);
        QVERIFY(site.server.isListening());
        NetworkPictureFetcher fetcher;
        fetcher.addressAllowed = [&](const QHostAddress &a) { return a == answering || a == silent; };
        // The silent address is listed first. Nothing listens on it at this port, so that
        // connection fails and the fetcher moves to the next.
        fetcher.resolver = [answering, silent](const QString &) { return QList<QHostAddress>{silent, answering}; };
        const QString host = u"localhost:%1"_qs.arg(site.server.serverPort());
        const auto answer = TestSupport::run(fetcher.get(QUrl(u"http://"_qs + host + u"/x.png"_qs), 100'000, {}));
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(site.paths, QStringList{u"/x.png"_qs});
    }

    // The body is cut off past the bound: no answer.
    void sizeBound()
    {
        LoopbackServer peer;
        NetworkPictureFetcher fetcher;
        fetcher.addressAllowed = [](const QHostAddress &a) { return a.isLoopback(); };
        QVERIFY(TestSupport::run(fetcher.get(QUrl(peer.url(u"/x.png"_qs)), 100'000, {})));
        // The same 48 x 48 PNG fits within 100,000 bytes but not within 50, so the second fetch
        // gives no answer.
        QVERIFY(!TestSupport::run(fetcher.get(QUrl(peer.url(u"/x.png"_qs)), 50, {})));
    }
};

int main(int argc, char **argv)
{
    // One application serves both test classes, since each class is run through qExec below.
    QGuiApplication app(argc, argv);
    // Ored across both runs, so the exit status is non-zero if either class failed.
    int status = 0;
    {
        // Each test object lives in its own scope, so it is destroyed before the next class runs.
        SenderPhotosTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        NetworkFetcherTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_SenderPhotos.moc"
