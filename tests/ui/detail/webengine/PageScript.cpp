/*
 * Helpers for page tests. evaluate runs a script through a callback-style runner and keeps the
 * event loop turning until the result arrives. linkMail and linkCentre provide a clickable link
 * and its centre on the page.
 */
#include "PageScript.h"

#include <QTest>
#include <QWebEnginePage>

namespace PageScript {

QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    return evaluate([&page](const QString &code, std::function<void(const QVariant &)> done) {
        page.runJavaScript(code, done);
    }, script);
}

QVariant evaluate(const Runner &run, const QString &script)
{
    QVariant result;
    bool done = false;
    run(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // Polls every 50 ms for up to 20000 ms; on time-out the result stays an invalid QVariant.
    for (int waited = 0; !done && waited < 20000; waited += 50)
        QTest::qWait(50);
    return result;
}

QString linkMail(const QString &href)
{
    return u"<a id=\"l\" href=\"%1\" style=\"display:block;width:300px;height:60px\">the link</a>"_qs.arg(href);
}

// The link's rectangle is relative to the iframe's document, so the frame's offset is added to get
// page coordinates.
const QString linkCentre = u"(function(){var f=document.querySelector('iframe.mail');"
                           "var a=f.contentDocument.getElementById('l');if(!a)return [];"
                           "var o=f.getBoundingClientRect(),r=a.getBoundingClientRect();"
                           "return [o.left+r.left+r.width/2,o.top+r.top+r.height/2];})()"_qs;

} // namespace PageScript
