#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <rapidjson/fwd.h>

#include <optional>

class JsonTokens;
class JsonWriter;

// One person's address: a decoded display name and the address text as parsed or typed.
// Nothing is normalised on construction; equality and hashing are exact and case-sensitive.
struct MailAddress {
    QString name;
    QString email;

    // `name`, else the local part of `email`, else `email`.
    QString display() const;
    // "name <email>", or `email` alone when there is no name.
    QString plain() const;
    // Like `plain`, with the name as an RFC 2047 phrase, for address header fields.
    QString headerValue() const;
    QString firstName() const;
    // The part after the last "@", lower-cased.
    QString domain() const;
    bool isValid() const;
    // `email` lower-cased: rows listing addresses key by it.
    QString id() const;

    // Both parsers are total: text that holds no address yields nothing, never an error.
    static std::optional<MailAddress> parseOne(QStringView text);
    static QList<MailAddress> parseList(QStringView text);

    static std::optional<MailAddress> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    // The same reading from a parser's events, over a record that holds its defaults; false on anything fromJson refuses.
    static bool fromTokens(JsonTokens &tokens, MailAddress &record);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const MailAddress &, const MailAddress &) = default;
};

// Its members move by plain copy of bytes, so large lists of it grow without moving each element.
Q_DECLARE_TYPEINFO(MailAddress, Q_RELOCATABLE_TYPE);

size_t qHash(const MailAddress &address, size_t seed = 0);
