/*
 * Reads, writes and hashes a message body through one table that pairs each JSON key with a
 * member, so a member left out of the table would be neither stored nor hashed.
 */
#include "MessageBody.h"

#include "JsonCodec.h"

namespace {
constexpr auto messageBodyFields = std::make_tuple(
    JsonCodec::JsonField{"html", &MessageBody::html},
    JsonCodec::JsonField{"text", &MessageBody::text},
    JsonCodec::JsonField{"attachments", &MessageBody::attachments},
    JsonCodec::JsonField{"headers", &MessageBody::headers},
    JsonCodec::JsonField{"remoteImageCount", &MessageBody::remoteImageCount},
    JsonCodec::JsonField{"trackerCount", &MessageBody::trackerCount},
    JsonCodec::JsonField{"rawSize", &MessageBody::rawSize},
    JsonCodec::JsonField{"language", &MessageBody::language},
    JsonCodec::JsonField{"loadError", &MessageBody::loadError});
} // namespace

std::optional<MessageBody> MessageBody::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<MessageBody>(json, messageBodyFields, "MessageBody", error);
}

void MessageBody::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, messageBodyFields);
}

// The table covers every member that the defaulted equality compares, so equal bodies hash alike.
size_t qHash(const MessageBody &body, size_t seed)
{
    return JsonCodec::hashRecord(body, messageBodyFields, seed);
}
