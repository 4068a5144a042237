#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWebEnginePage;

namespace PageScript {

// Runs `script` in the page's main frame and waits up to 20 seconds for its result (invalid without one).
QVariant evaluate(QWebEnginePage &page, const QString &script);
// The same through a reader controller's script runner, for a view that is not a widget page.
using Runner = std::function<void(const QString &script, std::function<void(const QVariant &)> done)>;
QVariant evaluate(const Runner &run, const QString &script);

// A mail whose one link, with id "l", is a block to click on; and the script that answers its centre on
// the page as [x, y] (empty when the frame has no such link).
QString linkMail(const QString &href);
extern const QString linkCentre;

} // namespace PageScript
