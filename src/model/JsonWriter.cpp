#include "JsonWriter.h"

#include <cmath>

JsonWriter::JsonWriter()
    : m_writer(m_sink)
{
}

void JsonWriter::Sink::grow()
{
    m_capacity = qMax<qsizetype>(256, m_capacity * 2);
    m_bytes.resize(m_capacity);
    m_data = m_bytes.data();
}

QByteArray JsonWriter::Sink::take()
{
    m_bytes.resize(m_size);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return bytes;
}

void JsonWriter::startObject()
{
    m_writer.StartObject();
}

void JsonWriter::endObject()
{
    m_writer.EndObject();
}

void JsonWriter::startArray()
{
    m_writer.StartArray();
}

void JsonWriter::endArray()
{
    m_writer.EndArray();
}

void JsonWriter::key(std::string_view name)
{
    m_lastKey = name;
    m_writer.Key(name.data(), rapidjson::SizeType(name.size()));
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
    if (i < length)
        m_utf8 = text.toUtf8();
    m_writer.String(m_utf8.constData(), rapidjson::SizeType(m_utf8.size()));
}

void JsonWriter::value(std::string_view ascii)
{
    m_writer.String(ascii.data(), rapidjson::SizeType(ascii.size()));
}

void JsonWriter::value(bool flag)
{
    m_writer.Bool(flag);
}

void JsonWriter::value(std::int64_t number)
{
    m_writer.Int64(number);
}

void JsonWriter::value(std::uint64_t number)
{
    m_writer.Uint64(number);
}

void JsonWriter::value(double number)
{
    if (!std::isfinite(number)) {
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("key \"%1\" holds a number JSON cannot represent")
                          .arg(QLatin1StringView(m_lastKey.data(), qsizetype(m_lastKey.size())));
        }
        m_writer.Null();
        return;
    }
    m_writer.Double(number);
}

void JsonWriter::null()
{
    m_writer.Null();
}

std::string_view JsonWriter::view() const
{
    return m_sink.view();
}

QByteArray JsonWriter::takeBytes()
{
    QByteArray bytes = m_sink.take();
    clear();
    return bytes;
}

void JsonWriter::clear()
{
    m_sink.take();
    m_writer.Reset(m_sink);
    m_lastKey = {};
    m_error.clear();
}
