#pragma once

#include <QByteArrayView>

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The events of one JSON value, kept flat in the order the parser met them, with a cursor that reads them
// back: a record is decoded straight from the parser's events, without building a document of it.
class JsonTokens {
public:
    enum class Kind : std::uint8_t { scalar, startObject, key, endObject, startArray, endArray };

    // Parses `text` as an array (strictly, as JsonCodec::parse does) and hands each element's events to
    // `visit`. False when the text is not such an array or `visit` refuses an element.
    static bool forEachElement(QByteArrayView text, const std::function<bool(JsonTokens &element)> &visit);

    bool atEnd() const { return m_next == m_tokens.size(); }
    // The kind of the next token; nothing at the end.
    std::optional<Kind> peek() const;
    // Steps over the next token when it is of `kind`.
    bool take(Kind kind);
    // The next token's name when it is a key, stepping over it.
    std::optional<std::string_view> key();
    // The next token as the value a document would hold for it, when it is a scalar (`read` sees a value
    // made exactly as a document makes it); steps over it. False when the next token is no scalar.
    template <typename Read>
    bool scalar(Read &&read)
    {
        if (peek() != Kind::scalar)
            return false;
        const Token &token = m_tokens[m_next++];
        return read(value(token));
    }
    // Steps over the next token when it is a null.
    bool takeNull();
    // Steps over the next value, however deep.
    void skipValue();

private:
    enum class Scalar : std::uint8_t { null, boolean, int64, uint64, real, string };
    struct Token {
        Kind kind = Kind::scalar;
        Scalar scalar = Scalar::null;
        union {
            bool boolean;
            std::int64_t int64;
            std::uint64_t uint64;
            double real;
        } number{};
        // Text of a string or key, in m_text.
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    class Handler;

    rapidjson::Value value(const Token &token) const;
    std::string_view text(const Token &token) const { return std::string_view(m_text).substr(token.offset, token.length); }
    void clear();

    std::vector<Token> m_tokens;
    std::string m_text;
    std::size_t m_next = 0;
};
