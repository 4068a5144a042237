#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

// Whether the desktop prefers a dark look. Qt 6.4 has no colour-scheme API, so this reads the
// freedesktop appearance portal's "color-scheme" over D-Bus (GNOME and KDE answer it, from their
// gsettings or config) and follows its changes; without a portal, or while it states no preference,
// the application palette's window lightness decides.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    enum class Source { portal, none };
    // `none` asks no bus; tests feed the portal's values through setPortalValue().
    explicit SystemColorScheme(Source source = Source::portal, QObject *parent = nullptr);

    bool dark() const { return m_dark; }

    // The portal's value: 0 no preference, 1 prefer dark, 2 prefer light; nothing when no portal.
    void setPortalValue(std::optional<uint> value);
    // Re-reads the palette fallback (the platform theme changed).
    void refresh();

signals:
    void darkChanged(bool dark);

private:
    void watchPortal();

    std::optional<uint> m_portal;
    bool m_dark = false;

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};
