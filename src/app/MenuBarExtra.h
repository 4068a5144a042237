#pragma once

#include "MenuBarModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class AppAppearance;
class MailStore;
class QMenu;
class QQmlEngine;
class QSystemTrayIcon;

// The menu-bar extra: a tray icon showing the unread count of All Inboxes, whose click opens the
// menu-bar popup beside it and whose secondary click opens a menu of the popup's commands. It exists while the settings' `menuBarExtra` is on. Where the desktop has
// no system tray it says so once on the log and does nothing else.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    MenuBarExtra(MailStore &store, QQmlEngine &engine, AppAppearance &appearance, MenuBarModel::Services services,
                 QObject *parent = nullptr);
    ~MenuBarExtra() override;

    MenuBarModel &model() { return m_model; }
    // The popup once it was opened; null before.
    QQuickWindow *popup() const { return m_popup; }

    // Shows the popup next to the icon, or hides it when it is showing.
    void togglePopup();

    // Where a popup of `size` goes for an icon at `icon` (empty when the tray does not tell) on a screen
    // whose free area is `available`: below an icon in the upper half, above one in the lower half,
    // right edges aligned, kept on the screen. Without an icon, at `pointer`.
    static QRect placement(const QRect &icon, QSize size, const QRect &available, QPoint pointer);

private:
    void follow();
    void updateLabel();
    bool makePopup();

    MailStore &m_store;
    QQmlEngine &m_engine;
    AppAppearance &m_appearance;
    MenuBarModel m_model;
    // Outlives the icon that shows it.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QPointer<QQuickWindow> m_popup;
    bool m_saidNoTray = false;
};
