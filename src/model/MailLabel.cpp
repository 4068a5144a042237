/*
 * Reads, writes and hashes a label through one table of its three fields, so a field added to the
 * table reaches all three paths at once.
 */
#include "MailLabel.h"

#include "JsonCodec.h"

namespace {
// Each field is paired with the JSON key it is stored under.
constexpr auto mailLabelFields = std::make_tuple(
    JsonCodec::JsonField{"id", &MailLabel::id},
    JsonCodec::JsonField{"name", &MailLabel::name},
    JsonCodec::JsonField{"colorHex", &MailLabel::colorHex});
} // namespace

std::optional<MailLabel> MailLabel::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<MailLabel>(json, mailLabelFields, "MailLabel", error);
}

void MailLabel::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, mailLabelFields);
}

size_t qHash(const MailLabel &value, size_t seed)
{
    return JsonCodec::hashRecord(value, mailLabelFields, seed);
}
