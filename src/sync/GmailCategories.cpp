#include "GmailCategories.h"

#include <array>
#include <utility>

namespace {

// Gmail's Forums tab has no tab of its own here: it counts as Updates. Primary is never searched.
const std::array<std::pair<QStringView, InboxCategory>, 4> tabs{{
    {u"category:promotions", InboxCategory::promotions},
    {u"category:social", InboxCategory::social},
    {u"category:updates", InboxCategory::updates},
    {u"category:forums", InboxCategory::updates},
}};

} // namespace

namespace GmailCategories {

QStringList commands(const QString &range)
{
    QStringList list;
    for (const auto &tab : tabs)
        list.append(u"UID SEARCH UID "_qs + range + u" X-GM-RAW \""_qs + tab.first.toString() + u'"');
    return list;
}

std::optional<QHash<quint32, InboxCategory>> read(const QList<IMAPClient::PipelineResult> &results)
{
    if (results.size() != qsizetype(tabs.size()))
        return std::nullopt;
    QHash<quint32, InboxCategory> table;
    for (size_t row = 0; row < tabs.size(); ++row) {
        const IMAPClient::PipelineResult &result = results[qsizetype(row)];
        if (!result.ok)
            return std::nullopt;
        for (const IMAPResponse &response : result.untagged) {
            if (response.kind() != u"SEARCH")
                continue;
            // "* SEARCH 1 2 3": every value after the keyword; NIL, lists and words are no UIDs,
            // nor is a number that does not fit 32 bits.
            const qsizetype first = response.tokens[0].toInt() ? 2 : 1;
            for (qsizetype i = first; i < response.tokens.size(); ++i) {
                const std::optional<QString> text = response.tokens[i].text();
                const std::optional<quint32> uid = text ? parseUInt32(*text) : std::nullopt;
                if (!uid)
                    continue;
                table.insert(*uid, tabs[row].second);
            }
        }
    }
    return table;
}

QCoro::Task<std::optional<QHash<quint32, InboxCategory>>> of(std::shared_ptr<IMAPClient> client, QString range)
{
    QList<IMAPClient::PipelineResult> results;
    try {
        results = co_await client->pipeline(commands(range));
    } catch (...) {
        co_return std::nullopt;
    }
    co_return read(results);
}

} // namespace GmailCategories
