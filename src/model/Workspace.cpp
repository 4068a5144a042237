/*
 * Reads, writes and hashes a `Workspace` through one field table, so the JSON keys, the fields
 * stored and the fields hashed are one list.
 */
#include "Workspace.h"

#include "JsonCodec.h"

namespace {
// Each entry pairs a stored JSON key with a member; all three functions below are handed this same
// tuple.
constexpr auto workspaceFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Workspace::id},
    JsonCodec::JsonField{"name", &Workspace::name},
    JsonCodec::JsonField{"tint", &Workspace::tint},
    JsonCodec::JsonField{"accountIDs", &Workspace::accountIDs});
} // namespace

std::optional<Workspace> Workspace::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Workspace>(json, workspaceFields, "Workspace", error);
}

void Workspace::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, workspaceFields);
}

size_t qHash(const Workspace &value, size_t seed)
{
    return JsonCodec::hashRecord(value, workspaceFields, seed);
}
