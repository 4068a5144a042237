/*
 * Builds compact JSON text in a growable byte buffer. Every value first calls separate(), which
 * writes the comma or colon that its innermost open container needs. The value then writes its own
 * spelling: strings with JSON escapes, numbers through RapidJSON's internal converters. A stack of
 * levels tracks the open containers, and a non-finite double is written as null and recorded as
 * the first error.
 */
#include "JsonWriter.h"

#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>

#include <cmath>

JsonWriter::JsonWriter() = default;

void JsonWriter::Sink::grow(qsizetype needed)
{
    // Capacity at least doubles, starts at 256 and always covers the request. Example: at capacity
    // 256 with 250 bytes used, a need of 10 gives 512. m_data is refreshed because the resize may
    // move the bytes.
    m_capacity = qMax<qsizetype>(qMax<qsizetype>(256, m_capacity * 2), m_size + needed);
    m_bytes.resize(m_capacity);
    m_data = m_bytes.data();
}

QByteArray JsonWriter::Sink::take()
{
    // Shrinks to the written size before the hand-over; the reset that follows makes the next put
    // grow a new buffer.
    m_bytes.resize(m_size);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return bytes;
}

void JsonWriter::separate()
{
    if (m_levels.empty())
        return;
    Level &level = m_levels.back();
    // In an object, even counts are keys and odd counts are values. Example: {"a":1,"b":2} writes
    // nothing, ':', ',' and ':' at counts 0, 1, 2 and 3. In an array, each value after the first
    // gets ','.
    if (level.count > 0)
        m_sink.put(level.inArray || level.count % 2 == 0 ? ',' : ':');
    ++level.count;
}

void JsonWriter::start(bool inArray, char bracket)
{
    // Separating before the push puts the comma into the enclosing container, where the new
    // container counts as one value.
    separate();
    m_levels.push_back(Level{.inArray = inArray});
    m_sink.put(bracket);
}

void JsonWriter::end(char bracket)
{
    if (!m_levels.empty())
        m_levels.pop_back();
    m_sink.put(bracket);
}

void JsonWriter::string(std::string_view utf8)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    separate();
    m_sink.put('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_sink.put(utf8.substr(plain, i - plain));
        plain = i + 1;
        m_sink.put('\\');
        switch (c) {
        case '"':
        case '\\':
            m_sink.put(char(c));
            break;
        case '\b':
            m_sink.put('b');
            break;
        case '\t':
            m_sink.put('t');
            break;
        case '\n':
            m_sink.put('n');
            break;
        case '\f':
            m_sink.put('f');
            break;
        case '\r':
            m_sink.put('r');
            break;
        default:
            m_sink.put("u00");
            m_sink.put(hexDigits[c >> 4]);
            m_sink.put(hexDigits[c & 0xF]);
        }
    }
    m_sink.put(utf8.substr(plain));
    m_sink.put('"');
}

void JsonWriter::startObject()
{
    start(false, '{');
}

void JsonWriter::endObject()
{
    end('}');
}

void JsonWriter::startArray()
{
    start(true, '[');
}

void JsonWriter::endArray()
{
    end(']');
}

void JsonWriter::key(std::string_view name)
{
    // Only a view is kept, so the name's bytes must still exist if a later non-finite double
    // reports it.
    m_lastKey = name;
    string(name);
}

void JsonWriter::value(const QString &text)
{
    // Most record text is ASCII; skip the UTF-8 encoder for it.
    const qsizetype length = text.size();
    const QChar *chars = text.constData();
    m_utf8.resize(length);
    char *out = m_utf8.data();
    qsizetype i = 0;
    for (; i < length; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit >= 0x80)
            break;
        out[i] = char(unit);
    }
    // A unit at or above 0x80 stopped the copy, so the whole text goes through the UTF-8 encoder
    // instead.
    if (i < length)
        m_utf8 = text.toUtf8();
    string(std::string_view(m_utf8.constData(), size_t(m_utf8.size())));
}

void JsonWriter::value(std::string_view ascii)
{
    string(ascii);
}

void JsonWriter::value(bool flag)
{
    separate();
    m_sink.put(flag ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::value(std::int64_t number)
{
    // 24 bytes hold any 64-bit integer with its sign; the converter returns the end of what it
    // wrote.
    char digits[24];
    separate();
    m_sink.put(std::string_view(digits, size_t(rapidjson::internal::i64toa(number, digits) - digits)));
}

void JsonWriter::value(std::uint64_t number)
{
    char digits[24];
    separate();
    m_sink.put(std::string_view(digits, size_t(rapidjson::internal::u64toa(number, digits) - digits)));
}

void JsonWriter::value(double number)
{
    if (!std::isfinite(number)) {
        // Only the first failure is recorded. It names the last key written before the value,
        // which need not be the value's own key, as inside an array.
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("key \"%1\" holds a number JSON cannot represent")
                          .arg(QLatin1StringView(m_lastKey.data(), qsizetype(m_lastKey.size())));
        }
        null();
        return;
    }
    // RapidJSON's shortest spelling that reads back as the same number, as the files have always had.
    char digits[32];
    separate();
    m_sink.put(std::string_view(digits, size_t(rapidjson::internal::dtoa(number, digits) - digits)));
}

void JsonWriter::null()
{
    separate();
    m_sink.put("null");
}

std::string_view JsonWriter::view() const
{
    return m_sink.view();
}

QByteArray JsonWriter::takeBytes()
{
    QByteArray bytes = m_sink.take();
    // clear() also empties the error, so ok() must be asked before the bytes are taken.
    clear();
    return bytes;
}

void JsonWriter::clear()
{
    m_sink.take();
    m_levels.clear();
    m_lastKey = {};
    m_error.clear();
}
