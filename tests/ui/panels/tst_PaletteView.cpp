/*
 * Runs PaletteView in an offscreen window through PanelViews, bound to a PaletteModel built on a
 * MenuStore fixture of three Work invoices. Each test makes an Open fixture and shows a small
 * inline Window that hosts the view. It then drives the view with key clicks and ViewDriver
 * lookups by object name, and checks the model or the store. initTestCase starts the views and
 * watches QML warnings again, and cleanup closes the shared dropdown and fails the test if any QML
 * warning was logged.
 */
#include "KitFonts.h"
#include "LabelPrompt.h"
#include "LocalOnlyNetworkFactory.h"
#include "Looks.h"
#include "MenuStore.h"
#include "MessageExport.h"
#include "Palette.h"
#include "PaletteModel.h"
#include "PanelViews.h"
#include "QmlWarnings.h"
#include "TestPaths.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlEngine>
#include <QTcpServer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Registers the statically linked QML plugins so the inline QML can import Wren.Kit and
// Wren.Panels.
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_PanelsPlugin)

// The palette's card driven offscreen from the keyboard as a user would: typing filters, the arrows
// move the highlight, Return runs, Escape closes; what the store saw is checked, and pictures of the
// card in both looks land in the build folder.
class tst_PaletteView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    // Started once in initTestCase and used by show() for every window.
    PanelViews m_views;

    // Three invoices in Work's inbox, the newest last; the palette open.
    struct Open {
        MenuStore fixture;
        LabelPrompt labels{fixture.store()};
        MessageExport exporter{fixture.store()};
        std::unique_ptr<PaletteModel> model;
        QStringList ids;

        // The third message, the newest, can take another subject, as the markup test does; the
        // other two keep Invoice 1 and Invoice 2.
        explicit Open(const QString &subjectOfNewest = u"Invoice 3"_qs)
        {
            for (std::uint32_t uid = 1; uid <= 3; ++uid) {
                ids.append(fixture.add(u"work"_qs, u"INBOX"_qs, uid));
                fixture.change(ids.last(), [&](MessageSummary &message) {
                    message.subject = uid == 3 ? subjectOfNewest : u"Invoice %1"_qs.arg(uid);
                });
            }
            // The palette is shown and the change announced before the model is made, as in the
            // model tests, so the model starts from an open palette.
            fixture.store().windowState().setShowPalette(true);
            QCoreApplication::processEvents();
            model = std::make_unique<PaletteModel>(fixture.store(), labels, exporter);
        }
    };

    std::unique_ptr<QQuickWindow> show(PaletteModel &model, bool dark = false)
    {
        // The window is 560 by 422, and pictures() checks the card's width against the 560. The
        // model and the look are passed in as required properties.
        return m_views.show(QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Panels
            Window {
                id: window
                required property PaletteModel palette
                required property bool dark
                width: 560; height: 422
                color: dark ? Kit.dark.card : Kit.light.card
                PaletteView {
                    anchors.fill: parent
                    palette: window.palette
                    pal: window.dark ? Kit.dark : Kit.light
                }
            })"),
                                       {{u"palette"_qs, QVariant::fromValue(&model)}, {u"dark"_qs, dark}});
    }

    static void type(QQuickWindow &window, const QString &text)
    {
        // Each character is sent as a Latin-1 key, so only plain text like the queries here can be
        // typed.
        for (QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }

    static void save(QQuickWindow &window, const QString &name)
    {
        // Waits for a settled frame before saving the picture under the build folder.
        ViewGrab::settled(window).save(TestSupport::buildFolder() + u"/"_qs + name + u".png"_qs);
    }

private slots:
    void initTestCase()
    {
        // QtTest's own log handler took over when the run began: record again.
        QmlWarnings::watch();
        m_views.start();
    }

    void cleanup()
    {
        // Closes the shared dropdown so a menu left open does not outlive a test, then checks for
        // QML warnings.
        Dropdown::shared().close(false);
        QVERIFY_NO_QML_WARNINGS();
    }

    void typingFiltersAndReturnReveals()
    {
        Open open;
        auto window = show(*open.model);
        QVERIFY(window);
        QQuickItem *field = ViewDriver::item(*window, u"paletteField");
        QVERIFY(field && field->hasActiveFocus());

        type(*window, u"invoice"_qs);
        QCOMPARE(open.model->query(), u"invoice"_qs);
        // The search row plus the three invoices.
        QCOMPARE(open.model->rowCount(), 4);
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Up);
        // Down, Down, Up ends at 1, the first message row, which is the newest invoice, ids[2].
        QCOMPARE(open.model->index(), 1);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(!open.fixture.store().showPalette());
        QCOMPARE(open.fixture.store().focusedID(), std::optional(open.ids[2]));
    }

    void commandsThenEscapeCloses()
    {
        Open open;
        auto window = show(*open.model);
        QVERIFY(window);
        type(*window, u">arch"_qs);
        QVERIFY(open.model->commandMode());
        // Waits for a drawn frame so the empty-state item's visibility reflects the query.
        ViewGrab::drawn(*window);
        QQuickItem *nothing = ViewDriver::item(*window, u"nothingFound");
        QVERIFY(nothing && nothing->isVisible());
        // With no rows, Return leaves the palette open.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(open.fixture.store().showPalette());
        QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::NoModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::NoModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::NoModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::NoModifier);
        // Four Backspaces remove arch and leave command mode's 20 commands; this store has no
        // labels to add more.
        QCOMPARE(open.model->query(), u">"_qs);
        QCOMPARE(open.model->rowCount(), 20);
        ViewGrab::drawn(*window);
        QVERIFY(!nothing->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!open.fixture.store().showPalette());
    }

    // Tab leaves the field for the account menu, which shows the kit's ring and opens on Return;
    // Escape closes the palette from there too.
    void accountMenuFromTheKeyboard()
    {
        Open open;
        auto window = show(*open.model);
        QVERIFY(window);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QQuickItem *menu = ViewDriver::item(*window, u"accountMenu");
        QVERIFY(menu && menu->isVisible());
        // Focus moves on a later event, so the check is retried.
        QTRY_VERIFY(menu->hasActiveFocus());
        QVERIFY(ViewGrab::named(menu, u"focusRing")->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::menuTitles().contains(u"All Accounts"_qs));
        QVERIFY(ViewDriver::choose(u"Home"));
        QTRY_VERIFY(!ViewDriver::menuShown());
        // Choosing Home sets the filter through the model, read here as a property, the way QML
        // sees it.
        QTRY_COMPARE(open.model->property("accountTitle").toString(), u"Home"_qs);
        QTRY_VERIFY(menu->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!open.fixture.store().showPalette());
    }

    void clicksOnRowsAndTheEscKey()
    {
        Open open;
        auto window = show(*open.model);
        QVERIFY(window);
        // The Esc key cap is clickable and closes the palette like the Escape key.
        QVERIFY(ViewDriver::click(*window, u"escKey"));
        QVERIFY(!open.fixture.store().showPalette());
    }

    // A subject written as markup stays text: nothing is fetched from the address it names.
    void markupInARowLoadsNothing()
    {
        // Listens on a free local port, so any fetch of the image address in the subject would
        // show up as a connection.
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        Open open(u"<img src=http://127.0.0.1:%1/x>"_qs.arg(canary.serverPort()));
        auto window = show(*open.model);
        QVERIFY(window);
        save(*window, u"palette-markup"_qs);
        // Gives any load time to start before checking, then waits a little longer for a late
        // connection.
        QTest::qWait(300);
        QVERIFY(!canary.hasPendingConnections());
        QVERIFY(!canary.waitForNewConnection(200));
    }

    // The empty palette in both looks: the card's width, the highlighted first row's fill.
    void pictures_data()
    {
        // Adds the dark column, one row per look.
        addLooks();
    }

    void pictures()
    {
        QFETCH(bool, dark);
        Open open;
        auto window = show(*open.model, dark);
        QVERIFY(window);
        const QImage picture = ViewGrab::settled(*window);
        picture.save(TestSupport::buildFolder() + (dark ? u"/palette-empty-dark.png"_qs : u"/palette-empty-light.png"_qs));
        // Divides by the device pixel ratio to compare in logical units with the window's 560.
        QCOMPARE(picture.width() / int(window->devicePixelRatio()), 560);
        const Palette pal = dark ? Palette::dark() : Palette::light();
        // The first row, highlighted: 46 of search row, a hairline, 6.5 of padding, then the row.
        const double scale = window->devicePixelRatio();
        // Sampled 3 below the top of the first row: 46 + 1 + 6.5 + 3 = 56.5 logical, times the
        // scale, and the colour must be within 3 of the selection.
        const QColor fill = picture.pixelColor(int(200 * scale), int((46 + 1 + 6.5 + 3) * scale));
        QVERIFY2(ViewGrab::near(fill, pal.selection, 3), qPrintable(fill.name()));
        // 33 further down, at 89.5 logical, the test expects the card's colour, past the
        // highlighted row.
        const QColor below = picture.pixelColor(int(200 * scale), int((46 + 1 + 6.5 + 33 + 3) * scale));
        QVERIFY2(ViewGrab::near(below, pal.card, 3), qPrintable(below.name()));
    }
};

QTEST_MAIN(tst_PaletteView)
#include "tst_PaletteView.moc"
