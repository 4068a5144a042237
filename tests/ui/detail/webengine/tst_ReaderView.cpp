#include "DropModel.h"
#include "Dropdown.h"
#include "LoopbackServer.h"
#include "MailStore.h"
#include "NoPictureFetcher.h"
#include "PageScript.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "ReaderAvatars.h"
#include "ReaderSchemeHandler.h"
#include "ReaderViewCoordinator.h"
#include "ReaderWindow.h"
#include "SenderPhotos.h"
#include "TestPicture.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ReaderPlugin)

namespace {

// The reader's view in a window of its own, on the sample mailbox of a private data root, with the
// desktop's link opener replaced and a private picture service that never reaches the network.
struct Reader {
    QTemporaryDir root;
    MailStore store{root.path() + u"/root"_qs};
    std::shared_ptr<TestSupport::NoPictureFetcher> fetcher = std::make_shared<TestSupport::NoPictureFetcher>();
    SenderPhotos photos{root.path() + u"/SenderPhotos"_qs, fetcher};
    ReaderViewCoordinator coordinator{store, nullptr, &photos};
    ReaderWindow view{coordinator};
    QList<QUrl> opened;
    QList<QString> asked;

    Reader()
    {
        coordinator.navigation().setOpener([this](const QUrl &url) { opened.append(url); });
        QObject::connect(&coordinator, &ReaderViewCoordinator::askLink, &coordinator,
                         [this](const QUrl &, const QString &address) { asked.append(address); });
    }

    // Shows `html` as the body of the sample mailbox's first inbox message and waits for the page.
    QString show(const QString &html, int nth = 0)
    {
        QList<MessageSummary> inbox;
        for (const MessageSummary &message : store.messages())
            if (message.subject.startsWith(u"Q4 roadmap") || message.subject.startsWith(u"Dinner on Saturday"))
                inbox.append(message);
        std::sort(inbox.begin(), inbox.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        const QString id = inbox.value(nth).id;
        MessageBody body;
        body.html = html;
        store.setBody(id, body);
        store.open(id);
        return id;
    }

    // The page says it is drawn through the bridge, so the bridge is up too.
    bool waitForPage()
    {
        return QTest::qWaitFor([this] { return coordinator.pageReady(); }, 60000);
    }

    QVariant evaluate(const QString &script)
    {
        return PageScript::evaluate(coordinator.controller().run, script);
    }

    QQuickItem *web() const { return view.web(); }
};

} // namespace

// The reader's Qt Quick view as the windows use it: built from the store's focused message, with the
// picture rules of the setting, links opened only by a user's click and once, and nothing a page posts
// without input opening anything.
class tst_ReaderView : public QObject
{
    Q_OBJECT
    QmlWarnings m_warnings;

private slots:
    void initTestCase() { QmlWarnings::watch(); }
    // Every test function ends with no complaint from the view or its page.
    void cleanup() { QVERIFY_NO_QML_WARNINGS(); }
    void pageConsoleWarningsRecorded();
    void settingsAreSafe();
    void readyOnlyWithFittedFrames();
    void resizedPageReadyAgainAtItsSize();
    void scrollBarFloatsWhileScrolling();
    void linkClicks_data();
    void linkClicks();
    void postedLinkWithoutInputOpensNothing();
    void remoteLoads_data();
    void remoteLoads();
    void pageFollowsTheStore();
    void appearanceSwitchRestylesOpenPage_data();
    void appearanceSwitchRestylesOpenPage();
    void pageMenusOpenTheDropDown_data();
    void pageMenusOpenTheDropDown();
    void messagePictureCopied_data();
    void messagePictureCopied();
    void senderPictureWithoutReload();
    void avatarScriptWritesNoMarkup();
};

// What the page writes to its console as a warning or an error reaches the recorder as the engine's do.
void tst_ReaderView::pageConsoleWarningsRecorded()
{
    Reader reader;
    reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    reader.evaluate(u"console.warn('probe warning'); console.error('probe error'); true"_qs);
    QStringList recorded;
    QTRY_VERIFY((recorded += QmlWarnings::take(), recorded.size() >= 2));
    QVERIFY2(recorded.filter(u"probe warning"_qs).size() == 1 && recorded.filter(u"probe error"_qs).size() == 1,
             qPrintable(recorded.join(u'\n')));
}

void tst_ReaderView::settingsAreSafe()
{
    Reader reader;
    reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    QVERIFY(reader.coordinator.profile()->isOffTheRecord());
    auto *settings = reader.web()->property("settings").value<QObject *>();
    QVERIFY(settings);
    for (const char *off : {"dnsPrefetchEnabled", "hyperlinkAuditingEnabled", "pluginsEnabled", "javascriptCanOpenWindows",
                            "localContentCanAccessFileUrls", "autoLoadIconsForPage"})
        QVERIFY2(!settings->property(off).toBool(), off);
}

// A mail whose content keeps growing for a while after it has loaded: the page is not ready until its
// frame holds the full height, and a hidden reader, which the engine does not draw, is not ready at all.
void tst_ReaderView::readyOnlyWithFittedFrames()
{
    Reader reader;
    reader.view.window->hide();
    reader.show(u"<style>@keyframes grow{to{height:700px}}</style>"
                "<div style=\"height:20px;animation:grow .6s forwards\">Growing</div>"_qs);
    QTest::qWait(1500);
    QVERIFY(reader.web());
    QVERIFY(!reader.coordinator.pageReady());
    reader.view.window->show();
    QVERIFY(reader.waitForPage());
    const double height
        = reader.evaluate(u"document.querySelector('iframe.mail').getBoundingClientRect().height"_qs).toDouble();
    QVERIFY2(height >= 700, qPrintable(QString::number(height)));
}

// A page drawn before its view was resized lays its frames out again: it is not ready until it has said
// so at the new size, so a picture of the window never catches the old layout.
void tst_ReaderView::resizedPageReadyAgainAtItsSize()
{
    Reader reader;
    reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    QList<bool> states;
    QObject::connect(&reader.coordinator, &ReaderViewCoordinator::pageReadyChanged, &reader.coordinator,
                     [&] { states.append(reader.coordinator.pageReady()); });
    const int width = reader.view.window->width();
    reader.view.window->resize(width - 120, reader.view.window->height());
    QTRY_COMPARE_WITH_TIMEOUT(states, (QList<bool>{false, true}), 60000);
    QCOMPARE(reader.web()->width(), double(width - 120));
    QCOMPARE(reader.evaluate(u"innerWidth"_qs).toInt(), width - 120);
}

// The page's scroll bar takes no room from the page and shows only while it scrolls: the strip at the
// view's trailing edge is the page's own ground before, holds a thumb while scrolling, and is clear again
// once the scrolling has stopped.
void tst_ReaderView::scrollBarFloatsWhileScrolling()
{
    Reader reader;
    QString lines;
    for (int n = 1; n <= 150; ++n)
        lines += u"<p>Line %1 of a long mail.</p>"_qs.arg(n);
    reader.show(lines);
    QVERIFY(reader.waitForPage());
    QCOMPARE(reader.evaluate(u"document.documentElement.clientWidth"_qs).toInt(), int(reader.web()->width()));
    const int edge = int(reader.web()->width()) - 7;
    const QColor ground = reader.view.window->grabWindow().pixelColor(edge, 10);
    // How many pixels of the strip differ from the page's ground.
    const auto marked = [&] {
        const QImage picture = reader.view.window->grabWindow();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            count += picture.pixelColor(edge, y) != ground;
        return count;
    };
    QTest::qWait(1200);
    QCOMPARE(marked(), 0);
    reader.evaluate(u"window.scrollBy(0, 300); true"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(marked() > 40, 700);
    QTRY_COMPARE_WITH_TIMEOUT(marked(), 0, 3000);
}

void tst_ReaderView::linkClicks_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("asks");
    QTest::newRow("web") << u"https://elm.example/menu"_qs << true << false;
    QTest::newRow("meeting application, confirmed") << u"zoommtg://zoom.example/join?confno=1&pwd=x"_qs << true << true;
    QTest::newRow("local file") << u"file:///etc/hostname"_qs << false << false;
    QTest::newRow("reader page") << u"wrmail://reader/qwebchannel.js"_qs << false << false;
    QTest::newRow("script") << u"javascript:alert(1)"_qs << false << false;
}

// A real click on a link in the mail frame: opened exactly once through the opener, after the question
// with the full address where the policy asks first.
void tst_ReaderView::linkClicks()
{
    QFETCH(QString, href);
    QFETCH(bool, opens);
    QFETCH(bool, asks);
    Reader reader;
    reader.show(PageScript::linkMail(href));
    QVERIFY(reader.waitForPage());
    const QVariantList box = reader.evaluate(PageScript::linkCentre).toList();
    QCOMPARE(box.size(), 2);
    const QPointF inView(box[0].toDouble(), box[1].toDouble());
    reader.view.click(inView);
    QTest::qWait(1000);
    QCOMPARE(reader.asked, asks ? QList<QString>{QUrl(href).toString(QUrl::FullyEncoded)} : QList<QString>());
    if (asks) {
        QVERIFY(reader.opened.isEmpty());
        // Another address than the one asked about opens nothing; the asked one opens once.
        reader.coordinator.confirmLink(QUrl(u"zoommtg://elsewhere.example/"_qs));
        reader.coordinator.confirmLink(QUrl(href));
        reader.coordinator.confirmLink(QUrl(href));
    }
    QCOMPARE(reader.opened, opens ? QList<QUrl>{QUrl(href)} : QList<QUrl>());
}

void tst_ReaderView::postedLinkWithoutInputOpensNothing()
{
    Reader reader;
    reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    reader.evaluate(u"FC.post('link','',{url:'https://elm.example/menu'});window.open('https://elm.example/w');"
                    "document.querySelector('iframe.mail').contentDocument.body.click();true"_qs);
    QTest::qWait(800);
    QCOMPARE(reader.opened, QList<QUrl>());
    QCOMPARE(reader.asked, QList<QString>());
}

void tst_ReaderView::remoteLoads_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ask first, nothing allowed") << int(PictureMode::askFirst) << false << QStringList();
    QTest::newRow("ask first, the message allowed") << int(PictureMode::askFirst) << true << QStringList{u"/m.gif"_qs};
    QTest::newRow("block trackers") << int(PictureMode::blockTrackers) << false << QStringList{u"/m.gif"_qs};
    QTest::newRow("load all") << int(PictureMode::loadAll) << false
                              << QStringList{u"/bg.gif"_qs, u"/m.gif"_qs, u"/t.gif"_qs};
}

// Every remote host is the loopback server, which counts what reaches it: a picture, a tracking pixel
// and a background on a tracker's host, under each picture setting; allowing the message is the page's
// own "images" message, which draws the page again.
void tst_ReaderView::remoteLoads()
{
    QFETCH(int, mode);
    QFETCH(bool, allow);
    QFETCH(QStringList, expected);
    LoopbackServer server;
    Reader reader;
    reader.store.changeSettings([&](AppSettings &s) {
        s.pictureMode = PictureMode(mode);
        s.groupConversations = false;
    });
    reader.show(u"<p>Hello</p><img src=\"%1\" width=\"40\" height=\"40\"><img src=\"%2\" width=\"1\" height=\"1\">"
                "<div style=\"width:40px;height:40px;background:url(%3)\"></div>"_qs
                    .arg(server.url(u"pics"_qs, u"/m.gif"_qs), server.url(u"open.list-manage.com"_qs, u"/t.gif"_qs),
                         server.url(u"mailchimp"_qs, u"/bg.gif"_qs)));
    QVERIFY(reader.waitForPage());
    if (allow) {
        const QUrl before = reader.coordinator.page();
        reader.evaluate(u"FC.post('images','m0');true"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(reader.coordinator.page() != before, 20000);
        QVERIFY(reader.waitForPage());
    }
    QTest::qWait(1500);
    QStringList paths = server.paths.values();
    paths.sort();
    QCOMPARE(paths, expected);
    if (expected.isEmpty())
        QCOMPARE(server.accepts, 0);
    // The page's own policy refusing the pictures it blocks is all it may say.
    for (const QString &line : QmlWarnings::take())
        QVERIFY2(line.startsWith(u"Refused to load the image 'http://"_qs), qPrintable(line));
}

// The page is built again only when what it shows changes, and follows the focus and the grouping.
void tst_ReaderView::pageFollowsTheStore()
{
    Reader reader;
    const QString first = reader.show(u"<p>First</p>"_qs, 0);
    QVERIFY(reader.waitForPage());
    QSignalSpy drawn(&reader.coordinator, &ReaderViewCoordinator::pageChanged);
    reader.store.open(first);
    reader.coordinator.render();
    QCOMPARE(drawn.size(), 0);
    QCOMPARE(reader.coordinator.controller().tokens.value(u"m0"_qs).isEmpty(), false);

    reader.store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
    QTRY_VERIFY_WITH_TIMEOUT(reader.coordinator.thread().size() == 1, 20000);

    const QString second = reader.show(u"<p>Second</p>"_qs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(reader.coordinator.controller().tokens.values().contains(second), true, 20000);
    QVERIFY(reader.waitForPage());
    QVERIFY(!reader.coordinator.controller().tokens.values().contains(first));
    QCOMPARE(reader.evaluate(u"document.querySelector('iframe.mail').contentDocument.body.innerText.trim()"_qs).toString(),
             u"Second"_qs);
}

void tst_ReaderView::appearanceSwitchRestylesOpenPage_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("darkText");
    QTest::addColumn<QString>("darkGround");
    // Plain text takes the page's colours; HTML mail keeps its own light look as a white card.
    QTest::newRow("plain text") << false << u"rgb(230, 230, 230)"_qs << u"rgba(0, 0, 0, 0)"_qs;
    QTest::newRow("HTML") << true << u"rgb(0, 0, 0)"_qs << u"rgb(255, 255, 255)"_qs;
}

// Switching between light and dark with a page open restyles that page in place, at once: the first
// script to reach the page after the switch already reads the new look, the page is not loaded again
// (a mark set on it stays), and it says it is drawn again.
void tst_ReaderView::appearanceSwitchRestylesOpenPage()
{
    QFETCH(bool, html);
    QFETCH(QString, darkText);
    QFETCH(QString, darkGround);
    Reader reader;
    reader.store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
    const QString id = reader.show(u"<p>Hello</p>"_qs);
    if (!html) {
        MessageBody body;
        body.text = u"Hello in plain text"_qs;
        reader.store.setBody(id, body);
    }
    QVERIFY(reader.waitForPage());
    reader.evaluate(u"window.mark = 7; true"_qs);
    const QUrl page = reader.coordinator.page();
    const QString look = u"(function(){var d=document.querySelector('iframe.mail').contentDocument;"
                         "return [getComputedStyle(document.documentElement).backgroundColor,"
                         "document.body.className,getComputedStyle(d.body).color,getComputedStyle(d.body).backgroundColor];})()"_qs;
    const auto cardOf = [](const Palette &palette) {
        return u"rgb(%1, %2, %3)"_qs.arg(palette.card.red()).arg(palette.card.green()).arg(palette.card.blue());
    };

    QQuickItem *view = reader.web()->parentItem()->parentItem();
    QVERIFY(view->property("pal").isValid());
    view->setProperty("pal", QVariant::fromValue(Palette::dark()));
    QCOMPARE(reader.coordinator.pageReady(), false);
    QCOMPARE(reader.evaluate(look).toStringList(),
             (QStringList{cardOf(Palette::dark()), u"dark"_qs, darkText, darkGround}));
    QVERIFY(reader.waitForPage());

    view->setProperty("pal", QVariant::fromValue(Palette::light()));
    const QStringList light = reader.evaluate(look).toStringList();
    QCOMPARE(light.value(0), cardOf(Palette::light()));
    QCOMPARE(light.value(1), u"light"_qs);
    QCOMPARE(light.value(2), html ? u"rgb(0, 0, 0)"_qs : u"rgb(29, 29, 31)"_qs);
    QVERIFY(reader.waitForPage());
    QCOMPARE(reader.coordinator.page(), page);
    QCOMPARE(reader.evaluate(u"window.mark"_qs).toInt(), 7);
}

void tst_ReaderView::pageMenusOpenTheDropDown_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("choice");
    QTest::newRow("language button") << u".langpick"_qs << u"Translate into"_qs << u"German"_qs;
    QTest::newRow("sender name") << u".from .nm"_qs << QString() << u"Search Mail from "_qs;
}

// A click in the page on the language button or the sender's name opens the kit's drop-down beside the
// view's window with the menu's rows; a chosen row reaches the page and the store.
void tst_ReaderView::pageMenusOpenTheDropDown()
{
    QFETCH(QString, element);
    QFETCH(QString, header);
    QFETCH(QString, choice);
    Reader reader;
    Dropdown::shared().setEngine(&reader.view.engine);
    QStringList picked;
    reader.coordinator.controller().onPickLanguage = [&picked](const QString &id, const QString &code) {
        picked = {id, code};
    };
    const QString id = reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    const MessageSummary message = reader.store.messages().value(id);
    const QVariantList box = reader.evaluate(u"(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                                             "return [r.left+r.width/2, r.top+r.height/2];})()"_qs.arg(element)).toList();
    QCOMPARE(box.size(), 2);
    reader.view.click(QPointF(box[0].toDouble(), box[1].toDouble()));
    QTRY_VERIFY_WITH_TIMEOUT(Dropdown::shared().panel() && Dropdown::shared().panel()->isVisible(), 10000);
    const QList<DropItem> rows = Dropdown::shared().model()->currentRows();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first().kind, DropItem::Kind::header);
    QCOMPARE(rows.first().title, header.isEmpty() ? message.from.email : header);
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).title.startsWith(choice))
            chosen = i;
    QVERIFY(chosen >= 0);
    Dropdown::shared().model()->click(int(chosen));
    if (header.isEmpty()) {
        QTRY_COMPARE(reader.store.searchText(), u"from:"_qs + message.from.email);
    } else {
        QTRY_COMPARE(picked, (QStringList{id, u"de"_qs}));
        QTRY_COMPARE(reader.evaluate(u"document.querySelector('.langname').textContent"_qs).toString(), u"German"_qs);
    }
    Dropdown::shared().close(false);
    QTest::qWait(50);
}

void tst_ReaderView::messagePictureCopied_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("short") << 1;
    QTest::newRow("longer than the view") << 150;
}

// The picture button copies the whole message as an image at twice the view's scale, however much of
// it is in view, and says so: its first and last lines are in the picture, the page's scroll bar is
// not, and the page is back where the user had scrolled it.
void tst_ReaderView::messagePictureCopied()
{
    QFETCH(int, lines);
    Reader reader;
    QList<QImage> copied;
    reader.coordinator.setClipboard({}, [&copied](const QImage &image) { copied.append(image); });
    QString html = u"<div style=\"background:#0000FF;height:30px\"></div>"_qs;
    for (int n = 1; n <= lines; ++n)
        html += u"<p>Line %1 of the mail.</p>"_qs.arg(n);
    reader.show(html + u"<div style=\"background:#FF0000;height:30px\"></div>"_qs);
    QVERIFY(reader.waitForPage());
    reader.evaluate(u"window.scrollTo(0, 40); true"_qs);
    const double scrolled = reader.evaluate(u"scrollY"_qs).toDouble();
    const QVariantList size = reader.evaluate(u"(function(){var r=document.querySelector('section.msg').getBoundingClientRect();"
                                              "return [r.width, r.height];})()"_qs)
                                  .toList();
    QCOMPARE(size.size(), 2);
    reader.evaluate(u"document.querySelector('.hbtn[title=\"Copy a picture of the message\"]').click();true"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(copied.size(), 1, 20000);
    // The toast shows for two seconds.
    QVERIFY(reader.store.toast());
    QCOMPARE(reader.store.toast()->message, u"Picture of the message copied"_qs);
    QCOMPARE(reader.store.toast()->icon, u"image-crop"_qs);
    QCOMPARE(reader.store.toast()->seconds, 2.0);
    const QImage picture = copied.first();
    QVERIFY(std::abs(picture.width() - 2 * size[0].toDouble()) <= 2);
    QVERIFY2(std::abs(picture.height() - 2 * size[1].toDouble()) <= 2, qPrintable(QString::number(picture.height())));
    if (lines > 1)
        QVERIFY(picture.height() > 2 * reader.web()->height());
    // The rows holding the marker's colour, as the first and the last.
    const auto rowsOf = [&picture](QColor colour) {
        int first = -1, last = -1;
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixelColor(picture.width() / 2, y) == colour) {
                first = first < 0 ? y : first;
                last = y;
            }
        return std::pair(first, last);
    };
    const auto [blueTop, blueBottom] = rowsOf(QColor(0, 0, 255));
    const auto [redTop, redBottom] = rowsOf(QColor(255, 0, 0));
    QVERIFY2(blueTop >= 0 && blueBottom - blueTop >= 58, qPrintable(u"%1 %2"_qs.arg(blueTop).arg(blueBottom)));
    QVERIFY2(redTop > blueBottom && redBottom - redTop >= 58, qPrintable(u"%1 %2"_qs.arg(redTop).arg(redBottom)));
    // No row between the markers is missing or doubled where the pieces meet.
    const double gap = reader.evaluate(u"(function(){var d=document.querySelector('iframe.mail').contentDocument.body;"
                                       "return d.lastElementChild.getBoundingClientRect().top-d.firstElementChild.getBoundingClientRect().bottom;})()"_qs)
                           .toDouble();
    QVERIFY2(std::abs((redTop - blueBottom - 1) - 2 * gap) <= 2, qPrintable(u"%1 %2 %3"_qs.arg(redTop).arg(blueBottom).arg(gap)));
    // The trailing strip, where the page's scroll bar floats, is the page's own ground all the way down.
    for (int y = 0; y < picture.height(); ++y)
        QVERIFY2(picture.pixelColor(picture.width() - 14, y) == picture.pixelColor(picture.width() - 40, y),
                 qPrintable(QString::number(y)));
    QTRY_COMPARE(reader.evaluate(u"scrollY"_qs).toDouble(), scrolled);
}

// The avatar probe: the source of the first message's avatar picture, or "".
const QString avatarSource = u"document.querySelector('.msg .av img')?.getAttribute('src') || ''"_qs;

// A picture arriving for the sender, changing and going away reaches the open page in place: the page
// is not loaded again (a mark set on it stays) and the initials stay under the picture.
void tst_ReaderView::senderPictureWithoutReload()
{
    Reader reader;
    reader.store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
    const QString id = reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    QCOMPARE(reader.evaluate(avatarSource).toString(), QString());
    const QString initials = reader.evaluate(u"document.querySelector('.msg .av').textContent"_qs).toString();
    QVERIFY(!initials.isEmpty());
    reader.evaluate(u"window.mark = 7; true"_qs);
    const QUrl page = reader.coordinator.page();

    // The colour at the centre of the avatar's picture; invalid without one.
    const auto shownColour = [&reader] {
        const QString source = reader.evaluate(avatarSource).toString();
        if (!source.startsWith(u"data:image/png;base64,"))
            return QColor();
        return QImage::fromData(QByteArray::fromBase64(source.sliced(22).toLatin1()), "PNG").pixelColor(24, 24);
    };
    Account account;
    account.email = reader.store.messages().value(id).from.email.toUpper();
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        account.profilePhoto = TestSupport::pngOf({48, 48}, colour);
        reader.photos.updateAccountPhotos({account});
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), colour, 10000);
        QCOMPARE(reader.evaluate(u"document.querySelectorAll('.msg .av img').length"_qs).toInt(), 1);
    }

    reader.photos.updateAccountPhotos({});
    QTRY_COMPARE_WITH_TIMEOUT(reader.evaluate(avatarSource).toString(), QString(), 10000);
    QCOMPARE(reader.evaluate(u"document.querySelector('.msg .av').textContent"_qs).toString(), initials);
    QCOMPARE(reader.evaluate(u"window.mark"_qs).toInt(), 7);
    QCOMPARE(reader.coordinator.page(), page);
    // Sample senders are looked up through the private service only.
    QTRY_VERIFY_WITH_TIMEOUT(reader.fetcher->asked > 0, 10000);
}

// Whatever the token and source hold, the avatar script sets them as values: no element is made from
// them and the page's script goes on.
void tst_ReaderView::avatarScriptWritesNoMarkup()
{
    Reader reader;
    reader.store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
    reader.show(u"<p>Hello</p>"_qs);
    QVERIFY(reader.waitForPage());
    const QString hostile = u"x\"><b id=\"pwn\"></b><img src=x onerror=\"window.pwned=1\">'</script>"_qs;
    reader.evaluate(ReaderAvatars::script(hostile, hostile));
    reader.evaluate(ReaderAvatars::script(u"m0"_qs, hostile));
    QTest::qWait(300);
    QCOMPARE(reader.evaluate(u"!!document.getElementById('pwn') || !!window.pwned"_qs).toBool(), false);
    QCOMPARE(reader.evaluate(avatarSource).toString(), hostile);
    reader.evaluate(ReaderAvatars::script(u"m0"_qs, std::nullopt));
    QCOMPARE(reader.evaluate(avatarSource).toString(), QString());
}

int main(int argc, char **argv)
{
    ReaderSchemeHandler::registerSchemes();
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    tst_ReaderView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReaderView.moc"
