#pragma once


#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A sign-in code or link found in recent mail; kept in memory only.
struct SignInCode {
    // `MessageSummary.id` of the message holding it.
    QString messageID;
    // The display name, or the local part of the address when there is none.
    QString sender;
    std::optional<QString> code;
    std::optional<QString> link;
    // Seconds since 1970.
    double date = 0;

    // The message id followed by the code, else the link; not written to JSON.
    QString id() const;

    static std::optional<SignInCode> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const SignInCode &, const SignInCode &) = default;
};

size_t qHash(const SignInCode &value, size_t seed = 0);
