#include "AppDelegate.h"

#include "AppAppearance.h"
#include "AppIcon.h"
#include "ComposerRecovery.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "ComposerWindowHost.h"
#include "ConsoleModes.h"
#include "Dropdown.h"
#include "HitchMonitor.h"
#include "KitFonts.h"
#include "LoginPicture.h"
#include "MailStore.h"
#include "MainWindowLayout.h"
#include "MainWindowModel.h"
#include "NotchOverlay.h"
#include "OAuthFlow.h"
#include "Palette.h"
#include "Persistence.h"
#include "RawSourceWindow.h"
#include "ReaderProfile.h"
#include "ReaderWarmup.h"
#include "SenderPhotoProvider.h"
#include "SenderPhotos.h"
#include "SettingsOpener.h"
#include "SettingsWindow.h"
#include "SyncKeeper.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

// How long a session end waits for drafts to reach the server (seconds). Desktops kill a process a
// few seconds after asking it to end; the private copies keep what a slower upload would lose.
constexpr double sessionEndSeconds = 4;

} // namespace

AppDelegate::AppDelegate(MailStore &store, QList<ConsoleMode> harnesses, QObject *parent)
    : QObject(parent), m_store(store), m_harnesses(std::move(harnesses))
{
    // Every window's text in the interface face, with colour emoji, before any view is made.
    KitFonts::install();
    m_engine.setNetworkAccessManagerFactory(&m_network);
    m_engine.addImportPath(u"qrc:/"_qs);
    SenderPhotoProvider::install(m_engine);
    Dropdown::shared().setEngine(&m_engine);
    RawSourceWindow::setEngine(&m_engine, [&store] {
        return Palette::forSettings(store.settings(), AppAppearance::shared().systemDark());
    });
    m_composers = std::make_unique<ComposerWindowHost>(
        *ComposerRegistry::shared(), m_engine,
        [&store] { return Palette::forSettings(store.settings(), AppAppearance::shared().systemDark()); },
        [this] { return m_window.data(); });
    m_composers->setOnOpened([this](ComposerSession &session) {
        connect(&session, &ComposerSession::quitWanted, this, [this] { requestQuit(); });
        const QPointer<ComposerSession> asked(&session);
        addQuitQuestion(
            &session,
            [asked](std::function<void(bool)> go) {
                if (asked)
                    asked->askBeforeQuit(std::move(go));
                else
                    go(true);
            },
            [asked] {
                if (asked)
                    asked->bringForward();
            });
    });
    m_recovery = std::make_unique<ComposerRecovery>(*ComposerRegistry::shared(), store);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
    OAuthFlow::setBringToFront([this] { showMainWindow(); });
    SettingsOpener::setOpener([this] { showSettingsWindow(); });
    // The settings window draws light or dark as the application does, never with the accent.
    connect(&AppAppearance::shared(), &AppAppearance::darkChanged, this, [this] {
        if (m_settings)
            m_settings->controller().setDark(AppAppearance::shared().dark());
    });
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings) {
            AppAppearance::shared().apply(m_store.settings());
            KitFonts::setRounded(m_store.settings().roundedFont);
        }
        if (property == MailStore::Property::messages && m_window && m_window->isVisible())
            showBadge();
    });
    // Mailbox actions announce the count they leave behind.
    connect(&store, &MailStore::dockBadge, this, [this](int unread) { m_badge.show(unread); });
    m_alerts = std::make_shared<DesktopAlerts>(store, QDBusConnection::sessionBus());
    store.arrivals().setAlerts(m_alerts);
    // A click on a notification brings the window forward and shows its message there.
    m_alerts->notifier().setClickHandler([this](const std::optional<QString> &id) {
        if (m_window)
            showMainWindow();
        if (id)
            m_store.navigation().reveal(*id);
    });
    m_notch = std::make_unique<NotchPanels>(
        StoreClock::system(),
        NotchOverlay::forPlatform(QGuiApplication::platformName(), m_engine, [this] { return m_window.data(); }));
    // The test modes show no alert on screen; the feature checks install a windowless one of their own.
    if (!TestModes::any()) {
        store.arrivals().notch().setPresenter([this](const NotchAlert &alert, const std::optional<QString> &headline) {
            m_notch->show(alert, m_store, headline);
        });
    }
    connect(&store, &MailStore::notification, this,
            [this](const QString &title, const QString &body) { m_alerts->notifier().postText(title, body); });
    if (!TestModes::any()) {
        MenuBarModel::Services services;
        services.openMainWindow = [this] { showMainWindow(); };
        services.copy = [](const QString &text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(text);
            }
        };
        services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
        services.quit = [this] { requestQuit(); };
        services.now = [] { return Timestamp::now(); };
        m_menuBar = std::make_unique<MenuBarExtra>(store, m_engine, AppAppearance::shared(), std::move(services));
    }
}

AppDelegate::~AppDelegate()
{
    OAuthFlow::setBringToFront({});
    SettingsOpener::setOpener({});
    m_store.arrivals().setAlerts(nullptr);
    m_store.arrivals().notch().setPresenter({});
    m_notch.reset();
    m_menuBar.reset();
    // The panel was made in this delegate's engine.
    Dropdown::shared().close(false);
    Dropdown::shared().setEngine(nullptr);
    RawSourceWindow::setEngine(nullptr, {});
    m_recovery.reset();
    m_composers.reset();
    m_settings.reset();
    delete m_window;
}

QUrl AppDelegate::mainWindowUrl()
{
    return QUrl(u"qrc:/Wren/App/MainWindow.qml"_qs);
}

void AppDelegate::didFinishLaunching()
{
    HitchMonitor::shared().startIfAsked();
    AppAppearance::shared().apply(m_store.settings());
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(AppIcon::image(512))));
    if (!TestModes::any()) {
        QCoro::connect(LoginPicture::accountsServiceFile(QDBusConnection::systemBus(), qlonglong(getuid())), this,
                       [](const std::optional<QString> &file) {
                           if (file)
                               SenderPhotos::shared().setLoginPictureFile(*file);
                       });
        m_warmProfile = std::make_unique<ReaderProfile>();
        m_warmup = std::make_unique<ReaderWarmup>(m_warmProfile.get());
        m_warmup->start();
    }

    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = ConsoleModes::requested(arguments);
    if (!mode.isEmpty() && mode != u"--make-iconset" && !ConsoleModes::start(mode, m_harnesses, m_opening)) {
        std::fprintf(stderr, "wrenfield: %s is not part of this build\n", qPrintable(mode));
        ConsoleModes::finish(2);
    }
    // The icon set comes after the harnesses have been started: the deferred ones never get to run.
    const qsizetype iconset = arguments.indexOf(u"--make-iconset"_qs);
    if (iconset >= 0 && iconset + 1 < arguments.size()) {
        AppIcon::writeIconset(arguments.at(iconset + 1));
        ConsoleModes::finish(0);
    }
}

QQuickWindow *AppDelegate::showMainWindow()
{
    if (!m_window) {
        // Its text takes the face of the settings as they are now, also a change not yet announced.
        KitFonts::setRounded(m_store.settings().roundedFont);
        TourController::Hooks tour;
        tour.requestNotifications = [this] { m_alerts->notifier().requestIfNeeded(); };
        m_model = std::make_unique<MainWindowModel>(m_store, AppAppearance::shared(), m_opening, std::move(tour));
        m_model->setQuit([this] { requestQuit(); });
        // The Settings buttons of the docked and the floating sidebar, its rails and sign-in rows; a
        // password account's sign-in row opens that account's password.
        for (SidebarModel *sidebar : {m_model->sidebarModel(), m_model->floatingSidebarModel()}) {
            connect(sidebar, &SidebarModel::settingsRequested, this, [this] { showSettingsWindow(); });
            connect(sidebar, &SidebarModel::passwordRequested, this, [this](const QString &accountID) {
                showSettingsWindow();
                m_settings->controller().requestPassword(accountID);
            });
        }
        connect(m_model.get(), &MainWindowModel::wasShown, this, [this] { SyncKeeper::shared().start(m_store); });
        QQmlComponent component(&m_engine, mainWindowUrl());
        QObject *made = component.createWithInitialProperties({{u"shell"_qs, QVariant::fromValue(m_model.get())}});
        m_window = qobject_cast<QQuickWindow *>(made);
        if (!m_window) {
            std::fprintf(stderr, "wrenfield: the main window did not load: %s\n", qPrintable(component.errorString()));
            delete made;
            return nullptr;
        }
        if (const QScreen *screen = m_window->screen())
            m_window->setGeometry(MainWindowLayout::openingFrame(screen->availableGeometry()).toRect());
        m_model->attach(m_window);
        HitchMonitor::shared().reportFirstFrame(m_window);
        // The launch's upkeep waits for the first frame: shown, the window is still one pass over all mail
        // (and the wait for the lists' warm-up that the snoozes' copies and the badge's count take) short of
        // it. Queued, as the render loop may swap on its own thread: frames swapped before the first call is
        // handled find the connection gone.
        auto firstFrame = std::make_shared<QMetaObject::Connection>();
        *firstFrame = connect(m_window, &QQuickWindow::frameSwapped, this, [this, firstFrame] {
            if (!*firstFrame)
                return;
            disconnect(std::exchange(*firstFrame, {}));
            m_store.wakeSchedule().wakeSnoozedOnLaunch();
            m_store.upkeep().pruneOldDownloads();
            showBadge();
        }, Qt::QueuedConnection);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    return m_window;
}

QQuickWindow *AppDelegate::showSettingsWindow()
{
    if (!m_settings) {
        SettingsController::Services services = SettingsController::desktopServices();
        services.showMainWindow = [this] { showMainWindow(); };
        m_settings = std::make_unique<SettingsWindow>(m_store, m_engine, std::move(services));
        m_settings->controller().setDark(AppAppearance::shared().dark());
    }
    return m_settings->open();
}

void AppDelegate::showBadge()
{
    m_badge.show(m_store.unreadCount(MailboxSelection::allInboxes()));
}

void AppDelegate::addQuitQuestion(QObject *owner, QuitQuestion question, std::function<void()> remind)
{
    m_questions.append({owner, std::move(question), std::move(remind)});
}

void AppDelegate::requestQuit(std::function<void(bool)> settled)
{
    if (m_quitAsking) {
        if (m_asking.owner && m_asking.remind)
            m_asking.remind();
        return;
    }
    m_quitAsking = true;
    m_questions.removeIf([](const Question &question) { return question.owner.isNull(); });
    askQuitQuestion(m_questions, std::move(settled));
}

void AppDelegate::askQuitQuestion(QList<Question> left, std::function<void(bool)> settled)
{
    // An owner gone while an earlier question waited has nothing to ask.
    while (!left.isEmpty() && left.front().owner.isNull())
        left.removeFirst();
    if (left.isEmpty()) {
        m_quitAsking = false;
        QCoreApplication::quit();
        if (settled)
            settled(true);
        return;
    }
    const Question question = left.takeFirst();
    m_asking = question;
    question.ask([self = QPointer<AppDelegate>(this), left, settled](bool go) {
        if (!self)
            return;
        if (go) {
            self->askQuitQuestion(left, settled);
            return;
        }
        self->m_quitAsking = false;
        if (settled)
            settled(false);
    });
}

void AppDelegate::saveOpenComposers(std::function<void()> done)
{
    m_recovery->writeAll();
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [once] {
        if (*once)
            std::exchange(*once, {})();
    };
    QTimer::singleShot(std::chrono::milliseconds(qint64(sessionEndSeconds * 1000)), this, finish);
    ComposerRegistry::shared()->saveAllDrafts(finish);
}

void AppDelegate::endSession()
{
    saveOpenComposers([] { QCoreApplication::quit(); });
}

void AppDelegate::reopenUnsentMessages() { m_recovery->reopenLeftovers(); }

void AppDelegate::willTerminate()
{
    m_store.saveNow();
    m_store.persistence().flush();
}
