#pragma once

#include "InboxCategory.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <optional>

class JsonWriter;

// The state of one message kept only on this computer, under the message's meta key. Survives a
// move to another folder or a fresh download as long as the Message-ID stays.
struct LocalMeta {
    QList<QString> labels;
    bool pinned = false;
    // The user's own choice; absent means the message's own conclusion stands.
    std::optional<bool> needsReply;
    // Seconds since 1970.
    std::optional<double> snoozedUntil;
    // The user's own tab; absent means the message's own category stands.
    std::optional<InboxCategory> category;

    static std::optional<LocalMeta> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const LocalMeta &, const LocalMeta &) = default;
};

size_t qHash(const LocalMeta &value, size_t seed = 0);
