/*
 * Trims only spaces and tabs from both ends of a view, without copying; an all-blank text gives an
 * empty view.
 */
#include "FieldText.h"

QStringView FieldText::trimmed(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}
