#pragma once

#include "Uuid.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One attached file of a received or outgoing message.
struct Attachment {
    QString id = Uuid::make();
    QString filename;
    // type/subtype
    QString mimeType;
    // Decoded size in bytes.
    std::int64_t size = 0;
    // Without angle brackets; HTML refers to inline pictures by it.
    std::optional<QString> contentID;
    bool isInline = false;
    // Set once the bytes are on this computer.
    std::optional<QString> localPath;

    // The icon-set picture for the file.
    QString icon() const;

    static std::optional<Attachment> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Attachment &, const Attachment &) = default;
};

// Its members move by plain copy of bytes, so large lists of it grow without moving each element.
Q_DECLARE_TYPEINFO(Attachment, Q_RELOCATABLE_TYPE);

size_t qHash(const Attachment &attachment, size_t seed = 0);
