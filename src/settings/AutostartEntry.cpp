/*
 * Manages a single freedesktop autostart file. forApplication picks a path under the user's config
 * folder and records the running executable. enabled() scans the file's main group for the hiding
 * keys, and setEnabled either writes a fresh entry or deletes the file. Writing goes through
 * QSaveFile, so a failed write leaves any earlier entry untouched.
 */
#include "AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

AutostartEntry::AutostartEntry(QString path, QString executable)
    : m_path(std::move(path)), m_executable(std::move(executable))
{
}

AutostartEntry AutostartEntry::forApplication()
{
    QString name = QGuiApplication::desktopFileName();
    // A program without a desktop file name falls back to a fixed name, so the entry's file name
    // is never empty.
    if (name.isEmpty())
        name = u"wrenfield"_qs;
    return AutostartEntry(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/"_qs
                              + name + u".desktop"_qs,
                          QCoreApplication::applicationFilePath());
}

bool AutostartEntry::enabled() const
{
    QFile file(m_path);
    // A missing or unreadable file counts as off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Keys of the main group only; another group may carry its own Hidden key.
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Each group header decides whether the keys after it are read; any other group stops
            // reading until [Desktop Entry] appears again.
            inMain = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Only these exact values hide the entry; Hidden=false, or a missing key, leaves it on.
        if ((key == u"Hidden" && value == u"true") || (key == u"X-GNOME-Autostart-enabled" && value == u"false"))
            return false;
    }
    return true;
}

QString AutostartEntry::execArgument(const QString &executable)
{
    // Inside double quotes `"`, backquote, `$` and backslash take a backslash; the string escape
    // rule then doubles every backslash, and a field code's `%` is written twice.
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The loop's backslashes must already be in place before this doubling. For example, /opt/a$b
    // becomes /opt/a\$b in the loop, then /opt/a\\$b here, and is written as "/opt/a\\$b".
    quoted.replace(u'\\', u"\\\\"_qs);
    quoted.replace(u'%', u"%%"_qs);
    // This runs after the doubling, so the backslash of \n stays single.
    quoted.replace(u'\n', u"\\n"_qs);
    return u'"' + quoted + u'"';
}

bool AutostartEntry::setEnabled(bool on) const
{
    if (!on)
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    // The autostart folder may not exist yet.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The whole file is rewritten, so any other keys that were in it are dropped, and the explicit
    // enabled=true replaces an earlier false.
    const QString text = u"[Desktop Entry]\nType=Application\nName=Wrenfield\nExec="_qs + execArgument(m_executable)
                         + u"\nX-GNOME-Autostart-enabled=true\n"_qs;
    file.write(text.toUtf8());
    // The old file is replaced only on commit; a failed write or commit returns false and leaves
    // it in place.
    return file.commit();
}
