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

    // Never fails: empty input gives no fields, no HTML and an empty text. A picture without a content id
    // that the HTML names by its Content-Location (RFC 2557) is kept under that location, resolved
    // against the enclosing parts' base, as its content id; the HTML names it by reference() then.
    static ParsedMessage from(const QByteArray &raw);

    // The "cid:" address a page names a part by: its content id URL-encoded.
    static QString reference(const QString &contentID);
};
