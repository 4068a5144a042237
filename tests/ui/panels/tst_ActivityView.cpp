#include "ActivityModel.h"
#include "KitFonts.h"
#include "LabelPrompt.h"
#include "LocalOnlyNetworkFactory.h"
#include "Looks.h"
#include "MenuStore.h"
#include "MessageExport.h"
#include "Palette.h"
#include "PanelViews.h"
#include "QmlWarnings.h"
#include "TestPaths.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlEngine>
#include <QTcpServer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_PanelsPlugin)

// The activity card driven offscreen from the keyboard as a user would: Tab walks the switch, Clear
// and the entries about a message, Return acts, Escape closes; pictures of the log with an error entry
// and of the shortcut face land in the build folder in both looks.
class tst_ActivityView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    PanelViews m_views;

    // An error about nothing, newest, over an entry about a stored message; the card open.
    struct Open {
        MenuStore fixture;
        LabelPrompt labels{fixture.store()};
        MessageExport exporter{fixture.store()};
        ActivityModel model{fixture.store(), labels, exporter, u"en_US"_qs};
        QString messageID;

        explicit Open(const QString &errorTitle = u"Couldn't send \u201cLisbon trip\u201d"_qs)
        {
            messageID = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
            ActivityItem error;
            error.kind = ActivityItem::Kind::error;
            error.title = errorTitle;
            error.detail = u"The server refused the connection."_qs;
            error.date = MenuStore::now - 3 * 3600;
            ActivityItem sent;
            sent.kind = ActivityItem::Kind::sent;
            sent.title = u"Sent \u201cQ4 roadmap\u201d"_qs;
            sent.detail = u"To Jonas Berg"_qs;
            sent.date = MenuStore::now - 86400;
            sent.messageID = messageID;
            fixture.store().activityLog().set({error, sent});
            fixture.store().windowState().setShowActivity(true);
            QCoreApplication::processEvents();
        }
    };

    std::unique_ptr<QQuickWindow> show(ActivityModel &model, bool dark = false)
    {
        return m_views.show(QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Panels
            Window {
                id: window
                required property ActivityModel activity
                required property bool dark
                width: 340; height: 505
                color: dark ? Kit.dark.card : Kit.light.card
                ActivityPanel {
                    anchors.fill: parent
                    activity: window.activity
                    pal: window.dark ? Kit.dark : Kit.light
                }
            })"),
                                       {{u"activity"_qs, QVariant::fromValue(&model)}, {u"dark"_qs, dark}});
    }

    static bool ringShown(QQuickItem *item) { return item && item->hasActiveFocus() && ViewGrab::named(item, u"focusRing")->isVisible(); }

    // Whether the error red (239, 68, 68) is drawn inside `area` (in points). The icon's strokes are
    // thinner than a pixel, so no pixel takes the red whole: a pixel counts when it leans to red as far
    // as half the red over the badge's grey would, with green and blue kept equal as the red keeps them.
    static bool drawsErrorRed(const QImage &picture, double scale, const QRectF &area)
    {
        for (int y = int(area.top() * scale); y < int(area.bottom() * scale); ++y) {
            for (int x = int(area.left() * scale); x < int(area.right() * scale); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() - c.green() > (239 - 68) / 2 && std::abs(c.green() - c.blue()) < 12)
                    return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // QtTest's own log handler took over when the run began: record again.
        QmlWarnings::watch();
        m_views.start();
    }

    void cleanup() { QVERIFY_NO_QML_WARNINGS(); }

    // The switch holds the keyboard first; Tab reaches Clear, then the one entry about a message,
    // skipping the error about nothing; Return there shows the message and closes the card.
    void keyboardWalk()
    {
        Open open;
        auto window = show(open.model);
        QVERIFY(window);
        QQuickItem *faceSwitch = ViewDriver::item(*window, u"faceSwitch");
        QTRY_VERIFY(ringShown(faceSwitch));
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(ringShown(ViewDriver::item(*window, u"clearButton")));
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused && focused->objectName() == u"activityRow");
        QVERIFY(ringShown(focused));
        QTest::keyClick(window.get(), Qt::Key_Backtab);
        QTest::keyClick(window.get(), Qt::Key_Backtab);
        QVERIFY(faceSwitch->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(!open.fixture.store().windowState().showActivity());
        QCOMPARE(open.fixture.store().focusedID(), std::optional(open.messageID));
    }

    // Return on the switch turns to the shortcuts and back; Escape closes the card from either face.
    void switchThenEscape()
    {
        Open open;
        auto window = show(open.model);
        QVERIFY(window);
        QTRY_VERIFY(ViewDriver::item(*window, u"faceSwitch")->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(open.model.showShortcuts());
        ViewGrab::drawn(*window);
        QCOMPARE(ViewGrab::named(window->contentItem(), u"clearButton")->isVisible(), false);
        QTest::keyClick(window.get(), Qt::Key_Space);
        QVERIFY(!open.model.showShortcuts());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!open.fixture.store().windowState().showActivity());
    }

    // A click on Clear empties the log and shows the empty note in place of the rows.
    void clearByClick()
    {
        Open open;
        auto window = show(open.model);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"clearButton"));
        QVERIFY(open.fixture.store().activity().isEmpty());
        ViewGrab::drawn(*window);
        QVERIFY(ViewGrab::named(window->contentItem(), u"emptyLog")->isVisible());
        QVERIFY(!ViewGrab::named(window->contentItem(), u"activityRow"));
    }

    // A title written as markup stays text: nothing is fetched from the address it names.
    void markupInARowLoadsNothing()
    {
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        Open open(u"<img src=http://127.0.0.1:%1/x>"_qs.arg(canary.serverPort()));
        auto window = show(open.model);
        QVERIFY(window);
        ViewGrab::settled(*window);
        QTest::qWait(300);
        QVERIFY(!canary.hasPendingConnections());
        QVERIFY(!canary.waitForNewConnection(200));
    }

    // The log with its error badge in red, and the shortcut face, in both looks.
    void pictures_data()
    {
        addLooks();
    }

    void pictures()
    {
        QFETCH(bool, dark);
        Open open;
        auto window = show(open.model, dark);
        QVERIFY(window);
        const QString look = dark ? u"dark"_qs : u"light"_qs;
        const double scale = window->devicePixelRatio();
        const Palette pal = dark ? Palette::dark() : Palette::light();

        const QImage log = ViewGrab::settled(*window);
        log.save(TestSupport::buildFolder() + u"/activity-log-"_qs + look + u".png"_qs);
        QCOMPARE(log.width() / int(scale), 340);
        // The first row's badge: 44 of header, a hairline, 6 of padding and 9 of the row's, 14 in.
        const QRectF badge(14, 44 + 1 + 6 + 9, 28, 28);
        const QColor ring = log.pixelColor(int((badge.left() + 3) * scale), int(badge.center().y() * scale));
        QVERIFY2(ViewGrab::near(ring, pal.pill, 3), qPrintable(ring.name()));
        QVERIFY(drawsErrorRed(log, scale, badge));
        // The second entry is not an error: no red in its badge.
        QQuickItem *firstRow = ViewDriver::item(*window, u"activityRow");
        QVERIFY(firstRow);
        const QRectF second(14, badge.top() + firstRow->height(), 28, 28);
        QVERIFY(!drawsErrorRed(log, scale, second));

        open.model.toggleFace();
        const QImage shortcuts = ViewGrab::settled(*window);
        shortcuts.save(TestSupport::buildFolder() + u"/activity-shortcuts-"_qs + look + u".png"_qs);
        QVERIFY(!drawsErrorRed(shortcuts, scale, QRectF(0, 45, 340, 460)));
    }
};

QTEST_MAIN(tst_ActivityView)
#include "tst_ActivityView.moc"
