/*
 * Converts a template to and from JSON and hashes it. One table of id, name, subject, body and to
 * fields drives all three, so a field added there is read, written and hashed alike.
 */
#include "Template.h"

#include "JsonCodec.h"

namespace {
constexpr auto templateFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Template::id},
    JsonCodec::JsonField{"name", &Template::name},
    JsonCodec::JsonField{"subject", &Template::subject},
    JsonCodec::JsonField{"body", &Template::body},
    JsonCodec::JsonField{"to", &Template::to});
} // namespace

std::optional<Template> Template::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Template>(json, templateFields, "Template", error);
}

void Template::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, templateFields);
}

size_t qHash(const Template &value, size_t seed)
{
    return JsonCodec::hashRecord(value, templateFields, seed);
}
