#include "DropModel.h"
#include "DropMenu.h"
#include "Dropdown.h"
#include "KitFonts.h"
#include "Palette.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)

namespace {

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

// Waits until the window has drawn twice after the last change, then grabs it.
QImage settledGrab(QQuickWindow &window)
{
    for (int i = 0; i < 2; ++i) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        swapped.wait(1000);
    }
    return window.grabWindow();
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class KitViews : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    QQuickWindow m_main;

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
        Dropdown::shared().accent = [] { return QColor(0, 122, 255); };
        Dropdown::shared().dark = [] { return false; };
        m_main.resize(600, 400);
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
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

    // The action runs first, then the toast is dismissed; without an action it only dismisses.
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
        QQuickWindow window;
        window.resize(300, 60);
        toast->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(toast->height(), 38.0);
        QQuickItem *button = toast->findChild<QQuickItem *>(u"toastAction"_qs);
        QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QCOMPARE(toast->property("log").toStringList().join(u','), expected);
        // A click on the message does nothing.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 19));
        QCOMPARE(toast->property("log").toStringList().join(u','), expected);
    }

    void gallery_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void gallery()
    {
        QFETCH(bool, dark);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        DropModel menu(galleryRows(), 0, QColor(0, 122, 255), false);
        DropModel menuDark(galleryRows(), 0, QColor(0, 122, 255), true);
        for (DropModel *m : {&menu, &menuDark}) {
            m->setAppeared(true);
            m->setHighlighted(1);
        }
        engine.rootContext()->setContextProperty(u"galleryMenu"_qs, &menu);
        engine.rootContext()->setContextProperty(u"galleryMenuDark"_qs, &menuDark);
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(WRENFIELD_TEST_DATA "/Gallery.qml")));
        // Qt 6.4 crashes creating a component that failed to load: check first.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{u"dark"_qs, dark}})));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(int(root->width()), int(root->height()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = settledGrab(window);
        const QString path = QDir(QStringLiteral(WRENFIELD_BUILD_DIR)).filePath(
            dark ? u"kit-gallery-dark.png"_qs : u"kit-gallery-light.png"_qs);
        QVERIFY(image.save(path));

        const Palette &pal = dark ? Palette::dark() : Palette::light();
        const auto at = [&](const char *name, QPointF offset) {
            QQuickItem *item = root->findChild<QQuickItem *>(QString::fromLatin1(name));
            const QPointF p = item->mapToScene(offset);
            return image.pixelColor(int(p.x()), int(p.y()));
        };
        QVERIFY(near(image.pixelColor(4, 4), pal.frame));
        QVERIFY(near(at("toast", {8, 19}), pal.toast));
        QVERIFY(near(at("plainToast", {8, 19}), pal.toast));
        QVERIFY(near(at("card", {6, 110}), pal.card));
        QVERIFY(near(at("secondary", {8, 14}), pal.card));
        // The avatar's top is its tone's lighter colour; the unread dot is the fixed blue.
        QVERIFY(near(at("avatar", {18, 2}), QColor(55, 147, 255), 40) || near(at("avatar", {18, 2}), QColor(116, 114, 240), 40)
                || at("avatar", {18, 2}).saturation() > 80);
        QVERIFY(near(at("avatar", {2.5, 2.5}), QColor(63, 134, 247), 6));
        // A disabled prominent button is faded over the frame, never its full blue.
        const QColor on = at("prominent", {10, 16});
        const QColor off = at("prominentOff", {10, 16});
        QVERIFY(near(on, QColor(0x0A, 0x84, 0xFF), 6));
        QVERIFY(!near(off, on, 30));
        QVERIFY(off.hsvSaturation() < on.hsvSaturation());
    }
};

QTEST_MAIN(KitViews)
#include "tst_KitViews.moc"
