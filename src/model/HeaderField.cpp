/*
 * Gives HeaderField its JSON reading, writing and hashing from one field table, so all three cover
 * the same two members.
 */
#include "HeaderField.h"

#include "JsonCodec.h"

namespace {
// Table order is the order in which members are written and looked up first.
constexpr auto headerFieldFields = std::make_tuple(
    JsonCodec::JsonField{"name", &HeaderField::name},
    JsonCodec::JsonField{"value", &HeaderField::value});
} // namespace

std::optional<HeaderField> HeaderField::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<HeaderField>(json, headerFieldFields, "HeaderField", error);
}

void HeaderField::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, headerFieldFields);
}

size_t qHash(const HeaderField &field, size_t seed)
{
    return JsonCodec::hashRecord(field, headerFieldFields, seed);
}
