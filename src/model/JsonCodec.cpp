#include "JsonCodec.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace JsonCodec {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString jsonKind(const rapidjson::Value &json)
{
    switch (json.GetType()) {
    case rapidjson::kNullType:
        return QStringLiteral("null");
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return QStringLiteral("a Boolean");
    case rapidjson::kObjectType:
        return QStringLiteral("an object");
    case rapidjson::kArrayType:
        return QStringLiteral("an array");
    case rapidjson::kStringType:
        return QStringLiteral("a string");
    case rapidjson::kNumberType:
        return json.IsDouble() ? QStringLiteral("a real number") : QStringLiteral("an integer out of range");
    }
    return QStringLiteral("a value");
}

QString mustBe(const char *what, const rapidjson::Value &json)
{
    return QStringLiteral("must be %1, not %2").arg(QLatin1StringView(what), jsonKind(json));
}

} // namespace

bool parse(QByteArrayView text, rapidjson::Document &document, QString *error)
{
    constexpr unsigned flags =
        rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    document.Parse<flags>(text.data(), size_t(text.size()));
    if (document.HasParseError()) {
        if (error) {
            *error = QStringLiteral("not valid JSON at byte %1: %2")
                         .arg(document.GetErrorOffset())
                         .arg(QLatin1StringView(rapidjson::GetParseError_En(document.GetParseError())));
        }
        return false;
    }
    return true;
}

bool forEachElement(QByteArrayView text, QString *error,
                    const std::function<bool(const rapidjson::Value &element, qsizetype index)> &visit)
{
    constexpr unsigned flags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag
        | rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag;
    auto fail = [&](qsizetype offset, const QString &problem) {
        if (error)
            *error = QStringLiteral("not valid JSON at byte %1: %2").arg(offset).arg(problem);
        return false;
    };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    };

    skipSpace();
    if (at == text.size() || text[at] != '[') {
        // Not an array: let the whole-document parser give its own error or the type mismatch.
        rapidjson::Document document;
        if (!parse(text, document, error))
            return false;
        if (error)
            *error = QStringLiteral("must be an array");
        return false;
    }
    ++at;
    skipSpace();
    if (at < text.size() && text[at] == ']') {
        ++at;
        skipSpace();
        return at == text.size() || fail(at, QStringLiteral("The document root must not be followed by other values."));
    }

    // One pool and one document serve every element: the pool's own buffer survives Clear(), so
    // an ordinary record is parsed without touching the heap for its DOM.
    constexpr size_t poolBytes = 1 << 16;
    std::unique_ptr<char[]> poolBuffer(new char[poolBytes]);
    rapidjson::MemoryPoolAllocator<> pool(poolBuffer.get(), poolBytes);
    rapidjson::Document element(&pool);
    for (qsizetype index = 0;; ++index) {
        rapidjson::MemoryStream bytes(text.data() + at, size_t(text.size() - at));
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        element.ParseStream<flags>(stream);
        if (element.HasParseError()) {
            return fail(at + qsizetype(element.GetErrorOffset()),
                        QLatin1StringView(rapidjson::GetParseError_En(element.GetParseError())));
        }
        if (!visit(element, index))
            return false;
        element.SetNull();
        pool.Clear();
        at += qsizetype(stream.Tell());
        skipSpace();
        if (at < text.size() && text[at] == ',') {
            ++at;
            skipSpace();
            continue;
        }
        if (at < text.size() && text[at] == ']') {
            ++at;
            skipSpace();
            if (at != text.size())
                return fail(at, QStringLiteral("The document root must not be followed by other values."));
            return true;
        }
        return fail(at, QStringLiteral("Missing a comma or ']' after an array element."));
    }
}

QString keyMissing(std::string_view key)
{
    return QStringLiteral("key \"%1\" is missing").arg(keyText(key));
}

QString atKey(std::string_view key, const QString &problem)
{
    return QStringLiteral("key \"%1\" %2").arg(keyText(key), problem);
}

QString atElement(qsizetype index, const QString &problem)
{
    return QStringLiteral("element %1 %2").arg(index).arg(problem);
}

QString inRecord(const char *typeName, const QString &problem)
{
    return QStringLiteral("%1: %2").arg(QLatin1StringView(typeName), problem);
}

QString notAnEnumValue(const char *typeName, const rapidjson::Value &json)
{
    if (json.IsString()) {
        return QStringLiteral("\"%1\" is not a %2 value")
            .arg(QString::fromUtf8(json.GetString(), qsizetype(json.GetStringLength())).left(80),
                 QLatin1StringView(typeName));
    }
    if (json.IsNumber())
        return QStringLiteral("is not a %1 value").arg(QLatin1StringView(typeName));
    return QStringLiteral("must be a %1 value, not %2").arg(QLatin1StringView(typeName), jsonKind(json));
}

namespace {

QString widened(const char *text, rapidjson::SizeType length)
{
    // Most record text is ASCII: widen it without the UTF-8 decoder.
    rapidjson::SizeType i = 0;
    while (i < length && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    if (i < length)
        return QString::fromUtf8(text, qsizetype(length));
    QString result(qsizetype(length), Qt::Uninitialized);
    QChar *chars = result.data();
    for (i = 0; i < length; ++i)
        chars[i] = QChar(char16_t(text[i]));
    return result;
}

// Saved lists repeat short texts in every record (the account id, the folder, the user's own
// address, frequent senders). Recently read short texts are shared instead of allocated again,
// which also lets the loaded records share one copy of each.
class RecentTexts {
public:
    QString get(const char *text, rapidjson::SizeType length)
    {
        if (length > maxLength)
            return widened(text, length);
        std::uint32_t hash = 2166136261u;
        for (rapidjson::SizeType i = 0; i < length; ++i)
            hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
        Slot &slot = m_slots[hash % slotCount];
        if (slot.length == length && std::memcmp(slot.bytes, text, length) == 0 && !slot.text.isNull())
            return slot.text;
        slot.text = widened(text, length);
        slot.length = length;
        std::memcpy(slot.bytes, text, length);
        return slot.text;
    }

private:
    static constexpr rapidjson::SizeType maxLength = 48;
    static constexpr std::size_t slotCount = 512;
    struct Slot {
        QString text;
        rapidjson::SizeType length = 0;
        char bytes[maxLength];
    };
    std::array<Slot, slotCount> m_slots;
};

} // namespace

bool read(const rapidjson::Value &json, QString &out, QString &error)
{
    if (!json.IsString()) {
        error = mustBe("a string", json);
        return false;
    }
    thread_local RecentTexts recent;
    out = recent.get(json.GetString(), json.GetStringLength());
    return true;
}

bool read(const rapidjson::Value &json, bool &out, QString &error)
{
    if (!json.IsBool()) {
        error = mustBe("true or false", json);
        return false;
    }
    out = json.GetBool();
    return true;
}

bool read(const rapidjson::Value &json, std::int64_t &out, QString &error)
{
    if (!json.IsInt64()) {
        error = mustBe("a signed 64-bit integer", json);
        return false;
    }
    out = json.GetInt64();
    return true;
}

bool read(const rapidjson::Value &json, std::uint32_t &out, QString &error)
{
    if (!json.IsUint()) {
        error = mustBe("an integer from 0 to 4294967295", json);
        return false;
    }
    out = json.GetUint();
    return true;
}

bool read(const rapidjson::Value &json, std::uint64_t &out, QString &error)
{
    if (!json.IsUint64()) {
        error = mustBe("an unsigned 64-bit integer", json);
        return false;
    }
    out = json.GetUint64();
    return true;
}

bool read(const rapidjson::Value &json, double &out, QString &error)
{
    if (!json.IsNumber()) {
        error = mustBe("a number", json);
        return false;
    }
    out = json.GetDouble();
    return true;
}

bool read(const rapidjson::Value &json, QByteArray &out, QString &error)
{
    if (!json.IsString()) {
        error = mustBe("Base64 text", json);
        return false;
    }
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(json.GetString(), qsizetype(json.GetStringLength())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        error = QStringLiteral("is not valid Base64 text");
        return false;
    }
    out = std::move(decoded.decoded);
    return true;
}

void write(JsonWriter &writer, const QString &value)
{
    writer.value(value);
}

void write(JsonWriter &writer, bool value)
{
    writer.value(value);
}

void write(JsonWriter &writer, std::int64_t value)
{
    writer.value(value);
}

void write(JsonWriter &writer, std::uint32_t value)
{
    writer.value(std::uint64_t(value));
}

void write(JsonWriter &writer, std::uint64_t value)
{
    writer.value(value);
}

void write(JsonWriter &writer, double value)
{
    writer.value(value);
}

void write(JsonWriter &writer, const QByteArray &value)
{
    writer.value(QString::fromLatin1(value.toBase64()));
}

} // namespace JsonCodec
