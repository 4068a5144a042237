#pragma once

#include "DeviceTranslator.h"

#include <QString>

#include <optional>

// Stands in for the system's translator when the snapshot mode pictures a translated message: the
// sample mailbox's Spanish mail in English, piece by piece, so the card can be shown translated with
// the AI off and no translator on the machine. A piece it does not know, and any target but English,
// gets no answer and stays as it is.
namespace SampleTranslator {

// The English of one piece of the sample mail, sentence by sentence; what it does not know stays as
// it is, and a piece with nothing it knows gets none.
std::optional<QString> english(const QString &piece);

// Answers each request it knows under the request's identifier.
QCoro::Task<QList<DeviceTranslator::Response>> translations(QList<DeviceTranslator::Request> requests,
                                                            std::optional<QString> source, QString target);

} // namespace SampleTranslator
