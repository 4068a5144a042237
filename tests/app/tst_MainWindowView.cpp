#include "AccessibleNames.h"
#include "AppAppearance.h"
#include "AppDelegate.h"
#include "Dropdown.h"
#include "KitFonts.h"
#include "Looks.h"
#include "MailStore.h"
#include "MainWindowModel.h"
#include "PastedHtml.h"
#include "QmlWarnings.h"
#include "ReaderSchemeHandler.h"
#include "TestPaths.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QQuickTextDocument>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <QtWebEngineQuick>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Wren_RailPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Wren_TourPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_CardPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)


// The main window driven as a user would, offscreen on the sample mailbox: what the store and the
// settings see after a drag, a double click, a resize and an appearance change, and pictures of
// the window in light and dark.
class tst_MainWindowView : public QObject {
    Q_OBJECT
    QmlWarnings m_warnings;
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SystemColorScheme> m_scheme;
    std::unique_ptr<AppAppearance> m_appearance;
    std::unique_ptr<MainWindowModel> m_model;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QRectF geometryOf(const char *name) const
    {
        const QQuickItem *found = ViewDriver::item(*m_window, QString::fromLatin1(name));
        return found && found->isVisible() ? QRectF(found->x(), found->y(), found->width(), found->height()) : QRectF();
    }
    // The three panels' store flags and cards, bottom to top.
    enum Panel { PaletteOverlay, AssistantOverlay, ActivityOverlay };
    struct PanelFlag {
        const char *card;
        void (WindowState::*set)(bool);
        const bool &(WindowState::*shown)() const;
    };
    static constexpr PanelFlag panelFlags[] = {
        {"paletteOverlay", &WindowState::setShowPalette, &WindowState::showPalette},
        {"assistantOverlay", &WindowState::setShowAssistant, &WindowState::showAssistant},
        {"activityOverlay", &WindowState::setShowActivity, &WindowState::showActivity},
    };
    // How far a panel has faded in.
    double openness(const char *card) const
    {
        const QQuickItem *layer = ViewDriver::item(*m_window, QString::fromLatin1(card) + u"Layer"_qs);
        return layer ? layer->opacity() : -1;
    }
    // A message whose row lies clear of every panel's card (below them all), not selected yet.
    QString rowOutsideThePanels() const
    {
        for (const auto &item : m_store->listItems()) {
            const QQuickItem *row = ViewDriver::item(*m_window, u"row:"_qs + item.id());
            const QPoint at = row && row->isVisible() ? ViewDriver::centre(*row) : QPoint(-1, -1);
            if (at.y() > 560 && at.y() < 780 && !m_store->selectedIDs().contains(item.id()))
                return item.id();
        }
        return {};
    }
    // Whether the keyboard's focus lies inside the item named `name`.
    bool focusInside(const char *name) const
    {
        const QQuickItem *at = m_window->activeFocusItem();
        const QQuickItem *holder = ViewDriver::item(*m_window, QString::fromLatin1(name));
        return at && holder && (holder == at || holder->isAncestorOf(at));
    }
    // Whether the focused control shows it: its ring, or a text field's caret.
    bool focusShown() const
    {
        const QQuickItem *at = m_window->activeFocusItem();
        if (!at)
            return false;
        if (at->inherits("QQuickTextInput") || at->inherits("QQuickTextEdit"))
            return at->property("cursorVisible").toBool();
        const auto *ring = at->findChild<QQuickItem *>(u"focusRing"_qs, Qt::FindDirectChildrenOnly);
        return ring && ring->isVisible();
    }
    QString focusName() const
    {
        for (const QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem())
            if (!at->objectName().isEmpty())
                return at->objectName();
        return u"(none)"_qs;
    }
    // Ctrl+R on the sample's "Dinner" message, opened in the active window; its id, empty when missing.
    QString replyByKey()
    {
        const auto dinner = std::find_if(m_store->messages().cbegin(), m_store->messages().cend(),
                                         [](const MessageSummary &m) { return m.subject.startsWith(u"Dinner"); });
        if (dinner == m_store->messages().cend())
            return {};
        m_store->open(dinner->id);
        m_window->requestActivate();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return {};
        QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+R"_qs));
        return dinner->id;
    }
    // Chooses `row` of the window menu's submenu `menu`.
    void chooseInMenu(QStringView menu, QStringView row)
    {
        ViewDriver::click(*m_window, u"menuButton");
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(menu));
        QTRY_VERIFY(ViewDriver::menuTitles().contains(row.toString()));
        QVERIFY(ViewDriver::choose(row));
        QTRY_VERIFY(!ViewDriver::menuShown());
    }
    void resizeTo(int width, int height)
    {
        m_window->resize(width, height);
        // The platform reports the new size on a later turn of the event loop.
        QTRY_COMPARE(m_store->windowColumns().windowWidth(), double(width));
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::watch();
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        QVERIFY(!m_store->messages().isEmpty()); // the sample mailbox
        // The window as it is after the first-run tour; the tour's own test opens it again.
        m_store->changeSettings([](AppSettings &s) {
            s.layout = MailLayout::columns;
            s.appearance = AppearanceMode::light;
            s.finishedOnboarding = true;
        });
        m_scheme = std::make_unique<SystemColorScheme>(SystemColorScheme::Source::none);
        m_appearance = std::make_unique<AppAppearance>(*m_scheme);
        m_model = std::make_unique<MainWindowModel>(*m_store, *m_appearance);
        QQmlComponent component(&m_engine, AppDelegate::mainWindowUrl());
        QObject *made = component.createWithInitialProperties({{u"shell"_qs, QVariant::fromValue(m_model.get())}});
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        m_model->attach(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_model.reset();
        m_appearance.reset();
        m_scheme.reset();
        m_store.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    void opensAtTheDefaultSize()
    {
        QCOMPARE(m_window->size(), QSize(1324, 800));
        QCOMPARE(m_window->minimumSize(), QSize(658, 560));
        QCOMPARE(m_window->title(), u"Wrenfield"_qs);
        QCOMPARE(m_window->objectName(), u"main"_qs);
        QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
        QCOMPARE(m_store->windowColumns().windowWidth(), 1324.0);
        QCOMPARE(geometryOf("rail"), QRectF(0, 0, 76, 800));
        QCOMPARE(geometryOf("sidebar"), QRectF(76, 0, 236, 800));
        QCOMPARE(geometryOf("list"), QRectF(312, 6, 310, 788));
        QCOMPARE(geometryOf("detail"), QRectF(628, 6, 690, 788));
        // The window's own buttons, centred in the top 50 points.
        for (const auto &[name, x] : {std::pair{"windowButton-close", 16}, {"windowButton-minimise", 36},
                                      {"windowButton-zoom", 56}}) {
            const QQuickItem *button = ViewDriver::item(*m_window, QString::fromLatin1(name));
            QVERIFY2(button, name);
            QCOMPARE(button->x(), double(x));
            QCOMPARE(button->y() + button->height() / 2, 25.0);
        }
    }

    // The store's toast stands 26 points above the bottom edge, centred; its button runs the action and
    // clears the toast, but not the toast the action itself showed; a cleared toast leaves the window.
    void toastLayer()
    {
        // Toast views, those leaving included, and the ones shown.
        const auto toasts = [this] { return ViewDriver::item(*m_window, u"toastLayer")->childItems(); };
        const auto shownToasts = [&] {
            QList<QQuickItem *> shown;
            for (QQuickItem *toast : toasts())
                if (!toast->property("leaving").toBool())
                    shown.append(toast);
            return shown;
        };
        int undone = 0;
        m_store->showToast(u"Archived"_qs, u"archive-03"_qs, u"Undo"_qs, 100, [&] {
            ++undone;
            m_store->showToast(u"Undid Archive"_qs, std::nullopt, std::nullopt, 100);
        });
        // The store announces its changes on the next turn of the event loop.
        QTRY_COMPARE(shownToasts().size(), 1);
        QQuickItem *toast = shownToasts().first();
        QCOMPARE(toast->property("message").toString(), u"Archived"_qs);
        QTRY_COMPARE(toast->y() + toast->height(), m_window->height() - 26.0);
        QCOMPARE(toast->x() + toast->width() / 2, m_window->width() / 2.0);

        QQuickItem *button = toast->findChild<QQuickItem *>(u"toastAction"_qs);
        ViewDriver::click(*button);
        QCOMPARE(undone, 1);
        QVERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, u"Undid Archive"_qs);
        QTRY_COMPARE(shownToasts().size(), 1);
        QTRY_COMPARE(shownToasts().first()->property("message").toString(), u"Undid Archive"_qs);
        QVERIFY(!shownToasts().first()->findChild<QQuickItem *>(u"toastAction"_qs)->isVisible());
        // The replaced view slides away and is gone.
        QTRY_COMPARE(toasts().size(), 1);

        m_store->toastSlot().set(std::nullopt);
        QTRY_VERIFY(shownToasts().isEmpty());
        QTRY_VERIFY(toasts().isEmpty());
    }

    // Resting the pointer on a divider explains it in a plain-text tip.
    void dividerTooltip()
    {
        QQuickItem *handle = ViewDriver::item(*m_window, u"sidebarHandle");
        QVERIFY(handle);
        QWindow *tip = handle->findChild<QWindow *>(u"helpTip"_qs);
        QVERIFY(tip);
        QTest::mouseMove(m_window.get(), QPoint(312, 380));
        QTest::mouseMove(m_window.get(), QPoint(312, 400));
        QTRY_VERIFY(tip->isVisible());
        const QObject *text = tip->findChild<QObject *>(u"helpTipText"_qs);
        QCOMPARE(text->property("text").toString(), u"Drag to resize · double-click for the usual width"_qs);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        QTest::mouseMove(m_window.get(), QPoint(900, 400));
        QTRY_VERIFY(!tip->isVisible());
    }

    // Drag the sidebar's divider 40 points right, then double-click it.
    void dragAndResetTheSidebar()
    {
        const QPoint seam(312, 400);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, seam);
        QTest::mouseMove(m_window.get(), seam + QPoint(20, 0));
        QCOMPARE(m_store->windowColumns().liveSidebarWidth(), std::optional<double>(256));
        QTest::mouseMove(m_window.get(), seam + QPoint(40, 0));
        QTRY_COMPARE(geometryOf("sidebar").width(), 276.0);
        QCOMPARE(geometryOf("list").x(), 352.0);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, seam + QPoint(40, 0));
        QCOMPARE(m_store->settings().sidebarWidth, 276.0);
        QVERIFY(!m_store->windowColumns().liveSidebarWidth());

        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, QPoint(352, 400));
        QCOMPARE(m_store->settings().sidebarWidth, 236.0);
        QTRY_COMPARE(geometryOf("sidebar").width(), 236.0);
    }

    // Dragging the list's divider far right stops at 520 and saves 520.
    void dragTheListToItsLimit()
    {
        const QPoint gap(625, 400);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, gap);
        QTest::mouseMove(m_window.get(), gap + QPoint(100, 0));
        QTest::mouseMove(m_window.get(), gap + QPoint(400, 0));
        QTRY_COMPARE(geometryOf("list").width(), 520.0);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, gap + QPoint(400, 0));
        QCOMPARE(m_store->settings().listWidth, 520.0);
    }

    // A click without movement changes nothing.
    void aClickIsNotADrag()
    {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(312, 400));
        QCOMPARE(m_store->settings().sidebarWidth, 236.0);
        QVERIFY(!m_store->windowColumns().liveSidebarWidth());
        QCOMPARE(geometryOf("sidebar").width(), 236.0);
    }

    void resizingFollowsTheStoresModes()
    {
        resizeTo(961, 800);
        QVERIFY(geometryOf("rail").isEmpty());
        QCOMPARE(geometryOf("collapsedRail"), QRectF(0, 0, 76, 800));
        QCOMPARE(geometryOf("list").x(), 76.0);
        resizeTo(733, 700);
        QVERIFY(geometryOf("collapsedRail").isEmpty());
        QCOMPARE(geometryOf("list"), QRectF(6, 6, 310, 688));
        resizeTo(962, 800);
        QCOMPARE(geometryOf("rail"), QRectF(0, 0, 76, 800));
        QCOMPARE(geometryOf("sidebar"), QRectF(76, 0, 228, 800));
    }

    // Shortcuts reach the store through the command table, in this desktop's keys.
    void commandShortcuts()
    {
        QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(m_store->selection(), MailboxSelection::starred());
        QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(m_store->selection(), MailboxSelection::allInboxes());

        m_store->setAllTabs(true);
        QVERIFY(!m_store->listItems().isEmpty());
        const QString id = m_store->listItems().first().id();
        const QString inbox = m_store->messages().value(id).folderRawPath;
        m_store->open(id);
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(m_store->messages().value(id).folderRawPath != inbox);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(m_store->messages().value(id).folderRawPath, inbox);
    }

    // The menu button in the title strip opens the menu tree; a command chosen in it reaches the store.
    // Where the docked sidebar leaves the button no room, F10 opens the same tree.
    void menus()
    {
        QQuickItem *button = ViewDriver::item(*m_window, u"menuButton");
        QVERIFY(button && button->isVisible());
        // Beside the window's own buttons, clear of the workspace switch.
        QVERIFY(button->x() >= 76);
        QCOMPARE(button->y() + button->height() / 2, 25.0);
        ViewDriver::click(*button);
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles(),
                 (QStringList{u"File"_qs, u"Edit"_qs, u"View"_qs, u"Mailbox"_qs, u"Message"_qs, u"Help"_qs}));
        QVERIFY(ViewDriver::choose(u"Mailbox"));
        QTRY_VERIFY(ViewDriver::menuTitles().contains(u"Starred"_qs));
        QVERIFY(ViewDriver::choose(u"Starred"));
        QTRY_COMPARE(m_store->selection(), MailboxSelection::starred());
        QTRY_VERIFY(!ViewDriver::menuShown());

        resizeTo(961, 800);
        QTRY_VERIFY(!button->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_F10);
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"View"));
        QTRY_VERIFY(ViewDriver::menuTitles().contains(u"Hide Reading Pane"_qs));
        QVERIFY(ViewDriver::choose(u"Hide Reading Pane"));
        QTRY_VERIFY(m_store->settings().readerHidden);
    }

    // With a field focused, the menus' Undo, Redo, Delete, Cut, Copy, Paste, Paste and Match Style and
    // Select All act on its text, and the mailbox stays as it was; a read-only text can be selected
    // whole and copied.
    void menusLeaveTextToTheField()
    {
        m_store->setAllTabs(true);
        QVERIFY(!m_store->listItems().isEmpty());
        const QString id = m_store->listItems().first().id();
        const QString folder = m_store->messages().value(id).folderRawPath;
        m_store->setSelectedIDs({id});
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nTextInput { x: 400; y: 300; width: 200; height: 30 }", QUrl());
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY(field);
        field->setParentItem(m_window->contentItem());
        field->forceActiveFocus();
        for (const char key : std::string_view("one two"))
            QTest::keyClick(m_window.get(), key);
        QCOMPARE(field->property("text").toString(), u"one two"_qs);
        const auto choose = [this](QStringView menu, QStringView row) { chooseInMenu(menu, row); };

        choose(u"Edit", u"Undo");
        QTRY_COMPARE(field->property("text").toString(), QString());
        choose(u"Edit", u"Redo");
        QTRY_COMPARE(field->property("text").toString(), u"one two"_qs);
        // Delete takes the line up to the cursor only.
        field->setProperty("cursorPosition", 4);
        choose(u"Message", u"Delete");
        QTRY_COMPARE(field->property("text").toString(), u"two"_qs);
        QGuiApplication::clipboard()->setText(u"one "_qs);
        choose(u"Edit", u"Paste and Match Style");
        QTRY_COMPARE(field->property("text").toString(), u"one two"_qs);
        choose(u"Edit", u"Select All");
        QTRY_COMPARE(field->property("selectedText").toString(), u"one two"_qs);
        choose(u"Edit", u"Cut");
        QTRY_COMPARE(field->property("text").toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"one two"_qs);
        choose(u"Edit", u"Paste");
        choose(u"Edit", u"Paste");
        QTRY_COMPARE(field->property("text").toString(), u"one twoone two"_qs);
        field->setProperty("cursorPosition", 0);
        field->setProperty("selectionStart", 0);
        QMetaObject::invokeMethod(field.get(), "select", Q_ARG(int, 0), Q_ARG(int, 3));
        choose(u"Edit", u"Copy");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"one"_qs);
        QCOMPARE(field->property("text").toString(), u"one twoone two"_qs);
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(m_store->messages().value(id).folderRawPath, folder);
        QCOMPARE(m_store->selectedIDs(), QSet<QString>{id});

        component.setData("import QtQuick\nTextEdit { x: 400; y: 340; width: 200; height: 30; readOnly: true; text: 'kept' }",
                          QUrl());
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY(page);
        page->setParentItem(m_window->contentItem());
        page->forceActiveFocus();
        choose(u"Edit", u"Select All");
        QTRY_COMPARE(page->property("selectedText").toString(), u"kept"_qs);
        choose(u"Edit", u"Copy");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"kept"_qs);
        choose(u"Edit", u"Cut");
        QCOMPARE(page->property("text").toString(), u"kept"_qs);
    }

    // Every paste into the quick reply goes through the composer's import: pasted HTML with a local
    // picture and a javascript: link keeps neither, and Paste and Match Style, from the menu or its
    // key, takes the text alone.
    void pasteIntoTheReply_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("Edit ▸ Paste") << u"Paste"_qs << QStringList{u"https://example.org/"_qs};
        QTest::newRow("Edit ▸ Paste and Match Style") << u"Paste and Match Style"_qs << QStringList{};
        QTest::newRow("Ctrl+Alt+Shift+V") << QString() << QStringList{};
    }
    void pasteIntoTheReply()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, links);
        const QString picture = m_root.filePath(u"local.png"_qs);
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(picture));
        const QString dinner = replyByKey();
        QVERIFY(!dinner.isEmpty());
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = ViewDriver::item(*m_window, u"replyEditor")) && editor->hasActiveFocus());
        auto *mime = new QMimeData;
        // Port 9 (discard) on loopback: nothing is listening, and nothing must be asked.
        mime->setHtml(PastedHtml::html(9, QUrl::fromLocalFile(picture).toString()));
        mime->setText(u"Look here and there"_qs);
        QGuiApplication::clipboard()->setMimeData(mime);
        if (how.isEmpty())
            QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+Alt+Shift+V"_qs));
        else
            chooseInMenu(u"Edit", how);
        const QTextDocument &document = *editor->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        QTRY_VERIFY(document.toPlainText().startsWith(u"Look here and there"_qs));
        const PastedHtml::Kept kept = PastedHtml::kept(document);
        QCOMPARE(kept.pictures, 0);
        QCOMPARE(kept.links, links);
    }

    // The window from the keyboard alone: the list holds the focus from the start, so Down moves
    // through the mail; Tab walks sidebar, list, the reading card's toolbar and the page, each
    // control showing its focus ring; Shift+F10 and the Menu key open the focused row's menu at its
    // row; Escape closes what is on top, one thing at a time.
    void keyboardAlone()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QQuickItem *rows = ViewDriver::item(*m_window, u"rows");
        QVERIFY(rows);
        QTRY_VERIFY(rows->hasActiveFocus());
        const QString first = m_store->focusedID().value_or(QString());
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTRY_VERIFY(m_store->focusedID().has_value() && *m_store->focusedID() != first);

        m_store->windowState().setShowPalette(true);
        m_store->windowState().setShowActivity(true);
        // The store tells the window on its next turn.
        QTRY_COMPARE(openness("activityOverlay"), 1.0);
        QVERIFY(m_model->hasEscapeTarget());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_store->windowState().showActivity());
        QVERIFY(m_store->showPalette());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_store->showPalette());
        // With nothing over the window, Escape is the list's again.
        QTRY_VERIFY(!m_model->hasEscapeTarget());

        const auto focusIn = [this](const char *column) {
            const QQuickItem *at = m_window->activeFocusItem();
            const QQuickItem *holder = ViewDriver::item(*m_window, QString::fromLatin1(column));
            return at && holder && holder->isAncestorOf(at);
        };
        const auto ringShown = [this] {
            const QQuickItem *at = m_window->activeFocusItem();
            const auto *ring = at ? at->findChild<QQuickItem *>(u"focusRing"_qs) : nullptr;
            return ring && ring->isVisible();
        };
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY2(focusIn("detail"), qPrintable(m_window->activeFocusItem()->objectName()));
        QVERIFY(ringShown());
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(rows->hasActiveFocus());
        // Before the rows come the list's header controls, then the workspace switch over the
        // sidebar's head, and before them the sidebar.
        for (int press = 0; press < 30 && !focusIn("sidebar"); ++press) {
            QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(!focusIn("detail"));
        }
        QVERIFY2(focusIn("sidebar"), qPrintable(m_window->activeFocusItem()->objectName()));
        QVERIFY(ringShown());
        // The last toolbar control is followed by the page.
        rows->forceActiveFocus();
        for (int press = 0; press < 30 && !focusIn("detail"); ++press)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // The page's focus is the engine's own item inside the view.
        const QQuickItem *page = ViewDriver::item(*m_window, u"readerWeb");
        QVERIFY(page);
        const auto inThePage = [&] { return page->isAncestorOf(m_window->activeFocusItem()) || page->hasActiveFocus(); };
        for (int press = 0; press < 30 && !inThePage() && focusIn("detail"); ++press)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(inThePage());

        rows->forceActiveFocus();
        const QQuickItem *focusedRow = ViewDriver::item(*m_window, u"row:"_qs + *m_store->focusedID());
        QVERIFY(focusedRow);
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
            QTest::keyClick(m_window.get(), key, modifiers);
            QTRY_VERIFY(ViewDriver::menuShown());
            QVERIFY(ViewDriver::menuTitles().contains(u"Archive"_qs));
            // The menu hangs from the focused row.
            const QRect panel = Dropdown::shared().panel()->geometry();
            const QPointF rowTop = focusedRow->mapToGlobal(QPointF(0, 0));
            QVERIFY(panel.top() >= rowTop.y() - 30 && panel.top() <= rowTop.y() + focusedRow->height());
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            QTRY_VERIFY(!ViewDriver::menuShown());
        }
    }

    // An open panel holds the keyboard: it takes the focus when it opens, Tab and Shift+Tab come
    // round among its own controls, each showing its focus, and never reach the window behind;
    // Escape closes it and the focus goes back where it was.
    void overlaysHoldTheKeyboard_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("controls");
        // The palette's field and its account filter; the assistant's close button, field, the
        // tabs and the provider button; the activity's face switch, Clear and the row.
        QTest::newRow("palette") << int(PaletteOverlay) << 2;
        QTest::newRow("assistant") << int(AssistantOverlay) << 4;
        QTest::newRow("activity") << int(ActivityOverlay) << 3;
    }
    void overlaysHoldTheKeyboard()
    {
        QFETCH(int, panel);
        QFETCH(int, controls);
        const PanelFlag &flag = panelFlags[panel];
        m_store->changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        // An entry about a message, which its row opens, and Clear beside the switch.
        ActivityItem sent;
        sent.title = u"Sent “Hello”"_qs;
        sent.messageID = m_store->listItems().first().id();
        m_store->activityLog().set({sent});
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QQuickItem *rows = ViewDriver::item(*m_window, u"rows");
        QTRY_VERIFY(rows->hasActiveFocus());

        (m_store->windowState().*flag.set)(true);
        QTRY_COMPARE(openness(flag.card), 1.0);
        QTRY_VERIFY2(focusInside(flag.card), qPrintable(focusName()));
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
            QSet<const QQuickItem *> visited;
            for (int press = 0; press < 2 * controls + 1; ++press) {
                QTest::keyClick(m_window.get(), key, modifiers);
                QVERIFY2(focusInside(flag.card), qPrintable(u"press %1 left for %2"_qs.arg(press).arg(focusName())));
                QTRY_VERIFY2(focusShown(), qPrintable(focusName()));
                visited.insert(m_window->activeFocusItem());
            }
            QVERIFY2(visited.size() >= controls, qPrintable(QString::number(visited.size())));
        }
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!(m_store->windowState().*flag.shown)());
        QTRY_VERIFY2(rows->hasActiveFocus(), qPrintable(focusName()));
    }

    // A mailbox chosen in the sidebar with Return or Space hands the keyboard to the list: the rows
    // hold the focus, the arrow keys move through the mailbox at once, and the focused row shows.
    void sidebarHandsTheKeyboardToTheList_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void sidebarHandsTheKeyboardToTheList()
    {
        QFETCH(int, key);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QQuickItem *rows = ViewDriver::item(*m_window, u"rows");
        QTRY_VERIFY(rows->hasActiveFocus());
        QQuickItem *entry = ViewDriver::item(*m_window, u"entry:starred");
        QVERIFY(entry);
        QQuickItem *row = nullptr;
        for (QQuickItem *child : entry->findChildren<QQuickItem *>())
            if (child->activeFocusOnTab() && child->isVisible())
                row = child;
        QVERIFY(row);
        row->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(focusInside("sidebar"));
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QTRY_VERIFY(m_store->selection() != MailboxSelection::allInboxes());
        QTRY_VERIFY2(rows->hasActiveFocus(), qPrintable(focusName()));
        QVERIFY(!m_store->listItems().isEmpty());
        const std::optional<QString> before = m_store->focusedID();
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTRY_VERIFY(m_store->focusedID().has_value() && m_store->focusedID() != before);
        const QQuickItem *focused = ViewDriver::item(*m_window, u"row:"_qs + *m_store->focusedID());
        QTRY_VERIFY(focused && focused->isVisible());
        const QRectF shown = focused->mapRectToItem(rows, QRectF(0, 0, focused->width(), focused->height()));
        QVERIFY(shown.top() >= 0 && shown.bottom() <= rows->height());
    }

    // Every control a click or the keyboard reaches in the window, a panel, the inline reply, the
    // add-account sheet and on the tour's accounts page has a role and a name a screen reader can say.
    void controlsHaveNames_data()
    {
        QTest::addColumn<QString>("scene");
        for (const char *scene : {"paletteOverlay", "assistantOverlay", "activityOverlay", "tourOverlay", "inlineReplyCard",
                                  "addAccountSheet", "main"})
            QTest::newRow(scene) << QString::fromLatin1(scene);
    }
    void controlsHaveNames()
    {
        QFETCH(QString, scene);
        m_store->changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        for (const PanelFlag &flag : panelFlags)
            if (scene == QLatin1String(flag.card))
                (m_store->windowState().*flag.set)(true);
        if (scene == u"tourOverlay") {
            m_model->runMenuCommand(u"welcomeTour"_qs);
            QTRY_VERIFY(ViewDriver::item(*m_window, u"welcomePage"));
            m_model->tour()->go(TourController::Accounts);
            QTRY_VERIFY(ViewDriver::item(*m_window, u"provider-gmail"));
        }
        if (scene == u"inlineReplyCard") {
            const auto dinner = std::find_if(m_store->messages().cbegin(), m_store->messages().cend(),
                                             [](const MessageSummary &m) { return m.subject.startsWith(u"Dinner"); });
            QVERIFY(dinner != m_store->messages().cend());
            m_store->open(dinner->id);
            m_store->replyInline(false);
            QTRY_VERIFY(ViewDriver::item(*m_window, u"replyEditor"));
        }
        if (scene == u"addAccountSheet")
            m_store->windowState().setShowAddAccount(true);
        const bool whole = scene == u"tourOverlay" || scene == u"inlineReplyCard" || scene == u"addAccountSheet";
        QQuickItem *root = scene == u"main" ? m_window->contentItem() : nullptr;
        QTRY_VERIFY(root || (root = ViewDriver::item(*m_window, whole ? scene : scene + u"Layer"_qs)));
        QVERIFY(root);
        QTRY_COMPARE(root->opacity(), 1.0);
        QTRY_VERIFY(scene == u"main" || ViewDriver::item(*m_window, scene));
        const QStringList unnamed = AccessibleNames::missing(*root);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"; ")));
    }

    // Over the window the add-account sheet takes the keyboard: its first provider holds the focus,
    // and Escape closes the sheet alone, not the panel below it.
    void addAccountSheetTakesTheKeyboard()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_store->windowState().setShowPalette(true);
        m_store->windowState().setShowAddAccount(true);
        const auto focusedName = [this] {
            for (QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem())
                if (!at->objectName().isEmpty())
                    return at->objectName();
            return QString();
        };
        QTRY_VERIFY2(focusedName().startsWith(u"tile-"), qPrintable(focusedName()));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_store->windowState().showAddAccount());
        QVERIFY(m_store->showPalette());
    }

    // A secondary click on a row of the list opens the rows' menu, drawn in the window's appearance
    // (its panel is a window of its own), whose choice reaches the store.
    void rowMenu_data()
    {
        addLooks();
    }
    void rowMenu()
    {
        QFETCH(bool, dark);
        m_store->changeSettings([dark](AppSettings &s) { s.appearance = dark ? AppearanceMode::dark : AppearanceMode::light; });
        QTRY_COMPARE(m_model->dark(), dark);
        m_store->setAllTabs(true);
        QVERIFY(!m_store->listItems().isEmpty());
        const QString id = m_store->listItems().first().id();
        const bool flagged = m_store->messages().value(id).flagged;
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = ViewDriver::item(*m_window, u"row:"_qs + id)) && row->isVisible());
        QTest::mouseClick(m_window.get(), Qt::RightButton, {}, ViewDriver::centre(*row));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(Dropdown::shared().model()->dark(), dark);
        QVERIFY(ViewDriver::menuTitles().contains(u"Archive"_qs));
        QVERIFY(ViewDriver::choose(flagged ? u"Unstar" : u"Star"));
        QTRY_COMPARE(m_store->messages().value(id).flagged, !flagged);
    }

    // In a narrow window the sidebar floats over the content from the leading edge above a scrim; a
    // click on the scrim, a chosen mailbox or a wide enough window closes it.
    void floatingSidebar()
    {
        resizeTo(900, 640);
        QQuickItem *panel = ViewDriver::item(*m_window, u"floatingSidebarPanel");
        QVERIFY(panel);
        QVERIFY(!ViewDriver::item(*m_window, u"floatingSidebar")->isVisible());
        const auto opened = [&] {
            m_store->windowColumns().showSidebar();
            QVERIFY(m_store->windowColumns().sidebarFloating());
            QTRY_COMPARE(panel->x(), 0.0);
            QCOMPARE(panel->width(), 228.0);
            QCOMPARE(panel->height(), 640.0);
        };

        opened();
        const Palette &p = Palette::light();
        const QImage picture = ViewGrab::settled(*m_window);
        picture.save(QDir(TestSupport::buildFolder()).filePath(u"main-window-floating-sidebar.png"_qs));
        // The panel's ground over the collapsed rail, and the list card darkened by the scrim.
        QVERIFY(ViewGrab::near(picture.pixelColor(4, 400), p.frame));
        // Above the list's title, where no row or text paints.
        const QColor dimmed = picture.pixelColor(600, 12);
        QVERIFY2(ViewGrab::near(dimmed, QColor::fromRgbF(p.card.redF() * 0.82, p.card.greenF() * 0.82, p.card.blueF() * 0.82), 3),
                 qPrintable(dimmed.name()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(600, 400));
        QVERIFY(!m_store->windowColumns().sidebarFloating());
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"floatingSidebar")->isVisible());

        opened();
        // The docked sidebar's rows are there too, hidden: the floating panel's own row.
        const QPoint starred = ViewDriver::centre(panel, u"entry:starred");
        QVERIFY(starred.x() >= 0 && starred.x() < 228);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, starred);
        QCOMPARE(m_store->selection(), MailboxSelection::starred());
        QTRY_VERIFY(!m_store->windowColumns().sidebarFloating());

        opened();
        resizeTo(1324, 800);
        QCOMPARE(m_store->sidebarMode(), MailStore::SidebarMode::full);
        // The window reacts to the new mode when the store announces it, on a later turn.
        QTRY_VERIFY(!m_store->windowColumns().sidebarFloating());
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"floatingSidebar")->isVisible());
    }

    // Each panel opens from its command's keys (the activity panel has none: the store's flag) at its
    // place; a click on its card stays with it, a click beside it closes it and selects no row.
    void panelOverlays_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QRectF>("card");
        QTest::newRow("palette") << int(PaletteOverlay) << u"Ctrl+Shift+K"_qs << QRectF(382, 90, 560, 422);
        QTest::newRow("assistant") << int(AssistantOverlay) << u"Ctrl+J"_qs << QRectF(402, 60, 520, 446);
        QTest::newRow("activity") << int(ActivityOverlay) << QString() << QRectF(976, 44, 340, 505);
    }
    void panelOverlays()
    {
        QFETCH(int, panel);
        QFETCH(QString, keys);
        QFETCH(QRectF, card);
        const PanelFlag &flag = panelFlags[panel];
        const QString id = rowOutsideThePanels();
        QVERIFY(!id.isEmpty());
        const QPoint row = ViewDriver::centre(*m_window, u"row:"_qs + id);
        const QSet<QString> selected = m_store->selectedIDs();

        if (keys.isEmpty())
            (m_store->windowState().*flag.set)(true);
        else
            QTest::keySequence(m_window.get(), QKeySequence(keys));
        QVERIFY((m_store->windowState().*flag.shown)());
        QQuickItem *placeholder = ViewDriver::item(*m_window, QString::fromLatin1(flag.card));
        QVERIFY(placeholder);
        // The assistant's card is as tall as its content, `card` being its largest frame.
        const auto frame = [&] { return placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->height())); };
        if (panel == AssistantOverlay) {
            QTRY_VERIFY(frame().height() > 0);
            // Once the panel has grown to its size.
            QTRY_COMPARE(frame().topLeft(), card.topLeft());
            QCOMPARE(frame().width(), card.width());
            QVERIFY(frame().height() <= card.height());
        } else {
            QTRY_COMPARE(frame(), card);
        }
        QTRY_COMPARE(openness(flag.card), 1.0);

        // A click on the card, clear of the assistant's rows, keeps it open.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, (card.topLeft() + QPointF(10, 10)).toPoint());
        QVERIFY((m_store->windowState().*flag.shown)());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, row);
        QVERIFY(!(m_store->windowState().*flag.shown)());
        QCOMPARE(m_store->selectedIDs(), selected);
        QTRY_VERIFY(!placeholder->isVisible());
        // Closed, the same click reaches the row.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, row);
        QCOMPARE(m_store->selectedIDs(), QSet<QString>{id});
    }

    // With all three panels open each catcher lies over the panels before it: clicks beside the
    // activity and assistant cards close them one at a time, from the top, and land on the palette's
    // card, which keeps it open. The window's own buttons stay above every catcher.
    void panelsStackInOrder()
    {
        for (const PanelFlag &flag : panelFlags)
            (m_store->windowState().*flag.set)(true);
        for (const PanelFlag &flag : panelFlags)
            QTRY_COMPARE(openness(flag.card), 1.0);
        // On the palette's card below its rows, left of the assistant's.
        const QPoint onThePalette(390, 500);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onThePalette);
        QVERIFY(!m_store->windowState().showActivity());
        QVERIFY(m_store->showAssistant() && m_store->showPalette());
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"activityOverlay")->isVisible());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onThePalette);
        QVERIFY(!m_store->showAssistant());
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"assistantOverlay")->isVisible());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onThePalette);
        QVERIFY(m_store->showPalette());

        ViewDriver::click(*m_window, u"menuButton");
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(m_store->showPalette());
    }

    // Ctrl+J opens the assistant with its field focused; typing and Return ask the AI service (off,
    // so a priority question is answered from the sample mail); Escape closes the panel, and the next
    // opening starts afresh.
    void assistantFromTheKeyboard()
    {
        m_store->changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+J"_qs));
        QVERIFY(m_store->showAssistant());
        QTRY_VERIFY(ViewDriver::item(*m_window, u"assistantField")
                    && ViewDriver::item(*m_window, u"assistantField")->hasActiveFocus());
        for (QChar c : u"Any important emails?"_qs)
            QTest::keyClick(m_window.get(), c.toLatin1());
        QCOMPARE(m_model->assistant()->input(), u"Any important emails?"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_model->assistant()->turns()->count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->assistant()->turns()->turns()[0].working, 20000);
        QVERIFY(!m_model->assistant()->turns()->turns()[0].found.isEmpty());
        QCOMPARE(m_store->activity().first().title, u"WrenfieldAI: Any important emails?"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_store->showAssistant());
        QTRY_VERIFY(!m_model->assistant());
        QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+J"_qs));
        QTRY_VERIFY(m_model->assistant());
        QCOMPARE(m_model->assistant()->turns()->count(), 0);
    }

    // Reply (Ctrl+R) on the focused message opens the inline reply under it with the caret in it;
    // Escape in the empty reply closes only the reply.
    void replyFromTheKeyboard()
    {
        const QString dinner = replyByKey();
        QVERIFY(!dinner.isEmpty());
        QVERIFY(m_store->inlineReply());
        QCOMPARE(m_store->inlineReply()->all, false);
        QTRY_VERIFY(ViewDriver::item(*m_window, u"replyEditor") && ViewDriver::item(*m_window, u"replyEditor")->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"replyEditor"));
        QCOMPARE(m_store->inlineReply(), std::nullopt);
        QCOMPARE(m_store->focusedID(), std::optional<QString>(dinner));
    }

    // The tour covers the window while it is unfinished and takes every click and key, and comes
    // back on its first page when it is asked for again.
    void tourOverlay()
    {
        const QString id = rowOutsideThePanels();
        QVERIFY(!id.isEmpty());
        const QPoint row = ViewDriver::centre(*m_window, u"row:"_qs + id);
        const QSet<QString> before = m_store->selectedIDs();
        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = false; });
        QQuickItem *tour = ViewDriver::item(*m_window, u"tourOverlay");
        QVERIFY(tour);
        QTRY_COMPARE(tour->opacity(), 1.0);
        QVERIFY(tour->isVisible());
        QCOMPARE(tour->mapRectToScene(QRectF(0, 0, tour->width(), tour->height())), QRectF(0, 0, 1324, 800));
        QTRY_VERIFY(ViewDriver::item(*m_window, u"welcomePage"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, row);
        QCOMPARE(m_store->selectedIDs(), before);
        // Escape closes nothing beneath, nor the first run's tour; Return goes on to the accounts page.
        m_store->windowState().setShowPalette(true);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(m_store->showPalette());
        QVERIFY(m_model->tourOpen());
        QVERIFY(!m_model->tour()->leavable());
        m_store->windowState().setShowPalette(false);
        // The store tells the window on its next turn; until the palette has gone its field may hold the keys.
        QTRY_COMPARE(openness("paletteOverlay"), 0.0);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_model->tour()->page(), TourController::Accounts);

        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = true; });
        QTRY_VERIFY(!tour->isVisible());
        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = false; });
        QTRY_COMPARE(tour->opacity(), 1.0);
        QCOMPARE(tour->scale(), 1.0);
    }

    // "Show Welcome Tour" over a sample mailbox whose first run is over: the tour takes the keyboard,
    // Tab walks the accounts page's providers (hidden controls and the window behind are out of the
    // chain), Return on one opens the sheet, Continue lets the user on, and Escape leaves the tour
    // on any page: the window is as it was, the list has the keys, and a restart shows no tour.
    void tourShownAgainCanBeLeft()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QQuickItem *rows = ViewDriver::item(*m_window, u"rows");
        QTRY_VERIFY(rows->hasActiveFocus());
        m_model->runMenuCommand(u"welcomeTour"_qs);
        QVERIFY(m_model->tourOpen());
        QTRY_COMPARE(ViewDriver::item(*m_window, u"tourOverlay")->opacity(), 1.0);
        QTRY_VERIFY(ViewDriver::item(*m_window, u"welcomePage"));
        QVERIFY(m_model->tour()->leavable());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_model->tour()->page(), TourController::Accounts);
        // Once the welcome page has gone.
        QTRY_VERIFY(ViewDriver::item(*m_window, u"leavingPage")->childItems().isEmpty());

        const QStringList providers{u"gmail"_qs, u"outlook"_qs, u"icloud"_qs, u"yahoo"_qs,
                                    u"fastmail"_qs, u"zoho"_qs, u"aol"_qs, u"imap"_qs};
        for (const QString &kind : providers) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QCOMPARE(focusName(), u"provider-"_qs + kind);
            QVERIFY(focusShown());
        }
        // Then back and Continue, which a tour shown again lets the user press.
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(focusName(), u"tourBack"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(focusName(), u"tourForward"_qs);
        QVERIFY(focusShown());
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(focusName(), u"provider-gmail"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), u"tourForward"_qs);

        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), u"provider-imap"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(m_store->windowState().showAddAccount());
        QTRY_COMPARE(m_model->addAccount()->provider(), std::optional(ProviderKind::imap));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_store->windowState().showAddAccount());
        QVERIFY(m_model->tourOpen());

        m_model->tour()->go(TourController::Accounts);
        QTRY_VERIFY(ViewDriver::item(*m_window, u"tourForward"));
        ViewDriver::item(*m_window, u"tourForward")->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_model->tour()->page(), TourController::Look);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_model->tourOpen());
        QVERIFY(m_store->settings().finishedOnboarding);
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"tourOverlay")->isVisible());
        QTRY_VERIFY2(rows->hasActiveFocus(), qPrintable(focusName()));

        // As after a restart: a new window over the same store shows no tour.
        MainWindowModel again(*m_store, *m_appearance);
        QVERIFY(!again.tourOpen());
    }

    // On a first start the tour holds the keyboard from the moment the window shows.
    void firstStartKeysGoToTheTour()
    {
        m_window.reset();
        m_model.reset();
        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = false; });
        m_model = std::make_unique<MainWindowModel>(*m_store, *m_appearance);
        QQmlComponent component(&m_engine, AppDelegate::mainWindowUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{u"shell"_qs, QVariant::fromValue(m_model.get())}})));
        QVERIFY(m_window);
        m_model->attach(m_window.get());
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(ViewDriver::item(*m_window, u"welcomePage"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_model->tour()->page(), TourController::Accounts);
    }

    // The tour a first run's window makes at once gets the hooks and the start page the window was made
    // with; a provider row there opens the add-account sheet on that provider.
    void firstRunTourGetsTheOpening()
    {
        m_window.reset();
        m_model.reset();
        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = false; });
        int asked = 0;
        TourController::Hooks hooks;
        hooks.requestNotifications = [&asked] { ++asked; };
        MainWindowModel first(*m_store, *m_appearance, {.tourPage = TourController::Notifications}, std::move(hooks));
        QCOMPARE(first.tour()->page(), TourController::Notifications);
        first.tour()->onward();
        QCOMPARE(asked, 1);
        first.tour()->addAccount(u"fastmail"_qs);
        QTRY_VERIFY(first.addAccountOpen());
        first.addAccount()->shown();
        QCOMPARE(first.addAccount()->provider(), std::optional(ProviderKind::fastmail));
    }

    void closingHidesTheWindowOnly()
    {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(22, 25));
        QTRY_VERIFY(!m_window->isVisible());
    }

    // Light and dark pictures at 1324 x 800, probed against the palette.
    void pictures_data()
    {
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        m_store->changeSettings([dark](AppSettings &s) { s.appearance = dark ? AppearanceMode::dark : AppearanceMode::light; });
        QTRY_COMPARE(m_model->dark(), dark);
        const Palette &p = dark ? Palette::dark() : Palette::light();
        // The backdrop fades over 0.4 s; the gap between the cards shows it.
        QTRY_VERIFY(ViewGrab::near(ViewGrab::settled(*m_window).pixelColor(625, 400), p.frame));
        const QImage picture = ViewGrab::settled(*m_window);
        QCOMPARE(picture.size(), QSize(1324, 800));
        picture.save(QDir(TestSupport::buildFolder()).filePath(u"main-window-%1.png"_qs.arg(dark ? u"dark"_qs : u"light"_qs)));
        const struct {
            QPoint at;
            QColor want;
            const char *what;
        } probes[] = {
            {{38, 400}, p.rail, "account rail"},
            {{200, 400}, p.frame, "sidebar column on the backdrop"},
            {{309, 400}, p.frame, "sidebar's trailing edge"},
            // The list's rows and texts start below its title.
            {{316, 12}, p.card, "list card from the sidebar's edge on"},
            {{450, 12}, p.card, "list card"},
            {{625, 400}, p.frame, "gap between list and reading card"},
            // The reader's page fills the card below its toolbar and paints its own ground.
            {{1080, 35}, p.card, "reading card's toolbar"},
            {{1321, 400}, p.frame, "trailing margin"},
            {{900, 3}, p.frame, "top margin"},
        };
        for (const auto &probe : probes)
            QVERIFY2(ViewGrab::near(picture.pixelColor(probe.at), probe.want),
                     qPrintable(u"%1: %2 instead of %3"_qs.arg(QLatin1String(probe.what),
                                                              picture.pixelColor(probe.at).name(),
                                                              probe.want.name())));
    }

    // "System" follows the desktop: the window repaints when the portal's value changes.
    void systemAppearanceFollowsTheDesktop()
    {
        m_store->changeSettings([](AppSettings &s) { s.appearance = AppearanceMode::system; });
        m_appearance->apply(m_store->settings());
        m_scheme->setPortalValue(1);
        QTRY_VERIFY(m_model->dark());
        m_scheme->setPortalValue(2);
        QTRY_VERIFY(!m_model->dark());
    }
};

// The reader's schemes exist only when registered before the application, as the program does;
// without them the window's reader loads no page.
int main(int argc, char **argv)
{
    ReaderSchemeHandler::registerSchemes();
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    // As QTEST_MAIN has it: point sizes come out as on a 96 dpi screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_MainWindowView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindowView.moc"
