#pragma once

#include "HeaderField.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The header fields of a message or a body part, in their order, unfolded (RFC 5322 section 2.2.3).
struct HeaderBlock {
    QList<HeaderField> fields;

    bool operator==(const HeaderBlock &) const = default;

    // Reads the bytes before the blank line, each field on its own as UTF-8 (repaired) or Windows-1252.
    // Never fails: lines without a colon and continuation lines before the first field are dropped.
    static HeaderBlock parse(QByteArrayView bytes);

    // The value of the first field whose name matches without regard to letter case.
    std::optional<QString> value(QStringView name) const;
    std::optional<QString> operator[](QStringView name) const { return value(name); }
};
