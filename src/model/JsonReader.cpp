#include "JsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Walks the whole document, depth first, telling each value to the handler; without recursion, so deep
// nesting cannot exhaust the stack.
class Walk {
public:
    explicit Walk(JsonReader::Handler &handler) : m_handler(handler) {}

    bool document(simdjson::dom::element root)
    {
        std::optional<simdjson::dom::element> next = root;
        for (;;) {
            if (next && !value(*next))
                return false;
            next.reset();
            if (m_open.empty())
                return true;
            Open &open = m_open.back();
            if (open.object && open.member != open.members) {
                if (!told(m_handler.key(open.member.key())))
                    return false;
                next = open.member.value();
                ++open.member;
            } else if (!open.object && open.item != open.items) {
                next = *open.item;
                ++open.item;
            } else {
                const bool object = open.object;
                m_open.pop_back();
                if (!told(object ? m_handler.endObject() : m_handler.endArray()))
                    return false;
            }
        }
    }

    bool stopped() const { return m_stopped; }
    const QString &problem() const { return m_problem; }

private:
    // An object or array whose members the walk is going through.
    struct Open {
        bool object = false;
        simdjson::dom::object::iterator member, members;
        simdjson::dom::array::iterator item, items;
    };

    // Tells a scalar, or opens an object or array.
    bool value(simdjson::dom::element element)
    {
        switch (element.type()) {
        case simdjson::dom::element_type::OBJECT: {
            const simdjson::dom::object object(element);
            m_open.push_back(Open{.object = true, .member = object.begin(), .members = object.end()});
            return notTooDeep() && told(m_handler.startObject());
        }
        case simdjson::dom::element_type::ARRAY: {
            const simdjson::dom::array array(element);
            m_open.push_back(Open{.item = array.begin(), .items = array.end()});
            return notTooDeep() && told(m_handler.startArray());
        }
        case simdjson::dom::element_type::INT64:
            return told(m_handler.integer(std::int64_t(element)));
        case simdjson::dom::element_type::UINT64:
            return told(m_handler.largeInteger(std::uint64_t(element)));
        case simdjson::dom::element_type::DOUBLE:
            return told(m_handler.real(double(element)));
        case simdjson::dom::element_type::STRING:
            return told(m_handler.string(std::string_view(element)));
        case simdjson::dom::element_type::BOOL:
            return told(m_handler.boolean(bool(element)));
        case simdjson::dom::element_type::NULL_VALUE:
            return told(m_handler.null());
        }
        return false;
    }

    bool told(bool accepted)
    {
        m_stopped = !accepted;
        return accepted;
    }
    bool notTooDeep()
    {
        if (m_open.size() <= JsonReader::maxDepth)
            return true;
        m_problem = QStringLiteral("JSON nested more than %1 levels deep").arg(JsonReader::maxDepth);
        return false;
    }

    JsonReader::Handler &m_handler;
    std::vector<Open> m_open;
    QString m_problem;
    bool m_stopped = false;
};

} // namespace

bool JsonReader::read(QByteArrayView text, Handler &handler, QString *error)
{
    // The parser reads past the end of the text in wide steps and needs it padded. A parser of its own for
    // each text: the buffers of a large file are not kept once it is read. Its stack is sized for the
    // deepest nesting the text can hold (each level takes a byte), so a short text does not pay for
    // 100,000 levels at every read.
    const simdjson::padded_string padded(text.isNull() ? "" : text.data(), size_t(text.size()));
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::error_code parsed = parser.allocate(padded.size(), std::min(maxDepth, padded.size() + 1));
    if (parsed == simdjson::SUCCESS)
        parsed = parser.parse(padded).get(root);
    if (parsed != simdjson::SUCCESS) {
        if (error)
            *error = QStringLiteral("not valid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(parsed)));
        return false;
    }
    Walk walk(handler);
    if (walk.document(root))
        return true;
    if (error && !walk.stopped())
        *error = walk.problem();
    return false;
}
