#pragma once

#include "ListItem.h"
#include "ListKey.h"
#include "MessageIndex.h"
#include "RowEdit.h"
#include "SidebarTally.h"
#include "TabRules.h"
#include "ThreadHeads.h"

#include "InboxCategory.h"
#include "SmartBox.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// What the first list needs of every message (the id order, topics, tab decisions, the message index) and
// that list itself, worked out on worker threads from copies taken when a whole table arrives, and taken
// over at the end of the load, by the first read or before the next single change, when its inputs have
// not changed since.
struct WarmUp {
    std::int64_t keysRev = -1;
    std::int64_t tabInputsRev = -1;
    std::int64_t lookupsRev = -1;
    QList<QString> orderIDs;
    QHash<QString, TabRules::TopicEntry> topics;
    TabRules::Votes votes;
    QSet<QString> wroteTo;
    QHash<QString, InboxCategory> tabs;
    MessageIndex index;
    // The list of the selection shown when the warm-up started, keyed as the list cache is.
    std::optional<std::pair<ListKey, QList<ListItem>>> list;
    ThreadHeads heads;
    double listBuiltAt = 0;
    // What turns the rows cached for the same view when the warm-up started (as they stood at `shownListRev`)
    // into `list`, when that is little.
    std::optional<QList<RowEdit>> rowEdits;
    std::int64_t shownListRev = -1;
    // The sidebar's counts of the data revision the warm-up started at, judged at the tally's `now`.
    std::int64_t dataRev = -1;
    SidebarTally tally;
    QHash<SmartBox, int> boxCounts;
};
