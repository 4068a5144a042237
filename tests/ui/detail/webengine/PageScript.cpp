#include "PageScript.h"

#include <QTest>
#include <QWebEnginePage>

namespace PageScript {

QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    for (int waited = 0; !done && waited < 20000; waited += 50)
        QTest::qWait(50);
    return result;
}

} // namespace PageScript
