#include "AppleAI.h"

#include "AIError.h"

QString AppleAI::availability()
{
    return u"Apple Intelligence needs macOS 26. Choose your own key or Ollama in Settings → AI."_qs;
}

QCoro::Task<QString> AppleAI::text(QString system, QString prompt)
{
    Q_UNUSED(system);
    Q_UNUSED(prompt);
    const QString why = availability();
    throw AIError::unavailable(why.isEmpty() ? u"Apple Intelligence isn't available."_qs : why);
    co_return QString();
}
