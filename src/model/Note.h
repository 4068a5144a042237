/*
 * Declares the Note record with JSON conversion, hashing and memberwise equality; a
 * default-constructed note gets its id from Uuid::make() and its updated time from
 * Timestamp::now().
 */
#pragma once

#include "Timestamp.h"
#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A note of the Notes section.
struct Note {
    QString id = Uuid::make();
    QString title;
    QString body;
    // Seconds since 1970.
    double updated = Timestamp::now();
    bool pinned = false;

    static std::optional<Note> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Note &, const Note &) = default;
};

size_t qHash(const Note &value, size_t seed = 0);
