#include "CharacterLimit.h"

#include "Graphemes.h"

namespace CharacterLimit {

QStringView first(QStringView text, qsizetype n)
{
    if (n <= 0)
        return text.first(0);
    if (text.size() <= n)
        return text;
    // A break before the end of a slice is a break of the whole text: the rules only look at the characters
    // before a break and the one after it. Grow the slice until the n-th break falls inside it.
    qsizetype slice = 2 * n + 16;
    while (true) {
        if (slice >= text.size())
            return text.first(Graphemes::boundaries(text).value(n, text.size()));
        const QList<qsizetype> breaks = Graphemes::boundaries(text.first(slice));
        if (breaks.size() > n && breaks[n] < slice)
            return text.first(breaks[n]);
        slice *= 2;
    }
}

} // namespace CharacterLimit
