/*
 * Maps a target's code to its bare language, leaving Hinglish unchanged.
 */
#include "TranslateLanguage.h"

#include "TranslateLanguages.h"

QString TranslateLanguage::languageCode() const
{
    return code == u"hinglish" ? code : TranslateLanguages::languagePart(code);
}
