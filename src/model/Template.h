#pragma once

#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A reusable message.
struct Template {
    QString id = Uuid::make();
    QString name;
    QString subject;
    QString body;
    // Recipients in address-header form, read with `MailAddress::parseList` when applied.
    QString to;

    static std::optional<Template> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Template &, const Template &) = default;
};

size_t qHash(const Template &value, size_t seed = 0);
