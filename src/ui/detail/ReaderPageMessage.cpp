/*
 * Checks an object posted by the page's script against a fixed table of acts, each naming up to
 * four fields typed number or text, and yields a ReaderPageMessage or nothing. It passes only with
 * a string act and id, a known act, and every listed field present with its type. Keys the act
 * does not list are dropped.
 */
#include "ReaderPageMessage.h"

#include <QJsonValue>

#include <array>
#include <cmath>

namespace {

enum class Field { number, text };

struct Act {
    QStringView name;
    std::array<std::pair<QStringView, Field>, 4> fields;
};

// An empty name marks an unused slot among the four, and from() skips it.
constexpr std::pair<QStringView, Field> none{};
constexpr auto rect = std::array<std::pair<QStringView, Field>, 4>{
    {{u"x", Field::number}, {u"y", Field::number}, {u"w", Field::number}, {u"h", Field::number}}};
constexpr auto index = std::array<std::pair<QStringView, Field>, 4>{{{u"i", Field::number}, none, none, none}};

const std::array<Act, 18> acts{{
    {u"shown", {}},
    {u"ready", {{{u"url", Field::text}, {u"width", Field::number}, {u"height", Field::number}, {u"extent", Field::number}}}},
    {u"link", {{{u"url", Field::text}, none, none, none}}},
    {u"copycode", {}},
    {u"dark", {}},
    {u"shot", rect},
    {u"addr", {{{u"email", Field::text}, {u"name", Field::text}, none, none}}},
    {u"expand", {}},
    {u"langMenu", rect},
    {u"att", index},
    {u"attql", index},
    {u"attsave", index},
    {u"images", {}},
    {u"translate", {}},
    {u"unsub", {}},
    {u"block", {}},
    {u"accept", {}},
    {u"paper", rect},
}};

} // namespace

std::optional<ReaderPageMessage> ReaderPageMessage::from(const QJsonObject &posted)
{
    const QJsonValue act = posted.value(u"act");
    const QJsonValue id = posted.value(u"id");
    if (!act.isString() || !id.isString())
        return std::nullopt;
    // The first entry whose name matches decides. Acts with no fields, such as "shown", return at
    // once with an empty fields object.
    for (const Act &known : acts) {
        if (known.name != act.toString())
            continue;
        ReaderPageMessage message{act.toString(), id.toString(), {}};
        for (const auto &[name, kind] : known.fields) {
            if (name.isEmpty())
                continue;
            const QJsonValue value = posted.value(name);
            // Numbers must be finite doubles. A missing field reads as undefined and fails either
            // test, so the whole message is rejected.
            const bool fits = kind == Field::number ? value.isDouble() && std::isfinite(value.toDouble())
                                                    : value.isString();
            if (!fits)
                return std::nullopt;
            message.fields.insert(name, value);
        }
        return message;
    }
    return std::nullopt;
}
