/*
 * Resolves the chosen mode and the desktop's scheme into one dark flag, cached so darkChanged
 * fires only when the resolved value flips.
 */
#include "AppAppearance.h"

#include "AppSettings.h"

AppAppearance &AppAppearance::shared()
{
    // Declared first so it is built before, and destroyed after, the instance that holds a
    // reference to it.
    static SystemColorScheme system;
    static AppAppearance appearance(system);
    return appearance;
}

AppAppearance::AppAppearance(SystemColorScheme &system, QObject *parent) : QObject(parent), m_system(system)
{
    m_dark = dark();
    connect(&m_system, &SystemColorScheme::darkChanged, this, &AppAppearance::update);
}

void AppAppearance::apply(const AppSettings &settings)
{
    m_mode = settings.appearance;
    update();
}

bool AppAppearance::dark() const
{
    switch (m_mode) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::system:
        break;
    }
    return m_system.dark();
}

void AppAppearance::update()
{
    if (dark() == m_dark)
        return;
    m_dark = dark();
    emit darkChanged();
}
