#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/writer.h>

#include <cstdint>
#include <string_view>

// Writes records as compact UTF-8 JSON, members in the order they are written.
// Numbers JSON cannot hold (NaN, infinities) are refused: the writer puts null in their place
// so the text stays well-formed and remembers the first such key in `error()`, and callers
// treat the whole output as failed.
class JsonWriter {
public:
    JsonWriter();

    void startObject();
    void endObject();
    void startArray();
    void endArray();
    void key(std::string_view name);

    void value(const QString &text);
    void value(std::string_view ascii);
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(double number);
    void null();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The JSON text so far.
    std::string_view view() const;
    // Hands the text over without copying it and starts afresh.
    QByteArray takeBytes();
    void clear();

private:
    // A rapidjson output stream straight into a QByteArray, so a large document is never copied.
    class Sink {
    public:
        using Ch = char;
        void Put(char c)
        {
            if (m_size == m_capacity)
                grow();
            m_data[m_size++] = c;
        }
        void Flush() {}
        std::string_view view() const { return std::string_view(m_data, size_t(m_size)); }
        QByteArray take();

    private:
        void grow();
        QByteArray m_bytes;
        char *m_data = nullptr;
        qsizetype m_size = 0;
        qsizetype m_capacity = 0;
    };

    Sink m_sink;
    rapidjson::Writer<Sink> m_writer;
    std::string_view m_lastKey;
    QByteArray m_utf8;
    QString m_error;
};
