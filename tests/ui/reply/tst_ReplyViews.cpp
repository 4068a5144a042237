/*
 * Checks the quick reply's pill and footer-icon buttons in a real window: their sizes, and
 * pressing them from the keyboard. Each test gets a fresh window from init, and cleanup destroys
 * it. cleanup then fails the test if any QML warning was logged. Items are looked up by objectName
 * under the window's content item.
 */
#include "KitFonts.h"
#include "QmlWarnings.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// These imports link the statically built Wren.Kit and Wren.Reply modules, so the QML imports in
// init resolve.
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ReplyPlugin)

// The quick reply's two buttons offscreen: a pill's size with and without its word, a footer toggle's
// square, and both pressed from the keyboard with the kit's ring showing.
class tst_ReplyViews : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    // m_window is declared after m_engine, so any window left over is destroyed before the engine
    // that created it.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem *item(const QString &name) const { return ViewGrab::named(m_window->contentItem(), name); }

private slots:
    void initTestCase()
    {
        // Watching starts before any QML loads, so warnings raised while the first window is
        // created are caught too.
        QmlWarnings::watch();
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
    }
    void init()
    {
        // There are three pills: "primary" has a title and an accent, "titled" has only a title,
        // and "bare" has just an icon. There are two footer icons, one on and one off. No initial
        // properties are passed.
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(
                "import QtQuick\n"
                "import Wren.Kit\n"
                "import Wren.Reply\n"
                "Window {\n"
                "width: 420; height: 120\n"
                "color: Kit.light.card\n"
                "Row {\n"
                "x: 20; y: 20\n"
                "spacing: 20\n"
                "ReplyPill { objectName: \"primary\"; icon: \"reply\"; title: \"Reply\"; help: \"Reply\"; primary: true; accent: \"#FF5722\" }\n"
                "ReplyPill { objectName: \"titled\"; icon: \"reply-all\"; title: \"Reply All\"; help: \"Reply All\" }\n"
                "ReplyPill { objectName: \"bare\"; icon: \"arrow-turn-forward\"; help: \"Forward\" }\n"
                "FooterIcon { objectName: \"off\"; icon: \"attachment-01\"; help: \"Attach\" }\n"
                "FooterIcon { objectName: \"on\"; icon: \"ai-innovation-02\"; help: \"Assistant\"; on: true }\n"
                "}\n"
                "}\n"),
                                    {});
        // show gives null when the QML fails to load or the window is never exposed.
        QVERIFY(m_window);
    }
    void cleanup()
    {
        m_window.reset();
        // The window is reset first, so warnings raised during teardown are checked as well.
        QVERIFY_NO_QML_WARNINGS();
    }

    void pillSizes()
    {
        // A pill without a title is a 36-point square.
        QCOMPARE(item(u"bare"_qs)->width(), 36.0);
        QCOMPARE(item(u"bare"_qs)->height(), 36.0);
        QCOMPARE(item(u"titled"_qs)->height(), 36.0);
        QVERIFY(item(u"titled"_qs)->width() > item(u"primary"_qs)->width());
        // The title adds more than 32 points to the icon-only width.
        QVERIFY(item(u"primary"_qs)->width() > 36.0 + 32.0);
        QCOMPARE(item(u"off"_qs)->width(), 30.0);
        QCOMPARE(item(u"off"_qs)->height(), 30.0);
    }

    // Space and Return press a focused button, which shows the kit's ring.
    void keysPress()
    {
        // Key clicks reach the focused item of the active window, so the window must be exposed
        // and active first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        for (const QString &name : {u"primary"_qs, u"off"_qs}) {
            QQuickItem *button = item(name);
            QSignalSpy spy(button, SIGNAL(clicked()));
            // Tab focus is a keyboard reason, which is what the ring is expected to appear for.
            button->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(ViewGrab::named(button, u"focusRing")->isVisible());
            QTest::keyClick(m_window.get(), Qt::Key_Space);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
            // Each key clicks once, so each button counts two clicks.
            QCOMPARE(spy.size(), 2);
        }
    }
};

QTEST_MAIN(tst_ReplyViews)
#include "tst_ReplyViews.moc"
