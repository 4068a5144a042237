/*
 * Tracks whether the desktop prefers a dark look. The portal's color-scheme value, whether first
 * read or later changed, is stored, and refresh recomputes from it. When the portal gives 0, a
 * non-number or nothing, refresh falls back to the application palette. darkChanged fires only
 * when the answer flips.
 */
#include "SystemColorScheme.h"

#include "SettingsPortal.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString schemeKey = u"color-scheme"_qs;

std::optional<uint> schemeValue(const QVariant &read)
{
    bool ok = false;
    const uint scheme = SettingsPortal::unwrapped(read).toUInt(&ok);
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

} // namespace

SystemColorScheme::SystemColorScheme(Source source, QObject *parent) : QObject(parent)
{
    // Decides from the palette before any portal answer arrives.
    refresh();
    if (source == Source::portal)
        watchPortal();
}

void SystemColorScheme::watchPortal()
{
    if (!SettingsPortal::watchChanges(this, SLOT(portalSettingChanged(QString, QString, QDBusVariant))))
        return;
    SettingsPortal::read(SettingsPortal::appearanceGroup, schemeKey, this,
                         [this](const QVariant &value) { setPortalValue(schemeValue(value)); });
}

void SystemColorScheme::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == SettingsPortal::appearanceGroup && key == schemeKey)
        setPortalValue(schemeValue(value.variant()));
}

void SystemColorScheme::setPortalValue(std::optional<uint> value)
{
    m_portal = value;
    refresh();
}

void SystemColorScheme::refresh()
{
    bool dark = false;
    // An empty optional never equals a value, so with no portal value, control reaches the palette
    // branch.
    if (m_portal == 1u)
        dark = true;
    else if (m_portal == 2u)
        dark = false;
    else
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged(dark);
}
