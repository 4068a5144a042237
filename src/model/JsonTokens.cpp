#include "JsonTokens.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <limits>

// Collects the events of each element of the root array and hands the element on once it is complete.
class JsonTokens::Handler {
public:
    Handler(JsonTokens &tokens, const std::function<bool(JsonTokens &)> &visit) : m_tokens(tokens), m_visit(visit) {}

    bool Null() { return scalar(Token{}); }
    bool Bool(bool flag)
    {
        Token token{.scalar = Scalar::boolean};
        token.number.boolean = flag;
        return scalar(token);
    }
    bool Int(int number) { return integer(Scalar::int32, number); }
    bool Uint(unsigned number) { return unsignedInteger(Scalar::uint32, number); }
    bool Int64(std::int64_t number) { return integer(Scalar::int64, number); }
    bool Uint64(std::uint64_t number) { return unsignedInteger(Scalar::uint64, number); }
    bool Double(double number)
    {
        Token token{.scalar = Scalar::real};
        token.number.real = number;
        return scalar(token);
    }
    // Numbers are never asked for as text.
    bool RawNumber(const char *, rapidjson::SizeType, bool) { return false; }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        return scalar(withText(Token{.scalar = Scalar::string}, text, length));
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        m_tokens.m_tokens.push_back(withText(Token{.kind = Kind::key}, text, length));
        return true;
    }
    bool StartObject() { return start(Kind::startObject); }
    bool EndObject(rapidjson::SizeType) { return end(Kind::endObject); }
    bool StartArray()
    {
        if (m_depth == 0) {
            // The root array itself.
            m_depth = 1;
            return true;
        }
        return start(Kind::startArray);
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (m_depth == 1) {
            m_depth = 0;
            return true;
        }
        return end(Kind::endArray);
    }

private:
    bool integer(Scalar kind, std::int64_t number)
    {
        Token token{.scalar = kind};
        token.number.int64 = number;
        return scalar(token);
    }
    bool unsignedInteger(Scalar kind, std::uint64_t number)
    {
        Token token{.scalar = kind};
        token.number.uint64 = number;
        return scalar(token);
    }
    Token withText(Token token, const char *text, rapidjson::SizeType length)
    {
        // Each text ends in a NUL, as a document's strings do.
        token.offset = std::uint32_t(m_tokens.m_text.size());
        token.length = length;
        m_tokens.m_text.append(text, length);
        m_tokens.m_text.push_back('\0');
        return token;
    }
    bool scalar(const Token &token)
    {
        // Anything but the root array is refused before it begins.
        if (m_depth == 0)
            return false;
        m_tokens.m_tokens.push_back(token);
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
        return m_depth > 1 || element();
    }
    bool element()
    {
        if (m_tokens.m_text.size() > std::numeric_limits<std::uint32_t>::max())
            return false;
        const bool accepted = m_visit(m_tokens);
        m_tokens.clear();
        return accepted;
    }

    JsonTokens &m_tokens;
    const std::function<bool(JsonTokens &)> &m_visit;
    int m_depth = 0;
};

bool JsonTokens::forEachElement(QByteArrayView text, const std::function<bool(JsonTokens &)> &visit)
{
    constexpr unsigned flags =
        rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    JsonTokens tokens;
    tokens.m_tokens.reserve(256);
    tokens.m_text.reserve(4096);
    Handler handler(tokens, visit);
    rapidjson::MemoryStream bytes(text.data(), size_t(text.size()));
    rapidjson::Reader reader;
    return !reader.Parse<flags>(bytes, handler).IsError();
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
    case Scalar::int32:
        return rapidjson::Value(int(token.number.int64));
    case Scalar::uint32:
        return rapidjson::Value(unsigned(token.number.uint64));
    case Scalar::int64:
        return rapidjson::Value(token.number.int64);
    case Scalar::uint64:
        return rapidjson::Value(token.number.uint64);
    case Scalar::real:
        return rapidjson::Value(token.number.real);
    case Scalar::string:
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
