/*
 * Decodes, encodes and hashes an activity entry through a single field table, so the JSON keys,
 * the saved members and the hashed members are one list.
 */
#include "ActivityItem.h"

#include "JsonCodec.h"

namespace {
// The keys are spelled like the members they map.
constexpr auto activityItemFields = std::make_tuple(
    JsonCodec::JsonField{"id", &ActivityItem::id},
    JsonCodec::JsonField{"kind", &ActivityItem::kind},
    JsonCodec::JsonField{"title", &ActivityItem::title},
    JsonCodec::JsonField{"detail", &ActivityItem::detail},
    JsonCodec::JsonField{"date", &ActivityItem::date},
    JsonCodec::JsonField{"messageID", &ActivityItem::messageID});
} // namespace

std::optional<ActivityItem> ActivityItem::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<ActivityItem>(json, activityItemFields, "ActivityItem", error);
}

void ActivityItem::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, activityItemFields);
}

size_t qHash(const ActivityItem &value, size_t seed)
{
    return JsonCodec::hashRecord(value, activityItemFields, seed);
}
