#include "LineBreak.h"

#include <algorithm>

namespace LineBreak {

qsizetype lengthAt(QByteArrayView data, qsizetype at)
{
    const qsizetype left = data.size() - at;
    if (left <= 0)
        return 0;
    if (data[at] == '\n')
        return 1;
    if (data[at] != '\r')
        return 0;
    if (left >= 2 && data[at + 1] == '\n')
        return 2;
    if (left >= 3 && data[at + 1] == '\r' && data[at + 2] == '\n')
        return 3;
    return 1;
}

qsizetype lengthBefore(QByteArrayView data, qsizetype end)
{
    if (end <= 0)
        return 0;
    if (data[end - 1] == '\r')
        return 1;
    if (data[end - 1] != '\n')
        return 0;
    if (end >= 3 && data[end - 2] == '\r' && data[end - 3] == '\r')
        return 3;
    if (end >= 2 && data[end - 2] == '\r')
        return 2;
    return 1;
}

qsizetype find(QByteArrayView data, qsizetype from)
{
    const char *begin = data.data();
    const char *end = begin + data.size();
    const char *found = std::find_if(begin + from, end, [](char c) { return c == '\n' || c == '\r'; });
    return found - begin;
}

bool isLineStart(QByteArrayView data, qsizetype at)
{
    return at == 0 || data[at - 1] == '\n' || (data[at - 1] == '\r' && lengthAt(data, at - 1) == 1);
}

} // namespace LineBreak
