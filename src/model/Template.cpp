#include "Template.h"

#include "JsonCodec.h"

namespace {
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"id", &Template::id},
    JsonCodec::JsonField{"name", &Template::name},
    JsonCodec::JsonField{"subject", &Template::subject},
    JsonCodec::JsonField{"body", &Template::body},
    JsonCodec::JsonField{"to", &Template::to});
} // namespace

std::optional<Template> Template::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Template>(json, fields, "Template", error);
}

void Template::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}

size_t qHash(const Template &value, size_t seed)
{
    return JsonCodec::hashRecord(value, fields, seed);
}
