#pragma once

#include <QString>

// "acme-corp" -> "Acme-Corp": each run of letters and digits starts upper case, the rest lower.
QString capitalisedWords(const QString &text);
