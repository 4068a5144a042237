/*
 * Converts a signature to and from JSON and hashes it. One table of id, name, text and isHTML
 * fields drives all three, so a field added there is read, written and hashed alike.
 */
#include "Signature.h"

#include "JsonCodec.h"

namespace {
constexpr auto signatureFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Signature::id},
    JsonCodec::JsonField{"name", &Signature::name},
    JsonCodec::JsonField{"text", &Signature::text},
    JsonCodec::JsonField{"isHTML", &Signature::isHTML});
} // namespace

std::optional<Signature> Signature::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Signature>(json, signatureFields, "Signature", error);
}

void Signature::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, signatureFields);
}

size_t qHash(const Signature &value, size_t seed)
{
    return JsonCodec::hashRecord(value, signatureFields, seed);
}
