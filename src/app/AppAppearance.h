#pragma once

#include "AppearanceMode.h"
#include "SystemColorScheme.h"

#include <QObject>

struct AppSettings;

// The application's appearance: fixed light, fixed dark, or following the desktop's colour scheme.
// The window paints with the light or dark palette that dark() names.
class AppAppearance : public QObject {
    Q_OBJECT

public:
    static AppAppearance &shared();
    explicit AppAppearance(SystemColorScheme &system, QObject *parent = nullptr);

    // Takes the appearance of the settings; nothing else of them is read.
    void apply(const AppSettings &settings);

    AppearanceMode mode() const { return m_mode; }
    bool systemDark() const { return m_system.dark(); }
    bool dark() const;

signals:
    void darkChanged();

private:
    SystemColorScheme &m_system;
    AppearanceMode m_mode = AppearanceMode::system;
    bool m_dark = false;

    void update();
};
