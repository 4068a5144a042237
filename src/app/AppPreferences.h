#pragma once

#include <QSettings>

// The user's preference file (~/.config/Wrenfield/Wrenfield.ini): the one-time carry-over from the
// product's earlier name, the tooltip delay the kit's views wait before showing a tip, and the folder
// the attach panel opens in.
namespace AppPreferences {

// Run before the first view is made: carries the earlier preferences over once and keeps the attach
// panel's folder in the file (never in a test mode, so sample runs leave the user's files alone),
// then fixes the kit's tooltip delay.
void willFinishLaunching(bool testMode);

// Every key of `earlier` that `current` lacks is added; a key in both keeps the current value. The
// migration is marked done even when `earlier` is empty, and never runs twice. `earlier` is left
// as it was.
void migrate(const QSettings &earlier, QSettings &current);

// The stored "NSInitialToolTipDelay", or 400 milliseconds.
int tooltipDelay(const QSettings &current);

} // namespace AppPreferences
