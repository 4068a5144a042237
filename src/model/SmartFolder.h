#pragma once

#include "SmartRule.h"
#include "Uuid.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A saved search shown as a mailbox.
struct SmartFolder {
    QString id = Uuid::make();
    QString name;
    // true: every rule must hold; false: one suffices.
    bool matchAll = true;
    // Order counts for equality and survives saving.
    QList<SmartRule> rules;

    static std::optional<SmartFolder> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const SmartFolder &, const SmartFolder &) = default;
};

size_t qHash(const SmartFolder &value, size_t seed = 0);
