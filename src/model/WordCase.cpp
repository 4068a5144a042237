/*
 * Title-cases text by lowering all of it, then raising each letter or digit that follows any other
 * character.
 */
#include "WordCase.h"

QString capitalisedWords(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            // Any other character, such as '-' or ' ', starts a new run: "acme corp" gives "Acme
            // Corp".
            wordStart = true;
        }
    }
    return result;
}
