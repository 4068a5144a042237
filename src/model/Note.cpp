/*
 * Converts a Note to and from JSON and hashes it. One table of field names and members drives all
 * three, so a field added to the table is read, written and hashed alike.
 */
#include "Note.h"

#include "JsonCodec.h"

namespace {
constexpr auto noteFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Note::id},
    JsonCodec::JsonField{"title", &Note::title},
    JsonCodec::JsonField{"body", &Note::body},
    JsonCodec::JsonField{"updated", &Note::updated},
    JsonCodec::JsonField{"pinned", &Note::pinned});
} // namespace

std::optional<Note> Note::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Note>(json, noteFields, "Note", error);
}

void Note::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, noteFields);
}

size_t qHash(const Note &value, size_t seed)
{
    return JsonCodec::hashRecord(value, noteFields, seed);
}
