#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// The system's own translation of text on this computer. This desktop has none: every request fails
// with the system's sentence, and the caller's path for a failed on-device translation runs.
namespace DeviceTranslator {

struct Request {
    QString sourceText;
    QString clientIdentifier;
};

struct Response {
    std::optional<QString> clientIdentifier;
    QString targetText;
};

// A failed translation; `what()` is the system's description, UTF-8.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// All requests of one message in one call, answered by identifier rather than order. No source
// language: the system detects it.
QCoro::Task<QList<Response>> translations(QList<Request> requests, std::optional<QString> source, QString target);

} // namespace DeviceTranslator
