/*
 * Drives the collapsed sidebar through a real QML window. init builds a fresh MailStore over the
 * sample mailbox, gives it a RecordedComposers and wraps it in a SidebarModel; show then loads a
 * Window holding SidebarRail through ViewDriver::show. Clicks and drops reach items by object name
 * through ViewDriver, and results are read back from the store or from the recorded compose
 * requests. cleanup releases the window, the model and the store in that order, so the view never
 * outlives the model it binds to, nor the model its store. Settled grabs of the rail and the
 * status popover are saved under the build folder.
 */
#include "ComposerWindows.h"
#include "KitFonts.h"
#include "Looks.h"
#include "MailStore.h"
#include "Palette.h"
#include "SidebarModel.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The QML modules are linked into the test binary, so their plugins must be imported for the
// engine to find the modules.
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)

namespace {

// Keeps what the store asked to open instead of opening windows.
class RecordedComposers : public ComposerWindows {
public:
    // Only the request is kept; the store and the optional outgoing message are ignored.
    void open(const ComposeRequest &request, MailStore &, const std::optional<OutgoingMessage> &) override
    {
        opened.append(request);
    }
    // Requests in call order; buttons() reads the count, the first and the last.
    QList<ComposeRequest> opened;
};

} // namespace

// The collapsed sidebar driven as a user would, offscreen on the sample mailbox: tiles choose the
// mailbox or tool, the buttons reach the store, files dropped on the compose button are attached,
// and pictures of the rail in light and dark land in the build folder.
class tst_IconRailView : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    // Recreated for each test in init and released in cleanup.
    std::unique_ptr<MailStore> m_store;
    // Shared with the store through setComposerWindows; the test keeps this handle to read what
    // was recorded.
    std::shared_ptr<RecordedComposers> m_composers;
    std::unique_ptr<SidebarModel> m_model;
    // Lives for the whole run, so the import path added in initTestCase holds for every test.
    QQmlEngine m_engine;
    // Each test's window, released first in cleanup.
    std::unique_ptr<QQuickWindow> m_window;

    // Passes the model as the window's required property. dark picks one palette for both the
    // window's frame colour and the rail. The 76-pixel width is the rail edge that statusPopover
    // measures against.
    void show(bool dark)
    {
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Sidebar
            Window {
                required property SidebarModel model
                property bool dark: false
                width: 76; height: 1600
                color: (dark ? Kit.dark : Kit.light).frame
                SidebarRail { anchors.fill: parent; sidebar: model; pal: dark ? Kit.dark : Kit.light }
            })"),
                                       {{u"model"_qs, QVariant::fromValue(m_model.get())}, {u"dark"_qs, dark}});
        QVERIFY(m_window);
    }

private slots:
    void initTestCase()
    {
        // Installs the fonts once for the whole run, before any window is drawn.
        KitFonts::install();
        // The QML modules are looked up under the resource root.
        m_engine.addImportPath(u"qrc:/"_qs);
    }

    void init()
    {
        // A random suffix gives each test's store its own folder inside m_root, which lasts for
        // the whole class.
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root-"_qs + QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(!m_store->messages().isEmpty()); // the sample mailbox
        m_composers = std::make_shared<RecordedComposers>();
        // The composers are set before the model is built, so every compose request made through
        // the view lands in the recorder.
        m_store->setComposerWindows(m_composers);
        m_model = std::make_unique<SidebarModel>(*m_store, false);
    }

    void cleanup()
    {
        // The window goes first because it binds to the model, and the model goes before the store
        // it reads.
        m_window.reset();
        m_model.reset();
        m_store.reset();
    }

    // Clicks tiles by object name, "tile:" followed by the row key, and checks the selection or
    // section each click sets.
    void tilesChoose()
    {
        show(false);
        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:starred"));
        QCOMPARE(m_store->selection(), MailboxSelection::starred());

        const QString account = m_store->sidebarAccounts().first().id;
        QVERIFY(ViewDriver::click(*m_window, QString(u"tile:rail:account:"_qs + account)));
        QCOMPARE(m_store->selection(), MailboxSelection::accountInbox(account));

        // A tool tile changes the section, not the mailbox selection.
        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:tool:contacts"));
        QCOMPARE(m_store->rail(), RailSection::contacts);
        // A search is started while Contacts is shown; the Trash click must end it and also return
        // to mail.
        m_store->setSearchText(u"invoice"_qs);
        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:allTrash"));
        QCOMPARE(m_store->rail(), RailSection::mail);
        QCOMPARE(m_store->searchText(), QString());
        QCOMPARE(m_store->selection(), MailboxSelection::allTrash());

        // The highlight glides to the chosen tile.
        QQuickItem *highlight = ViewDriver::item(*m_window, u"railHighlight");
        QQuickItem *trash = ViewDriver::item(*m_window, u"tile:rail:allTrash");
        // Compares the scene y of the two items' top-left corners, waiting while the highlight
        // glides.
        QTRY_COMPARE(highlight->mapToScene({0, 0}).y(), trash->mapToScene({0, 0}).y());
    }

    // Dragged messages find no drop target on a tile; the selection and the mail stay.
    void tilesTakeNoMessages()
    {
        show(false);
        // The first message's id is sent as plain text, and a full copy is kept to compare against
        // after the drop.
        const QString id = m_store->messages().cbegin()->id;
        const MessageSummary before = *m_store->messages().cbegin();
        QMimeData mime;
        mime.setText(id);
        ViewDriver::drop(*m_window, ViewDriver::centre(*m_window, u"tile:rail:allTrash"), mime, Qt::MoveAction);
        QCOMPARE(m_store->messages().value(id), before);
    }

    // Clicks each rail button in turn and checks the store flag or signal it reaches. It then
    // drops files on the compose button and finally expands the sidebar.
    void buttons()
    {
        // A window width of 1324 followed by hiding the sidebar puts the store in icon mode, which
        // is confirmed before the window is shown.
        m_store->windowColumns().setWindowWidth(1324);
        m_store->windowColumns().hideSidebar();
        QCOMPARE(m_store->sidebarMode(), MailStore::SidebarMode::icons);
        show(false);

        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:addAccount"));
        QVERIFY(m_store->windowState().showAddAccount());
        QVERIFY(ViewDriver::click(*m_window, u"railAssistant"));
        QVERIFY(m_store->showAssistant());
        // The activity button toggles: the first click shows the panel and the second hides it.
        QVERIFY(ViewDriver::click(*m_window, u"railActivity"));
        QVERIFY(m_store->windowState().showActivity());
        QVERIFY(ViewDriver::click(*m_window, u"railActivity"));
        QVERIFY(!m_store->windowState().showActivity());
        // Settings leaves the store alone and only emits settingsRequested, which the spy counts.
        QSignalSpy settings(m_model.get(), &SidebarModel::settingsRequested);
        QVERIFY(ViewDriver::click(*m_window, u"railSettings"));
        QCOMPARE(settings.size(), 1);

        // A plain click asks for a new message with no attachments.
        QVERIFY(ViewDriver::click(*m_window, u"railCompose"));
        QCOMPARE(m_composers->opened.size(), 1);
        QCOMPARE(m_composers->opened.first().kind, ComposeRequest::Kind::new_);
        QVERIFY(m_composers->opened.first().attachments.isEmpty());
        // These URLs are dropped with a copy action. The second compose request must carry all
        // three, in the same order.
        const QList<QUrl> files{QUrl::fromLocalFile(u"/tmp/a.pdf"_qs), QUrl::fromLocalFile(u"/tmp/b.png"_qs),
                                QUrl::fromLocalFile(u"/tmp/c.txt"_qs)};
        QMimeData mime;
        mime.setUrls(files);
        ViewDriver::drop(*m_window, ViewDriver::centre(*m_window, u"railCompose"), mime, Qt::CopyAction);
        QCOMPARE(m_composers->opened.size(), 2);
        QCOMPARE(m_composers->opened.last().attachments, files);

        // The expand button takes the sidebar from icon mode back to full.
        QVERIFY(ViewDriver::click(*m_window, u"railExpand"));
        QCOMPARE(m_store->sidebarMode(), MailStore::SidebarMode::full);
    }

    // The status button opens the popover beside the rail and closes it again; its button checks mail.
    void statusPopover()
    {
        show(false);
        // Looks up a shown window by object name; it is null while the popover is closed.
        const auto popover = [] { return ViewDriver::shownWindow(u"statusPopover"); };
        QVERIFY(!popover());
        QVERIFY(ViewDriver::click(*m_window, u"railStatus"));
        QTRY_VERIFY(popover());
        QQuickWindow *panel = popover();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // It opens to the right of the rail.
        QVERIFY(panel->x() >= m_window->x() + 76 - 30);
        for (const Account &account : m_store->accounts())
            QVERIFY2(ViewGrab::named(panel->contentItem(), u"statusLine:"_qs + account.name), qPrintable(account.name));
        QQuickItem *check = ViewGrab::named(panel->contentItem(), u"checkAllAccounts"_qs);
        QVERIFY(check);
        // Any earlier toast is cleared, so the wait below sees only the one this click produces.
        m_store->toastSlot().set(std::nullopt);
        ViewDriver::click(*check);
        // Only sample accounts: the store says so instead of checking.
        QTRY_VERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, u"Sample mail is up to date"_qs);
        // The picture is taken once the panel has settled, then saved for inspection.
        const QImage picture = ViewGrab::settled(*panel);
        QVERIFY(picture.save(QStringLiteral(WRENFIELD_BUILD_DIR) + u"/status-popover-light.png"_qs));
        // A second click on the status button closes the popover.
        QVERIFY(ViewDriver::click(*m_window, u"railStatus"));
        QTRY_VERIFY(!popover());
    }

    // A click anywhere else in the window closes the popover and goes no further; so does Escape,
    // which gives the keyboard back to where it was.
    void statusPopoverClosesOnAClickBeside()
    {
        show(false);
        const auto popover = [] { return ViewDriver::shownWindow(u"statusPopover"); };
        // The selection before the popover opens, to show that the first Starred click changes
        // nothing.
        const MailboxSelection before = m_store->selection();
        QVERIFY(ViewDriver::click(*m_window, u"railStatus"));
        QTRY_VERIFY(popover());
        // This click only closes the popover. The second click on the same tile is the one that
        // selects Starred.
        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:starred"));
        QTRY_VERIFY(!popover());
        QCOMPARE(m_store->selection(), before);
        QVERIFY(ViewDriver::click(*m_window, u"tile:rail:starred"));
        QCOMPARE(m_store->selection(), MailboxSelection::starred());

        // Focus is given to the status button first, so that after Escape the test can check it
        // came back there.
        QQuickItem *focused = ViewDriver::item(*m_window, u"railStatus");
        focused->forceActiveFocus();
        QVERIFY(ViewDriver::click(*m_window, u"railStatus"));
        QTRY_VERIFY(popover());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!popover());
        QTRY_VERIFY(focused->hasActiveFocus());
    }

    // addLooks fills the data rows; each gives pictures() its "dark" flag.
    void pictures_data()
    {
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        // Sent is selected before the window opens, so the rail starts with that tile highlighted.
        m_store->setSelection(MailboxSelection::allSent());
        show(dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        const QPoint sent = ViewDriver::centre(*m_window, u"tile:rail:allSent");
        // The highlight fills the tile left of its icon once it has glided there.
        QTRY_VERIFY(ViewGrab::near(ViewGrab::settled(*m_window).pixelColor(sent.x() - 18, sent.y()), palette.frameSelection, 6));
        const QImage picture = ViewGrab::settled(*m_window);
        // At x = 3 on the same row the colour is still the frame, so the highlight does not reach
        // the window's left edge.
        QVERIFY(ViewGrab::near(picture.pixelColor(3, sent.y()), palette.frame));
        // One file per look, named light or dark.
        const QString path = QStringLiteral(WRENFIELD_BUILD_DIR) + u"/icon-rail-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
        QVERIFY(picture.save(path));
    }
};

// QTEST_MAIN runs the slots in order, with init and cleanup around each test; the moc include
// completes the Q_OBJECT class.
QTEST_MAIN(tst_IconRailView)
#include "tst_IconRailView.moc"
