#pragma once

#include "Attachment.h"
#include "HeaderBlock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A raw message taken apart into what the reader shows and the store keeps.
struct ParsedMessage {
    // An inline picture: its content type and decoded bytes.
    struct InlinePart {
        QString mime;
        QByteArray data;
        bool operator==(const InlinePart &) const = default;
    };

    // The root part's own fields.
    HeaderBlock headers;
    std::optional<QString> html;
    std::optional<QString> text;
    // Each attachment with its decoded bytes, in message order.
    QList<std::pair<Attachment, QByteArray>> attachments;
    // Inline pictures by content id (without angle brackets). `inline` is a C++ keyword.
    QHash<QString, InlinePart> inlineParts;

    bool operator==(const ParsedMessage &) const = default;

    // Never fails: empty input gives no fields, no HTML and an empty text.
    static ParsedMessage from(const QByteArray &raw);
};
