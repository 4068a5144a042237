#include "Subject.h"

#include "Graphemes.h"
#include "UnicodeText.h"

#include <array>

namespace {

// Reply and forward prefixes of the common mail clients (English, German, Nordic, French,
// Spanish, Italian, Dutch, Polish, Portuguese), lower case.
constexpr std::array<std::u16string_view, 13> prefixes{u"re:", u"fw:", u"fwd:", u"aw:",   u"wg:",  u"sv:", u"vs:",
                                                       u"tr:", u"rv:", u"r:",   u"antw:", u"odp:", u"res:"};

// Whether `text` begins with the prefix as whole characters: ":" followed by a combining mark
// is another character.
bool beginsWith(const QString &lowered, QStringView prefix)
{
    if (!lowered.startsWith(prefix))
        return false;
    if (lowered.size() == prefix.size())
        return true;
    const QList<qsizetype> bounds = Graphemes::boundaries(lowered);
    return bounds.contains(prefix.size());
}

} // namespace

namespace Subject {

QString normalized(QStringView subject)
{
    QString text = UnicodeText::trimmedSpaces(subject);
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::u16string_view prefix : prefixes) {
            const QStringView prefixView(prefix.data(), qsizetype(prefix.size()));
            if (!beginsWith(UnicodeText::lowercased(text), prefixView))
                continue;
            // Lower-casing can change the length, so drop whole characters from the original.
            const qsizetype dropped = Graphemes::prefix(text, prefixView.size()).size();
            text = UnicodeText::trimmedSpaces(QStringView(text).sliced(dropped));
            removed = true;
        }
    }
    return UnicodeText::lowercased(text);
}

} // namespace Subject
