/*
 * Counts, lists and cuts user-perceived characters. One helper walks the boundaries and feeds each
 * offset to a visitor until the visitor declines. Pure ASCII takes a fast path in which each unit
 * is a character, except that CR LF counts as one. Other text uses a per-thread ICU character
 * break iterator, and if ICU fails, each UTF-16 unit counts as a character.
 */
#include "Graphemes.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace {

bool isPlainAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ICU break iterators are not thread-safe; each thread keeps its own.
icu::BreakIterator *characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// `visit` returns whether to go on.
template<typename Visit>
void forEachBoundary(QStringView text, Visit visit)
{
    if (isPlainAscii(text)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // No boundary falls between CR and LF: "a\r\nb" yields 0, 1, 3 and 4, which is three
            // characters.
            if (i > 0 && text[i] == u'\n' && text[i - 1] == u'\r')
                continue;
            if (!visit(i))
                return;
        }
        // The end offset is always a boundary; its return value is ignored because nothing follows
        // it.
        visit(text.size());
        return;
    }
    icu::BreakIterator *it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText *utext = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    if (!it || U_FAILURE(status)) {
        utext_close(utext);
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (!visit(i))
                break;
        }
        return;
    }
    it->setText(utext, status);
    for (int32_t pos = it->first(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        if (!visit(qsizetype(pos)))
            break;
    }
    // Detach the iterator before the UText goes away.
    it->setText(icu::UnicodeString());
    utext_close(utext);
}

} // namespace

namespace Graphemes {

qsizetype count(QStringView text)
{
    // Starts at -1 because boundaries outnumber characters by one; an empty text yields only
    // offset 0.
    qsizetype n = -1;
    forEachBoundary(text, [&](qsizetype) {
        ++n;
        return true;
    });
    return qMax<qsizetype>(n, 0);
}

QList<qsizetype> boundaries(QStringView text)
{
    QList<qsizetype> result;
    forEachBoundary(text, [&](qsizetype pos) {
        result.append(pos);
        return true;
    });
    if (result.isEmpty())
        result.append(0);
    return result;
}

QString prefix(QStringView text, qsizetype n)
{
    if (n <= 0)
        return {};
    // A preview of a long text needs its first boundaries only.
    qsizetype seen = 0, end = text.size();
    forEachBoundary(text, [&](qsizetype pos) {
        if (seen++ < n)
            return true;
        // For n = 2 on "abc", offsets 0 and 1 pass and offset 2 becomes the end, giving "ab". When
        // the text has no more characters than n, end stays at its size.
        end = pos;
        return false;
    });
    return text.first(end).toString();
}

} // namespace Graphemes
