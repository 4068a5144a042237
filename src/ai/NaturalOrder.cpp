/*
 * Compares two strings by walking both at once: runs of digits compare by numeric value, every
 * other character one UTF-16 unit at a time without case. sortDescending sorts with that order
 * reversed.
 */
#include "NaturalOrder.h"

#include <algorithm>

namespace {

QStringView digitRun(QStringView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    return text.mid(start, at - start);
}

int compareNumbers(QStringView a, QStringView b)
{
    // Leading zeros go, keeping one digit; the longer run is then the larger number, so no integer
    // conversion can overflow.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int NaturalOrder::compare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const int numbers = compareNumbers(digitRun(a, i), digitRun(b, j));
            if (numbers != 0)
                return numbers;
            continue;
        }
        const int letters = a.mid(i, 1).compare(b.mid(j, 1), Qt::CaseInsensitive);
        if (letters != 0)
            return letters;
        ++i;
        ++j;
    }
    // After a common prefix, the text with characters left sorts after.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal in natural order ("v07" and "v7", "A" and "a"): the exact comparison breaks the tie so
    // the order stays consistent.
    return a.compare(b);
}

void NaturalOrder::sortDescending(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return compare(a, b) > 0; });
}
