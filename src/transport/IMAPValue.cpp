/*
 * Builds and reads the tagged values of a parsed server response, and parses decimal text for
 * them. Each factory sets one kind and fills only that kind's payload. The readers check the kind
 * first, so a NIL atom, a NIL value and an empty string stay apart. toInt goes through text() and
 * then parseDecimal.
 */
#include "IMAPValue.h"

#include <limits>

IMAPValue IMAPValue::atom(QString text)
{
    IMAPValue v;
    v.kind_ = Kind::atom;
    v.atom_ = std::move(text);
    return v;
}

IMAPValue IMAPValue::string(QByteArray bytes)
{
    IMAPValue v;
    v.kind_ = Kind::string;
    v.bytes_ = std::move(bytes);
    return v;
}

IMAPValue IMAPValue::list(QList<IMAPValue> values)
{
    IMAPValue v;
    v.kind_ = Kind::list;
    v.list_ = std::move(values);
    return v;
}

IMAPValue IMAPValue::nilValue()
{
    return IMAPValue();
}

const QList<IMAPValue> &IMAPValue::elements() const
{
    // A function-local static, so the returned reference stays valid for values that are not
    // lists.
    static const QList<IMAPValue> empty;
    return kind_ == Kind::list ? list_ : empty;
}

// Matches NIL in any case, such as nil or Nil, but only as the whole text.
static bool isNilText(const QString &text)
{
    return text.size() == 3 && text.compare(u"NIL"_qs, Qt::CaseInsensitive) == 0;
}

std::optional<QString> IMAPValue::text() const
{
    switch (kind_) {
    case Kind::string:
        return QString::fromUtf8(bytes_);
    case Kind::atom:
        if (isNilText(atom_))
            return std::nullopt;
        return atom_;
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> IMAPValue::data() const
{
    switch (kind_) {
    case Kind::string:
        return bytes_;
    case Kind::atom:
        if (isNilText(atom_))
            return std::nullopt;
        return atom_.toUtf8();
    default:
        return std::nullopt;
    }
}

// Only a non-NIL atom or a string has text; lists and NIL give nothing.
std::optional<qint64> IMAPValue::toInt() const
{
    const auto t = text();
    if (!t)
        return std::nullopt;
    return parseDecimal(*t);
}

bool IMAPValue::operator==(const IMAPValue &other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::atom:
        return atom_ == other.atom_;
    case Kind::string:
        return bytes_ == other.bytes_;
    case Kind::list:
        return list_ == other.list_;
    // Two NIL values carry no payload, so they compare equal.
    case Kind::nilValue:
        return true;
    }
    return false;
}

std::optional<qint64> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulate negatively so that the most negative value is representable.
    qint64 value = 0;
    // Example "-12": after the sign, value goes 0, -1, -12, and since the sign is negative it
    // stays -12.
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Stops before value * 10 - digit would drop below the minimum; the division rounds toward
        // zero, which is the exact bound here. "-9223372036854775808" passes, and one more digit
        // fails.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum's magnitude has no positive counterpart, so "9223372036854775808" without a
        // minus sign fails here.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<quint64> parseUInt64(QStringView text)
{
    // Unlike parseDecimal, this accepts no sign.
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<quint32> parseUInt32(QStringView text)
{
    const auto v = parseUInt64(text);
    // Values above 4294967295 give nothing rather than being truncated.
    if (!v || *v > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*v);
}
