#include "KitFonts.h"
#include "MenuStore.h"
#include "RowMenu.h"
#include "ViewDriver.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)

// The row menu's view driven offscreen as the list will drive it: a secondary click on a row opens
// the menu at the pointer, a chosen entry reaches the store, and "New Label…" asks in the alert.
class tst_RowMenuView : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }
    void cleanup() { Dropdown::shared().close(false); }

    void secondaryClickOpensTheMenu()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        RowMenu menu(fixture.store());
        std::unique_ptr<QQuickWindow> window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Menus
            Window {
                id: window
                required property RowMenu menu
                required property string messageID
                width: 480; height: 360
                Rectangle {
                    objectName: "row"
                    x: 20; y: 40; width: 440; height: 60
                    color: "white"
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => rowMenu.open([window.messageID], parent, point.position.x, point.position.y)
                    }
                }
                RowMenuView {
                    id: rowMenu
                    anchors.fill: parent
                    menu: window.menu
                }
            })"),
                                                                        {{u"menu"_qs, QVariant::fromValue(&menu)},
                                                                         {u"messageID"_qs, id}});
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"row", Qt::RightButton));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles().first(), u"Reply"_qs);
        QVERIFY(ViewDriver::choose(u"Star"));
        QTRY_VERIFY(fixture.message(id).flagged);

        QVERIFY(ViewDriver::click(*window, u"row", Qt::RightButton));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Label"));
        QTRY_VERIFY(ViewDriver::menuTitles().contains(u"New Label…"_qs));
        QVERIFY(ViewDriver::choose(u"New Label…"));
        QQuickItem *alert = ViewDriver::item(*window, u"labelPrompt");
        QTRY_VERIFY(alert && alert->isVisible());
        QVERIFY(ViewGrab::settled(*window).save(qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/label-prompt-light.png"_qs));
        for (const char key : std::string_view("  Travel "))
            QTest::keyClick(window.get(), key);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(!alert->isVisible());
        QCOMPARE(fixture.store().labels().size(), 1);
        QCOMPARE(fixture.store().labels().first().name, u"Travel"_qs);
        QVERIFY(fixture.message(id).labelIDs.contains(fixture.store().labels().first().id));
    }
};

QTEST_MAIN(tst_RowMenuView)
#include "tst_RowMenuView.moc"
