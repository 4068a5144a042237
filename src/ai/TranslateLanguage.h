#pragma once

#include <QString>

// One target language of translation.
struct TranslateLanguage {
    // The identifier used in settings and look-ups ("en", "zh-Hans"), or "hinglish".
    QString code;
    // The English name, shown in menus and used in the model's instructions.
    QString name;
    // The name in the language itself.
    QString native;
    QString flag;
    // The platform's on-device translation offers it.
    bool onMac = false;

    // "hinglish" for Hinglish, else the language part of the code ("zh" for "zh-Hans").
    QString languageCode() const;

    friend bool operator==(const TranslateLanguage &, const TranslateLanguage &) = default;
};
