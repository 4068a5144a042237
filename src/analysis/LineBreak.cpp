#include "LineBreak.h"

#include <cstring>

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
    if (from >= data.size())
        return data.size();
    // Two memchr scans beat one byte-by-byte loop: lines are long enough for their vector code, and in CR LF
    // mail the CR search stops right before the LF the first one found.
    const char *const start = data.data() + from;
    const qsizetype left = data.size() - from;
    const auto *lf = static_cast<const char *>(std::memchr(start, '\n', size_t(left)));
    const qsizetype upToLf = lf ? lf - start : left;
    const auto *cr = static_cast<const char *>(std::memchr(start, '\r', size_t(upToLf)));
    return from + (cr ? cr - start : upToLf);
}

bool isLineStart(QByteArrayView data, qsizetype at)
{
    return at == 0 || data[at - 1] == '\n' || (data[at - 1] == '\r' && lengthAt(data, at - 1) == 1);
}

} // namespace LineBreak
