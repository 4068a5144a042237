#pragma once

#include "RowKey.h"

#include <QHash>
#include <QString>

#include <utility>

// The id, pin and date heading each conversation's row, by thread key.
using ThreadHeads = QHash<QString, std::pair<QString, RowKey>>;
