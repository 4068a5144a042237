#include "HeaderField.h"

#include "JsonCodec.h"

namespace {
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"name", &HeaderField::name},
    JsonCodec::JsonField{"value", &HeaderField::value});
} // namespace

std::optional<HeaderField> HeaderField::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<HeaderField>(json, fields, "HeaderField", error);
}

void HeaderField::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}

size_t qHash(const HeaderField &field, size_t seed)
{
    return JsonCodec::hashRecord(field, fields, seed);
}
