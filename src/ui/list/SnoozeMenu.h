#pragma once

#include "AppSettings.h"
#include "DropItem.h"
#include "LocaleCalendar.h"
#include "SearchCalendar.h"

#include <QList>
#include <QString>

#include <functional>

#include <utility>

class MailStore;

// The snooze presets offered wherever mail can be snoozed or a send put off: later today, this evening,
// tomorrow morning, the weekend and next week, worked out afresh from the clock each time.
namespace SnoozeMenu {

struct Choice {
    QString title;
    double date = 0;

    friend bool operator==(const Choice &, const Choice &) = default;
};

// The presets at `now`, earliest first (equal times keep the order they were built in). A preset whose
// wall-clock time the calendar cannot form is left out.
QList<Choice> choices(double now, const SearchCalendar &calendar, const AppSettings &settings);

// The presets as drop-down rows, each snoozing `ids` until its time; the detail is the time alone for
// a preset today, else the abbreviated date and the time, in the calendar's locale.
QList<DropItem> items(const QList<QString> &ids, MailStore &store,
                      const LocaleCalendar &calendar = LocaleCalendar::current());

// The presets at `now` as drop-down rows whose action hands `choose` the preset's time, with the same
// details as `items`. The composer's Send Later menu offers them.
QList<DropItem> presetItems(double now, const AppSettings &settings, const std::function<void(double)> &choose,
                            const LocaleCalendar &calendar = LocaleCalendar::current());

// Snoozes the store's usual targets until "Tomorrow Morning"; nothing when that preset is not offered.
void quickSnooze(MailStore &store, const SearchCalendar &calendar = SearchCalendar::current());

} // namespace SnoozeMenu
