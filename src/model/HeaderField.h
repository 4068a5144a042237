#pragma once

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <optional>

class JsonWriter;

// One header line of a message, name spelled as the message spells it.
struct HeaderField {
    QString name;
    QString value;

    static std::optional<HeaderField> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const HeaderField &, const HeaderField &) = default;
};

// Its members move by plain copy of bytes, so large lists of it grow without moving each element.
Q_DECLARE_TYPEINFO(HeaderField, Q_RELOCATABLE_TYPE);

size_t qHash(const HeaderField &field, size_t seed = 0);
