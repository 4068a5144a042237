#pragma once

#include "Attachment.h"
#include "HeaderField.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// The downloaded content of one message, kept apart from its summary under the same message id.
struct MessageBody {
    // Inline pictures are written into it as data URLs up to a bound on its size; past that a
    // reference stays "cid:", naming a hidden inline attachment the reader serves.
    std::optional<QString> html;
    // The plain-text part, or text made from the HTML when there is none.
    std::optional<QString> text;
    QList<Attachment> attachments;
    QList<HeaderField> headers;
    std::int64_t remoteImageCount = 0;
    std::int64_t trackerCount = 0;
    std::int64_t rawSize = 0;
    // A language code such as "en"; absent when none was recognised.
    std::optional<QString> language;
    // True only on the stand-in body for a failed download; `text` then says why.
    std::optional<bool> loadError;

    static std::optional<MessageBody> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const MessageBody &, const MessageBody &) = default;
};

size_t qHash(const MessageBody &body, size_t seed = 0);
