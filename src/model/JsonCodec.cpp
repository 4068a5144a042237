/*
 * Turns JSON text into RapidJSON values and reads or writes the scalar values that records are
 * built from. JsonReader::read drives a ValueBuilder through its events. parse keeps the whole
 * root in the document's allocator, while forEachElement builds one element of the outer array at
 * a time in a reused pool. The read overloads check each value's JSON type and range and put an
 * error sentence in `error` when they refuse it. Short strings are shared through a per-thread
 * table.
 */
#include "JsonCodec.h"

#include "JsonReader.h"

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

// Describes a value for error sentences. 5000000000 read into std::uint32_t fails IsUint and is
// described as an integer out of range.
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
    // Yields, for example, must be a string, not an array; callers put the key or element in
    // front.
    return QStringLiteral("must be %1, not %2").arg(QLatin1StringView(what), jsonKind(json));
}

// Builds RapidJSON values from the reader's events in one allocator. At `handOnDepth` 0 the root value is
// kept in `root`; at 1 the root must be an array, and each of its elements goes to `visit` once complete.
class ValueBuilder : public JsonReader::Handler {
public:
    using Visit = std::function<bool(const rapidjson::Value &element, qsizetype index)>;

    ValueBuilder(rapidjson::MemoryPoolAllocator<> &allocator, int handOnDepth, Visit visit = {})
        : m_allocator(allocator), m_handOnDepth(handOnDepth), m_visit(std::move(visit))
    {
    }

    rapidjson::Value root;
    // The root was not an array, where elements were asked for.
    bool notAnArray = false;

    bool null() override { return add(rapidjson::Value()); }
    bool boolean(bool value) override { return add(rapidjson::Value(value)); }
    bool integer(std::int64_t value) override { return add(rapidjson::Value(value)); }
    bool largeInteger(std::uint64_t value) override { return add(rapidjson::Value(value)); }
    bool real(double value) override { return add(rapidjson::Value(value)); }
    // The view points into the parser that JsonReader::read destroys on return, so its bytes are
    // copied into the allocator, which outlives that parser.
    bool string(std::string_view text) override { return add(copied(text)); }
    bool key(std::string_view text) override
    {
        // Held on the innermost open object until the member's value arrives, since AddMember
        // needs both at once.
        if (!skipping())
            m_open.back().key = copied(text);
        return true;
    }
    bool startObject() override { return start(rapidjson::kObjectType); }
    bool endObject() override { return end(); }
    bool startArray() override
    {
        // At handOnDepth 1 the outermost bracket opens no container, so each element finishes with
        // m_open empty and goes to visit. The notAnArray check keeps an array nested in a skipped
        // root from being taken for the outer one.
        if (m_handOnDepth == 1 && m_depth == 0 && !notAnArray) {
            m_depth = 1;
            return true;
        }
        return start(rapidjson::kArrayType);
    }
    bool endArray() override
    {
        if (m_handOnDepth == 1 && m_depth == 1 && m_open.empty() && !notAnArray) {
            m_depth = 0;
            return true;
        }
        return end();
    }

private:
    // An object or array being filled, and the key its next member goes under.
    struct Open {
        rapidjson::Value container;
        rapidjson::Value key;
    };

    // Anything but an array, where its elements were asked for, is only read through for its errors.
    bool skipping()
    {
        // Any event at depth 0 other than the outer bracket means the root is something else. For
        // the text {"a":1}, startObject sets notAnArray here, and every later event is ignored.
        if (m_handOnDepth == 1 && m_depth == 0)
            notAnArray = true;
        return notAnArray;
    }
    rapidjson::Value copied(std::string_view text)
    {
        // An empty view may carry a null pointer, so an empty literal is passed in its place.
        return rapidjson::Value(text.empty() ? "" : text.data(), rapidjson::SizeType(text.size()), m_allocator);
    }
    bool start(rapidjson::Type type)
    {
        if (skipping())
            return true;
        m_open.push_back(Open{rapidjson::Value(type), rapidjson::Value()});
        return true;
    }
    bool end()
    {
        if (skipping())
            return true;
        // Moved out before pop_back, which destroys the Open entry, then added to the parent or
        // handed on.
        rapidjson::Value finished(std::move(m_open.back().container));
        m_open.pop_back();
        return add(std::move(finished));
    }
    bool add(rapidjson::Value value)
    {
        if (skipping())
            return true;
        if (!m_open.empty()) {
            Open &open = m_open.back();
            // AddMember and PushBack move from their arguments, which leaves open.key null until
            // the next key event.
            if (open.container.IsObject())
                open.container.AddMember(open.key, value, m_allocator);
            else
                open.container.PushBack(value, m_allocator);
            return true;
        }
        if (m_handOnDepth == 0) {
            root = std::move(value);
            return true;
        }
        // Each finished outer element goes to visit with its running index. Clear then releases
        // what it was built from, so visit must not keep the reference.
        const bool accepted = m_visit(value, m_index++);
        m_allocator.Clear();
        return accepted;
    }

    rapidjson::MemoryPoolAllocator<> &m_allocator;
    const int m_handOnDepth;
    const Visit m_visit;
    std::vector<Open> m_open;
    int m_depth = 0;
    qsizetype m_index = 0;
};

} // namespace

bool parse(QByteArrayView text, rapidjson::Document &document, QString *error)
{
    ValueBuilder builder(document.GetAllocator(), 0);
    if (!JsonReader::read(text, builder, error))
        return false;
    // RapidJSON value assignment moves, so the built tree enters the document without a copy; its
    // strings already live in the document's allocator.
    static_cast<rapidjson::Value &>(document) = builder.root;
    return true;
}

bool forEachElement(QByteArrayView text, QString *error,
                    const std::function<bool(const rapidjson::Value &element, qsizetype index)> &visit)
{
    // One pool serves every element: its own buffer survives Clear(), so an ordinary record is built
    // without touching the heap.
    constexpr size_t poolBytes = 1 << 16;
    std::unique_ptr<char[]> poolBuffer(new char[poolBytes]);
    // A record larger than the buffer takes further chunks from the heap; Clear frees those chunks
    // and keeps the buffer.
    rapidjson::MemoryPoolAllocator<> pool(poolBuffer.get(), poolBytes);
    ValueBuilder builder(pool, 1, visit);
    if (!JsonReader::read(text, builder, error))
        return false;
    // Text such as 42 or {} reads without error but never reaches visit, so it is refused only
    // here.
    if (builder.notAnArray) {
        if (error)
            *error = QStringLiteral("must be an array");
        return false;
    }
    return true;
}

QString keyMissing(std::string_view key)
{
    return QStringLiteral("key \"%1\" is missing").arg(keyText(key));
}

QString atKey(std::string_view key, const QString &problem)
{
    // These nest from the inside out: inRecord("HeaderField", atKey("name", mustBe("a string",
    // null))) gives HeaderField: key "name" must be a string, not null.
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
        // A string is quoted back, keeping its first 80 UTF-16 units, as in "archive" is not a
        // InboxCategory value; a number is not echoed.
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
    // Any byte from 0x80 up sends the text to the UTF-8 decoder; otherwise each byte becomes one
    // UTF-16 unit, so inbox becomes five QChars.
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
        // Texts longer than maxLength cannot fit in a slot's bytes, so they are not shared.
        if (length > maxLength)
            return widened(text, length);
        // FNV-1a over the bytes picks one of 512 slots; two texts landing on the same slot simply
        // replace each other.
        std::uint32_t hash = 2166136261u;
        for (rapidjson::SizeType i = 0; i < length; ++i)
            hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
        Slot &slot = m_slots[hash % slotCount];
        // The isNull check stops an unused slot, whose length is 0, from answering an empty text.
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
    // The builder stores a JSON real as a double, so 1.0 is refused here, as is an integer above
    // the signed 64-bit range.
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
    // Aborting on decoding errors makes any character outside Base64 fail the read rather than be
    // skipped; aGk= decodes to hi.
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
    // Widened to the unsigned 64-bit value, which holds every uint32 unchanged.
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
    // Base64 output is ASCII, so fromLatin1 converts it exactly; hi is written as aGk=, the form
    // read takes back.
    writer.value(QString::fromLatin1(value.toBase64()));
}

} // namespace JsonCodec
