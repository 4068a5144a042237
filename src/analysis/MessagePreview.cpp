/*
 * Cuts a text down to its list preview: history and quote lines go, blanks fold, placeholders go,
 * and a grapheme-bounded prefix remains.
 */
#include "MessagePreview.h"

#include "Graphemes.h"
#include "Regex.h"

#include <QStringList>

namespace MessagePreview {

namespace {

constexpr qsizetype previewCharacters = 240;

} // namespace

QString of(const QString &text)
{
    static const Regex history(u"\\n(On .{4,120} wrote:|-----Original Message-----|From: .+\\nSent: )"_qs);
    static const Regex spaces(u"\\s+"_qs);
    static const Regex placeholders(u"\\[(image|cid):[^\\]]*\\]"_qs);
    QString t = text;
    // Line endings are normalised first, so the history pattern's newlines and the line split also
    // match CRLF text.
    t.replace(u"\r\n"_qs, u"\n"_qs);
    if (const auto cut = history.match(t))
        t.truncate(cut->start());
    QStringList kept;
    for (const QString &line : t.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'>'))
            continue;
        kept.append(line);
    }
    t = spaces.replaceAll(kept.join(u' '), u" "_qs);
    t = placeholders.replaceAll(t, QString());
    t.remove(QChar(0x200C));
    t.remove(QChar(0x034F));
    // Trimming comes before the prefix, so leading blanks do not use up the 240 characters.
    return Graphemes::prefix(t.trimmed(), previewCharacters);
}

} // namespace MessagePreview
