#include "AccessibleNames.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "SettingsController.h"
#include "SettingsViewFixture.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQuickItem>
#include <QtTest>


// The settings window's frame driven offscreen as a user would: the sidebar by pointer and keyboard,
// requests from elsewhere while it is open, Escape, and its fills in light and dark.
class tst_SettingsView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<SettingsViewFixture> m_view;

    QString title() const
    {
        QQuickItem *shown = m_view->item(u"paneTitle");
        return shown ? shown->property("text").toString() : QString();
    }

private slots:
    void init() { m_view = std::make_unique<SettingsViewFixture>(); }
    void cleanup()
    {
        m_view.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    void fixedSize()
    {
        QVERIFY(m_view->open(u"General"_qs));
        // The content is 780 × 560 under the 28-point band of the window's buttons and title.
        QCOMPARE(m_view->window().size(), QSize(780, 588));
        QCOMPARE(m_view->window().minimumSize(), QSize(780, 588));
        QCOMPARE(m_view->window().maximumSize(), QSize(780, 588));
        QVERIFY(m_view->window().flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_view->item(u"windowTitle")->property("text").toString(), u"Settings"_qs);
    }

    // Every control a click or the keyboard reaches in each pane has a role and a name a screen
    // reader can say.
    void controlsHaveNames_data()
    {
        QTest::addColumn<QString>("pane");
        for (const SettingsController::Pane &pane : SettingsController::panes())
            QTest::newRow(qPrintable(pane.title)) << pane.title;
    }
    void controlsHaveNames()
    {
        QFETCH(QString, pane);
        QVERIFY(m_view->open(pane));
        QTRY_COMPARE(title(), pane);
        const QStringList unnamed = AccessibleNames::missing(*m_view->window().contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"; ")));
    }

    void clickChoosesPane()
    {
        QVERIFY(m_view->open(u"General"_qs));
        QVERIFY(m_view->click(u"pane-Signatures"));
        QCOMPARE(m_view->settings().controller().pane(), u"Signatures"_qs);
        QTRY_COMPARE(title(), u"Signatures"_qs);
        QVERIFY(m_view->click(u"pane-About"));
        QTRY_COMPARE(title(), u"About"_qs);
    }

    // Tab walks the sidebar in its order with the focus ring showing; Space and Return choose.
    void keyboardChoosesPane_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void keyboardChoosesPane()
    {
        QFETCH(int, key);
        QVERIFY(m_view->open(u"General"_qs));
        QVERIFY(m_view->tabTo(u"pane-General"));
        QStringList order{m_view->focused()};
        for (int i = 0; i < 3; ++i) {
            m_view->press(Qt::Key_Tab);
            QVERIFY(m_view->ringShown());
            order.append(m_view->focused());
        }
        QCOMPARE(order, (QStringList{u"pane-General"_qs, u"pane-Accounts"_qs, u"pane-Appearance"_qs, u"pane-Sidebar"_qs}));
        m_view->press(Qt::Key_Backtab);
        QCOMPARE(m_view->focused(), u"pane-Appearance"_qs);
        m_view->press(key);
        QCOMPARE(m_view->settings().controller().pane(), u"Appearance"_qs);
        QTRY_COMPARE(title(), u"Appearance"_qs);
    }

    // The arrows move within a group of choices: Up and Down through the sidebar's panes, Left and
    // Right along the accent colours and the layouts, each choosing as it moves.
    void arrowKeysMoveAmongChoices()
    {
        QVERIFY(m_view->open(u"General"_qs));
        QVERIFY(m_view->tabTo(u"pane-General"));
        m_view->press(Qt::Key_Down);
        QCOMPARE(m_view->focused(), u"pane-Accounts"_qs);
        QCOMPARE(m_view->settings().controller().pane(), u"Accounts"_qs);
        m_view->press(Qt::Key_Down);
        m_view->press(Qt::Key_Up);
        QCOMPARE(m_view->focused(), u"pane-Accounts"_qs);
        m_view->press(Qt::Key_Up);
        QCOMPARE(m_view->settings().controller().pane(), u"General"_qs);
        // Above the first pane there is none to go to.
        m_view->press(Qt::Key_Up);
        QCOMPARE(m_view->focused(), u"pane-General"_qs);

        QVERIFY(m_view->open(u"Appearance"_qs));
        QVERIFY(m_view->tabTo(u"swatch0"));
        const std::uint32_t first = m_view->store().settings().accentHex;
        m_view->press(Qt::Key_Right);
        QCOMPARE(m_view->focused(), u"swatch1"_qs);
        QVERIFY(m_view->store().settings().accentHex != first);
        m_view->press(Qt::Key_Left);
        QCOMPARE(m_view->focused(), u"swatch0"_qs);
        QCOMPARE(m_view->store().settings().accentHex, first);

        QVERIFY(m_view->tabTo(u"layout:columns"));
        m_view->press(Qt::Key_Right);
        QCOMPARE(m_view->store().settings().layout, MailLayout::wide);
        QVERIFY(m_view->focused().startsWith(u"layout:"));
        QVERIFY(m_view->ringShown());
    }

    // Tab through a pane taller than the window: the pane scrolls so the focused control shows.
    void paneScrollsToTheFocus()
    {
        QVERIFY(m_view->open(u"Appearance"_qs));
        QQuickItem *content = m_view->item(u"paneContent");
        QVERIFY(content);
        QVERIFY(content->property("contentHeight").toDouble() > content->height());
        QVERIFY(m_view->tabTo(u"appearance"));
        double lowest = 0;
        for (int press = 0; press < 60; ++press) {
            m_view->press(Qt::Key_Tab);
            QQuickItem *at = m_view->window().activeFocusItem();
            if (!at || !content->isAncestorOf(at))
                break;
            const QRectF box = at->mapRectToItem(content, QRectF(0, 0, at->width(), at->height()));
            QVERIFY2(box.top() >= 0 && box.bottom() <= content->height(),
                     qPrintable(u"%1 at %2..%3 of %4"_qs.arg(m_view->focused()).arg(box.top()).arg(box.bottom()).arg(content->height())));
            lowest = std::max(lowest, content->property("contentY").toDouble());
        }
        QVERIFY(lowest > 0);
    }

    void requestWhileOpenSwitches()
    {
        QVERIFY(m_view->open(u"General"_qs));
        for (const QString &pane : {u"Reading"_qs, u"Reading"_qs}) {
            m_view->settings().controller().choose(u"General"_qs);
            m_view->store().windowState().setRequestedSettingsPane(pane);
            QTRY_COMPARE(title(), pane);
            QCOMPARE(m_view->store().windowState().requestedSettingsPane(), std::nullopt);
        }
    }

    void escapeCloses()
    {
        QVERIFY(m_view->open(u"General"_qs));
        m_view->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_view->window().isVisible());
        // Opened again it is the same window.
        QQuickWindow *before = &m_view->window();
        QVERIFY(m_view->open(u"General"_qs));
        QCOMPARE(&m_view->window(), before);
    }

    // Escape shuts an open drop-down first, wherever the keyboard is, and the window only with the next press.
    void escapeClosesMenuFirst()
    {
        QVERIFY(m_view->open(u"General"_qs));
        QVERIFY(m_view->tabTo(u"checkEvery"));
        m_view->press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
        QWindow *keys = QGuiApplication::focusWindow();
        QVERIFY(keys);
        QTest::keyClick(keys, Qt::Key_Escape);
        QTRY_VERIFY(!ViewDriver::menuShown());
        QVERIFY(m_view->window().isVisible());
        QCOMPARE(m_view->store().settings().checkEveryMinutes, AppSettings().checkEveryMinutes);
        m_view->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_view->window().isVisible());
    }

    // The selected entry and the header's icon tile are blue washes over the sidebar and the card,
    // never the user's accent; the window itself is the plain palette's card.
    void fills_data()
    {
        addLooks();
    }
    void fills()
    {
        QFETCH(bool, dark);
        m_view->store().changeSettings([](AppSettings &s) {
            s.customColours = true;
            s.accentHex = 0xEC4899;
        });
        QVERIFY(m_view->open(u"Accounts"_qs, dark));
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        const QColor blue(63, 134, 247);
        const QImage picture = m_view->picture(u"frame"_qs, dark);
        QVERIFY(ViewGrab::near(m_view->fillOf(picture, u"paneButtonFill", 3), palette.pill)); // General, not chosen
        QVERIFY(ViewGrab::near(m_view->fillOf(picture, u"pane-Accounts", 3), blended(palette.pill, blue, dark ? 0.20 : 0.12)));
        QVERIFY(ViewGrab::near(m_view->fillOf(picture, u"paneIconTile", 3), blended(palette.card, blue, dark ? 0.19 : 0.10)));
        QCOMPARE(picture.pixelColor(700, 30), palette.card);
    }
};

QTEST_MAIN(tst_SettingsView)
#include "tst_SettingsView.moc"
