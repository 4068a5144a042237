/*
 * Converts a smart folder to and from JSON and hashes it. One table of id, name, matchAll and
 * rules fields drives all three, so a field added there is read, written and hashed alike.
 */
#include "SmartFolder.h"

#include "JsonCodec.h"

namespace {
constexpr auto smartFolderFields = std::make_tuple(
    JsonCodec::JsonField{"id", &SmartFolder::id},
    JsonCodec::JsonField{"name", &SmartFolder::name},
    JsonCodec::JsonField{"matchAll", &SmartFolder::matchAll},
    JsonCodec::JsonField{"rules", &SmartFolder::rules});
} // namespace

std::optional<SmartFolder> SmartFolder::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<SmartFolder>(json, smartFolderFields, "SmartFolder", error);
}

void SmartFolder::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, smartFolderFields);
}

size_t qHash(const SmartFolder &value, size_t seed)
{
    return JsonCodec::hashRecord(value, smartFolderFields, seed);
}
