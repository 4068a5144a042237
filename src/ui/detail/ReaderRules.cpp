/*
 * Derives each content rule list from a set of URL filters and serves it as content-blocker JSON.
 * It then compiles the filters back out of that same JSON into Regex objects, cached for the
 * process, that blocks() tests a URL against. wanted() picks the list from the picture setting and
 * the thread's allowances.
 */
#include "ReaderRules.h"

#include "Regex.h"
#include "TrackerCounter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <vector>

namespace ReaderRules {

namespace {

const QString webSockets = u"^wss?://"_qs;

QStringList filters(Kind kind)
{
    if (kind == Kind::all)
        return {u"^https?://"_qs, webSockets};
    QStringList list;
    // Dots are escaped so they match only a dot. Host a.b gives ^https?://[^/]*a\.b, which also
    // matches any subdomain written before it.
    for (QString host : TrackerCounter::trackerHosts())
        list.append(u"^https?://[^/]*"_qs + host.replace(u"."_qs, u"\\."_qs));
    list.append(webSockets);
    return list;
}

std::vector<Regex> compile(Kind kind)
{
    std::vector<Regex> patterns;
    const QJsonArray rules = QJsonDocument::fromJson(json(kind).toUtf8()).array();
    for (const QJsonValue &rule : rules)
        patterns.push_back(Regex(rule[u"trigger"_qs][u"url-filter"_qs].toString()));
    return patterns;
}

} // namespace

QString identifier(Kind kind)
{
    return kind == Kind::all ? u"wrenfield-block-remote"_qs : u"wrenfield-block-trackers-1"_qs;
}

QString json(Kind kind)
{
    // Written by hand so that "trigger" comes before "action", as content blockers list them.
    QStringList rules;
    for (const QString &filter : filters(kind)) {
        // toJson of a one-element array gives ["…"] with JSON escaping. mid(1).chopped(1) drops
        // the brackets and keeps the quoted string, so the backslash in \. is written twice.
        const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{filter}).toJson(QJsonDocument::Compact))
                                   .mid(1)
                                   .chopped(1);
        rules.append(u"{\"trigger\":{\"url-filter\":"_qs + quoted + u"},\"action\":{\"type\":\"block\"}}"_qs);
    }
    return u'[' + rules.join(u',') + u']';
}

namespace {

const std::array<std::vector<Regex>, 2> &lists()
{
    // A function-local static, built once on the first call, with initialisation the language
    // makes thread-safe. Index 0 is Kind::all and index 1 is Kind::trackers, as blocks() reads it.
    static const std::array<std::vector<Regex>, 2> compiled{compile(Kind::all), compile(Kind::trackers)};
    return compiled;
}

} // namespace

bool blocks(Kind kind, QStringView url)
{
    for (const Regex &pattern : lists()[kind == Kind::all ? 0 : 1])
        if (pattern.contains(url))
            return true;
    return false;
}

void prepare()
{
    lists();
}

std::optional<Kind> wanted(const AppSettings &settings, const QList<MessageSummary> &thread,
                           const QSet<QString> &allowImages)
{
    switch (settings.pictureMode) {
    case PictureMode::loadAll:
        return std::nullopt;
    case PictureMode::blockTrackers:
        return Kind::trackers;
    case PictureMode::askFirst:
        break;
    }
    for (const MessageSummary &message : thread)
        if (allowImages.contains(message.id)
            || settings.rememberImageSenders.contains(message.from.email.toLower()))
            return Kind::trackers;
    return Kind::all;
}

} // namespace ReaderRules
