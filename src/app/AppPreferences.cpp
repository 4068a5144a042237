/*
 * Reads and writes the user's INI preference file. It carries the file of the product's earlier
 * name over once, reads the tooltip delay and, outside test modes, stores the folder the attach
 * panel last used.
 */
#include "AppPreferences.h"

#include "AttachBrowser.h"
#include "Kit.h"

namespace {

const QString migratedKey = u"didMigrateAppPreferences"_qs;
const QString tooltipDelayKey = u"NSInitialToolTipDelay"_qs;
const QString attachFolderKey = u"attachFolder"_qs;
constexpr int defaultTooltipDelayMs = 400;

QSettings preferences(const QString &product)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, product, product);
}

} // namespace

namespace AppPreferences {

void willFinishLaunching(bool testMode)
{
    QSettings current(preferences(u"Wrenfield"_qs));
    if (!testMode)
        migrate(preferences(u"Ferncote"_qs), current);
    Kit::setTooltipDelay(tooltipDelay(current));
    // The attach panel opens where files were last attached from.
    if (!testMode) {
        // Each call opens the file anew, so a folder written by the setter is read back by the
        // next attach panel without a shared handle.
        AttachBrowser::setMemory([] { return preferences(u"Wrenfield"_qs).value(attachFolderKey).toString(); },
                                 [](const QString &folder) {
                                     QSettings kept(preferences(u"Wrenfield"_qs));
                                     kept.setValue(attachFolderKey, folder);
                                 });
    }
}

void migrate(const QSettings &earlier, QSettings &current)
{
    // The marker lives in the current file, so every later launch returns here without touching
    // either file.
    if (current.value(migratedKey, false).toBool())
        return;
    const QStringList keys = earlier.allKeys();
    for (const QString &key : keys) {
        if (!current.contains(key))
            current.setValue(key, earlier.value(key));
    }
    current.setValue(migratedKey, true);
    current.sync();
}

int tooltipDelay(const QSettings &current)
{
    bool ok = false;
    const int stored = current.value(tooltipDelayKey).toInt(&ok);
    // A missing or non-numeric value fails toInt, and a negative one is refused; both give 400.
    return ok && stored >= 0 ? stored : defaultTooltipDelayMs;
}

} // namespace AppPreferences
