#pragma once

#include "EnumCases.h"
#include "JsonTokens.h"
#include "JsonWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <functional>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

// The reading and writing rules every record shares:
// - members are written in field order; an absent optional field is left out (never null);
// - every non-optional key is required; an optional key may be missing or null;
// - a wrong JSON type, an unknown enumeration text or a number outside the field's type fails
//   the whole record with an error that names the key; unknown keys are ignored;
// - integers are read exactly (u64 included), reals accept any JSON number.
// A record lists its fields once, as a tuple of JsonField, and gets decoding, encoding and
// hashing from that one table.
namespace JsonCodec {

// Parses UTF-8 JSON strictly as JsonReader reads it: valid UTF-8 only, no NaN or comments, numbers
// exactly, nesting bounded.
bool parse(QByteArrayView text, rapidjson::Document &document, QString *error = nullptr);

// Parses a JSON array and builds its elements one at a time, reusing one small pool for every
// element: a file of tens of thousands of records never becomes one large document in memory.
// Stops at the first element `visit` refuses (returning false) and then reports false.
bool forEachElement(QByteArrayView text, QString *error,
                    const std::function<bool(const rapidjson::Value &element, qsizetype index)> &visit);

// The compact JSON text of any record (or value), or nothing when it holds a number JSON
// cannot represent.
template <typename T>
std::optional<QByteArray> encode(const T &value, QString *error = nullptr);

// Parses `text` and decodes it as T.
template <typename T>
std::optional<T> decode(QByteArrayView text, QString *error = nullptr);

template <typename T>
concept JsonRecord = requires(const T &record, JsonWriter &writer, const rapidjson::Value &json, QString *error) {
    record.toJson(writer);
    { T::fromJson(json, error) } -> std::same_as<std::optional<T>>;
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Error sentences, built only when decoding fails.
QString keyMissing(std::string_view key);
QString atKey(std::string_view key, const QString &problem);
QString atElement(qsizetype index, const QString &problem);
QString inRecord(const char *typeName, const QString &problem);
QString notAnEnumValue(const char *typeName, const rapidjson::Value &json);

// ---- values ------------------------------------------------------------------------------

bool read(const rapidjson::Value &json, QString &out, QString &error);
bool read(const rapidjson::Value &json, bool &out, QString &error);
bool read(const rapidjson::Value &json, std::int64_t &out, QString &error);
bool read(const rapidjson::Value &json, std::uint32_t &out, QString &error);
bool read(const rapidjson::Value &json, std::uint64_t &out, QString &error);
bool read(const rapidjson::Value &json, double &out, QString &error);
// Bytes travel as Base64 text.
bool read(const rapidjson::Value &json, QByteArray &out, QString &error);

template <TabledEnum E>
bool read(const rapidjson::Value &json, E &out, QString &error)
{
    std::optional<E> value;
    if constexpr (EnumCases<E>::numericRawValue) {
        if (json.IsInt64())
            value = enumFromNumber<E>(json.GetInt64());
    } else {
        if (json.IsString())
            value = enumFromName<E>(std::string_view(json.GetString(), json.GetStringLength()));
    }
    if (!value) {
        error = notAnEnumValue(EnumCases<E>::typeName, json);
        return false;
    }
    out = *value;
    return true;
}

template <JsonRecord T>
bool read(const rapidjson::Value &json, T &out, QString &error)
{
    std::optional<T> value = T::fromJson(json, &error);
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}

template <typename T>
bool read(const rapidjson::Value &json, QList<T> &out, QString &error)
{
    if (!json.IsArray()) {
        error = QStringLiteral("must be an array");
        return false;
    }
    out.clear();
    out.reserve(qsizetype(json.Size()));
    qsizetype index = 0;
    for (const rapidjson::Value &element : json.GetArray()) {
        T value{};
        QString problem;
        if (!read(element, value, problem)) {
            error = atElement(index, problem);
            return false;
        }
        out.append(std::move(value));
        ++index;
    }
    return true;
}

template <typename T>
bool read(const rapidjson::Value &json, QMap<QString, T> &out, QString &error)
{
    if (!json.IsObject()) {
        error = QStringLiteral("must be an object");
        return false;
    }
    out.clear();
    for (auto member = json.MemberBegin(); member != json.MemberEnd(); ++member) {
        QString key;
        T value{};
        QString problem;
        read(member->name, key, problem);
        if (!read(member->value, value, problem)) {
            error = atKey(std::string_view(member->name.GetString(), member->name.GetStringLength()), problem);
            return false;
        }
        out.insert(key, std::move(value));
    }
    return true;
}

void write(JsonWriter &writer, const QString &value);
void write(JsonWriter &writer, bool value);
void write(JsonWriter &writer, std::int64_t value);
void write(JsonWriter &writer, std::uint32_t value);
void write(JsonWriter &writer, std::uint64_t value);
void write(JsonWriter &writer, double value);
void write(JsonWriter &writer, const QByteArray &value);

template <TabledEnum E>
void write(JsonWriter &writer, E value)
{
    if constexpr (EnumCases<E>::numericRawValue)
        writer.value(rawNumber(value));
    else
        writer.value(caseName(value));
}

template <JsonRecord T>
void write(JsonWriter &writer, const T &value)
{
    value.toJson(writer);
}

template <typename T>
void write(JsonWriter &writer, const QList<T> &values)
{
    writer.startArray();
    for (const T &value : values)
        write(writer, value);
    writer.endArray();
}

template <typename T>
void write(JsonWriter &writer, const QMap<QString, T> &values)
{
    writer.startObject();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        writer.key(std::string_view(key.constData(), size_t(key.size())));
        write(writer, it.value());
    }
    writer.endObject();
}

// ---- hashing -----------------------------------------------------------------------------

template <typename T>
size_t hashValue(const T &value, size_t seed)
{
    return qHash(value, seed);
}

template <typename T>
size_t hashValue(const std::optional<T> &value, size_t seed)
{
    return value ? hashValue(*value, qHash(1, seed)) : qHash(0, seed);
}

template <typename T>
size_t hashValue(const QList<T> &values, size_t seed)
{
    seed = qHash(values.size(), seed);
    for (const T &value : values)
        seed = hashValue(value, seed);
    return seed;
}

template <typename K, typename T>
size_t hashValue(const QMap<K, T> &values, size_t seed)
{
    seed = qHash(values.size(), seed);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        seed = hashValue(it.value(), hashValue(it.key(), seed));
    return seed;
}

// ---- records -----------------------------------------------------------------------------

template <typename Record, typename Member>
struct JsonField {
    std::string_view key;
    Member Record::*member;
};

template <typename Record, typename Member>
JsonField(std::string_view, Member Record::*) -> JsonField<Record, Member>;

// Finds members in field order first: files this code wrote list them in that order, so the
// lookup is one comparison per field instead of a scan of the object.
class MemberCursor {
public:
    explicit MemberCursor(const rapidjson::Value &object)
        : m_object(object), m_next(object.MemberBegin())
    {
    }

    const rapidjson::Value *find(std::string_view key)
    {
        if (m_next != m_object.MemberEnd() && nameIs(m_next->name, key))
            return &(m_next++)->value;
        for (auto member = m_object.MemberBegin(); member != m_object.MemberEnd(); ++member) {
            if (nameIs(member->name, key)) {
                m_next = member + 1;
                return &member->value;
            }
        }
        return nullptr;
    }

private:
    static bool nameIs(const rapidjson::Value &name, std::string_view key)
    {
        return name.GetStringLength() == key.size() && std::string_view(name.GetString(), key.size()) == key;
    }

    const rapidjson::Value &m_object;
    rapidjson::Value::ConstMemberIterator m_next;
};

template <typename Member>
bool readField(MemberCursor &cursor, std::string_view key, Member &out, QString &error)
{
    const rapidjson::Value *value = cursor.find(key);
    if constexpr (IsOptional<Member>::value) {
        if (!value || value->IsNull()) {
            out.reset();
            return true;
        }
        typename Member::value_type inner{};
        QString problem;
        if (!read(*value, inner, problem)) {
            error = atKey(key, problem);
            return false;
        }
        out = std::move(inner);
        return true;
    } else {
        if (!value) {
            error = keyMissing(key);
            return false;
        }
        QString problem;
        if (!read(*value, out, problem)) {
            error = atKey(key, problem);
            return false;
        }
        return true;
    }
}

// Reads the fields of `fields` over a record that already holds its defaults.
template <typename Record, typename Fields>
bool readFields(const rapidjson::Value &json, Record &record, const Fields &fields, const char *typeName,
                QString *error)
{
    if (!json.IsObject()) {
        if (error)
            *error = inRecord(typeName, QStringLiteral("must be an object"));
        return false;
    }
    MemberCursor cursor(json);
    QString problem;
    const bool ok = std::apply(
        [&](const auto &...field) { return (readField(cursor, field.key, record.*(field.member), problem) && ...); },
        fields);
    if (!ok && error)
        *error = inRecord(typeName, problem);
    return ok;
}

template <typename Record, typename Fields>
std::optional<Record> readRecord(const rapidjson::Value &json, const Fields &fields, const char *typeName,
                                 QString *error)
{
    Record record{};
    if (!readFields(json, record, fields, typeName, error))
        return std::nullopt;
    return record;
}

// ---- records from a parser's events ----------------------------------------------------------
// The same rules as reading a document, without one: each scalar is read by `read` from the value a
// document would hold for it. Only success is told; a caller reads a refused text again from a document
// for the error and the salvage.

template <typename T>
concept TokenRecord = requires(JsonTokens &tokens, T &record) {
    { T::fromTokens(tokens, record) } -> std::same_as<bool>;
};

template <typename T>
bool take(JsonTokens &tokens, T &out);

template <typename T>
bool take(JsonTokens &tokens, QList<T> &out)
{
    if (!tokens.take(JsonTokens::Kind::startArray))
        return false;
    out.clear();
    while (!tokens.take(JsonTokens::Kind::endArray)) {
        if (!take(tokens, out.emplaceBack()))
            return false;
    }
    return true;
}

template <typename T>
bool take(JsonTokens &tokens, std::optional<T> &out)
{
    if (tokens.takeNull()) {
        out.reset();
        return true;
    }
    return take(tokens, out.emplace());
}

template <typename T>
bool take(JsonTokens &tokens, T &out)
{
    if constexpr (TokenRecord<T>) {
        return T::fromTokens(tokens, out);
    } else {
        return tokens.scalar([&](const rapidjson::Value &value) {
            QString problem;
            return read(value, out, problem);
        });
    }
}

// Reads the fields of `fields` over a record that already holds its defaults; unknown keys are passed over.
template <typename Record, typename Fields>
bool takeFields(JsonTokens &tokens, Record &record, const Fields &fields)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    static_assert(count <= 64);
    const auto keys = std::apply([](const auto &...field) { return std::array{field.key...}; }, fields);
    if (!tokens.take(JsonTokens::Kind::startObject))
        return false;
    std::uint64_t seen = 0;
    std::size_t next = 0;
    while (const std::optional<std::string_view> key = tokens.key()) {
        std::size_t index = next < count && keys[next] == *key ? next : 0;
        while (index < count && keys[index] != *key)
            ++index;
        if (index == count) {
            tokens.skipValue();
            continue;
        }
        // Which of repeated keys a document reader takes depends on the order of the others: such a text is
        // left to it.
        if (seen >> index & 1)
            return false;
        seen |= std::uint64_t(1) << index;
        next = index + 1;
        std::size_t at = 0;
        bool ok = false;
        std::apply([&](const auto &...field) { (void)((at++ == index && (ok = take(tokens, record.*(field.member)), true)) || ...); },
                   fields);
        if (!ok)
            return false;
    }
    if (!tokens.take(JsonTokens::Kind::endObject))
        return false;
    // Every key that is not optional must have come.
    std::size_t at = 0;
    bool complete = true;
    std::apply(
        [&](const auto &...field) {
            ((complete = complete && (IsOptional<std::remove_cvref_t<decltype(record.*(field.member))>>::value
                                      || (seen >> at & 1)),
              ++at),
             ...);
        },
        fields);
    return complete;
}

// Decodes a JSON array of records straight from the parser's events, handing each record to `finish` as soon as
// it is read. False, with `out` in any state, when the text is not such an array or any record is unusable.
template <TokenRecord T, typename Finish = void (*)(T &)>
bool decodeRecords(QByteArrayView text, QList<T> &out, Finish finish = [](T &) {})
{
    // No element is shorter than half a default record's text, so the list is allocated once; the pages of
    // the excess are never touched.
    static const qsizetype least = std::max<qsizetype>(1, encode(T{}).value_or(QByteArray()).size() / 2);
    out.clear();
    out.reserve(text.size() / least + 1);
    return JsonTokens::forEachElement(text, [&](JsonTokens &element) {
        T &record = out.emplaceBack();
        if (!take(element, record) || !element.atEnd())
            return false;
        finish(record);
        return true;
    });
}

template <typename Member>
void writeField(JsonWriter &writer, std::string_view key, const Member &value)
{
    if constexpr (IsOptional<Member>::value) {
        if (!value)
            return;
        writer.key(key);
        write(writer, *value);
    } else {
        writer.key(key);
        write(writer, value);
    }
}

template <typename Record, typename Fields>
void writeRecord(JsonWriter &writer, const Record &record, const Fields &fields)
{
    writer.startObject();
    std::apply([&](const auto &...field) { (writeField(writer, field.key, record.*(field.member)), ...); }, fields);
    writer.endObject();
}

template <typename Record, typename Fields>
size_t hashRecord(const Record &record, const Fields &fields, size_t seed)
{
    std::apply([&](const auto &...field) { ((seed = hashValue(record.*(field.member), seed)), ...); }, fields);
    return seed;
}

// ---- whole documents ---------------------------------------------------------------------

template <typename T>
std::optional<QByteArray> encode(const T &value, QString *error)
{
    JsonWriter writer;
    write(writer, value);
    if (!writer.ok()) {
        if (error)
            *error = writer.error();
        return std::nullopt;
    }
    return writer.takeBytes();
}

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<QList<T>> : std::true_type {};

template <typename T>
std::optional<T> decode(QByteArrayView text, QString *error)
{
    if constexpr (IsList<T>::value) {
        T list;
        QString problem;
        const bool ok = forEachElement(text, error, [&](const rapidjson::Value &element, qsizetype index) {
            list.emplaceBack();
            if (!read(element, list.last(), problem)) {
                if (error)
                    *error = atElement(index, problem);
                return false;
            }
            return true;
        });
        if (!ok)
            return std::nullopt;
        return list;
    }
    rapidjson::Document document;
    if (!parse(text, document, error))
        return std::nullopt;
    T value{};
    QString problem;
    if (!read(document, value, problem)) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    return value;
}

} // namespace JsonCodec
