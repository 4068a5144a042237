/*
 * Builds icon elements from text drawings. A name is first mapped through the alias table. Its
 * source then comes from the custom set or, failing that, the large set. Each line is parsed into
 * at most one element, and the list is cached under the resolved name.
 */
#include "IconLibrary.h"

#include "CustomIconData.h"
#include "HugeIconData.h"
#include "SVGPath.h"

#include <QMutex>

namespace IconLibrary {

namespace {

// The numbers of a circle, ellipse or rectangle line: space-separated pieces that read in full.
QList<double> numbers(const QString &data)
{
    // Pieces that fail to parse are dropped, so "1 x 2" reads as [1, 2].
    QList<double> result;
    for (const QString &piece : data.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok)
            result.append(value);
    }
    return result;
}

double numberOr(const QString &text, double fallback)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

const QHash<QString, QString> &alias()
{
    static const QHash<QString, QString> table{
        {u"archive-02"_qs, u"fc-tray"_qs},         {u"archive-03"_qs, u"fc-archive"_qs},
        {u"ai-mail"_qs, u"fc-ai-mail"_qs},         {u"ai-chat-02"_qs, u"fc-ai-chat"_qs},
        {u"ai-innovation-02"_qs, u"fc-ai-bulb"_qs}, {u"bookmark-02"_qs, u"fc-bookmark"_qs},
        {u"contact-book"_qs, u"fc-contact-book"_qs}, {u"attachment-02"_qs, u"fc-clip"_qs},
    };
    return table;
}

// Only the first five bars split fields, so any later bar stays in the data. Example: "c|1|0||1|12
// 12 10" gives fill on, stroke off, width 1.5 (the empty field falls back), opacity 1, and a
// circle in the rectangle at 2,2 sized 20 x 20.
std::optional<IconElement> parseLine(const QString &line)
{
    QStringList fields;
    qsizetype from = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype bar = line.indexOf(u'|', from);
        if (bar < 0)
            return std::nullopt;
        fields.append(line.mid(from, bar - from));
        from = bar + 1;
    }
    const QString data = line.mid(from);
    IconElement element;
    element.fill = fields[1] == u"1";
    element.stroke = fields[2] == u"1";
    element.width = numberOr(fields[3], 1.5);
    element.opacity = numberOr(fields[4], 1);
    const QString &kind = fields[0];
    if (kind == u"p") {
        element.path = SVGPath::parse(data);
        return element;
    }
    const QList<double> n = numbers(data);
    // An unknown kind or too few numbers returns none, and the line is skipped. For "r", an absent
    // fifth number gives radius 0, so the corners are square.
    if (kind == u"c" && n.size() >= 3)
        element.path.addEllipse(QRectF(n[0] - n[2], n[1] - n[2], 2 * n[2], 2 * n[2]));
    else if (kind == u"e" && n.size() >= 4)
        element.path.addEllipse(QRectF(n[0] - n[2], n[1] - n[3], 2 * n[2], 2 * n[3]));
    else if (kind == u"r" && n.size() >= 4)
        element.path.addRoundedRect(QRectF(n[0], n[1], n[2], n[3]), n.value(4), n.value(4));
    else
        return std::nullopt;
    return element;
}

QList<IconElement> elements(const QString &requested)
{
    // Aliases resolve before the cache lookup, so an alias and its target share one cache entry.
    const QString name = alias().value(requested, requested);
    static QMutex lock;
    static QHash<QString, QList<IconElement>> cache;
    // The lock is held through parsing. When two threads ask for a new name at once, the second
    // finds the first one's cached result.
    QMutexLocker locker(&lock);
    const auto cached = cache.constFind(name);
    if (cached != cache.cend())
        return *cached;
    // A custom drawing wins over a large-set drawing of the same name. A name in neither set
    // yields an empty source, and its empty list is cached too.
    const QString source = CustomIconData::source().contains(name) ? CustomIconData::source().value(name)
                                                                    : HugeIconData::source().value(name);
    QList<IconElement> result;
    for (const QString &line : source.split(u'\n', Qt::SkipEmptyParts)) {
        if (auto element = parseLine(line))
            result.append(std::move(*element));
    }
    cache.insert(name, result);
    return result;
}

QStringList names()
{
    QStringList all = HugeIconData::source().keys() + CustomIconData::source().keys();
    all.sort();
    return all;
}

} // namespace IconLibrary
