/*
 * Drives the real QML RailPanel, the way a user would, with clicks and key presses. Each test
 * seeds a RailFixture, then show loads an inline Window that receives the panels and the look as
 * required properties. ViewDriver and ViewGrab find items by objectName, click them and grab the
 * picture. tabTo walks the keyboard focus, and the checks then read the store, the fixture's
 * composer log and the items' visibility. After each test, cleanup closes the shared dropdown and
 * fails on any QML warning collected. pictures renders every panel in both looks and saves the
 * images.
 */
#include "Dropdown.h"
#include "KitFonts.h"
#include "LocalOnlyNetworkFactory.h"
#include "Looks.h"
#include "Palette.h"
#include "PanelViews.h"
#include "QmlWarnings.h"
#include "RailFixture.h"
#include "TestPaths.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlEngine>
#include <QTcpServer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_PanelsPlugin)

// The rail's panels driven offscreen as a user would, from the keyboard and with clicks; what the
// store saw is checked, and pictures of each panel in both looks land in the build folder.
class tst_RailPanelsView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    // Started once in initTestCase; it creates each window that show asks for.
    PanelViews m_views;

    // Reference colours for shows, the crown's and the pin's; only their channel order and
    // red-minus-blue warmth are used.
    static constexpr QColor crown{245, 158, 11};
    static constexpr QColor pinOrange{249, 115, 22};

    using Panels = RailFixture;

    static MailAddress bob() { return {u"Bob Stone"_qs, u"bob@stone.example"_qs}; }

    // Three people; Bob a VIP. Returns the id of Bob's message.
    static QString people(Panels &p, const QString &bobsSubject = u"Plans"_qs)
    {
        const QList<MailAddress> me{{QString(), u"work@fixture.example"_qs}};
        p.mail(u"INBOX"_qs, 1, {u"Ada Sender"_qs, u"ada@sender.example"_qs}, me, MenuStore::now - 100);
        const QString bobs = p.mail(u"INBOX"_qs, 2, bob(), me, MenuStore::now - 200, {}, bobsSubject);
        p.mail(u"INBOX"_qs, 3, {QString(), u"carol@cc.example"_qs}, me, MenuStore::now - 300);
        // Bob starts as a VIP, so one press of the VIP button removes him.
        p.store().userCollections().setVips({bob().email});
        QCoreApplication::processEvents();
        return bobs;
    }

    static Note note(const QString &id, const QString &title, const QString &body, double updated, bool pinned)
    {
        Note made;
        made.id = id;
        made.title = title;
        made.body = body;
        made.updated = updated;
        made.pinned = pinned;
        return made;
    }

    // The inline Window takes panels and dark as required properties; dark picks the Kit palette
    // for the frame and for the panel.
    std::unique_ptr<QQuickWindow> show(RailPanels &panels, bool dark = false)
    {
        return m_views.show(QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Panels
            Window {
                id: window
                required property RailPanels panels
                required property bool dark
                width: 1000; height: 640
                color: dark ? Kit.dark.frame : Kit.light.frame
                RailPanel {
                    anchors.fill: parent
                    anchors.margins: 6
                    panels: window.panels
                    pal: window.dark ? Kit.dark : Kit.light
                }
            })"),
                                       {{u"panels"_qs, QVariant::fromValue(&panels)}, {u"dark"_qs, dark}});
    }

    static void type(QQuickWindow &window, const QString &text)
    {
        // Each character is sent as its Latin-1 key, so only plain Latin-1 text can be typed this
        // way.
        for (QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }

    // Tabs until the named item, or an item inside it, holds the focus; false after a round without.
    static bool tabTo(QQuickWindow &window, QStringView name)
    {
        // Twenty presses at most. The focused item's parent chain is walked so that focus inside
        // the named item also counts.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(&window, Qt::Key_Tab);
            for (QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem()) {
                if (item->objectName() == name)
                    return true;
            }
        }
        return false;
    }

    static bool ringShown(QQuickWindow &window)
    {
        // The ring is a child named focusRing of whatever item holds the focus.
        QQuickItem *focused = window.activeFocusItem();
        QQuickItem *ring = focused ? ViewGrab::named(focused, u"focusRing") : nullptr;
        return ring && ring->isVisible();
    }

    // Whether the item's frame shows `colour`, an orange: thin strokes blend with the neutral fill
    // under them, so a pixel with at least half the colour's warmth in the same channel order counts.
    static bool shows(const QImage &picture, const QQuickItem &item, QColor colour, double scale)
    {
        // The crown's warmth is 245 - 11 = 234, so a pixel counts when its red minus blue is at
        // least 117 and red > green > blue. The frame is scaled by the device pixel ratio because
        // the picture is in device pixels.
        const int warmth = colour.red() - colour.blue();
        const QRectF frame = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
        for (int y = int(frame.top() * scale); y < int(frame.bottom() * scale); ++y) {
            for (int x = int(frame.left() * scale); x < int(frame.right() * scale); ++x) {
                const QColor seen = picture.pixelColor(x, y);
                if (seen.red() - seen.blue() >= warmth / 2 && seen.red() > seen.green() && seen.green() > seen.blue())
                    return true;
            }
        }
        return false;
    }

    static void save(const QImage &picture, const QString &name, bool dark)
    {
        // Saved to the build folder with a -dark or -light suffix.
        picture.save(TestSupport::buildFolder() + u"/"_qs + name + (dark ? u"-dark.png"_qs : u"-light.png"_qs));
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::watch();
        m_views.start();
    }

    void cleanup()
    {
        // Closes any menu left open so it cannot carry into the next test, then fails on QML
        // warnings from this one.
        Dropdown::shared().close(false);
        QVERIFY_NO_QML_WARNINGS();
    }

    // Search, choose and act from the keyboard alone, each control showing its ring.
    void contactsFromTheKeyboard()
    {
        Panels p(RailSection::contacts);
        people(p);
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::item(*window, u"contactsSection"));

        QVERIFY(tabTo(*window, u"contactsSearch"));
        // "ston" matches only Bob Stone.
        type(*window, u"ston"_qs);
        QCOMPARE(p.panels->contacts()->rowCount(), 1);
        QVERIFY(tabTo(*window, u"contactRows"));
        // In the row list the focus shows as a row ring rather than the control's own ring.
        QVERIFY(ViewGrab::named(window->contentItem(), u"rowFocusRing")->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(p.panels->contacts()->selected(), std::optional(bob().email));
        QTRY_VERIFY(ViewDriver::item(*window, u"contactDetail")->isVisible());

        QVERIFY(tabTo(*window, u"vipButton"));
        QVERIFY(ringShown(*window));
        QTest::keyClick(window.get(), Qt::Key_Return);
        // Bob was a VIP, so pressing the button takes him off the list and his crown goes.
        QVERIFY(!p.store().vips().contains(bob().email));
        QTRY_VERIFY(!ViewGrab::named(ViewDriver::item(*window, u"contact:bob@stone.example"), u"crown")->isVisible());

        QVERIFY(tabTo(*window, u"newMessage"));
        QVERIFY(ringShown(*window));
        QTest::keyClick(window.get(), Qt::Key_Space);
        QCOMPARE(p.composers->opened.size(), 1);
        QCOMPARE(p.composers->opened.first().first.to, u"Bob Stone <bob@stone.example>"_qs);

        QVERIFY(tabTo(*window, u"searchTheirMail"));
        QTest::keyClick(window.get(), Qt::Key_Return);
        // Searching their mail switches the rail to mail, which removes the contacts section from
        // the window.
        QCOMPARE(p.store().searchText(), u"from:bob@stone.example"_qs);
        QCOMPARE(p.store().rail(), RailSection::mail);
        QTRY_VERIFY(!ViewDriver::item(*window, u"contactsSection"));
    }

    // A click on a message row opens it in the mail view.
    void messageRowOpensIt()
    {
        Panels p(RailSection::contacts);
        const QString id = people(p);
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"contact:bob@stone.example"));
        QTRY_VERIFY(ViewDriver::item(*window, u"contactDetail")->isVisible());
        QTRY_VERIFY(ViewDriver::item(*window, u"message:"_qs + id));
        QVERIFY(ViewDriver::click(*window, u"message:"_qs + id));
        QCOMPARE(p.store().focusedID(), std::optional(id));
    }

    // A subject written as markup stays text on the card: nothing is fetched from it.
    void markupOnTheCardLoadsNothing()
    {
        // A local server that should never be called. The subject below is an img tag pointing at
        // its port, so if the card rendered it as markup, the load would show up as a connection.
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        Panels p(RailSection::contacts);
        people(p, u"<img src=http://127.0.0.1:%1/x>"_qs.arg(canary.serverPort()));
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"contact:bob@stone.example"));
        QTRY_VERIFY(ViewDriver::item(*window, u"contactDetail")->isVisible());
        ViewGrab::settled(*window);
        // Gives any load time to start before checking for connections.
        QTest::qWait(300);
        QVERIFY(!canary.hasPendingConnections());
        QVERIFY(!canary.waitForNewConnection(200));
    }

    // Opening a note leaves its date alone; typing dates it now and moves it up, and the editor
    // keeps its caret while its row moves.
    void typingInANote()
    {
        Panels p(RailSection::notes);
        p.store().userCollections().setNotes(
            {note(u"new"_qs, u"Newer"_qs, u"Fresh"_qs, MenuStore::now - 60, false),
             note(u"old"_qs, u"Older"_qs, u"Stale"_qs, MenuStore::now - 90000, false)});
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"note:Older"));
        QTRY_VERIFY(ViewDriver::item(*window, u"noteEditor"));
        // Clicking the note to open it leaves its date untouched.
        QCOMPARE(p.store().notes()[1].updated, MenuStore::now - 90000);

        // A QPointer, so the test can show that the same editor item survives when its row moves.
        QPointer<QQuickItem> body = ViewDriver::item(*window, u"noteBodyText");
        QVERIFY(body);
        QCOMPARE(body->property("text").toString(), u"Stale"_qs);
        ViewDriver::click(*body);
        QTest::keyClick(window.get(), Qt::Key_End);
        p.clock->jump(30);
        type(*window, u"r"_qs);
        // The clock was moved by 30, so the edit is dated now + 30 and the old note goes to the
        // top of the list.
        QCOMPARE(p.store().notes()[1].body, u"Staler"_qs);
        QCOMPARE(p.store().notes()[1].updated, MenuStore::now + 30);
        QCOMPARE(p.panels->notes()->rows().first().id, u"old"_qs);
        QVERIFY(body);
        // 6 is the length of "Staler": the caret stays at the end although the row moved.
        QCOMPARE(body->property("cursorPosition").toInt(), 6);
        type(*window, u"s"_qs);
        QCOMPARE(p.store().notes()[1].body, u"Stalers"_qs);

        // The editor's pin: tinted, and its row marked.
        QVERIFY(ViewDriver::click(*window, u"pinNote"));
        QVERIFY(p.store().notes()[1].pinned);
        // Pinning from the editor keeps the date of the last edit.
        QCOMPARE(p.store().notes()[1].updated, MenuStore::now + 30);
        // The editor's delete closes it.
        QVERIFY(ViewDriver::click(*window, u"deleteNote"));
        QCOMPARE(p.store().notes().size(), 1);
        QTRY_VERIFY(!ViewDriver::item(*window, u"noteEditor"));
        // With the open note deleted, the empty state's New Note button is shown.
        QVERIFY(ViewDriver::item(*window, u"emptyNewNote")->isVisible());
    }

    // "New Note" puts the caret in the new note's title, selected, so typing names it; a click
    // anywhere in the empty text area below puts the caret in the text.
    void aNewNoteTakesTheKeyboard()
    {
        Panels p(RailSection::notes);
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"newNote"));
        QCOMPARE(p.store().notes().size(), 1);
        // The title starts selected, so typing replaces "New Note" with "Groceries".
        QTRY_VERIFY(ViewDriver::item(*window, u"noteTitle") && ViewDriver::item(*window, u"noteTitle")->hasActiveFocus());
        type(*window, u"Groceries"_qs);
        QCOMPARE(p.store().notes().first().title, u"Groceries"_qs);

        QQuickItem *body = ViewDriver::item(*window, u"noteBody");
        QVERIFY(body && body->height() > 100);
        // Clicks 20 pixels above the bottom of the empty text area, far below any text.
        const QPoint low = body->mapToScene(QPointF(body->width() / 2, body->height() - 20)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, low);
        QTRY_VERIFY(ViewDriver::item(*window, u"noteBodyText")->hasActiveFocus());
        type(*window, u"milk"_qs);
        QCOMPARE(p.store().notes().first().body, u"milk"_qs);
    }

    // The row menu from the context-menu key and from a secondary click.
    void noteMenus()
    {
        Panels p(RailSection::notes);
        p.store().userCollections().setNotes({note(u"a"_qs, u"Alpha"_qs, QString(), MenuStore::now - 60, false)});
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"note:Alpha", Qt::RightButton));
        QTRY_VERIFY(ViewDriver::menuShown());
        // A right click on the row opens the same three items the model offers.
        QCOMPARE(ViewDriver::menuTitles(), (QStringList{u"Pin"_qs, u"Send as Email"_qs, u"Delete"_qs}));
        QVERIFY(ViewDriver::choose(u"Pin"));
        QTRY_VERIFY(p.store().notes().first().pinned);

        QVERIFY(tabTo(*window, u"noteRows"));
        // The context-menu key on the focused row list opens the menu too; it now offers Unpin.
        QTest::keyClick(window.get(), Qt::Key_Menu);
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::menuTitles().contains(u"Unpin"_qs));
        QVERIFY(ViewDriver::choose(u"Delete"));
        QTRY_VERIFY(p.store().notes().isEmpty());
    }

    // A template made, named and sent from the keyboard.
    void templatesFromTheKeyboard()
    {
        Panels p(RailSection::templates);
        p.store().userCollections().setTemplates({});
        auto window = show(*p.panels);
        QVERIFY(window);
        QVERIFY(tabTo(*window, u"newTemplate"));
        QVERIFY(ringShown(*window));
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(p.store().templates().size(), 1);
        QTRY_VERIFY(ViewDriver::item(*window, u"templateEditor"));

        QVERIFY(tabTo(*window, u"templateName"));
        // End moves the caret past the default name, so typing "s" makes it "New Templates".
        QTest::keyClick(window.get(), Qt::Key_End);
        type(*window, u"s"_qs);
        QVERIFY(tabTo(*window, u"templateSubject"));
        type(*window, u"Hi"_qs);
        QCOMPARE(p.store().templates().first().name, u"New Templates"_qs);
        QCOMPARE(p.store().templates().first().subject, u"Hi"_qs);

        QVERIFY(tabTo(*window, u"startFromTemplate"));
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(p.composers->opened.size(), 1);
        QCOMPARE(p.composers->opened.first().first.kind, ComposeRequest::Kind::template_);
        QCOMPARE(p.composers->opened.first().first.templateID, p.store().templates().first().id);
        QVERIFY(tabTo(*window, u"deleteTemplate"));
        QTest::keyClick(window.get(), Qt::Key_Space);
        // Space on the delete button removes the only template and closes the editor.
        QVERIFY(p.store().templates().isEmpty());
        QTRY_VERIFY(!ViewDriver::item(*window, u"templateEditor"));
    }

    // Each panel in both looks: a VIP chosen among the contacts, a pinned note open, a template open.
    // The list card is as wide as the mail list; the crown and the pin in their colours.
    void pictures_data()
    {
        // Supplies the rows of looks; the body fetches dark from them.
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        {
            // Each panel gets its own fixture and window within its own block, so each window is
            // gone before the next one opens.
            Panels p(RailSection::contacts);
            people(p);
            p.panels->contacts()->select(bob().email);
            auto window = show(*p.panels, dark);
            QVERIFY(window);
            const QImage picture = ViewGrab::settled(*window);
            save(picture, u"rail-contacts"_qs, dark);
            QCOMPARE(ViewDriver::item(*window, u"contactsList")->width(), p.store().listWidth());
            // The crown inside Bob's row must show its colour in the grabbed picture.
            QVERIFY(shows(picture, *ViewGrab::named(ViewDriver::item(*window, u"contact:bob@stone.example"), u"crown"), crown, window->devicePixelRatio()));
        }
        {
            Panels p(RailSection::notes);
            p.store().userCollections().setNotes(
                {note(u"a"_qs, u"Pinned"_qs, u"Kept at the top"_qs, MenuStore::now - 60, true),
                 note(u"b"_qs, QString(), QString(), MenuStore::now - 90000, false)});
            // Lets the notes reach the panel before one of them is selected.
            QCoreApplication::processEvents();
            p.panels->notes()->select(u"a"_qs);
            auto window = show(*p.panels, dark);
            QVERIFY(window);
            const QImage picture = ViewGrab::settled(*window);
            save(picture, u"rail-notes"_qs, dark);
            QCOMPARE(ViewDriver::item(*window, u"notesList")->width(), p.store().listWidth());
            QVERIFY(shows(picture, *ViewGrab::named(ViewDriver::item(*window, u"note:Pinned"), u"pin"), pinOrange, window->devicePixelRatio()));
            // Both the pin in the row and the editor's pin button show the pin colour.
            QVERIFY(shows(picture, *ViewDriver::item(*window, u"pinNote"), pinOrange, window->devicePixelRatio()));
        }
        {
            Panels p(RailSection::templates);
            Template weekly;
            weekly.name = u"Weekly update"_qs;
            weekly.subject = u"This week"_qs;
            weekly.body = u"Done:\nNext:"_qs;
            p.store().userCollections().setTemplates({weekly});
            QCoreApplication::processEvents();
            p.panels->templates()->select(weekly.id);
            auto window = show(*p.panels, dark);
            QVERIFY(window);
            save(ViewGrab::settled(*window), u"rail-templates"_qs, dark);
            QCOMPARE(ViewDriver::item(*window, u"templatesList")->width(), p.store().listWidth());
        }
    }
};

// A full application, because the tests open windows.
QTEST_MAIN(tst_RailPanelsView)
#include "tst_RailPanelsView.moc"
