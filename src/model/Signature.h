/*
 * Declares a named signature with JSON conversion, hashing and memberwise equality; a new
 * signature gets its id from Uuid::make() and starts as plain text.
 */
#pragma once

#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A named signature, plain text or HTML.
struct Signature {
    QString id = Uuid::make();
    QString name;
    QString text;
    bool isHTML = false;

    static std::optional<Signature> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Signature &, const Signature &) = default;
};

size_t qHash(const Signature &value, size_t seed = 0);
