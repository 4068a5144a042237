#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

// Writes records as compact UTF-8 JSON, members in the order they are written, in RapidJSON's spelling
// (its escapes, its shortest round-tripping reals): the files keep their bytes. RapidJSON's own writer
// is not used, as it applies an offset to a null pointer on its first container.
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
    // The text grows straight in a QByteArray, so a large document is never copied.
    class Sink {
    public:
        void put(char c)
        {
            if (m_size == m_capacity)
                grow(1);
            m_data[m_size++] = c;
        }
        void put(std::string_view text)
        {
            if (m_capacity - m_size < qsizetype(text.size()))
                grow(qsizetype(text.size()));
            std::copy(text.begin(), text.end(), m_data + m_size);
            m_size += qsizetype(text.size());
        }
        std::string_view view() const { return std::string_view(m_data, size_t(m_size)); }
        QByteArray take();

    private:
        void grow(qsizetype needed);
        QByteArray m_bytes;
        char *m_data = nullptr;
        qsizetype m_size = 0;
        qsizetype m_capacity = 0;
    };
    // An open object or array: how many values it holds so far, an object's keys counted as values.
    struct Level {
        bool inArray = false;
        std::uint32_t count = 0;
    };

    // The comma or colon a value needs after the one before it.
    void separate();
    void start(bool inArray, char bracket);
    void end(char bracket);
    void string(std::string_view utf8);

    Sink m_sink;
    std::vector<Level> m_levels;
    std::string_view m_lastKey;
    QByteArray m_utf8;
    QString m_error;
};
