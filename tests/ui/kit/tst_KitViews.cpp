#include "DropMetrics.h"
#include "DropModel.h"
#include "DropMenu.h"
#include "Dropdown.h"
#include "Looks.h"
#include "QmlWarnings.h"
#include "KitFonts.h"
#include "LocalOnlyNetworkFactory.h"
#include "NoPictureFetcher.h"
#include "Palette.h"
#include "SenderPhotoProvider.h"
#include "SenderPhotos.h"
#include "SenderPictures.h"
#include "TestModes.h"
#include "TestPaths.h"
#include "TestPicture.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QDir>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)

namespace {

using TestSupport::NoPictureFetcher;

QList<DropItem> galleryRows()
{
    const auto row = [](const QString &title) { return DropItem{DropItem::Kind::action, title}; };
    DropItem archive = row(u"Archive"_qs);
    archive.glyph = DropItem::Glyph::icon(u"archive-03"_qs);
    archive.shortcut = u"E"_qs;
    DropItem move = {DropItem::Kind::submenu, u"Move To"_qs};
    move.glyph = DropItem::Glyph::icon(u"folder-transfer"_qs);
    move.children = {row(u"Inbox"_qs)};
    DropItem provider = row(u"Claude"_qs);
    provider.glyph = DropItem::Glyph::mark(AIProvider::anthropic);
    provider.detail = u"Add API Key"_qs;
    provider.checked = true;
    DropItem flag = row(u"Spanish"_qs);
    flag.glyph = DropItem::Glyph::flag(u"🇪🇸"_qs);
    flag.detail = u"Español"_qs;
    DropItem swatch = row(u"No Colour"_qs);
    swatch.glyph = DropItem::Glyph::colour(std::nullopt);
    DropItem red = row(u"Red"_qs);
    red.glyph = DropItem::Glyph::colour(QColor(217, 58, 58));
    DropItem remove = row(u"Delete"_qs);
    remove.glyph = DropItem::Glyph::icon(u"delete-02"_qs);
    remove.destructive = true;
    DropItem off = row(u"Unavailable"_qs);
    off.enabled = false;
    return {DropItem::header(u"Message"_qs), archive, move, provider, flag, DropItem::divider(), swatch, red, off,
            DropItem::divider(), remove};
}

} // namespace

class KitViews : public QObject {
    Q_OBJECT
    QmlWarnings m_warnings;
    LocalOnlyNetworkFactory m_network;
    QQmlEngine m_engine;
    QQuickWindow m_main;
    QTemporaryDir m_photoRoot;
    std::shared_ptr<NoPictureFetcher> m_fetcher = std::make_shared<NoPictureFetcher>();
    SenderPhotos m_photos{m_photoRoot.path(), m_fetcher};

    // One kit view, made from its QML text and placed in the main window.
    std::unique_ptr<QQuickItem> makeItem(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Wren.Kit\n" + qml + "\n", QUrl(u"file:kit-item.qml"_qs));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return {};
        }
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item)
            return {};
        QQmlEngine::setObjectOwnership(item.get(), QQmlEngine::CppOwnership);
        item->setParentItem(m_main.contentItem());
        return item;
    }

private slots:
    void initTestCase()
    {
        // QtTest's own log handler took over when the run began: record again.
        QmlWarnings::watch();
        KitFonts::install();
        // The gallery's first avatar is the user's own address, with its account picture.
        Account own;
        own.email = u"ada@example.com"_qs;
        own.profilePhoto = TestSupport::pngOf(QSize(64, 64), QColor(20, 160, 90));
        m_photos.updateAccountPhotos({own});
        SenderPictures::setSource(&m_photos);
        m_engine.setNetworkAccessManagerFactory(&m_network);
        m_engine.addImportPath(u"qrc:/"_qs);
        m_engine.addImageProvider(u"senderphoto"_qs, new SenderPhotoProvider);
        Dropdown::shared().setEngine(&m_engine);
        Dropdown::shared().accent = [] { return QColor(0, 122, 255); };
        Dropdown::shared().dark = [] { return false; };
        Dropdown::shared().translucent = [] { return true; };
        m_main.resize(600, 400);
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    }

    // A removed Image's texture is released by a job that its window runs on its next frame; Qt 6.4
    // deletes that job unrun with the window, and the texture with its QImage and raster engine
    // leaks. Each test's items go at its end, so the main window draws once more after each test.
    void cleanup()
    {
        ViewGrab::drawn(m_main);
        QVERIFY_NO_QML_WARNINGS();
    }

    // Keys go to the main window, which keeps the focus; the drop-down takes them through its
    // filter. The chosen row's action runs after the panel has gone and after the close handler.
    void keysChooseAfterClose()
    {
        QStringList log;
        QList<DropItem> rows;
        for (const QString &title : {u"One"_qs, u"Two"_qs, u"Three"_qs}) {
            DropItem row{DropItem::Kind::action, title};
            row.action = [&log, title] { log.append(u"action "_qs + title); };
            rows.append(row);
        }
        Dropdown &dropdown = Dropdown::shared();
        dropdown.show(rows, QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(80, 20)), &m_main, 0,
                      DropPlacement::Alignment::automatic, [&log] { log.append(u"closed"_qs); });
        QVERIFY(dropdown.model());
        const QPointer<QWindow> panel = dropdown.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->position(), m_main.mapToGlobal(QPoint(40, 65)) - QPoint(26, 26));
        QTest::keyClick(&m_main, Qt::Key_Down);
        QTest::keyClick(&m_main, Qt::Key_Down);
        QCOMPARE(dropdown.model()->highlighted(), std::optional<int>(1));
        QTest::keyClick(&m_main, Qt::Key_Return);
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, (QStringList{u"closed"_qs, u"action Two"_qs}));
        QVERIFY(!dropdown.model());
        QVERIFY(!panel || !panel->isVisible());
    }

    // A card is as wide as its rows measure; every title then shows whole beside the columns, the
    // detail, the gap and the trailing elements of its row, whatever the row carries.
    void titlesFitTheMeasuredCard_data()
    {
        QTest::addColumn<QList<DropItem>>("rows");
        const auto row = [](const QString &title) { return DropItem{DropItem::Kind::action, title}; };
        QTest::newRow("a lone row") << QList<DropItem>{row(u"Choose Profile Picture…"_qs)};
        QTest::newRow("two rows") << QList<DropItem>{row(u"Change Profile Picture…"_qs), row(u"Remove Profile Picture"_qs)};
        DropItem glyph = row(u"Edit “Freelance and Side Projects”…"_qs);
        glyph.glyph = DropItem::Glyph::icon(u"edit-02"_qs);
        QTest::newRow("glyph") << QList<DropItem>{glyph};
        DropItem checked = row(u"Workspace With A Long Name"_qs);
        checked.checked = true;
        QTest::newRow("check column") << QList<DropItem>{checked, row(u"Show Every Account Together"_qs)};
        DropItem detail = row(u"Tomorrow Morning"_qs);
        detail.detail = u"Tue 8:00 AM"_qs;
        DropItem shortcut = row(u"Archive Conversation"_qs);
        shortcut.shortcut = u"⌘⇧E"_qs;
        DropItem sub{DropItem::Kind::submenu, u"Move To Another Account"_qs};
        sub.children = {row(u"Inbox"_qs)};
        QTest::newRow("detail, shortcut and submenu") << QList<DropItem>{detail, shortcut, sub};
    }
    void titlesFitTheMeasuredCard()
    {
        QFETCH(QList<DropItem>, rows);
        Dropdown &dropdown = Dropdown::shared();
        dropdown.show(rows, QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(20, 20)), &m_main, 0,
                      DropPlacement::Alignment::leading, {});
        auto *panel = qobject_cast<QQuickWindow *>(dropdown.panel());
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // The rows are the card's visual children only.
        QList<QQuickItem *> titles;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"dropTitle" && item->isVisible())
                titles.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(panel->contentItem());
        QCOMPARE(titles.size(), rows.size());
        for (QQuickItem *title : std::as_const(titles)) {
            const QString text = title->property("text").toString();
            // The measure allows at least what the text draws in.
            QVERIFY2(DropMetrics::textWidth(text, DropMetrics::titleFont()) >= title->implicitWidth(), qPrintable(text));
            QVERIFY2(!title->property("truncated").toBool(), qPrintable(text));
            QCOMPARE(title->width(), title->implicitWidth());
            // Its row's line keeps its 8-point padding and the 10-point gap after the title.
            QQuickItem *line = title->parentItem()->parentItem();
            QVERIFY(title->mapToItem(line, QPointF(title->width(), 0)).x() <= line->width() - 8 - 10);
        }
        dropdown.close(false);
        QTRY_VERIFY(!dropdown.model());
    }

    // Where windows cannot be translucent the panel is the card alone, with no margin for the
    // desktop to draw black, and it follows each page's size with its anchored corner in place.
    void opaqueDesktopGetsTheCardAlone()
    {
        Dropdown &dropdown = Dropdown::shared();
        dropdown.translucent = [] { return false; };
        DropItem more{DropItem::Kind::submenu, u"More Than The First Page Holds"_qs};
        more.children = {DropItem{DropItem::Kind::action, u"Inner"_qs}};
        dropdown.show({DropItem{DropItem::Kind::action, u"Top"_qs}, more},
                      QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(80, 20)), &m_main, 0,
                      DropPlacement::Alignment::leading, {});
        dropdown.translucent = [] { return true; };
        auto *panel = qobject_cast<QQuickWindow *>(dropdown.panel());
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QPoint corner = m_main.mapToGlobal(QPoint(40, 65));
        const auto cardFrame = [&] { return QRectF(corner, dropdown.model()->size()).toAlignedRect(); };
        QCOMPARE(panel->geometry(), cardFrame());
        const QImage picture = panel->grabWindow();
        for (const QPoint at : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
            QCOMPARE(qAlpha(picture.pixel(at)), 255);
        const QSize firstPage = panel->size();
        QTest::keyClick(&m_main, Qt::Key_End);
        QTest::keyClick(&m_main, Qt::Key_Right);
        QTRY_COMPARE(dropdown.model()->depth(), 2);
        QCOMPARE(panel->geometry(), cardFrame());
        QVERIFY(panel->size() != firstPage);
        // The panel's edge is the card's: a click there keeps it open.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, 2));
        QVERIFY(dropdown.model());
        dropdown.close(false);
    }

    void escapeGoesBackThenCloses()
    {
        DropItem more{DropItem::Kind::submenu, u"More"_qs};
        more.children = {DropItem{DropItem::Kind::action, u"Inner"_qs}};
        Dropdown &dropdown = Dropdown::shared();
        bool closed = false;
        dropdown.show({DropItem{DropItem::Kind::action, u"Top"_qs}, more},
                      QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(80, 20)), &m_main, 0,
                      DropPlacement::Alignment::leading, [&closed] { closed = true; });
        QTest::keyClick(&m_main, Qt::Key_End);
        QTest::keyClick(&m_main, Qt::Key_Right);
        QTRY_COMPARE(dropdown.model()->depth(), 2);
        QTest::keyClick(&m_main, Qt::Key_Tab); // consumed, does nothing
        QTest::keyClick(&m_main, Qt::Key_Escape);
        QTRY_COMPARE(dropdown.model()->depth(), 1);
        QVERIFY(!closed);
        QTest::keyClick(&m_main, Qt::Key_Escape);
        QVERIFY(!dropdown.model());
        QTRY_VERIFY(closed);
    }

    void outsideClickCloses()
    {
        Dropdown &dropdown = Dropdown::shared();
        bool closed = false;
        dropdown.show({DropItem{DropItem::Kind::action, u"Only"_qs}}, QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(80, 20)),
                      &m_main, 0, DropPlacement::Alignment::automatic, [&closed] { closed = true; });
        QVERIFY(dropdown.model());
        // A click on the panel's transparent margin is outside the card too.
        QTest::mouseClick(dropdown.panel(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!dropdown.model());
        QTRY_VERIFY(closed);

        // A new drop-down closes the open one at once, running its close handler.
        int first = 0;
        dropdown.show({DropItem{DropItem::Kind::action, u"A"_qs}}, QRectF(0, 0, 10, 10), &m_main, 0,
                      DropPlacement::Alignment::automatic, [&first] { ++first; });
        dropdown.show({DropItem{DropItem::Kind::action, u"B"_qs}}, QRectF(0, 0, 10, 10), &m_main, 0,
                      DropPlacement::Alignment::automatic);
        QCOMPARE(first, 1);
        QTest::mouseClick(&m_main, Qt::LeftButton, {}, QPoint(500, 300));
        QVERIFY(!dropdown.model());
        // Rows that tidy to nothing open nothing.
        dropdown.show({DropItem::header(u"H"_qs), DropItem::divider()}, QRectF(0, 0, 10, 10), &m_main, 0,
                      DropPlacement::Alignment::automatic);
        QVERIFY(!dropdown.model());
    }

    void menuOpensAtItsLabel()
    {
        QQuickItem label(m_main.contentItem());
        label.setPosition(QPointF(30, 50));
        label.setSize(QSizeF(220, 24));
        int built = 0;
        const auto items = [&built] {
            ++built;
            return QList<DropItem>{DropItem{DropItem::Kind::action, u"One"_qs}};
        };
        QVERIFY(DropMenu::open(&label, items, 100, true, DropPlacement::Alignment::leading));
        QCOMPARE(built, 1);
        QCOMPARE(Dropdown::shared().model()->minWidth(), 220.0);
        QCOMPARE(Dropdown::shared().panel()->position(), m_main.mapToGlobal(QPoint(30, 50 + 24 + 5)) - QPoint(26, 26));
        QVERIFY(DropMenu::open(&label, items, 100, false, DropPlacement::Alignment::leading));
        QCOMPARE(Dropdown::shared().model()->minWidth(), 100.0);
        Dropdown::shared().close(false);
        // Disabled, or not in a window: nothing opens and no rows are built.
        label.setEnabled(false);
        QVERIFY(!DropMenu::open(&label, items, 0, false, DropPlacement::Alignment::leading));
        QQuickItem loose;
        QVERIFY(!DropMenu::open(&loose, items, 0, false, DropPlacement::Alignment::leading));
        QCOMPARE(built, 2);
        QVERIFY(!Dropdown::shared().model());
    }

    // A DropMenu opens at its label on the press, with the rows its function gives at that moment,
    // once per press; a chosen row's function runs after the close.
    void dropMenuOpensOnPress()
    {
        std::unique_ptr<QQuickItem> menu = makeItem(
            "DropMenu { x: 20; y: 30; minWidth: 100; matchWidth: true; alignment: \"leading\"; help: \"Sort\"\n"
            " property int built: 0; property var chosen: []\n"
            " items: function() { built++; return [\n"
            "  { kind: \"header\", title: \"Sort\" },\n"
            "  { title: \"Date\", icon: \"archive-03\", checked: true, shortcut: \"D\", action: function() { chosen.push(\"date\") } },\n"
            "  { title: \"Sender\", detail: \"A to Z\", enabled: false },\n"
            "  { kind: \"divider\" },\n"
            "  { kind: \"submenu\", title: \"More\", children: [ { title: \"Size\", provider: \"anthropic\" } ] },\n"
            "  { title: \"Bad\", provider: \"nobody\" }, { kind: \"nonsense\", title: \"Gone\" },\n"
            "  { title: \"No Colour\", swatch: null }, { title: \"Red\", swatch: \"#d93a3a\", destructive: true } ] }\n"
            " Rectangle { width: 140; height: 22; color: \"gray\" }\n"
            "}");
        QVERIFY(menu);
        QCOMPARE(menu->width(), 140.0);
        QCOMPARE(menu->height(), 22.0);
        QCOMPARE(menu->property("built").toInt(), 0); // drawing builds no rows
        QTest::mousePress(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QCOMPARE(menu->property("built").toInt(), 1);
        DropModel *model = Dropdown::shared().model();
        QVERIFY(model);
        QCOMPARE(model->minWidth(), 140.0);
        QCOMPARE(Dropdown::shared().panel()->position(), m_main.mapToGlobal(QPoint(20, 30 + 22 + 5)) - QPoint(26, 26));
        const QList<DropItem> rows = model->currentRows();
        QCOMPARE(rows.size(), 8); // the row of an unknown kind is dropped
        QCOMPARE(rows[0].kind, DropItem::Kind::header);
        QCOMPARE(rows[1].glyph->type, DropItem::Glyph::Type::icon);
        QVERIFY(rows[1].checked && rows[1].shortcut == u"D"_qs);
        QVERIFY(!rows[2].enabled && rows[2].detail == u"A to Z"_qs);
        QCOMPARE(rows[3].kind, DropItem::Kind::divider);
        QCOMPARE(rows[4].kind, DropItem::Kind::submenu);
        QCOMPARE(rows[4].children.size(), 1);
        QCOMPARE(rows[4].children[0].glyph->provider, AIProvider::anthropic);
        QVERIFY(!rows[5].glyph); // an unknown provider shows no mark
        QCOMPARE(rows[6].glyph->type, DropItem::Glyph::Type::swatch);
        QVERIFY(!rows[6].glyph->swatch);
        QCOMPARE(*rows[7].glyph->swatch, QColor(0xd9, 0x3a, 0x3a));
        QVERIFY(rows[7].destructive);
        // Moving with the button held opens nothing more.
        QTest::mouseMove(&m_main, QPoint(60, 45));
        QCOMPARE(menu->property("built").toInt(), 1);
        QTest::mouseRelease(&m_main, Qt::LeftButton, {}, QPoint(60, 45));
        QTest::keyClick(&m_main, Qt::Key_Down);
        QTest::keyClick(&m_main, Qt::Key_Return);
        QTRY_COMPARE(menu->property("chosen").toStringList(), QStringList{u"date"_qs});
        QVERIFY(!Dropdown::shared().model());

        // Another press opens it again with fresh rows; without matchWidth the least width is minWidth.
        menu->setProperty("matchWidth", false);
        QTest::mouseClick(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QCOMPARE(menu->property("built").toInt(), 2);
        QCOMPARE(Dropdown::shared().model()->minWidth(), 100.0);
        Dropdown::shared().close(false);

        // Disabled: neither a press nor the accessibility action opens it.
        menu->setEnabled(false);
        QTest::mouseClick(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(QMetaObject::invokeMethod(menu->findChild<QObject *>(u"menuState"_qs), "open",
                                          Q_ARG(QQuickItem *, menu.get())));
        QCOMPARE(menu->property("built").toInt(), 2);
        QVERIFY(!Dropdown::shared().model());
    }

    // A DropMenu is on the keyboard's way with its ring, and Space, Return and Enter open it.
    void dropMenuFromTheKeyboard_data() { ViewDriver::pressKeyRows(); }
    void dropMenuFromTheKeyboard()
    {
        QFETCH(int, key);
        std::unique_ptr<QQuickItem> menu = makeItem("DropMenu { x: 20; y: 30; items: () => [{ title: \"One\" }]\n"
                                                    " Rectangle { width: 60; height: 22; color: \"gray\" } }");
        QVERIFY(menu);
        m_main.requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), &m_main);
        QTest::keyClick(&m_main, Qt::Key_Tab);
        QTRY_VERIFY(menu->hasActiveFocus());
        QVERIFY(ViewGrab::named(menu.get(), u"focusRing")->isVisible());
        QTest::keyClick(&m_main, Qt::Key(key));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles(), QStringList{u"One"_qs});
        Dropdown::shared().close(false);
    }

    // The QML engine's network access refuses every remote URL, loopback included: no element
    // that fetches reaches a listening server.
    void remoteUrlsLoadNothing_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("Image") << u"Image { source: \"%1\" }"_qs;
        QTest::newRow("BorderImage") << u"BorderImage { source: \"%1\" }"_qs;
        QTest::newRow("rich text") << u"Text { textFormat: Text.RichText; text: '<b>x</b><img src=\"%1\">' }"_qs;
        QTest::newRow("Loader") << u"Loader { source: \"%1/x.qml\" }"_qs;
    }
    void remoteUrlsLoadNothing()
    {
        QFETCH(QString, view);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int requests = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++requests;
                socket->deleteLater();
            }
        });
        const QString url = u"http://127.0.0.1:%1/tag"_qs.arg(server.serverPort());
        std::unique_ptr<QQuickItem> item = makeItem(view.arg(url).toUtf8());
        QVERIFY(item);
        // A fetch that went out would connect well within this.
        QTest::qWait(500);
        QCOMPARE(requests, 0);
        if (item->metaObject()->indexOfProperty("status") >= 0 && !view.startsWith(u"Text"))
            QCOMPARE(item->property("status").toInt(), 3); // Error: nothing loaded
        // The engine says it was refused, and nothing else.
        for (const QString &warning : QmlWarnings::take())
            QVERIFY2(warning.endsWith(u": Unknown error") || warning.endsWith(u": Access denied"), qPrintable(warning));
    }

    // A click in another application deactivates with a button held: the drop-down closes with
    // its animation. A plain deactivation closes at once.
    void deactivationCloses_data()
    {
        QTest::addColumn<bool>("buttonHeld");
        QTest::addColumn<bool>("closedAtOnce");
        QTest::newRow("click in another application") << true << false;
        QTest::newRow("resigned active") << false << true;
    }
    void deactivationCloses()
    {
        QFETCH(bool, buttonHeld);
        QFETCH(bool, closedAtOnce);
        Dropdown &dropdown = Dropdown::shared();
        dropdown.buttonHeld = [buttonHeld] { return buttonHeld; };
        bool closed = false;
        dropdown.show({DropItem{DropItem::Kind::action, u"Only"_qs}}, QRectF(m_main.mapToGlobal(QPoint(40, 40)), QSizeF(80, 20)),
                      &m_main, 0, DropPlacement::Alignment::automatic, [&closed] { closed = true; });
        QVERIFY(dropdown.model());
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QVERIFY(!dropdown.model());
        QCOMPARE(closed, closedAtOnce);
        QTRY_VERIFY(closed);
    }

    // The picker's label shows the current value; a press opens the groups with the current
    // value checked, and a chosen row writes the selection.
    void pickerChooses()
    {
        std::unique_ptr<QQuickItem> picker = makeItem(
            "DropPicker { x: 20; y: 30; groups: [[\"en\", \"es\"], [\"fr\"]]; selection: \"es\";"
            " title: function(v) { return v.toUpperCase() }; flag: function(v) { return v === \"fr\" ? \"F\" : \"\" } }");
        QVERIFY(picker);
        QCOMPARE(picker->height(), 24.0);
        QCOMPARE(picker->width(), 80.0); // hugs short content, never narrower than 80
        QCOMPARE(picker->findChild<QQuickItem *>(u"pickerTitle"_qs)->property("text").toString(), u"ES"_qs);
        QSignalSpy chosen(picker.get(), SIGNAL(chosen(QVariant)));
        QTest::mousePress(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(Dropdown::shared().model());
        QCOMPARE(Dropdown::shared().model()->minWidth(), 80.0);
        const QList<DropItem> rows = Dropdown::shared().model()->currentRows();
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[1].checked && !rows[0].checked && !rows[3].checked);
        QCOMPARE(rows[2].kind, DropItem::Kind::divider);
        QCOMPARE(rows[3].glyph->name, u"F"_qs);
        QTest::mouseRelease(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QTest::keyClick(&m_main, Qt::Key_End);
        QTest::keyClick(&m_main, Qt::Key_Return);
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), u"fr"_qs);
        QCOMPARE(picker->property("selection").toString(), u"fr"_qs);
        QCOMPARE(picker->findChild<QQuickItem *>(u"pickerTitle"_qs)->property("text").toString(), u"FR"_qs);

        // A set width holds; a disabled picker is faded and does not open.
        picker->setWidth(200);
        QCOMPARE(picker->width(), 200.0);
        picker->setEnabled(false);
        QCOMPARE(picker->opacity(), 0.5);
        QTest::mouseClick(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(!Dropdown::shared().model());
    }

    // A value in no group still names itself in the label and checks no row; a provider mark
    // wins over a flag.
    void pickerOutsideValueAndMark()
    {
        std::unique_ptr<QQuickItem> picker = makeItem(
            "DropPicker { x: 20; y: 30; groups: [[\"a\"], [\"b\"], [\"c\"]]; selection: \"zed\";"
            " title: function(v) { return v }; flag: function(v) { return \"F\" };"
            " aiProvider: function(v) { return \"openAI\" } }");
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QQuickItem *>(u"pickerTitle"_qs)->property("text").toString(), u"zed"_qs);
        const QObject *state = picker->findChild<QObject *>(u"pickerState"_qs);
        QCOMPARE(state->property("provider").toString(), u"openAI"_qs);
        QCOMPARE(state->property("flag").toString(), QString());
        QTest::mouseClick(&m_main, Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(Dropdown::shared().model());
        const QList<DropItem> rows = Dropdown::shared().model()->currentRows();
        QCOMPARE(rows.size(), 5); // two dividers for three groups
        for (const DropItem &row : rows) {
            QVERIFY(!row.checked);
            if (row.kind == DropItem::Kind::action)
                QCOMPARE(row.glyph->type, DropItem::Glyph::Type::aiProvider);
        }
        Dropdown::shared().close(false);
    }

    // Only the snapshot mode with "--ai-provider-menu" opens a provider picker by itself, and
    // never a picker whose value has no provider.
    void pickerOpensForSnapshot_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("opens");
        const QString app = u"wrenfield"_qs;
        QTest::newRow("snapshot, provider menu") << QStringList{app, u"--snapshot"_qs, u"--ai-provider-menu"_qs} << u"anthropic"_qs << true;
        QTest::newRow("snapshot alone") << QStringList{app, u"--snapshot"_qs} << u"anthropic"_qs << false;
        QTest::newRow("provider menu outside snapshot") << QStringList{app, u"--ai-provider-menu"_qs} << u"anthropic"_qs << false;
        // The AI picker asking for a choice shows no provider, and is still the one pictured.
        QTest::newRow("AI picker showing none") << QStringList{app, u"--snapshot"_qs, u"--ai-provider-menu"_qs} << QString() << true;
        QTest::newRow("a picker of other values") << QStringList{app, u"--snapshot"_qs, u"--ai-provider-menu"_qs} << u"-"_qs << false;
    }
    void pickerOpensForSnapshot()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, provider);
        QFETCH(bool, opens);
        TestModes::setArguments(arguments);
        const auto restore = qScopeGuard([] { TestModes::setArguments(QCoreApplication::arguments()); });
        const QByteArray marks = provider == u"-" ? QByteArray() : " aiProvider: function(v) { return \"" + provider.toUtf8() + "\" }";
        std::unique_ptr<QQuickItem> picker = makeItem(
            "DropPicker { x: 20; y: 30; groups: [[\"x\"]]; selection: \"x\"; title: function(v) { return v };" + marks + " }");
        QVERIFY(picker);
        QTest::qWait(600);
        QCOMPARE(Dropdown::shared().model() != nullptr, opens);
        Dropdown::shared().close(false);
    }

    // Tooltips draw their text as plain text, and an empty text shows none.
    void helpTooltip_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<QString>("tip");
        const QString markup = u"<b>x</b><img src=\"http://127.0.0.1:9/tag\">"_qs;
        QTest::newRow("tool button, markup stays text") << QByteArray("ToolIconButton { icon: \"archive-03\"; help: '<b>x</b><img src=\"http://127.0.0.1:9/tag\">' }") << markup;
        QTest::newRow("collapsible header") << QByteArray("SidebarHead { width: 200; title: \"Labels\"; collapsible: true }") << u"Hide Labels"_qs;
        QTest::newRow("plain header, no tip") << QByteArray("SidebarHead { width: 200; title: \"Tools\" }") << QString();
    }
    void helpTooltip()
    {
        QFETCH(QByteArray, view);
        QFETCH(QString, tip);
        std::unique_ptr<QQuickItem> item = makeItem(view);
        QVERIFY(item);
        QWindow *window = item->findChild<QWindow *>(u"helpTip"_qs);
        QVERIFY(window);
        QTest::mouseMove(&m_main, QPoint(10, 10));
        QTest::mouseMove(&m_main, QPoint(12, 12));
        if (tip.isEmpty()) {
            QTest::qWait(1000);
            QVERIFY(!window->isVisible());
        } else {
            QTRY_VERIFY(window->isVisible());
            QObject *text = window->findChild<QObject *>(u"helpTipText"_qs);
            QCOMPARE(text->property("text").toString(), tip);
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
            // A press hides the tip, which stays away while the pointer stays (a menu the press
            // opened would lie under it), and comes again once the pointer has left and is back.
            const QObject *timer = item->findChild<QObject *>(u"helpTimer"_qs);
            QVERIFY(timer);
            QTest::mousePress(&m_main, Qt::LeftButton, {}, QPoint(12, 12));
            QTRY_VERIFY(!window->isVisible());
            QTest::mouseRelease(&m_main, Qt::LeftButton, {}, QPoint(12, 12));
            QTest::mouseMove(&m_main, QPoint(13, 13));
            QVERIFY(!timer->property("running").toBool());
            QTest::mouseMove(&m_main, QPoint(500, 380));
            QTest::mouseMove(&m_main, QPoint(12, 12));
            QTRY_VERIFY(window->isVisible());
        }
        QTest::mouseMove(&m_main, QPoint(500, 380));
        QTRY_VERIFY(!window->isVisible());
    }

    // The rounded setting draws text in the rounded face at once, made before or after, and off again
    // in the face the interface had; the face is installed, not a fallback.
    void roundedFace()
    {
        const auto family = [this] {
            std::unique_ptr<QQuickItem> text = makeItem("Text { text: \"Rounded\"; font.pixelSize: 13 }");
            return text ? QFontInfo(text->property("font").value<QFont>()).family() : QString();
        };
        const QString standard = family();
        QCOMPARE(standard, KitFonts::interfaceFamily());
        // Text already on screen: one in the interface's face, one in a face of its own.
        std::unique_ptr<QQuickItem> open = makeItem(
            "Item { property alias text: plain; property alias code: mono; property int size: 13\n"
            " Text { id: plain; text: \"Open\"; font.pixelSize: parent.size; font.weight: Font.DemiBold }\n"
            " Text { id: mono; text: \"x\"; font.family: \"monospace\" } }");
        QVERIFY(open);
        const auto fontOf = [&open](const char *name) {
            return open->property(name).value<QObject *>()->property("font").value<QFont>();
        };
        KitFonts::setRounded(true);
        const auto restore = qScopeGuard([] { KitFonts::setRounded(false); });
        QCOMPARE(family(), KitFonts::roundedFamily());
        QCOMPARE(QFontInfo(fontOf("text")).family(), KitFonts::roundedFamily());
        QCOMPARE(fontOf("text").weight(), QFont::DemiBold);
        QCOMPARE(fontOf("code").family(), u"monospace"_qs);
        // Its size binding still works, in the new face.
        open->setProperty("size", 20);
        QCOMPARE(fontOf("text").pixelSize(), 20);
        QCOMPARE(QFontInfo(fontOf("text")).family(), KitFonts::roundedFamily());
        KitFonts::setRounded(false);
        QCOMPARE(family(), standard);
        QCOMPARE(QFontInfo(fontOf("text")).family(), standard);
        QCOMPARE(fontOf("code").family(), u"monospace"_qs);
    }

    // An avatar shows its address's picture over the initials, and the initials again when
    // pictures are switched off; the user's own address is never looked up.
    void avatarPicture()
    {
        const int asked = m_fetcher->asked;
        std::unique_ptr<QQuickItem> avatar = makeItem("Avatar { x: 100; y: 100; name: \"Ada\"; email: \" ADA@example.com\"; size: 36 }");
        QVERIFY(avatar);
        const QQuickItem *photo = avatar->findChild<QQuickItem *>(u"avatarPhoto"_qs);
        QTRY_VERIFY(photo->isVisible());
        QImage grab = ViewGrab::settled(m_main);
        QVERIFY(ViewGrab::near(grab.pixelColor(118, 118), QColor(20, 160, 90), 6));
        m_photos.setEnabled(false);
        QTRY_VERIFY(!photo->isVisible());
        grab = ViewGrab::settled(m_main);
        QVERIFY(!ViewGrab::near(grab.pixelColor(118, 118), QColor(20, 160, 90), 30));
        m_photos.setEnabled(true);
        QTRY_VERIFY(photo->isVisible());
        QTest::qWait(100);
        QCOMPARE(m_fetcher->asked, asked);
    }

    // The action runs first, then the toast is dismissed; without an action it only dismisses. No click
    // on the toast, its button's included, reaches the control beneath it.
    void toastAction_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("action and dismiss") << true << u"action,dismiss"_qs;
        QTest::newRow("dismiss only") << false << u"dismiss"_qs;
    }
    void toastAction()
    {
        QFETCH(bool, withAction);
        QFETCH(QString, expected);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Wren.Kit\nToastView {\n property var log: []\n message: \"Archived\"\n"
                          " actionTitle: \"Undo\"\n dismiss: function() { log.push(\"dismiss\") }\n}\n",
                          QUrl(u"file:toast-test.qml"_qs));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> toast(qobject_cast<QQuickItem *>(component.create()));
        if (withAction)
            m_engine.evaluate(u"(function(t) { t.action = function() { t.log.push('action') } })"_qs)
                .call({m_engine.newQObject(toast.get())});
        QQmlEngine::setObjectOwnership(toast.get(), QQmlEngine::CppOwnership);
        QQmlComponent beneathComponent(&m_engine);
        beneathComponent.setData("import QtQuick\nMouseArea { width: 300; height: 60; property int presses: 0\n"
                                 " onPressed: presses++ }\n",
                                 QUrl(u"file:beneath-test.qml"_qs));
        std::unique_ptr<QQuickItem> beneath(qobject_cast<QQuickItem *>(beneathComponent.create()));
        QVERIFY(beneath);
        QQuickWindow window;
        window.resize(300, 60);
        beneath->setParentItem(window.contentItem());
        toast->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(toast->height(), 38.0);
        QQuickItem *button = toast->findChild<QQuickItem *>(u"toastAction"_qs);
        ViewDriver::click(*button);
        QCOMPARE(toast->property("log").toStringList().join(u','), expected);
        // A click on the message does nothing.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 19));
        QCOMPARE(toast->property("log").toStringList().join(u','), expected);
        QCOMPARE(beneath->property("presses").toInt(), 0);
    }

    void gallery_data()
    {
        addLooks();
    }
    void gallery()
    {
        QFETCH(bool, dark);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        engine.addImageProvider(u"senderphoto"_qs, new SenderPhotoProvider);
        DropModel menu(galleryRows(), 0, QColor(0, 122, 255), false);
        DropModel menuDark(galleryRows(), 0, QColor(0, 122, 255), true);
        for (DropModel *m : {&menu, &menuDark}) {
            m->setAppeared(true);
            m->setHighlighted(1);
        }
        engine.rootContext()->setContextProperty(u"galleryMenu"_qs, &menu);
        engine.rootContext()->setContextProperty(u"galleryMenuDark"_qs, &menuDark);
        QQmlComponent component(&engine, QUrl::fromLocalFile(TestSupport::testDataFolder() + u"/Gallery.qml"_qs));
        // Qt 6.4 crashes creating a component that failed to load: check first.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{u"dark"_qs, dark}})));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(int(root->width()), int(root->height()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = ViewGrab::settled(window);
        const QString path = QDir(TestSupport::buildFolder()).filePath(
            dark ? u"kit-gallery-dark.png"_qs : u"kit-gallery-light.png"_qs);
        QVERIFY(image.save(path));

        const Palette &pal = dark ? Palette::dark() : Palette::light();
        const auto at = [&](const char *name, QPointF offset) {
            QQuickItem *item = root->findChild<QQuickItem *>(QString::fromLatin1(name));
            const QPointF p = item->mapToScene(offset);
            return image.pixelColor(int(p.x()), int(p.y()));
        };
        QVERIFY(ViewGrab::near(image.pixelColor(4, 4), pal.frame, 3));
        QVERIFY(ViewGrab::near(at("toast", {8, 19}), pal.toast, 3));
        QVERIFY(ViewGrab::near(at("plainToast", {8, 19}), pal.toast, 3));
        QVERIFY(ViewGrab::near(at("card", {6, 110}), pal.card, 3));
        QVERIFY(ViewGrab::near(at("secondary", {8, 14}), pal.card, 3));
        // The avatar's top is its tone's lighter colour; the unread dot is the fixed blue.
        QVERIFY(ViewGrab::near(at("avatar", {18, 2}), QColor(55, 147, 255), 40) || ViewGrab::near(at("avatar", {18, 2}), QColor(116, 114, 240), 40)
                || at("avatar", {18, 2}).saturation() > 80);
        QVERIFY(ViewGrab::near(at("avatar", {2.5, 2.5}), QColor(63, 134, 247), 6));
        // The picker's fill: opaque white in light, white at 10 % over the frame in dark.
        const QColor pickerFill = dark ? QColor::fromRgbF(pal.frame.redF() * 0.9f + 0.1f, pal.frame.greenF() * 0.9f + 0.1f,
                                                          pal.frame.blueF() * 0.9f + 0.1f)
                                       : QColor(Qt::white);
        QVERIFY(ViewGrab::near(at("picker", {4, 12}), pickerFill, 4));
        // A disabled prominent button is faded over the frame, never its full blue.
        const QColor on = at("prominent", {10, 16});
        const QColor off = at("prominentOff", {10, 16});
        QVERIFY(ViewGrab::near(on, QColor(0x0A, 0x84, 0xFF), 6));
        QVERIFY(!ViewGrab::near(off, on, 30));
        QVERIFY(off.hsvSaturation() < on.hsvSaturation());
    }
};

QTEST_MAIN(KitViews)
#include "tst_KitViews.moc"
