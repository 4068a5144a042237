#include "SnapshotScenes.h"

#include "AppAppearance.h"
#include "AppDelegate.h"
#include "ConsoleModes.h"
#include "Dropdown.h"
#include "FixedClock.h"
#include "MailStore.h"
#include "MainWindowModel.h"
#include "MenuBarModel.h"
#include "QuickReplyAreaController.h"
#include "NotchModel.h"
#include "Palette.h"
#include "RawSourceWindow.h"
#include "SampleTranslator.h"
#include "SenderPhotoProvider.h"
#include "SettingsWindow.h"
#include "SnapshotCapture.h"
#include "SnapshotScheduler.h"
#include "SnapshotStaging.h"
#include "TestModes.h"
#include "Timestamp.h"
#include "WorkspaceMenuModel.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QScreen>
#include <QStyleHints>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <utility>

#include <cstdio>
#include <cstdlib>

namespace {

void writeErrorLine(const QByteArray &line)
{
    // Standard error is unbuffered; one write keeps the line whole beside Qt's own messages.
    const QByteArray whole = line + '\n';
    std::fwrite(whole.constData(), 1, size_t(whole.size()), stderr);
    std::fflush(stderr);
}

QByteArray qmlColor(const QColor &colour)
{
    return '"' + colour.name(QColor::HexArgb).toLatin1() + '"';
}

// The visible items under `root` that `wanted` picks, depth first. Lists' delegates are their views'
// visual children only, so the walk goes by items, not by objects.
QList<QQuickItem *> visibleItems(QQuickItem *root, const std::function<bool(const QQuickItem &)> &wanted)
{
    QList<QQuickItem *> found;
    if (!root || !root->isVisible())
        return found;
    if (wanted(*root))
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += visibleItems(child, wanted);
    return found;
}

} // namespace

SnapshotScenes::Services SnapshotScenes::forProcess(MailStore &store, WindowOpening opening)
{
    Services services;
    services.scheduler = &SnapshotScheduler::mainLoop();
    services.errorLine = writeErrorLine;
    services.exit = [](int status) { ConsoleModes::finish(status); };
    services.makeMainWindow = [&store, opening]() -> QQuickWindow * {
        auto *engine = new QQmlEngine(qApp);
        engine->addImportPath(u"qrc:/"_qs);
        SenderPhotoProvider::install(*engine);
        auto *model = new MainWindowModel(store, AppAppearance::shared(), opening, {}, qApp);
        QQmlComponent component(engine, AppDelegate::mainWindowUrl());
        QObject *made = component.createWithInitialProperties({{u"shell"_qs, QVariant::fromValue(model)}});
        auto *window = qobject_cast<QQuickWindow *>(made);
        if (!window) {
            delete made;
            return nullptr;
        }
        model->attach(window);
        window->show();
        window->requestActivate();
        return window;
    };
    services.capture = [](QQuickItem *item, QQuickWindow *window, const QString &path, std::function<void(int)> done) {
        auto *capture = new SnapshotCapture(writeErrorLine, qApp);
        if (item)
            capture->capture(item, path, std::move(done));
        else
            capture->captureWindow(window, path, std::move(done));
    };
    return services;
}

SnapshotScenes::SnapshotScenes(MailStore &store, SnapshotOptions options, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_options(std::move(options)), m_services(std::move(services))
{
    m_engine.addImportPath(u"qrc:/"_qs);
    SenderPhotoProvider::install(m_engine);
    // A blinking caret would be drawn in one picture and not the next.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

SnapshotScenes::~SnapshotScenes() = default;

QQuickWindow *SnapshotScenes::sceneWindow() const
{
    return m_settings ? m_settings->window() : m_sceneWindow.get();
}

void SnapshotScenes::run(WindowOpening &opening)
{
    const SnapshotOptions options = SnapshotOptions::read(TestModes::arguments());
    if (!options.path)
        return;
    pinTimeOfDay();
    // Decided before the main window makes its reader.
    ReaderViewCoordinator::drawsPages = options.showsMailPage();
    MailStore &store = MailStore::shared();
    SnapshotStaging staging(store, [](const AppSettings &settings) { AppAppearance::shared().apply(settings); });
    connect(&staging, &SnapshotStaging::skipped, [](const QString &line) { writeErrorLine(line.toUtf8()); });
    opening = staging.stage(options);
    auto *scenes = new SnapshotScenes(store, options, forProcess(store, opening), qApp);
    scenes->start();
}

void SnapshotScenes::pinTimeOfDay()
{
    Timestamp::setShift(0);
    const QDateTime wall = QDateTime::currentDateTime();
    Timestamp::setShift(double(wall.msecsTo(QDateTime(wall.date(), QTime(12, 30)))) / 1000);
}

QQuickWindow *SnapshotScenes::findMainWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->objectName() == u"main")
            return quick;
    }
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->title() == u"Wrenfield")
            return quick;
    }
    return nullptr;
}

void SnapshotScenes::start()
{
    // Every scene's drop-downs, the settings window's included.
    if (m_options.noCompositor)
        Dropdown::shared().translucent = [] { return false; };
    switch (m_options.scene()) {
    case SnapshotOptions::Scene::settings:
        startSettings();
        return;
    case SnapshotOptions::Scene::menuBar:
        startMenuBar();
        return;
    case SnapshotOptions::Scene::notch:
        startNotch();
        return;
    case SnapshotOptions::Scene::mainWindow:
        m_services.errorLine("snapshot: start");
        waitForWindow(extraLooks);
        return;
    }
}

void SnapshotScenes::startSettings()
{
    // The pane asked for stands in the store's request, which the window takes when it is made.
    // Nothing the panes do reaches the desktop: the login item reads as off.
    SettingsController::Services services;
    services.opensAtLogin = [] { return false; };
    services.setOpensAtLogin = [](bool) { return false; };
    m_settings = std::make_unique<SettingsWindow>(m_store, m_engine, std::move(services));
    m_settings->controller().setDark(AppAppearance::shared().dark());
    if (!m_settings->open()) {
        m_services.exit(2);
        return;
    }
    m_services.scheduler->after(settingsSettle, [this] {
        if (!m_options.aiProviderMenu) {
            QQuickWindow *window = m_settings->window();
            if (m_options.tabs == 0 || !window) {
                capture(window ? window->contentItem() : nullptr, window);
                return;
            }
            // Keys reach a window's focused item only once the window is active.
            window->requestActivate();
            m_services.scheduler->after(lookInterval, [this, target = QPointer(window)] {
                pressTabs(target);
                capture(target ? target->contentItem() : nullptr, target);
            });
            return;
        }
        // The picker opens itself once its pane is made, which on a busy machine comes after the settle.
        captureDropdown(extraLooks);
    });
}

void SnapshotScenes::startMenuBar()
{
    // Nothing is clicked in a picture: the popup's commands go nowhere.
    MenuBarModel::Services services;
    services.openMainWindow = [] {};
    services.copy = [](const QString &) {};
    services.openUrl = [](const QUrl &) {};
    services.quit = [] {};
    services.now = [] { return Timestamp::now(); };
    m_menuBarModel = std::make_unique<MenuBarModel>(m_store, std::move(services));
    QQmlComponent component(&m_engine, QUrl(u"qrc:/Wren/App/MenuBarPopup.qml"_qs));
    m_sceneWindow.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
        {{u"model"_qs, QVariant::fromValue(m_menuBarModel.get())}, {u"dark"_qs, AppAppearance::shared().dark()}})));
    if (m_sceneWindow) {
        // A plain borderless window: the popup's own kind is a tool window, which is not drawn offscreen.
        m_sceneWindow->setFlags(Qt::FramelessWindowHint);
    } else {
        m_services.errorLine("snapshot: the menu-bar content did not load: " + component.errorString().toUtf8());
    }
    showAndCapture(menuBarSettle);
}

void SnapshotScenes::startNotch()
{
    // The newest message that carries a sign-in code, opened; none leaves the notch closed.
    QList<const MessageSummary *> newestFirst;
    for (const MessageSummary &message : m_store.messages())
        newestFirst.append(&message);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    std::optional<NotchAlert> alert;
    for (const MessageSummary *message : std::as_const(newestFirst)) {
        const auto body = m_store.bodies().constFind(message->id);
        if ((alert = NotchAlert::make(*message, body == m_store.bodies().cend() ? std::nullopt : body->text)))
            break;
    }
    m_notchModel = std::make_unique<NotchModel>();
    const bool found = alert.has_value();
    m_notchModel->setAlert(std::move(alert), std::nullopt, &m_store);
    m_notchModel->setExpanded(found);
    m_notchModel->setCopied(m_options.notch == u"copied");

    const QByteArray backdrop = m_options.clear ? "\"transparent\"" : qmlColor(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport Wren.App\nWindow { id: scene; required property NotchModel notchModel\n"
                      "flags: Qt.FramelessWindowHint; color: \"transparent\"; width: "
                          + QByteArray::number(notchSize.width()) + "; height: " + QByteArray::number(notchSize.height())
                          + "\nRectangle { anchors.fill: parent; color: " + backdrop + " }\n"
                          + "NotchView { anchors.fill: parent; model: scene.notchModel; notchWidth: 200; notchHeight: 32; square: "
                          + (m_options.noCompositor ? "true" : "false") + " }\n}\n",
                      QUrl());
    m_sceneWindow.reset(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{u"notchModel"_qs, QVariant::fromValue(m_notchModel.get())}})));
    if (!m_sceneWindow)
        m_services.errorLine("snapshot: the notch did not load: " + component.errorString().toUtf8());
    showAndCapture(notchSettle);
}

void SnapshotScenes::showAndCapture(double settle)
{
    const auto later = [this, settle] {
        m_services.scheduler->after(settle, [this] {
            capture(m_sceneWindow ? m_sceneWindow->contentItem() : nullptr, m_sceneWindow.get());
        });
    };
    if (!m_sceneWindow) {
        later();
        return;
    }
    // The settling time runs from the first frame: on a busy machine the window may draw late.
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = connect(m_sceneWindow.get(), &QQuickWindow::frameSwapped, this, [first, later] {
        disconnect(*first);
        later();
    });
    m_sceneWindow->show();
}

void SnapshotScenes::waitForWindow(int tries)
{
    m_services.scheduler->after(lookInterval, [this, tries] {
        if (QQuickWindow *window = findMainWindow()) {
            withMainWindow(window);
            return;
        }
        if (tries > 0) {
            waitForWindow(tries - 1);
            return;
        }
        QQuickWindow *made = m_services.makeMainWindow();
        if (!made) {
            m_services.errorLine("snapshot: could not write " + m_options.path->toUtf8()
                                 + ": the main window did not load");
            m_services.exit(1);
            return;
        }
        withMainWindow(made);
    });
}

void SnapshotScenes::withMainWindow(QQuickWindow *window)
{
    if (m_options.window) {
        window->show();
        window->raise();
        window->requestActivate();
    }
    window->resize(m_options.size.toSize());
    // The account focus goes whenever the sidebar gives way, as it may while the window is being made and
    // sized: it is staged again once the window stands at its size.
    if (m_options.firstAccount)
        m_services.scheduler->after(sidebarDelay, [this] { SnapshotStaging::focusFirstAccount(m_store); });
    if (m_options.floatingSidebar)
        m_services.scheduler->after(sidebarDelay, [this] { m_store.windowColumns().showSidebar(); });
    if (m_options.inlineReply)
        m_services.scheduler->after(sidebarDelay, [this] { m_store.replyInline(false); });
    if (m_options.suggestions) {
        m_services.scheduler->after(sidebarDelay, [target = QPointer(window)] {
            auto *shell = target ? qobject_cast<MainWindowModel *>(target->property("shell").value<QObject *>()) : nullptr;
            if (QuickReplyAreaController *area = shell ? shell->detailCard()->replyArea() : nullptr)
                area->suggest();
        });
    }
    // Opened as a command opens it, over the shown window, the sheet holds the keyboard focus.
    if (m_options.addAccount && m_options.keyFocus)
        m_services.scheduler->after(sidebarDelay, [this] { m_store.windowState().setShowAddAccount(true); });
    if (m_options.compose)
        m_store.compose(ComposeRequest::Kind::reply, m_store.focusedID());
    if (m_options.workspaceEditor) {
        if (auto *shell = qobject_cast<MainWindowModel *>(window->property("shell").value<QObject *>())) {
            WorkspaceMenuModel *workspaces = shell->workspaces();
            if (workspaces->hasWorkspace())
                workspaces->edit();
            else
                workspaces->create();
        }
    }
    if (m_options.photoMenu)
        m_services.scheduler->after(sidebarDelay, [this, target = QPointer(window)] { openPhotoMenu(target); });
    if (m_options.rawSource)
        m_services.scheduler->after(sidebarDelay, [this] { RawSourceWindow::show(m_store); });
    if (m_options.rowMenu)
        m_services.scheduler->after(sidebarDelay, [this, target = QPointer(window)] { openRowMenu(target); });
    if (m_options.appMenu)
        m_services.scheduler->after(sidebarDelay, [this, target = QPointer(window)] { openAppMenu(target); });
    // Into the key window: the composer when one was opened; the sheet's once it shows (pictureMainWindow).
    if (m_options.tabs != 0 && !(m_options.addAccount && m_options.keyFocus)) {
        m_services.scheduler->after(sidebarDelay, [this, target = QPointer(window)] {
            pressTabs(m_options.compose ? shownWindow(u"composer") : target.data());
        });
    }
    if (m_options.translated) {
        translateThenPicture(window);
        return;
    }
    // The picture's wait starts once the steps above have run: on a busy machine both may fall due at once,
    // and the picture would come before the window had taken up what the steps asked of the store.
    m_services.scheduler->after(sidebarDelay, [this, target = QPointer(window)] {
        m_services.scheduler->after(mainWindowSettle - sidebarDelay, [this, target] { pictureOrNothing(target); });
    });
}

void SnapshotScenes::pictureOrNothing(QQuickWindow *window)
{
    if (window)
        pictureMainWindow(window);
    else
        capture(nullptr, nullptr);
}

void SnapshotScenes::translateThenPicture(QQuickWindow *window)
{
    m_services.scheduler->after(lookInterval, [this, target = QPointer(window)] {
        auto *shell = target ? qobject_cast<MainWindowModel *>(target->property("shell").value<QObject *>()) : nullptr;
        if (!shell || !m_store.focusedID()) {
            m_services.errorLine("snapshot: --translated has no page to translate");
            pictureOrNothing(target);
            return;
        }
        // The mail's text is in the page once the page says its frames are loaded: wait for that, however
        // long a busy machine takes.
        ReaderViewCoordinator *reader = shell->reader();
        if (reader->pageReady()) {
            translateShown(target, shell);
            return;
        }
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(reader, &ReaderViewCoordinator::pageReadyChanged, this, [this, once, target, shell, reader] {
            if (!reader->pageReady())
                return;
            disconnect(*once);
            translateShown(target, shell);
        });
    });
}

void SnapshotScenes::translateShown(QQuickWindow *window, MainWindowModel *shell)
{
    const std::optional<QString> focused = m_store.focusedID();
    if (!focused) {
        m_services.errorLine("snapshot: --translated has no page to translate");
        pictureOrNothing(window);
        return;
    }
    TranslationFlow &flow = shell->detailCard()->translation();
    flow.setDeviceTranslator(&SampleTranslator::translations);
    QCoro::connect(flow.start(*focused, false), this, [this, target = QPointer(window), id = *focused] {
        if (!m_store.assistantResults().translations().contains(id)) {
            // A picture of the untranslated page would pass for the translated one.
            m_services.errorLine("snapshot: --translated left the page untranslated");
            m_services.exit(2);
            return;
        }
        m_services.scheduler->after(translatedSettle, [this, target] { pictureOrNothing(target); });
    });
}

void SnapshotScenes::openPhotoMenu(QQuickWindow *window)
{
    const QList<QQuickItem *> tiles = visibleItems(window ? window->contentItem() : nullptr, [](const QQuickItem &item) {
        return item.objectName() == u"accountTile";
    });
    if (tiles.isEmpty()) {
        m_services.errorLine("snapshot: --photo-menu finds no account tile");
        return;
    }
    QMetaObject::invokeMethod(tiles.first(), "menuRequested", Q_ARG(QQuickItem *, tiles.first()));
}

void SnapshotScenes::openRowMenu(QQuickWindow *window)
{
    const QList<QQuickItem *> panes = visibleItems(window ? window->contentItem() : nullptr, [](const QQuickItem &item) {
        return item.objectName() == u"listPane";
    });
    QList<QQuickItem *> rows = visibleItems(panes.value(0), [](const QQuickItem &item) {
        return item.objectName().startsWith(u"row:");
    });
    if (rows.isEmpty()) {
        m_services.errorLine("snapshot: --row-menu finds no row");
        return;
    }
    QQuickItem *pane = panes.first();
    // The selected row, else the highest one the list shows.
    const auto shownAt = [pane](QQuickItem *row) { return row->mapToItem(pane, QPointF(0, 0)).y(); };
    std::stable_sort(rows.begin(), rows.end(), [&](QQuickItem *a, QQuickItem *b) {
        const bool aSelected = a->property("selected").toBool();
        const bool bSelected = b->property("selected").toBool();
        return aSelected != bSelected ? aSelected : shownAt(a) < shownAt(b);
    });
    QQuickItem *row = rows.first();
    // The snooze choices name days and times, and the panel is as wide as its widest page: one local
    // moment (a Wednesday, 10:00) keeps the picture the same size every day and in every zone.
    const QDateTime moment(QDate(2026, 3, 11), QTime(10, 0), QTimeZone::systemTimeZone());
    m_store.setClock(std::make_shared<FixedClock>(double(moment.toSecsSinceEpoch())));
    // Where a secondary click would land: on the sender, a little into the row.
    const QPointF at = row->mapToItem(pane, QPointF(row->width() / 3, row->height() / 3));
    QMetaObject::invokeMethod(pane, "contextMenuRequested", Q_ARG(QString, row->property("messageID").toString()),
                              Q_ARG(double, at.x()), Q_ARG(double, at.y()));
}

void SnapshotScenes::pressTabs(QQuickWindow *window)
{
    if (!window)
        return;
    // An inactive window holds no active focus, so it would draw no focus ring.
    window->requestActivate();
    const bool back = m_options.tabs < 0;
    const Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = back ? Qt::ShiftModifier : Qt::NoModifier;
    for (std::int64_t press = 0; press < std::abs(m_options.tabs); ++press) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QGuiApplication::sendEvent(window, &down);
        QGuiApplication::sendEvent(window, &up);
    }
}

void SnapshotScenes::openAppMenu(QQuickWindow *window)
{
    auto *shell = window ? qobject_cast<MainWindowModel *>(window->property("shell").value<QObject *>()) : nullptr;
    auto *button = window ? window->findChild<QQuickItem *>(u"menuButton"_qs) : nullptr;
    if (!shell || !button || !shell->openMenu(button)) {
        m_services.errorLine("snapshot: --app-menu finds no menu button");
        return;
    }
    DropModel *menu = Dropdown::shared().model();
    for (const DropItem &row : menu->currentRows()) {
        if (row.kind == DropItem::Kind::submenu && row.title == *m_options.appMenu) {
            menu->push(row);
            return;
        }
    }
}

void SnapshotScenes::captureDropdown(int looks)
{
    // The drop-down's panel never takes the focus, so the open panel stands for the key window.
    auto *panel = qobject_cast<QQuickWindow *>(Dropdown::shared().panel());
    if (!Dropdown::shared().model() || !panel || panel == m_sceneWindow.get()) {
        if (looks > 0) {
            m_services.scheduler->after(lookInterval, [this, looks] { captureDropdown(looks - 1); });
            return;
        }
        m_services.exit(2);
        return;
    }
    capture(panel->contentItem(), panel);
}

QQuickWindow *SnapshotScenes::shownWindow(QStringView name)
{
    for (QWindow *top : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(top);
        if (quick && quick->objectName() == name && quick->isVisible())
            return quick;
    }
    return nullptr;
}

void SnapshotScenes::pictureMainWindow(QQuickWindow *window)
{
    // The main window is frameless: its whole window is the rectangle its content fills.
    if (m_options.window) {
        capture(nullptr, window);
        return;
    }
    QQuickItem *chosen = window->contentItem();
    if (m_options.addAccount) {
        auto *sheet = window->findChild<QQuickItem *>(u"addAccountSheet"_qs);
        // A sheet opened after the window showed may not be there yet on a busy machine.
        if (!sheet || !sheet->isVisible()) {
            m_services.scheduler->after(lookInterval, [this, target = QPointer(window)] { pictureOrNothing(target); });
            return;
        }
        chosen = sheet;
        // The sheet takes the keys when it shows: Tab presses before that would go to the window beneath.
        if (m_options.keyFocus && m_options.tabs != 0 && !std::exchange(m_sheetTabbed, true))
            pressTabs(window);
    }
    if (m_options.photoMenu || m_options.rowMenu || m_options.appMenu) {
        captureDropdown();
        return;
    }
    if (m_options.rawSource) {
        if (QQuickWindow *source = shownWindow(u"rawSource")) {
            capture(nullptr, source);
            return;
        }
        m_services.errorLine("snapshot: --raw-source finds no source window");
        m_services.exit(2);
        return;
    }
    if (m_options.workspaceEditor) {
        if (QQuickWindow *sheet = shownWindow(u"workspaceEditor")) {
            // The whole window: its own colour is the sheet's ground.
            capture(nullptr, sheet);
            return;
        }
        m_services.errorLine("snapshot: --workspace-editor finds no editor");
    }
    if (m_options.compose) {
        if (QQuickWindow *composer = shownWindow(u"composer")) {
            capture(composer->contentItem(), composer);
            return;
        }
        m_services.errorLine("snapshot: --compose finds no composer window");
    }
    capture(chosen, window);
}

void SnapshotScenes::capture(QQuickItem *item, QQuickWindow *window)
{
    m_services.capture(item, window, *m_options.path, [exit = m_services.exit](int status) { exit(status); });
}
