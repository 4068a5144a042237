#include "MainWindowModel.h"

#include "AppAppearance.h"
#include "Dropdown.h"
#include "AppMenus.h"
#include "BodyImporter.h"
#include "LocaleCalendar.h"
#include "DropMenu.h"
#include "MailStore.h"
#include "ReduceMotion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

namespace {

// The menus' least width; a page with longer rows widens to fit them.
constexpr double menuWidth = 240;

} // namespace

// The window's QML imports the reader, the list and the assistant; every program that shows the window makes this model, so the
// static module is pulled in here rather than in each program's main().
Q_IMPORT_QML_PLUGIN(Wren_ReaderPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ListPlugin)
Q_IMPORT_QML_PLUGIN(Wren_PanelsPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AssistantPlugin)

MainWindowModel::MainWindowModel(MailStore &store, AppAppearance &appearance, WindowOpening opening,
                                 TourController::Hooks tourHooks, QObject *parent)
    : QObject(parent), m_store(store), m_appearance(appearance), m_sidebarResizer(store, PaneResizer::Panel::sidebar),
      m_listResizer(store, PaneResizer::Panel::list), m_size(store.windowColumns().windowWidth(), 800),
      m_sidebar(store, store.settings().showRail), m_floatingSidebar(store, false), m_accountRail(store), m_workspaces(store), m_labelPrompt(store), m_export(store), m_rowMenu(store), m_commandPalette(store, m_labelPrompt, m_export), m_railPanels(store),
      m_activity(store, m_labelPrompt, m_export, LocaleCalendar::currentLocaleID()),
      m_commands(store, m_labelPrompt, m_export), m_listCard(store), m_smartTabs(store), m_vipStrip(store), m_scheduledList(store), m_detailCard(store),
      m_reader(store, m_detailCard.reader()), m_lastMode(store.sidebarMode()),
      m_lastShowRail(store.settings().showRail), m_addAccountOn(opening.addAccountOn), m_tourHooks(std::move(tourHooks))
{
    m_tourHooks.startPage = opening.tourPage;
    m_layout = MainWindowLayout::compute(store, m_size);
    if (store.showAssistant())
        m_assistant = std::make_unique<AssistantPanelModel>(store);
    m_palette = Palette::forSettings(store.settings(), appearance.systemDark());
    m_reader.setPalette(m_palette);
    connect(&store, &MailStore::changed, this, &MainWindowModel::storeChanged);
    for (const auto signal : {&MainWindowModel::overlaysChanged, &MainWindowModel::layoutChanged,
                              &MainWindowModel::addAccountChanged})
        connect(this, signal, this, &MainWindowModel::escapeTargetChanged);
    connect(&appearance, &AppAppearance::darkChanged, this, &MainWindowModel::repaint);
    // A drop-down is a window of its own and inherits no look from this one: it asks for the
    // appearance this window draws in, and once the window's model is gone, whoever answered before.
    Dropdown::shared().dark = [model = QPointer(this), before = Dropdown::shared().dark] {
        return model ? model->dark() : before();
    };
    connect(&ReduceMotion::shared(), &ReduceMotion::reduceChanged, this, &MainWindowModel::reduceMotionChanged);
    m_commands.setTourOpener([this] { reopenTour(); });
    for (SidebarModel *sidebar : {&m_sidebar, &m_floatingSidebar})
        connect(sidebar, &SidebarModel::listWanted, this, [this] { m_listCard.setListFocused(true); });
    followAddAccount();
    followTour();
}

namespace {

qsizetype realAccounts(const MailStore &store)
{
    const QList<Account> &accounts = store.accounts();
    return std::count_if(accounts.begin(), accounts.end(), [](const Account &a) { return !a.isDemo; });
}

} // namespace

void MainWindowModel::reopenTour()
{
    if (!m_store.settings().finishedOnboarding || m_tourReopened)
        return;
    m_tourHooks.startPage = 0;
    m_tourReopened = true;
    m_realAccountsAtReopen = realAccounts(m_store);
    followTour();
    emit overlaysChanged();
}

void MainWindowModel::leaveTour()
{
    if (!m_tourReopened)
        return;
    m_tourReopened = false;
    followTour();
    emit overlaysChanged();
}

bool MainWindowModel::reduceMotion() const
{
    return ReduceMotion::shared().reduce();
}

void MainWindowModel::followTour()
{
    if (tourOpen() == m_tourShown)
        return;
    m_tourShown = tourOpen();
    if (!m_tourShown) {
        // The keyboard goes back to the mail.
        m_listCard.setListFocused(true);
        return;
    }
    if (TourController *before = m_tour)
        before->deleteLater();
    TourController::Hooks hooks = m_tourHooks;
    hooks.addAccount = [self = QPointer(this)](std::optional<ProviderKind> provider) {
        if (self)
            self->openAddAccount(provider);
    };
    if (m_tourReopened)
        hooks.leave = [self = QPointer(this)] {
            if (self)
                self->leaveTour();
        };
    m_tour = new TourController(m_store, std::move(hooks), this);
    emit tourChanged();
}

void MainWindowModel::followAddAccount()
{
    if (m_store.windowState().showAddAccount() == m_addAccountOpen)
        return;
    m_addAccountOpen = m_store.windowState().showAddAccount();
    if (!m_addAccountOpen) {
        emit addAccountChanged();
        // Its sign-in stops at once; the object goes once the view has let go of it.
        if (AddAccountController *closing = m_addAccount) {
            closing->cancelSignIn();
            closing->deleteLater();
        }
        return;
    }
    m_addAccount = new AddAccountController(AddAccountServices::standard(m_store),
                                            std::exchange(m_addAccountOn, std::nullopt), this);
    connect(m_addAccount, &AddAccountController::dismissRequested, this,
            [this] { m_store.windowState().setShowAddAccount(false); });
    emit addAccountChanged();
}

void MainWindowModel::openAddAccount(std::optional<ProviderKind> provider)
{
    m_addAccountOn = provider;
    m_store.windowState().setShowAddAccount(true);
}

void MainWindowModel::storeChanged(MailStore::Property property)
{
    using P = MailStore::Property;
    switch (property) {
    case P::selection:
    case P::rail:
        m_store.windowColumns().setSidebarFloating(false);
        break;
    case P::toast:
        emit toastChanged();
        return;
    case P::showAddAccount:
        followAddAccount();
        return;
    case P::showPalette:
    case P::showAssistant:
    case P::showActivity:
        if (m_store.showAssistant() != bool(m_assistant)) {
            // The view lets go of the closed panel first; requests still running hold it weakly.
            QObject *closed = m_assistant.release();
            if (m_store.showAssistant())
                m_assistant = std::make_unique<AssistantPanelModel>(m_store);
            emit overlaysChanged();
            if (closed)
                closed->deleteLater();
            return;
        }
        emit overlaysChanged();
        return;
    case P::accounts:
        // A new account ends the tour shown again, as it ends the first run's.
        if (m_tourReopened && realAccounts(m_store) > m_realAccountsAtReopen)
            leaveTour();
        break;
    case P::settings:
        // Whether the tour is finished is a setting.
        followTour();
        emit overlaysChanged();
        repaint();
        // The account focus goes when the rail leaves the window.
        if (m_lastShowRail && !m_store.settings().showRail)
            dropAccountFocus();
        m_lastShowRail = m_store.settings().showRail;
        m_sidebar.setWithRail(m_lastShowRail);
        break;
    default:
        break;
    }
    const MailStore::SidebarMode mode = m_store.sidebarMode();
    if (mode != m_lastMode) {
        m_lastMode = mode;
        if (mode == MailStore::SidebarMode::full)
            m_store.windowColumns().setSidebarFloating(false);
        else
            dropAccountFocus();
    }
    relayout();
}

void MainWindowModel::dropAccountFocus()
{
    // Any assignment voids every list and count the store holds: with no account in focus, one at start would
    // rebuild the whole list on this thread before the first frame.
    if (m_store.listScope().focusedAccountID())
        m_store.listScope().setFocusedAccountID(std::nullopt);
}

void MainWindowModel::closeFloatingSidebar()
{
    m_store.windowColumns().setSidebarFloating(false);
}

bool MainWindowModel::paletteOpen() const
{
    return m_store.showPalette();
}

bool MainWindowModel::assistantOpen() const
{
    return m_store.showAssistant();
}

bool MainWindowModel::activityOpen() const
{
    return m_store.windowState().showActivity();
}

bool MainWindowModel::tourOpen() const
{
    return !m_store.settings().finishedOnboarding || m_tourReopened;
}

void MainWindowModel::closeOverlay(Overlay overlay)
{
    switch (overlay) {
    case PaletteOverlay:
        m_store.windowState().setShowPalette(false);
        break;
    case AssistantOverlay:
        m_store.windowState().setShowAssistant(false);
        break;
    case ActivityOverlay:
        m_store.windowState().setShowActivity(false);
        break;
    }
}

void MainWindowModel::relayout()
{
    const MainWindowLayout next = MainWindowLayout::compute(m_store, m_size);
    if (next == m_layout)
        return;
    m_layout = next;
    emit layoutChanged();
}

void MainWindowModel::repaint()
{
    const Palette next = Palette::forSettings(m_store.settings(), m_appearance.systemDark());
    if (next == m_palette)
        return;
    m_palette = next;
    m_reader.setPalette(m_palette);
    emit paletteChanged();
}

void MainWindowModel::attach(QWindow *window)
{
    m_window = window;
    const auto follow = [this, window] { setWindowSize(window->width(), window->height()); };
    connect(window, &QWindow::widthChanged, this, follow);
    connect(window, &QWindow::heightChanged, this, follow);
    follow();
}

QQuickItem *MainWindowModel::focusedText(bool readOnlyToo) const
{
    const auto *quick = qobject_cast<const QQuickWindow *>(m_window.data());
    QQuickItem *focus = quick ? quick->activeFocusItem() : nullptr;
    // A field of any kind, but a text area only when the user can edit it, unless only read.
    if (focus && (focus->inherits("QQuickTextInput")
                  || (focus->inherits("QQuickTextEdit") && (readOnlyToo || !focus->property("readOnly").toBool()))))
        return focus;
    return nullptr;
}

bool MainWindowModel::runCommand(const QString &id)
{
    // No shortcut reaches the window beneath the tour.
    if (tourOpen() && !m_addAccountOpen)
        return false;
    if (m_commands.trigger(id, focusedText() != nullptr))
        return true;
    // A text command whose key the text did not claim itself (Paste and Match Style) is handed on.
    return AppCommands::textOnly(id) && runTextCommand(id);
}

void MainWindowModel::runMenuCommand(const QString &id)
{
    // The menus stay open to the user while the tour shows: they hold Quit and the tour itself.
    if (m_commands.trigger(id, focusedText() != nullptr))
        return;
    // A key the text claims reaches it by itself; a menu row has to be handed on.
    runTextCommand(id);
}

bool MainWindowModel::runTextCommand(const QString &id)
{
    QQuickItem *text = focusedText(id == u"copy" || id == u"selectAll");
    if (!text)
        return false;
    // A composer body takes outside content through its importer only: Qt's own paste would load the
    // pictures pasted HTML names and keep its javascript: links.
    if (BodyImporter *importer = BodyImporter::serving(text); importer && id == u"paste") {
        importer->pasteClipboard();
    } else if (importer && id == u"pasteAndMatchStyle") {
        importer->pastePlain();
    } else if (id == u"undo" || id == u"redo" || id == u"cut" || id == u"copy" || id == u"paste" || id == u"selectAll") {
        QMetaObject::invokeMethod(text, id.toLatin1().constData());
    } else if (id == u"delete") {
        // To the start of the line the cursor is on.
        const int cursor = text->property("cursorPosition").toInt();
        QString before;
        QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, before), Q_ARG(int, 0), Q_ARG(int, cursor));
        QMetaObject::invokeMethod(text, "remove", Q_ARG(int, int(before.lastIndexOf(u'\n') + 1)), Q_ARG(int, cursor));
    } else if (id == u"pasteAndMatchStyle") {
        const QClipboard *board = QGuiApplication::clipboard();
        const QString plain = board ? board->text() : QString();
        const int start = text->property("selectionStart").toInt();
        const int end = text->property("selectionEnd").toInt();
        if (end > start)
            QMetaObject::invokeMethod(text, "remove", Q_ARG(int, start), Q_ARG(int, end));
        QMetaObject::invokeMethod(text, "insert", Q_ARG(int, text->property("cursorPosition").toInt()), Q_ARG(QString, plain));
    }
    return true;
}

bool MainWindowModel::openMenu(QQuickItem *anchor)
{
    // A chosen command runs once the menu has faded out; the window may be gone by then.
    const AppMenus menus(m_commands, [self = QPointer<MainWindowModel>(this)](const QString &id) {
        if (self)
            self->runMenuCommand(id);
    });
    return DropMenu::open(anchor, [&menus] { return menus.tree(); }, menuWidth, false, DropPlacement::Alignment::leading);
}

void MainWindowModel::setWindowSize(double width, double height)
{
    m_size = QSizeF(width, height);
    if (std::abs(width - m_store.windowColumns().windowWidth()) > 0.5)
        m_store.windowColumns().setWindowWidth(width);
    relayout();
}

void MainWindowModel::dragHandle(Handle handle, double translation)
{
    resizer(handle).dragChanged(translation);
    relayout();
}

void MainWindowModel::endHandleDrag(Handle handle)
{
    resizer(handle).dragEnded();
    relayout();
}

void MainWindowModel::resetHandle(Handle handle)
{
    resizer(handle).doubleClicked();
    relayout();
}

bool MainWindowModel::hasEscapeTarget() const
{
    if (m_addAccountOpen)
        return false;
    if (tourOpen())
        return m_store.settings().finishedOnboarding;
    return (m_store.windowState().showActivity() || m_store.showAssistant() || m_store.showPalette()
            || m_layout.floatingSidebar.width() > 0);
}

bool MainWindowModel::closeTopmost()
{
    if (!hasEscapeTarget())
        return false;
    if (tourOpen())
        leaveTour();
    else if (m_store.windowState().showActivity())
        closeOverlay(ActivityOverlay);
    else if (m_store.showAssistant())
        closeOverlay(AssistantOverlay);
    else if (m_store.showPalette())
        closeOverlay(PaletteOverlay);
    else
        closeFloatingSidebar();
    return true;
}

void MainWindowModel::shown()
{
    // On a first start the tour holds the keyboard, and a panel open over the window holds it; the
    // list gets it when they have gone.
    if (!tourOpen() && !paletteOpen() && !assistantOpen() && !activityOpen())
        m_listCard.setListFocused(true);
    m_store.startEngines();
    emit wasShown();
}

QString MainWindowModel::toastID() const
{
    return m_store.toast() ? m_store.toast()->id : QString();
}

QString MainWindowModel::toastMessage() const
{
    return m_store.toast() ? m_store.toast()->message : QString();
}

QString MainWindowModel::toastIcon() const
{
    return m_store.toast() ? m_store.toast()->icon.value_or(QString()) : QString();
}

QString MainWindowModel::toastActionTitle() const
{
    return m_store.toast() ? m_store.toast()->actionTitle.value_or(QString()) : QString();
}

void MainWindowModel::runToastAction(const QString &toastID)
{
    m_store.toastSlot().runAction(toastID);
}

void MainWindowModel::dismissToast(const QString &toastID)
{
    m_store.toastSlot().dismiss(toastID);
}
