#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// The unread count on the application's launcher icon: the LauncherEntry signal that freedesktop
// docks (Unity, Plank, Dash to Dock, KDE's task manager) listen for. A signal nobody listens to
// costs nothing, so a desktop without such a dock shows nothing.
class DockBadge {
public:
    static inline const QString interface = u"com.canonical.Unity.LauncherEntry"_qs;
    static inline const QString objectPath = u"/com/canonical/unity/launcherentry/wrenfield"_qs;

    // `appUri` names the .desktop file the docks match the signal to.
    explicit DockBadge(QDBusConnection bus, QString appUri = u"application://wrenfield.desktop"_qs);

    // n written in decimal when 1 or more, no badge for 0. An unchanged count sends nothing.
    void show(int count);

private:
    QDBusConnection m_bus;
    QString m_appUri;
    std::optional<int> m_shown;
};
