#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads JSON text strictly and tells its values, in order, to a handler: valid UTF-8 only, no NaN, no
// comments, nothing after the root value, nesting at most `maxDepth` deep. Numbers are read exactly: an
// integer stays an integer and must fit 64 bits; a number with a fraction or an exponent is the double
// nearest to its text, and an error beyond the doubles' range. The whole text is checked before the
// first event.
class JsonReader {
public:
    // Deeper than any file this program writes, and than a damaged one is likely to be: only a bound on
    // the memory the reading takes.
    static constexpr std::size_t maxDepth = 100'000;

    // Each event returns false to stop the reading.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual bool null() = 0;
        virtual bool boolean(bool value) = 0;
        // An integer in the range of std::int64_t.
        virtual bool integer(std::int64_t value) = 0;
        // An integer above std::int64_t's range that fits std::uint64_t.
        virtual bool largeInteger(std::uint64_t value) = 0;
        virtual bool real(double value) = 0;
        // The text is valid only during the call.
        virtual bool string(std::string_view utf8) = 0;
        virtual bool key(std::string_view utf8) = 0;
        virtual bool startObject() = 0;
        virtual bool endObject() = 0;
        virtual bool startArray() = 0;
        virtual bool endArray() = 0;
    };

    // False when the text is not such JSON, with the reason in `error`, or when the handler stopped the
    // reading (`error` then untouched).
    static bool read(QByteArrayView text, Handler &handler, QString *error = nullptr);
};
