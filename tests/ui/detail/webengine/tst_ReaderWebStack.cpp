/*
 * Drives the reader's browser stack through QtWebEngine on real, shown pages. Most tests build a
 * thread page from the fixture's input(), message and body helpers, render it with
 * ReaderPage::build, and show it in a Shown view on one shared off-the-record profile. Each test
 * then either calls a static decision function directly or runs JavaScript in the page and
 * compares what comes back. The profile's interceptor rules and scheme parts persist from one test
 * to the next, so tests that depend on them set them first. main registers the reader's schemes
 * before it constructs QApplication.
 */
#include "LoopbackServer.h"
#include "PageScript.h"
#include "ReaderAttachments.h"
#include "ReaderController.h"
#include "ReaderPage.h"
#include "ReaderPageFixture.h"
#include "ReaderProfile.h"
#include "ReaderRules.h"
#include "ReaderWarmup.h"
#include "ReaderWebPage.h"

#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>

using namespace ReaderPageFixture;
using PageScript::evaluate;

namespace {

// A shown page inside a real view, so that clicks are real input.
struct Shown {
    // The view is declared before page, and members are initialised in declaration order, so &view
    // is already constructed when the initialiser list creates the page with it.
    QWebEngineView view;
    ReaderWebPage *page;
    // URLs handed to the navigation opener, in call order; linkClicks expects at most one entry
    // here.
    QList<QUrl> opened;
    // URLs passed to the navigation asker; the asker only records them and opens nothing.
    QList<QUrl> asked;
    // Every page message received, including the ones the page sends on its own, such as "shown"
    // and "ready".
    QList<ReaderPageMessage> messages;

    Shown(ReaderProfile &profile, const QString &html)
        : page(new ReaderWebPage(&profile, &view))
    {
        view.setPage(page);
        view.resize(800, 900);
        view.show();
        // These callbacks capture this, so they write into this Shown's lists for as long as the
        // page can call them.
        page->navigation().setOpener([this](const QUrl &url) { opened.append(url); });
        page->navigation().setAsker([this](const QUrl &url) { asked.append(url); });
        QObject::connect(page, &ReaderWebPage::pageMessage, page,
                         [this](const ReaderPageMessage &message) { messages.append(message); });
        // The spy is created before showPage, so a loadFinished emitted during that call is still
        // caught.
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->showPage(html);
        // The wait's result is ignored: a load slower than 60 s lets construction carry on, and
        // the test's own checks then fail.
        loaded.wait(60000);
        // Navigation watches the view's focus proxy, which is the same widget that linkClicks and
        // attachmentClicks send their mouse clicks to.
        page->navigation().watchInput(view.focusProxy());
        // The bridge connects asynchronously; the page's last word after loading is "ready".
        const auto ready = [this] {
            return std::any_of(messages.cbegin(), messages.cend(),
                               [](const ReaderPageMessage &message) { return message.act == u"ready"; });
        };
        // Polls in 50 ms steps for at most 10 s; if "ready" never arrives, the constructor still
        // returns.
        for (int waited = 0; !ready() && waited < 10000; waited += 50)
            QTest::qWait(50);
    }
};

// Passes the thread's last message as the second argument, so the thread must not be empty; back()
// on an empty QList is undefined.
QString pageOf(const QList<MessageSummary> &thread, ReaderPageInput &in)
{
    return ReaderPage::build(thread, thread.back(), in).html;
}

} // namespace

// The reader's browser stack on real pages, offscreen: which requests leave (counted at a loopback
// server that stands in for every remote host), what the reader's schemes serve, how links open and
// which page messages arrive.
class tst_ReaderWebStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partTypes_data();
    void partTypes();
    void requestDecisions_data();
    void requestDecisions();
    void remoteLoads_data();
    void remoteLoads();
    void schemesServeOnlyTheirOwn();
    void inlinePicturesShow();
    void linkClicks_data();
    void linkClicks();
    void postedLinkWithoutInputOpensNothing();
    void pageNeverLeaves();
    void pageMessages();
    void attachmentClicks_data();
    void attachmentClicks();
    void controllerOnThePage();
    void noticesRowStaysInside_data();
    void noticesRowStaysInside();
    void frameFitsAfterWidening();
    void warmup();

private:
    // Created once in initTestCase and shared by every test, so interceptor rules and parts set by
    // one test stay in place for the next.
    std::unique_ptr<ReaderProfile> m_profile;
};

void tst_ReaderWebStack::initTestCase()
{
    m_profile = std::make_unique<ReaderProfile>();
    // Stops the whole run at the start unless the profile keeps its data off the record.
    QVERIFY(m_profile->isOffTheRecord());
}

void tst_ReaderWebStack::requestDecisions_data()
{
    using Info = QWebEngineUrlRequestInfo;
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rules"); // -1 none, else ReaderRules::Kind
    QTest::addColumn<bool>("allowed");
    // Under trackers only, hosts on the tracker list are refused; under all, every remote request
    // is. For example, pics.example/a.png is refused under all but allowed under trackers.
    const int all = int(ReaderRules::Kind::all), trackers = int(ReaderRules::Kind::trackers);
    QTest::newRow("picture, everything blocked") << u"https://pics.example/a.png"_qs << int(Info::ResourceTypeImage) << all << false;
    QTest::newRow("picture, trackers blocked") << u"https://pics.example/a.png"_qs << int(Info::ResourceTypeImage) << trackers << true;
    QTest::newRow("tracker, trackers blocked") << u"https://x.list-manage.com/o.gif"_qs << int(Info::ResourceTypeImage) << trackers << false;
    QTest::newRow("tracker, load all") << u"https://x.list-manage.com/o.gif"_qs << int(Info::ResourceTypeImage) << -1 << true;
    // A web socket is refused even when only trackers are blocked, although chat.example is not a
    // tracker host.
    QTest::newRow("web socket, trackers blocked") << u"wss://chat.example/"_qs << int(Info::ResourceTypeSubResource) << trackers << false;
    // Pings and policy reports are refused even with no rule list installed, where every remote
    // picture would pass.
    QTest::newRow("ping, load all") << u"https://pics.example/ping"_qs << int(Info::ResourceTypePing) << -1 << false;
    QTest::newRow("policy report, load all") << u"https://pics.example/r"_qs << int(Info::ResourceTypeCspReport) << -1 << false;
    // Inline data and cid pictures pass even when every remote load is blocked.
    QTest::newRow("data picture") << u"data:image/png;base64,AA=="_qs << int(Info::ResourceTypeImage) << all << true;
    QTest::newRow("cid picture") << u"cid:logo@x"_qs << int(Info::ResourceTypeImage) << all << true;
    QTest::newRow("reader script") << u"wrmail://reader/qwebchannel.js"_qs << int(Info::ResourceTypeScript) << all << true;
    // The reader scheme is allowed only for its own reader host; the same scheme on any other host
    // is refused.
    QTest::newRow("other host of the reader scheme") << u"wrmail://127.0.0.1/x"_qs << int(Info::ResourceTypeImage) << -1 << false;
    QTest::newRow("file picture") << u"file:///etc/hostname"_qs << int(Info::ResourceTypeImage) << -1 << false;
    QTest::newRow("qrc picture") << u"qrc:/qtwebchannel/qwebchannel.js"_qs << int(Info::ResourceTypeScript) << -1 << false;
    QTest::newRow("ftp picture") << u"ftp://files.example/a.png"_qs << int(Info::ResourceTypeImage) << -1 << false;
    // A top-level frame may only be the reader's own page or the warm-up page, never a web page or
    // a mail part.
    QTest::newRow("top frame, the page") << u"wrmail://reader/page/3.html"_qs << int(Info::ResourceTypeMainFrame) << all << true;
    // The warm-up URL comes from the handler itself, so this row follows whatever address the
    // handler uses.
    QTest::newRow("top frame, the warm-up page") << ReaderSchemeHandler::warmupPage().toString() << int(Info::ResourceTypeMainFrame) << all << true;
    QTest::newRow("top frame, a web page") << u"https://pics.example/"_qs << int(Info::ResourceTypeMainFrame) << -1 << false;
    QTest::newRow("top frame, a mail part") << u"cid:logo@x"_qs << int(Info::ResourceTypeMainFrame) << -1 << false;
}

void tst_ReaderWebStack::partTypes_data()
{
    QTest::addColumn<QByteArray>("declared");
    QTest::addColumn<QByteArray>("served");
    QTest::newRow("a picture") << QByteArray("image/png") << QByteArray("image/png");
    // Type names are lower-cased and their parameters dropped: "Image/JPEG; name=a.jpg" is served
    // as "image/jpeg".
    QTest::newRow("a picture, parameters and capitals") << QByteArray("Image/JPEG; name=a.jpg") << QByteArray("image/jpeg");
    // Types that a browser could render as a document, together with PDF and an empty type, all
    // come out as application/octet-stream.
    QTest::newRow("must not run: HTML") << QByteArray("text/html") << QByteArray("application/octet-stream");
    QTest::newRow("must not run: SVG") << QByteArray("image/svg+xml") << QByteArray("application/octet-stream");
    QTest::newRow("must not run: XHTML") << QByteArray("application/xhtml+xml") << QByteArray("application/octet-stream");
    QTest::newRow("a PDF") << QByteArray("application/pdf") << QByteArray("application/octet-stream");
    QTest::newRow("nothing declared") << QByteArray() << QByteArray("application/octet-stream");
}

// A part is served for what a mail may use it for: a picture, never a page.
void tst_ReaderWebStack::partTypes()
{
    QFETCH(QByteArray, declared);
    QFETCH(QByteArray, served);
    QCOMPARE(ReaderSchemeHandler::servedType(declared), served);
}

void tst_ReaderWebStack::requestDecisions()
{
    QFETCH(QString, url);
    QFETCH(int, type);
    QFETCH(int, rules);
    QFETCH(bool, allowed);
    // -1 becomes nullopt, meaning no rule list is installed; any other value is cast back to a
    // ReaderRules::Kind.
    const std::optional<ReaderRules::Kind> kind = rules < 0 ? std::nullopt : std::optional(ReaderRules::Kind(rules));
    QCOMPARE(ReaderRequestInterceptor::allows(QUrl(url), QWebEngineUrlRequestInfo::ResourceType(type), kind), allowed);
}

void tst_ReaderWebStack::remoteLoads_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("allowSecond");
    QTest::addColumn<QStringList>("expected");
    // Expected paths are listed sorted. In ask-first mode with nothing allowed, no request is made
    // at all.
    QTest::newRow("ask first, nothing allowed") << int(PictureMode::askFirst) << false << QStringList();
    // Allowing the second message lets through only its ordinary picture, /m1.gif; its pixel and
    // background sit on tracker hosts, and the first message stays blocked.
    QTest::newRow("ask first, second message allowed") << int(PictureMode::askFirst) << true << QStringList{u"/m1.gif"_qs};
    QTest::newRow("block trackers") << int(PictureMode::blockTrackers) << false
                                    << QStringList{u"/m0.gif"_qs, u"/m1.gif"_qs};
    // Load all lets all six requests through: picture, pixel and background for each of the two
    // messages.
    QTest::newRow("load all") << int(PictureMode::loadAll) << false
                              << QStringList{u"/bg0.gif"_qs, u"/bg1.gif"_qs, u"/m0.gif"_qs, u"/m1.gif"_qs, u"/t0.gif"_qs,
                                             u"/t1.gif"_qs};
}

// Each message has a picture, a tracking pixel and a background on a tracker's host; the reader installs
// the rule list the setting asks for, as the reader view does. Blocked requests never reach the server.
void tst_ReaderWebStack::remoteLoads()
{
    QFETCH(int, mode);
    QFETCH(bool, allowSecond);
    QFETCH(QStringList, expected);
    // The server is declared outside the inner scope, so it outlives the page and records every
    // request the page makes.
    LoopbackServer server;
    ReaderPageInput in = input();
    in.settings.pictureMode = PictureMode(mode);
    QList<MessageSummary> thread{message(0, false), message(1, false)};
    for (int i = 0; i < 2; ++i) {
        // The index goes into each path, so message 1 asks for /m1.gif, /t1.gif and /bg1.gif and
        // each request can be traced to its message.
        const QString n = QString::number(i);
        MessageBody body = htmlBody(u"<p>Hello</p><img src=\"%1\" width=\"40\" height=\"40\"><img src=\"%2\" width=\"1\" height=\"1\">"
                                    "<div style=\"width:40px;height:40px;background:url(%3)\"></div>"_qs
                                        .arg(server.url(u"pics"_qs, u"/m"_qs + n + u".gif"_qs),
                                             server.url(u"open.list-manage.com"_qs, u"/t"_qs + n + u".gif"_qs),
                                             server.url(u"mailchimp"_qs, u"/bg"_qs + n + u".gif"_qs)));
        // Matches the three remote references written into each body.
        body.remoteImageCount = 3;
        in.bodies.insert(thread[i].id, body);
    }
    if (allowSecond)
        in.allowImages.insert(thread[1].id);
    // Rules are installed before the page is shown, so the page's very first requests already pass
    // through them.
    m_profile->interceptor().setRules(ReaderRules::wanted(in.settings, thread, in.allowImages));
    {
        // The inner scope destroys the page before the server's records are read, so no late
        // request can arrive during the comparison.
        Shown shown(*m_profile, pageOf(thread, in));
        // A fixed 1.5 s gives any request that is going to be made time to reach the server.
        QTest::qWait(1500);
    }
    // Requests arrive in no fixed order, so the paths are sorted before they are compared.
    QStringList paths = server.paths.values();
    paths.sort();
    QCOMPARE(paths, expected);
    // With nothing expected, the accept count must also be zero, which checks that no connection
    // was made at all, not just that no path was recorded.
    if (expected.isEmpty())
        QCOMPARE(server.accepts, 0);
}

void tst_ReaderWebStack::schemesServeOnlyTheirOwn()
{
    QTemporaryDir folder;
    // The file really exists on disk, so zero widths for the relative and file sources mean the
    // page refused them, not that the file was missing.
    QFile local(folder.filePath(u"local.gif"_qs));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    local.close();
    // Only logo@x of message m0 is registered, so cid:other@x has no part to serve and is expected
    // to load nothing.
    m_profile->schemes().setParts({{ReaderPage::partKey(u"m0"_qs, u"logo@x"_qs), {"image/gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")}}});
    // No rule list and load-all mode mean nothing is blocked by rules here, so every zero width
    // comes from how the schemes are handled.
    m_profile->interceptor().setRules(std::nullopt);
    ReaderPageInput in = input();
    in.settings.pictureMode = PictureMode::loadAll;
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, htmlBody(u"<img id=\"cid\" src=\"cid:logo@x\"><img id=\"missing\" src=\"cid:other@x\">"
                                            "<img id=\"relative\" src=\"local.gif\"><img id=\"file\" src=\"%1\">"
                                            "<img id=\"qrc\" src=\"qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png\">"_qs
                                                .arg(QUrl::fromLocalFile(local.fileName()).toString())));
    Shown shown(*m_profile, pageOf(thread, in));
    // One read after a fixed 800 ms: a picture that has not finished loading by then would also
    // read 0.
    QTest::qWait(800);
    // naturalWidth stays 0 for a picture that never loaded, so the expected string marks only the
    // cid picture as shown.
    const QString widths = evaluate(*shown.page, u"(function(){var d=document.querySelector('iframe.mail').contentDocument;"
                                                  "return ['cid','missing','relative','file','qrc'].map(function(i){"
                                                  "return i+'='+d.getElementById(i).naturalWidth;}).join(' ');})()"_qs)
                               .toString();
    QCOMPARE(widths, u"cid=1 missing=0 relative=0 file=0 qrc=0"_qs);
}

// Pictures as the sync writes them into a page: a vector picture as a data URL in <img>, and a raster
// picture named by an SVG <image>, embedded or served by content id. Each shows.
void tst_ReaderWebStack::inlinePicturesShow()
{
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    // The part and the empty rules are set again here rather than relying on the previous test
    // having set them.
    m_profile->schemes().setParts({{ReaderPage::partKey(u"m0"_qs, u"logo@x"_qs), {"image/gif", gif}}});
    m_profile->interceptor().setRules(std::nullopt);
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    // The vector picture is base64-encoded so it fits into a data URL; its width attribute of 7 is
    // the naturalWidth the probe expects.
    const QString svg = QString::fromLatin1(
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"5\"><rect width=\"7\" height=\"5\"/></svg>")
            .toBase64());
    // The embedded picture uses href and the served one uses xlink:href, so both attribute forms
    // of an SVG image are covered.
    in.bodies.insert(thread[0].id, htmlBody(u"<img id=\"vector\" src=\"data:image/svg+xml;base64,%1\">"
                                            "<svg width=\"20\" height=\"20\"><image id=\"embedded\" width=\"9\" height=\"9\" "
                                            "href=\"data:image/gif;base64,%2\"/><image id=\"served\" width=\"9\" height=\"9\" "
                                            "xlink:href=\"cid:logo@x\"/></svg>"_qs.arg(svg, QString::fromLatin1(gif.toBase64()))));
    Shown shown(*m_profile, pageOf(thread, in));
    // The first 14 characters of the embedded href are "data:image/gif", so that part must survive
    // unchanged. The served href must read cid:m0/logo@x, its content id with the message id in
    // front.
    const QString probe = u"(function(){var d=document.querySelector('iframe.mail').contentDocument;"
                          "return 'vector=' + d.getElementById('vector').naturalWidth"
                          " + ' embedded=' + d.getElementById('embedded').getAttribute('href').slice(0, 14)"
                          " + ' served=' + d.getElementById('served').getAttribute('href');})()"_qs;
    // Retried for up to 30 s because the pictures load after the page has been shown.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*shown.page, probe).toString(),
                              u"vector=7 embedded=data:image/gif served=cid:m0/logo@x"_qs, 30000);
}

void tst_ReaderWebStack::linkClicks_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("asks");
    // Web and mail links go straight to the opener; another application's scheme goes to the
    // asker, whose answer is recorded here as declined; file and reader URLs reach neither.
    QTest::newRow("web") << u"https://elm.example/menu"_qs << true << false;
    QTest::newRow("mail") << u"mailto:sam@elm.example"_qs << true << false;
    QTest::newRow("meeting application, declined") << u"zoommtg://zoom.example/join?confno=1"_qs << false << true;
    QTest::newRow("local file") << u"file:///etc/hostname"_qs << false << false;
    QTest::newRow("reader page") << u"wrmail://reader/qwebchannel.js"_qs << false << false;
}

// A user's click on a link in a mail frame opens it exactly once through the opener, after the policy.
void tst_ReaderWebStack::linkClicks()
{
    QFETCH(QString, href);
    QFETCH(bool, opens);
    QFETCH(bool, asks);
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    // linkMail builds a mail holding a single link to href, and linkCentre returns that link's
    // centre as [x, y].
    in.bodies.insert(thread[0].id, htmlBody(PageScript::linkMail(href)));
    Shown shown(*m_profile, pageOf(thread, in));
    QTest::qWait(500);
    const QVariantList box = evaluate(*shown.page, PageScript::linkCentre)
                                 .toList();
    QCOMPARE(box.size(), 2);
    // The coordinates are truncated to whole pixels for the mouse click.
    const QPoint point(int(box[0].toDouble()), int(box[1].toDouble()));
    // The click is sent as real input to the focus proxy, the widget navigation was told to watch.
    QTest::mouseClick(shown.view.focusProxy(), Qt::LeftButton, {}, point);
    QTest::qWait(1000);
    // Comparing against a one-element list checks that the link opened exactly once, not just at
    // least once.
    QCOMPARE(shown.opened, opens ? QList<QUrl>{QUrl(href)} : QList<QUrl>());
    QCOMPARE(shown.asked, asks ? QList<QUrl>{QUrl(href)} : QList<QUrl>());
}

void tst_ReaderWebStack::postedLinkWithoutInputOpensNothing()
{
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, textBody(u"Hello"_qs));
    Shown shown(*m_profile, pageOf(thread, in));
    // A posted "link" message and a window.open, both made by script with no click before them;
    // neither may reach the opener.
    evaluate(*shown.page, u"FC.post('link','',{url:'https://elm.example/menu'});window.open('https://elm.example/w');true"_qs);
    QTest::qWait(800);
    QCOMPARE(shown.opened, QList<QUrl>());
}

void tst_ReaderWebStack::pageNeverLeaves()
{
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, textBody(u"Hello"_qs));
    Shown shown(*m_profile, pageOf(thread, in));
    const QUrl page = shown.page->url();
    // The starting URL must itself be a reader page, so the later comparisons check that the page
    // stayed put, not merely that its URL stayed the same.
    QVERIFY(ReaderSchemeHandler::isPage(page));
    // Tries a web page, a mail part and a local file; after each attempt the top frame's URL must
    // still equal the starting one.
    for (const QString &target : {u"https://elsewhere.example/"_qs, u"cid:logo@x"_qs, u"file:///etc/hostname"_qs}) {
        evaluate(*shown.page, u"location.href='%1';true"_qs.arg(target));
        QTest::qWait(500);
        QCOMPARE(shown.page->url(), page);
    }
}

void tst_ReaderWebStack::pageMessages()
{
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, textBody(u"Hello"_qs));
    Shown shown(*m_profile, pageOf(thread, in));
    // value(0) returns a default message when the list is empty, so a page that sent nothing fails
    // this comparison instead of crashing.
    QCOMPARE(shown.messages.value(0).act, u"shown"_qs);
    shown.messages.clear();
    // Four posts: "att" with its index given as the string '0', an unknown act, "shot" with
    // numbers, and "attsave" with a numeric index. Only "shot" and "attsave" are expected to come
    // through.
    evaluate(*shown.page, u"FC.post('att','m0',{i:'0'});FC.post('nonsense','m0');FC.post('shot','m0',{x:1,y:2,w:3,h:4});"
                          "FC.post('attsave','m0',{i:2});true"_qs);
    // The page speaks on its own too (its paper band, a "ready" after a late resize), at any moment;
    // only what the script posted counts. The bridge keeps their order, so the last is the sign that
    // every earlier one that passed has arrived.
    const auto posted = [&] {
        QList<ReaderPageMessage> mine;
        for (const ReaderPageMessage &message : std::as_const(shown.messages))
            if (QSet<QString>{u"att"_qs, u"nonsense"_qs, u"shot"_qs, u"attsave"_qs}.contains(message.act))
                mine.append(message);
        return mine;
    };
    // posted() is recomputed on each retry; the wait ends once the newest filtered message is
    // "attsave".
    QTRY_VERIFY_WITH_TIMEOUT(!posted().isEmpty() && posted().back().act == u"attsave", 60000);
    const QList<ReaderPageMessage> mine = posted();
    QCOMPARE(mine.size(), 2);
    QCOMPARE(mine[0].act, u"shot"_qs);
    // number() reads the value for a key as a double, so the h:4 sent by the script comes back as
    // 4.0.
    QCOMPARE(mine[0].number(u"h"), 4.0);
    QCOMPARE(mine[1].act, u"attsave"_qs);
    QCOMPARE(mine[1].id, u"m0"_qs);
    QCOMPARE(mine[1].number(u"i"), 2.0);
}

void tst_ReaderWebStack::attachmentClicks_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("proposed");
    // nth-child counts rows in attachment order (notes, agenda, setup), so the second row is
    // agenda.pdf.
    QTest::newRow("open the second") << u".att:nth-child(2)"_qs << u"agenda.pdf"_qs << QString() << QString();
    // The first .ab button in the third row asks about setup.exe; the asker answers no, so nothing
    // is opened.
    QTest::newRow("preview a program, declined") << u".att:nth-child(3) .ab"_qs << QString() << u"setup.exe"_qs
                                                 << QString();
    // The last .ab button in the first row offers to save notes.txt; the chooser returns an empty
    // name.
    QTest::newRow("save the first") << u".att:nth-child(1) .ab:last-child"_qs << QString() << QString()
                                    << u"notes.txt"_qs;
}

// A real click on an attachment row or one of its buttons reaches the attachment it shows, through the
// page's message and the listed position.
void tst_ReaderWebStack::attachmentClicks()
{
    QFETCH(QString, selector);
    QFETCH(QString, opened);
    QFETCH(QString, asked);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    MessageBody body = textBody(u"Hello"_qs);
    for (const QString &name : {u"notes.txt"_qs, u"agenda.pdf"_qs, u"setup.exe"_qs}) {
        QFile file(dir.filePath(name));
        // Each file is written with five bytes, so every attachment has a real local path.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("bytes") == 5);
        Attachment attachment;
        attachment.filename = name;
        attachment.localPath = file.fileName();
        body.attachments.append(attachment);
    }
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, body);
    Shown shown(*m_profile, pageOf(thread, in));

    QStringList openedNames, askedNames, proposedNames;
    // The opener records the opened URL's file name, the asker records the name and answers no,
    // and the saver records the name and picks an empty name.
    const ReaderAttachments attachments(
        [&](const QUrl &url) { openedNames.append(url.fileName()); },
        [&](const QString &name, const std::function<void(bool)> &answer) {
            askedNames.append(name);
            answer(false);
        },
        [&](const QString &name, const std::function<void(const QString &)> &chosen) {
            proposedNames.append(name);
            chosen(QString());
        },
        [](const QString &, const QString &, double) { QFAIL("every file is there"); });
    // Cleared just before the click, so only messages caused by the click and scroll are examined.
    shown.messages.clear();
    // Returns an empty list when the selector matches nothing, so a wrong selector fails the size
    // check below. scrollIntoView runs before the measuring so the centre lies inside the view.
    const QVariantList box = evaluate(*shown.page, u"(function(){var e=document.querySelector('.atts %1');if(!e)return [];"
                                                     "e.scrollIntoView();var r=e.getBoundingClientRect();"
                                                     "return [r.left+r.width/2,r.top+r.height/2];})()"_qs.arg(selector))
                                 .toList();
    QCOMPARE(box.size(), 2);
    QTest::mouseClick(shown.view.focusProxy(), Qt::LeftButton, {}, QPoint(int(box[0].toDouble()), int(box[1].toDouble())));
    // The scroll makes the page speak of its paper band too; only the attachment's own message counts.
    const auto clicked = [&] {
        QList<ReaderPageMessage> mine;
        for (const ReaderPageMessage &message : std::as_const(shown.messages))
            if (message.act.startsWith(u"att"))
                mine.append(message);
        return mine;
    };
    // Waits for at least one message starting with "att", then requires exactly one, sent for
    // message m0.
    QTRY_VERIFY_WITH_TIMEOUT(!clicked().isEmpty(), 60000);
    QCOMPARE(clicked().size(), 1);
    QCOMPARE(clicked()[0].id, u"m0"_qs);
    // handle() must accept the message and work out which attachment it means from the listed
    // position in the same body.
    QVERIFY(attachments.handle(body, clicked()[0]));
    // An empty expected name means that callback must not have been called at all.
    QCOMPARE(openedNames, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(askedNames, asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(proposedNames, proposed.isEmpty() ? QStringList() : QStringList{proposed});
}

// The controller's calls as the page runs them: collect, apply with a gap, the button's states with an
// apostrophe in the language, and the pills with a double quote in the name.
void tst_ReaderWebStack::controllerOnThePage()
{
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, htmlBody(u"<p>Good morning</p><p>See you soon</p><p>Best wishes</p>"_qs));
    // The page is built here rather than through pageOf because the controller needs the tokens
    // that came with this build.
    const ReaderPage::Page built = ReaderPage::build(thread, thread.back(), in);
    Shown shown(*m_profile, built.html);
    ReaderController controller;
    // The controller runs its scripts through the page's runner and must carry the tokens from the
    // same build as the shown page.
    controller.run = shown.page->runner();
    controller.tokens = built.tokens;
    const QString id = thread[0].id;

    std::optional<QStringList> collected;
    controller.collectTexts(id, [&](const QStringList &texts) { collected = texts; });
    // The callback runs asynchronously, so the test polls until it has been called.
    QTRY_VERIFY_WITH_TIMEOUT(collected.has_value(), 20000);
    QCOMPARE(*collected, (QStringList{u"Good morning"_qs, u"See you soon"_qs, u"Best wishes"_qs}));

    bool applied = false;
    // nullopt leaves the second paragraph as it was, so the frame reads "Bonjour See you soon
    // Amitiés".
    controller.applyTranslation(id, {u"Bonjour"_qs, std::nullopt, u"Amitiés"_qs}, [&] { applied = true; });
    QTRY_VERIFY_WITH_TIMEOUT(applied, 20000);
    std::optional<bool> has;
    controller.hasTranslation(id, [&](bool answer) { has = answer; });
    QTRY_VERIFY_WITH_TIMEOUT(has.has_value(), 20000);
    QVERIFY(*has);
    // Whitespace runs are collapsed and trimmed so paragraph breaks do not affect the comparison.
    const QString frameText = u"document.querySelector('iframe.mail').contentDocument.body.innerText.replace(/\\s+/g,' ').trim()"_qs;
    QCOMPARE(evaluate(*shown.page, frameText).toString(), u"Bonjour See you soon Amitiés"_qs);

    const QString label = u"document.querySelector('[data-tr=\"m0\"] span').textContent"_qs;
    controller.setTranslating(id, true);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*shown.page, label).toString(), u"Translating…"_qs, 20000);
    // The language name contains an apostrophe, which must reach the label intact.
    controller.setTranslated(id, false, u"Gàidhlig d'Alba"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*shown.page, label).toString(), u"Translated to Gàidhlig d'Alba"_qs, 20000);
    // With true and no language, the original text and the plain "Translate" label come back.
    controller.setTranslated(id, true, QString());
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*shown.page, frameText).toString(),
                              u"Good morning See you soon Best wishes"_qs, 20000);
    QCOMPARE(evaluate(*shown.page, label).toString(), u"Translate"_qs);

    // The double quotes in the name must appear unchanged in the text.
    controller.showLanguage(u"The \"new\" one"_qs, u"🏳"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*shown.page, u"document.querySelector('.langname').textContent"_qs).toString(),
                              u"The \"new\" one"_qs, 20000);

    // A message the page does not show: nothing runs, and the asking call answers empty at once.
    collected.reset();
    // For a message the page does not show, the callback runs at once, so the result is compared
    // without any waiting.
    controller.collectTexts(u"elsewhere"_qs, [&](const QStringList &texts) { collected = texts; });
    QCOMPARE(collected, QStringList());
}

// The warm-up page loads on the reader's profile through its filter and scheme, and is let go once its
// time is up.
void tst_ReaderWebStack::noticesRowStaysInside_data()
{
    QTest::addColumn<int>("width");
    // tight is whether the row is expected to carry the tight class at that width.
    QTest::addColumn<QString>("state"); // the Translate pill's state, as the controller sets it
    QTest::addColumn<bool>("tight");
    QTest::newRow("wide reader") << 1000 << QString() << false;
    QTest::newRow("reader of a 900-pixel window") << 500 << QString() << true;
    // At 640 pixels, the translated pill with its longer label makes the row tight.
    QTest::newRow("above the narrow layout, translated") << 640 << u"FC.translated('m0','Portuguese (Brazil)')"_qs << true;
}

// The notices row with the trackers, the translate pills and Unsubscribe: at any width every pill stays
// inside the row, giving up its words (and the tracker text its end) only when the row has no room.
void tst_ReaderWebStack::noticesRowStaysInside()
{
    QFETCH(int, width);
    QFETCH(QString, state);
    QFETCH(bool, tight);
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    // Three blocked trackers and a List-Unsubscribe value give the row its tracker notice and its
    // Unsubscribe pill.
    thread[0].trackersBlocked = 3;
    thread[0].listUnsubscribe = u"<https://news.example/unsubscribe>"_qs;
    in.bodies.insert(thread[0].id, textBody(u"Hello"_qs));
    Shown shown(*m_profile, pageOf(thread, in));
    shown.view.resize(width, 700);
    // Waits until the page itself reports the new width before anything is measured.
    QTRY_COMPARE(evaluate(*shown.page, u"innerWidth"_qs).toInt(), width);
    if (!state.isEmpty())
        evaluate(*shown.page, state + u";true"_qs);
    // Every .pillbtn and .trgroup must lie within the row's box; 0.5 px of slack on the right
    // allows for subpixel rounding.
    const QVariantList row = evaluate(*shown.page, uR"((function(){var n=document.querySelector('.notices'),r=n.getBoundingClientRect();
        var inside=Array.prototype.every.call(n.querySelectorAll('.pillbtn,.trgroup'),function(p){var b=p.getBoundingClientRect();return b.left>=r.left&&b.right<=r.right+0.5;});
        return [inside,n.classList.contains('tight')];})())"_qs).toList();
    QCOMPARE(row, (QVariantList{true, tight}));
}

// A mail frame follows its width both ways: shown narrow and then widened, its text takes fewer lines and
// the frame is as tall as when the page was first shown at the wide width. A reader scrolled into the
// mail stays in it.
void tst_ReaderWebStack::frameFitsAfterWidening()
{
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0)};
    // Eighty repeats make the text long enough to wrap onto noticeably more lines at 500 pixels
    // than at 1000.
    in.bodies.insert(thread[0].id, textBody(u"A long line of mail that wraps more often in a narrow reader. "_qs.repeated(80)));
    const QString page = pageOf(thread, in);
    const QString height = u"document.querySelector('iframe.mail').getBoundingClientRect().height"_qs;
    // The frame's height once the view has the width and the page has settled; -1 when the width never came.
    const auto shownAt = [&](Shown &shown, int width) {
        shown.view.resize(width, 900);
        // Gives the resize 5 s to reach the page; -1 then makes the later comparisons fail.
        if (!QTest::qWaitFor([&] { return evaluate(*shown.page, u"innerWidth"_qs).toInt() == width; }, 5000))
            return -1.0;
        // Allows 300 ms for the frame to fit its new width before its height is read.
        QTest::qWait(300);
        return evaluate(*shown.page, height).toDouble();
    };
    Shown wide(*m_profile, page);
    const double fresh = shownAt(wide, 1000);
    // A second view of the same page is shown narrow first and then widened, so it can be compared
    // with the one that started wide.
    Shown resized(*m_profile, page);
    const double narrow = shownAt(resized, 500);
    QVERIFY(fresh > 0);
    // At 500 pixels the text wraps onto more lines, so the frame must be taller than at 1000.
    QVERIFY(narrow > fresh);
    // Scrolled into the mail, and still inside it afterwards rather than back at the top of the page.
    const QString frameTop = u"document.querySelector('iframe.mail').getBoundingClientRect().top"_qs;
    // After scrolling 300 px, a negative frame top means the top of the view lies inside the mail
    // frame.
    evaluate(*resized.page, u"window.scrollTo(0, 300); true"_qs);
    QVERIFY(evaluate(*resized.page, frameTop).toDouble() < 0);
    // The widened frame's height must equal, exactly, the height of the frame that was first shown
    // at 1000 pixels.
    QCOMPARE(shownAt(resized, 1000), fresh);
    QVERIFY(evaluate(*resized.page, frameTop).toDouble() < 0);
}

void tst_ReaderWebStack::warmup()
{
    ReaderWarmup warm(m_profile.get());
    // No page exists before start() is called.
    QCOMPARE(warm.page(), nullptr);
    // The hour-long duration keeps the page alive through the load and the checks below.
    warm.start(std::chrono::hours(1));
    QVERIFY(warm.page());
    QSignalSpy loaded(warm.page(), &QWebEnginePage::loadFinished);
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.first().first().toBool(), true);
    // The warm-up page's body holds just ".", which shows that the reader's scheme served it.
    QCOMPARE(evaluate(*warm.page(), u"document.body.textContent"_qs).toString(), u"."_qs);
    QVERIFY(warm.page());

    // Calling start() again with 100 ms replaces the hour-long time, and the page is then expected
    // to be released.
    warm.start(std::chrono::milliseconds(100));
    QTRY_COMPARE_WITH_TIMEOUT(warm.page(), nullptr, 20000);
}

int main(int argc, char **argv)
{
    // Called before QApplication is constructed.
    ReaderSchemeHandler::registerSchemes();
    QApplication app(argc, argv);
    tst_ReaderWebStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReaderWebStack.moc"
