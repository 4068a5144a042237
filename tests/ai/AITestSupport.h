#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace AITestSupport {

// Runs an AI request to its end; the description of the AIError it threw, empty when it answered.
QString failureOf(QCoro::Task<QString> task);

} // namespace AITestSupport
