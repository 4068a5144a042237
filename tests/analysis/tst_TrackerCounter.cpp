/*
 * Checks how TrackerCounter counts remote pictures in HTML, flags some of them as trackers, and
 * strips those tracker pictures out. Data tables pair HTML fragments or URLs with expected
 * results, which QFETCH feeds into count, looksLikeTracker and strip. The pictures-in-mail check
 * ties strip and count together on one message and confirms that new installs default to blocking
 * trackers. A final check walks an optional shared corpus and requires that, on every readable
 * file, stripping removes exactly the pictures that count flagged.
 */
#include "AppSettings.h"
#include "TestPaths.h"
#include "TrackerCounter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <optional>

namespace {

QString picture(const QString &file, const QString &attributes, bool quotedSource = true)
{
    const QString source = u"https://shop.example.com/"_qs + file;
    return u"<img src="_qs + (quotedSource ? u'"' + source + u'"' : source) + attributes + u">"_qs;
}

} // namespace

class TrackerCounterTest : public QObject
{
    Q_OBJECT

private slots:
    // The sorting checks' table of seven pictures.
    void trackingPictureTable_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("tracker");
        // Every row holds exactly one remote picture, so only the tracker column varies: 1x1
        // sizes, 1px styles and display:none are flagged, ordinary sizes are not.
        QTest::newRow("1 quoted 1x1") << picture(u"a.gif"_qs, uR"( width="1" height="1")"_qs) << true;
        QTest::newRow("2 unquoted 1x1") << picture(u"a.gif"_qs, u" width=1 height=1"_qs, false) << true;
        QTest::newRow("3 style 1px") << picture(u"a.gif"_qs, uR"( style="width:1px;height:1px")"_qs) << true;
        QTest::newRow("4 display none") << picture(u"a.gif"_qs, uR"( style="display:none")"_qs) << true;
        QTest::newRow("5 logo") << picture(u"logo.png"_qs, u" width=100 height=120"_qs) << false;
        // A width of 10 together with max-width and height:auto styles is not a tiny or hidden
        // picture, so it is not flagged.
        QTest::newRow("6 max-width") << picture(u"hero.jpg"_qs, uR"( width="10" style="max-width:100%;height:auto")"_qs)
                                     << false;
        // A 1px min-height is not read as a 1px height, so the 160px-wide picture stays a plain
        // remote picture.
        QTest::newRow("7 min-height") << picture(u"hero.jpg"_qs, uR"( style="width:160px;min-height:1px")"_qs) << false;
    }
    void trackingPictureTable()
    {
        QFETCH(QString, html);
        QFETCH(bool, tracker);
        const TrackerCounter::Count count = TrackerCounter::count(html);
        QCOMPARE(count.remote, 1);
        // Each row's picture is either the one tracker or not one, so a tracker count equal to 1
        // must match the row's flag.
        QCOMPARE(count.trackers == 1, tracker);
    }

    void count_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("remote");
        QTest::addColumn<int>("trackers");
        // The sorting checks' single cases.
        QTest::newRow("1x1 on a tracking host")
            << uR"(<img src="https://t.sendgrid.example.net/p.gif" width="1" height="1">)"_qs << 1 << 1;
        QTest::newRow("normal logo") << uR"(<img src="https://cdn.example.com/logo.png" width="120">)"_qs << 1 << 0;
        QTest::newRow("soundtrack cover")
            << uR"(<img src="https://cdn.example.com/soundtrack-cover.jpg" width="300">)"_qs << 1 << 0;
        // A cid: source points inside the message, so it counts as neither remote nor tracker.
        QTest::newRow("cid picture") << uR"(<img src="cid:logo">)"_qs << 0 << 0;
        // Edge cases.
        QTest::newRow("no pictures") << u"<p>Hello</p>"_qs << 0 << 0;
        // A relative source is not remote, so a 1x1 size on it adds nothing to either count.
        QTest::newRow("relative source") << uR"(<img src="/logo.png" width="1" height="1">)"_qs << 0 << 0;
        // With spaces around the equals sign the source is not recognised at all, so even the
        // remote count stays 0.
        QTest::newRow("spaces around =") << uR"(<img src = "https://x.example/a.gif" width="1">)"_qs << 0 << 0;
        // Tag and attribute names match in any case, apostrophes work as quotes, and a height of 0
        // marks a tracker.
        QTest::newRow("apostrophes") << uR"(<IMG SRC='https://x.example/a.gif' HEIGHT='0'>)"_qs << 1 << 1;
        QTest::newRow("visibility hidden") << uR"(<img src="https://x.example/a.gif" style="visibility:hidden">)"_qs
                                           << 1 << 1;
        QTest::newRow("style width 0px") << uR"(<img src="https://x.example/a.gif" style="width:0px;">)"_qs << 1 << 1;
        QTest::newRow("display: none") << uR"(<img src="https://x.example/a.gif" style="display: none">)"_qs << 1 << 1;
        QTest::newRow("width 10") << uR"(<img src="https://x.example/a.gif" width="10">)"_qs << 1 << 0;
        // A fractional width of 1.5 is not treated as 1, so the picture is not flagged.
        QTest::newRow("width 1.5") << uR"(<img src="https://x.example/a.gif" width="1.5">)"_qs << 1 << 0;
        // Only an attribute named exactly width counts; data-width="1" leaves the picture
        // unflagged.
        QTest::newRow("data-width 1") << uR"(<img src="https://x.example/a.gif" data-width="1">)"_qs << 1 << 0;
        // A width written with a px unit still counts as 1.
        QTest::newRow("width 1px") << uR"(<img src="https://x.example/a.gif" width="1px">)"_qs << 1 << 1;
        // A tracking host is enough on its own: a 600-wide picture from it is still flagged.
        QTest::newRow("mailchimp host") << uR"(<img src="https://gallery.mailchimp.com/x.png" width="600">)"_qs << 1 << 1;
        // A path segment such as open or o.gif flags the picture whatever its size.
        QTest::newRow("open segment") << uR"(<img src="https://x.example.com/open/abc">)"_qs << 1 << 1;
        QTest::newRow("o.gif segment") << uR"(<img src="https://x.example.com/a/o.gif">)"_qs << 1 << 1;
        // A click. prefix flags a host with three labels, while the t. host below has only two
        // labels and is not flagged.
        QTest::newRow("click. three labels") << uR"(<img src="https://click.shop.example/a.png">)"_qs << 1 << 1;
        QTest::newRow("t. two labels") << uR"(<img src="https://t.example/a.png">)"_qs << 1 << 0;
        QTest::newRow("ordinary picture") << uR"(<img src="https://x.example.com/a/photo.jpg">)"_qs << 1 << 0;
        // The second picture's source is unquoted and ends in the o.gif segment, so two remote
        // pictures give one tracker.
        QTest::newRow("two pictures") << uR"(<img src="https://a.example/x.png"><img src=https://b.example/o.gif>)"_qs
                                      << 2 << 1;
    }
    void count()
    {
        QFETCH(QString, html);
        QFETCH(int, remote);
        QFETCH(int, trackers);
        QCOMPARE(TrackerCounter::count(html), (TrackerCounter::Count{remote, trackers}));
    }

    void looksLikeTracker_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tracker");
        // Text that does not parse as a URL with a host is never a tracker.
        QTest::newRow("not a URL") << u"not a url"_qs << false;
        QTest::newRow("no host") << u"mailto:x@example.com"_qs << false;
        QTest::newRow("sendgrid host") << u"https://u123.ct.sendgrid.net/wf/open?x"_qs << true;
        QTest::newRow("list-manage") << u"https://shop.us1.list-manage.com/track/open.php?u=1"_qs << true;
        // The mailjet host is recognised on its country-code domain.
        QTest::newRow("mailjet ccTLD") << u"https://abc.mjt.lu/oo/x.gif"_qs << true;
        // A wf path segment flags an otherwise ordinary host.
        QTest::newRow("path wf") << u"https://example.com/wf/x"_qs << true;
        // track inside the word soundtrack is not a path segment, so the URL is not flagged.
        QTest::newRow("path part inside word") << u"https://example.com/soundtrack/x.jpg"_qs << false;
        // An e. subdomain on a four-label host is flagged.
        QTest::newRow("subdomain e") << u"https://e.news.example.com/x.jpg"_qs << true;
    }
    void looksLikeTracker()
    {
        QFETCH(QString, url);
        QFETCH(bool, tracker);
        QCOMPARE(TrackerCounter::looksLikeTracker(url), tracker);
    }

    // Strip must remove only the 1x1 picture tag and keep everything else as written, including
    // upper-case tags, attribute case and the other picture's alt text.
    void stripKeepsEverythingButTrackers()
    {
        const QString html = u"<P>Hi</P><IMG SRC=\"https://x.example/Logo.PNG\" Alt=\"Logo\">"
                             "<img src=\"https://x.example/p.gif\" width=\"1\" height=\"1\"><b>end</b>"_qs;
        QCOMPARE(TrackerCounter::strip(html),
                 u"<P>Hi</P><IMG SRC=\"https://x.example/Logo.PNG\" Alt=\"Logo\"><b>end</b>"_qs);
        QCOMPARE(TrackerCounter::strip(u"<p>no pictures</p>"_qs), u"<p>no pictures</p>"_qs);
        // A null string comes back as a null string.
        QCOMPARE(TrackerCounter::strip(QString()), QString());
    }

    // The "Pictures in mail" checks.
    void picturesInMail()
    {
        // One ordinary logo plus two trackers, one flagged by its 1x1 size and o.gif path and one
        // by its list-manage host.
        const QString html = u"<img src=\"https://cdn.acme.example/logo.png\" alt=\"Acme logo\" width=\"120\">"
                             "<img src=\"https://track.mailsender.example/o.gif\" width=\"1\" height=\"1\">"
                             "<img src=\"https://acme.us1.list-manage.com/track/open.php?u=1\">"
                             "<p>Hi</p>"_qs;
        const QString stripped = TrackerCounter::strip(html);
        QVERIFY2(stripped.contains(u"cdn.acme.example/logo.png"_qs), "The logo stays when trackers are taken out");
        QVERIFY2(!stripped.contains(u"o.gif"_qs) && !stripped.contains(u"list-manage"_qs), qPrintable(stripped));
        // Three remote pictures, two of them trackers, before stripping; after stripping only the
        // logo is left, and it is not a tracker.
        QCOMPARE(TrackerCounter::count(html), (TrackerCounter::Count{3, 2}));
        QCOMPARE(TrackerCounter::count(stripped), (TrackerCounter::Count{1, 0}));
        // New installs load pictures but block trackers.
        QCOMPARE(rawValue(AppSettings().pictureMode), rawValue(PictureMode::blockTrackers));
    }

    // Outside HTML: stripping removes exactly the pictures the counter flags, and nothing it leaves is a tracker.
    void corpusStripAgreesWithCount()
    {
        // The corpus is optional, so the test is skipped rather than failed when the folder is
        // absent.
        const QString corpus = TestSupport::corpusFolder();
        if (!QDir(corpus).exists())
            QSKIP("The shared mail corpus is not present.");
        int files = 0;
        int remote = 0;
        QDirIterator it(corpus, {u"*.html"_qs, u"*.htm"_qs, u"*.eml"_qs, u"*.msg"_qs, u"*.txt"_qs}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Unreadable files are passed over and are not counted in files.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Every matched file, including .eml, .msg and .txt, is decoded as UTF-8 and handed to
            // the counter whole.
            const QString html = QString::fromUtf8(file.readAll());
            const TrackerCounter::Count before = TrackerCounter::count(html);
            const QString stripped = TrackerCounter::strip(html);
            const TrackerCounter::Count after = TrackerCounter::count(stripped);
            // After stripping no trackers may remain, the remote count must drop by exactly the
            // tracker count, and the text may not grow. For example, 5 remote pictures with 2
            // trackers must leave 3 remote pictures and 0 trackers.
            QVERIFY2(after.trackers == 0, qPrintable(file.fileName()));
            QVERIFY2(after.remote == before.remote - before.trackers, qPrintable(file.fileName()));
            QVERIFY2(stripped.size() <= html.size(), qPrintable(file.fileName()));
            ++files;
            remote += before.remote;
        }
        // Fails when the corpus folder exists but yields no readable files of the listed kinds.
        QVERIFY(files > 0);
        qInfo("%d corpus files, %d remote pictures", files, remote);
    }
};

// Runs without any application object, since the checks only call the counter's functions.
QTEST_APPLESS_MAIN(TrackerCounterTest)
#include "tst_TrackerCounter.moc"
