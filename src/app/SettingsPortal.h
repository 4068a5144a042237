#pragma once

#include <QDBusVariant>
#include <QString>
#include <QVariant>

// The freedesktop Settings portal, which desktops use to publish their appearance choices.
namespace SettingsPortal {

inline const QString service = u"org.freedesktop.portal.Desktop"_qs;
inline const QString path = u"/org/freedesktop/portal/desktop"_qs;
inline const QString interface = u"org.freedesktop.portal.Settings"_qs;
inline const QString appearanceGroup = u"org.freedesktop.appearance"_qs;

// Read() wraps the value in one more variant than SettingChanged does.
inline QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace SettingsPortal
