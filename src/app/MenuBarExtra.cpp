#include "MenuBarExtra.h"

#include "AppAppearance.h"
#include "MailStore.h"
#include "MenuBarLabel.h"
#include "StoreLog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQmlComponent>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// Between the icon and the popup.
constexpr int gap = 4;

} // namespace

MenuBarExtra::MenuBarExtra(MailStore &store, QQmlEngine &engine, AppAppearance &appearance,
                           MenuBarModel::Services services, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine), m_appearance(appearance), m_model(store, std::move(services))
{
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings)
            follow();
    });
    connect(&m_model, &MenuBarModel::changed, this, &MenuBarExtra::updateLabel);
    connect(&appearance, &AppAppearance::darkChanged, this, [this] {
        updateLabel();
        if (m_popup)
            m_popup->setProperty("dark", m_appearance.dark());
    });
    follow();
}

MenuBarExtra::~MenuBarExtra()
{
    delete m_popup.data();
}

void MenuBarExtra::follow()
{
    const bool wanted = m_store.settings().menuBarExtra;
    if (!wanted) {
        if (m_popup)
            m_popup->hide();
        m_tray.reset();
        return;
    }
    if (m_tray)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_saidNoTray)
            qCWarning(lcStore, "menu bar: this desktop has no system tray; the menu-bar extra is not shown");
        m_saidNoTray = true;
        return;
    }
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->addAction(u"Open Wrenfield"_qs, &m_model, &MenuBarModel::openMainWindow);
        m_menu->addAction(u"Check for Mail"_qs, &m_model, &MenuBarModel::checkMail);
        m_menu->addSeparator();
        m_menu->addAction(u"Quit"_qs, &m_model, &MenuBarModel::quit);
    }
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePopup();
    });
    updateLabel();
    m_tray->show();
}

void MenuBarExtra::updateLabel()
{
    if (!m_tray)
        return;
    const int unread = m_model.unreadCount();
    // The tray sits on the desktop's own panel, which follows the desktop's scheme, not the app's.
    const QColor ink = m_appearance.systemDark() ? QColor(Qt::white) : QColor(Qt::black);
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(MenuBarLabel::image(unread, ink, side)));
    m_tray->setIcon(icon);
    m_tray->setToolTip(MenuBarLabel::toolTip(unread));
}

bool MenuBarExtra::makePopup()
{
    if (m_popup)
        return true;
    QQmlComponent component(&m_engine, QUrl(u"qrc:/Wren/App/MenuBarPopup.qml"_qs));
    QObject *made = component.createWithInitialProperties(
        {{u"model"_qs, QVariant::fromValue(&m_model)}, {u"dark"_qs, m_appearance.dark()}});
    m_popup = qobject_cast<QQuickWindow *>(made);
    if (!m_popup) {
        qCWarning(lcStore, "menu bar: the popup did not load: %s", qPrintable(component.errorString()));
        delete made;
        return false;
    }
    // It goes away when it loses the focus, as menu-bar windows do.
    connect(m_popup, &QWindow::activeChanged, this, [this] {
        if (m_popup && !m_popup->isActive())
            m_popup->hide();
    });
    return true;
}

void MenuBarExtra::togglePopup()
{
    if (m_popup && m_popup->isVisible()) {
        m_popup->hide();
        return;
    }
    if (!makePopup())
        return;
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? pointer : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_popup->size());
    m_popup->setGeometry(placement(icon, m_popup->size(), available, pointer));
    m_popup->show();
    m_popup->raise();
    m_popup->requestActivate();
}

QRect MenuBarExtra::placement(const QRect &icon, QSize size, const QRect &available, QPoint pointer)
{
    const QRect anchor = icon.isEmpty() ? QRect(pointer, QSize(1, 1)) : icon;
    const bool below = anchor.center().y() < available.center().y();
    QPoint origin(anchor.right() + 1 - size.width(),
                  below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height());
    origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    origin.setY(std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    return QRect(origin, size);
}
