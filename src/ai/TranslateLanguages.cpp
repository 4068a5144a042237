/*
 * Holds the fixed translation targets and resolves codes against them, using ICU locale data for
 * codes not listed. Codes are parsed as BCP 47 language tags. language looks in the list first,
 * maps "zh" to the Simplified Chinese entry, and otherwise builds an entry named in English and in
 * the language itself. isAlready compares only bare language parts.
 */
#include "TranslateLanguages.h"

#include "IcuString.h"

#include <unicode/locid.h>

const QList<TranslateLanguage> &TranslateLanguages::all()
{
    // The fifth field is onMac; Hinglish, Urdu and Bengali are the entries with it false.
    static const QList<TranslateLanguage> languages{
        {u"en"_qs, u"English"_qs, u"English"_qs, u"🇺🇸"_qs, true},
        {u"hi"_qs, u"Hindi"_qs, u"हिन्दी"_qs, u"🇮🇳"_qs, true},
        {u"hinglish"_qs, u"Hinglish"_qs, u"Hinglish"_qs, u"🇮🇳"_qs, false},
        {u"ar"_qs, u"Arabic"_qs, u"العربية"_qs, u"🇸🇦"_qs, true},
        {u"zh-Hans"_qs, u"Chinese"_qs, u"中文"_qs, u"🇨🇳"_qs, true},
        {u"es"_qs, u"Spanish"_qs, u"Español"_qs, u"🇪🇸"_qs, true},
        {u"fr"_qs, u"French"_qs, u"Français"_qs, u"🇫🇷"_qs, true},
        {u"de"_qs, u"German"_qs, u"Deutsch"_qs, u"🇩🇪"_qs, true},
        {u"pt"_qs, u"Portuguese"_qs, u"Português"_qs, u"🇧🇷"_qs, true},
        {u"ru"_qs, u"Russian"_qs, u"Русский"_qs, u"🇷🇺"_qs, true},
        {u"ja"_qs, u"Japanese"_qs, u"日本語"_qs, u"🇯🇵"_qs, true},
        {u"ko"_qs, u"Korean"_qs, u"한국어"_qs, u"🇰🇷"_qs, true},
        {u"tr"_qs, u"Turkish"_qs, u"Türkçe"_qs, u"🇹🇷"_qs, true},
        {u"it"_qs, u"Italian"_qs, u"Italiano"_qs, u"🇮🇹"_qs, true},
        {u"id"_qs, u"Indonesian"_qs, u"Bahasa Indonesia"_qs, u"🇮🇩"_qs, true},
        {u"ur"_qs, u"Urdu"_qs, u"اردو"_qs, u"🇵🇰"_qs, false},
        {u"bn"_qs, u"Bengali"_qs, u"বাংলা"_qs, u"🇧🇩"_qs, false},
    };
    return languages;
}

namespace {

icu::Locale localeOf(const QString &code)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    // On a parse error the tag's parts are dropped and a default-constructed Locale is returned
    // instead.
    return U_FAILURE(status) ? icu::Locale() : locale;
}

// The name of the code's language in `in`; empty when the locale data has none.
QString displayName(const QString &code, const icu::Locale &in)
{
    const icu::Locale locale = localeOf(code);
    // A tag with no language subtag has nothing to name.
    if (locale.getLanguage()[0] == 0)
        return QString();
    icu::UnicodeString name;
    locale.getDisplayLanguage(in, name);
    const QString text = IcuString::toQString(name);
    // ICU echoes the code when it knows no name for it.
    return text == QString::fromLatin1(locale.getLanguage()) ? QString() : text;
}

} // namespace

QString TranslateLanguages::languagePart(const QString &code)
{
    const QString language = QString::fromLatin1(localeOf(code).getLanguage());
    return language.isEmpty() ? code : language;
}

TranslateLanguage TranslateLanguages::language(const QString &code)
{
    // Exact match on the code, so "pt-BR" does not find the listed "pt" and is named from locale
    // data instead.
    for (const TranslateLanguage &listed : all()) {
        if (listed.code == code)
            return listed;
    }
    if (code == u"zh") {
        const auto chinese = std::find_if(all().cbegin(), all().cend(),
                                          [](const TranslateLanguage &listed) { return listed.code == u"zh-Hans"; });
        // Dereferenced without a check, which relies on the list above holding "zh-Hans".
        return *chinese;
    }
    // The English name comes from the English locale and the native name from the code's own
    // locale; each falls back when ICU gives none.
    QString name = displayName(code, icu::Locale::getEnglish());
    if (name.isEmpty())
        name = code;
    QString native = displayName(code, localeOf(code));
    if (native.isEmpty())
        native = name;
    // Unlisted languages get the globe flag and onMac set to true.
    return TranslateLanguage{code, name, native, u"🌐"_qs, true};
}

bool TranslateLanguages::isAlready(const std::optional<QString> &detected, const TranslateLanguage &language)
{
    if (!detected || detected->isEmpty() || language.code == u"hinglish")
        return false;
    const QString part = languagePart(*detected);
    // Detected "pt-BR" against target "pt" compares "pt" with "pt" and is true; "zh-Hant" against
    // "zh-Hans" is also true, since only the language part is compared.
    return !part.isEmpty() && part == language.languageCode();
}
