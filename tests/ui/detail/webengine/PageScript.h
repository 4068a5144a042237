#pragma once

#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace PageScript {

// Runs `script` in the page's main frame and waits up to 20 seconds for its result (invalid without one).
QVariant evaluate(QWebEnginePage &page, const QString &script);

} // namespace PageScript
