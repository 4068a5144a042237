/*
 * Converts rules to and from JSON and hashes them from one field table, gives each field a display
 * title, and tells which fields need value text.
 */
#include "SmartRule.h"

#include "JsonCodec.h"

namespace {
constexpr auto smartRuleFields = std::make_tuple(
    JsonCodec::JsonField{"id", &SmartRule::id},
    JsonCodec::JsonField{"field", &SmartRule::field},
    JsonCodec::JsonField{"op", &SmartRule::op},
    JsonCodec::JsonField{"value", &SmartRule::value});
} // namespace

std::optional<SmartRule> SmartRule::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<SmartRule>(json, smartRuleFields, "SmartRule", error);
}

void SmartRule::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, smartRuleFields);
}

size_t qHash(const SmartRule &value, size_t seed)
{
    return JsonCodec::hashRecord(value, smartRuleFields, seed);
}

namespace {
// The titles follow Field's declaration order and are looked up by enumPosition.
constexpr std::array<std::u16string_view, enumCaseCount<SmartRule::Field>()> smartRuleTitles{
    u"From", u"To", u"Subject", u"Any text", u"Label", u"Account", u"Has attachment", u"Is unread", u"Is starred", u"Category"};
} // namespace

QString title(SmartRule::Field field)
{
    const std::u16string_view text = smartRuleTitles[enumPosition(field)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Only the three yes-or-no fields return false: hasAttachment, unread and starred. Label or
// category, for example, return true.
bool takesValue(SmartRule::Field field)
{
    return field != SmartRule::Field::hasAttachment && field != SmartRule::Field::unread
        && field != SmartRule::Field::starred;
}
