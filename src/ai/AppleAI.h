#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The platform's on-device language model. This desktop has none, so it reports itself unavailable
// with a sentence that sends the user to choose another AI, and every caller's fallback runs.
namespace AppleAI {

// Empty when the on-device model can be used now, else the sentence that says why not.
QString availability();

// Throws AIError::unavailable with the availability sentence.
QCoro::Task<QString> text(QString system, QString prompt);

} // namespace AppleAI
