/*
 * Declares one smart-folder condition as a field, an operator and value text, with JSON
 * conversion, hashing and equality. EnumCases gives Field and Op their string names and hashEnum
 * their hashes, while title and takesValue describe fields for display.
 */
#pragma once

#include "EnumCases.h"
#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One condition of a smart folder.
struct SmartRule {
    enum class Field { from, to, subject, anyText, label, account, hasAttachment, unread, starred, category };
    enum class Op { contains, notContains, equals };

    // Defaults to a fresh value from Uuid::make(), and the defaulted equality compares it too. So
    // two rules with the same field, operator and value but different ids are unequal.
    QString id = Uuid::make();
    Field field = Field::from;
    Op op = Op::contains;
    QString value;

    static std::optional<SmartRule> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const SmartRule &, const SmartRule &) = default;
};

size_t qHash(const SmartRule &value, size_t seed = 0);

template <>
struct EnumCases<SmartRule::Field> {
    // The names follow Field's declaration order, one for each of its ten cases.
    static constexpr std::array<std::string_view, 10> names{"from",  "to",     "subject",       "anyText", "label",
                                                            "account", "hasAttachment", "unread", "starred", "category"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "SmartRule.Field";
};

template <>
struct EnumCases<SmartRule::Op> {
    static constexpr std::array<std::string_view, 3> names{"contains", "notContains", "equals"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "SmartRule.Op";
};

inline size_t qHash(SmartRule::Field value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

inline size_t qHash(SmartRule::Op value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// "From", "Any text", "Is unread" …
QString title(SmartRule::Field field);

// False for the yes-or-no fields, which compare with no value text.
bool takesValue(SmartRule::Field field);
