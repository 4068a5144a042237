#pragma once

#include "TabRules.h"

#include <QSet>
#include <QString>

// The tab rule's tallies over a whole table.
struct TabTallies {
    TabRules::Votes votes;
    QSet<QString> wroteTo;
};
