#pragma once

#include "Uuid.h"
#include "WorkspaceTint.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A named, tinted group of accounts; choosing one limits the accounts the window shows.
struct Workspace {
    QString id = Uuid::make();
    QString name;
    WorkspaceTint tint = WorkspaceTint::blue;
    QList<QString> accountIDs;

    static std::optional<Workspace> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Workspace &, const Workspace &) = default;
};

size_t qHash(const Workspace &value, size_t seed = 0);
