/*
 * Decides whether to reduce motion from an environment override, the portal's reduced-motion value
 * and GNOME's enable-animations switch, and emits reduceChanged only when the decision flips. In
 * desktop mode it subscribes to portal changes first and then asks once for both keys. Both the
 * first answers and later changes pass through settingChanged, which stores the value and
 * recomputes through update.
 */
#include "ReduceMotion.h"

#include "SettingsPortal.h"

namespace {

const QString reducedKey = u"reduced-motion"_qs;
const QString gnomeGroup = u"org.gnome.desktop.interface"_qs;
const QString animationsKey = u"enable-animations"_qs;

} // namespace

ReduceMotion::ReduceMotion(Source source, QObject *parent) : QObject(parent)
{
    // Decides from the override alone, before any portal value has arrived.
    update();
    if (source != Source::desktop)
        return;
    if (!SettingsPortal::watchChanges(this, SLOT(settingChanged(QString, QString, QDBusVariant))))
        return;
    read(SettingsPortal::appearanceGroup, reducedKey);
    read(gnomeGroup, animationsKey);
}

ReduceMotion &ReduceMotion::shared()
{
    static ReduceMotion motion;
    return motion;
}

bool ReduceMotion::decide(const QByteArray &override, std::optional<uint> portal, std::optional<bool> animations)
{
    if (override == "1")
        return true;
    if (override == "0")
        return false;
    if (portal)
        return *portal == 1;
    // An unset switch compares unequal to false, so when GNOME gives no answer, motion is not
    // reduced.
    return animations == false;
}

void ReduceMotion::read(const QString &group, const QString &key)
{
    SettingsPortal::read(group, key, this,
                         [this, group, key](const QVariant &value) { settingChanged(group, key, QDBusVariant(value)); });
}

void ReduceMotion::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    const QVariant read = SettingsPortal::unwrapped(value.variant());
    if (group == SettingsPortal::appearanceGroup && key == reducedKey) {
        bool ok = false;
        const uint number = read.toUInt(&ok);
        // A value that is not a number clears the portal value, so the GNOME switch decides again.
        setPortalValue(ok ? std::optional<uint>(number) : std::nullopt);
    } else if (group == gnomeGroup && key == animationsKey && read.userType() == QMetaType::Bool) {
        setAnimations(read.toBool());
    }
}

void ReduceMotion::setPortalValue(std::optional<uint> value)
{
    m_portal = value;
    update();
}

void ReduceMotion::setAnimations(std::optional<bool> enabled)
{
    m_animations = enabled;
    update();
}

void ReduceMotion::update()
{
    const bool reduce = decide(qgetenv("WRENFIELD_REDUCE_MOTION"), m_portal, m_animations);
    if (reduce == m_reduce)
        return;
    m_reduce = reduce;
    emit reduceChanged(reduce);
}
