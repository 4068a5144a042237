#include "Workspace.h"

#include "JsonCodec.h"

namespace {
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"id", &Workspace::id},
    JsonCodec::JsonField{"name", &Workspace::name},
    JsonCodec::JsonField{"tint", &Workspace::tint},
    JsonCodec::JsonField{"accountIDs", &Workspace::accountIDs});
} // namespace

std::optional<Workspace> Workspace::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Workspace>(json, fields, "Workspace", error);
}

void Workspace::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}

size_t qHash(const Workspace &value, size_t seed)
{
    return JsonCodec::hashRecord(value, fields, seed);
}
