/*
 * Declares the activity-log record with its JSON conversions and hash, and gives its kinds their
 * stored names through an `EnumCases` table.
 */
#pragma once

#include "EnumCases.h"
#include "Timestamp.h"
#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One entry of the activity log.
struct ActivityItem {
    // The names table below must list these cases in the same order, because a case's name is
    // looked up by its position.
    enum class Kind { sent, scheduled, undone, unsubscribed, snoozed, blocked, ai, error, code };

    QString id = Uuid::make();
    Kind kind = Kind::sent;
    QString title;
    QString detail;
    // Seconds since 1970.
    double date = Timestamp::now();
    // `MessageSummary.id` of the message concerned.
    std::optional<QString> messageID;

    static std::optional<ActivityItem> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const ActivityItem &, const ActivityItem &) = default;
};

size_t qHash(const ActivityItem &value, size_t seed = 0);

template <>
struct EnumCases<ActivityItem::Kind> {
    static constexpr std::array<std::string_view, 9> names{"sent",    "scheduled", "undone", "unsubscribed", "snoozed",
                                                           "blocked", "ai",        "error",  "code"};
    // False means each kind is stored as its name, not as its position.
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "ActivityItem.Kind";
};

// Hashes as the kind's name, equal to the hash of its raw value as a QString.
inline size_t qHash(ActivityItem::Kind value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
