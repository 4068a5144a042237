#include "ReaderPage.h"
#include "XssVectors.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>

// Every cleaned vector runs in a frame with scripts on and no sandbox, the strongest place a mistake could
// land: handlers are fired by synthetic events, links and buttons are clicked, and the canary each frame
// defines must never be called. A frame holding a raw vector proves the harness would see it.
class tst_ReaderExecutionOracle : public QObject
{
    Q_OBJECT

private slots:
    void cleanedVectorsNeverRun();
};

namespace {

// Nothing leaves the process: every request fails, which also fires the vectors' error handlers.
class BlockEverything : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != u"data" && scheme != u"about")
            info.block(true);
    }
};

QString frameFor(int index, const QString &content)
{
    QString document = u"<script>window.canary=function(){parent.hit(%1)}</script>"_qs.arg(index) + content;
    document.replace(u'&', u"&amp;"_qs);
    document.replace(u'"', u"&quot;"_qs);
    return u"<iframe id=\"f%1\" srcdoc=\""_qs.arg(index) + document + u"\"></iframe>"_qs;
}

// Fires every inline handler the frames may still hold and clicks what can be clicked.
const QString provoke = uR"JS(
(function(){
  var types=['mouseover','focus','toggle','load','error','begin','start','pageshow','animationstart','click','submit'];
  document.querySelectorAll('iframe').forEach(function(f){try{
    var d=f.contentDocument;
    d.querySelectorAll('*').forEach(function(e){types.forEach(function(t){try{e.dispatchEvent(new Event(t));}catch(x){}});});
    d.querySelectorAll('a,button,input,area').forEach(function(e){try{e.click();}catch(x){}});
  }catch(x){}});
  return true;
})()
)JS"_qs;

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

} // namespace

void tst_ReaderExecutionOracle::cleanedVectorsNeverRun()
{
    const QStringList vectors = xssVectors();
    QVERIFY(vectors.size() > 50);

    // Frame 0 is the control: a raw handler that must fire.
    QString html = u"<!DOCTYPE html><html><head><script>window.hits=[];window.hit=function(i){hits.push(i)};"
                   "window.canary=function(){hits.push(-1)}</script></head><body>"_qs
                   + frameFor(0, u"<img src=\"x\" onerror=\"canary()\">"_qs);
    for (qsizetype i = 0; i < vectors.size(); ++i)
        html += frameFor(int(i + 1), ReaderPage::mailContent(vectors[i], false));
    html += u"</body></html>"_qs;

    QWebEngineProfile profile; // off the record
    BlockEverything interceptor;
    profile.setUrlRequestInterceptor(&interceptor);
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(u"https://oracle.invalid/"_qs));
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.front().front().toBool());

    QVERIFY(evaluate(page, provoke).toBool());
    QTest::qWait(1500); // animations, autofocus and blocked loads report asynchronously
    QVERIFY(evaluate(page, provoke).toBool());
    QTest::qWait(500);

    const QJsonArray hits = QJsonDocument::fromJson(evaluate(page, u"JSON.stringify(hits)"_qs).toString().toUtf8()).array();
    QVERIFY2(hits.contains(0), "the control frame's handler did not run: the harness sees nothing");
    QStringList ran;
    for (const QJsonValue &hit : hits)
        if (hit.toInt() != 0)
            ran.append(hit.toInt() > 0 ? vectors.value(hit.toInt() - 1) : u"(top page)"_qs);
    ran.removeDuplicates();
    QVERIFY2(ran.isEmpty(), qPrintable(ran.join(u"\n")));
}

QTEST_MAIN(tst_ReaderExecutionOracle)
#include "tst_ReaderExecutionOracle.moc"
