#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The freedesktop Settings portal, which desktops use to publish their appearance choices.
namespace SettingsPortal {

inline const QString service = u"org.freedesktop.portal.Desktop"_qs;
inline const QString path = u"/org/freedesktop/portal/desktop"_qs;
inline const QString interface = u"org.freedesktop.portal.Settings"_qs;
inline const QString appearanceGroup = u"org.freedesktop.appearance"_qs;

// Read() wraps the value in one more variant than SettingChanged does.
QVariant unwrapped(QVariant value);

// Connects `slot` of `receiver` (QString group, QString key, QDBusVariant value) to every change the
// portal announces; false without a session bus, when no read can be answered either.
bool watchChanges(QObject *receiver, const char *slot);

// Asks for one setting; `take` gets its value, unwrapped, if the portal answers while `context` lives.
void read(const QString &group, const QString &key, QObject *context, std::function<void(const QVariant &)> take);

} // namespace SettingsPortal
