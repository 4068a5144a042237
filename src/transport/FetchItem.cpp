/*
 * Builds a keyed record from one untagged FETCH response: token 0 is the sequence number, and
 * token 2 is the parenthesised list of alternating names and values, stored in server order under
 * upper-case keys. The accessors read values back from that record. The UID is range-checked, and
 * flags and Gmail labels are read as lists of text. INTERNALDATE is parsed by hand into epoch
 * seconds, and sections are found by key prefix.
 */
#include "FetchItem.h"

#include "IMAPName.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

// Servers send item names upper-case already; toUpper() would scan and copy a long section name
// such as BODY[HEADER.FIELDS (...)] for nothing.
static QString upperKey(const QString &name)
{
    // Any lower-case ASCII letter or non-ASCII character triggers a full toUpper; otherwise the
    // name is returned as it stands.
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 || (c >= u'a' && c <= u'z'))
            return name.toUpper();
    }
    return name;
}

FetchItem::FetchItem(const IMAPResponse &response)
{
    const auto &t = response.tokens;
    // A first token that is not an integer leaves seq at 0.
    if (!t.isEmpty())
        seq = t[0].toInt().value_or(0);
    // Without a list at index 2 the item keeps only its sequence number.
    if (t.size() < 3 || !t[2].isList())
        return;
    const auto &elements = t[2].elements();
    // Elements are read in name/value pairs: an odd trailing element is ignored, and a pair whose
    // name is not text is skipped.
    for (qsizetype i = 0; i + 1 < elements.size(); i += 2) {
        const auto name = elements[i].text();
        if (!name)
            continue;
        values.insert(upperKey(*name), elements[i + 1]);
    }
}

std::optional<quint32> FetchItem::uid() const
{
    const IMAPValue *found = values.find(u"UID");
    if (!found)
        return std::nullopt;
    const auto v = found->toInt();
    // A UID that is negative or does not fit 32 bits gives nothing instead of wrapping.
    if (!v || *v < 0 || *v > 0xffffffffLL)
        return std::nullopt;
    return quint32(*v);
}

static QStringList textsOf(const IMAPValue &value)
{
    QStringList out;
    if (!value.isList())
        return out;
    for (const auto &e : value.elements()) {
        if (const auto t = e.text())
            out.append(*t);
    }
    return out;
}

QStringList FetchItem::flags() const
{
    return textsOf(values.value(u"FLAGS"));
}

// date-time = DQUOTE date-day-fixed "-" date-month "-" date-year SP time SP zone DQUOTE (RFC 3501);
// read by hand rather than through a locale so the month names are always English.
std::optional<double> FetchItem::internalDate() const
{
    const IMAPValue *found = values.find(u"INTERNALDATE");
    if (!found)
        return std::nullopt;
    const auto text = found->text();
    if (!text)
        return std::nullopt;
    const QString s = text->trimmed();
    static const QStringList months{u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
                                    u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs};
    // Example: "17-Jul-1996 02:44:25 -0700" splits into a date, a time and a zone.
    const QStringList parts = s.split(u' ');
    if (parts.size() != 3)
        return std::nullopt;
    const QStringList date = parts[0].split(u'-');
    const QStringList time = parts[1].split(u':');
    // The day must have one or two digits and the year exactly four.
    if (date.size() != 3 || time.size() != 3 || date[0].isEmpty() || date[0].size() > 2 || date[2].size() != 4)
        return std::nullopt;
    const qsizetype month = months.indexOf(date[1]);
    const auto day = parseUInt32(date[0]), year = parseUInt32(date[2]);
    const auto h = parseUInt32(time[0]), m = parseUInt32(time[1]), sec = parseUInt32(time[2]);
    const QString &zone = parts[2];
    if (month < 0 || !day || !year || !h || !m || !sec || time[0].size() != 2 || time[1].size() != 2
        || time[2].size() != 2 || zone.size() != 5 || (zone[0] != u'+' && zone[0] != u'-'))
        return std::nullopt;
    const auto zh = parseUInt32(zone.mid(1, 2)), zm = parseUInt32(zone.mid(3, 2));
    // Zone minutes above 59 are refused; the zone hours are not bounded here.
    if (!zh || !zm || *zm > 59)
        return std::nullopt;
    const QDate d{int(*year), int(month + 1), int(*day)};
    const QTime tm{int(*h), int(*m), int(*sec)};
    // QDate rejects impossible dates such as 31-Feb.
    if (!d.isValid() || !tm.isValid())
        return std::nullopt;
    // Example: "-0700" gives -(7*3600 + 0*60) = -25200 seconds.
    const int offset = (zone[0] == u'-' ? -1 : 1) * int(*zh * 3600 + *zm * 60);
    const QDateTime dt(d, tm, QTimeZone(offset));
    return double(dt.toSecsSinceEpoch());
}

std::optional<QByteArray> FetchItem::section(const QString &name) const
{
    // Keys are searched in server order for the first one with the prefix, so "BODY[" matches
    // "BODY[HEADER]". A value with no data, as NIL, gives empty bytes.
    for (const auto &[key, value] : values) {
        if (key.startsWith(name))
            return value.data().value_or(QByteArray());
    }
    return std::nullopt;
}

QStringList FetchItem::gmailLabels() const
{
    QStringList out;
    // Each label is passed through IMAPName::decode before it is returned.
    for (const QString &label : textsOf(values.value(u"X-GM-LABELS")))
        out.append(IMAPName::decode(label));
    return out;
}
