#pragma once

#include <QString>

// Opening at login on a freedesktop desktop: an autostart entry that starts the program. On means the
// file exists and does not hide itself (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false).
class AutostartEntry {
public:
    AutostartEntry(QString path, QString executable);
    // $XDG_CONFIG_HOME/autostart/<desktop file name>.desktop, starting the running executable.
    static AutostartEntry forApplication();

    bool enabled() const;
    // Writes or deletes the entry; false when that failed, with the entry left as it was.
    bool setEnabled(bool on) const;

    // The executable as one argument of an Exec line, quoted by the Desktop Entry rules.
    static QString execArgument(const QString &executable);

    const QString &path() const { return m_path; }

private:
    QString m_path;
    QString m_executable;
};
