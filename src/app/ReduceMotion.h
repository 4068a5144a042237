#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

// Whether the desktop asks for reduced motion: the appearance portal's "reduced-motion", or where an
// older portal lacks it GNOME's "enable-animations" read through the same Settings interface, both
// followed as they change; otherwise no preference. WRENFIELD_REDUCE_MOTION=1 or 0 overrides them
// (tests, snapshot rows).
class ReduceMotion : public QObject {
    Q_OBJECT

public:
    enum class Source { desktop, none };
    // `none` asks no bus; tests feed values through setPortalValue() and setAnimations().
    explicit ReduceMotion(Source source = Source::desktop, QObject *parent = nullptr);
    static ReduceMotion &shared();

    // The override when set, else the portal's value (1 reduce, 0 no preference), else GNOME's
    // animations switch turned off.
    static bool decide(const QByteArray &override, std::optional<uint> portal, std::optional<bool> animations);

    bool reduce() const { return m_reduce; }
    void setPortalValue(std::optional<uint> value);
    void setAnimations(std::optional<bool> enabled);

signals:
    void reduceChanged(bool reduce);

private:
    void read(const QString &group, const QString &key);
    void update();

    std::optional<uint> m_portal;
    std::optional<bool> m_animations;
    bool m_reduce = false;

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};
