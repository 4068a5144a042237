/*
 * Parses JSON text that must be an array and hands each element to a visitor, one at a time, as a
 * flat list of tokens. The nested Handler turns JsonReader's events into tokens and keeps string
 * and key text in one buffer. When an element closes, it calls the visitor and clears everything
 * for the next element. The visitor reads the tokens back through the cursor methods, each of
 * which advances m_next.
 */
#include "JsonTokens.h"

#include "JsonReader.h"

#include <limits>

// Collects the events of each element of the root array and hands the element on once it is complete.
class JsonTokens::Handler : public JsonReader::Handler {
public:
    Handler(JsonTokens &tokens, const std::function<bool(JsonTokens &)> &visit) : m_tokens(tokens), m_visit(visit) {}

    bool null() override { return scalar(Token{}); }
    bool boolean(bool flag) override
    {
        Token token{.scalar = Scalar::boolean};
        token.number.boolean = flag;
        return scalar(token);
    }
    bool integer(std::int64_t number) override
    {
        Token token{.scalar = Scalar::int64};
        token.number.int64 = number;
        return scalar(token);
    }
    bool largeInteger(std::uint64_t number) override
    {
        Token token{.scalar = Scalar::uint64};
        token.number.uint64 = number;
        return scalar(token);
    }
    bool real(double number) override
    {
        Token token{.scalar = Scalar::real};
        token.number.real = number;
        return scalar(token);
    }
    bool string(std::string_view text) override { return scalar(withText(Token{.scalar = Scalar::string}, text)); }
    bool key(std::string_view text) override
    {
        // A key never completes an element, because its value follows it. Keys arrive only inside
        // an object that start() already let past the root check.
        m_tokens.m_tokens.push_back(withText(Token{.kind = Kind::key}, text));
        return true;
    }
    bool startObject() override { return start(Kind::startObject); }
    bool endObject() override { return end(Kind::endObject); }
    bool startArray() override
    {
        // m_depth is 0 before the root, 1 directly inside the root array, and 2 or more inside an
        // element.
        if (m_depth == 0) {
            // The root array itself.
            m_depth = 1;
            return true;
        }
        return start(Kind::startArray);
    }
    bool endArray() override
    {
        // Only the root array's end arrives at depth 1, since an inner array's start raised the
        // depth to 2 or more.
        if (m_depth == 1) {
            m_depth = 0;
            return true;
        }
        return end(Kind::endArray);
    }

private:
    // offset is the buffer's size before the append, and the trailing NUL is not counted in
    // length. Example: "ab" appended to an empty buffer gets offset 0 and length 2, and the next
    // text starts at 3.
    Token withText(Token token, std::string_view text)
    {
        // Each text ends in a NUL, as a document's strings do.
        token.offset = std::uint32_t(m_tokens.m_text.size());
        token.length = std::uint32_t(text.size());
        m_tokens.m_text.append(text);
        m_tokens.m_text.push_back('\0');
        return token;
    }
    bool scalar(const Token &token)
    {
        // Anything but the root array is refused before it begins.
        if (m_depth == 0)
            return false;
        m_tokens.m_tokens.push_back(token);
        // At depth 1 the scalar is a whole element and is visited at once; deeper, it belongs to
        // an element still open.
        return m_depth > 1 || element();
    }
    bool start(Kind kind)
    {
        if (m_depth == 0)
            return false;
        m_tokens.m_tokens.push_back(Token{.kind = kind});
        ++m_depth;
        return true;
    }
    bool end(Kind kind)
    {
        m_tokens.m_tokens.push_back(Token{.kind = kind});
        --m_depth;
        // Falling back to depth 1 means the element's outermost container closed. Example: {"a":1}
        // gives startObject, key, scalar, endObject, and endObject takes the depth from 2 to 1, so
        // the visitor runs.
        return m_depth > 1 || element();
    }
    bool element()
    {
        // Text beyond what a 32-bit offset reaches stops the reading, so forEachElement returns
        // false.
        if (m_tokens.m_text.size() > std::numeric_limits<std::uint32_t>::max())
            return false;
        const bool accepted = m_visit(m_tokens);
        // Clearing keeps the buffers' capacity, so only one element is held at a time and its
        // memory is reused.
        m_tokens.clear();
        return accepted;
    }

    JsonTokens &m_tokens;
    const std::function<bool(JsonTokens &)> &m_visit;
    int m_depth = 0;
};

bool JsonTokens::forEachElement(QByteArrayView text, const std::function<bool(JsonTokens &)> &visit)
{
    JsonTokens tokens;
    tokens.m_tokens.reserve(256);
    tokens.m_text.reserve(4096);
    Handler handler(tokens, visit);
    // Returns false for text that is not an array, for an element the visitor refuses, and for too
    // much text. An empty array visits nothing and returns true.
    return JsonReader::read(text, handler);
}

std::optional<JsonTokens::Kind> JsonTokens::peek() const
{
    if (atEnd())
        return std::nullopt;
    return m_tokens[m_next].kind;
}

bool JsonTokens::take(Kind kind)
{
    if (peek() != kind)
        return false;
    ++m_next;
    return true;
}

bool JsonTokens::takeNull()
{
    if (peek() != Kind::scalar || m_tokens[m_next].scalar != Scalar::null)
        return false;
    ++m_next;
    return true;
}

std::optional<std::string_view> JsonTokens::key()
{
    if (peek() != Kind::key)
        return std::nullopt;
    return text(m_tokens[m_next++]);
}

void JsonTokens::skipValue()
{
    // A scalar or a key is stepped over alone, while a container runs to its matching end.
    // Example: [1,{}] moves five tokens as the depth goes 1, 1, 2, 1, 0.
    int depth = 0;
    do {
        if (atEnd())
            return;
        switch (m_tokens[m_next++].kind) {
        case Kind::startObject:
        case Kind::startArray:
            ++depth;
            break;
        case Kind::endObject:
        case Kind::endArray:
            --depth;
            break;
        case Kind::scalar:
        case Kind::key:
            break;
        }
    } while (depth > 0);
}

rapidjson::Value JsonTokens::value(const Token &token) const
{
    switch (token.scalar) {
    case Scalar::null:
        return rapidjson::Value();
    case Scalar::boolean:
        return rapidjson::Value(token.number.boolean);
    case Scalar::int64:
        return rapidjson::Value(token.number.int64);
    case Scalar::uint64:
        return rapidjson::Value(token.number.uint64);
    case Scalar::real:
        return rapidjson::Value(token.number.real);
    case Scalar::string:
        // The value refers to m_text without copying, so `read` must not keep it past its call;
        // the stored NUL ends it the way a document's strings end.
        return rapidjson::Value(rapidjson::StringRef(m_text.data() + token.offset, token.length));
    }
    return rapidjson::Value();
}

void JsonTokens::clear()
{
    m_tokens.clear();
    m_text.clear();
    m_next = 0;
}
