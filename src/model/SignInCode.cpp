/*
 * Converts sign-in codes to and from JSON and hashes them, all from one field table, and builds
 * each code's id.
 */
#include "SignInCode.h"

#include "JsonCodec.h"

namespace {
constexpr auto signInCodeFields = std::make_tuple(
    JsonCodec::JsonField{"messageID", &SignInCode::messageID},
    JsonCodec::JsonField{"sender", &SignInCode::sender},
    JsonCodec::JsonField{"code", &SignInCode::code},
    JsonCodec::JsonField{"link", &SignInCode::link},
    JsonCodec::JsonField{"date", &SignInCode::date});
} // namespace

std::optional<SignInCode> SignInCode::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<SignInCode>(json, signInCodeFields, "SignInCode", error);
}

void SignInCode::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, signInCodeFields);
}

size_t qHash(const SignInCode &value, size_t seed)
{
    return JsonCodec::hashRecord(value, signInCodeFields, seed);
}

// The code takes priority over the link. With messageID "m1" and code "4821" the id is "m14821";
// with only a link "L" it is "m1L"; with neither it is just "m1".
QString SignInCode::id() const
{
    return messageID + code.value_or(link.value_or(QString()));
}
