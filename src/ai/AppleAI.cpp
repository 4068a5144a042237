/*
 * Stands in for the on-device model: availability always gives a reason it can't run, and text
 * throws that reason.
 */
#include "AppleAI.h"

#include "AIError.h"

QString AppleAI::availability()
{
    return u"This computer can't run an on-device model. Choose an AI in Settings → AI."_qs;
}

QCoro::Task<QString> AppleAI::text(QString system, QString prompt)
{
    Q_UNUSED(system);
    Q_UNUSED(prompt);
    const QString why = availability();
    throw AIError::unavailable(why.isEmpty() ? u"Apple Intelligence isn't available."_qs : why);
    // The co_return makes this a coroutine, so the throw reaches the caller when the task is
    // awaited.
    co_return QString();
}
