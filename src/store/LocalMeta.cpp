/*
 * Reads, writes and hashes the record through one shared table of JSON names and members, so the
 * three stay in step; fromJson passes "LocalMeta" and the error pointer on to readRecord.
 */
#include "LocalMeta.h"

#include "JsonCodec.h"

namespace {
// A member left out of this table is neither saved, loaded nor hashed.
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"labels", &LocalMeta::labels},
    JsonCodec::JsonField{"pinned", &LocalMeta::pinned},
    JsonCodec::JsonField{"needsReply", &LocalMeta::needsReply},
    JsonCodec::JsonField{"snoozedUntil", &LocalMeta::snoozedUntil},
    JsonCodec::JsonField{"category", &LocalMeta::category});
} // namespace

std::optional<LocalMeta> LocalMeta::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<LocalMeta>(json, fields, "LocalMeta", error);
}

void LocalMeta::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}

size_t qHash(const LocalMeta &value, size_t seed)
{
    return JsonCodec::hashRecord(value, fields, seed);
}
