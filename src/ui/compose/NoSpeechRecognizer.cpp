/*
 * Stub recogniser: it grants permission at once, supports no locale, and start returns a reason
 * string.
 */
#include "NoSpeechRecognizer.h"

void NoSpeechRecognizer::requestPermission(std::function<void(bool granted)> answer)
{
    answer(true);
}

SpeechRecognizer::Support NoSpeechRecognizer::support(const QLocale &) const
{
    return Support::none;
}

std::optional<QString> NoSpeechRecognizer::start(const QLocale &, Listener)
{
    return QStringLiteral("no microphone");
}
