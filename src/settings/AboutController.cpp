/*
 * Builds the About pane's version line, with "1.0" when the application sets no version.
 */
#include "AboutController.h"

#include <QCoreApplication>

QString AboutController::version()
{
    const QString version = QCoreApplication::applicationVersion();
    return u"Version "_qs + (version.isEmpty() ? u"1.0"_qs : version);
}
