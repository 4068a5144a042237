#pragma once

#include "FetchValues.h"
#include "IMAPResponse.h"

#include <QStringList>
#include <optional>

// One FETCH response as a keyed record: item names upper-cased ("UID", "FLAGS", "BODY[]" ...).
struct FetchItem {
    FetchItem() = default;
    explicit FetchItem(const IMAPResponse &response);

    qint64 seq = 0;
    FetchValues values;

    // Nothing for values outside 0 to 4294967295.
    std::optional<quint32> uid() const;
    QStringList flags() const;
    // Seconds since 1970.
    std::optional<double> internalDate() const;
    // The first item, in the server's order, whose key begins with `name`: its bytes, empty for NIL.
    std::optional<QByteArray> section(const QString &name) const;
    QStringList gmailLabels() const;
};
